#pragma once
#include <QDialog>

#include "model/EditDisplayFilter.h"

class QCheckBox;
class QListWidget;
class ModuleInformation;
struct VDLTrackHeader;

// "イベントフィルター設定": which events the views of a track window show. While
// "全イベント" is ticked every other control is disabled; otherwise the control
// list is enabled only while its "すべて表示" is clear, and the note list only
// while its own is clear. OK copies the boxes back and makes the masks exactly
// the selected lines.
class TFilterDialog : public QDialog {
    Q_OBJECT
public:
    using TData = EditDisplayFilter;

    // module names the control lines (and, on Rhythm and SFX tracks, the note
    // lines through the track's drum set); either may be null: numbers and note
    // names only.
    TFilterDialog(QWidget* parent, const TData& data, const ModuleInformation* module, const VDLTrackHeader* track);
    const TData& Data() const { return data; }
    void accept() override;

    QCheckBox* AllEventsBox() const { return allEvents; }     // 115
    QCheckBox* AllControlsBox() const { return allControls; } // 101
    QCheckBox* AllNotesBox() const { return allNotes; }       // 104
    QCheckBox* ProgramChangeBox() const { return programs; }  // 108
    QCheckBox* LyricsBox() const { return lyrics; }           // 102
    QCheckBox* ExclusiveBox() const { return exclusives; }    // 109
    QCheckBox* TextBox() const { return texts; }              // 110
    QListWidget* ControlList() const { return controlList; }  // 103
    QListWidget* NoteList() const { return noteList; }        // 112

private:
    void UpdateEnabling();

    TData data;
    QCheckBox* allEvents;
    QCheckBox* allControls;
    QCheckBox* allNotes;
    QCheckBox* programs;
    QCheckBox* lyrics;
    QCheckBox* exclusives;
    QCheckBox* texts;
    QListWidget* controlList;
    QListWidget* noteList;
};
