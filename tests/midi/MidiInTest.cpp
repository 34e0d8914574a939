// The input port against a private JACK server: a test source plays the
// keyboard, a test destination listens to the echo.
#include "JackServerFixture.h"
#include "base/MessageQueue.h"
#include "midi/InputRouting.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/MidiIn2.h"
#include "midi/MidiPorts.h"
#include "midi/RtMidiOutputDevice.h"
#include "model/VDLFile.h"
#include <cstdlib>
#include <deque>

namespace {

using Bytes = std::vector<unsigned char>;

// A clock that answers scripted ticks, one per recorded message, so time
// stamps do not depend on when the input thread gets to a message.
class ScriptedClock : public TickClock {
public:
    explicit ScriptedClock(std::deque<int32_t> ticks) : ticks(std::move(ticks)) {}
    int32_t Now() const override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (ticks.empty())
            return -1;
        const int32_t tick = ticks.front();
        ticks.pop_front();
        return tick;
    }

private:
    mutable std::mutex mutex;
    mutable std::deque<int32_t> ticks;
};

class Reports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class MidiInTest : public JackTest {
protected:
    void SetUp() override
    {
        JackTest::SetUp();
        if (HasFatalFailure())
            return;
        sender = std::make_unique<JackMidiSender>();
        ASSERT_GE(sender->DeviceIndex(), 0);
    }
    void TearDown() override
    {
        input.reset();
        sender.reset();
    }

    MidiInOptions InputOptions() const
    {
        MidiInOptions options;
        options.api = "jack";
        options.device = {sender->DeviceIndex(), sender->DeviceName()};
        options.clientName = UniqueClientName("vardel in");
        return options;
    }
    void OpenInput(int32_t inch)
    {
        Reports reports;
        input = MidiPorts::OpenMidiIn(&window, InputOptions(), inch, &reports);
        ASSERT_TRUE(input->IsOpen());
        ASSERT_TRUE(input->Started());
        ASSERT_TRUE(reports.texts.empty());
        EXPECT_EQ(input->DeviceName(), sender->DeviceName());
        // Until the connection is live, a note-off that records nothing as the probe.
        const int32_t filter = input->ChannelFilter();
        input->SetChannelFilter(-1);
        const uint32_t probe = 0x8Fu | (126u << 8);
        ASSERT_TRUE(WaitUntilConnected(
            [&] {
                sender->Send({0x8F, 126, 0});
            },
            [&](int ms) {
                auto message = window.Take(ms);
                return message && static_cast<uint32_t>(message->lParam) == probe;
            }));
        // Probes still on their way come before Flush's marker: gone with it.
        Flush();
        input->SetChannelFilter(filter);
    }
    // An output on `receiver`, connected.
    std::unique_ptr<MIDIOut> OutputTo(JackMidiReceiver& receiver, int port)
    {
        MidiOutOptions options;
        options.api = "jack";
        options.clientName = UniqueClientName("vardel out");
        options.ports.assign(4, MidiDeviceChoice {-2, ""});
        options.ports[port] = {receiver.DeviceIndex(), receiver.DeviceName()};
        auto output = std::make_unique<MIDIOut>(options);
        EXPECT_TRUE(output->IsOpen(port));
        EXPECT_TRUE(receiver.WaitUntilConnected([&] { output->ShortMsg(-1, port, 0xFE); }));
        return output;
    }
    // The short messages posted to the window, until `count` arrived or time
    // ran out (a bound for a loaded machine).
    std::vector<uint32_t> Posted(size_t count, int timeoutMs = 30000)
    {
        std::vector<uint32_t> messages;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (auto message = window.Take(100)) {
                EXPECT_EQ(message->message, UM_MIDI_INPUT);
                EXPECT_EQ(message->wParam, 0u);
                messages.push_back(static_cast<uint32_t>(message->lParam));
            }
        }
        return messages;
    }
    // Sends a marker (a note-off that records nothing, by default on channel
    // 16 with every channel let through) and waits for it, dropping what the
    // window got before: everything sent earlier has been handled then, as the
    // input keeps the order.
    void Flush(unsigned char status = 0x8F)
    {
        if (status == 0x8F)
            input->SetChannelFilter(-1);
        const uint32_t marker = status | (127u << 8);
        sender->Send({status, 127, 0});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
            if (auto message = window.Take(100); message && static_cast<uint32_t>(message->lParam) == marker)
                return;
        FAIL() << "marker not seen";
    }

    MessageQueue window;
    std::unique_ptr<JackMidiSender> sender;
    std::unique_ptr<MidiIn2> input;
};

TEST_F(MidiInTest, ChannelFilterAndTypeMaskDecideWhatReachesTheWindow)
{
    OpenInput(0);
    EXPECT_EQ(input->TypeMask(), 0x17Fu);
    const std::vector<Bytes> played
        = {{0xF8}, {0xFA}, {0x90, 60, 100}, {0x91, 62, 100}, {0xB0, 7, 90}, {0xFE}, {0xE0, 0, 64}, {0xC1, 5}};
    for (const Bytes& message : played)
        sender->Send(message);
    EXPECT_EQ(Posted(3),
        (std::vector<uint32_t> {
            0x90 | (60 << 8) | (100 << 16), 0xB0 | (7 << 8) | (90 << 16), 0xE0 | (0 << 8) | (64 << 16)}));
    // The rest of the first round (filtered out) is handled before the filter
    // opens: a marker on the filter's own channel comes after it.
    Flush(0x80);
    input->SetChannelFilter(-1);
    for (const Bytes& message : played)
        sender->Send(message);
    EXPECT_EQ(Posted(5),
        (std::vector<uint32_t> {0x90 | (60 << 8) | (100 << 16), 0x91 | (62 << 8) | (100 << 16),
            0xB0 | (7 << 8) | (90 << 16), 0xE0 | (0 << 8) | (64 << 16), 0xC1 | (5 << 8)}));
    EXPECT_FALSE(window.Take(200));
}

TEST_F(MidiInTest, EchoGoesToTheRecordTracksPortAndChannel)
{
    OpenInput(0);
    JackMidiReceiver receiver;
    auto outputOnB = OutputTo(receiver, 1);
    MIDIOut& output = *outputOnB;

    VDLFile song;
    song.Track(5).port = 1;    // B
    song.Track(5).channel = 3; // the fourth channel
    song.Track(6).port = 1;
    song.Track(6).channel = 255; // a track that sends nothing
    InputRouting routing;
    routing.SetSong(&song);
    routing.SetPorts(&output, input.get());
    routing.SetThruTrack(5);

    sender->Send({0xF8});
    sender->Send({0x90, 60, 100});
    sender->Send({0x80, 60, 64});
    EXPECT_EQ(receiver.WaitFor(2), (std::vector<Bytes> {{0x93, 60, 100}, {0x83, 60, 64}}));

    // Track 0: port A with the message's channel; A is not open here.
    routing.SetThruTrack(0);
    sender->Send({0x90, 61, 100});
    // Echo off: nothing.
    routing.SetThruTrack(5);
    routing.SetEchoBack(false);
    sender->Send({0x90, 62, 100});
    // A record track on channel 255 is silent, not a system reset.
    routing.SetEchoBack(true);
    routing.SetThruTrack(6);
    sender->Send({0x90, 63, 100});
    Posted(3);
    Flush();
    EXPECT_EQ(receiver.Settle().size(), 2u);

    // The output goes away first: the echo must not reach it afterwards.
    routing.SetPorts(nullptr, input.get());
    sender->Send({0x90, 64, 100});
    Flush();
    EXPECT_EQ(receiver.Settle().size(), 2u);
}

TEST_F(MidiInTest, RecordsNotesControlsProgramsAndBends)
{
    OpenInput(0);
    input->SetChannelFilter(-1);
    // One tick per recorded message, in arrival order.
    ScriptedClock clock({100, 580, 600, 610, 620, 630, 640, 650, 660, 670});
    input->BeginRecording(&clock);
    for (const Bytes& message : std::vector<Bytes> {
             {0x90, 60, 100},    // 100: note on
             {0x90, 60, 0},      // 580: note off as velocity 0 -> gate 480
             {0x81, 61, 64},     // 600: note off without a note: nothing
             {0xB2, 7, 90},      // 610
             {0xC3, 5},          // 620
             {0xE4, 0x00, 0x40}, // 630
             {0xD5, 77},         // 640
             {0xA6, 60, 33},     // 650
             {0xFA},             // dropped before recording
         })
        sender->Send(message);
    ASSERT_EQ(Posted(8).size(), 8u);
    Flush();
    input->EndRecording();
    EventList& recorded = input->Recorded();
    std::vector<EventBase> events;
    for (int32_t i = 0; i < recorded.Count(); ++i)
        events.push_back(*recorded.Get(i));
    EXPECT_EQ(events,
        (std::vector<EventBase> {
            {60, 0, 100, 480, 100},
            {EVENT_CC, 7, 610, 0, 90},
            {EVENT_PC, 0, 620, 0, 5},
            {EVENT_CC, CC_PITCH_BEND, 630, 0, 8192},
            {EVENT_CC, CC_CHANNEL_PRESSURE, 640, 0, 77},
            {EVENT_CC, CC_POLY_PRESSURE, 650, 60, 33},
        }));
}

TEST_F(MidiInTest, OnlyThirtyTwoHeldNotesAreRecorded)
{
    OpenInput(-1);
    input->BeginRecording(nullptr);
    for (int key = 0; key < 40; ++key)
        sender->Send({0x90, static_cast<unsigned char>(key), 100});
    for (int key = 0; key < 40; ++key)
        sender->Send({0x80, static_cast<unsigned char>(key), 0});
    ASSERT_EQ(Posted(80).size(), 80u);
    Flush();
    input->EndRecording();
    EventList& recorded = input->Recorded();
    ASSERT_EQ(recorded.Count(), 32);
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(recorded.Get(i)->kind, i);
        EXPECT_EQ(recorded.Get(i)->time, 0u);
    }
}

TEST_F(MidiInTest, ExclusiveInputArrivesIn256ByteBuffersAndEchoesWhole)
{
    OpenInput(0);
    JackMidiReceiver receiver;
    auto output = OutputTo(receiver, 0);
    input->SetEcho(output.get(), 0, -1);

    Bytes sysex(300);
    sysex.front() = 0xF0;
    for (size_t i = 1; i + 1 < sysex.size(); ++i)
        sysex[i] = static_cast<unsigned char>((i * 7) & 0x7F);
    sysex.back() = 0xF7;
    ScriptedClock clock({40, 41});
    input->BeginRecording(&clock);
    sender->Send(sysex);
    Flush();
    input->EndRecording();
    EventList& recorded = input->Recorded();
    ASSERT_EQ(recorded.Count(), 2);
    EXPECT_EQ(recorded.Get(0)->kind, EVENT_EXCLUSIVE);
    EXPECT_EQ(recorded.Get(0)->time, 40u);
    EXPECT_EQ(recorded.Get(1)->time, 41u);
    const auto first = recorded.Get(0)->Data();
    const auto second = recorded.Get(1)->Data();
    ASSERT_EQ(first.size(), 256u);
    ASSERT_EQ(second.size(), 44u);
    Bytes joined(first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_EQ(joined, sysex);
    const auto echoed = receiver.WaitFor(2); // the exclusive message whole, then Flush's marker
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_EQ(echoed[0], sysex);
}

TEST_F(MidiInTest, BuffersAreRecycledSoLongExclusiveStreamsAreNotLost)
{
    OpenInput(0);
    // 1200 buffers' worth: more than the pool holds, so buffers must come back.
    // Paced to at most about one message per JACK cycle: a pause after each
    // send, so a sender that a loaded machine held up never catches up in a
    // burst the port cannot carry.
    constexpr int messages = 600;
    // A JACK cycle that ran late (an xrun on a loaded machine) may lose what
    // the sender wrote in it: that loss is the server's, so the stream is sent
    // again. A message lost without an xrun fails at once.
    for (int attempt = 1;; ++attempt) {
        const int xrunsBefore = sender->Xruns();
        input->Recorded().Clear();
        input->BeginRecording(nullptr);
        for (int i = 0; i < messages; ++i) {
            Bytes sysex(300, static_cast<unsigned char>(i & 0x7F));
            sysex.front() = 0xF0;
            sysex.back() = 0xF7;
            sender->Send(sysex);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        Flush();
        input->EndRecording();
        if (input->Recorded().Count() == 2 * messages)
            break;
        const int xruns = sender->Xruns() - xrunsBefore;
        ASSERT_GT(xruns, 0) << input->Recorded().Count() << " of " << 2 * messages
                            << " buffers recorded, with no xrun to explain the loss";
        ASSERT_LT(attempt, 5) << "the server lost messages in five runs (xruns each time)";
    }
    EventList& recorded = input->Recorded();
    for (int i = 0; i < messages; ++i) {
        ASSERT_EQ(recorded.Get(2 * i)->Data().size(), 256u);
        ASSERT_EQ(recorded.Get(2 * i)->Data()[1], i & 0x7F);
        ASSERT_EQ(recorded.Get(2 * i + 1)->Data().size(), 44u);
    }
}

TEST_F(MidiInTest, InputClosesCleanlyWhileMessagesFlow)
{
    for (int round = 0; round < 3; ++round) {
        OpenInput(-1);
        input->BeginRecording(nullptr);
        std::atomic<bool> stop {false};
        std::thread player([&] {
            Bytes sysex(300, 0x55);
            sysex.front() = 0xF0;
            sysex.back() = 0xF7;
            for (int i = 0; !stop; ++i) {
                sender->Send({0x90, static_cast<unsigned char>(i & 0x7F), 100});
                if (i % 20 == 0)
                    sender->Send(sysex);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        // The close must meet messages that flow: wait until they do.
        EXPECT_TRUE(window.Take(60000)) << "no message reached the input before the close";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        input.reset();
        stop = true;
        player.join();
    }
}

// Stamped input is recorded on the tick of its stamp, unstamped input on the
// current tick; a stamp that reads earlier than the message before it (the
// engine's line moved between them) never puts the take out of time order.
TEST(MidiIn2StampTest, StampsGiveTheTicksAndTheTakeStaysInTimeOrder)
{
    class StampClock : public TickClock {
    public:
        int32_t Now() const override { return 500; }
        int32_t At(int64_t stampUs) const override { return static_cast<int32_t>(stampUs / 1000); }
    } clock;
    MidiIn2 input(nullptr, MidiInOptions {});
    input.BeginRecording(&clock);
    input.OnShortMsg(0x90u | 60u << 8 | 90u << 16, 100000);
    input.OnShortMsg(0xB0u | 7u << 8 | 64u << 16, 90000);
    input.OnShortMsg(0x80u | 60u << 8, 130000);
    input.OnShortMsg(0xB0u | 10u << 8 | 1u << 16);
    input.EndRecording();
    const EventList& recorded = input.Recorded();
    ASSERT_EQ(recorded.Count(), 3);
    EXPECT_EQ(recorded.Get(0)->kind, 60);
    EXPECT_EQ(recorded.Get(0)->time, 100u);
    EXPECT_EQ(recorded.Get(0)->gate, 30);
    EXPECT_EQ(recorded.Get(1)->number, 7);
    EXPECT_EQ(recorded.Get(1)->time, 100u) << "not before the note";
    EXPECT_EQ(recorded.Get(2)->number, 10);
    EXPECT_EQ(recorded.Get(2)->time, 500u);
}

TEST(MidiInPortTest, InputOfNoneIsStartedInertAndAnUnknownDeviceIsReportedOnce)
{
    MessageQueue window;
    Reports reports;
    MidiInOptions none;
    auto input = MidiPorts::OpenMidiIn(&window, none, 3, &reports);
    EXPECT_FALSE(input->IsOpen());
    EXPECT_EQ(input->ChannelFilter(), 3);
    EXPECT_TRUE(reports.texts.empty());

    MidiInOptions missing;
    missing.api = "jack";
    missing.device = {999, "no such source"};
    auto failed = MidiPorts::OpenMidiIn(&window, missing, 0, &reports);
    EXPECT_FALSE(failed->IsOpen());
    EXPECT_FALSE(failed->Started());
    EXPECT_EQ(reports.texts, (std::vector<std::string> {"MIDI INデバイスがオープンできません。"}));

    MidiOutOptions badOut;
    badOut.api = "jack";
    badOut.ports = {{-2, ""}, {999, ""}, {998, ""}};
    auto output = MidiPorts::OpenMidiOut(badOut, &reports);
    EXPECT_TRUE(output->OpenFailed());
    EXPECT_EQ(reports.texts.back(), "MIDI OUTデバイスのオープンに失敗しました。");
    EXPECT_EQ(reports.texts.size(), 2u);
}

// Without a server to connect to, RtMidi's JACK backend would register ports
// on a null client: no object is handed out then, and the ports' opens fail
// the ordinary way, reported once each.
TEST(MidiInPortTest, AJackClientThatCannotConnectIsAnOpenFailure)
{
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous ? previous : "";
    ::setenv("JACK_DEFAULT_SERVER", "vardel-no-such-server", 1);
    EXPECT_EQ(MidiDevices::NewOut(RtMidi::UNIX_JACK, "vtest out"), nullptr);
    EXPECT_EQ(MidiDevices::NewIn(RtMidi::UNIX_JACK, "vtest in"), nullptr);
    EXPECT_TRUE(MidiDevices::OutputNames(RtMidi::UNIX_JACK).empty());
    EXPECT_EQ(RtMidiOutputDevice::Open(RtMidi::UNIX_JACK, 0, "vtest out"), nullptr);

    MessageQueue window;
    Reports reports;
    MidiOutOptions out;
    out.api = "jack";
    out.ports = {{0, "system:midi_playback_1"}, {-2, ""}};
    auto output = MidiPorts::OpenMidiOut(out, &reports);
    EXPECT_TRUE(output->OpenFailed());
    EXPECT_FALSE(output->IsOpen(0));
    output->ShortMsg(1, 0, 0x90 | (60 << 8) | (100 << 16)); // silent, not a crash
    MidiInOptions in;
    in.api = "jack";
    in.device = {0, "system:midi_capture_1"};
    auto input = MidiPorts::OpenMidiIn(&window, in, 0, &reports);
    EXPECT_FALSE(input->IsOpen());
    EXPECT_EQ(reports.texts,
        (std::vector<std::string> {DeviceMessages::MidiOutOpenFailed, DeviceMessages::MidiInOpenFailed}));
    if (previous)
        ::setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        ::unsetenv("JACK_DEFAULT_SERVER");
}

TEST(InputRoutingTest, OneWindowHoldsTheInputAtATime)
{
    MessageQueue first;
    MessageQueue second;
    MidiIn2 input(nullptr, MidiInOptions {});
    InputRouting routing;
    routing.SetPorts(nullptr, &input);

    EXPECT_TRUE(routing.SetInputWindow(&first));
    EXPECT_TRUE(input.Claimed());
    EXPECT_FALSE(routing.SetInputWindow(&second));
    EXPECT_EQ(routing.InputWindow(), &first);
    routing.OnMidiInput(0, 0x90 | (60 << 8) | (100 << 16));
    auto forwarded = first.Take(0);
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->message, UM_MIDI_INPUT);
    EXPECT_EQ(forwarded->lParam, 0x90 | (60 << 8) | (100 << 16));
    EXPECT_FALSE(second.Take(0));

    EXPECT_TRUE(routing.SetInputWindow(nullptr));
    EXPECT_FALSE(input.Claimed());
    routing.OnMidiInput(0, 0x90);
    EXPECT_FALSE(first.Take(0));

    // Claimed by someone else (the exclusive reception checks this too).
    EXPECT_TRUE(input.TryClaim());
    EXPECT_FALSE(input.TryClaim());
    EXPECT_FALSE(routing.SetInputWindow(&second));
    input.Release();
    EXPECT_TRUE(routing.SetInputWindow(&second));

    // A reopened input is claimed again for the window that holds it.
    MidiIn2 reopened(nullptr, MidiInOptions {});
    routing.SetPorts(nullptr, &reopened);
    EXPECT_TRUE(reopened.Claimed());
}

} // namespace
