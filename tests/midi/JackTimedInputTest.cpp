// The input port of the program's own JACK client: messages carry the time
// of the frame they were sent at, and a take records each note on the tick
// that was heard when it was played, against a private JACK server.
#include "JackFrameReceiver.h"
#include "JackServerFixture.h"
#include "RecordingOut.h"
#include "base/Clock.h"
#include "base/MessageQueue.h"
#include "midi/JackClient.h"
#include "midi/MIDIOut.h"
#include "midi/MidiIn2.h"
#include "midi/MidiPorts.h"
#include "midi/Player.h"
#include "midi/RecordingTake.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <cmath>
#include <map>

namespace {

using Bytes = std::vector<unsigned char>;

class NoReports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override { ADD_FAILURE() << text; }
};

// An input that keeps every short message with the time stamp it came with.
class StampedInput : public MidiIn {
public:
    struct Received {
        uint32_t message;
        int64_t stampUs;
    };
    explicit StampedInput(const MidiInOptions& options) : MidiIn(options) {}
    ~StampedInput() override { Shutdown(); }

    void OnShortMsg(uint32_t message, int64_t stampUs) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back({message, stampUs});
        }
        arrived.notify_all();
    }
    std::vector<Received> WaitFor(size_t count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> guard(mutex);
        arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return received.size() >= count; });
        return received;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        received.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Received> received;
};

MidiInOptions InputFrom(const JackFrameSender& sender, const std::string& clientName)
{
    MidiInOptions options;
    options.api = "jack";
    options.device = {sender.DeviceIndex(), sender.DeviceName()};
    options.clientName = clientName;
    return options;
}

int64_t NowUs() { return static_cast<int64_t>(Clock::NowUs()); }

// The full name of the port named `port` of the client whose name starts with `client`.
std::string PortOf(const std::vector<std::string>& names, const std::string& client, const std::string& port)
{
    const int index = FindJackPort(names, client, port);
    return index < 0 ? std::string() : names[static_cast<size_t>(index)];
}

} // namespace

class JackTimedInputTest : public JackTest {};

// Messages written at scattered frames of several cycles (several in one
// cycle, one at a cycle's first frame) come with the time of their frame.
TEST_F(JackTimedInputTest, EachMessageCarriesTheTimeOfTheFrameItWasSentAt)
{
    JackFrameSender sender;
    ASSERT_GE(sender.DeviceIndex(), 0);
    StampedInput input(InputFrom(sender, UniqueClientName("vardel stamped in")));
    ASSERT_TRUE(input.IsOpen());
    input.Start();
    ASSERT_TRUE(WaitUntilConnected(
        [&] {
            sender.SendAt(NowUs(), {0x8F, 126, 0});
        },
        [&](int ms) { return !input.WaitFor(1, ms).empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // probes still on their way
    input.Clear();
    sender.Clear();

    const int64_t first = NowUs() + 100000;
    std::vector<int64_t> offsets;
    for (int k = 0; k < 24; ++k)
        offsets.push_back(k * 731 + (k % 5) * 97 + (k % 3 == 0 ? 0 : 311));
    std::sort(offsets.begin(), offsets.end());
    for (size_t k = 0; k < offsets.size(); ++k)
        sender.SendAt(first + offsets[k], {0x90, static_cast<unsigned char>(40 + k), 100});
    const auto sent = sender.WaitSent(offsets.size());
    const auto received = input.WaitFor(offsets.size());
    ASSERT_EQ(sent.size(), offsets.size());
    ASSERT_EQ(received.size(), offsets.size());
    for (size_t k = 0; k < sent.size(); ++k) {
        SCOPED_TRACE("message " + std::to_string(k));
        EXPECT_EQ(received[k].message, 0x90u | (40u + k) << 8 | 100u << 16) << "in order";
        EXPECT_LE(std::abs(received[k].stampUs - sent[k].monotonicUs), std::llround(sender.FrameUs()))
            << "within one frame of the frame it was written at";
    }
}

// The output and the input of the program are one JACK client, and the input
// keeps working while the output is opened again.
TEST_F(JackTimedInputTest, OutputAndInputShareOneClient)
{
    JackFrameSender sender;
    JackFrameReceiver receiver;
    const std::string name = UniqueClientName("vardel one client");
    MessageQueue window;
    NoReports reports;
    std::unique_ptr<MidiIn2> input = MidiPorts::OpenMidiIn(&window, InputFrom(sender, name), -1, &reports);
    ASSERT_TRUE(input->IsOpen());
    const auto openOutput = [&] {
        MidiOutOptions options;
        options.api = "jack";
        options.clientName = name;
        options.ports = {{receiver.DeviceIndex(), ""}};
        return std::make_unique<MIDIOut>(options);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("output opened " + std::to_string(round + 1) + " times");
        std::unique_ptr<MIDIOut> output = openOutput();
        ASSERT_TRUE(output->IsOpen(0));
        const std::string out = PortOf(JackPortNames(false), name, "Port A");
        const std::string in = PortOf(JackPortNames(true), name, JackClient::InputPortName);
        ASSERT_FALSE(out.empty());
        ASSERT_FALSE(in.empty());
        EXPECT_EQ(out.substr(0, out.rfind(':')), in.substr(0, in.rfind(':')));
        EXPECT_TRUE(receiver.WaitUntilConnected([&] { output->ShortMsg(-1, 0, 0xFE); }));
    }
    // With the output gone, its port leaves the client and the input still hears.
    EXPECT_TRUE(PortOf(JackPortNames(false), name, "Port A").empty());
    const uint32_t probe = 0x8Fu | (126u << 8);
    EXPECT_TRUE(WaitUntilConnected(
        [&] {
            sender.SendAt(NowUs(), {0x8F, 126, 0});
        },
        [&](int ms) {
            auto message = window.Take(ms);
            return message && static_cast<uint32_t>(message->lParam) == probe;
        }));
}

// A take through the program's JACK ports: the song is heard one latency
// after its ticks are due, and notes played in time with what is heard are
// recorded on exactly the ticks they were played at, gates included.
TEST_F(JackTimedInputTest, RecordedNotesLandOnTheTicksTheyWerePlayedAt)
{
    JackFrameSender keyboard;
    JackFrameReceiver speaker;
    const std::string name = UniqueClientName("vardel timed take");

    MidiOutOptions outOptions;
    outOptions.api = "jack";
    outOptions.clientName = name;
    outOptions.ports = {{speaker.DeviceIndex(), ""}};
    MIDIOut output(outOptions);
    ASSERT_TRUE(output.IsOpen(0));
    ASSERT_GT(output.LatencyUs(), 0);
    ASSERT_TRUE(speaker.WaitUntilConnected([&] { output.ShortMsg(-1, 0, 0xFE); }));

    MessageQueue window;
    NoReports reports;
    std::unique_ptr<MidiIn2> input = MidiPorts::OpenMidiIn(&window, InputFrom(keyboard, name), -1, &reports);
    ASSERT_TRUE(input->IsOpen());
    const auto waitFor = [&](uint32_t message) {
        for (int i = 0; i < 300; ++i)
            if (auto posted = window.Take(100); posted && static_cast<uint32_t>(posted->lParam) == message)
                return true;
        return false;
    };
    const uint32_t probe = 0x8Fu | (126u << 8);
    ASSERT_TRUE(WaitUntilConnected(
        [&] {
            keyboard.SendAt(NowUs(), {0x8F, 126, 0});
        },
        [&](int ms) {
            auto message = window.Take(ms);
            return message && static_cast<uint32_t>(message->lParam) == probe;
        }));

    // Eight clicks from 1:0 on track 1 tell when the song is heard; 120
    // beats per minute at 480 ticks per beat.
    constexpr uint32_t Start = 1920;
    constexpr int Clicks = 8;
    constexpr uint32_t ClickSpacing = 96;
    const double usPerTick = 60e6 / (120.0 * 480.0);
    VDLFile song;
    song.NewSong();
    ASSERT_EQ(song.header.resolution, 480);
    std::vector<Event> clicks;
    for (int i = 0; i < Clicks; ++i)
        clicks.push_back(EngineTest::Note(60, Start + ClickSpacing * i, 10));
    EngineTest::SetEvents(song, 1, clicks, Start * 8);
    song.tracks[1].port = 0;
    song.tracks[1].channel = 0;

    MessageQueue mainWindow;
    MessageQueue ended;
    Player player(PlayerApplication {&mainWindow, nullptr, nullptr}, &output);
    player.SetOutputLatency(output.LatencyUs());
    player.SetSong(&song);
    UndoHistory undo(song);
    RecordingTake take(song, player, *input, undo, nullptr, &ended, nullptr);
    RecordingTake::Settings settings;
    settings.track = 5;
    settings.hasStart = true;
    settings.start = Position(1, 0);
    settings.metronome = false;
    take.Begin(settings);
    ASSERT_TRUE(player.Playing());

    std::vector<JackFrameReceiver::Arrival> heard;
    for (int attempt = 0; attempt < 300 && static_cast<int>(heard.size()) < Clicks; ++attempt) {
        heard.clear();
        for (const auto& arrival : speaker.WaitFor(1, 100))
            if (arrival.bytes.size() == 3 && arrival.bytes[0] == 0x90 && arrival.bytes[2] > 0)
                heard.push_back(arrival);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(static_cast<int>(heard.size()), Clicks);
    // When tick 1:0 was heard: a click can only be late, so the earliest reading counts.
    double startHeard = 1e300;
    for (int i = 0; i < Clicks; ++i)
        startHeard = std::min(startHeard, double(heard[i].monotonicUs) - i * ClickSpacing * usPerTick);
    EXPECT_NEAR(
        double(heard[Clicks - 1].monotonicUs - heard[0].monotonicUs), (Clicks - 1) * ClickSpacing * usPerTick, 3000.0)
        << "the clicks keep the tempo";

    // Played from two measures on, each key in the middle of its tick.
    struct Played {
        uint8_t key;
        uint32_t tick;
        uint16_t gate;
    };
    const std::vector<Played> keys
        = {{70, 3840, 20}, {71, 3901, 7}, {72, 3960, 120}, {73, 4111, 1}, {74, 4200, 333}, {75, 4201, 45}};
    const auto at = [&](double tick) { return static_cast<int64_t>(startHeard + (tick - Start + 0.5) * usPerTick); };
    ASSERT_LT(NowUs() + 100000, at(keys.front().tick)) << "the keys are still to come";
    std::vector<std::pair<int64_t, Bytes>> schedule;
    for (const Played& key : keys) {
        schedule.push_back({at(key.tick), {0x90, key.key, 100}});
        schedule.push_back({at(key.tick + key.gate), {0x80, key.key, 0}});
    }
    std::stable_sort(schedule.begin(), schedule.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [time, bytes] : schedule)
        keyboard.SendAt(time, bytes);
    const uint32_t marker = 0x8Fu | (127u << 8);
    keyboard.SendAt(schedule.back().first + 1000, {0x8F, 127, 0});
    ASSERT_TRUE(waitFor(marker)) << "everything played reached the input";
    player.Pause();
    ASSERT_TRUE(take.Finish());

    std::map<int, const Event*> recorded;
    const EventList& events = song.Events(5);
    for (int32_t i = 0; i < events.Count(); ++i)
        if (events.Get(i)->kind < 128)
            recorded[events.Get(i)->kind] = events.Get(i);
    for (const Played& key : keys) {
        SCOPED_TRACE("key " + std::to_string(key.key));
        ASSERT_TRUE(recorded.count(key.key));
        EXPECT_EQ(recorded[key.key]->time, key.tick);
        EXPECT_EQ(recorded[key.key]->gate, key.gate);
        EXPECT_EQ(recorded[key.key]->value, 100);
    }
}
