#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "dialogs/TPropertySheet.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The settings page "MIDI OUT": the devices of the four output ports and of the
// input, the input channel and echo back, the module of new tracks and the two
// metronome notes.
class TMIDIOUTDialog : public TPropertyPage {
    Q_DECLARE_TR_FUNCTIONS(TMIDIOUTDialog)

public:
    struct TData {
        int ports[4] = {-1, -2, -2, -2}; // -2 none, -1 Midi Mapper, n output device n
        // The stored device names: one no longer in the lists is shown marked as missing.
        QString portNames[4];
        QString inportName;
        int defaultModule = 35;
        int inport = 0; // -1 none, n input device n
        int inch = 0;   // 0-15, shown 1-16
        bool inthru = true;
        int metro1 = 22;
        int metro2 = 21;
        int autosaveMinutes = 2; // 0 = no autosave
    };
    // What the page lists: device names in device order, and the modules as
    // (number, "%d: %s" line).
    struct Devices {
        QStringList outputs;
        QStringList inputs;
        std::vector<std::pair<int, QString>> modules;
        // What the open JACK ports delay a message by (0: no port plays at due times).
        long long latencyUs = 0;
    };

    TMIDIOUTDialog(TData& data, const Devices& devices, QWidget* parent = nullptr);
    // Runs between storing the device settings and storing the metronome notes:
    // the application reopens its MIDI input and output there.
    void SetReopenHandler(std::function<void()> handler) { reopen = std::move(handler); }
    void Store() override;

    QComboBox* PortBox(int port) const { return portBoxes[port]; }
    QComboBox* ModuleBox() const { return moduleBox; }
    QComboBox* InputBox() const { return inputBox; }
    QComboBox* ChannelBox() const { return channelBox; }
    QCheckBox* EchoBack() const { return echoBack; }
    QLineEdit* Metronome1() const { return metro1Edit; }
    QLineEdit* Metronome2() const { return metro2Edit; }
    QSpinBox* AutosaveMinutes() const { return autosaveBox; }
    // Null when no port plays at due times.
    QLabel* Latency() const { return latencyLabel; }

private:
    TData& data;
    std::vector<std::pair<int, QString>> modules;
    QComboBox* portBoxes[4];
    QComboBox* moduleBox;
    QComboBox* inputBox;
    QComboBox* channelBox;
    QCheckBox* echoBack;
    QLineEdit* metro1Edit;
    QLineEdit* metro2Edit;
    QSpinBox* autosaveBox;
    QLabel* latencyLabel = nullptr;
    std::function<void()> reopen;
};
