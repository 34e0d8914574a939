// MIDIOut against real ports of a private JACK server.
#include "JackServerFixture.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/RtMidiOutputDevice.h"

namespace {

using Bytes = std::vector<unsigned char>;

class JackOutputTest : public JackTest {
protected:
    static MidiOutOptions Options(std::vector<MidiDeviceChoice> ports, bool rtMidi = false)
    {
        MidiOutOptions options;
        options.api = "jack";
        options.rtMidiJack = rtMidi;
        options.ports = std::move(ports);
        options.clientName = UniqueClientName("vardel out");
        return options;
    }
    // Active sensing as the probe: one byte nothing else sends.
    static bool Connected(MIDIOut& out, int port, JackMidiReceiver& receiver)
    {
        return receiver.WaitUntilConnected([&] { out.ShortMsg(-1, port, 0xFE); });
    }
};

TEST_F(JackOutputTest, ChannelMessagesAndExclusiveArriveIntactAndInOrder)
{
    JackMidiReceiver receiver;
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);
    MIDIOut out(Options({{index, ""}}));
    ASSERT_FALSE(out.OpenFailed()) << out.FailureDetails().front();
    ASSERT_TRUE(out.IsOpen(0));
    EXPECT_EQ(out.DeviceName(0), receiver.DeviceName());
    ASSERT_TRUE(Connected(out, 0, receiver));

    Bytes sysex(300);
    sysex.front() = 0xF0;
    for (size_t i = 1; i + 1 < sysex.size(); ++i)
        sysex[i] = static_cast<unsigned char>(i & 0x7F);
    sysex.back() = 0xF7;
    const std::vector<Bytes> expected = {
        {0x92, 60, 100},                        // note on
        {0xB2, 0x00, 0x51}, {0xB2, 0x20, 0x03}, // bank select MSB/LSB
        {0xC2, 0x05},                           // program change
        {0xB2, 0x07, 0x64},                     // volume
        {0xE2, 0x00, 0x40},                     // pitch bend centre
        sysex, {0x82, 60, 0x40},                // note off
    };
    for (const Bytes& message : expected) {
        if (message[0] == 0xF0)
            out.LongMsg(1, 0, message.data(), static_cast<int>(message.size()));
        else
            out.ShortMsg(-1, 0,
                static_cast<uint32_t>(message[0] | (message[1] << 8) | (message.size() > 2 ? message[2] << 16 : 0)));
    }
    EXPECT_EQ(receiver.WaitFor(expected.size()), expected);
    // The conductor track sends nothing.
    receiver.Clear();
    out.ShortMsg(0, 0, 0x90 | (61 << 8) | (1 << 16));
    EXPECT_TRUE(receiver.Settle().empty());
}

class Reports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// RtMidi's JACK output (kept for comparisons) loses a message longer than its
// queue without a word: the port takes the longest message that fits, drops a
// longer one before it reaches RtMidi and reports that once.
TEST_F(JackOutputTest, ExclusiveUpToTheRtMidiJackLimitArrivesALongerOneIsReportedOnce)
{
#if defined(__SANITIZE_THREAD__)
    // In a ThreadSanitizer process RtMidi's JACK output loses exclusive
    // messages of several KiB at random (8,000 lost, 16,000 arriving), so what
    // arrives says nothing about the limit there.
    GTEST_SKIP() << "large JACK messages are unreliable under ThreadSanitizer";
#endif
    JackMidiReceiver receiver;
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);
    MIDIOut out(Options({{index, ""}}, true));
    ASSERT_TRUE(out.IsOpen(0));
    ASSERT_TRUE(Connected(out, 0, receiver));
    Reports reports;
    out.SetFailureReporter(&reports);
    const auto exclusive = [](size_t length, unsigned char fill) {
        Bytes sysex(length, fill);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        return sysex;
    };
    const size_t limit = RtMidiOutputDevice::JackMessageLimit;
    const Bytes fits = exclusive(limit, 0x11);
    const Bytes tooLong = exclusive(limit + 1, 0x22);
    const Bytes longest = exclusive(MIDIOut::LongBufferSize - 1, 0x33);
    const Bytes after = {0x90, 60, 100};
    // One message of the limit at a time: the queue holds one, and RtMidi
    // does not say when the process cycle has taken it.
    out.LongMsg(1, 0, fits.data(), static_cast<int>(fits.size()));
    ASSERT_EQ(receiver.WaitFor(1), std::vector<Bytes> {fits});
    for (const Bytes* message : {&tooLong, &longest, &fits})
        out.LongMsg(1, 0, message->data(), static_cast<int>(message->size()));
    ASSERT_EQ(receiver.WaitFor(2), (std::vector<Bytes> {fits, fits}));
    out.ShortMsg(1, 0, 0x90 | (60 << 8) | (100 << 16));
    EXPECT_EQ(receiver.WaitFor(3), (std::vector<Bytes> {fits, fits, after}));
    EXPECT_EQ(reports.texts, std::vector<std::string> {DeviceMessages::MidiOutMessageDropped});
    ASSERT_EQ(out.DropDetails().size(), 1u);
    EXPECT_NE(out.DropDetails()[0].find(std::to_string(limit + 1) + " bytes"), std::string::npos)
        << out.DropDetails()[0];
}

TEST_F(JackOutputTest, PortIsReopenedByItsStoredNameWhenTheNumberMoved)
{
    JackMidiReceiver first("vtest first");
    JackMidiReceiver second("vtest second");
    const int firstIndex = first.DeviceIndex();
    const int secondIndex = second.DeviceIndex();
    ASSERT_GE(firstIndex, 0);
    ASSERT_GE(secondIndex, 0);
    // The stored number points at `first`, the stored name at `second`: the name wins.
    MIDIOut out(Options({{firstIndex, second.DeviceName()}}));
    ASSERT_TRUE(out.IsOpen(0));
    ASSERT_TRUE(Connected(out, 0, second));
    out.ShortMsg(1, 0, 0x90 | (64 << 8) | (90 << 16));
    EXPECT_EQ(second.WaitFor(1), (std::vector<Bytes> {{0x90, 64, 90}}));
    EXPECT_TRUE(first.Settle().empty());

    // A name that is gone falls back to the number.
    MIDIOut byNumber(Options({{firstIndex, "gone:in"}}));
    ASSERT_TRUE(Connected(byNumber, 0, first));
    byNumber.ShortMsg(1, 0, 0xC0 | (7 << 8));
    EXPECT_EQ(first.WaitFor(1), (std::vector<Bytes> {{0xC0, 7}}));
}

TEST_F(JackOutputTest, DevicesAreListedInDeviceOrder)
{
    JackMidiReceiver receiver;
    const auto names = MidiDevices::OutputNames(RtMidi::UNIX_JACK);
    EXPECT_EQ(names, JackPortNames(true));
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(names[index], receiver.DeviceName());
    EXPECT_EQ(MidiDevices::Resolve({index, ""}, names), index);
    EXPECT_EQ(MidiDevices::Resolve({static_cast<int>(names.size()), ""}, names), -1);
}

TEST_F(JackOutputTest, AFailingPortIsReportedAndTheOthersPlay)
{
    JackMidiReceiver receiver;
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);
    MIDIOut out(Options({{index, ""}, {999, ""}, {-2, ""}, {999, "no such device"}}));
    EXPECT_TRUE(out.OpenFailed());
    EXPECT_EQ(out.FailureDetails().size(), 2u);
    EXPECT_FALSE(out.IsOpen(1));
    ASSERT_TRUE(Connected(out, 0, receiver));
    out.ShortMsg(1, 1, 0x90 | (60 << 8) | (100 << 16)); // silent
    out.ShortMsg(1, 0, 0x90 | (62 << 8) | (100 << 16));
    EXPECT_EQ(receiver.WaitFor(1), (std::vector<Bytes> {{0x90, 62, 100}}));
    EXPECT_EQ(receiver.Settle().size(), 1u);
}

TEST_F(JackOutputTest, ApiComesFromTheEnvironmentThenTheSettingThenWhatRuns)
{
    ::setenv("VARDEL_MIDI_API", "ALSA", 1);
    EXPECT_EQ(MidiDevices::ChooseApi("jack"), RtMidi::LINUX_ALSA);
    ::setenv("VARDEL_MIDI_API", "jack", 1);
    EXPECT_EQ(MidiDevices::ChooseApi("alsa"), RtMidi::UNIX_JACK);
    ::unsetenv("VARDEL_MIDI_API");
    EXPECT_EQ(MidiDevices::ChooseApi("alsa"), RtMidi::LINUX_ALSA);
    // Without a setting: ALSA where its sequencer opens, else the running JACK server.
    const bool alsaOpens = [] {
        try {
            RtMidiOut probe(RtMidi::LINUX_ALSA, "vtest alsa probe");
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }();
    EXPECT_EQ(MidiDevices::ChooseApi(""), alsaOpens ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK);
}

} // namespace
