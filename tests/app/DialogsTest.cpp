/*
 * Checks the settings pages and entry editors by building each on plain data, driving its widgets
 * from code and reading the data back. A page fills its widgets from the data it is given, and
 * that data changes when the page is stored, either directly or through the property sheet's
 * accept or Apply. Where an action would reach outside the page, such as reopening devices or
 * showing the entry editor, a handler set by the test stands in for it. The expected values pin
 * how box positions, special numbers and unmatched settings map to what is stored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "dialogs/TConductorDialog.h"
#include "dialogs/TFileInfoDialog.h"
#include "dialogs/TMIDIOUTDialog.h"
#include <QLabel>
#include "dialogs/TMonitorDialog.h"
#include "dialogs/TPropertySheet.h"
#include "dialogs/TTrackDialog.h"
#include "dialogs/TTimeSignatureDialog.h"
#include "model/TimeSignatureList.h"
#include "model/VDLTrackHeader.h"

namespace {
// Gives the device choice that the MIDI OUT tests share: outputs 0 and 1, input 0 and three
// modules. The module numbers have gaps, so a page must store the number of the chosen entry and
// not its position in the list.
TMIDIOUTDialog::Devices TwoOutputs()
{
    TMIDIOUTDialog::Devices devices;
    devices.outputs = {QStringLiteral("Synth A"), QStringLiteral("Synth B")};
    devices.inputs = {QStringLiteral("Keyboard")};
    devices.modules = {{0, QStringLiteral("0: ")}, {35, QStringLiteral("35: GS")}, {40, QStringLiteral("40: XG")}};
    return devices;
}
} // namespace

TEST(MIDIOUTDialog, ListsShowTheSettingsAndStoreTheChoice)
{
    TMIDIOUTDialog::TData data;
    // A port's box position is its stored number plus two: -2 is (None) at 0, -1 is Midi Mapper at
    // 1, and device 1 is Synth B at 3.
    data.ports[0] = -1;
    data.ports[1] = 1;
    data.ports[2] = -2;
    data.ports[3] = 7; // a device that is gone
    data.inport = 0;
    // Channels are stored from 0 and shown from 1, so 9 reads as 10.
    data.inch = 9;
    data.defaultModule = 40;
    TMIDIOUTDialog page(data, TwoOutputs());
    EXPECT_EQ(page.PortBox(0)->count(), 4); // (None), Midi Mapper, two devices
    EXPECT_EQ(page.PortBox(0)->itemText(0), QStringLiteral("(None)"));
    EXPECT_EQ(page.PortBox(0)->itemText(1), QStringLiteral("Midi Mapper"));
    EXPECT_EQ(page.PortBox(0)->currentIndex(), 1);
    EXPECT_EQ(page.PortBox(1)->currentText(), QStringLiteral("Synth B"));
    EXPECT_EQ(page.PortBox(2)->currentIndex(), 0);
    // Device 7 would need position 9 in a list of four, so nothing is selected, and Store then has
    // no choice to write for this port.
    EXPECT_EQ(page.PortBox(3)->currentIndex(), -1);
    EXPECT_EQ(page.InputBox()->currentText(), QStringLiteral("Keyboard"));
    EXPECT_EQ(page.ChannelBox()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(page.ModuleBox()->currentText(), QStringLiteral("40: XG"));

    page.PortBox(0)->setCurrentIndex(0);
    page.PortBox(2)->setCurrentIndex(1);
    // Position 0 of the input box stands ahead of the devices and stores -1.
    page.InputBox()->setCurrentIndex(0);
    page.ModuleBox()->setCurrentIndex(1);
    page.EchoBack()->setChecked(false);
    page.Metronome1()->setText(QString());
    page.Metronome2()->setText(QStringLiteral("37"));
    // The handler writes down what data holds at the moment it runs, so one string proves both
    // that it ran once and how far Store had got.
    std::vector<std::string> order;
    page.SetReopenHandler([&] {
        // The devices are stored before the reopen, the metronome notes after.
        order.push_back("reopen ports=" + std::to_string(data.ports[0]) + "," + std::to_string(data.ports[2])
            + " metro2=" + std::to_string(data.metro2));
    });
    page.Store();
    // Ports 0 and 2 already hold the new choices, positions 0 and 1 less two, while metro2 still
    // has its default 21 and not the typed 37.
    EXPECT_EQ(order, std::vector<std::string> {"reopen ports=-2,-1 metro2=21"});
    EXPECT_EQ(data.ports[1], 1);
    EXPECT_EQ(data.ports[3], 7); // kept: nothing was chosen for it
    EXPECT_EQ(data.inport, -1);
    EXPECT_EQ(data.inch, 9);
    EXPECT_FALSE(data.inthru);
    EXPECT_EQ(data.defaultModule, 35);
    EXPECT_EQ(data.metro1, 0); // empty stores 0
    EXPECT_EQ(data.metro2, 37);
}

// A stored device that is no longer plugged in is shown by its stored name,
// marked as missing, and storing keeps it; a device that moved to another
// number is found by its name.
TEST(MIDIOUTDialog, StoredDevicesAreFoundByNameOrShownAsMissing)
{
    // inport and storedName are what the settings hold, shown is the text the box must display,
    // and stored is the number left after Store.
    struct Case {
        const char* what;
        int inport;
        const char* storedName;
        QString shown;
        int stored;
    };
    // The stored name wins over the number: with Pads stored for device 0, the box reports Pads as
    // missing although Keyboard is at 0. The number decides when the name is empty, and then an
    // out-of-range 4 selects nothing and is kept.
    const Case cases[] = {
        {"present at its number", 0, "Keyboard", QStringLiteral("Keyboard"), 0},
        {"moved to another number", 3, "Keyboard", QStringLiteral("Keyboard"), 0},
        {"unplugged", 0, "Pads", QStringLiteral("Pads (見つかりません)"), 0},
        {"unplugged, number out of range", 4, "Pads", QStringLiteral("Pads (見つかりません)"), 4},
        {"no stored name: the number", 0, "", QStringLiteral("Keyboard"), 0},
        {"no stored name, number out of range", 4, "", QString(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMIDIOUTDialog::TData data;
        data.inport = c.inport;
        data.inportName = QString::fromUtf8(c.storedName);
        TMIDIOUTDialog page(data, TwoOutputs());
        EXPECT_EQ(page.InputBox()->currentText(), c.shown);
        page.Store();
        EXPECT_EQ(data.inport, c.stored);
    }
    // The same for an output port.
    TMIDIOUTDialog::TData data;
    // Output 1 exists and is Synth B, but the stored name differs, so the page must not quietly
    // switch the port to that device.
    data.ports[2] = 1;
    data.portNames[2] = QStringLiteral("Old Synth");
    TMIDIOUTDialog page(data, TwoOutputs());
    EXPECT_EQ(page.PortBox(2)->currentText(), QStringLiteral("Old Synth (見つかりません)"));
    page.Store();
    EXPECT_EQ(data.ports[2], 1);
}

// Storing the MIDI OUT page is what reopens the devices, and accept stores both pages, so OK
// reopens them even though just the monitor page was touched.
TEST(MIDIOUTDialog, OkWithoutChangesStillReopens)
{
    TMIDIOUTDialog::TData data;
    int reopened = 0;
    TPropertySheet sheet(QStringLiteral("Setup..."));
    auto* page = new TMIDIOUTDialog(data, TwoOutputs());
    page->SetReopenHandler([&] { ++reopened; });
    TMonitorDialog::TData monitor {0};
    auto* monitorPage = new TMonitorDialog(monitor);
    sheet.AddPage(page, QStringLiteral("MIDI OUT"));
    sheet.AddPage(monitorPage, QStringLiteral("Monitor"));
    // The sheet starts with Apply disabled; a change on one page enables the button for the whole
    // sheet.
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    monitorPage->NoAnimation()->setChecked(true);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.accept();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(monitor.noanime, 1);
    EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("MIDI OUT"));
    EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Monitor"));
}

TEST(FileInfoDialog, NumbersAndApply)
{
    // ParseNumber skips leading spaces, reads digits up to the first other character and gives 0
    // when there are none.
    EXPECT_EQ(TFileInfoDialog::ParseNumber(QStringLiteral("240")), 240);
    EXPECT_EQ(TFileInfoDialog::ParseNumber(QStringLiteral(" 96abc")), 96);
    EXPECT_EQ(TFileInfoDialog::ParseNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(TFileInfoDialog::ParseNumber(QString()), 0);

    TFileInfoDialog::TData data;
    data.title = QStringLiteral("Untitled");
    data.resolution = QStringLiteral("480");
    data.tracks = {QStringLiteral("#0 Conductor Track"), QStringLiteral("#1 System Setup")};
    data.wrdTrack = 1;
    TPropertySheet sheet(QStringLiteral("ファイル"));
    auto* page = new TFileInfoDialog(data);
    sheet.AddPage(page, QStringLiteral("ファイル情報"));
    EXPECT_EQ(page->ResolutionBox()->count(), 6);
    EXPECT_EQ(page->ResolutionBox()->currentText(), QStringLiteral("480"));
    EXPECT_EQ(page->WrdTrackList()->currentRow(), 1);
    EXPECT_EQ(page->TitleEdit()->maxLength(), 127);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    page->WrdTrackList()->setCurrentRow(0);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled()); // the list alone does not enable Apply
    page->ResolutionBox()->setCurrentIndex(2);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    int applied = 0;
    sheet.SetAppliedHandler([&] { ++applied; });
    sheet.Apply();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(data.resolution, QStringLiteral("96"));
    // The row chosen earlier is stored as well: a list change does not enable Apply, but Apply
    // writes it along with the resolution.
    EXPECT_EQ(data.wrdTrack, 0);
    // Applying clears the changed state, so the button goes back to disabled.
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

// The title and copyright fields hold what the song can keep: 127 CP932
// bytes, a Japanese character taking two; the page opens on the title.
TEST(FileInfoDialog, TextsAreLimitedByTheirBytesAndTheTitleHasTheFocus)
{
    TFileInfoDialog::TData data;
    data.title = QStringLiteral("Untitled");
    data.resolution = QStringLiteral("480");
    TPropertySheet sheet(QStringLiteral("ファイル"));
    auto* page = new TFileInfoDialog(data);
    sheet.AddPage(page, QStringLiteral("ファイル情報"));
    struct Case {
        const char* what;
        QString typed;
        bool kept;
    };
    // The byte count decides, not the character count: 63 double-byte characters take 126 bytes,
    // one more byte makes exactly 127 and fits, and two more make 128 and do not.
    const Case cases[] = {
        {"127 single bytes", QString(127, QLatin1Char('a')), true},
        {"63 Japanese characters (126 bytes)", QString(63, QChar(0x3042)), true},
        {"64 Japanese characters (128 bytes)", QString(64, QChar(0x3042)), false},
        {"63 Japanese and one more byte", QString(63, QChar(0x3042)) + QLatin1Char('x'), true},
        {"63 Japanese and two more bytes", QString(63, QChar(0x3042)) + QStringLiteral("xy"), false},
    };
    for (QLineEdit* edit : {page->TitleEdit(), page->CopyrightEdit()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            edit->clear();
            // insert goes through the field's validation as typing does, which setText would
            // bypass. The clear before it keeps the previous case's text out of the count.
            edit->insert(c.typed);
            EXPECT_EQ(edit->text() == c.typed, c.kept);
            // Whatever is left after a refused text must fit too, so this is checked for the cases
            // that are not kept as well.
            EXPECT_LE(TFileInfoDialog::Cp932Length(edit->text()), TFileInfoDialog::TextLimit);
        }
    }
    sheet.show();
    // Pending events must run before the focus is read. focusWidget names the child that gets the
    // focus within this window, so the check does not depend on the window being active.
    QApplication::processEvents();
    EXPECT_EQ(sheet.focusWidget(), page->TitleEdit());
}

TEST(ConductorDialog, EditsAPrivateCopy)
{
    TimeSignatureList conductor;
    TimeSignature setup;
    setup.SetMark("Setup");
    conductor.Set(setup);
    TimeSignature start;
    start.measure = 1;
    start.SetMark("Start of the song and more than twenty characters");
    conductor.Set(start);
    // The dialog changes the list it is given at once, without a store step, so the caller hands
    // it a copy and keeps the song's own list out of its reach.
    TimeSignatureList copy(conductor);
    TConductorDialog dialog(copy);
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("M0 4/4 C major Setup"));
    // The list line cuts the mark after 20 characters, which here falls inside the word "and".
    EXPECT_EQ(dialog.List()->item(1)->text(), QStringLiteral("M1 4/4 C major Start of the song an"));

    // Deleting the first entry does nothing.
    dialog.List()->setCurrentRow(0);
    dialog.DeleteEntry();
    EXPECT_EQ(copy.Count(), 2);

    // Add: a fresh entry through the entry dialog.
    dialog.SetEntryEditor([](QWidget*, TimeSignature& entry) {
        EXPECT_EQ(entry.numerator, 4);
        entry.measure = 5;
        entry.numerator = 3;
        // Key 40 lies outside the 32 keys that the entry dialog offers, so the list shows a
        // question mark instead of a key name.
        entry.key = 40;
        return true;
    });
    dialog.AddEntry();
    ASSERT_EQ(copy.Count(), 3);
    // The new entry has an empty mark, which leaves the separating space at the end of the line.
    EXPECT_EQ(dialog.List()->item(2)->text(), QStringLiteral("M5 3/4 ? "));

    // Edit with a measure change moves the entry.
    dialog.List()->setCurrentRow(1);
    dialog.SetEntryEditor([](QWidget*, TimeSignature& entry) {
        EXPECT_EQ(entry.measure, 1);
        entry.measure = 9;
        entry.denominator = 8;
        return true;
    });
    // Entries are kept in measure order, so changing measure 1 to 9 puts the entry behind measure
    // 5 and moves it from index 1 to index 2. The count stays at 3, which shows that the entry at
    // measure 1 was replaced and not duplicated.
    dialog.EditEntry();
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[1].measure, 5);
    EXPECT_EQ(copy[2].measure, 9);
    EXPECT_EQ(copy[2].denominator, 8);

    // A cancelled entry dialog changes nothing; Delete removes a later entry.
    dialog.SetEntryEditor([](QWidget*, TimeSignature& entry) {
        // Returning false stands for a cancelled editor. The entry was already changed through the
        // reference by then, so the dialog has to drop it and this 99 must not reach the list.
        entry.measure = 99;
        return false;
    });
    dialog.AddEntry();
    EXPECT_EQ(copy.Count(), 3);
    dialog.List()->setCurrentRow(2);
    dialog.DeleteEntry();
    EXPECT_EQ(copy.Count(), 2);
    // The song's conductor is untouched until the caller assigns the copy.
    EXPECT_EQ(conductor.Count(), 2);
    EXPECT_EQ(conductor[1].measure, 1);
}

TEST(TimeSignatureDialog, ListsAndStore)
{
    TimeSignature entry;
    entry.measure = 3;
    entry.numerator = 6;
    entry.denominator = 8;
    entry.key = 25;
    TTimeSignatureDialog dialog(entry);
    EXPECT_EQ(dialog.NumeratorBox()->count(), 8);
    EXPECT_EQ(dialog.DenominatorBox()->count(), 5);
    EXPECT_EQ(dialog.KeyBox()->count(), 32);
    EXPECT_EQ(dialog.KeyBox()->currentText(), QStringLiteral("D minor"));
    EXPECT_EQ(dialog.MarkEdit()->maxLength(), 63);
    dialog.MeasureBox()->setValue(12);
    // Numerators start at 1, so position 1 is 2. The denominator and the key are not touched and
    // must come back as they were.
    dialog.NumeratorBox()->setCurrentIndex(1);
    dialog.MarkEdit()->setText(QStringLiteral("サビ"));
    dialog.accept();
    EXPECT_EQ(entry.measure, 12);
    EXPECT_EQ(entry.numerator, 2);
    EXPECT_EQ(entry.denominator, 8);
    EXPECT_EQ(entry.key, 25);
    // Marks are held as CP932 bytes, two for each of these characters, so the typed text is
    // converted on accept.
    EXPECT_EQ(std::string(entry.Mark()), "\x83\x54\x83\x72"); // CP932
}

namespace {
// Two modules: 35 with two drum sets, 48 with one.
struct TwoModules {
    // files must be declared before modules, because the manager is built with its address and
    // members are built in declaration order. The files are added before LoadModules, which reads
    // the module list and the instrument files it names in the same folder.
    TwoModules() : modules(&files)
    {
        files.Add("/m/a.mtb",
            "[35]\r\ndescription=GS\r\ninstruments=gs.txt\r\n"
            "[48]\r\ndescription=XG\r\ninstruments=xg.txt\r\n");
        files.Add("/m/gs.txt",
            "; drum sets\r\nV 1\r\nO 1\r\nD 0   127 1   0   0   STANDARD\r\nD 0   127 9   0   0   ROOM\r\n");
        files.Add("/m/xg.txt", "; drum sets\r\nV 1\r\nO 1\r\nD 0   127 1   0   0   XG DRUMS\r\n");
        modules.LoadModules("/m");
    }
    MemoryFileSource files;
    ModuleManager modules;
};
} // namespace

TEST(TrackDialog, FieldsAndStoring)
{
    TwoModules fixture;
    std::vector<const InstrumentEntry*> sets = fixture.modules.FindModule(35, false).DrumSets();
    ASSERT_EQ(sets.size(), 2u);
    VDLTrackHeader header;
    header.SetName("Piano");
    header.channel = 3;
    header.port = 1;
    header.module = 35;
    header.drumBankMsb = sets[1]->msb;
    header.drumBankLsb = sets[1]->lsb;
    header.drumProgram = sets[1]->program;
    TTrackDialog::TData data = TTrackDialog::TData::FromHeader(header);
    TTrackDialog page(data, fixture.modules);
    EXPECT_EQ(page.NameEdit()->text(), QStringLiteral("Piano"));
    EXPECT_EQ(page.NameEdit()->maxLength(), 62);
    // Seventeen entries are the 16 channels and one special entry at position 0, which stores 255.
    // The stored channel counts from 0, so 3 is shown as 04.
    EXPECT_EQ(page.ChannelBox()->count(), 17);
    EXPECT_EQ(page.ChannelBox()->currentText(), QStringLiteral("04"));
    EXPECT_EQ(page.PortBox()->currentText(), QStringLiteral("B"));
    // The three entries are the General MIDI one and the two sets of module 35. ROOM is found
    // through the bank and program bytes copied from the second set above.
    EXPECT_EQ(page.DrumBox()->count(), 3);
    EXPECT_EQ(page.DrumBox()->currentText(), QStringLiteral("ROOM"));
    EXPECT_TRUE(page.ModuleBox()->currentText().startsWith(QStringLiteral("35")));

    page.ChannelBox()->setCurrentIndex(0);
    page.KeyShiftEdit()->setText(QStringLiteral("200"));
    page.StepShiftEdit()->setText(QStringLiteral("-12"));
    page.VelocityShiftEdit()->setText(QStringLiteral("x"));
    page.Store();
    EXPECT_EQ(data.channel, 255);
    // Shifts are kept as signed bytes: 200 does not fit and wraps to 200 - 256 = -56. Text without
    // a number, such as x, stores 0.
    EXPECT_EQ(data.keyShift, -56);
    EXPECT_EQ(data.stepShift, -12);
    EXPECT_EQ(data.velocityShift, 0);
    EXPECT_EQ(data.drumProgram, sets[1]->program);
    data.ToHeader(header);
    EXPECT_EQ(header.channel, 255);
    EXPECT_EQ(header.Name(), "Piano");

    // Another module refills the drum sets and selects the General MIDI set.
    page.ModuleBox()->setCurrentIndex(page.ModuleBox()->findText(QStringLiteral("48: XG")));
    EXPECT_EQ(page.DrumBox()->count(), 2);
    EXPECT_EQ(page.DrumBox()->currentText(), QStringLiteral("General MIDI Drum"));
    // The General MIDI entry is stored as 255 in the three drum bytes, so nothing of the earlier
    // ROOM choice is left behind for module 48.
    page.Store();
    EXPECT_EQ(data.module, 48);
    EXPECT_EQ(data.drumBankMsb, 255);
    EXPECT_EQ(data.drumBankLsb, 255);
    EXPECT_EQ(data.drumProgram, 255);
}

// The bytes 1, 2 and 3 match neither set of module 35, so the page falls back to the General MIDI
// entry, and Store writes its 255s over them although no choice was made. The MIDI OUT page
// differs: it keeps a port number it cannot match.
TEST(TrackDialog, UnmatchedDrumBytesStoreTheGeneralSet)
{
    TwoModules fixture;
    VDLTrackHeader header;
    header.module = 35;
    header.drumBankMsb = 1;
    header.drumBankLsb = 2;
    header.drumProgram = 3;
    TTrackDialog::TData data = TTrackDialog::TData::FromHeader(header);
    TTrackDialog page(data, fixture.modules);
    EXPECT_EQ(page.DrumBox()->currentText(), QStringLiteral("General MIDI Drum"));
    page.Store();
    EXPECT_EQ(data.drumBankMsb, 255);
    EXPECT_EQ(data.drumBankLsb, 255);
    EXPECT_EQ(data.drumProgram, 255);
}

// The latency row is there only while ports play at due times (JACK).
TEST(MIDIOUTDialog, ShowsTheJackLatencyOnlyWhenPortsHaveOne)
{
    // The latency is given in microseconds and shown in milliseconds with two decimals, so 5833
    // becomes 5.83. An empty text in the pair means that the page must have no latency label at
    // all.
    for (const auto& [latencyUs, shown] :
        std::vector<std::pair<long long, QString>> {{0, QString()}, {5833, QStringLiteral("5.83 ms (JACK)")}}) {
        TMIDIOUTDialog::TData data;
        TMIDIOUTDialog::Devices devices = TwoOutputs();
        devices.latencyUs = latencyUs;
        TMIDIOUTDialog page(data, devices);
        if (shown.isEmpty()) {
            EXPECT_EQ(page.Latency(), nullptr);
        } else {
            // ASSERT ends the test on a null label, which the next line would dereference.
            ASSERT_NE(page.Latency(), nullptr);
            EXPECT_EQ(page.Latency()->text(), shown);
        }
    }
}
