// The realtime recording dialog driven with clicks and keys on the offscreen
// platform, over a real engine on a hand-driven clock and an input fed
// messages the way the input thread delivers them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "../midi/PlayerWhiteBox.h"
#include "../midi/RecordingOut.h"
#include "midi/InputRouting.h"
#include "midi/MidiIn2.h"
#include "midi/RecordingTake.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "qtsettings/InterfaceLanguage.h"
#include "views/RecordingHost.h"
#include "views/TRealTimeRecordingDialog.h"

namespace {
constexpr uint32_t Measure = 1920; // a 4/4 measure at resolution 480

// Stands in for the application behind the dialog: song, undo history, engine, input and routing
// are real members that tests reach directly, while change notices and error texts are only
// collected in vectors to be checked.
struct FakeRecordingHost : RecordingHost {
    VDLFile song;
    UndoHistory undo {song};
    RecordingOut out;
    ManualTimeSource clock;
    MessageQueue mainWindow;
    // Declared after the song, output, clock and message queue whose addresses it is given.
    // Members are destroyed in reverse order, so the player goes before them; keep it below them.
    std::unique_ptr<PlayerWhiteBox> player;
    // Built with a null first argument; test messages enter through OnShortMsg, which Key calls
    // directly.
    std::unique_ptr<MidiIn2> input = std::make_unique<MidiIn2>(nullptr, MidiInOptions {});
    InputRouting routing;
    std::vector<std::array<int32_t, 3>> changes;
    std::vector<QString> errors;

    FakeRecordingHost()
    {
        // The song gets its fresh contents before the player and the routing are pointed at it, so
        // both start from a complete song.
        song.NewSong();
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {&mainWindow, nullptr, nullptr}, &out, &clock);
        player->SetSong(&song);
        routing.SetSong(&song);
    }
    VDLFile& Song() override { return song; }
    UndoHistory& History() override { return undo; }
    Player* Engine() override { return player.get(); }
    MidiIn2* Input() override { return input.get(); }
    InputRouting* Routing() override { return &routing; }
    // Keeps the three values in call order, so changes.back() is the latest notice; the replace
    // test expects {4, 2, -1} there after a take into track 2.
    void Changed(int32_t code, int32_t a, int32_t b) override { changes.push_back({code, a, b}); }
    void Undo() override { undo.Undo(); }
    void ReportError(const QString& text) override { errors.push_back(text); }
};

// Track 2 holds one note at the start of every measure 1-12; the conductor has
// marked entries at 1 and 5.
struct RealtimeRecordingDialogTest : ::testing::Test {
    // Must stay above the dialog, which is built over a reference to it: reverse destruction then
    // removes the dialog first even if TearDown did not.
    FakeRecordingHost host;
    std::unique_ptr<TRealTimeRecordingDialog> dialog;

    void SetUp() override
    {
        std::vector<Event> notes;
        // Measures count from 0, so measure 1 starts at tick 1920 and measure 12 at 23040. All
        // twelve notes have number 60, which lets tests tell them from recorded ones by using
        // other keys.
        for (uint32_t m = 1; m <= 12; ++m)
            notes.push_back(EngineTest::Note(60, m * Measure, 100));
        EngineTest::SetEvents(host.song, 2, notes, 13 * Measure);
        TimeSignature intro;
        intro.measure = 1;
        intro.SetMark("Intro");
        host.song.conductor.Set(intro);
        TimeSignature verse;
        verse.measure = 5;
        verse.SetMark("Verse");
        host.song.conductor.Set(verse);
        // Built only after the notes and marks are in the song, so that its position lists can be
        // compared with the conductor's entries.
        dialog = std::make_unique<TRealTimeRecordingDialog>(host);
        dialog->SetRecordTrack(2);
        dialog->show();
        // The simulated clicks and keys need a window that is really shown. A fatal failure here
        // also makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override { dialog.reset(); }

    // The click is handled before this returns, so a test can check its effects on the next line.
    // What the dialog learns through a posted message still needs Deliver.
    void Click(int id) { QTest::mouseClick(dialog->Button(id), Qt::LeftButton); }
    // Selecting everything first makes the typed text replace the old text instead of adding to
    // it. No Return is sent; a test that wants the text committed has to press it itself.
    void Type(QComboBox* list, const QString& text)
    {
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), text);
    }
    // Moves the clock on in steps of 3 until the player reaches the tick or stops. It may go
    // slightly past the tick, and returns at once if nothing plays. The step limit turns a player
    // that makes no progress into a failed check instead of an endless loop. Nothing is reported,
    // so callers look at playing and now afterwards.
    void PlayUntil(int32_t tick)
    {
        for (int i = 0; i < 200000 && host.player->playing && host.player->now < tick; ++i)
            host.clock.Advance(3);
    }
    // Packs a MIDI note-on into one number: status in the lowest byte, key in the next, velocity
    // in the third. Key(64, 90) gives 0x5A4090. Velocity 0 is the MIDI way to release the key, so
    // each note takes two calls.
    void Key(int key, int velocity) { host.input->OnShortMsg(0x90u | key << 8 | velocity << 16); }
    // Lets the posted UM_PLAYED reach the dialog.
    static void Deliver() { QCoreApplication::processEvents(); }
    // Returns time and note number of the track's notes in event order, skipping events of other
    // kinds. The result is a copy, so a list taken earlier can be compared with the track after
    // further steps.
    std::vector<std::pair<uint32_t, int>> Notes(int track = 2) const
    {
        std::vector<std::pair<uint32_t, int>> notes;
        const EventList& events = host.song.Events(track);
        for (int32_t i = 0; i < events.Count(); ++i)
            if (IsNoteKind(events.Get(i)->kind))
                notes.emplace_back(events.Get(i)->time, events.Get(i)->kind);
        return notes;
    }
    // True only if all ten controls are enabled. A partly locked dialog makes both this and
    // SettingsDisabled false, so one is not the negation of the other and tests should ask for the
    // state they mean.
    bool SettingsEnabled() const
    {
        return dialog->TrackList()->isEnabled() && dialog->ReplaceButton()->isEnabled()
            && dialog->OverwriteButton()->isEnabled() && dialog->StartCheck()->isEnabled()
            && dialog->EndCheck()->isEnabled() && dialog->StartList()->isEnabled() && dialog->EndList()->isEnabled()
            && dialog->Button(TRealTimeRecordingDialog::BackId)->isEnabled()
            && dialog->Button(TRealTimeRecordingDialog::ForwardId)->isEnabled()
            && dialog->MetronomeCheck()->isEnabled();
    }
    // The exact counterpart of SettingsEnabled over the same ten controls; a control added to one
    // belongs in the other too. The Pause button is checked separately because it works the other
    // way round: enabled during a take.
    bool SettingsDisabled() const
    {
        return !dialog->TrackList()->isEnabled() && !dialog->ReplaceButton()->isEnabled()
            && !dialog->OverwriteButton()->isEnabled() && !dialog->StartCheck()->isEnabled()
            && !dialog->EndCheck()->isEnabled() && !dialog->StartList()->isEnabled() && !dialog->EndList()->isEnabled()
            && !dialog->Button(TRealTimeRecordingDialog::BackId)->isEnabled()
            && !dialog->Button(TRealTimeRecordingDialog::ForwardId)->isEnabled()
            && !dialog->MetronomeCheck()->isEnabled();
    }
};
} // namespace

TEST_F(RealtimeRecordingDialogTest, OpeningStepsAndLists)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Realtime Recording"));
    EXPECT_TRUE(dialog->OverwriteButton()->isChecked());
    EXPECT_FALSE(dialog->ReplaceButton()->isChecked());
    EXPECT_FALSE(dialog->Button(TRealTimeRecordingDialog::PauseId)->isEnabled());
    EXPECT_TRUE(dialog->MetronomeCheck()->isChecked());
    EXPECT_EQ(dialog->TempoBar()->minimum(), 25);
    EXPECT_EQ(dialog->TempoBar()->maximum(), 768);
    EXPECT_EQ(dialog->TempoBar()->value(), 256);
    EXPECT_EQ(dialog->TempoLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(dialog->TrackList()->count(), host.song.TrackCount());
    EXPECT_EQ(dialog->RecordTrack(), 2);
    EXPECT_EQ(host.routing.ThruTrack(), 2) << "the echo goes to the record track";
    EXPECT_FALSE(host.player->playing);

    // One line per conductor entry. The marks set in SetUp must show up behind their positions.
    ASSERT_EQ(dialog->StartList()->count(), host.song.conductor.Count());
    QStringList lines;
    for (int i = 0; i < dialog->EndList()->count(); ++i)
        lines << dialog->EndList()->itemText(i);
    EXPECT_TRUE(lines.contains(QStringLiteral("1:0 (Intro)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("5:0 (Verse)")));

    // Choosing a line ticks its box; typing does not.
    EXPECT_FALSE(dialog->StartCheck()->isChecked());
    Type(dialog->StartList(), QStringLiteral("3:0"));
    EXPECT_FALSE(dialog->StartCheck()->isChecked());
    // Sent to the list and not to its line edit, so it selects a line, which is what ticks the
    // box.
    QTest::keyClick(dialog->StartList(), Qt::Key_Down);
    EXPECT_TRUE(dialog->StartCheck()->isChecked());
    EXPECT_FALSE(dialog->EndCheck()->isChecked());
    QTest::keyClick(dialog->EndList(), Qt::Key_Down);
    EXPECT_TRUE(dialog->EndCheck()->isChecked());

    // Another record track moves the echo at once.
    QTest::keyClick(dialog->TrackList(), Qt::Key_Down);
    // The track list has one line per track, so one step down leads from track 2 to track 3.
    EXPECT_EQ(dialog->RecordTrack(), 3);
    EXPECT_EQ(host.routing.ThruTrack(), 3);
}

// In either language the captions of the record track and the tempo keep a
// clear gap (10 pixels at least) between the end of their text and the field
// right of them; the English tempo caption is the widest.
TEST_F(RealtimeRecordingDialogTest, TopCaptionsKeepAGapToTheirFieldsInBothLanguages)
{
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(language, std::string(VARDEL_BIN_DIR) + "/translations"));
        translation.Install();
        // The captions are translated while the dialog is built, so each language needs a new one
        // made after Install. In the first round this also replaces the dialog from SetUp.
        dialog = std::make_unique<TRealTimeRecordingDialog>(host);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Looks the caption up in the dialog's own translation context, so the label can be found
        // by its text in whichever language is installed.
        const QString tempoText = QCoreApplication::translate("TRealTimeRecordingDialog", "演奏テンポ");
        QLabel* tempoCaption = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text() == tempoText)
                tempoCaption = label;
        auto* trackCaption = dialog->findChild<QLabel*>(QStringLiteral("id110"));
        ASSERT_TRUE(tempoCaption && trackCaption);
        const std::pair<QLabel*, QWidget*> rows[] = {
            {trackCaption, dialog->TrackList()},
            {tempoCaption, dialog->findChild<QScrollBar*>(QStringLiteral("id103"))},
        };
        for (const auto& [caption, field] : rows) {
            SCOPED_TRACE(caption->text().toStdString());
            ASSERT_NE(field, nullptr);
            // Measures where the text ends, not the label, since a label may be wider than its
            // text. With the label at 10, no inner margin and a text 80 wide, the end is 90 and
            // the field must start at 100 or later. Both geometries are relative to the parent
            // widget, so caption and field must share one.
            const int textEnd = caption->geometry().left() + caption->contentsRect().left()
                + caption->fontMetrics().horizontalAdvance(caption->text());
            EXPECT_GE(field->geometry().left() - textEnd, 10);
        }
        // Removes the dialog while its translation still exists; the translation goes at the end
        // of this round.
        dialog.reset();
    }
}

TEST_F(RealtimeRecordingDialogTest, StartStepsByOneMeasureKeepingTheTick)
{
    struct Case {
        QString typed;
        int button;
        std::string shown;
    };
    // The rows cover a position with a mark behind it, a tick kept across the step (12:240 back to
    // 11:240), measure 0, which cannot go lower and keeps its tick, and unreadable text, which
    // steps forward to 1:0. The result is padded: four places for the measure, four digits for the
    // tick.
    const Case cases[] = {
        {QStringLiteral("5:0 (Verse)"), TRealTimeRecordingDialog::ForwardId, "   6:0000"},
        {QStringLiteral("12:240"), TRealTimeRecordingDialog::BackId, "  11:0240"},
        {QStringLiteral("0:120"), TRealTimeRecordingDialog::BackId, "   0:0120"},
        {QStringLiteral("nonsense"), TRealTimeRecordingDialog::ForwardId, "   1:0000"},
    };
    // By default an editable QComboBox adds the typed text as a new line on Return, so the count
    // taken here is compared after all the cases.
    const int lines = dialog->StartList()->count();
    for (const Case& c : cases) {
        Type(dialog->StartList(), c.typed);
        QTest::keyClick(dialog->StartList()->lineEdit(), Qt::Key_Return);
        Click(c.button);
        EXPECT_EQ(dialog->StartList()->currentText().toStdString(), c.shown) << c.typed.toStdString();
    }
    EXPECT_EQ(dialog->StartList()->count(), lines) << "typed positions do not become lines";
}

TEST_F(RealtimeRecordingDialogTest, TempoScaleAppliesAtOnceAndOutlivesTheDialog)
{
    // The bar counts in 256ths: 128 is 128 * 100 / 256 = 50%, and 768 is 300%.
    dialog->TempoBar()->setValue(128);
    EXPECT_EQ(dialog->TempoLabel()->text(), QStringLiteral("50%"));
    EXPECT_EQ(host.player->TempoScale(), 128u);
    dialog->TempoBar()->setValue(768);
    EXPECT_EQ(dialog->TempoLabel()->text(), QStringLiteral("300%"));
    Click(TRealTimeRecordingDialog::NormalTempoId);
    EXPECT_EQ(dialog->TempoBar()->value(), 256);
    EXPECT_EQ(host.player->TempoScale(), 256u);

    dialog->TempoBar()->setValue(128);
    Click(TRealTimeRecordingDialog::CloseId);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.player->TempoScale(), 128u) << "the scale stays in force after closing";
    // Reopening puts the dialog back to 100% but leaves the engine at 128, so the two differ on
    // purpose until Record applies the bar's 256.
    dialog->SetRecordTrack(1);
    dialog->show();
    EXPECT_EQ(dialog->TempoLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(host.player->TempoScale(), 128u) << "kept until the bar moves or a take starts";
    Click(TRealTimeRecordingDialog::RecordId);
    EXPECT_EQ(host.player->TempoScale(), 256u);
    // Ends the take started only to see the tempo applied.
    Click(TRealTimeRecordingDialog::CancelId);
}

TEST_F(RealtimeRecordingDialogTest, ReplaceTakeFromFiveToNineEndsByItselfAndUndoesInOneStep)
{
    Type(dialog->StartList(), QStringLiteral("5:0 (Verse)"));
    // Typing a position does not tick its box, so each limit needs this click as well to take
    // effect.
    QTest::mouseClick(dialog->StartCheck(), Qt::LeftButton);
    Type(dialog->EndList(), QStringLiteral("9:0"));
    QTest::mouseClick(dialog->EndCheck(), Qt::LeftButton);
    QTest::mouseClick(dialog->ReplaceButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->StartCheck()->isChecked() && dialog->EndCheck()->isChecked());
    Click(TRealTimeRecordingDialog::RecordId);

    EXPECT_TRUE(dialog->TakeRunning());
    EXPECT_TRUE(SettingsDisabled());
    EXPECT_TRUE(dialog->Button(TRealTimeRecordingDialog::PauseId)->isEnabled());
    EXPECT_TRUE(host.player->recording);
    EXPECT_EQ(host.player->recordTrack, 2) << "replace mode mutes the record track";
    EXPECT_TRUE(host.player->metronome);
    EXPECT_EQ(host.player->endNotify, dialog->EndNotifyTarget());
    host.clock.WarmUp();
    // The key goes down at tick 11620 and up at 12100, a length of 480, well inside the range from
    // 9600 to 17280.
    PlayUntil(6 * Measure + 100);
    Key(64, 90);
    PlayUntil(6 * Measure + 580);
    Key(64, 0);
    // Lies far beyond the end at 9:0, so the loop must end through the player stopping by itself.
    PlayUntil(20 * Measure);
    EXPECT_FALSE(host.player->playing) << "stops at 9:0";
    EXPECT_TRUE(dialog->TakeRunning()) << "until the end notice arrives";
    Deliver();
    EXPECT_FALSE(dialog->TakeRunning());
    EXPECT_TRUE(SettingsEnabled());
    EXPECT_FALSE(dialog->Button(TRealTimeRecordingDialog::PauseId)->isEnabled());
    EXPECT_FALSE(host.player->recording);
    EXPECT_EQ(host.player->recordTrack, -1);
    EXPECT_FALSE(host.input->Recording());

    std::vector<std::pair<uint32_t, int>> inRange;
    // The range includes its start and excludes its end, so the old note at exactly 9:0 does not
    // count as inside.
    for (auto note : Notes())
        if (note.first >= 5 * Measure && note.first < 9 * Measure)
            inRange.push_back(note);
    ASSERT_EQ(inRange.size(), 1u);
    EXPECT_EQ(inRange[0].second, 64);
    // Of the twelve old notes, those at measures 5, 6, 7 and 8 were erased and the recorded one
    // was added: 12 - 4 + 1 = 9.
    EXPECT_EQ(Notes().size(), 12u - 4u + 1u) << "5:0-8:0 went, 9:0 stayed";
    ASSERT_FALSE(host.changes.empty());
    EXPECT_EQ(host.changes.back(), (std::array<int32_t, 3> {4, 2, -1}));

    // Erasing the old notes and merging the new one must form a single step, so one undo brings
    // back all twelve and leaves nothing more to undo.
    Click(TRealTimeRecordingDialog::UndoId);
    EXPECT_EQ(Notes().size(), 12u);
    EXPECT_FALSE(host.undo.CanUndo()) << "one undo step";
}

TEST_F(RealtimeRecordingDialogTest, CancelAndCloseDropTheTake)
{
    for (int button : {TRealTimeRecordingDialog::CancelId, TRealTimeRecordingDialog::CloseId}) {
        // Needed again after Close, which hides the dialog; after Cancel it is still open.
        dialog->show();
        Click(TRealTimeRecordingDialog::RecordId);
        host.clock.WarmUp();
        // Counts from the current position, as no start is ticked and the second round need not
        // begin where the first did.
        PlayUntil(host.player->now + 200);
        Key(70, 100);
        PlayUntil(host.player->now + 200);
        Key(70, 0);
        Click(button);
        EXPECT_FALSE(dialog->TakeRunning());
        EXPECT_FALSE(host.player->playing);
        EXPECT_FALSE(host.player->recording);
        EXPECT_EQ(host.player->endNotify, nullptr);
        EXPECT_FALSE(host.input->Recording());
        EXPECT_TRUE(SettingsEnabled());
        // The key pressed and released during the take must leave no trace, neither in the track
        // nor in the undo history.
        EXPECT_EQ(Notes().size(), 12u);
        EXPECT_FALSE(host.undo.CanUndo());
        EXPECT_EQ(dialog->isVisible(), button == TRealTimeRecordingDialog::CancelId);
    }
    // Escape is the Cancel button: the take goes, the dialog stays.
    dialog->show();
    Click(TRealTimeRecordingDialog::RecordId);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->TakeRunning());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(RealtimeRecordingDialogTest, PauseKeepsTheTakeOpenAndContinuesToTheEnd)
{
    Type(dialog->StartList(), QStringLiteral("2:0"));
    QTest::mouseClick(dialog->StartCheck(), Qt::LeftButton);
    Type(dialog->EndList(), QStringLiteral("4:0"));
    QTest::mouseClick(dialog->EndCheck(), Qt::LeftButton);
    Click(TRealTimeRecordingDialog::RecordId);
    host.clock.WarmUp();
    PlayUntil(2 * Measure + 300);
    Click(TRealTimeRecordingDialog::PauseId);
    EXPECT_FALSE(host.player->playing);
    // Remembered because a key played during the pause must be recorded at exactly this tick.
    const int32_t paused = host.player->now;
    // Handles any message posted when the player stopped, so the check below would notice if a
    // pause were taken for the end of the take.
    Deliver();
    EXPECT_TRUE(dialog->TakeRunning()) << "pausing keeps the take open";
    Key(72, 100); // played while paused: the paused position
    Key(72, 0);
    Click(TRealTimeRecordingDialog::PauseId); // continue: PlayTo the end
    EXPECT_TRUE(host.player->playing);
    PlayUntil(10 * Measure);
    EXPECT_FALSE(host.player->playing) << "stopped at 4:0";
    // The clock moves in steps, so the player need not stop exactly on tick 7680; 7676 to 7684 is
    // accepted.
    EXPECT_GE(host.player->now, static_cast<int32_t>(4 * Measure) - 4);
    EXPECT_LE(host.player->now, static_cast<int32_t>(4 * Measure) + 4);
    Deliver();
    EXPECT_FALSE(dialog->TakeRunning());
    auto notes = Notes();
    ASSERT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 72; }), 1);
    for (auto note : notes)
        if (note.second == 72)
            EXPECT_EQ(note.first, static_cast<uint32_t>(paused));
    EXPECT_EQ(notes.size(), 13u) << "mix mode keeps the track's own notes";
}

// With the end at 3:0 and the start at 6:0 the range is empty. The take must still start, stop and
// finish in the normal way, even in replace mode, without erasing anything.
TEST_F(RealtimeRecordingDialogTest, AnEndAtTheStartFinishesAtOnce)
{
    Type(dialog->StartList(), QStringLiteral("6:0"));
    QTest::mouseClick(dialog->StartCheck(), Qt::LeftButton);
    Type(dialog->EndList(), QStringLiteral("3:0"));
    QTest::mouseClick(dialog->EndCheck(), Qt::LeftButton);
    QTest::mouseClick(dialog->ReplaceButton(), Qt::LeftButton);
    Click(TRealTimeRecordingDialog::RecordId);
    host.clock.WarmUp();
    PlayUntil(7 * Measure);
    EXPECT_FALSE(host.player->playing) << "stopped on the first tick";
    EXPECT_LT(host.player->now, static_cast<int32_t>(6 * Measure) + 8);
    Deliver();
    EXPECT_FALSE(dialog->TakeRunning());
    EXPECT_EQ(Notes().size(), 12u) << "an empty range erases nothing";
    // A finished take leaves an undo step even though no note changed, unlike a cancelled one.
    EXPECT_TRUE(host.undo.CanUndo());
}

TEST_F(RealtimeRecordingDialogTest, StopKeepsWhatWasRecorded)
{
    // Neither limit is ticked, so it is the Stop button that ends this take.
    Click(TRealTimeRecordingDialog::RecordId);
    host.clock.WarmUp();
    PlayUntil(Measure / 2);
    Key(50, 100);
    PlayUntil(Measure / 2 + 240);
    Key(50, 0);
    Click(TRealTimeRecordingDialog::StopId);
    EXPECT_FALSE(host.player->playing);
    // Holds without Deliver: Stop finishes and merges the take within the click, while an end
    // reached by playing waits for the posted notice.
    EXPECT_FALSE(dialog->TakeRunning());
    auto notes = Notes();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 50; }), 1);
    // Stop again, and a late UM_PLAYED, change nothing.
    Click(TRealTimeRecordingDialog::StopId);
    // Posts the end notice by hand after the take is finished. Merging a second time would change
    // the note count checked below.
    dialog->EndNotifyTarget()->Post(UM_PLAYED, 0, 0);
    Deliver();
    EXPECT_EQ(Notes().size(), notes.size());
}

TEST_F(RealtimeRecordingDialogTest, ATakeFollowsItsTrackWhenTracksMove)
{
    QTest::mouseClick(dialog->ReplaceButton(), Qt::LeftButton);
    Click(TRealTimeRecordingDialog::RecordId);
    host.clock.WarmUp();
    PlayUntil(Measure + 100);
    // The key stays down while the tracks move and is released only after the last change, so the
    // note spans all of them.
    Key(66, 100);
    host.song.InsertTrack(1); // the record track is now track 3
    EXPECT_EQ(host.player->recordTrack, 3) << "the moved track stays silent in replace mode";
    EXPECT_EQ(host.routing.ThruTrack(), 3) << "the echo follows";
    EXPECT_EQ(dialog->RecordTrack(), 3);
    host.song.InsertTrack(5); // after it: nothing moves
    // Removing a track before the record track moves it down again, from 3 to 2.
    host.song.DeleteTrack(0);
    EXPECT_EQ(dialog->RecordTrack(), 2);
    // Inserting at the record track's own index pushes it on to 3 and puts an empty track in its
    // old place. A take that kept the bare number 2 would end up there.
    host.song.InsertTrack(2);
    PlayUntil(Measure + 340);
    Key(66, 0);
    Click(TRealTimeRecordingDialog::StopId);
    EXPECT_TRUE(Notes(2).empty()) << "the inserted track gets nothing";
    auto notes = Notes(3);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 66; }), 1)
        << "merged into the track it was recorded for";
    // Moving tracks must not count as losing the record track, which would abandon the take with a
    // message.
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(RealtimeRecordingDialogTest, DeletingTheRecordTrackOrANewSongAbandonsTheTakeWithAMessage)
{
    struct Case {
        const char* name;
        std::function<void(VDLFile&)> change;
    };
    const Case cases[] = {
        {"the record track deleted", [](VDLFile& song) { song.DeleteTrack(2); }},
        {"a new song (every load starts with one)", [](VDLFile& song) { song.NewSong(); }},
    };
    for (const Case& c : cases) {
        // The host collects errors across rounds, so the list is emptied for the count of exactly
        // one below.
        host.errors.clear();
        // The previous round removed the track that was being recorded, so a valid one is chosen
        // anew before each take.
        dialog->SetRecordTrack(2);
        Click(TRealTimeRecordingDialog::RecordId);
        host.clock.WarmUp();
        PlayUntil(host.player->now + 100);
        Key(66, 100);
        c.change(host.song);
        // The take is dropped inside the call that changes the song, before any event is
        // processed. Only the message waits for Deliver.
        EXPECT_FALSE(dialog->TakeRunning()) << c.name;
        EXPECT_FALSE(host.player->recording) << c.name;
        EXPECT_FALSE(host.input->Recording()) << c.name;
        EXPECT_TRUE(SettingsEnabled()) << c.name;
        EXPECT_TRUE(host.errors.empty()) << "not shown in the middle of the change";
        Deliver();
        EXPECT_EQ(host.errors.size(), 1u) << c.name;
        EXPECT_FALSE(host.player->playing) << c.name << ": stopped once the change is over";
        // Stop has no take left to finish here, so it must not merge the key pressed before the
        // change.
        Click(TRealTimeRecordingDialog::StopId);
        EXPECT_FALSE(host.undo.CanUndo()) << c.name << ": nothing was merged";
    }
}
