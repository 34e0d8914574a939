/*
 * Checks the static command tables against each other: menu items and tool bar buttons must lead
 * to known commands, and command numbers must be unique. Accelerators, icons and the texts derived
 * from hints and history entries are tried through Qt or compared with fixed strings. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <set>

#include "resources/CommandIds.h"
#include "resources/CommandTable.h"

TEST(CommandTable, EveryMenuItemIsACommandWithText)
{
    std::set<int> seen;
    for (const MenuPopup& popup : MainMenu()) {
        for (int id : popup.items) {
            // 0 marks a separator, which may occur repeatedly and has no command entry.
            if (id == 0)
                continue;
            const CommandInfo* info = FindCommand(id);
            ASSERT_NE(info, nullptr) << id;
            EXPECT_STRNE(info->text, "") << id;
            EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << id;
        }
    }
    // The File menu ends with the separator the history items follow.
    EXPECT_EQ(MainMenu().front().items.back(), 0);
    EXPECT_EQ(MainMenu().size(), 8u);
}

TEST(CommandTable, NumbersAreUnique)
{
    std::set<int> ids;
    for (const CommandInfo& info : AllCommands())
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
}

TEST(CommandTable, ToolBarButtonsHaveTheirPictures)
{
    int buttons = 0;
    for (const ToolItem& item : MainToolBar()) {
        if (item.kind != ToolItemKind::Button)
            continue;
        ++buttons;
        // A QIcon made from a missing file need not be null itself; asking for a pixmap forces the
        // load and reveals it.
        QIcon icon(QString::fromStdString(IconPath(item.command)));
        EXPECT_FALSE(icon.pixmap(20, 20).isNull()) << item.command;
        EXPECT_NE(FindCommand(item.command), nullptr) << item.command;
    }
    EXPECT_EQ(buttons, 16);
    EXPECT_FALSE(QIcon(QString::fromStdString(IconPath(ProgramIcon))).pixmap(32, 32).isNull());
}

TEST(CommandTable, AcceleratorKeysParse)
{
    for (const Accelerator& accelerator : AcceleratorTable()) {
        QKeySequence key(QString::fromLatin1(accelerator.key), QKeySequence::PortableText);
        // One key combination per entry, not a sequence of several; text Qt cannot parse gives
        // Key_unknown.
        EXPECT_EQ(key.count(), 1) << accelerator.key;
        EXPECT_NE(key[0].key(), Qt::Key_unknown) << accelerator.key;
        // Only Ctrl+A is taken by the application before the table.
        EXPECT_EQ(accelerator.interceptedByApplication, QString::fromLatin1(accelerator.key) == "Ctrl+A")
            << accelerator.key;
    }
}

TEST(CommandTable, HintsSplitIntoStatusTextAndToolTip)
{
    const CommandInfo* info = FindCommand(Cmd::TrackDrawMode);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(HintStatusText(*info), "描画モードに入ります。");
    EXPECT_EQ(HintToolTip(*info), "編集:描画モード");
    // A command without a hint yields two empty strings, whereas an unknown number yields no
    // command at all.
    const CommandInfo* none = FindCommand(Cmd::TrackMute);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(HintStatusText(*none), "");
    EXPECT_EQ(HintToolTip(*none), "");
    EXPECT_EQ(FindCommand(12345), nullptr);
}

TEST(CommandTable, HistoryItemText)
{
    // The index becomes the menu mnemonic, so 0 to 9 each give a single key.
    EXPECT_EQ(HistoryItemText(0, "/home/u/a.VDL"), "&0./home/u/a.VDL");
    EXPECT_EQ(HistoryItemText(9, "b.mid"), "&9.b.mid");
}
