#pragma once
#include <QDialog>
#include <cstdint>

#include "model/Position.h"

class ModuleInformation;
class MIDIOutBase;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTimer;

// "Program Change": bank map, program and bank variation from the module's
// instrument lists. Choosing a program or a bank sends the bank select and
// program change to the track's port and channel, and with "テスト発音" on
// also sounds a test note for a second. The gate word holds the map and bank
// bytes (map in the low byte when the module's mapislsb is set); 255 in a byte
// sends no bank select for it.
class TPCDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        Position position;
        uint16_t gate = 0xFFFF; // map and bank bytes
        uint16_t value = 0;     // program 0-127
    };
    static constexpr int TestVelocity = 112;
    static constexpr int SilenceMs = 1000;
    static constexpr int NoBank = 255;

    // out may be null (nothing is sent); channel 0-15, anything else sends nothing.
    TPCDialog(
        QWidget* parent, const TData& data, const ModuleInformation& module, int port, int channel, MIDIOutBase* out);
    ~TPCDialog() override;
    const TData& Data() const { return data; }
    void accept() override;
    void done(int result) override;

    // The test (button "テスト"): bank and program, then the test note.
    void PlayTest();
    // The silence timer's end: all notes off for a test note still sounding.
    void SilenceTimerFired();
    bool TestNoteSounding() const { return sounding; }
    const QTimer* SilenceTimer() const { return silenceTimer; }
    // "%s%d": sharp name and octave (n / 12 - 1).
    static QString NoteName(int note);

    QLineEdit* MapEdit() const { return mapEdit; }
    QListWidget* MapList() const { return mapList; }
    QLineEdit* ProgramEdit() const { return programEdit; }
    QListWidget* ProgramList() const { return programList; }
    QLineEdit* BankEdit() const { return bankEdit; }
    QListWidget* BankList() const { return bankList; }
    QLabel* TestNoteLabel() const { return testNoteLabel; }
    QScrollBar* TestNoteBar() const { return testNoteBar; }
    QPushButton* TestButton() const { return testButton; }
    QCheckBox* TestOnChoice() const { return testOnChoice; }

private:
    void FillPrograms(int map);
    void FillBanks(int map, int program, int selectBank);
    void MapChosen(int row);
    void ProgramChosen(int row);
    void BankChosen(int row);
    void SendOrTest();
    void SendBankAndProgram();
    void Silence();
    void Send(uint8_t status, uint8_t data1, uint8_t data2);
    int MapField() const;
    int BankField() const;
    int ProgramField() const;
    bool ChannelOk() const { return channel >= 0 && channel <= 15; }

    TData data;
    const ModuleInformation& module;
    int port;
    int channel;
    MIDIOutBase* out;
    bool sounding = false;
    bool filling = false; // lists being refilled: their row changes are not choices
    QTimer* silenceTimer;
    QLineEdit* locationEdit;
    QLineEdit* mapEdit;
    QListWidget* mapList;
    QLineEdit* programEdit;
    QListWidget* programList;
    QLineEdit* bankEdit;
    QListWidget* bankList;
    QLabel* testNoteLabel;
    QScrollBar* testNoteBar;
    QPushButton* testButton;
    QCheckBox* testOnChoice;
};
