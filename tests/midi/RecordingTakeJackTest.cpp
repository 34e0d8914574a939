// A realtime take through a private JACK server: a test source plays the
// keyboard into the input, the engine runs on its own timer into a recording
// output, and the echo of what is played reaches a test destination on the
// record track's port and channel.
#include "JackServerFixture.h"
#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "midi/InputRouting.h"
#include "midi/MIDIOut.h"
#include "midi/MidiIn2.h"
#include "midi/MidiPorts.h"
#include "midi/Player.h"
#include "midi/RecordingTake.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <chrono>
#include <thread>

namespace {
using Bytes = std::vector<unsigned char>;

class NoReports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override { ADD_FAILURE() << text; }
};
} // namespace

class RecordingTakeJackTest : public JackTest {};

TEST_F(RecordingTakeJackTest, ATakeRecordsWhatIsPlayedAndTheEchoFollowsTheRecordTrack)
{
    JackMidiSender keyboard;
    JackMidiReceiver echo;
    ASSERT_GE(keyboard.DeviceIndex(), 0);
    ASSERT_GE(echo.DeviceIndex(), 0);

    MessageQueue window;
    MidiInOptions inOptions;
    inOptions.api = "jack";
    inOptions.device = {keyboard.DeviceIndex(), keyboard.DeviceName()};
    inOptions.clientName = UniqueClientName("vardel take in");
    NoReports reports;
    std::unique_ptr<MidiIn2> input = MidiPorts::OpenMidiIn(&window, inOptions, -1, &reports);
    ASSERT_TRUE(input->IsOpen());
    // Until the connection is live: probes (a note-off that records nothing) until one arrives.
    const uint32_t probe = 0x8Fu | (126u << 8);
    ASSERT_TRUE(WaitUntilConnected(
        [&] {
            keyboard.Send({0x8F, 126, 0});
        },
        [&](int ms) {
            auto message = window.Take(ms);
            return message && static_cast<uint32_t>(message->lParam) == probe;
        }));

    MidiOutOptions outOptions;
    outOptions.api = "jack";
    outOptions.clientName = UniqueClientName("vardel take out");
    outOptions.ports.assign(4, MidiDeviceChoice {-2, ""});
    outOptions.ports[1] = {echo.DeviceIndex(), echo.DeviceName()}; // port B
    MIDIOut output(outOptions);
    ASSERT_TRUE(output.IsOpen(1));
    ASSERT_TRUE(echo.WaitUntilConnected([&] { output.ShortMsg(-1, 1, 0xFE); }));

    VDLFile song;
    song.NewSong();
    song.Track(5).port = 1;
    song.Track(5).channel = 3;
    song.Track(6).port = 1;
    song.Track(6).channel = 9;
    InputRouting routing;
    routing.SetSong(&song);
    routing.SetPorts(&output, input.get());

    RecordingOut played;
    MessageQueue mainWindow;
    MessageQueue ended;
    Player player(PlayerApplication {&mainWindow, nullptr, nullptr}, &played);
    player.SetSong(&song);
    UndoHistory undo(song);
    RecordingTake take(song, player, *input, undo, &routing, &ended, nullptr);

    RecordingTake::Settings settings;
    settings.track = 5;
    settings.hasStart = true;
    settings.start = Position(1, 0);
    take.Begin(settings);
    ASSERT_TRUE(player.Playing());
    // Played on channel 1; the take runs at least 100 ms before the first key.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    keyboard.Send({0x90, 64, 100});
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    keyboard.Send({0x80, 64, 0});
    keyboard.Send({0xB0, 7, 90});
    EXPECT_EQ(echo.WaitFor(3), (std::vector<Bytes> {{0x93, 64, 100}, {0x83, 64, 0}, {0xB3, 7, 90}}))
        << "echoed on track 5's port and channel";
    // The input keeps the order: once this marker reached the window, all before it was recorded.
    const uint32_t marker = 0x8Fu | (127u << 8);
    keyboard.Send({0x8F, 127, 0});
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i)
        if (auto message = window.Take(100))
            seen = static_cast<uint32_t>(message->lParam) == marker;
    ASSERT_TRUE(seen);
    player.Pause();
    ASSERT_TRUE(take.Finish());

    const EventList& events = song.Events(5);
    const Event* note = nullptr;
    const Event* volume = nullptr;
    for (int32_t i = 0; i < events.Count(); ++i) {
        const Event* e = events.Get(i);
        if (e->kind == 64)
            note = e;
        if (e->kind == EVENT_CC && e->number == 7)
            volume = e;
    }
    ASSERT_NE(note, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(note->value, 100);
    EXPECT_EQ(volume->value, 90);
    // 1:0 is tick 1920; 100 ms and 250 ms at 120 bpm are about 96 and 240
    // ticks. Bounds wide enough for a loaded machine.
    EXPECT_GE(note->time, 1920u + 20u);
    EXPECT_GT(note->gate, 60);
    EXPECT_LT(note->gate, 2400);
    EXPECT_GE(volume->time, note->time + note->gate);

    // Another record track moves the echo at once.
    take.SetRecordTrack(6);
    keyboard.Send({0x90, 65, 80});
    const std::vector<Bytes> all = echo.WaitFor(5);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], (Bytes {0x83, 127, 0})) << "the marker, still on track 5";
    EXPECT_EQ(all[4], (Bytes {0x99, 65, 80})) << "on track 6's channel now";
    routing.SetPorts(nullptr, nullptr);
}
