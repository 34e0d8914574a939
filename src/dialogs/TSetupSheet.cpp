/*
 * Runs the settings sheet on working copies of the settings. Exec copies the values into local
 * structures, builds the pages on them and installs two handlers that write back. The reopen
 * handler stores devices, input options and the default module, then calls portsChanged; the
 * applied handler stores the language, metronome notes, monitor option and autosave interval.
 */
#include "dialogs/TSetupSheet.h"

#include <QCoreApplication>

#include "config/Config.h"
#include "dialogs/TLanguageDialog.h"
#include "dialogs/TMonitorDialog.h"
#include "dialogs/TPropertySheet.h"

// Settings and devices are held by reference and must outlive this object; the callback is moved
// in and may be empty.
TSetupSheet::TSetupSheet(Config& settings, const TMIDIOUTDialog::Devices& devices, std::function<void()> portsChanged)
    : settings(settings), devices(devices), portsChanged(std::move(portsChanged))
{}

int TSetupSheet::Exec(QWidget* parent)
{
    TPropertySheet sheet(QCoreApplication::translate("TSetupSheet", "Setup..."), parent);
    // The handlers below capture this structure and the two later ones by reference. That holds
    // because exec blocks, so the locals stay alive while the sheet is running.
    TMIDIOUTDialog::TData midi;
    for (int port = 0; port < 4; ++port) {
        midi.ports[port] = settings.PortDevice(port);
        midi.portNames[port] = QString::fromStdString(settings.PortName(port));
    }
    midi.defaultModule = settings.DefaultModule;
    midi.inport = settings.inport;
    midi.inportName = QString::fromStdString(settings.inportName);
    midi.inch = settings.inch;
    midi.inthru = settings.inthru;
    midi.metro1 = settings.metro1;
    midi.metro2 = settings.metro2;
    midi.autosaveMinutes = settings.AutosaveMinutes;
    auto* midiPage = new TMIDIOUTDialog(midi, devices);
    midiPage->SetReopenHandler([this, &midi] {
        for (int port = 0; port < 4; ++port) {
            // A port is rewritten only when its device index changed. An untouched port therefore
            // keeps its stored name, even if that device is not in the present list.
            if (settings.PortDevice(port) != midi.ports[port]) {
                settings.PortDevice(port) = midi.ports[port];
                const int index = midi.ports[port];
                // The name is stored beside the index. An index outside the list, such as -1 or 3
                // with three outputs, stores an empty name.
                settings.PortName(port) = index >= 0 && index < devices.outputs.size()
                    ? devices.outputs[index].toStdString()
                    : std::string();
            }
        }
        // The input follows the same rule as the ports: index and name change together or not at
        // all.
        if (settings.inport != midi.inport) {
            settings.inport = midi.inport;
            settings.inportName = midi.inport >= 0 && midi.inport < devices.inputs.size()
                ? devices.inputs[midi.inport].toStdString()
                : std::string();
        }
        settings.inthru = midi.inthru;
        settings.inch = midi.inch;
        settings.DefaultModule = midi.defaultModule;
        // This call comes last so that the callback finds every device choice above already in the
        // settings.
        if (portsChanged)
            portsChanged();
    });
    TMonitorDialog::TData monitor {settings.noanime};
    auto* monitorPage = new TMonitorDialog(monitor);
    sheet.AddPage(midiPage, QCoreApplication::translate("TSetupSheet", "MIDI OUT"));
    sheet.AddPage(monitorPage, QCoreApplication::translate("TSetupSheet", "Monitor"));
    TLanguageDialog::TData language {settings.Language};
    sheet.AddPage(new TLanguageDialog(language), QCoreApplication::translate("TSetupSheet", "言語"));
    // These values have no part in opening devices, so they are written here and not before
    // portsChanged.
    sheet.SetAppliedHandler([this, &midi, &monitor, &language] {
        settings.Language = language.language;
        settings.metro1 = midi.metro1;
        settings.metro2 = midi.metro2;
        settings.noanime = monitor.noanime;
        settings.AutosaveMinutes = midi.autosaveMinutes;
    });
    return sheet.exec();
}
