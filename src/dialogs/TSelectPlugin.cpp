/*
 * Lets the user pick one plug-in and one of its data groups. The combo box rows follow the order
 * of plugins.Plugins() and the list rows follow the order of Groups(), so a row number serves
 * directly as an index into those containers. A change in the combo box runs FillGroups, which
 * rebuilds the list. After OK the caller asks ChosenPlugin and ChosenGroup, which read the widgets
 * afresh instead of a stored result.
 */
#include "dialogs/TSelectPlugin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/TextCodec.h"
#include "config/Plugin.h"
#include "config/PluginManager.h"
#include "dialogs/EventFields.h"

namespace {
QString Decode(const std::string& bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }
} // namespace

// Only a reference to the manager is kept, so it must outlive the dialog, and its plug-in list
// must keep its order while the dialog is in use.
TSelectPlugin::TSelectPlugin(QWidget* parent, const PluginManager& plugins) : QDialog(parent), plugins(plugins)
{
    setWindowTitle(tr("プラグインデータ作成"));
    setFont(EventFields::DialogFont());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("プラグイン"), this));
    pluginBox = new QComboBox(this);
    pluginBox->setObjectName(QStringLiteral("101"));
    for (const auto& plugin : plugins.Plugins())
        pluginBox->addItem(Decode(plugin->Name()));
    layout->addWidget(pluginBox);
    layout->addWidget(new QLabel(tr("データ"), this));
    groupList = new QListWidget(this);
    groupList->setObjectName(QStringLiteral("103"));
    layout->addWidget(groupList, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(pluginBox, &QComboBox::currentIndexChanged, this, [this](int index) { FillGroups(index); });
    pluginBox->setCurrentIndex(plugins.Plugins().empty() ? -1 : 0);
    // Adding the first item to an empty combo box already made it current, before the signal was
    // connected. Setting index 0 again emits nothing, so the first list has to be filled by hand.
    FillGroups(pluginBox->currentIndex());
    resize(300, 260);
}

void TSelectPlugin::FillGroups(int pluginIndex)
{
    // Clearing comes before the index check, so index -1 leaves an empty list and not the groups
    // of the plug-in shown before.
    groupList->clear();
    if (pluginIndex < 0 || static_cast<size_t>(pluginIndex) >= plugins.Plugins().size())
        return;
    for (const Plugin::Group& group : plugins.Plugins()[static_cast<size_t>(pluginIndex)]->Groups())
        groupList->addItem(Decode(group.name));
    if (groupList->count() > 0)
        groupList->setCurrentRow(0);
}

// A plug-in without groups leaves no current row and therefore gives null, even though the combo
// box shows it. The pointer still belongs to the manager.
const Plugin* TSelectPlugin::ChosenPlugin() const
{
    const int index = pluginBox->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= plugins.Plugins().size() || groupList->currentRow() < 0)
        return nullptr;
    return plugins.Plugins()[static_cast<size_t>(index)].get();
}

int32_t TSelectPlugin::ChosenGroup() const
{
    const Plugin* plugin = ChosenPlugin();
    const int row = groupList->currentRow();
    if (!plugin || row < 0 || static_cast<size_t>(row) >= plugin->Groups().size())
        return -1;
    // The result is the id of the group, not its row: row 1 holding a group with id 7 gives 7.
    return plugin->Groups()[static_cast<size_t>(row)].id;
}
