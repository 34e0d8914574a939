/*
 * Runs whole recording takes without a device or a real timer and checks what ends up in the song.
 * A test begins a take, fires the warm-up calls, moves the clock until the player reaches a tick,
 * and feeds raw MIDI messages straight into the input. Finish then merges the recording into the
 * track as an edit that the undo history can take back, while Abandon drops it. Recorded times
 * depend on where the player stands when a message arrives, so the order of PlayUntil and Play
 * decides the result.
 */
#include "midi/RecordingTake.h"
#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "midi/MidiIn2.h"
#include "midi/Player.h"
#include "PlayerWhiteBox.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>

namespace {
constexpr uint32_t Measure = 1920; // ticks of a 4/4 measure at resolution 480

// A song whose record track (2) has one note at the start of every measure
// 1-12; the engine runs on a hand-driven clock and a fake input is fed messages
// while it plays.
struct RecordingTakeTest : ::testing::Test {
    // The order of the members matters: they are destroyed from last to first, so the take goes
    // before the player, input, undo history and queue it was given.
    VDLFile song;
    RecordingOut out;
    ManualTimeSource clock;
    MessageQueue window;
    MessageQueue dialog; // the take's end notification
    std::unique_ptr<PlayerWhiteBox> player;
    MidiIn2 input {nullptr, MidiInOptions {}};
    std::unique_ptr<UndoHistory> undo;
    std::vector<std::tuple<int, int, int>> told;
    std::unique_ptr<RecordingTake> take;

    void SetUp() override
    {
        song.NewSong();
        std::vector<Event> notes;
        for (uint32_t m = 1; m <= 12; ++m)
            notes.push_back(EngineTest::Note(60, m * Measure, 100));
        EngineTest::SetEvents(song, 2, notes, 13 * Measure);
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {&window, nullptr, nullptr}, &out, &clock);
        player->SetSong(&song);
        undo = std::make_unique<UndoHistory>(song);
        take = std::make_unique<RecordingTake>(
            song, *player, input, *undo, nullptr, &dialog, [this](int c, int a, int b) { told.emplace_back(c, a, b); });
    }
    // Runs the clock in 3 ms steps until the player has passed `tick` (or stopped).
    void PlayUntil(int32_t tick)
    {
        // At about 1.04 ms per tick a 3 ms step covers nearly 3 ticks, so the player can stop
        // slightly past the target. The checks on recorded times allow for this. The step limit
        // ends the loop if the player never gets there.
        for (int i = 0; i < 200000 && player->playing && player->now < tick; ++i)
            clock.Advance(3);
    }
    // Velocity 0 makes this a release, since MIDI treats such a note-on as a note-off. Play(64,
    // 90) sends 0x5A4090 and Play(64, 0) sends 0x4090.
    void Play(int key, int velocity) { input.OnShortMsg(0x90u | key << 8 | velocity << 16); }
    std::vector<std::pair<uint32_t, int>> Notes() const
    {
        std::vector<std::pair<uint32_t, int>> notes;
        const EventList& events = song.Events(2);
        for (int32_t i = 0; i < events.Count(); ++i)
            if (IsNoteKind(events.Get(i)->kind))
                notes.emplace_back(events.Get(i)->time, events.Get(i)->kind);
        return notes;
    }
    bool EndNotified()
    {
        bool seen = false;
        // Empties the whole queue, so a second call reports only notifications that came in since.
        while (auto m = dialog.Take(0))
            seen |= m->message == UM_PLAYED;
        return seen;
    }
};
} // namespace

// The range 5:0 to 9:0 holds four of the original notes, at measures 5 to 8. All four must go,
// while the note exactly at 9:0 stays because the end is exclusive.
TEST_F(RecordingTakeTest, ReplaceErasesTheRangeAndKeepsWhatFollows)
{
    RecordingTake::Settings s;
    s.track = 2;
    s.replace = true;
    s.hasStart = true;
    s.start = Position(5, 0);
    s.hasEnd = true;
    s.end = Position(9, 0);
    take->Begin(s);
    clock.WarmUp();
    PlayUntil(6 * Measure + 100);
    Play(64, 90);
    PlayUntil(6 * Measure + 580);
    Play(64, 0);
    PlayUntil(20 * Measure); // the player stops by itself at 9:0
    EXPECT_FALSE(player->playing);
    EXPECT_TRUE(EndNotified());
    ASSERT_TRUE(take->Finish());

    auto notes = Notes();
    std::vector<std::pair<uint32_t, int>> kept;
    for (auto [time, key] : notes)
        if (time >= 5 * Measure && time < 9 * Measure)
            kept.emplace_back(time, key);
    ASSERT_EQ(kept.size(), 1u) << "only the recorded note is left in 5:0-8:last";
    EXPECT_EQ(kept[0].second, 64);
    EXPECT_NEAR(static_cast<double>(kept[0].first), 6 * Measure + 100, 4);
    const EventList& events = song.Events(2);
    int32_t recorded = -1;
    for (int32_t i = 0; i < events.Count(); ++i)
        if (events.Get(i)->kind == 64)
            recorded = i;
    // Pressed near 100 and released near 580 ticks into the measure, which gives 480. The
    // tolerance is twice that of a single time because both ends can be a few ticks late.
    EXPECT_NEAR(events.Get(recorded)->gate, 480, 8);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::make_pair(9 * Measure, 60)), 1) << "9:0 stays";
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::make_pair(4 * Measure, 60)), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::make_tuple(4, 2, -1));

    undo->Undo();
    EXPECT_EQ(Notes().size(), 12u) << "the take is one undoable edit";
}

// Replace is left off here, so the 12 original notes stay and the recorded one makes 13.
TEST_F(RecordingTakeTest, MixModePlaysTheTrackAndKeepsItsNotes)
{
    RecordingTake::Settings s;
    s.track = 2;
    s.hasStart = true;
    s.start = Position(2, 0);
    take->Begin(s);
    clock.WarmUp();
    PlayUntil(2 * Measure + 50);
    Play(67, 80);
    PlayUntil(3 * Measure + 10);
    player->Pause();
    // Key 67 is never released, so its gate has to be measured from this tick. It is read after
    // Pause, when the player no longer advances.
    const int32_t end = player->now;
    ASSERT_TRUE(take->Finish());
    bool trackSounded = false;
    for (const auto& m : out.All())
        if (m.kind == RecordingOut::Kind::Short && m.track == 2 && m.bytes.size() == 3 && m.bytes[0] == 0x90
            && m.bytes[1] == 60 && m.bytes[2] > 0)
            trackSounded = true;
    EXPECT_TRUE(trackSounded) << "the record track plays along in mix mode";
    auto notes = Notes();
    EXPECT_EQ(notes.size(), 13u);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 67; }), 1);
    const EventList& events = song.Events(2);
    for (int32_t i = 0; i < events.Count(); ++i)
        if (events.Get(i)->kind == 67)
            EXPECT_EQ(events.Get(i)->gate, end - static_cast<int32_t>(events.Get(i)->time))
                << "still held when the take ended: it lasts to the take's end";
}

TEST_F(RecordingTakeTest, AbandonLeavesTheTrackUnchanged)
{
    RecordingTake::Settings s;
    s.track = 2;
    s.replace = true;
    take->Begin(s);
    clock.WarmUp();
    PlayUntil(Measure + 200);
    Play(70, 100);
    take->Abandon();
    EXPECT_FALSE(take->Running());
    // After Abandon there is nothing to merge, so Finish reports false and the undo history gets
    // no entry.
    EXPECT_FALSE(take->Finish());
    EXPECT_EQ(Notes().size(), 12u);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(player->recording);
    EXPECT_EQ(player->recordTrack, -1);
}

TEST_F(RecordingTakeTest, ATakePastTheTrackEndMovesTheEndAndSlowTempoKeepsSongTicks)
{
    take->SetTempoScale(128); // half speed
    RecordingTake::Settings s;
    s.track = 2;
    s.hasStart = true;
    s.start = Position(12, 0);
    take->Begin(s);
    clock.WarmUp();
    uint32_t before = clock.nowMs;
    PlayUntil(14 * Measure + 300);
    // 4140 ticks take about 4.3 s at normal speed, so roughly 8.6 s are expected here.
    uint32_t elapsed = clock.nowMs - before;
    // 2 measures + 300 ticks at 1041.67 us per tick, doubled by the scale.
    EXPECT_NEAR(elapsed, (2 * Measure + 300) * 2 * 1.0417, 40);
    Play(72, 100);
    PlayUntil(14 * Measure + 400);
    player->Pause();
    ASSERT_TRUE(take->Finish());
    const EventList& events = song.Events(2);
    const Event* last = events.Get(events.Count() - 1);
    ASSERT_EQ(last->kind, EVENT_END);
    // The track used to end at 13:0 and the key is played near 14:300, so the recorded note must
    // come right before the moved end event.
    const Event* recorded = events.Get(events.Count() - 2);
    EXPECT_EQ(recorded->kind, 72);
    EXPECT_NEAR(static_cast<double>(recorded->time), 14 * Measure + 300, 4) << "times are song ticks at any speed";
    EXPECT_GE(last->time, recorded->time) << "the end moved to the last recorded event";
    EXPECT_EQ(take->TempoScale(), 128u);
    // A value above the range is held at the maximum.
    take->SetTempoScale(5000);
    EXPECT_EQ(player->tempoScale.load(), RecordingTake::TempoScaleMax);
}

TEST_F(RecordingTakeTest, ANoteHeldPastTheLongestGateKeepsTheLongestGate)
{
    RecordingTake::Settings s;
    s.track = 3;
    s.hasStart = true;
    s.start = Position(1, 0);
    take->Begin(s);
    clock.WarmUp();
    Play(64, 90);
    // 70,000 ticks do not fit in 16 bits; a wrapped gate would read about 4464.
    PlayUntil(Measure + 70000);
    Play(64, 0);
    PlayUntil(Measure + 70100);
    player->Pause();
    ASSERT_TRUE(take->Finish());
    const EventList& events = song.Events(3);
    const Event* note = nullptr;
    for (int32_t i = 0; i < events.Count(); ++i)
        if (events.Get(i)->kind == 64)
            note = events.Get(i);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->gate, 0xFFFF) << "held about 70,000 ticks: the 16-bit gate holds at its end, it does not wrap";
}

TEST_F(RecordingTakeTest, TheEngineMovedBackDuringATakeLosesNothing)
{
    RecordingTake::Settings s;
    s.track = 2;
    s.replace = true;
    s.hasStart = true;
    s.start = Position(6, 0);
    take->Begin(s);
    clock.WarmUp();
    PlayUntil(6 * Measure + 500);
    Play(70, 100);
    Play(70, 0);
    // A track window locates the engine back to 3:0 while the take runs.
    player->PlayAtHS(3, 0);
    clock.WarmUp();
    PlayUntil(3 * Measure + 200);
    Play(71, 100);
    Play(71, 0);
    PlayUntil(3 * Measure + 400);
    player->Pause();
    ASSERT_NO_THROW(take->Finish());
    auto notes = Notes();
    // The notes arrived out of time order, so the merge has to sort them into the track.
    EXPECT_TRUE(std::is_sorted(notes.begin(), notes.end(), [](auto a, auto b) { return a.first < b.first; }));
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 70; }), 1);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto n) { return n.second == 71; }), 1);
    undo->Undo();
    EXPECT_EQ(Notes().size(), 12u);
}
