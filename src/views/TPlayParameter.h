#pragma once
#include "app/DataManDispatcher.h"
#include "views/MonitorSource.h"
#include "views/TMGadgetWindow.h"

// The header strip over the track rows: the captions of the row columns at the
// same positions, and at the right the keyboard of every melody track's
// sounding keys with their chords on white.
class TPlayParameter : public TMGadgetWindow, public DataManDispatcher {
public:
    explicit TPlayParameter(MonitorSource source, QWidget* parent = nullptr);
    ~TPlayParameter() override;

    void Refresh();
    void Notify(int code, int a, int b) override;
    QSize sizeHint() const override;

    MGadgetKeyboard* Keyboard() const { return keyboard; }
    MGadgetChord* Chord() const { return chord; }

private:
    MonitorSource source;
    MGadgetKeyboard* keyboard = nullptr;
    MGadgetChord* chord = nullptr;
};
