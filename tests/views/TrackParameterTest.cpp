/*
 * Drives the monitor's rows without a window around them and checks what each gadget shows and
 * what a click sends. Values come in as song events played by Ticks or are stored directly in the
 * player's track state, and Notify makes the rows read them. The song and settings are filled
 * before Attach, and MakeRows follows it. Clicks travel the other way, from a gadget to the track
 * state and on to the recorded output, which Sent reads and empties.
 */
#include <gtest/gtest.h>

#include "MonitorFixture.h"
#include "../midi/PlayerWhiteBox.h"
#include "views/MonitorFont.h"
#include "views/MonitorLayout.h"

using EngineTest::Control;
using EngineTest::Note;
using MonitorTest::Program;
using Bytes = std::vector<uint8_t>;

namespace {
// The rows are a member of the derived struct, so they are destroyed before the MonitorFixture
// part they were built from.
struct TrackParameterTest : ::testing::Test, MonitorFixture {
    std::unique_ptr<TTrackParameter> rows;

    // Call it after Attach. The height is exactly eight rows, on which the scrolling limits in the
    // tests depend, and BuildRows creates the gadgets although the widget is never shown.
    void MakeRows()
    {
        rows = std::make_unique<TTrackParameter>(Source());
        rows->resize(1000, MonitorLayout::RowHeight * 8);
        rows->BuildRows(0);
    }
    // A row that is scrolled out has no gadgets. ASSERT_NE cannot be used in a function that
    // returns a value, so the failure is recorded and an empty row is returned. Its gadget
    // pointers are not usable.
    const TTrackParameter::RowGadgets& Row(int r)
    {
        const TTrackParameter::RowGadgets* row = rows->Row(r);
        EXPECT_NE(row, nullptr) << "row " << r << " not shown";
        static const TTrackParameter::RowGadgets none;
        return row ? *row : none;
    }
    // Returns the messages in the order they were played and clears the record, so each call gives
    // only what was sent since the last one. Tests also call it just to drop earlier output.
    std::vector<Bytes> Sent()
    {
        std::vector<Bytes> sent;
        for (const auto& m : out.Played())
            sent.push_back(m.bytes);
        out.Clear();
        return sent;
    }
};
} // namespace

TEST_F(TrackParameterTest, RowShowsThePlayedProgramBankAndControllers)
{
    // Raw values differ from what the row shows: program 4 appears as 5, pan 32 as 32 - 64 = -32,
    // and bend 8192 + 300 as 300.
    EngineTest::SetEvents(song, 2,
        {Program(0, 4, 8, 0), Control(7, 0, 90), Control(10, 0, 32), Control(11, 0, 120), Control(153, 0, 8192 + 300),
            Control(1, 0, 7), Control(91, 0, 50), Control(93, 0, 20), Control(94, 0, 3), Note(60, 0, 100),
            Note(64, 0, 100), Note(67, 0, 100)},
        480);
    // Ports count from 0 and appear as letters, so port 1 gives the B in "B02".
    song.tracks[2].port = 1;
    Attach();
    MakeRows();
    // The reference stays good through the notification, which updates the gadgets of a shown row
    // in place.
    const auto& row = Row(2);
    // Before anything played: the module's initial values, the program "1".
    EXPECT_EQ(row.program->Text(), "  1");
    EXPECT_EQ(row.instrument->Text(), "Capit Grand Piano    ");
    EXPECT_EQ(row.values[0]->Text(), "100");

    Ticks(2);
    // Naming the track is what makes changed fields flash; the refreshes without a track are
    // quiet.
    rows->Notify(Notification::Played, 2, 0);
    EXPECT_EQ(row.number->Text(), "#02");
    EXPECT_EQ(row.channel->Text(), "B02");
    EXPECT_EQ(row.play->Text(), "Play");
    EXPECT_EQ(row.msb->Text(), "  8");
    EXPECT_EQ(row.lsb->Text(), "  0");
    EXPECT_EQ(row.program->Text(), "  5");
    // The name is filled up with spaces to 21 characters, as the initial one above is.
    EXPECT_EQ(row.instrument->Text(), "Var08 Detuned EP 1   ");
    // Vol, Pan (shown -64..63), Exp, PBend (shown -8192..8191), Mod, Rev, Crs, Var, then the user gauges
    // (default settings: Exp. on 11, and Pan on 10 with offset 64 from vardel.ini are not loaded here).
    const char* const values[] = {" 90", "-32", "120", "  300", "  7", " 50", " 20", "  3"};
    for (size_t c = 0; c < 8; ++c)
        EXPECT_EQ(row.values[c]->Text(), values[c]) << "column " << c;
    EXPECT_EQ(row.activeNotes->Text(), "3  ");
    // The literal is split because a hex escape takes in each hex digit that follows: written
    // together, \x14C would be read as one number and the C of the chord lost.
    EXPECT_EQ(row.chord->Text(),
        "\x10\x14"
        "C ");

    // What changed flashes; what did not stays grey.
    EXPECT_EQ(row.program->flash, MGadget::FlashSteps);
    EXPECT_EQ(row.instrument->flash, MGadget::FlashSteps);
    EXPECT_EQ(row.msb->flash, MGadget::FlashSteps);
    // The LSB was 0 before and is 0 now, so it has nothing to flash for.
    EXPECT_EQ(row.lsb->flash, 0);
    EXPECT_EQ(row.values[0]->flash, MGadget::FlashSteps);
    // The green part is 192 - 12 * flash; at the full 16 steps it is 0, which leaves purple.
    EXPECT_EQ(row.program->Background(), QColor(0xC0, 0, 0xC0));

    // Bars: Vol from the left end, Pan from the middle to the left.
    const MGadgetBar& vol = *row.bars[0];
    EXPECT_EQ(vol.SegmentStart(), 0);
    // The expected end uses the same integer division as the bar, so it is rounded down to a whole
    // pixel.
    EXPECT_EQ(vol.SegmentEnd(), 90 * (vol.right - vol.left) / 127);
    const MGadgetBar& pan = *row.bars[1];
    // The pan bar spans from the raw centre 64 to the value 32. With the value below the centre,
    // the centre is the right end and the value the left.
    EXPECT_EQ(pan.SegmentEnd(), 64 * (pan.right - pan.left) / 127);
    EXPECT_EQ(pan.SegmentStart(), 32 * (pan.right - pan.left) / 127);

    // Sounding keys in red.
    const QImage& keys = row.keyboard->Picture();
    const QRect c4 = MGadgetKeyboard::KeyRect(60);
    EXPECT_EQ(keys.pixelColor(c4.topLeft()), QColor(255, 0, 0));
    // D and C# are silent and keep their resting colours, white and black.
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(62).topLeft()), QColor(255, 255, 255));
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(61).topLeft()), QColor(0, 0, 0));
}

TEST_F(TrackParameterTest, FlashFadesOverSixteenTicks)
{
    EngineTest::SetEvents(song, 1, {Control(7, 0, 50)}, 480);
    Attach();
    MakeRows();
    Ticks(1);
    rows->Notify(Notification::Played, 1, 0);
    // The gadget is taken once and watched through the whole fade, since ticking does not rebuild
    // the row.
    MGadgetNumber& vol = *Row(1).values[0];
    ASSERT_TRUE(vol.live);
    // Each tick takes one step off and adds 12 to green: 12 at step 15, up to 180 at step 1.
    for (int step = 15; step >= 1; --step) {
        rows->TickGadgets();
        EXPECT_EQ(vol.flash, step);
        EXPECT_EQ(vol.Background(), QColor(0xC0, (192 - 12 * step) & 0xFF, 0xC0));
    }
    rows->TickGadgets();
    EXPECT_EQ(vol.flash, 0);
    // At 0 the gadget also leaves the live state, which it had for as long as it was fading.
    EXPECT_FALSE(vol.live);
    EXPECT_EQ(vol.Background(), MGadgetString::LightGrey);
}

TEST_F(TrackParameterTest, QuietRefreshesDoNotFlash)
{
    EngineTest::SetEvents(song, 1, {Control(7, 0, 50)}, 480);
    Attach();
    MakeRows();
    Ticks(1);
    // A Song notification updates the text like Played does, but must not make the row flash.
    rows->Notify(Notification::Song, 0, 0);
    EXPECT_EQ(Row(1).values[0]->Text(), " 50");
    EXPECT_EQ(Row(1).values[0]->flash, 0);
    // Played with track -1 (a jump): quiet as well.
    PlayerWhiteBox::TrackStates(*player)[1].controls[7].store(60);
    rows->Notify(Notification::Played, -1, 0);
    EXPECT_EQ(Row(1).values[0]->Text(), " 60");
    EXPECT_EQ(Row(1).values[0]->flash, 0);
}

TEST_F(TrackParameterTest, SilentTrackShowsDashes)
{
    song.tracks[3].channel = 255;
    Attach();
    MakeRows();
    EXPECT_EQ(Row(3).channel->Text(), "---");
    // Track 1 keeps its own channel: port 0 gives A, and channel 0 is shown as 01.
    EXPECT_EQ(Row(1).channel->Text(), "A01");
}

TEST_F(TrackParameterTest, SustainHeldKeysShowYellowAndStillFormTheChord)
{
    // The pedal goes down at tick 0, before the notes at tick 1. C has a length of 2 and is over
    // by tick 6, while E and G sound on. The C at tick 10 is not reached.
    EngineTest::SetEvents(
        song, 1, {Control(64, 0, 127), Note(60, 1, 2), Note(64, 1, 50), Note(67, 1, 50), Note(72, 10, 2)}, 480);
    Attach();
    MakeRows();
    Ticks(6); // the C has ended, the pedal holds it
    rows->Notify(Notification::Played, 1, 0);
    const auto& row = Row(1);
    const QImage& keys = row.keyboard->Picture();
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(60).topLeft()), QColor(255, 255, 0));
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(64).topLeft()), QColor(255, 0, 0));
    EXPECT_EQ(row.chord->Text(),
        "\x10\x14"
        "C ");
    // Only E and G count as active. The held C is part of the chord and the keyboard picture but
    // not of this number.
    EXPECT_EQ(row.activeNotes->Text(), "2  ");
}

TEST_F(TrackParameterTest, KeyboardGeometry)
{
    // The white keys of an octave and the black ones between them.
    const int whiteLeft[] = {1, 5, 9, 13, 17, 21, 25};
    // White keys are 3 pixels wide and 4 apart, so an octave takes 7 * 4 = 28. E in octave 5 is
    // key 64 and starts at 9 + 28 * 5 = 149.
    const int whitePitch[] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(MGadgetKeyboard::KeyRect(whitePitch[i] + 12 * 5), QRect(whiteLeft[i] + 28 * 5, 7, 3, 5));
    const int blackLeft[] = {3, 7, 15, 19, 23};
    const int blackPitch[] = {1, 3, 6, 8, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MGadgetKeyboard::KeyRect(blackPitch[i] + 12 * 9), QRect(blackLeft[i] + 28 * 9, 1, 3, 6));
    // Keys 120-127 are not shown; values for them change nothing.
    MGadgetKeyboard keyboard(nullptr, QPoint(0, 0));
    std::array<int32_t, 128> values {};
    values[121] = 1;
    // SetValues reports whether the picture changed, and key 121 lies beyond the last one drawn.
    EXPECT_FALSE(keyboard.SetValues(values));
    // The last key shown: 119 is 9 * 12 + 11, so it starts at 25 + 28 * 9 = 277.
    values[119] = 1;
    EXPECT_TRUE(keyboard.SetValues(values));
    EXPECT_EQ(keyboard.Picture().pixelColor(MGadgetKeyboard::KeyRect(119).topLeft()), QColor(255, 0, 0));
    // The picture's lines: every 4 pixels, top and bottom.
    EXPECT_EQ(keyboard.Picture().pixelColor(8, 10), QColor(0, 0, 0));
    EXPECT_EQ(keyboard.Picture().pixelColor(10, 0), QColor(0, 0, 0));
    EXPECT_EQ(keyboard.Picture().pixelColor(10, 16), QColor(0, 0, 0));
    // Column 10 lies inside a white key, between the lines at 8 and 12, and stays white below the
    // area that KeyRect colours.
    EXPECT_EQ(keyboard.Picture().pixelColor(10, 14), QColor(255, 255, 255));
}

// ---- clicks -------------------------------------------------------------------

TEST_F(TrackParameterTest, ControlStepsStayWithinTheModulesRawRange)
{
    struct Case {
        const char* what;
        int column;    // index into the controller columns, -1 MSB, -2 program
        int32_t start; // raw value (program 0-based)
        Qt::MouseButton button;
        int32_t expected;
        std::vector<Bytes> sent; // channel 0 (track 1)
    };
    // A step at the end of the range changes nothing and sends nothing. Bend 8193 is 64 * 128 + 1
    // and goes out low part first, as 1 and 64. A new bank number takes effect in MIDI only with
    // the next program change, so the MSB case expects the program after it.
    const std::vector<Case> cases = {
        {"Vol up", 0, 100, Qt::LeftButton, 101, {{0xB0, 7, 101}}},
        {"Vol at the module's maximum", 0, 127, Qt::LeftButton, 127, {}},
        {"Vol down", 0, 1, Qt::RightButton, 0, {{0xB0, 7, 0}}},
        {"Vol at 0", 0, 0, Qt::RightButton, 0, {}},
        {"Rev at its maximum 100", 5, 100, Qt::LeftButton, 100, {}},
        {"Pan up (raw)", 1, 64, Qt::LeftButton, 65, {{0xB0, 10, 65}}},
        {"Pitch bend up", 3, 8192, Qt::LeftButton, 8193, {{0xE0, 1, 64}}},
        {"Pitch bend at the top", 3, 16383, Qt::LeftButton, 16383, {}},
        {"MSB up resends the program", -1, 3, Qt::LeftButton, 4, {{0xB0, 0, 4}, {0xC0, 9}}},
        {"Program up", -2, 9, Qt::LeftButton, 10, {{0xC0, 10}}},
        {"Program down", -2, 9, Qt::RightButton, 8, {{0xC0, 8}}},
        {"Program at 127", -2, 127, Qt::LeftButton, 127, {}},
        {"Program at 0", -2, 0, Qt::RightButton, 0, {}},
    };
    Attach();
    MakeRows();
    auto& state = PlayerWhiteBox::TrackStates(*player)[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, because the cases share one player and the MSB case expects
        // program 9 in its second message.
        state.program.store(9);
        const auto& row = Row(1);
        MGadget* gadget = nullptr;
        std::atomic<int32_t>* value = nullptr;
        if (c.column == -2) {
            state.program.store(c.start);
            gadget = row.program;
        } else {
            // The bank MSB is controller 0. The other columns take their number from the row
            // itself.
            const int number = c.column == -1 ? 0 : row.controls[static_cast<size_t>(c.column)];
            value = &state.controls[static_cast<size_t>(number)];
            value->store(c.start);
            // The cast gives both branches the same pointer type, which the conditional operator
            // needs.
            gadget = c.column == -1 ? static_cast<MGadget*>(row.msb) : row.values[static_cast<size_t>(c.column)];
        }
        // Drops what earlier cases left, so the comparison below sees this click alone.
        Sent();
        Click(*rows, *gadget, c.button);
        // A null value marks the two kinds of case apart: program cases have no controller to
        // read.
        EXPECT_EQ(value ? value->load() : state.program.load(), c.expected);
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(TrackParameterTest, ClickedBarStepsItsControlAndTheRowFlashes)
{
    Attach();
    MakeRows();
    const auto& row = Row(2);
    // The row is not told of this value. The click still gives 101, so a step starts from the
    // player's value and not from the text shown.
    PlayerWhiteBox::TrackStates(*player)[2].controls[11].store(100);
    Click(*rows, *row.bars[2]); // Exp
    EXPECT_EQ(PlayerWhiteBox::TrackStates(*player)[2].controls[11].load(), 101);
    EXPECT_EQ(Sent(), (std::vector<Bytes> {{0xB1, 11, 101}}));
    EXPECT_EQ(row.values[2]->Text(), "101");
    // The click refreshes and flashes the row by itself, without a Played notification.
    EXPECT_EQ(row.values[2]->flash, MGadget::FlashSteps);
}

TEST_F(TrackParameterTest, SilentTrackStepsButSendsNothing)
{
    song.tracks[1].channel = 255;
    Attach();
    MakeRows();
    Click(*rows, *Row(1).program);
    // The step is still stored, from 0 to 1, although channel 255 leaves nowhere to send it.
    EXPECT_EQ(PlayerWhiteBox::TrackStates(*player)[1].program.load(), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TrackParameterTest, MuteSoloAndUnmuteAll)
{
    Attach();
    MakeRows();
    // Left click: mute (all sound off on the track's channel), then play again.
    Sent();
    Click(*rows, *Row(2).play);
    EXPECT_TRUE(PlayerWhiteBox::TrackStates(*player)[2].muted.load());
    // The mute message goes to channel 1, the channel of track 2, hence 0xB1.
    EXPECT_EQ(Sent(), (std::vector<Bytes> {{0xB1, 120, 0}}));
    EXPECT_EQ(Row(2).play->Text(), "Mute");
    Click(*rows, *Row(2).play);
    EXPECT_FALSE(PlayerWhiteBox::TrackStates(*player)[2].muted.load());
    EXPECT_EQ(Row(2).play->Text(), "Play");

    // Double click on track 4: solo. The first click mutes it for a moment, the
    // double click solos it, and the button-up after it does nothing.
    DoubleClick(*rows, *Row(4).play);
    // Solo works on all the player's slots, including tracks that have no row on screen.
    for (int t = 0; t < Player::TrackSlots; ++t)
        EXPECT_EQ(PlayerWhiteBox::TrackStates(*player)[static_cast<size_t>(t)].muted.load(), t != 4) << "track " << t;
    EXPECT_EQ(Row(4).play->Text(), "Play");
    // The click was on row 4, but the other rows' texts have to follow as well.
    EXPECT_EQ(Row(3).play->Text(), "Mute");

    // Right click on any play field: every track plays.
    Click(*rows, *Row(1).play, Qt::RightButton);
    for (int t = 0; t < Player::TrackSlots; ++t)
        EXPECT_FALSE(PlayerWhiteBox::TrackStates(*player)[static_cast<size_t>(t)].muted.load()) << "track " << t;
    EXPECT_EQ(Row(3).play->Text(), "Play");
}

TEST_F(TrackParameterTest, MuteFromElsewhereShowsAtIdle)
{
    Attach();
    MakeRows();
    player->SetMute(3, true);
    // SetMute changes the player without telling the rows, so the old text stays until
    // UpdatePlayTexts compares it again.
    EXPECT_EQ(Row(3).play->Text(), "Play");
    rows->UpdatePlayTexts();
    EXPECT_EQ(Row(3).play->Text(), "Mute");
}

TEST_F(TrackParameterTest, HeldButtonRepeatsAfter700ThenEvery100And20WithBothButtons)
{
    Attach();
    MakeRows();
    auto& program = PlayerWhiteBox::TrackStates(*player)[1].program;
    const MGadget& field = *Row(1).program;
    // The press itself makes the first step, from 0 to 1; only the later ones come from the timer.
    Press(*rows, field);
    EXPECT_EQ(program.load(), 1);
    ASSERT_TRUE(rows->RepeatTimer().isActive());
    EXPECT_EQ(rows->RepeatTimer().interval(), TMGadgetWindow::FirstRepeatMs);
    // Called directly in place of the timer, so the test does not depend on real time. Each call
    // makes one step and sets the interval for the next.
    rows->RepeatHeld();
    EXPECT_EQ(program.load(), 2);
    EXPECT_EQ(rows->RepeatTimer().interval(), TMGadgetWindow::RepeatMs);
    rows->RepeatHeld();
    EXPECT_EQ(program.load(), 3);
    // The right button as well: faster, and no step down of its own.
    Press(*rows, field, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(program.load(), 3);
    rows->RepeatHeld();
    EXPECT_EQ(program.load(), 4);
    EXPECT_EQ(rows->RepeatTimer().interval(), TMGadgetWindow::FastRepeatMs);
    // Releasing the second button neither steps nor stops the repeat. The slower interval returns
    // with the next RepeatHeld.
    Release(*rows, field, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(program.load(), 4);
    rows->RepeatHeld();
    EXPECT_EQ(rows->RepeatTimer().interval(), TMGadgetWindow::RepeatMs);
    EXPECT_EQ(program.load(), 5);
    Release(*rows, field);
    EXPECT_FALSE(rows->RepeatTimer().isActive());
    // A repeat that arrives after the last button is up must not step any more.
    rows->RepeatHeld();
    EXPECT_EQ(program.load(), 5);
}

TEST_F(TrackParameterTest, RowsFollowScrolling)
{
    Attach();
    MakeRows();
    EXPECT_NE(rows->Row(0), nullptr);
    EXPECT_EQ(rows->Row(20), nullptr);
    rows->ScrollLines(TMGadgetWindow::PageRows);
    // One page is four rows, half of the eight shown, so row 4 moves to the top.
    EXPECT_EQ(rows->FirstRow(), 4);
    EXPECT_EQ(rows->Row(0), nullptr);
    ASSERT_NE(rows->Row(4), nullptr);
    EXPECT_EQ(rows->Row(4)->number->Text(), "#04");
    // The gadget ids carry the row.
    EXPECT_EQ(rows->Row(4)->program->gadgetId, 4 << 16 | TTrackParameter::ColumnProgram);
    // There are 64 rows and eight fit, so the request for 63 stops at 56 and the last page stays
    // full.
    rows->BuildRows(63);
    EXPECT_EQ(rows->FirstRow(), 64 - 8);
    EXPECT_NE(rows->Row(63), nullptr);
    // Scrolling past the start stops at 0.
    rows->ScrollLines(-100);
    EXPECT_EQ(rows->FirstRow(), 0);
}

TEST_F(TrackParameterTest, ReloadedModulesRenameTheInstrument)
{
    Attach();
    MakeRows();
    EXPECT_EQ(Row(1).instrument->Text(), "Capit Grand Piano    ");
    files.Add("mod/inst.txt", std::string("; other\n") + MonitorTest::InstrumentLine('M', 0, 0, 1, "Piano 1"));
    modules.LoadModules("mod");
    // Loading the tables does not touch the rows by itself in this test; the notification makes
    // them look the name up again.
    rows->Notify(Notification::ModulesReloaded, 0, 0);
    EXPECT_EQ(Row(1).instrument->Text(), "----- Piano 1        ");
}

TEST_F(TrackParameterTest, UserGaugesFromTheSettings)
{
    // The gauges are set before Attach and appear as columns 8 and 9, behind the eight fixed ones.
    settings.UserGauges[0] = Config::UserGauge {"Pan", -64, 63, 64, 10};
    settings.UserGauges[1] = Config::UserGauge {"Rev", 0, 100, 0, 91};
    EngineTest::SetEvents(song, 1, {Control(10, 0, 20)}, 480);
    Attach();
    MakeRows();
    Ticks(1);
    rows->Notify(Notification::Played, 1, 0);
    const auto& row = Row(1);
    // The raw 20 less the offset 64.
    EXPECT_EQ(row.values[8]->Text(), "-44");
    // No event sets controller 91, so 40 is the value the track starts with.
    EXPECT_EQ(row.values[9]->Text(), " 40");
    // The bar is scaled to the gauge's own range of 100, not to 127.
    EXPECT_EQ(row.bars[9]->SegmentEnd(), 40 * (row.bars[9]->right - row.bars[9]->left) / 100);
    EXPECT_EQ(row.values[8]->gadgetId, 1 << 16 | 10);
    PlayerWhiteBox::TrackStates(*player)[1].controls[91].store(100);
    Click(*rows, *row.values[9]);
    EXPECT_EQ(PlayerWhiteBox::TrackStates(*player)[1].controls[91].load(), 100); // module maximum 100
}
