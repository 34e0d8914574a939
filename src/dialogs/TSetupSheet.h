#pragma once
#include <QWidget>
#include <functional>

#include "dialogs/TMIDIOUTDialog.h"

class Config;

// The settings property sheet "Setup...": the pages "MIDI OUT" (devices, input,
// module of new tracks, metronome notes) and "Monitor" over the settings.
// OK and Apply write the device choices into `settings` and then call
// `portsChanged`, where the caller reopens its MIDI input and output; the
// metronome notes and the monitor option are written after that. Cancel writes
// nothing. `devices` lists what the page offers.
class TSetupSheet {
public:
    TSetupSheet(Config& settings, const TMIDIOUTDialog::Devices& devices, std::function<void()> portsChanged);
    // Runs the sheet modally over parent.
    int Exec(QWidget* parent);

private:
    Config& settings;
    const TMIDIOUTDialog::Devices& devices;
    std::function<void()> portsChanged;
};
