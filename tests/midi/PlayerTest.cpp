#include "midi/Player.h"
#include "PlayerWhiteBox.h"
#include "RecordingDevice.h"
#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "midi/MIDIOut.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using Kind = RecordingOut::Kind;
using Bytes = std::vector<uint8_t>;

namespace {
using EngineTest::Control;
using EngineTest::Note;

Event Exclusive(uint32_t time, const Bytes& bytes, uint16_t gate = 0, uint16_t value = 0)
{
    Event e(EVENT_EXCLUSIVE, 0, time, gate, value);
    e.SetData(bytes);
    return e;
}

// A module table with a few virtual controls, in memory.
void AddTestModule(MemoryFileSource& files)
{
    files.Add("mod/test.mtb", "[35]\ndescription=test\nvcontrol=ctl.txt\n");
    files.Add("mod/ctl.txt",
        "[1]\nname=Modulation\nvalue=5\n"
        "[7]\nname=Volume\nvalue=100\nvalue_min=0\nvalue_max=101\n"
        "[150]\nname=Channel Pressure\ndata=_D0 _P1\n"
        "[155]\nname=Tempo\nvalue=120\ndata=_B0 0x50 _P1\n"
        "[200]\nname=Nrpn\nvalue_min=10\nvalue_max=12\ndata=_NRPNA(1, 2) _B0 6 _P1\n");
}

// The engine on a small song, driven by hand: the clock and the timer calls
// come from the test, everything sent is recorded.
struct PlayerTest : ::testing::Test {
    VDLFile song;
    RecordingOut out;
    ManualTimeSource clock;
    MessageQueue window;
    MessageQueue ended;
    MemoryFileSource files;
    ModuleManager modules {&files};
    std::unique_ptr<PlayerWhiteBox> player;

    void SetUp() override
    {
        AddTestModule(files);
        modules.LoadModules("mod");
        song.NewSong();
        song.header.trackCount = 4;
        for (int i = 0; i < 4; ++i) {
            SetEvents(i, {}, 0);
            song.tracks[static_cast<size_t>(i)].channel = static_cast<uint8_t>(i == 0 ? 0 : i - 1);
            song.tracks[static_cast<size_t>(i)].module = 35;
        }
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {&window, &modules, nullptr}, &out, &clock);
        player->endNotify = &ended;
    }

    // Replace a track's events; its EVENT_END goes to endTime.
    void SetEvents(int track, const std::vector<Event>& events, uint32_t endTime)
    {
        EngineTest::SetEvents(song, track, events, endTime);
    }

    void Attach()
    {
        player->SetSong(&song);
        out.Clear();
        Drain(window);
    }
    static std::vector<MessageQueue::Message> Drain(MessageQueue& queue) { return EngineTest::Drain(queue); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            player->ProcessTick();
    }
    // Resume, then the warm-up: the first tick has been played.
    void Start()
    {
        player->Resume();
        clock.WarmUp();
    }
};

bool HasShort(const std::vector<RecordingOut::Message>& messages, const Bytes& bytes)
{
    for (const auto& m : messages)
        if (m.kind == Kind::Short && m.bytes == bytes)
            return true;
    return false;
}
} // namespace

// ---- time ---------------------------------------------------------------------

TEST_F(PlayerTest, ConstructionDefaults)
{
    PlayerWhiteBox fresh;
    EXPECT_EQ(fresh.tempo, 120);
    EXPECT_EQ(fresh.usPerTick, 5);
    EXPECT_EQ(fresh.timerPeriod, 3u);
    EXPECT_EQ(fresh.tempoScale, 256u);
    EXPECT_EQ(fresh.speed, 1u);
    EXPECT_TRUE(fresh.metronome);
    EXPECT_EQ(fresh.recordTrack, -1);
    EXPECT_FALSE(fresh.playing);
    EXPECT_FALSE(fresh.quiet);
    for (const auto& state : fresh.trackStates)
        EXPECT_FALSE(state.muted);
    fresh.Resume(); // no song: nothing happens
    EXPECT_FALSE(fresh.playing);
}

TEST_F(PlayerTest, ElapsedBetweenWraps)
{
    EXPECT_EQ(Player::ElapsedBetween(10, 25), 15u);
    EXPECT_EQ(Player::ElapsedBetween(7, 7), 0u);
    // One less than the modular difference across the wrap.
    EXPECT_EQ(Player::ElapsedBetween(0xFFFFFFF0u, 0x10u), 0x1Fu);
}

TEST_F(PlayerTest, OneTickIs1041MicrosecondsAndACallPlaysTwoOrThreeTicks)
{
    SetEvents(1, {}, 1000000);
    Attach();
    EXPECT_EQ(player->usPerTick, 1041);
    Start();
    EXPECT_EQ(player->now, 1); // the fifth call restarted the time base and played tick 0
    std::vector<int> perCall;
    for (int call = 0; call < 30; ++call) {
        const int before = player->now;
        clock.Advance(3);
        perCall.push_back(player->now - before);
    }
    for (int n : perCall) {
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 3);
    }
}

TEST_F(PlayerTest, WarmupSkipsFourCallsAndThenPlaysAtOnce)
{
    SetEvents(1, {Note(60, 0, 10)}, 1000000);
    Attach();
    player->Resume();
    EXPECT_EQ(clock.starts, 1);
    EXPECT_EQ(clock.period, 3u);
    for (int i = 0; i < 4; ++i) {
        clock.nowMs += 3;
        clock.Fire();
    }
    EXPECT_TRUE(out.Played().empty());
    clock.nowMs += 500; // time spent before the fifth call does not count
    clock.Fire();
    ASSERT_EQ(out.Played().size(), 1u);
    EXPECT_EQ(player->now, 1);
}

// The song time of N ticks must be N × 60000000 / (bpm × resolution) µs within
// one tick at any length: the truncated usPerTick alone runs fast and drifts.
TEST_F(PlayerTest, LongPlaybackDoesNotDriftAgainstTheClock)
{
    struct Case {
        int bpm;
        uint16_t resolution;
        uint32_t scale;
        uint32_t speed;
    };
    const Case cases[] = {{120, 480, 256, 1}, {97, 480, 256, 1}, {133, 96, 256, 1}, {250, 24, 256, 1},
        {120, 480, 200, 1}, {120, 480, 128, 1}, {140, 480, 256, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bpm " + std::to_string(c.bpm) + " resolution " + std::to_string(c.resolution) + " scale "
            + std::to_string(c.scale) + " speed " + std::to_string(c.speed));
        song.header.resolution = c.resolution;
        SetEvents(0, {Control(CC_TEMPO, 0, static_cast<uint16_t>(c.bpm))}, 0x40000000);
        Attach();
        player->Resume();
        player->tempoScale = c.scale;
        clock.WarmUp();
        player->speed = c.speed;              // Resume resets it; the key sets it while playing
        const int calls = 20 * 60 * 1000 / 3; // twenty minutes of wall time
        for (int i = 0; i < calls; ++i)
            clock.Advance(3);
        const double wallUs = calls * 3000.0 * c.speed * c.scale / 256.0;
        const double tickUs = 60000000.0 / (c.bpm * c.resolution);
        // Tick 0 plays at time 0, so floor(wall / tick) + 1 ticks have played.
        const double expected = std::floor(wallUs / tickUs) + 1;
        EXPECT_NEAR(player->now, expected, 1.0);
        player->Pause();
    }
}

TEST_F(PlayerTest, TempoScaleAndSpeedScaleTheWallTime)
{
    SetEvents(1, {}, 1000000);
    const struct {
        uint32_t scale, speed;
        double factor;
    } cases[] = {{256, 1, 1.0}, {128, 1, 0.5}, {256, 4, 4.0}};
    for (const auto& c : cases) {
        Attach();
        Start();
        player->tempoScale = c.scale;
        player->speed = c.speed;
        const int before = player->now;
        for (int i = 0; i < 1000; ++i)
            clock.Advance(3);
        // 3 s of wall time at 1041.67 µs per tick.
        EXPECT_NEAR(player->now - before, 3000000.0 * c.factor / (60000000.0 / (120 * 480)), 2.0);
        player->Pause();
        player->tempoScale = 256;
    }
}

// An input time stamp maps onto the tick that was heard then: the tick line of
// the timer's passes (tempo scale and fast-forward included), one output
// latency earlier; ticks already played and ticks still to come alike.
TEST_F(PlayerTest, TickAtUsReadsTheTickHeardAtAStamp)
{
    SetEvents(1, {}, 1000000);
    const struct {
        uint32_t scale, speed;
        int64_t latencyUs;
    } cases[] = {{256, 1, 0}, {256, 1, 5833}, {128, 1, 0}, {200, 1, 9000}, {256, 4, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " speed " + std::to_string(c.speed) + " latency "
            + std::to_string(c.latencyUs));
        Attach();
        player->SetOutputLatency(c.latencyUs);
        player->Resume();
        player->tempoScale = c.scale;
        clock.WarmUp();
        player->speed = c.speed;
        // Tick 0 was due at the warm-up's call; each lasts this long on the wall.
        const double startUs = clock.nowMs * 1000.0;
        const double tickUs = 60000000.0 / (120 * 480) * 256.0 / c.scale / c.speed;
        for (int i = 0; i < 200; ++i)
            clock.Advance(3);
        const int now = player->now;
        for (int tick : {now - 40, now - 3, now - 1, now, now + 2}) {
            for (double within : {0.1, 0.9}) {
                const auto stamp = static_cast<int64_t>(startUs + (tick + within) * tickUs) + c.latencyUs;
                EXPECT_EQ(player->TickAtUs(stamp), tick) << "tick " << tick << " + " << within;
            }
        }
        // Far from the engine's time (another clock), or after a jump: the current tick.
        EXPECT_EQ(player->TickAtUs(static_cast<int64_t>(startUs) + 5000000), now);
        player->Locate(Position(3, 0));
        EXPECT_EQ(player->TickAtUs(static_cast<int64_t>(startUs + now * tickUs)), player->now);
        player->Pause();
        player->tempoScale = 256;
    }
}

TEST_F(PlayerTest, SetTempoTruncatesAndFallsBack)
{
    Attach();
    player->SetTempo(120);
    EXPECT_EQ(player->usPerTick, 1041);
    player->SetTempo(0);
    EXPECT_EQ(player->usPerTick, 5);
    EXPECT_EQ(player->tempo, 120); // unchanged by the fallback
    song.header.resolution = 0;
    player->SetTempo(100);
    EXPECT_EQ(player->usPerTick, 5);
    PlayerWhiteBox detached;
    detached.SetTempo(100);
    EXPECT_EQ(detached.usPerTick, 5);
}

// ---- notes ------------------------------------------------------------------------

TEST_F(PlayerTest, NoteGatesAndVelocityZero)
{
    SetEvents(1, {Note(60, 0, 0), Note(62, 2, 3, 0)}, 1000);
    Attach();
    Ticks(1);
    EXPECT_EQ(player->trackStates[1].activeNotes, 1);
    Ticks(1); // the gate-0 note is released on the next tick
    Ticks(4);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].bytes, (Bytes {0x90, 60, 100}));
    EXPECT_EQ(played[0].tick, 0);
    EXPECT_EQ(played[1].bytes, (Bytes {0x90, 60, 0}));
    EXPECT_EQ(played[1].tick, 1);
    // Velocity 0 is sent as it is, and holds its slot until its gate ends.
    EXPECT_EQ(played[2].bytes, (Bytes {0x90, 62, 0}));
    EXPECT_EQ(played[2].tick, 2);
    EXPECT_EQ(played[3].bytes, (Bytes {0x90, 62, 0}));
    EXPECT_EQ(played[3].tick, 5);
    EXPECT_EQ(player->trackStates[1].activeNotes, 0);
    EXPECT_EQ(player->trackStates[1].noteCount[62], 0);
}

TEST_F(PlayerTest, KeyAndVelocityShifts)
{
    struct Case {
        int8_t keyShift, velocityShift;
        int key, velocity;
        bool sent;
        int sentKey, sentVelocity;
    };
    const Case cases[] = {
        {-1, -1, 60, 100, true, 60, 100}, // 0xFF: unshifted
        {0, 20, 60, 120, true, 60, 127},  // clamped
        {12, -30, 60, 20, true, 72, 0},   // clamped at 0
        {5, 0, 125, 100, false, 0, 0},    // key above 127: dropped
        {-2, 0, 1, 100, false, 0, 0},     // key below 0: dropped
        {0, 0, 60, 200, true, 60, 0},     // velocity byte read as signed: -56
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << int(c.keyShift));
        song.tracks[1].keyShift = c.keyShift;
        song.tracks[1].velocityShift = c.velocityShift;
        SetEvents(1, {Note(c.key, 0, 10, static_cast<uint16_t>(c.velocity))}, 100);
        Attach();
        Ticks(1);
        const auto played = out.Played();
        if (c.sent) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(
                played[0].bytes, (Bytes {0x90, static_cast<uint8_t>(c.sentKey), static_cast<uint8_t>(c.sentVelocity)}));
            EXPECT_EQ(player->trackStates[1].activeNotes, 1);
        } else {
            EXPECT_TRUE(played.empty());
            EXPECT_EQ(player->trackStates[1].activeNotes, 0);
        }
    }
}

TEST_F(PlayerTest, HeldNotesBeyondTheSlotsAreDroppedAndCounted)
{
    // Sustained arpeggios hold hundreds of notes per track; one more than the
    // slots is dropped, leaves no slot behind and is counted.
    std::vector<Event> notes;
    for (int i = 0; i <= Player::NoteSlots; ++i)
        notes.push_back(Note(i % 128, 0, 100));
    SetEvents(1, notes, 1000);
    Attach();
    Ticks(1);
    EXPECT_EQ(out.Played().size(), static_cast<size_t>(Player::NoteSlots));
    EXPECT_EQ(player->trackStates[1].activeNotes, Player::NoteSlots);
    EXPECT_EQ(player->DroppedNotes(), 1u);
    Ticks(100);
    EXPECT_EQ(player->trackStates[1].activeNotes, 0);
    EXPECT_EQ(player->trackStates[1].slotsUsed, 0);
    EXPECT_EQ(out.Played().size(), 2u * Player::NoteSlots); // every note played is released
    EXPECT_EQ(player->trackStates[1].noteCount, (std::array<int32_t, 128> {}));
}

// Releases: a note is released on the channel and port it started on, in the
// order of its start among notes due at the same tick.
TEST_F(PlayerTest, ReleaseCases)
{
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<Bytes> played; // note messages in order
        std::vector<int> ports;
    } cases[] = {
        {"a channel switch while the note sounds", {Note(60, 0, 10), Event(EVENT_CHANNEL, 0, 5, 1, 5), Note(62, 6, 2)},
            {{0x90, 60, 100}, {0x95, 62, 100}, {0x95, 62, 0}, {0x90, 60, 0}}, {0, 1, 1, 0}},
        {"the channel switched off while the note sounds", {Note(60, 0, 10), Event(EVENT_CHANNEL, 0, 5, 0, 255)},
            {{0x90, 60, 100}, {0x90, 60, 0}}, {0, 0}},
        {"a held key struck again is released in start order",
            {Note(60, 0, 10, 90), Note(60, 4, 6, 80), Event(EVENT_CHANNEL, 0, 5, 0, 3), Note(60, 6, 4, 70)},
            {{0x90, 60, 90}, {0x90, 60, 80}, {0x93, 60, 70}, {0x90, 60, 0}, {0x90, 60, 0}, {0x93, 60, 0}},
            {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEvents(1, c.events, 100);
        Attach();
        Ticks(20);
        std::vector<Bytes> played;
        std::vector<int> ports;
        for (const auto& m : out.Played())
            if ((m.bytes[0] & 0xF0) == 0x90) {
                played.push_back(m.bytes);
                ports.push_back(m.port);
            }
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(player->trackStates[1].activeNotes, 0);
    }
}

// Render (the export's pass): what reaches the output per case.
TEST_F(PlayerTest, RenderCases)
{
    using Message = RecordingOut::Message;
    const auto ticksOf = [](const std::vector<Message>& all, Kind kind, int type = -1) {
        std::vector<int32_t> ticks;
        for (const auto& m : all)
            if (m.kind == kind && m.track == 0 && (type < 0 || m.value == type))
                ticks.push_back(m.tick);
        return ticks;
    };
    const int32_t measure = 1920;

    // Conductor entries between two tempo events: each at the start of its
    // measure, in order with the tempo events.
    song.conductor.Clear();
    for (uint16_t m : {0, 5, 8}) {
        TimeSignature entry;
        entry.measure = m;
        entry.numerator = m == 5 ? 3 : 4;
        song.conductor.Set(entry);
    }
    const int32_t at10 = 5 * measure + 3 * 1440 + 2 * measure; // 5 measures of 4/4, 3 of 3/4, 2 of 4/4
    SetEvents(0, {Control(CC_TEMPO, 0, 100), Control(CC_TEMPO, static_cast<uint32_t>(at10), 90)}, at10 + 10);
    SetEvents(1, {Note(60, 0, 10)}, 20);
    Attach();
    player->Render();
    auto all = out.Take();
    EXPECT_FALSE(out.WentBackwards());
    EXPECT_EQ(ticksOf(all, Kind::Meta, 6), (std::vector<int32_t> {0, 5 * measure, 5 * measure + 3 * 1440}));
    EXPECT_EQ(ticksOf(all, Kind::TimeSignature).size(), 3u);
    EXPECT_EQ(ticksOf(all, Kind::Tempo), (std::vector<int32_t> {0, at10}));

    // A note that ends past the last tick the engine counts: released there.
    const uint32_t late = INT32_MAX - 10;
    SetEvents(1, {Note(60, late, 1000)}, late + 5);
    SetEvents(0, {}, 0);
    Attach();
    out.Reset();
    player->Render();
    all = out.Take();
    EXPECT_FALSE(out.WentBackwards());
    std::vector<std::pair<int, int32_t>> notes; // velocity, tick
    for (const auto& m : all)
        if (m.kind == Kind::Short && m.track == 1 && (m.bytes[0] & 0xF0) == 0x90)
            notes.emplace_back(m.bytes[2], m.tick);
    EXPECT_EQ(notes, (std::vector<std::pair<int, int32_t>> {{100, int32_t(late)}, {0, INT32_MAX}}));

    // More notes held than the playback slots: render keeps every one.
    std::vector<Event> held;
    for (int i = 0; i < Player::NoteSlots + 300; ++i)
        held.push_back(Note(i % 128, static_cast<uint32_t>(i), 5000));
    SetEvents(1, held, 2000);
    Attach();
    out.Reset();
    player->Render();
    all = out.Take();
    int on = 0, off = 0;
    for (const auto& m : all)
        if (m.kind == Kind::Short && m.track == 1 && (m.bytes[0] & 0xF0) == 0x90)
            ++(m.bytes[2] ? on : off);
    EXPECT_EQ(on, Player::NoteSlots + 300);
    EXPECT_EQ(off, Player::NoteSlots + 300);
    EXPECT_EQ(player->DroppedNotes(), 0u);
}

// Ends of the ranges: the tick counter, the measure counter.
TEST_F(PlayerTest, OverflowCases)
{
    // A note whose release lies past the last tick: released at the last tick,
    // not at a wrapped time before its start.
    const uint32_t late = INT32_MAX - 3;
    SetEvents(1, {Note(60, late, 500)}, late + 2);
    Attach();
    player->Locate(song.conductor.TicksToPosition(late));
    ASSERT_EQ(player->now, static_cast<int32_t>(late));
    Ticks(10);
    std::vector<std::pair<int, int32_t>> notes; // velocity, tick
    for (const auto& m : out.Played())
        if ((m.bytes[0] & 0xF0) == 0x90)
            notes.emplace_back(m.bytes[2], m.tick);
    EXPECT_EQ(notes, (std::vector<std::pair<int, int32_t>> {{100, int32_t(late)}, {0, INT32_MAX}}));
    EXPECT_EQ(player->now, INT32_MAX); // the tick counter saturates

    // The play position saturates in the last measure, so a stop position
    // there is reached.
    const uint32_t end = 65535u * 1920u + 6000u;
    SetEvents(1, {}, end);
    Attach();
    player->PlayAtHS(65535, 1900);
    player->PlayTo(65535, 1950);
    for (int i = 0; i < 200 && player->playing; ++i)
        player->ProcessTick();
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->position, Position(65535, 1950));
    EXPECT_EQ(player->now, 65535 * 1920 + 1950);
}

// The timer thread and the user interface at once (run under ThreadSanitizer
// too): mute and the monitor's control steps while notes play.
struct PlayerThreadTest : PlayerTest {
    // An output that takes its time over every note-on, so a store between
    // reading the mute flag and sending the note would show.
    struct SlowNoteOut : RecordingOut {
        void ShortMsg(int track, int port, uint32_t message) override
        {
            if ((message & 0xF0) == 0x90 && (message >> 16 & 0x7F))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            RecordingOut::ShortMsg(track, port, message);
        }
    } slow;

    // The engine's farewell reset burst goes to `slow`, which goes first.
    void TearDown() override { player.reset(); }

    // Notes on every tick of track 2 (channel 1).
    void SetUpNotes()
    {
        std::vector<Event> notes;
        for (uint32_t t = 0; t < 20000; ++t)
            notes.push_back(Note(40 + static_cast<int>(t % 40), t, 2));
        SetEvents(2, notes, 20000);
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {nullptr, nullptr, nullptr}, &slow, &clock);
        player->SetSong(&song);
    }
    int32_t Now() const { return std::atomic_ref<int32_t>(player->now).load(); }
    // Ticks on a thread of its own until stopped. A short pause between two
    // passes, as the timer's calls have: a pass holds the pass lock (and the
    // slow output sleeps inside it), and a ticker that took the lock again at
    // once could starve the test's thread waiting for it on a loaded machine.
    template <typename WhileTicking>
    void Ticking(WhileTicking action)
    {
        std::atomic<bool> stop {false};
        std::thread ticker([&] {
            while (!stop.load() && player->ProcessTick())
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        });
        action();
        stop.store(true);
        ticker.join();
    }
};

TEST_F(PlayerThreadTest, NoNoteOnOfAMutedTrackFollowsItsAllSoundOff)
{
    SetUpNotes();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        player->SetMute(2, false);
        player->Locate(Position(0, 0));
        slow.Clear();
        Ticking([&] {
            while (Now() < 5 + round)
                std::this_thread::yield();
            player->SetMute(2, true);
            const int32_t muted = Now();
            while (Now() < muted + 20)
                std::this_thread::yield();
        });
        bool silenced = false;
        for (const auto& m : slow.All()) {
            if (m.track != 2 || m.kind != Kind::Short)
                continue;
            if (m.bytes == Bytes {0xB1, 120, 0})
                silenced = true;
            else if (silenced && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                ADD_FAILURE() << "note-on after the all sound off at tick " << m.tick;
        }
        EXPECT_TRUE(silenced);
    }
}

TEST_F(PlayerThreadTest, SustainStepsWhileNotesPlayLeaveNoStaleSustain)
{
    SetUpNotes();
    for (int i = 0; i < 63; ++i)
        player->IncControl(2, 64);
    // The pedal goes down and up while the timer thread sounds and releases
    // notes; the last step (pedal up) clears every sustain flag, and a flag
    // written back by a pass in between would stay set.
    Ticking([&] {
        for (int i = 0; i < 300; ++i) {
            player->IncControl(2, 64);
            player->DecControl(2, 64);
        }
    });
    EXPECT_EQ(player->trackStates[2].controls[64], 63);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(player->trackStates[2].noteFlags[static_cast<size_t>(key)] & Player::NoteSustained, 0) << key;
}

TEST_F(PlayerTest, CountersFollowModeAndSustain)
{
    song.tracks[2].mode = TRACK_RHYTHM;
    SetEvents(1, {Control(64, 0, 127), Note(60, 1, 5)}, 100);
    SetEvents(2, {Note(60, 1, 5)}, 100);
    Attach();
    Ticks(2);
    EXPECT_EQ(player->keyCount[60], 1); // only the Melody track counts
    EXPECT_EQ(player->trackStates[1].noteFlags[60], Player::NoteSounded | Player::NoteSustained);
    EXPECT_EQ(player->trackStates[2].noteFlags[60], Player::NoteSounded);
    player->SendControl(1, 64, 0, 0, true);
    EXPECT_EQ(player->trackStates[1].noteFlags[60], Player::NoteSounded);
    Ticks(5);
    EXPECT_EQ(player->keyCount[60], 0);
    EXPECT_EQ(player->trackStates[1].noteFlags[60], 0);
}

TEST_F(PlayerTest, TrackWithoutChannelSendsNothingButRuns)
{
    song.tracks[1].channel = 255;
    SetEvents(
        1, {Note(60, 0, 2), Control(7, 1, 90), Event(EVENT_PC, 0, 1, 0x0102, 5), Exclusive(1, {0xF0, 0x7E, 0xF7})}, 10);
    Attach();
    Ticks(3);
    EXPECT_TRUE(out.Played().empty());
    EXPECT_EQ(player->trackStates[1].next, 4);
    EXPECT_EQ(player->trackStates[1].controls[7], 90);
    EXPECT_EQ(player->trackStates[1].program, 5);
    // The note occupied its slot and was released.
    EXPECT_EQ(player->trackStates[1].noteCount[60], 0);
    EXPECT_EQ(player->trackStates[1].noteFlags[60] & Player::NoteSounded, 0);
}

// ---- controls, programs, exclusives -------------------------------------------------

TEST_F(PlayerTest, TempoControlOnTheConductorTrackAndAsAVirtualControl)
{
    SetEvents(0, {Control(CC_TEMPO, 0, 0), Control(CC_TEMPO, 1, 150)}, 100);
    SetEvents(3, {Control(CC_TEMPO, 0, 0x20)}, 100);
    Attach();
    player->SetTempo(60);
    Ticks(1);
    EXPECT_EQ(player->tempo, 120); // value 0 counts as 120
    const auto first = out.All();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].kind, Kind::Tempo);
    EXPECT_EQ(first[0].value, 500000);
    // Track 3: the module's control 155 (channel 2).
    EXPECT_EQ(out.Played().back().bytes, (Bytes {0xB2, 0x50, 0x20}));
    EXPECT_EQ(out.Played().back().kind, Kind::Long);
    Ticks(1);
    EXPECT_EQ(player->tempo, 150);
    EXPECT_EQ(player->usPerTick, 60000000 / 150 / 480);
}

TEST_F(PlayerTest, ProgramChangeWithBankWord)
{
    SetEvents(
        1, {Event(EVENT_PC, 0, 0, 0x0102, 7), Event(EVENT_PC, 0, 1, 0x80FF, 9), Event(EVENT_PC, 0, 2, 0xFFFF, 3)}, 10);
    Attach();
    Ticks(3);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 5u);
    EXPECT_EQ(played[0].bytes, (Bytes {0xB0, 0, 1}));
    EXPECT_EQ(played[1].bytes, (Bytes {0xB0, 32, 2}));
    EXPECT_EQ(played[2].bytes, (Bytes {0xC0, 7}));
    EXPECT_EQ(played[3].bytes, (Bytes {0xC0, 9}));
    EXPECT_EQ(played[4].bytes, (Bytes {0xC0, 3}));
    EXPECT_EQ(player->trackStates[1].program, 3);
    EXPECT_EQ(player->trackStates[1].controls[0], 1);
    EXPECT_EQ(player->trackStates[1].controls[32], 2);
}

TEST_F(PlayerTest, ControlsPitchBendAndVirtualControls)
{
    SetEvents(2,
        {Control(10, 0, 64), Control(CC_PITCH_BEND, 0, 8192 + 100), Control(150, 0, 77), Control(200, 0, 11),
            Control(240, 0, 5)},
        10);
    Attach();
    Ticks(1);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 4u); // control 240 has no data in the module
    EXPECT_EQ(played[0].bytes, (Bytes {0xB1, 10, 64}));
    EXPECT_EQ(played[1].bytes, (Bytes {0xE1, 100, 64}));
    EXPECT_EQ(played[2].bytes, (Bytes {0xD1, 77}));
    EXPECT_EQ(played[3].bytes, (Bytes {0xB1, 0x63, 1, 0xB1, 0x62, 2, 0xB1, 6, 11}));
    EXPECT_EQ(played[3].track, 2);
    EXPECT_EQ(player->trackStates[2].controls[240], 5);
}

TEST_F(PlayerTest, ControlValuesAboveSevenBitsNeverSetAStatusBit)
{
    SetEvents(1, {Control(7, 0, 200)}, 10);
    Attach();
    Ticks(1);
    ASSERT_EQ(out.Played().size(), 1u);
    EXPECT_EQ(out.Played()[0].bytes, (Bytes {0xB0, 7, 200 & 0x7F}));
}

TEST_F(PlayerTest, ShortExclusivesAreTemplatesLongOnesRawBytes)
{
    Bytes templated {0xF0, 0x41, 0xC1}; // _CH
    templated.resize(98, 0x00);
    templated.push_back(0xF7); // 99 bytes
    Bytes raw = templated;
    raw.insert(raw.end() - 1, 0x00); // 100 bytes
    SetEvents(3, {Exclusive(0, templated), Exclusive(1, raw)}, 10);
    Attach();
    Ticks(2);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bytes.size(), 99u);
    EXPECT_EQ(played[0].bytes[2], 0x02); // the track's channel
    EXPECT_EQ(played[1].bytes, raw);
}

TEST_F(PlayerTest, PluginBlocksSendTheirMessageTemplate)
{
    Event plugin(EVENT_PLUGIN, 0, 0, 0, 0x33);
    Bytes block(66, 0);
    block[64] = 3;
    block.insert(block.end(), {0xB0, 0x07, 0xD1, 0x55}); // one byte more than the count
    plugin.SetData(block);
    Event broken(EVENT_PLUGIN, 0, 1, 0, 0);
    Bytes short66(66, 0);
    short66[64] = 200; // count beyond the block: only what the block holds
    short66.push_back(0xF8);
    broken.SetData(short66);
    SetEvents(2, {plugin, broken}, 10);
    Attach();
    Ticks(2);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bytes, (Bytes {0xB1, 0x07, 0x33}));
    EXPECT_EQ(played[1].bytes, (Bytes {0xF8}));
}

TEST_F(PlayerTest, ChannelEventsSwitchPortAndChannel)
{
    SetEvents(
        1, {Event(EVENT_CHANNEL, 0, 0, 2, 5), Note(60, 0, 1), Event(EVENT_CHANNEL, 0, 1, 0, 255), Note(61, 1, 1)}, 10);
    Attach();
    Ticks(3);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bytes, (Bytes {0x95, 60, 100}));
    EXPECT_EQ(played[0].port, 2);
    // Releases come before the tick's events, so key 60 is released on channel
    // 5; key 61, played after "off", sends nothing.
    EXPECT_EQ(played[1].bytes, (Bytes {0x95, 60, 0}));
    EXPECT_EQ(played[1].tick, 1);
    EXPECT_EQ(player->trackStates[1].channel, 255);
    // Locate keeps the switched channel; only Restart takes the header's.
    player->Locate(Position(0, 0));
    EXPECT_EQ(player->trackStates[1].channel, 255);
    player->Restart(true);
    EXPECT_EQ(player->trackStates[1].channel, 0);
}

TEST_F(PlayerTest, TextsAndLyricsGoToTheOutput)
{
    Event text(EVENT_TEXT, 0, 0, 0, 0);
    text.SetData(Bytes {'h', 'i', 0});
    Event lyric(EVENT_LYRIC, 0, 0, 0, 0);
    lyric.SetData(Bytes {'l', 'a'}); // no NUL: the text stops at the block's end
    SetEvents(0, {text}, 10);
    SetEvents(1, {lyric}, 10);
    Attach();
    Ticks(1);
    const auto all = out.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, Kind::Text);
    EXPECT_EQ(all[0].track, 0);
    EXPECT_EQ(all[0].bytes, (Bytes {'h', 'i'}));
    EXPECT_EQ(all[1].bytes, (Bytes {'l', 'a'}));
}

TEST_F(PlayerTest, RecordTrackIsNotPlayedWhileRecording)
{
    SetEvents(1, {Note(60, 0, 1)}, 10);
    SetEvents(2, {Note(61, 0, 1)}, 10);
    Attach();
    player->recording = true;
    player->recordTrack = 1;
    player->metronome = false;
    Ticks(1);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].track, 2);
}

TEST_F(PlayerTest, MetronomeClicksOnlyWhileRecording)
{
    SetEvents(1, {}, 100000);
    Attach();
    Ticks(2000);
    EXPECT_TRUE(out.Played().empty());
    player->Restart(true);
    out.Clear();
    player->recording = true;
    Ticks(1921); // measure 0 and the downbeat of measure 1
    std::vector<RecordingOut::Message> clicks = out.Played();
    ASSERT_EQ(clicks.size(), 4u + 3 * 2 + 4u);
    EXPECT_EQ(clicks[0].bytes, (Bytes {0x99, 22, 110}));
    EXPECT_EQ(clicks[1].bytes, (Bytes {0x99, 21, 110}));
    EXPECT_EQ(clicks[2].bytes, (Bytes {0x99, 22, 0}));
    EXPECT_EQ(clicks[3].bytes, (Bytes {0x99, 21, 0}));
    EXPECT_EQ(clicks[4].bytes, (Bytes {0x99, 21, 110}));
    EXPECT_EQ(clicks[5].bytes, (Bytes {0x99, 21, 0}));
    for (const auto& c : clicks) {
        EXPECT_EQ(c.track, -1);
        EXPECT_EQ(c.port, 0);
    }
    player->recording = false;
}

// ---- positioning --------------------------------------------------------------------

TEST_F(PlayerTest, SilenceAllIsTheResetBurst)
{
    Attach();
    player->SilenceAll();
    const auto all = out.All();
    ASSERT_EQ(all.size(), 4u * 16 * 3);
    size_t i = 0;
    for (int port = 0; port < 4; ++port)
        for (int channel = 0; channel < 16; ++channel)
            for (uint8_t control : {64, 120, 123}) {
                EXPECT_EQ(all[i].port, port);
                EXPECT_EQ(all[i].track, 1);
                EXPECT_EQ(all[i].bytes, (Bytes {static_cast<uint8_t>(0xB0 | channel), control, 0}));
                ++i;
            }
}

TEST_F(PlayerTest, LocateChasesOnlyTheTempoOfTheConductorTrack)
{
    SetEvents(0, {Control(CC_TEMPO, 0, 100), Control(CC_TEMPO, 1920, 140), Control(CC_TEMPO, 4000, 90)}, 8000);
    SetEvents(
        1, {Event(EVENT_PC, 0, 0, 0xFFFF, 5), Note(60, 1900, 1000), Control(7, 1950, 3), Note(62, 3840, 10)}, 8000);
    SetEvents(2, {Control(CC_TEMPO, 100, 50)}, 8000);
    Attach();
    player->Locate(Position(2, 0)); // tick 3840
    EXPECT_EQ(player->now, 3840);
    EXPECT_EQ(player->tempo, 140);
    EXPECT_EQ(player->trackStates[1].next, 3);
    const auto all = out.All();
    ASSERT_EQ(all.size(), 192u); // the reset burst, nothing else
    EXPECT_EQ(player->trackStates[1].program, 0);
    EXPECT_EQ(player->trackStates[1].controls[7], 100); // the module's initial value
    out.Clear();
    Ticks(1);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].bytes, (Bytes {0x90, 62, 100}));
    // UM_PLAYED (-1, 0) after Locate.
    const auto posted = Drain(window);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].message, UM_PLAYED);
    EXPECT_EQ(static_cast<intptr_t>(posted[0].wParam), -1);
}

TEST_F(PlayerTest, LocatePastTheEndOfATrackEndsIt)
{
    SetEvents(1, {Note(60, 0, 10)}, 100);
    SetEvents(2, {Note(60, 0, 10)}, 100000);
    Attach();
    player->Locate(Position(10, 0));
    EXPECT_TRUE(player->trackStates[1].ended);
    EXPECT_EQ(player->trackStates[1].next, song.Events(1).Count());
    EXPECT_FALSE(player->trackStates[2].ended);
}

TEST_F(PlayerTest, RestartTakesTheHeadersAndTheModuleValues)
{
    song.tracks[2].port = 3;
    song.tracks[2].channel = 9;
    song.tracks[2].stepShift = -5;
    Attach();
    EXPECT_TRUE(player->prepared);
    EXPECT_EQ(player->trackCount, 4);
    EXPECT_EQ(player->trackStates[2].port, 3);
    EXPECT_EQ(player->trackStates[2].channel, 9);
    EXPECT_EQ(player->trackStates[2].offset, -5);
    EXPECT_EQ(player->trackStates[2].controls[1], 5);
    EXPECT_EQ(player->trackStates[2].controls[7], 100);
    EXPECT_EQ(player->trackStates[2].controls[155], 120);
    EXPECT_NE(player->trackStates[2].module, nullptr);
    EXPECT_EQ(player->usPerTick, 1041);
    // Without force nothing happens while prepared.
    song.tracks[2].channel = 4;
    player->Restart(false);
    EXPECT_EQ(player->trackStates[2].channel, 9);
    player->prepared = false;
    player->Restart(false);
    EXPECT_EQ(player->trackStates[2].channel, 4);
    player->quiet = true;
    Drain(window);
    player->Restart(true);
    EXPECT_TRUE(Drain(window).empty());
}

TEST_F(PlayerTest, StepShiftMovesEventsInTime)
{
    song.tracks[1].stepShift = 3;
    song.tracks[2].stepShift = -3;
    SetEvents(1, {Note(60, 0, 1)}, 100);
    SetEvents(2, {Note(61, 5, 1)}, 100);
    Attach();
    Ticks(6);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].bytes, (Bytes {0x91, 61, 100}));
    EXPECT_EQ(played[0].tick, 2);
    // Tick 3: track 1 before track 2.
    EXPECT_EQ(played[1].bytes, (Bytes {0x90, 60, 100}));
    EXPECT_EQ(played[1].tick, 3);
    EXPECT_EQ(played[2].bytes, (Bytes {0x91, 61, 0}));
    EXPECT_EQ(played[2].tick, 3);
    EXPECT_EQ(played[3].bytes, (Bytes {0x90, 60, 0}));
    EXPECT_EQ(played[3].tick, 4);
}

TEST_F(PlayerTest, PlayedNotificationsAndEndOfSong)
{
    SetEvents(1, {Note(60, 0, 2)}, 4);
    SetEvents(2, {}, 0);
    Attach();
    Start();
    // Tick 0: every track played something (the empty ones their end).
    auto posted = Drain(window);
    ASSERT_EQ(posted.size(), 4u);
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].message, UM_PLAYED);
        EXPECT_EQ(posted[i].wParam, i);
        EXPECT_EQ(posted[i].lParam, 0);
    }
    clock.Advance(3); // ticks 1 and 2: the note is released at 2
    posted = Drain(window);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    for (int i = 0; i < 5 && player->playing; ++i)
        clock.Advance(3);
    EXPECT_FALSE(player->playing);
    EXPECT_FALSE(player->timerRunning);
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(player->now, 4); // stopped on the tick at which everything had ended, without advancing
    const auto end = Drain(ended);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].message, UM_PLAYED);
    EXPECT_EQ(end[0].wParam, 0u);
    EXPECT_TRUE(player->trackStates[1].changed);
}

TEST_F(PlayerTest, RefreshRelocatesAtTheSameTickAndKeepsPlaying)
{
    SetEvents(1, {Note(60, 0, 1)}, 100000);
    Attach();
    Start();
    for (int i = 0; i < 100; ++i)
        clock.Advance(3);
    const int32_t at = player->now;
    SetEvents(1, {Note(60, 0, 1), Note(64, static_cast<uint32_t>(at + 1), 1)}, 100000);
    out.Clear();
    player->Refresh();
    EXPECT_EQ(player->now, at);
    EXPECT_TRUE(player->playing);
    EXPECT_TRUE(clock.running);
    EXPECT_EQ(clock.starts, 2);
    clock.WarmUp();
    clock.Advance(3);
    EXPECT_TRUE(HasShort(out.Played(), {0x90, 64, 100}));
}

TEST_F(PlayerTest, ConductorTrackEventsNeverReachADevice)
{
    auto log = std::make_shared<RecordingDevice::Log>();
    std::vector<std::unique_ptr<MidiOutputDevice>> devices;
    devices.push_back(std::make_unique<RecordingDevice>(log));
    MIDIOut device(std::move(devices));
    PlayerWhiteBox live(PlayerApplication {}, &device, &clock);
    SetEvents(0, {Control(7, 0, 1), Exclusive(0, {0xF0, 0x01, 0xF7})}, 10);
    SetEvents(1, {Control(7, 0, 2)}, 10);
    live.SetSong(&song);
    log->messages.clear();
    live.ProcessTick();
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0], (Bytes {0xB0, 7, 2}));
}

// ---- the play monitor's steps ---------------------------------------------------------

TEST_F(PlayerTest, ControlAndProgramStepsStayInRange)
{
    Attach();
    // Control 7 of the module: raw range 0-101, initial 100.
    player->IncControl(1, 7);
    player->IncControl(1, 7); // 102 is out of range
    EXPECT_EQ(player->trackStates[1].controls[7], 101);
    player->DecControl(3, 200); // 0 - 1 below the range 10-12: no step
    EXPECT_EQ(player->trackStates[3].controls[200], 0);
    player->trackStates[1].program = 9;
    player->IncControl(1, 0); // bank select: the program follows
    player->trackStates[1].program = 127;
    player->IncProgram(1);
    EXPECT_EQ(player->trackStates[1].program, 127);
    player->DecProgram(1);
    EXPECT_EQ(player->trackStates[1].program, 126);
    const auto played = out.Played();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].bytes, (Bytes {0xB0, 7, 101}));
    EXPECT_EQ(played[1].bytes, (Bytes {0xB0, 0, 1}));
    EXPECT_EQ(played[2].bytes, (Bytes {0xC0, 9}));
    EXPECT_EQ(played[3].bytes, (Bytes {0xC0, 126}));
}
