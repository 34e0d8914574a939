// The sequence engine played by its real timer into a private JACK server.
#include "JackServerFixture.h"
#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "midi/MIDIOut.h"
#include "midi/Player.h"
#include "PlayerWhiteBox.h"
#include "model/VDLFile.h"
#include <random>

namespace {
using Bytes = std::vector<unsigned char>;

// Four channel tracks of notes, controls, program changes, bends and an
// exclusive message, about four seconds at 120 beats per minute.
void GenerateSong(VDLFile& song)
{
    song.NewSong();
    song.header.trackCount = 5;
    std::mt19937 random(42);
    EngineTest::SetEvents(
        song, 0, {EngineTest::Control(CC_TEMPO, 0, 120), EngineTest::Control(CC_TEMPO, 1920, 150)}, 3840);
    for (int track = 1; track <= 4; ++track) {
        song.tracks[static_cast<size_t>(track)].channel = static_cast<uint8_t>(track - 1);
        song.tracks[static_cast<size_t>(track)].port = 0;
        std::vector<Event> events;
        events.push_back(Event(EVENT_PC, 0, 0, 0xFFFF, static_cast<uint16_t>(track * 8)));
        uint32_t time = 0;
        while (time < 3600) {
            time += random() % 40;
            events.push_back(EngineTest::Note(40 + static_cast<int>(random() % 40), time,
                static_cast<uint16_t>(1 + random() % 200), static_cast<uint16_t>(1 + random() % 127)));
            if (random() % 8 == 0)
                events.push_back(EngineTest::Control(7, time, static_cast<uint16_t>(random() % 128)));
            if (random() % 16 == 0)
                events.push_back(EngineTest::Control(CC_PITCH_BEND, time, static_cast<uint16_t>(random() % 16384)));
        }
        Event sysex(EVENT_EXCLUSIVE, 0, 1000, 0, 0);
        sysex.SetData(std::vector<uint8_t> {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
        std::vector<Event> sorted;
        for (Event& e : events) {
            if (e.time > 1000 && sysex.dataLength) {
                sorted.push_back(sysex);
                sysex.SetData({});
            }
            sorted.push_back(e);
        }
        EngineTest::SetEvents(song, track, sorted, 3840);
    }
}

// What the engine sends for the song, tick by tick without a timer; the
// conductor track's messages never reach a device.
std::vector<Bytes> ExpectedMessages(VDLFile& song)
{
    RecordingOut recorded;
    ManualTimeSource clock;
    PlayerWhiteBox reference(PlayerApplication {}, &recorded, &clock);
    reference.SetSong(&song);
    while (reference.ProcessTick()) {
    }
    std::vector<Bytes> expected;
    for (const auto& m : recorded.Played())
        if (m.track != 0)
            expected.push_back(Bytes(m.bytes.begin(), m.bytes.end()));
    return expected;
}
} // namespace

class EngineJackTest : public JackTest {};

TEST_F(EngineJackTest, TimerPlaysASongIntoJackCompleteAndInOrder)
{
    VDLFile song;
    GenerateSong(song);
    const std::vector<Bytes> expected = ExpectedMessages(song);
    ASSERT_GT(expected.size(), 500u);

    JackMidiReceiver receiver;
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);
    MidiOutOptions options;
    options.api = "jack";
    options.ports = {{index, ""}};
    options.clientName = UniqueClientName("vardel engine");
    MIDIOut out(options);
    ASSERT_FALSE(out.OpenFailed()) << out.FailureDetails().front();
    ASSERT_TRUE(receiver.WaitUntilConnected([&] { out.ShortMsg(-1, 0, 0xFE); }));

    // A JACK cycle that ran late (an xrun on a loaded machine) may lose what
    // was written in it: that loss is the server's, so the song is played
    // again. A message lost or out of order without an xrun fails at once.
    for (int attempt = 1;; ++attempt) {
        const int xrunsBefore = receiver.Xruns();
        // The engine of an earlier attempt silenced the channels when it was
        // destroyed: those messages arrive first and are not this attempt's.
        receiver.Settle(300);
        receiver.Clear();
        MessageQueue window;
        MessageQueue ended;
        PlayerWhiteBox player(PlayerApplication {&window, nullptr, nullptr}, &out);
        player.endNotify = &ended;
        player.SetSong(&song);
        player.Resume();
        ASSERT_TRUE(player.timerRunning);
        // The song lasts about four seconds; the engine stops itself at its end.
        const auto end = ended.Take(30000);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->message, UM_PLAYED);
        EXPECT_FALSE(player.playing);
        EXPECT_FALSE(player.timerRunning);
        EXPECT_GT(window.Size(), 0u); // UM_PLAYED for the tracks that played
        const auto arrived = receiver.WaitFor(expected.size(), 60000);
        if (arrived == expected && receiver.Settle(300).size() == expected.size())
            break;
        ASSERT_GT(receiver.Xruns() - xrunsBefore, 0)
            << arrived.size() << " of " << expected.size() << " messages, or not in order, with no xrun";
        ASSERT_LT(attempt, 5) << "the server lost messages in five runs (xruns each time)";
    }
}
