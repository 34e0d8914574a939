/*
 * Runs the plug-in choice against the plug-ins of the test folder: the combo box picks a plug-in,
 * the list shows its groups, and after OK the pair is read back as a plug-in pointer and a group
 * id. A manager without plug-ins is the edge case and gives null and -1.
 */
#include "dialogs/TSelectPlugin.h"

#include <QComboBox>
#include <QListWidget>

#include "EventDialogDriving.h"
#include "config/Plugin.h"
#include "config/PluginManager.h"

TEST(SelectPlugin, ListsPluginsAndTheirGroupsAndGivesTheChosenOne)
{
    const PluginManager plugins(VARDEL_TEST_PLUGIN_DIR);
    ASSERT_EQ(plugins.Plugins().size(), 2u);
    TSelectPlugin dialog(nullptr, plugins);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("プラグインデータ作成"));
    ASSERT_EQ(dialog.PluginBox()->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dialog.PluginBox()->itemText(i), QString::fromStdString(plugins.Plugins()[size_t(i)]->Name()));
    EXPECT_EQ(dialog.PluginBox()->currentIndex(), 0);
    ASSERT_EQ(dialog.GroupList()->count(), 5);
    EXPECT_EQ(dialog.GroupList()->currentRow(), 0);

    const int result = RunModal(dialog, [&] {
        // Another plug-in refills the groups, the first one chosen again.
        ClickRow(dialog.GroupList(), 3);
        dialog.PluginBox()->setFocus();
        QTest::keyClick(dialog.PluginBox(), Qt::Key_Down);
        EXPECT_EQ(dialog.PluginBox()->currentIndex(), 1);
        // Row 3 was clicked before the switch, so row 0 proves that the old row is not carried
        // over.
        EXPECT_EQ(dialog.GroupList()->currentRow(), 0);
        ClickRow(dialog.GroupList(), 4);
        Click(ButtonNamed(dialog, QStringLiteral("OK")));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Compared by address: the dialog gives the manager's own plug-in, not a copy.
    EXPECT_EQ(dialog.ChosenPlugin(), plugins.Plugins()[1].get());
    EXPECT_EQ(dialog.ChosenGroup(), plugins.Plugins()[1]->Groups()[4].id);

    // Without plug-ins nothing can be chosen.
    const PluginManager none;
    TSelectPlugin empty(nullptr, none);
    EXPECT_EQ(empty.ChosenPlugin(), nullptr);
    EXPECT_EQ(empty.ChosenGroup(), -1);
}
