/*
 * Drives the event filter dialog with mouse clicks and checks the texts of its lists, which
 * controls are enabled and what Data() holds at the end. Each test hands the dialog pointers to a
 * small module and a track header, and three of the tests then run it modally with a lambda that
 * clicks while it is open. The boxes and the selected list lines reach Data() through OK, while
 * Cancel leaves the settings as they were handed in. Those settings decide through Shows() which
 * events appear.
 */
#include "dialogs/TFilterDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <vector>

#include "ModalRun.h"
#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "model/Event.h"
#include "model/VDLTrackHeader.h"

namespace {
// A module that names controls 7 and 10 and, in the default drum set, notes 36 and 38.
ModuleInformation SmallModule()
{
    ModuleInformation module;
    module.controls[7].name = "Volume";
    module.controls[10].name = "Panpot";
    // Both names are set here and the list is expected to show this one, so dispname wins over
    // name. Module texts are stored as CP932 and the dialog has to decode them.
    module.controls[10].dispname = TextCodec::Utf8ToCp932("パン");
    InstrumentEntry kick {'N', 0, 127, 0, 36, TextCodec::Utf8ToCp932("バスドラム")};
    InstrumentEntry snare {'N', 0, 127, 0, 38, "Snare"};
    // Differs from the two entries above in its fourth value, 8 instead of 0, so a track on the
    // default set must leave note 37 unnamed.
    InstrumentEntry otherSet {'N', 0, 127, 8, 37, "Room Stick"};
    module.instruments = {kick, snare, otherSet};
    return module;
}

VDLTrackHeader Track(uint8_t mode)
{
    VDLTrackHeader track;
    track.mode = mode;
    track.drumBankMsb = track.drumBankLsb = track.drumProgram = 255; // the default set
    return track;
}

QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Needs a dialog that holds a QDialogButtonBox with this standard button: findChild gives null
    // without a box, and button() gives null for a button the box lacks.
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// Whether each of the nine controls is enabled, in the order 115, 101, 104, 108, 102, 109, 110, 103, 112.
std::vector<bool> Enabled(const TFilterDialog& dialog)
{
    // The click test compares its rows with this vector as a whole, so a change of order here
    // needs the same change in those rows. The last two places are the control list and the note
    // list.
    return {dialog.AllEventsBox()->isEnabled(), dialog.AllControlsBox()->isEnabled(), dialog.AllNotesBox()->isEnabled(),
        dialog.ProgramChangeBox()->isEnabled(), dialog.LyricsBox()->isEnabled(), dialog.ExclusiveBox()->isEnabled(),
        dialog.TextBox()->isEnabled(), dialog.ControlList()->isEnabled(), dialog.NoteList()->isEnabled()};
}
} // namespace

TEST(FilterDialog, LinesNameTheModulesControlsAndNotes)
{
    // The module and the track are passed to the dialog by pointer. Declared before it, they are
    // destroyed after it.
    const ModuleInformation module = SmallModule();
    const VDLTrackHeader melody = Track(0);
    TFilterDialog dialog(nullptr, TFilterDialog::TData(), &module, &melody);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("イベントフィルター設定"));
    // One line for each bit of the 256-bit control mask. This is an ASSERT because item() returns
    // null for a missing row and the lines below dereference it.
    ASSERT_EQ(dialog.ControlList()->count(), 256);
    // A control without a name keeps its number and colon, so the row still equals the control
    // number.
    EXPECT_EQ(dialog.ControlList()->item(0)->text(), QStringLiteral("0: "));
    EXPECT_EQ(dialog.ControlList()->item(7)->text(), QStringLiteral("7: Volume"));
    EXPECT_EQ(dialog.ControlList()->item(10)->text(), QStringLiteral("10: パン"));
    EXPECT_EQ(dialog.ControlList()->item(255)->text(), QStringLiteral("255: "));
    ASSERT_EQ(dialog.NoteList()->count(), 128);
    EXPECT_EQ(dialog.NoteList()->item(0)->text(), QStringLiteral("C -1 [  0]"));
    // The octave is note / 12 - 1: 61 / 12 is 5 with remainder 1, which gives C# in octave 4. Name
    // and octave each fill two columns and the number three, so the lines stay aligned.
    EXPECT_EQ(dialog.NoteList()->item(61)->text(), QStringLiteral("C# 4 [ 61]"));
    EXPECT_EQ(dialog.NoteList()->item(127)->text(), QStringLiteral("G  9 [127]"));

    // Rhythm and SFX tracks name the notes of their drum set; unnamed notes are empty lines.
    for (uint8_t mode : {1, 2}) {
        const VDLTrackHeader rhythm = Track(mode);
        // A fresh dialog for each mode, since the track is handed over in the constructor.
        TFilterDialog drums(nullptr, TFilterDialog::TData(), &module, &rhythm);
        EXPECT_EQ(drums.NoteList()->item(36)->text(), QStringLiteral("バスドラム")) << int(mode);
        EXPECT_EQ(drums.NoteList()->item(38)->text(), QStringLiteral("Snare")) << int(mode);
        EXPECT_EQ(drums.NoteList()->item(37)->text(), QString()) << int(mode); // named in another set only
        EXPECT_EQ(drums.NoteList()->item(60)->text(), QString()) << int(mode);
    }

    // Without a module only numbers and note names are shown.
    TFilterDialog bare(nullptr, TFilterDialog::TData(), nullptr, nullptr);
    // Null is accepted for both the module and the track; the notes then look as they do on a
    // melody track.
    EXPECT_EQ(bare.ControlList()->item(7)->text(), QStringLiteral("7: "));
    EXPECT_EQ(bare.NoteList()->item(60)->text(), QStringLiteral("C  4 [ 60]"));
}

TEST(FilterDialog, ClicksOnTheThreeSwitchesEnableTheRest)
{
    const ModuleInformation module = SmallModule();
    const VDLTrackHeader melody = Track(0);
    TFilterDialog dialog(nullptr, TFilterDialog::TData(), &module, &melody); // all events on
    // A null click checks the state without touching anything, which the first row uses for the
    // dialog as opened.
    struct Step {
        QCheckBox* click;
        std::vector<bool> enabled; // 115, 101, 104, 108, 102, 109, 110, 103, 112
    };
    const bool T = true, F = false;
    // The rows build on each other, each starting from the state the one before left. The first
    // switch is enabled throughout and the next six controls need all events off. A list needs
    // that too, and its own "show all" switch off. In the last row the note switch is still on
    // from step 3, so the control list comes back and the note list does not.
    const std::vector<Step> steps = {
        {nullptr, {T, F, F, F, F, F, F, F, F}},                 // as opened
        {dialog.AllEventsBox(), {T, T, T, T, T, T, T, T, T}},   // all events off
        {dialog.AllControlsBox(), {T, T, T, T, T, T, T, F, T}}, // every control change shown
        {dialog.AllNotesBox(), {T, T, T, T, T, T, T, F, F}},    // every note shown
        {dialog.AllControlsBox(), {T, T, T, T, T, T, T, T, F}}, // controls by the list again
        {dialog.AllEventsBox(), {T, F, F, F, F, F, F, F, F}},   // all events on again
        {dialog.AllControlsBox(), {T, F, F, F, F, F, F, F, F}}, // disabled: the click does nothing
        {dialog.AllEventsBox(), {T, T, T, T, T, T, T, T, F}},   // the note switch kept its state
    };
    ASSERT_EQ(RunModal(dialog,
                  [&] {
                      for (size_t i = 0; i < steps.size(); ++i) {
                          if (steps[i].click)
                              ClickBox(steps[i].click);
                          EXPECT_EQ(Enabled(dialog), steps[i].enabled) << "step " << i;
                      }
                      // Ends the modal run after the last step, and does it by Cancel so that the
                      // lines below can check that the clicked boxes were not stored.
                      QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
                  }),
        QDialog::Rejected);
    EXPECT_TRUE(dialog.Data().allEvents); // Cancel changes nothing
    // The note switch was still on when the dialog closed, so false here shows that the boxes do
    // not write to Data() as they are clicked.
    EXPECT_FALSE(dialog.Data().allNotes);

    // The rules hold from the start for settings handed in.
    TFilterDialog::TData notesByList;
    // Only two switches are set. The note switch keeps its default, off, so the note list is
    // enabled and the control list is not.
    notesByList.allEvents = false;
    notesByList.allControlChanges = true;
    TFilterDialog opened(nullptr, notesByList, &module, &melody);
    EXPECT_EQ(Enabled(opened), (std::vector<bool> {T, T, T, T, T, T, T, F, T}));
}

TEST(FilterDialog, OkStoresTheBoxesAndExactlyTheSelectedLines)
{
    const ModuleInformation module = SmallModule();
    const VDLTrackHeader melody = Track(0);
    TFilterDialog::TData data;
    data.allEvents = false;
    // Starts with controls 1 and 200 and note 64 selected, so the clicks below can both add lines
    // and take lines away.
    data.controlMask.set(1).set(200);
    data.noteMask.set(64);
    data.texts = true;
    TFilterDialog dialog(nullptr, data, &module, &melody);
    EXPECT_TRUE(dialog.ControlList()->item(200)->isSelected());
    EXPECT_TRUE(dialog.NoteList()->item(64)->isSelected());
    EXPECT_FALSE(dialog.ControlList()->item(7)->isSelected());

    const int result = RunModal(dialog, [&] {
        // A click toggles one line and leaves the others alone. Controls {1, 200} gain 7 and lose
        // 200, which leaves {1, 7}; notes {64} gain 60 and 127 and lose 64, which leaves {60,
        // 127}.
        ClickRow(dialog.ControlList(), 7);   // add
        ClickRow(dialog.ControlList(), 200); // remove
        ClickRow(dialog.NoteList(), 60);
        ClickRow(dialog.NoteList(), 64);
        ClickRow(dialog.NoteList(), 127);
        ClickBox(dialog.ProgramChangeBox());
        ClickBox(dialog.LyricsBox());
        // Texts were handed in switched on, so this click switches them off, unlike the two clicks
        // before it.
        ClickBox(dialog.TextBox());
        QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    const TFilterDialog::TData& filter = dialog.Data();
    EXPECT_FALSE(filter.allEvents);
    EXPECT_FALSE(filter.allControlChanges);
    EXPECT_FALSE(filter.allNotes);
    EXPECT_TRUE(filter.programChanges);
    EXPECT_TRUE(filter.lyrics);
    EXPECT_FALSE(filter.exclusives);
    EXPECT_FALSE(filter.texts);
    // Control 1 was never clicked; it has to survive from the mask handed in.
    EXPECT_EQ(filter.controlMask, std::bitset<256>().set(1).set(7));
    EXPECT_EQ(filter.noteMask, std::bitset<128>().set(60).set(127));

    // What the views then show.
    EXPECT_TRUE(filter.Shows(Event(EVENT_CC, 7, 0, 0, 100)));
    // A control change carries its type in the first argument and the control number in the
    // second, which is looked up in the mask. Control 10 is not in {1, 7}, so it is hidden.
    EXPECT_FALSE(filter.Shows(Event(EVENT_CC, 10, 0, 0, 64)));
    // A note event has its note number in the first argument, looked up in the note mask: 60 is in
    // it, 64 in the next line is not.
    EXPECT_TRUE(filter.Shows(Event(60, 0, 0, 10, 100)));
    EXPECT_FALSE(filter.Shows(Event(64, 0, 0, 10, 100)));
    EXPECT_TRUE(filter.Shows(Event(EVENT_PC, 0, 0, 0, 1)));
    // The end event is shown although all events is off and no box or line was chosen for it.
    EXPECT_TRUE(filter.Shows(Event(EVENT_END, 0, 0, 0, 0)));
}

TEST(FilterDialog, ClicksOnADisabledListSelectNothing)
{
    const ModuleInformation module = SmallModule();
    const VDLTrackHeader melody = Track(0);
    TFilterDialog dialog(nullptr, TFilterDialog::TData(), &module, &melody);
    const int result = RunModal(dialog, [&] {
        // All events is on when the dialog opens, so both lists are disabled and neither of these
        // two clicks may leave a selection behind.
        ClickRow(dialog.ControlList(), 7);
        ClickRow(dialog.NoteList(), 60);
        ClickBox(dialog.AllEventsBox());
        ClickBox(dialog.AllNotesBox());
        ClickRow(dialog.NoteList(), 61);    // disabled by its "すべて表示"
        ClickRow(dialog.ControlList(), 11); // enabled
        // A check box does not use Return itself, so the key goes on to the dialog and triggers
        // its default button, here OK.
        QTest::keyClick(dialog.AllNotesBox(), Qt::Key_Return);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(dialog.Data().allEvents);
    EXPECT_TRUE(dialog.Data().allNotes);
    // Holds 11 but not 7: a click made while the list was disabled does not turn up later when the
    // list is enabled.
    EXPECT_EQ(dialog.Data().controlMask, std::bitset<256>().set(11));
    EXPECT_TRUE(dialog.Data().noteMask.none());
}
