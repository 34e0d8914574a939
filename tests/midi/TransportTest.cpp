#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "midi/Player.h"
#include "PlayerWhiteBox.h"
#include "midi/TransportProgress.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <tuple>

using EngineTest::Control;
using EngineTest::Note;
using Bytes = std::vector<uint8_t>;

namespace {
constexpr uint32_t Measure = 1920; // 4/4 at resolution 480

uint32_t At(int measure, int tick) { return static_cast<uint32_t>(measure) * Measure + static_cast<uint32_t>(tick); }

// Eight tracks in 4/4; track i plays on channel i - 1. The timer is fired by
// hand, 3 ms per call.
struct TransportTest : ::testing::Test {
    VDLFile song;
    RecordingOut out;
    ManualTimeSource clock;
    MessageQueue window;
    MessageQueue ended;
    std::unique_ptr<PlayerWhiteBox> player;

    void SetUp() override
    {
        song.NewSong();
        song.header.trackCount = 8;
        for (int i = 0; i < 8; ++i) {
            EngineTest::SetEvents(song, i, {}, 0);
            song.tracks[static_cast<size_t>(i)].channel = static_cast<uint8_t>(i == 0 ? 0 : i - 1);
        }
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {&window, nullptr, nullptr}, &out, &clock);
        player->endNotify = &ended;
    }
    void Attach()
    {
        player->SetSong(&song);
        out.Clear();
        EngineTest::Drain(window);
    }
    void Calls(int n)
    {
        for (int i = 0; i < n && clock.running; ++i)
            clock.Advance(3);
    }
    // Notes played (velocity > 0) as (track, key, tick).
    std::vector<std::tuple<int, int, int32_t>> NotesOn()
    {
        std::vector<std::tuple<int, int, int32_t>> notes;
        for (const auto& m : out.Played())
            if (m.kind == RecordingOut::Kind::Short && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                notes.emplace_back(m.track, m.bytes[1], m.tick);
        return notes;
    }
    Position Pos(int measure, int tick) const { return Position(static_cast<uint16_t>(measure), tick); }
};
} // namespace

TEST_F(TransportTest, ToggleStartsAtTheMovedPositionAndStopsWhereItWas)
{
    EngineTest::SetEvents(song, 1, {Note(60, At(3, 0), 10), Note(61, At(5, 0), 10)}, At(20, 0));
    Attach();
    player->PlayAtHS(5, 0);
    TransportProgress::RunCommand(*player, 5000, 0);
    clock.WarmUp();
    TransportProgress::RunCommand(*player, 5000, 0);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->position, Pos(5, 1));

    player->PlayAtHS(3, 0);
    EXPECT_EQ(player->position, Pos(3, 0));                 // shown at once
    EXPECT_EQ(player->now, static_cast<int32_t>(At(5, 1))); // the engine moves when playback starts
    out.Clear();
    TransportProgress::RunCommand(*player, 5000, 0);
    EXPECT_TRUE(player->timerRunning);
    clock.WarmUp();
    Calls(100);
    ASSERT_FALSE(NotesOn().empty());
    EXPECT_EQ(NotesOn().front(), std::make_tuple(1, 60, static_cast<int32_t>(At(3, 0))));
    const Position reached = player->position;
    out.Clear();
    TransportProgress::RunCommand(*player, 5000, 0);
    EXPECT_FALSE(player->timerRunning);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->position, reached);
    EXPECT_EQ(out.All().size(), 192u); // the reset burst
    EXPECT_FALSE(player->hasPendingStart);
}

TEST_F(TransportTest, RewindWhilePlayingKeepsPlayingButShiftF11Stops)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 10)}, At(20, 0));
    Attach();
    player->Resume();
    clock.WarmUp();
    Calls(200);
    ASSERT_GT(player->now, 300);
    TransportProgress::RunCommand(*player, 5007, 0); // PlayAtHS (0, 0)
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->now, 0);
    EXPECT_EQ(clock.starts, 2);
    out.Clear();
    clock.WarmUp();
    EXPECT_EQ(NotesOn().size(), 1u);

    Calls(50);
    TransportProgress::RewindAndReset(*player);
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(player->timerRunning);
    EXPECT_EQ(player->position, Pos(0, 0));
    EXPECT_EQ(player->now, 0);
    EXPECT_TRUE(player->prepared);
    EXPECT_FALSE(player->hasPendingStart);
}

TEST_F(TransportTest, LoopPlaysUpToButNotIncludingItsEnd)
{
    // 2:1919 is the last tick of the loop 2:0-3:0; the note at 3:0 never plays.
    EngineTest::SetEvents(song, 1, {Note(60, At(2, 0), 5), Note(61, At(2, 1919), 0), Note(62, At(3, 0), 5)}, At(10, 0));
    Attach();
    player->SetLoopRange(Pos(2, 0), Pos(3, 0));
    player->PlayLoop();
    EXPECT_TRUE(player->looping);
    clock.WarmUp();
    for (int i = 0; i < 2000; ++i) // about three passes of the loop
        clock.Advance(3);
    const auto notes = NotesOn();
    ASSERT_GE(notes.size(), 6u);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NE(std::get<1>(notes[i]), 62);
        EXPECT_EQ(std::get<1>(notes[i]), i % 2 == 0 ? 60 : 61);
    }
    // Each jump releases the note due at the end, then the reset burst follows.
    const auto all = out.All();
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].kind == RecordingOut::Kind::Short && all[i].bytes == Bytes {0x90, 61, 100}) {
            ASSERT_TRUE(all[i + 1].bytes == (Bytes {0x90, 61, 0}));
            EXPECT_EQ(all[i + 1].tick, static_cast<int32_t>(At(2, 1919)));
            EXPECT_TRUE(RecordingOut::IsResetBurst(all[i + 2]));
        }
    EXPECT_TRUE(player->playing);
    player->Pause();
    EXPECT_FALSE(player->looping);
}

TEST_F(TransportTest, LoopEndThatIsNeverMetRunsOnPastTheSongEnd)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 5)}, At(0, 100));
    Attach();
    player->SetLoopRange(Pos(0, 0), Pos(0, 5000)); // tick beyond the measure's length
    player->PlayLoop();
    clock.WarmUp();
    Calls(200);
    EXPECT_TRUE(player->playing); // looping suppresses the stop at the song's end
    EXPECT_GT(player->now, 500);
}

TEST_F(TransportTest, PlayLoopStartsAtTheLoopStartEvenWithAPendingStart)
{
    EngineTest::SetEvents(song, 1, {Note(59, At(1, 0), 5), Note(60, At(2, 0), 5)}, At(10, 0));
    Attach();
    player->PlayAtHS(1, 0);
    player->SetLoopRange(Pos(2, 0), Pos(3, 0));
    player->PlayLoop();
    clock.WarmUp();
    ASSERT_FALSE(NotesOn().empty());
    EXPECT_EQ(std::get<1>(NotesOn().front()), 60);
}

TEST_F(TransportTest, PlayToPlaysTheEventsAtTheStopPositionThenStops)
{
    EngineTest::SetEvents(
        song, 1, {Note(60, At(3, 1900), 500), Note(61, At(4, 0), 5), Note(62, At(4, 1), 5)}, At(10, 0));
    Attach();
    player->PlayAtHS(3, 0);
    player->PlayTo(4, 0);
    EXPECT_TRUE(player->playToActive);
    clock.WarmUp();
    Calls(1000);
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(player->position, Pos(4, 0));
    const auto notes = NotesOn();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(std::get<1>(notes[1]), 61);
    EXPECT_TRUE(RecordingOut::IsResetBurst(out.All().back()));
    const auto end = EngineTest::Drain(ended);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].message, UM_PLAYED);
}

TEST_F(TransportTest, StopPositionBehindThePlayPositionStopsOnTheFirstTick)
{
    EngineTest::SetEvents(song, 1, {Note(60, At(5, 0), 5), Note(61, At(5, 1), 5)}, At(10, 0));
    Attach();
    player->PlayAtHS(5, 0);
    player->PlayTo(2, 0);
    clock.WarmUp();
    EXPECT_FALSE(player->playing);
    ASSERT_EQ(NotesOn().size(), 1u); // the first tick's events, then the stop
    EXPECT_EQ(player->position, Pos(5, 0));
}

TEST_F(TransportTest, PlayToWhilePlayingArmsTheStop)
{
    EngineTest::SetEvents(song, 1, {}, At(10, 0));
    Attach();
    player->Resume();
    clock.WarmUp();
    player->PlayTo(0, 600);
    Calls(1000);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->position, Pos(0, 600));
}

TEST_F(TransportTest, SoloMuteAndAllSoundOff)
{
    EngineTest::SetEvents(song, 4, {Note(60, 0, 5), Control(7, 0, 80)}, 100);
    EngineTest::SetEvents(song, 5, {Note(61, 0, 5)}, 100);
    Attach();
    player->Solo(5);
    for (int i = 0; i < Player::TrackSlots; ++i)
        EXPECT_EQ(player->trackStates[static_cast<size_t>(i)].muted.load(), i != 5) << i;
    // Muting sent all sound off on each muted track's channel (track 4: channel 3).
    bool allSoundOff = false;
    for (const auto& m : out.All())
        if (m.track == 4 && m.bytes == Bytes {0xB3, 120, 0})
            allSoundOff = true;
    EXPECT_TRUE(allSoundOff);
    out.Clear();
    player->ProcessTick();
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 2u); // track 4's control still goes out, its note does not
    EXPECT_EQ(played[0].bytes, (Bytes {0xB3, 7, 80}));
    EXPECT_EQ(played[1].bytes, (Bytes {0x94, 61, 100}));
    EXPECT_EQ(player->trackStates[4].activeNotes, 1); // the muted note runs on silently

    out.Clear();
    player->Solo(-1);
    for (const auto& state : player->trackStates)
        EXPECT_FALSE(state.muted);
    EXPECT_TRUE(out.All().empty()); // unmuting sends nothing
    player->SetMute(4, false);      // unchanged: nothing
    EXPECT_TRUE(out.All().empty());
}

TEST_F(TransportTest, FastForwardWhileHeldAndResumeResetsTheSpeed)
{
    EngineTest::SetEvents(song, 1, {}, At(100, 0));
    Attach();
    player->Resume();
    clock.WarmUp();
    Calls(100);
    const int normal = player->now;
    TransportProgress::FastForward(*player, true);
    Calls(100);
    const int fast = player->now - normal;
    EXPECT_NEAR(fast, 4 * (normal - 1), 4);
    TransportProgress::FastForward(*player, false);
    const int before = player->now;
    Calls(100);
    EXPECT_NEAR(player->now - before, normal - 1, 2);
    player->Pause();
    player->speed = 4;
    player->Resume();
    EXPECT_EQ(player->speed, 1u);
}

TEST_F(TransportTest, StepToNextEventSendsEverythingUpToThatEventAtOnce)
{
    EngineTest::SetEvents(song, 2, {Note(60, 10, 5), Note(64, At(2, 10), 5)}, At(10, 0));
    EngineTest::SetEvents(song, 3, {Control(7, 500, 90), Note(67, At(1, 0), 20)}, At(10, 0));
    Attach();
    player->Resume();
    clock.WarmUp();
    Calls(10); // past the first note of track 2
    ASSERT_EQ(player->trackStates[2].next, 1);
    player->StepToNextEvent(2);
    EXPECT_FALSE(player->timerRunning);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->trackStates[2].next, 2);
    // The position is the tick after the event, as after any tick played.
    EXPECT_EQ(player->now, static_cast<int32_t>(At(2, 11)));
    EXPECT_EQ(player->position, Pos(2, 11));
    const auto notes = NotesOn();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1], std::make_tuple(3, 67, static_cast<int32_t>(At(1, 0))));
    EXPECT_EQ(notes[2], std::make_tuple(2, 64, static_cast<int32_t>(At(2, 10))));
    EXPECT_EQ(player->trackStates[3].controls[7], 90);
}

TEST_F(TransportTest, StepToNextEventAfterAPlayToStillSteps)
{
    EngineTest::SetEvents(song, 2, {Note(60, 100, 5), Note(62, 900, 5)}, At(10, 0));
    Attach();
    player->PlayTo(0, 50);
    clock.WarmUp();
    Calls(100);
    ASSERT_FALSE(player->playing);
    player->StepToNextEvent(2);
    EXPECT_EQ(player->trackStates[2].next, 1);
    player->StepToNextEvent(2);
    EXPECT_EQ(player->trackStates[2].next, 2);
    EXPECT_EQ(player->now, 901);
}

TEST_F(TransportTest, TrackPropertyChangeDuringPlaybackStopsAndRewinds)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 5)}, At(10, 0));
    Attach();
    player->Resume();
    clock.WarmUp();
    Calls(100);
    // Events changed: playback continues at the same tick.
    const int32_t at = player->now;
    TransportProgress::OnSongChanged(*player, 4);
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->now, at);
    TransportProgress::OnSongChanged(*player, 512); // not a content change
    EXPECT_EQ(clock.starts, 2);
    clock.WarmUp();
    // The channel changes in the track dialog.
    song.tracks[1].channel = 7;
    TransportProgress::OnSongChanged(*player, 2);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->position, Pos(0, 0));
    EXPECT_EQ(player->trackStates[1].channel, 7);
}

TEST_F(TransportTest, PlayFromTheTopResetsOnlyWhenSomethingPlayed)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 5)}, At(10, 0));
    Attach();
    TransportProgress::RunCommand(*player, 5020, 0); // just loaded: no second reset
    EXPECT_TRUE(out.All().empty());
    clock.WarmUp();
    Calls(100);
    out.Clear();
    TransportProgress::RunCommand(*player, 5020, 0);
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->now, 0);
    clock.WarmUp();
    EXPECT_EQ(NotesOn().size(), 1u);
}

TEST_F(TransportTest, PlayFromTheTopIgnoresAStartClickedAfterTheReset)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 5), Note(61, At(3, 0), 5)}, At(10, 0));
    Attach();
    player->PlayAtHS(3, 0); // a click in a pane while stopped
    TransportProgress::RunCommand(*player, 5020, 0);
    EXPECT_EQ(player->now, 0);
    clock.WarmUp();
    ASSERT_EQ(NotesOn().size(), 1u);
    EXPECT_EQ(std::get<1>(NotesOn().front()), 60);
}

TEST_F(TransportTest, MeasureCommandsMoveThePendingStart)
{
    Attach();
    const struct {
        int command, current;
        Position expected;
    } cases[]
        = {{5010, 4, Position(4, 0)}, {5011, 4, Position(3, 0)}, {5011, 0, Position(0, 0)}, {5012, 4, Position(5, 0)}};
    for (const auto& c : cases) {
        EXPECT_TRUE(TransportProgress::RunCommand(*player, c.command, c.current));
        EXPECT_TRUE(player->hasPendingStart);
        EXPECT_EQ(player->pendingStart, c.expected);
        EXPECT_EQ(player->position, c.expected);
    }
    EXPECT_FALSE(TransportProgress::RunCommand(*player, 5008, 0));
}

TEST_F(TransportTest, ResumeAfterTheEndStopsOnTheFirstTick)
{
    EngineTest::SetEvents(song, 1, {Note(60, 0, 2)}, 10);
    Attach();
    player->Resume();
    clock.WarmUp();
    Calls(100);
    ASSERT_FALSE(player->playing);
    EngineTest::Drain(ended);
    out.Clear();
    player->Resume();
    clock.WarmUp();
    EXPECT_FALSE(player->playing);
    EXPECT_TRUE(out.Played().empty());
    EXPECT_EQ(EngineTest::Drain(ended).size(), 1u);
}

TEST_F(TransportTest, TransportWithoutASongDoesNothing)
{
    player->Resume();
    player->PlayAtHS(3, 0);
    player->PlayTo(3, 0);
    player->PlayLoop();
    player->StepToNextEvent(1);
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(player->hasPendingStart);
    EXPECT_EQ(clock.starts, 0);
}

// ---- play progress to the views ------------------------------------------------------

namespace {
struct Recorded {
    std::vector<std::tuple<int, int, int>> calls;
    TransportProgress::Broadcast Sink()
    {
        return [this](int code, int a, int b) { calls.emplace_back(code, a, b); };
    }
};
} // namespace

TEST_F(TransportTest, ProgressNotificationsFollowThePlayState)
{
    EngineTest::SetEvents(song, 2, {Note(60, 0, 5), Note(61, 1, 5)}, At(10, 0));
    Attach();
    Recorded views;
    auto sink = views.Sink();

    TransportProgress::OnProgressTimer(*player, sink); // stopped: nothing
    TransportProgress::OnPlayPosition(*player, 1, 2, sink);
    EXPECT_TRUE(views.calls.empty());
    TransportProgress::OnPlayed(*player, 2, sink); // next is 0: index 0
    TransportProgress::OnPlayed(*player, -1, sink);
    EXPECT_EQ(views.calls, (std::vector<std::tuple<int, int, int>> {{256, 2, 0}, {256, -1, 0}}));
    views.calls.clear();

    player->Resume();
    clock.WarmUp();
    clock.Advance(3);
    ASSERT_EQ(player->trackStates[2].next, 2);
    TransportProgress::OnPlayed(*player, 2, sink);
    TransportProgress::OnProgressTimer(*player, sink);
    TransportProgress::OnPlayPosition(*player, 0, 3, sink);
    TransportProgress::OnIdle(*player, sink); // the timer runs: idle does nothing
    EXPECT_EQ(views.calls,
        (std::vector<std::tuple<int, int, int>> {{256, 2, 1}, {512, 0, player->position.tick}, {1280, 0, 3}}));
    views.calls.clear();

    player->Pause();
    TransportProgress::OnIdle(*player, sink);
    // Every track that played reports once (tracks 0, 1 and 3 to 7 played their
    // end), then the position.
    ASSERT_EQ(views.calls.size(), 9u);
    EXPECT_EQ(views.calls[2], std::make_tuple(256, 2, 1));
    EXPECT_EQ(views.calls.back(), std::make_tuple(512, 0, player->position.tick));
    views.calls.clear();
    TransportProgress::OnIdle(*player, sink); // flags were cleared
    EXPECT_EQ(views.calls.size(), 1u);
}

// Moving the play position: where playback or a step goes on from.
TEST_F(TransportTest, LocateCases)
{
    // Before the first tempo event the song's start tempo is in force,
    // whatever the point left behind had.
    EngineTest::SetEvents(song, 0, {Control(CC_TEMPO, At(3, 0), 60)}, At(6, 0));
    EngineTest::SetEvents(song, 1, {}, At(6, 0));
    Attach();
    player->Locate(Pos(4, 0));
    EXPECT_EQ(player->tempo, 60);
    player->Locate(Pos(2, 0));
    EXPECT_EQ(player->tempo, 120);

    // A loop start with a tick beyond its measure: position and now agree
    // from the first tick on, and after every jump.
    player->SetLoopRange(Pos(1, 3000), Pos(3, 0));
    player->PlayLoop();
    clock.WarmUp();
    EXPECT_EQ(song.conductor.PositionToTicks(player->position), player->now);
    Calls(1000); // past at least one jump
    EXPECT_EQ(song.conductor.PositionToTicks(player->position), player->now);
    EXPECT_EQ(player->loopStart, Pos(2, 1080));
    player->Pause();

    // A positive step shift plays an event of the measure before the target
    // after it: locating to the target keeps it.
    song.tracks[2].stepShift = 100;
    EngineTest::SetEvents(song, 2, {Note(60, At(1, 1900), 5)}, At(6, 0));
    Attach();
    player->PlayAtHS(2, 0);
    player->Resume();
    clock.WarmUp();
    Calls(200);
    EXPECT_EQ(NotesOn(), (std::vector<std::tuple<int, int, int32_t>> {{2, 60, static_cast<int32_t>(At(2, 80))}}));
    player->Pause();
}

TEST_F(TransportTest, StepCases)
{
    // A start clicked while stopped is where the step starts from.
    EngineTest::SetEvents(song, 2, {Note(60, 100, 5), Note(62, At(6, 0), 5)}, At(30001, 0));
    Attach();
    player->PlayAtHS(5, 0);
    player->StepToNextEvent(2);
    EXPECT_EQ(NotesOn(), (std::vector<std::tuple<int, int, int32_t>> {{2, 62, static_cast<int32_t>(At(6, 0))}}));
    EXPECT_EQ(player->position, Pos(6, 1));
    EXPECT_FALSE(player->hasPendingStart);

    // An event far ahead: the step lands on it, with the releases on the way.
    EngineTest::SetEvents(song, 3, {Note(64, At(6, 0), 10), Note(67, At(30000, 0), 5)}, At(30001, 0));
    Attach();
    player->StepToNextEvent(2); // to 0:100
    player->StepToNextEvent(2); // to 6:0
    out.Clear();
    player->StepToNextEvent(3); // 67, far ahead
    EXPECT_EQ(NotesOn(), (std::vector<std::tuple<int, int, int32_t>> {{3, 67, static_cast<int32_t>(At(30000, 0))}}));
    EXPECT_EQ(player->now, static_cast<int32_t>(At(30000, 1)));
    EXPECT_EQ(player->position, Pos(30000, 1));
    int releases = 0;
    for (const auto& m : out.Played())
        releases += m.track == 3 && m.bytes == Bytes {0x92, 64, 0};
    EXPECT_EQ(releases, 1);
}

// With an output latency the published heard position trails the engine's by
// the latency's ticks while playing (back across a measure line); without one
// the two agree.
TEST_F(TransportTest, HeardPositionTrailsByTheOutputLatency)
{
    EngineTest::SetEvents(song, 1, {}, At(6, 0));
    Attach();
    for (const auto& [latencyUs, ticksBack] : std::vector<std::pair<int64_t, int32_t>> {{0, 0}, {10417, 10}}) {
        player->SetOutputLatency(latencyUs);
        player->Locate(Pos(1, 1915)); // the heard position is still in measure 1 after the line
        player->Resume();
        clock.WarmUp();
        Calls(3);
        const PlayerView view = ViewOf(*player);
        EXPECT_EQ(song.conductor.PositionToTicks(view.position) - song.conductor.PositionToTicks(view.heardPosition),
            ticksBack)
            << latencyUs;
        if (ticksBack > 0)
            EXPECT_EQ(view.heardPosition.measure, 1);
        player->Pause();
    }
}
