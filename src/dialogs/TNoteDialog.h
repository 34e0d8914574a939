#pragma once
#include <QDialog>
#include <array>
#include <cstdint>

#include "model/Position.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class TimeSignatureList;

// "Note": octave, note name, gate and velocity of one note event. The note
// names follow the key in force at the note's measure (flats for keys with
// bit 3 set). OK stores the values; "削除" ends with DeleteResult so the caller
// deletes the event. The position is shown and kept.
class TNoteDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        Position position;
        uint8_t note = 60;      // 0-127
        uint16_t gate = 0;      // ticks
        uint16_t velocity = 64; // 0-127
    };
    static constexpr int DeleteResult = 6;
    static constexpr int OctaveLines = 10; // octaves -1 to 8
    static constexpr uint16_t MaxVelocity = 127;

    // Ten velocities, newest first, -1 for an empty entry; shared by every note
    // dialog of the run.
    using RecentVelocities = std::array<int32_t, 10>;
    static const RecentVelocities& Recent() { return recent; }
    static void ClearRecent() { recent.fill(-1); }

    // Note lengths of the list under the gate: line text and 48ths of a quarter.
    struct NoteLength {
        const char* text;
        int32_t value;
    };
    static const std::array<NoteLength, 15> NoteLengths;

    TNoteDialog(QWidget* parent, const TData& data, const TimeSignatureList& conductor);
    const TData& Data() const { return data; }
    void accept() override;

    QListWidget* OctaveList() const { return octaveList; }
    QListWidget* NoteList() const { return noteList; }
    QListWidget* LengthList() const { return lengthList; }
    QLineEdit* GateEdit() const { return gateEdit; }
    // The velocity: an edit over an always visible list of the recent velocities.
    QLineEdit* VelocityEdit() const { return velocityEdit; }
    QListWidget* VelocityList() const { return velocityList; }
    QLineEdit* LocationEdit() const { return locationEdit; }
    QPushButton* DeleteButton() const { return deleteButton; }

private:
    static void Remember(int32_t velocity);
    static RecentVelocities recent;

    TData data;
    uint16_t resolution;
    QLineEdit* locationEdit;
    QListWidget* octaveList;
    QListWidget* noteList;
    QLineEdit* gateEdit;
    QListWidget* lengthList;
    QLineEdit* velocityEdit;
    QListWidget* velocityList;
    QPushButton* deleteButton;
};
