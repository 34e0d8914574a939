#pragma once
#include <QDialog>

class MidiIn2;
class QPushButton;

// "ショーエクスクルーシブ受信": records the exclusive messages that arrive on
// the MIDI input (a bulk dump) while it is open, with time 0. The caller runs
// it modally and, after OK, takes the received exclusives from the input's
// recorded list.
class TExclusiveReceiveDialog : public QDialog {
    Q_OBJECT

public:
    // Empties the input's recorded list and begins recording without a clock.
    TExclusiveReceiveDialog(MidiIn2& input, QWidget* parent);
    ~TExclusiveReceiveDialog() override;

    QPushButton* OkButton() const { return okButton; }
    QPushButton* CancelButton() const { return cancelButton; }

    void done(int result) override;

private:
    void StopRecording();

    MidiIn2& input;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
