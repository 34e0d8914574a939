// The program's own JACK client: messages at the frames of their due times,
// order within a port, a full queue, long exclusives, and a server that goes
// away, against a private JACK server.
#include "JackFrameReceiver.h"
#include "JackServerFixture.h"
#include "RecordingOut.h"
#include "base/Clock.h"
#include "base/MessageQueue.h"
#include "midi/JackClient.h"
#include "midi/MIDIOut.h"
#include "midi/Player.h"
#include "model/VDLFile.h"
#include <cmath>

namespace {

using Bytes = std::vector<unsigned char>;

MidiOutOptions Options(std::vector<MidiDeviceChoice> ports)
{
    MidiOutOptions options;
    options.api = "jack";
    options.ports = std::move(ports);
    options.clientName = UniqueClientName("vardel timed");
    return options;
}

class Reports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        texts.push_back(text);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return texts;
    }

private:
    std::mutex mutex;
    std::vector<std::string> texts;
};

Bytes Exclusive(size_t length, unsigned char fill)
{
    Bytes sysex(length, fill);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    return sysex;
}

class JackTimedOutputTest : public JackTest {
protected:
    void Open()
    {
        receiver = std::make_unique<JackFrameReceiver>();
        const int index = receiver->DeviceIndex();
        ASSERT_GE(index, 0);
        out = std::make_unique<MIDIOut>(Options({{index, ""}}));
        ASSERT_TRUE(out->IsOpen(0)) << (out->FailureDetails().empty() ? "" : out->FailureDetails().front());
        ASSERT_GT(out->LatencyUs(), 0);
        ASSERT_TRUE(receiver->WaitUntilConnected([&] { out->ShortMsg(-1, 0, 0xFE); }));
        out->SetFailureReporter(&reports);
    }
    void TearDown() override
    {
        if (out)
            out->SetFailureReporter(nullptr);
        out.reset();
        receiver.reset();
    }

    std::unique_ptr<JackFrameReceiver> receiver;
    std::unique_ptr<MIDIOut> out;
    Reports reports;
};

// Messages with due times arrive at the frame of due + latency (within one
// frame); messages of equal due time keep their order on one frame, and a
// message without a due time sent between them follows what was queued.
#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#else
constexpr bool UnderThreadSanitizer = false;
#endif

TEST_F(JackTimedOutputTest, MessagesArriveAtTheFrameOfTheirDueTimeInOrder)
{
    Open();
    const int64_t latency = out->LatencyUs();
    const int64_t base = static_cast<int64_t>(Clock::NowUs()) + 30000;
    struct Sent {
        int64_t due;
        Bytes bytes;
    };
    std::vector<Sent> sent;
    for (int k = 0; k < 40; ++k)
        sent.push_back({base + k * 1733, {0x90, static_cast<unsigned char>(40 + k), 100}});
    // Three at one due time, in the middle.
    for (unsigned char key : {90, 91, 92})
        sent.insert(sent.begin() + 20, {base + 19 * 1733, {0x91, key, 1}});
    for (const Sent& s : sent)
        out->ShortMsgAt(s.due, 1, 0, s.bytes[0] | s.bytes[1] << 8 | s.bytes[2] << 16);
    out->ShortMsg(1, 0, 0xB0 | 123 << 8); // now: behind everything queued

    const auto arrivals = receiver->WaitFor(sent.size() + 1);
    ASSERT_EQ(arrivals.size(), sent.size() + 1)
        << "xruns: " << receiver->Xruns() << " (the program's client: " << out->Xruns() << ")";
    const double frameUs = receiver->FrameUs();
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(arrivals[i].bytes, sent[i].bytes) << i;
        const double late = double(arrivals[i].monotonicUs - (sent[i].due + latency));
        // ThreadSanitizer slows the sending thread enough on a busy machine
        // that a message can reach its ring after its cycle: there only the
        // order is checked.
        if (!UnderThreadSanitizer) {
            EXPECT_LE(std::abs(late), frameUs + 2.0) << "message " << i << " is " << late << " us off";
        }
    }
    EXPECT_EQ(arrivals.back().bytes, (Bytes {0xB0, 123, 0}));
    // The three of one due time share a frame, in the order sent (insert put them reversed).
    EXPECT_EQ(arrivals[20].frame, arrivals[22].frame);
    EXPECT_EQ(arrivals[20].bytes[1], 92);
    EXPECT_EQ(arrivals[22].bytes[1], 90);
    EXPECT_GE(arrivals.back().frame, arrivals[sent.size() - 1].frame);
}

// A queue that stays full loses the message after waiting for room, and says
// so once: nothing is dropped without a report.
TEST_F(JackTimedOutputTest, AFullQueueReportsItsFirstLostMessage)
{
    Open();
    // Due a minute from now: the cycles keep them, and the ring fills up.
    const int64_t later = static_cast<int64_t>(Clock::NowUs()) + 60'000'000;
    int sends = 0;
    while (reports.Texts().empty() && sends < 200000) {
        out->ShortMsgAt(later, 1, 0, 0x90 | 60 << 8 | 1 << 16);
        ++sends;
    }
    ASSERT_EQ(reports.Texts(), std::vector<std::string> {DeviceMessages::MidiOutMessageDropped}) << sends;
    EXPECT_GT(sends, 1000); // the ring holds the dense seconds of a song
    for (int i = 0; i < 3; ++i)
        out->ShortMsgAt(later, 1, 0, 0x90 | 61 << 8 | 1 << 16);
    EXPECT_EQ(reports.Texts().size(), 1u);
    ASSERT_EQ(out->DropDetails().size(), 1u);
    EXPECT_NE(out->DropDetails()[0].find("no room"), std::string::npos) << out->DropDetails()[0];
}

// Exclusives too long to share a cycle's buffer go alone in the next cycles,
// whole and in order; one longer than an empty buffer holds is refused and
// reported.
TEST_F(JackTimedOutputTest, LongExclusivesGoInLaterCyclesLongerOnesAreRefused)
{
#if defined(__SANITIZE_THREAD__)
    // In a ThreadSanitizer process exclusives of many KiB get lost inside
    // JACK on their way to the receiver (RtMidi's JACK output shows the same),
    // so what arrives says nothing about the port there.
    GTEST_SKIP() << "large JACK messages are unreliable under ThreadSanitizer";
#endif
    Open();
    const size_t limit = out->MessageLimit(0);
    ASSERT_GT(limit, 1000u);
    const Bytes first = Exclusive(limit * 2 / 3, 0x11);
    const Bytes second = Exclusive(limit * 2 / 3, 0x22);
    const Bytes after = {0x90, 64, 90};
    for (const Bytes* message : {&first, &second})
        out->LongMsg(1, 0, message->data(), static_cast<int>(message->size()));
    out->ShortMsg(1, 0, 0x90 | 64 << 8 | 90 << 16);
    const auto arrivals = receiver->WaitFor(3);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].bytes, first);
    EXPECT_EQ(arrivals[1].bytes, second);
    EXPECT_EQ(arrivals[2].bytes, after);
    EXPECT_GE(arrivals[1].frame, arrivals[0].frame + receiver->PeriodFrames());
    EXPECT_TRUE(reports.Texts().empty());

    if (limit + 1 < static_cast<size_t>(MIDIOut::LongBufferSize)) {
        receiver->Clear();
        const Bytes tooLong = Exclusive(limit + 1, 0x33);
        out->LongMsg(1, 0, tooLong.data(), static_cast<int>(tooLong.size()));
        out->ShortMsg(1, 0, 0x90 | 64 << 8 | 90 << 16);
        const auto rest = receiver->WaitFor(1);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].bytes, after);
        EXPECT_EQ(reports.Texts(), std::vector<std::string> {DeviceMessages::MidiOutMessageDropped});
        ASSERT_EQ(out->DropDetails().size(), 1u);
        EXPECT_NE(out->DropDetails()[0].find(std::to_string(limit + 1) + " bytes"), std::string::npos);
    }
}

// The engine's messages carry the due times of their ticks: played by its own
// timer, a song arrives with the spacing of the tempo map, each message within
// one frame of its tick's time (time 0 = the first message's arrival).
TEST_F(JackTimedOutputTest, TheEnginesMessagesKeepTheSpacingOfTheirTicks)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizers slow the engine many times over, so on a busy machine a
    // message can reach its ring after the cycle it is due in: the spacing is
    // then the sanitizer's, not the port's. The plain and ASan builds check it.
    GTEST_SKIP() << "frame spacing is not meaningful under a sanitizer";
#endif
    Open();
    VDLFile song;
    song.NewSong();
    song.header.trackCount = 2;
    std::vector<Event> events;
    // At 120 beats per minute and 480 ticks per quarter a tick is 1041.67 us.
    for (int k = 0; k < 30; ++k)
        events.push_back(EngineTest::Note(40 + k, static_cast<uint32_t>(100 + k * 37), 10));
    EngineTest::SetEvents(song, 1, events, 1400);
    song.tracks[1].port = 0;
    song.tracks[1].channel = 0;
    MessageQueue messages;
    Player player(PlayerApplication {&messages, nullptr, nullptr}, out.get());
    player.SetSong(&song);
    player.PlayTo(1, 1300);
    const auto arrivals = receiver->WaitFor(60);
    player.Pause();
    std::vector<JackFrameReceiver::Arrival> noteOns;
    for (const auto& a : arrivals)
        if (a.bytes.size() == 3 && a.bytes[0] == 0x90 && a.bytes[2] != 0)
            noteOns.push_back(a);
    ASSERT_EQ(noteOns.size(), 30u);
    const double tickUs = 60e6 / (120.0 * 480.0);
    const double frameUs = receiver->FrameUs();
    for (size_t k = 0; k < noteOns.size(); ++k) {
        EXPECT_EQ(noteOns[k].bytes[1], 40 + k);
        const double expected = double(k * 37) * tickUs;
        const double actual = double(noteOns[k].monotonicUs - noteOns[0].monotonicUs);
        // The engine's clock counts whole microseconds per tick (the carry
        // keeps the sum exact): one frame and the microsecond rounding.
        EXPECT_LE(std::abs(actual - expected), frameUs + 2.0) << "note " << k << ": " << actual - expected << " us";
    }
}

// The server going away mid-song: the port reports it once, playback goes on
// silently and stops when asked; a new output on a new server plays again
// (what reinitialising the MIDI ports does).
TEST(JackServerGone, PortsReportOnceThePlaybackGoesOnAndNewPortsPlay)
{
    ::unsetenv("VARDEL_MIDI_API");
    VDLFile song;
    song.NewSong();
    song.header.trackCount = 2;
    std::vector<Event> events;
    for (int k = 0; k < 400; ++k)
        events.push_back(EngineTest::Note(40 + k % 40, static_cast<uint32_t>(k * 60), 30));
    EngineTest::SetEvents(song, 1, events, 400 * 60);
    song.tracks[1].port = 0;
    song.tracks[1].channel = 0;
    Reports reports;
    {
        JackServer server;
        ASSERT_TRUE(server.Running()) << server.Error();
        JackFrameReceiver receiver;
        const int index = receiver.DeviceIndex();
        ASSERT_GE(index, 0);
        MIDIOut out(Options({{index, ""}}));
        ASSERT_TRUE(out.IsOpen(0));
        ASSERT_TRUE(receiver.WaitUntilConnected([&] { out.ShortMsg(-1, 0, 0xFE); }));
        out.SetFailureReporter(&reports);
        MessageQueue messages;
        Player player(PlayerApplication {&messages, nullptr, nullptr}, &out);
        player.SetSong(&song);
        player.Resume();
        ASSERT_FALSE(receiver.WaitFor(4).empty());
        server.Stop();
        // The engine plays on into the silent port.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (reports.Texts().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(player.Playing());
        player.Pause();
        out.SetFailureReporter(nullptr);
        EXPECT_EQ(reports.Texts(), std::vector<std::string> {DeviceMessages::MidiOutMessageDropped});
        ASSERT_EQ(out.DropDetails().size(), 1u);
        EXPECT_NE(out.DropDetails()[0].find("went away"), std::string::npos) << out.DropDetails()[0];
    }
    JackServer again;
    ASSERT_TRUE(again.Running()) << again.Error();
    JackFrameReceiver receiver;
    MIDIOut out(Options({{receiver.DeviceIndex(), ""}}));
    ASSERT_TRUE(out.IsOpen(0));
    EXPECT_TRUE(receiver.WaitUntilConnected([&] { out.ShortMsg(-1, 0, 0xFE); }));
}

} // namespace
