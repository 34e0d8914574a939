#pragma once
#include <QCoreApplication>
#include <QString>
#include <cstdint>

#include "dialogs/TPropertySheet.h"

class QLineEdit;
class QComboBox;
class ModuleManager;
struct VDLTrackHeader;

// The track property page: title, mode, drum set, key/step/velocity shifts,
// port, channel and instrument module of one track.
class TTrackDialog : public TPropertyPage {
    Q_DECLARE_TR_FUNCTIONS(TTrackDialog)

public:
    struct TData {
        QString name;
        uint8_t mode = 0; // 0 Melody, 1 Rhythm, 2 SFX
        uint8_t drumBankMsb = 255;
        uint8_t drumBankLsb = 255;
        uint8_t drumProgram = 255; // 255/255/255: "General MIDI Drum"
        int8_t keyShift = 0;
        int8_t stepShift = 0;
        int8_t velocityShift = 0;
        uint8_t port = 0;
        uint8_t channel = 0; // 255 = none ("--")
        uint8_t module = 0;

        // Between the header record (CP932 name) and the page's fields.
        static TData FromHeader(const VDLTrackHeader& header);
        void ToHeader(VDLTrackHeader& header) const;
    };
    static constexpr int NameLimit = 62;

    TTrackDialog(TData& data, const ModuleManager& modules, QWidget* parent = nullptr);
    void Store() override;

    // The decimal number of the text as a signed byte (200 stores -56); text
    // that is not a number gives 0.
    static int8_t ParseShift(const QString& text);

    QLineEdit* NameEdit() const { return nameEdit; }
    QComboBox* ModeBox() const { return modeBox; }
    QComboBox* DrumBox() const { return drumBox; }
    QLineEdit* KeyShiftEdit() const { return keyEdit; }
    QLineEdit* StepShiftEdit() const { return stepEdit; }
    QLineEdit* VelocityShiftEdit() const { return velocityEdit; }
    QComboBox* PortBox() const { return portBox; }
    QComboBox* ChannelBox() const { return channelBox; }
    QComboBox* ModuleBox() const { return moduleBox; }

private:
    // Fills "Drums" from the module chosen now; selects the set with these bytes,
    // else "General MIDI Drum".
    void FillDrums(int msb, int lsb, int program);
    int SelectedModule() const;

    TData& data;
    const ModuleManager& modules;
    QLineEdit* nameEdit;
    QComboBox* modeBox;
    QComboBox* drumBox;
    QLineEdit* keyEdit;
    QLineEdit* stepEdit;
    QLineEdit* velocityEdit;
    QComboBox* portBox;
    QComboBox* channelBox;
    QComboBox* moduleBox;
};
