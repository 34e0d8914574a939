#pragma once
#include <QDialog>
#include <cstdint>

class Plugin;
class PluginManager;
class QComboBox;
class QListWidget;

// "プラグインデータ作成": the plug-in (101, every plug-in in list order) and one
// of its data groups (103). OK gives the chosen plug-in and group id; a
// plug-in without groups gives none.
class TSelectPlugin : public QDialog {
    Q_OBJECT
public:
    TSelectPlugin(QWidget* parent, const PluginManager& plugins);
    // After OK: the chosen plug-in and group, or null and -1 when no group was chosen.
    const Plugin* ChosenPlugin() const;
    int32_t ChosenGroup() const;

    QComboBox* PluginBox() const { return pluginBox; }
    QListWidget* GroupList() const { return groupList; }

private:
    void FillGroups(int pluginIndex);

    const PluginManager& plugins;
    QComboBox* pluginBox;
    QListWidget* groupList;
};
