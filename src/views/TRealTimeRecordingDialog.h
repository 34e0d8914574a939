#pragma once
#include <QDialog>
#include <memory>

#include "base/MessageTarget.h"
#include "model/Position.h"
#include "model/VDLFile.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class RecordingHost;
class RecordingTake;
class SingleMessageTarget;
class MidiIn2;
class Player;

// The modeless "Realtime Recording" dialog: chooses the record track, the
// range, replace or mix, the metronome and the playback speed, and runs takes
// on the engine. The application makes it once and keeps it for the run; each
// use gives it the track of the window it came from (SetRecordTrack) and shows it.
class TRealTimeRecordingDialog : public QDialog, private TrackLayoutListener {
    Q_OBJECT

public:
    // Control ids of the dialog's layout, used as object names ("id104").
    enum Id {
        StartListId = 101,
        StartCheckId = 102,
        TempoBarId = 103,
        RecordId = 104,
        StopId = 105,
        EditGroupId = 106,
        ReplaceId = 107,
        OverwriteId = 108,
        EndCheckId = 109,
        TrackLabelId = 110,
        TrackListId = 111,
        PauseId = 112,
        PlayId = 113,
        UndoId = 114,
        EndListId = 115,
        TempoLabelId = 116,
        BackId = 117,
        ForwardId = 118,
        NormalTempoId = 119,
        MetronomeId = 120,
        CloseId = 1,
        CancelId = 2,
    };

    TRealTimeRecordingDialog(RecordingHost& host, QWidget* parent = nullptr);
    ~TRealTimeRecordingDialog() override;

    // The track of the window that asked: when the dialog is closed the opening
    // steps run with it; while open it becomes the chosen record track (not
    // during a take, whose track is fixed).
    void SetRecordTrack(int32_t track);
    // Before the application destroys the engine or the input: a running take
    // is abandoned and the take logic lets go of both.
    void PortsClosing();

    bool TakeRunning() const;
    int32_t RecordTrack() const;
    // The take logic; null until first used.
    RecordingTake* Take() const { return take.get(); }
    // What the engine posts UM_PLAYED to at the end of a take.
    MessageTarget* EndNotifyTarget() const;

    // Controls, for tests.
    QComboBox* TrackList() const { return trackList; }
    QScrollBar* TempoBar() const { return tempoBar; }
    QLabel* TempoLabel() const { return tempoLabel; }
    QCheckBox* StartCheck() const { return startCheck; }
    QCheckBox* EndCheck() const { return endCheck; }
    QComboBox* StartList() const { return startList; }
    QComboBox* EndList() const { return endList; }
    QRadioButton* ReplaceButton() const { return replaceButton; }
    QRadioButton* OverwriteButton() const { return overwriteButton; }
    QCheckBox* MetronomeCheck() const { return metronomeCheck; }
    QPushButton* Button(int id) const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape: the "&Cancel" action (the take is dropped, the dialog stays).
    void reject() override;

private:
    // The song's tracks moved or the song was replaced.
    void TrackInserted(int32_t index) override;
    void TrackDeleted(int32_t index) override;
    void SongReset() override;
    // Once the change that ended the take is over: stops playback as
    // "&Cancel" does and shows why.
    void AbandonLater(const QString& text);

    void BuildControls();
    void Opening(int32_t track);
    void FillLists();
    void ChooseTrack(int32_t track);
    void SetSettingsEnabled(bool enabled);
    void TempoMoved(int value);
    void StepStart(int measures);
    void Record();
    void Stop();
    void PauseOrContinue();
    void Play();
    void Abandon();
    void CloseDialog();
    void FinishTake();
    void OnPlayed();
    // The take logic bound to the engine and input in use now; null without them.
    RecordingTake* CurrentTake();
    Position StartPosition() const;
    Position EndPosition() const;

    RecordingHost& host;
    VDLFile& song; // the application's one song, which outlives the dialog
    // Every message the engine posts here arrives as its own event (the main
    // window's target gathers UM_PLAYED into batches; the end of a take must
    // not be merged with anything).
    std::unique_ptr<SingleMessageTarget> endTarget;
    std::unique_ptr<RecordingTake> take;
    Player* takePlayer = nullptr;
    MidiIn2* takeInput = nullptr;

    QComboBox* trackList = nullptr;
    QScrollBar* tempoBar = nullptr;
    QLabel* tempoLabel = nullptr;
    QPushButton* normalTempoButton = nullptr;
    QCheckBox* startCheck = nullptr;
    QComboBox* startList = nullptr;
    QCheckBox* endCheck = nullptr;
    QComboBox* endList = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* forwardButton = nullptr;
    QRadioButton* replaceButton = nullptr;
    QRadioButton* overwriteButton = nullptr;
    QCheckBox* metronomeCheck = nullptr;
    QPushButton* recordButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* closeButton = nullptr;
};
