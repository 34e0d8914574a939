/*
 * Checks the program change dialog: how it splits the event's gate word into map and bank, and
 * which MIDI messages its choices send. The module decides through mapislsb which byte of the word
 * is the map, and its instrument entries name the lines of the lists. Program and bank choices
 * send the map, the bank and the program, followed by a test note if that is switched on.
 * RecordingOut catches the messages, and Shorts() takes them out for comparison. A test note still
 * sounding must be silenced when the dialog closes or is destroyed.
 */
#include "dialogs/TPCDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <vector>

#include "../midi/RecordingOut.h"
#include "EventDialogDriving.h"
#include "config/ModuleInformation.h"

namespace {
using Bytes = std::vector<uint8_t>;

InstrumentEntry Entry(char kind, bool mapislsb, uint8_t map, uint8_t bank, uint8_t program, const char* name)
{
    InstrumentEntry e;
    e.kind = kind;
    // The same map and bank go into swapped bytes for the two module kinds, so one set of entries
    // serves both layouts.
    e.lsb = mapislsb ? map : bank;
    e.msb = mapislsb ? bank : map;
    e.program = program;
    e.name = name;
    return e;
}

ModuleInformation Module(bool mapislsb)
{
    // The 'P' entries name the maps and the 'M' entries the instruments. Map 3 has program 0 in
    // banks 0 and 8 and program 4 in bank 0; map 1 has a single instrument, which shows when a
    // list has been refilled.
    ModuleInformation module;
    module.mapislsb = mapislsb;
    const char* maps[] = {"Map A", "Map B", "Map C", "Map D"};
    for (uint8_t map = 0; map < 4; ++map)
        module.instruments.push_back(Entry('P', mapislsb, map, 0, 0, maps[map]));
    module.instruments.push_back(Entry('M', mapislsb, 3, 0, 0, "Piano 1"));
    module.instruments.push_back(Entry('M', mapislsb, 3, 8, 0, "Piano 1w"));
    module.instruments.push_back(Entry('M', mapislsb, 3, 0, 4, "E.Piano"));
    module.instruments.push_back(Entry('M', mapislsb, 1, 0, 0, "Old Piano"));
    return module;
}

TPCDialog::TData Pc(uint16_t gate, uint16_t value)
{
    TPCDialog::TData data;
    data.position = {5, 0};
    // The low byte of the gate is the LSB and the high byte the MSB: 0x0803 is map 3 and bank 8
    // when the map is the LSB, and 0x0308 means the same when it is the MSB. The value is the
    // program counted from 0.
    data.gate = gate;
    data.value = value;
    return data;
}

std::vector<Bytes> Shorts(RecordingOut& out, int port)
{
    std::vector<Bytes> shorts;
    // Take() also empties the recorder, so a second call returns just what was sent since the
    // first.
    for (const RecordingOut::Message& m : out.Take()) {
        EXPECT_EQ(m.kind, RecordingOut::Kind::Short);
        EXPECT_EQ(m.track, 1);
        EXPECT_EQ(m.port, port);
        shorts.push_back(m.bytes);
    }
    return shorts;
}

// Gives an empty text when no line is current, so a missing choice fails the comparison instead of
// dereferencing null.
QString Current(QListWidget* list) { return list->currentItem() ? list->currentItem()->text().trimmed() : QString(); }
} // namespace

TEST(PCDialog, OpensOnTheMapAndBankOfTheGateWord)
{
    struct Case {
        bool mapislsb;
        uint16_t gate;
        uint16_t value;
        QString map, mapLine, program, programLine, bank, bankLine;
    };
    // The edit shows the program counted from 1, so value 4 reads "5". A byte of 255 means none.
    // In the last case map 1 has no bank 9: the bank line falls back to (None) but the edit keeps
    // 9.
    const std::vector<Case> cases = {
        {true, 0x0803, 0, "3", "003 Map D", "1", "001 Piano 1", "8", "008 Piano 1w"},
        {false, 0x0308, 0, "3", "003 Map D", "1", "001 Piano 1", "8", "008 Piano 1w"},
        {true, 0x0003, 4, "3", "003 Map D", "5", "005 E.Piano", "0", "000 E.Piano"},
        {true, 0xFFFF, 0, "255", "255 (None)", "1", "001", "255", "255 (None)"},
        {false, 0xFFFF, 127, "255", "255 (None)", "128", "128", "255", "255 (None)"},
        {true, 0x0901, 0, "1", "001 Map B", "1", "001 Old Piano", "9", "255 (None)"},
    };
    for (const Case& c : cases) {
        const ModuleInformation module = Module(c.mapislsb);
        RecordingOut out;
        TPCDialog dialog(nullptr, Pc(c.gate, c.value), module, 0, 0, &out);
        EXPECT_EQ(dialog.MapEdit()->text(), c.map) << c.gate;
        EXPECT_EQ(Current(dialog.MapList()), c.mapLine) << c.gate;
        EXPECT_EQ(dialog.ProgramEdit()->text(), c.program) << c.gate;
        ASSERT_EQ(dialog.ProgramList()->count(), 128);
        EXPECT_EQ(Current(dialog.ProgramList()), c.programLine) << c.gate;
        EXPECT_EQ(dialog.BankEdit()->text(), c.bank) << c.gate;
        EXPECT_EQ(Current(dialog.BankList()), c.bankLine) << c.gate;
        EXPECT_EQ(dialog.TestNoteLabel()->text(), "A4");
        EXPECT_TRUE(dialog.TestOnChoice()->isChecked());
        // Opening sends nothing, and OK without changes stores the same words.
        EXPECT_EQ(RunModal(dialog, [&] { Click(ButtonNamed(dialog, "OK")); }), QDialog::Accepted);
        // Bank 9, which has no line, and the 255 bytes have to come back unchanged, so OK cannot
        // take the words from the list lines alone.
        EXPECT_EQ(dialog.Data().gate, c.gate);
        EXPECT_EQ(dialog.Data().value, c.value);
        EXPECT_TRUE(out.All().empty()) << c.gate;
    }
}

TEST(PCDialog, ChoicesSendTheBankProgramAndTestNote)
{
    // The messages in "sent" are compared in order and cover the time up to and including the
    // destruction of the dialog.
    struct Case {
        const char* what;
        bool mapislsb;
        int channel;
        std::function<void(TPCDialog&)> drive;
        std::vector<Bytes> sent;
        uint16_t gate, value;
    };
    auto ok = [](TPCDialog& d) { Click(ButtonNamed(d, "OK")); };
    const std::vector<Case> cases = {
        {"program with the test", true, 2,
            [&](TPCDialog& d) {
                // Choosing a program resets the bank to 255, so no bank message goes out and the
                // gate becomes 0xFF03. The channel is the low half of the status byte: 0xB2, 0xC2
                // and 0x92 are channel 2.
                ClickRow(d.ProgramList(), 4);
                EXPECT_EQ(d.ProgramEdit()->text(), "5");
                EXPECT_EQ(d.BankEdit()->text(), "255");
                EXPECT_TRUE(d.TestNoteSounding());
                EXPECT_TRUE(d.SilenceTimer()->isActive());
                EXPECT_EQ(d.SilenceTimer()->interval(), 1000);
                // Calls the timer's handler directly, so the test does not wait the full second.
                // The note is then silenced by controller 123, and closing the dialog must not
                // send that again.
                d.SilenceTimerFired();
                EXPECT_FALSE(d.SilenceTimer()->isActive());
                ok(d);
            },
            {{0xB2, 32, 3}, {0xC2, 4}, {0x92, 69, 112}, {0xB2, 123, 0}}, 0xFF03, 4},
        {"bank without the test, MSB bank", false, 2,
            [&](TPCDialog& d) {
                ClickBox(d.TestOnChoice());
                // Row 0 of the bank list is (None), so row 1 is bank 0. With the map as MSB,
                // controller 0 carries map 3 and controller 32 the bank, and the map goes first.
                ClickRow(d.BankList(), 1);
                EXPECT_EQ(d.BankEdit()->text(), "0");
                EXPECT_FALSE(d.TestNoteSounding());
                ok(d);
            },
            {{0xB2, 0, 3}, {0xB2, 32, 0}, {0xC2, 0}}, 0x0300, 0},
        {"bank 8 by key, LSB map", true, 2,
            [&](TPCDialog& d) {
                ClickBox(d.TestOnChoice());
                d.BankList()->setFocus();
                // Each key changes the line and so sends: Home reaches (None) and sends map and
                // program without a bank, End reaches bank 8 and sends all three.
                QTest::keyClick(d.BankList(), Qt::Key_Home);
                QTest::keyClick(d.BankList(), Qt::Key_End);
                ok(d);
            },
            {{0xB2, 32, 3}, {0xC2, 0}, {0xB2, 32, 3}, {0xB2, 0, 8}, {0xC2, 0}}, 0x0803, 0},
        {"map choice sends nothing and refills", true, 2,
            [&](TPCDialog& d) {
                // Row 2 is map 1, as (None) takes row 0 here too. The program lines change to that
                // map's names, and the bank list shrinks to (None) and bank 0.
                ClickRow(d.MapList(), 2);
                EXPECT_EQ(d.MapEdit()->text(), "1");
                EXPECT_EQ(Current(d.ProgramList()), "001 Old Piano");
                EXPECT_EQ(d.BankEdit()->text(), "255");
                EXPECT_EQ(Current(d.BankList()), "255 (None)");
                EXPECT_EQ(d.BankList()->count(), 2);
                ok(d);
            },
            {}, 0xFF01, 0},
        {"test button twice on the test note 70", true, 0,
            [&](TPCDialog& d) {
                QScrollBar* bar = d.TestNoteBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2)); // right arrow
                EXPECT_EQ(d.TestNoteLabel()->text(), "A#4");
                Click(d.TestButton());
                // The second press sends map, bank and program again, then silences the first note
                // before it starts the next.
                Click(d.TestButton());
                ok(d); // closing silences the note still sounding
            },
            {{0xB0, 32, 3}, {0xB0, 0, 8}, {0xC0, 0}, {0x90, 70, 112}, {0xB0, 32, 3}, {0xB0, 0, 8}, {0xC0, 0},
                {0xB0, 123, 0}, {0x90, 70, 112}, {0xB0, 123, 0}},
            0x0803, 0},
        {"channel 255 sends nothing", true, 255,
            [&](TPCDialog& d) {
                // With channel 255 neither the list nor the test button sends anything, but the
                // choice is still stored in the event.
                ClickRow(d.ProgramList(), 4);
                Click(d.TestButton());
                EXPECT_FALSE(d.TestNoteSounding());
                ok(d);
            },
            {}, 0xFF03, 4},
        {"numbers held: PC# 0, MAP 300", true, 2,
            [&](TPCDialog& d) {
                // Program 0 is held at 1, which is stored as 0, and map 300 at 255. The letter in
                // "x7" is refused, which leaves bank 7, so the gate is 0x07FF. Typing sends
                // nothing.
                Retype(d.ProgramEdit(), "0");
                Retype(d.MapEdit(), "300");
                Retype(d.BankEdit(), "x7");
                ok(d);
            },
            {}, 0x07FF, 0},
        {"PC# 200 held at 128", true, 2,
            [&](TPCDialog& d) {
                // Held at 128, the highest program shown, and stored as 127.
                Retype(d.ProgramEdit(), "200");
                ok(d);
            },
            {}, 0x0803, 127},
        {"Cancel after a test silences and keeps the event", true, 2,
            [&](TPCDialog& d) {
                // The note is still sounding when the dialog is cancelled, so controller 123 has
                // to follow, while the event keeps its old program and bank.
                ClickRow(d.ProgramList(), 4);
                Click(ButtonNamed(d, "キャンセル"));
            },
            {{0xB2, 32, 3}, {0xC2, 4}, {0x92, 69, 112}, {0xB2, 123, 0}}, 0x0803, 0},
    };
    for (const Case& c : cases) {
        const ModuleInformation module = Module(c.mapislsb);
        RecordingOut out;
        // Both words mean map 3 and bank 8, so the cases start alike whichever byte holds the map.
        const uint16_t gate = c.mapislsb ? 0x0803 : 0x0308;
        {
            // The inner block ends the dialog's life before the messages are read, so anything
            // sent on destruction is included in the comparison.
            TPCDialog dialog(nullptr, Pc(gate, 0), module, 1, c.channel, &out);
            RunModal(dialog, [&] { c.drive(dialog); });
            EXPECT_EQ(dialog.Data().gate, c.gate) << c.what;
            EXPECT_EQ(dialog.Data().value, c.value) << c.what;
        }
        EXPECT_EQ(Shorts(out, 1), c.sent) << c.what;
    }
}

TEST(PCDialog, TestNoteNames)
{
    // The octave is note / 12 - 1, as in the filter dialog, but the name is written without
    // padding.
    const std::vector<std::pair<int, QString>> names = {{0, "C-1"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}};
    for (const auto& [note, name] : names)
        EXPECT_EQ(TPCDialog::NoteName(note), name);
}

TEST(PCDialog, DestroyingTheDialogSilencesTheTestNote)
{
    const ModuleInformation module = Module(true);
    RecordingOut out;
    {
        TPCDialog dialog(nullptr, Pc(0xFFFF, 0), module, 3, 9, &out);
        // Called without running the dialog, so no OK or Cancel can silence the note. Map and bank
        // are both 255 and are left out, which leaves the program and the note on channel 9.
        dialog.PlayTest();
        EXPECT_EQ(Shorts(out, 3), (std::vector<Bytes> {{0xC9, 0}, {0x99, 69, 112}}));
    }
    // Shorts() emptied the recorder above, so this single message can only have come from the
    // destruction of the dialog.
    EXPECT_EQ(Shorts(out, 3), (std::vector<Bytes> {{0xB9, 123, 0}}));
}
