/*
 * Checks the note dialog, which splits a note number into an octave line and a note name and puts
 * them together again on OK. Gate and velocity can be typed or picked from lists; the length list
 * needs the resolution, and the note names need the key, both taken from the conductor's
 * TimeSignatureList. OK also records the velocity in a list shared by all dialogs, so the fixture
 * clears that list around each test.
 */
#include "dialogs/TNoteDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <vector>

#include "EventDialogDriving.h"
#include "model/TimeSignatureList.h"

namespace {
// The tests expect note 61 to be spelled C# under this key value and Db under the next one.
constexpr uint8_t GMajor = 1;
constexpr uint8_t FMajor = 9;

TimeSignatureList ConductorInKey(uint8_t key, uint16_t measure = 0)
{
    TimeSignatureList conductor;
    TimeSignature entry;
    entry.measure = 0;
    conductor.Set(entry);
    // The key counts from this measure on. With measure 0 this entry goes to the same measure as
    // the one above, and its key is then the one in force from the start.
    entry.measure = measure;
    entry.key = key;
    conductor.Set(entry);
    return conductor;
}

TNoteDialog::TData Note(uint8_t note, uint16_t gate = 240, uint16_t velocity = 100, Position at = {3, 120})
{
    // The default position, measure 3 and tick 120, is what the key cases and the location text
    // below are built on.
    TNoteDialog::TData data;
    data.position = at;
    data.note = note;
    data.gate = gate;
    data.velocity = velocity;
    return data;
}

class NoteDialog : public ::testing::Test {
protected:
    // The recent velocities outlive a dialog, so they are cleared before a test to start from
    // nothing and after it to leave nothing for the next one.
    void SetUp() override { TNoteDialog::ClearRecent(); }
    void TearDown() override { TNoteDialog::ClearRecent(); }
};
} // namespace

TEST_F(NoteDialog, OpensOnTheNoteNamedInTheKeyOfItsMeasure)
{
    struct Case {
        uint8_t note;
        uint8_t key;
        uint16_t keyMeasure; // the key applies from this measure on; the note is in measure 3
        QString octave;      // empty: no octave line chosen
        QString name;
    };
    const std::vector<Case> cases = {
        {61, FMajor, 0, "4", "Db"},
        {61, GMajor, 0, "4", "C#"},
        {61, FMajor, 4, "4", "C#"}, // the flat key starts after the note's measure
        {70, FMajor, 3, "4", "Bb"},
        {0, 0, 0, "-1", "C"},
        {119, 0, 0, "8", "B"},
        {120, 0, 0, "", "C"},
        {127, FMajor, 0, "", "G"},
    };
    for (const Case& c : cases) {
        const TimeSignatureList conductor = ConductorInKey(c.key, c.keyMeasure);
        TNoteDialog dialog(nullptr, Note(c.note), conductor);
        ASSERT_EQ(dialog.OctaveList()->count(), 10);
        EXPECT_EQ(dialog.OctaveList()->item(9)->text(), "8");
        QListWidgetItem* octave = dialog.OctaveList()->currentItem();
        // currentItem() is null when no octave line is chosen, as for notes 120 and 127, so that
        // is turned into an empty text.
        EXPECT_EQ(octave ? octave->text() : QString(), c.octave) << int(c.note);
        EXPECT_EQ(dialog.NoteList()->currentItem()->text(), c.name) << int(c.note);
        // The measure is padded with blanks to four places and the tick with zeros to four digits.
        EXPECT_EQ(dialog.LocationEdit()->text(), "   3:0120");
        EXPECT_TRUE(dialog.LocationEdit()->isReadOnly());
        EXPECT_EQ(dialog.GateEdit()->text(), "240");
        EXPECT_EQ(dialog.VelocityEdit()->text(), "100");
        EXPECT_EQ(dialog.windowTitle(), "Note");
    }
}

TEST_F(NoteDialog, KeysAndClicksLeaveTheEventValues)
{
    struct Case {
        const char* what;
        uint8_t note;
        uint16_t resolution;
        // Runs while the dialog is open and has to close it itself, by a button or a key.
        std::function<void(TNoteDialog&)> drive;
        int result;
        TNoteDialog::TData expected;
    };
    auto ok = [](TNoteDialog& dialog) { Click(ButtonNamed(dialog, "OK")); };
    const std::vector<Case> cases = {
        {"OK unchanged", 61, 480, ok, QDialog::Accepted, Note(61)},
        {"note 124 kept by OK", 124, 480, ok, QDialog::Accepted, Note(124)},
        {"B above 120 stays a MIDI note", 120, 480,
            [&](TNoteDialog& d) {
                // Note 120 has no octave line but still counts from 120 here: 120 + 11 would be
                // 131, so the result is held at 127.
                ClickRow(d.NoteList(), 11);
                ok(d);
            },
            QDialog::Accepted, Note(127)},
        {"octave 8 chosen for note 125", 125, 480,
            [&](TNoteDialog& d) {
                ClickRow(d.OctaveList(), 9);
                ok(d);
            },
            QDialog::Accepted, Note(113)},
        {"octave -1, note D", 61, 480,
            [&](TNoteDialog& d) {
                ClickRow(d.OctaveList(), 0);
                ClickRow(d.NoteList(), 2);
                ok(d);
            },
            QDialog::Accepted, Note(2)},
        {"8/3 at 480", 61, 480,
            [&](TNoteDialog& d) {
                // The resolution is the length of a quarter note. An eighth is 240 at 480, and a
                // triplet eighth two thirds of that, 160.
                ClickRow(d.LengthList(), 9);
                EXPECT_EQ(d.GateEdit()->text(), "160");
                ok(d);
            },
            QDialog::Accepted, Note(61, 160)},
        {"8/3 again after typing", 61, 480,
            [&](TNoteDialog& d) {
                ClickRow(d.LengthList(), 9);
                Retype(d.GateEdit(), "5");
                // This line is already the current one, so the click itself has to fill the gate
                // again; waiting for a change of line would leave the typed 5.
                ClickRow(d.LengthList(), 9);
                ok(d);
            },
            QDialog::Accepted, Note(61, 160)},
        {"lengths by key: 32. at 480", 61, 480,
            [&](TNoteDialog& d) {
                d.LengthList()->setFocus();
                QTest::keyClick(d.LengthList(), Qt::Key_Home); // the first key enters the list at "1"
                EXPECT_EQ(d.GateEdit()->text(), "1920");
                // The last line is the dotted 32nd: 480 / 8 = 60, and half as much again makes 90.
                QTest::keyClick(d.LengthList(), Qt::Key_End);
                ok(d);
            },
            QDialog::Accepted, Note(61, 90)},
        {"2. at 96", 61, 96,
            [&](TNoteDialog& d) {
                // A dotted half at resolution 96 is 2 * 96 * 1.5 = 288, which shows that the
                // lengths follow the conductor's resolution.
                ClickRow(d.LengthList(), 2);
                ok(d);
            },
            QDialog::Accepted, Note(61, 288)},
        {"typed gate, Enter", 61, 480,
            [&](TNoteDialog& d) {
                Retype(d.GateEdit(), "1234");
                QTest::keyClick(d.GateEdit(), Qt::Key_Return);
            },
            QDialog::Accepted, Note(61, 1234)},
        {"letters refused in the gate", 61, 480,
            [&](TNoteDialog& d) {
                // The edit drops the letter and keeps the digits around it, so the gate is 12 and
                // not 1.
                Retype(d.GateEdit(), "1x2");
                ok(d);
            },
            QDialog::Accepted, Note(61, 12)},
        {"gate beyond 16 bits held", 61, 480,
            [&](TNoteDialog& d) {
                // The gate is stored in 16 bits, so a larger number is held at 65535 and does not
                // wrap around.
                Retype(d.GateEdit(), "99999");
                ok(d);
            },
            QDialog::Accepted, Note(61, 65535)},
        {"empty gate is 0", 61, 480,
            [&](TNoteDialog& d) {
                Retype(d.GateEdit(), "");
                ok(d);
            },
            QDialog::Accepted, Note(61, 0)},
        {"velocity 200 held at 127", 61, 480,
            [&](TNoteDialog& d) {
                Retype(d.VelocityEdit(), "200");
                ok(d);
            },
            QDialog::Accepted, Note(61, 240, 127)},
        {"velocity 7", 61, 480,
            [&](TNoteDialog& d) {
                Retype(d.VelocityEdit(), "7");
                ok(d);
            },
            QDialog::Accepted, Note(61, 240, 7)},
        {"changes then Escape", 61, 480,
            [&](TNoteDialog& d) {
                // Both the list click and the typed gate must be forgotten, so the expected note
                // is the one handed in.
                ClickRow(d.NoteList(), 0);
                Retype(d.GateEdit(), "5");
                QTest::keyClick(d.GateEdit(), Qt::Key_Escape);
            },
            QDialog::Rejected, Note(61)},
        {"Cancel", 61, 480,
            [&](TNoteDialog& d) {
                Retype(d.VelocityEdit(), "1");
                Click(ButtonNamed(d, "キャンセル"));
            },
            QDialog::Rejected, Note(61)},
        {"delete", 61, 480, [&](TNoteDialog& d) { Click(d.DeleteButton()); }, TNoteDialog::DeleteResult, Note(61)},
    };
    for (const Case& c : cases) {
        // The fixture clears once for the whole test, but each case looks at the first recent
        // entry and must not see the one left by the case before.
        TNoteDialog::ClearRecent();
        // The conductor gets the address of this variable, so it is declared first and outlives
        // both the conductor and the dialog.
        uint16_t resolution = c.resolution;
        TimeSignatureList conductor = ConductorInKey(FMajor);
        conductor.SetResolutionSource(&resolution);
        TNoteDialog dialog(nullptr, Note(c.note), conductor);
        EXPECT_EQ(RunModal(dialog, [&] { c.drive(dialog); }), c.result) << c.what;
        const TNoteDialog::TData& got = dialog.Data();
        EXPECT_EQ(got.note, c.expected.note) << c.what;
        EXPECT_EQ(got.gate, c.expected.gate) << c.what;
        EXPECT_EQ(got.velocity, c.expected.velocity) << c.what;
        EXPECT_EQ(got.position, c.expected.position) << c.what;
        // Only OK records the velocity.
        EXPECT_EQ(TNoteDialog::Recent()[0], c.result == QDialog::Accepted ? c.expected.velocity : -1) << c.what;
    }
}

TEST_F(NoteDialog, RecentVelocitiesAreSharedNewestFirst)
{
    const TimeSignatureList conductor = ConductorInKey(0);
    // Opens a new dialog for each velocity, so what the list remembers has to be kept outside the
    // single dialog.
    auto confirm = [&](const QString& velocity) {
        TNoteDialog dialog(nullptr, Note(60), conductor);
        RunModal(dialog, [&] {
            Retype(dialog.VelocityEdit(), velocity);
            Click(ButtonNamed(dialog, "OK"));
        });
    };
    for (const char* v : {"100", "80", "100"})
        confirm(v);
    // Confirming 100 a second time moves it back to the front instead of adding it twice: {100},
    // {80, 100}, {100, 80}. Unused slots stay at -1.
    const TNoteDialog::RecentVelocities afterThree = {100, 80, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(TNoteDialog::Recent(), afterThree);

    // The next dialog offers them, sorted as text.
    {
        TNoteDialog dialog(nullptr, Note(60, 240, 64), conductor);
        // The dialog's own velocity, 64, appears in the edit but is not added to the list by
        // opening.
        ASSERT_EQ(dialog.VelocityList()->count(), 2);
        // As text "100" comes before "80", because '1' sorts before '8'; the order of use plays no
        // part in this list.
        EXPECT_EQ(dialog.VelocityList()->item(0)->text(), "100");
        EXPECT_EQ(dialog.VelocityList()->item(1)->text(), "80");
        EXPECT_EQ(dialog.VelocityEdit()->text(), "64");
        // A click on a recent velocity puts it into the edit.
        EXPECT_EQ(RunModal(dialog,
                      [&] {
                          ClickRow(dialog.VelocityList(), 1);
                          Click(ButtonNamed(dialog, "OK"));
                      }),
            QDialog::Accepted);
        // Also confirms that row 1 is 80; a list in order of number would have had 100 there.
        EXPECT_EQ(dialog.Data().velocity, 80);
    }
    const TNoteDialog::RecentVelocities afterPick = {80, 100, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(TNoteDialog::Recent(), afterPick);

    // Ten more distinct velocities push the oldest out; one repeated from the
    // tenth entry drops entry 9 rather than itself.
    for (int v = 1; v <= 10; ++v)
        confirm(QString::number(v));
    // There are ten slots, so the tenth new velocity pushes out the last of the two older ones.
    const TNoteDialog::RecentVelocities afterTen = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}; // 80 and 100 fell off
    EXPECT_EQ(TNoteDialog::Recent(), afterTen);
    // 1 sits in the last slot and moves to the front. The nine others each shift down by one and
    // none is lost.
    confirm("1");
    const TNoteDialog::RecentVelocities afterRepeat = {1, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_EQ(TNoteDialog::Recent(), afterRepeat);
    // 5 comes from the middle: the entries in front of it shift down by one to fill its place,
    // while 4, 3 and 2 behind it stay where they are.
    confirm("5");
    const TNoteDialog::RecentVelocities afterMiddle = {5, 1, 10, 9, 8, 7, 6, 4, 3, 2};
    EXPECT_EQ(TNoteDialog::Recent(), afterMiddle);
}
