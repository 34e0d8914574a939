/*
 * Checks how outgoing MIDI is filtered, split and delivered, with recording devices in place of
 * real ports. A test hands packed short messages or raw byte buffers to the output object, which
 * picks the device by port index; the device writes what it gets into a log the test shares and
 * compares with the expected bytes. Further tests need no device: they call the port lookup and
 * the message splitter directly. Logs and reports accumulate over a test, so later expectations
 * build on earlier sends.
 */
#include "midi/DummyOut.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"
#include "RecordingDevice.h"
#include <gtest/gtest.h>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// The test and each device share ownership of a log, while the output object owns the devices.
// That lets a test read results, and change a device's settings, after the devices have been moved
// away.
struct Ports {
    std::vector<std::shared_ptr<RecordingDevice::Log>> logs;
    std::unique_ptr<MIDIOut> out;

    // One recording device per true entry; false leaves the port closed.
    explicit Ports(std::vector<bool> open)
    {
        std::vector<std::unique_ptr<MidiOutputDevice>> devices;
        for (bool isOpen : open) {
            // A closed port gets a log too, so that indices in logs match port numbers and a test
            // can check that nothing arrived there.
            logs.push_back(std::make_shared<RecordingDevice::Log>());
            devices.push_back(isOpen ? std::make_unique<RecordingDevice>(logs.back()) : nullptr);
        }
        out = std::make_unique<MIDIOut>(std::move(devices));
    }
    // Returns a copy, a snapshot that later sends do not alter. The index is not checked, so pass
    // only ports given to the constructor, and call it when no other thread is sending.
    std::vector<Bytes> Sent(int port) { return logs[port]->messages; }
};

TEST(MIDIOutTest, ConductorTrackSendsNothingOtherTracksSend)
{
    Ports ports({true});
    // A short message is packed with the status in the lowest byte: 0x91, 60 and 100 give
    // 0x643C91, which the device receives as the three bytes 91 3C 64.
    const uint32_t noteOn = 0x91 | (60 << 8) | (100 << 16);
    ports.out->ShortMsg(0, 0, noteOn);
    const Bytes sysex = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    ports.out->LongMsg(0, 0, sysex.data(), static_cast<int>(sysex.size()));
    EXPECT_TRUE(ports.Sent(0).empty());
    // Track -1 stands for no song track and must get through; just track 0 is silenced, for short
    // and long messages alike.
    ports.out->ShortMsg(-1, 0, noteOn);
    ports.out->ShortMsg(1, 0, noteOn);
    ports.out->LongMsg(63, 0, sysex.data(), static_cast<int>(sysex.size()));
    EXPECT_EQ(ports.Sent(0), (std::vector<Bytes> {{0x91, 60, 100}, {0x91, 60, 100}, sysex}));
}

TEST(MIDIOutTest, ClosedAndOutOfRangePortsVanish)
{
    Ports ports({true, false, true});
    // Covers the different ways a port can be missing: negative, present but closed (1), beyond
    // the three devices (3 and 15), and from 16 upwards. None may spill over to a neighbouring
    // port.
    for (int port : {-1, 1, 3, 15, 16, 100})
        ports.out->ShortMsg(1, port, 0x90 | (60 << 8) | (1 << 16));
    ports.out->ShortMsg(1, 2, 0xB0 | (7 << 8) | (100 << 16));
    EXPECT_TRUE(ports.Sent(0).empty());
    EXPECT_TRUE(ports.Sent(1).empty());
    EXPECT_EQ(ports.Sent(2), (std::vector<Bytes> {{0xB0, 7, 100}}));
    // A null device handed to the constructor counts as a closed port, not as a failed open.
    EXPECT_FALSE(ports.out->OpenFailed());
    EXPECT_TRUE(ports.out->IsOpen(0));
    EXPECT_FALSE(ports.out->IsOpen(1));
}

TEST(MIDIOutTest, LongMessagesBelow32768BytesAreSentLongerOnesDropped)
{
    Ports ports({true});
    for (int length : {32767, 32768, 40000}) {
        // The fill byte is below 0x80, so it is plain data and the buffer stays one exclusive
        // message whatever its length.
        Bytes sysex(length, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        ports.out->LongMsg(1, 0, sysex.data(), length);
    }
    ASSERT_EQ(ports.Sent(0).size(), 1u);
    EXPECT_EQ(ports.Sent(0)[0].size(), 32767u);
}

// Keeps no lock because the test using it sends from its own thread and reads texts straight after
// each send.
class Reports : public DeviceFailureReporter {
public:
    void ReportDeviceFailure(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// The length includes the F0 and F7 bytes, so it must be at least 2: with 1 the end byte would
// overwrite the start, and with 0 there is no front to write to.
Bytes Exclusive(size_t length)
{
    Bytes sysex(length, 0x22);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    return sysex;
}

// A device that carries fewer bytes than MIDIOut accepts (a JACK port) gets
// what fits; what does not is dropped and reported the first time per port.
TEST(MIDIOutTest, MessagesLongerThanTheDeviceCarriesAreDroppedAndReportedOncePerPort)
{
    Ports ports({true, true, true});
    for (auto& log : ports.logs)
        log->limit = 100;
    Reports reports;
    ports.out->SetFailureReporter(&reports);
    // The cases run in order on the same ports, and the report count is a running total, so moving
    // or inserting a case changes the numbers after it.
    struct Case {
        int port;
        Bytes bytes;
        std::vector<size_t> sent; // lengths that reach the device
        size_t reports;           // reports so far
    };
    // The 173 bytes are over the limit of 100 as a whole, but the limit applies to each message
    // after splitting: 20 and 3 pass, 150 is dropped.
    Bytes mixed = Exclusive(20);
    const Bytes big = Exclusive(150);
    mixed.insert(mixed.end(), big.begin(), big.end());
    mixed.insert(mixed.end(), {0xB0, 0x07, 0x64});
    const std::vector<Case> cases = {
        {0, Exclusive(100), {100}, 0},
        {0, Exclusive(101), {}, 1},
        {0, Exclusive(5000), {}, 1}, // the same port again: no second report
        {0, mixed, {20, 3}, 1},      // the parts that fit still go out
        {1, Exclusive(101), {}, 2},  // another port: its own report
        {1, Exclusive(99), {99}, 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The log still holds the messages of earlier cases, so just the entries from this
        // position on belong to the current one.
        const size_t before = ports.Sent(c.port).size();
        ports.out->LongMsg(1, c.port, c.bytes.data(), static_cast<int>(c.bytes.size()));
        const auto sent = ports.Sent(c.port);
        std::vector<size_t> lengths;
        for (size_t k = before; k < sent.size(); ++k)
            lengths.push_back(sent[k].size());
        EXPECT_EQ(lengths, c.sent) << "case " << i;
        EXPECT_EQ(reports.texts.size(), c.reports) << "case " << i;
    }
    EXPECT_EQ(reports.texts[0], DeviceMessages::MidiOutMessageDropped);
    const auto details = ports.out->DropDetails();
    // One detail per port, kept from its first drop: port 0 names 101 bytes although 5000 and 150
    // were dropped there later.
    ASSERT_EQ(details.size(), 2u);
    EXPECT_NE(details[0].find("Port A"), std::string::npos) << details[0];
    EXPECT_NE(details[0].find("101 bytes"), std::string::npos) << details[0];
    EXPECT_NE(details[1].find("Port B"), std::string::npos) << details[1];
    EXPECT_FALSE(ports.out->OpenFailed()) << "a dropped message is not an open failure";

    // A message the device lost (its queue stayed full) is reported as well.
    ports.logs[2]->lose = 2;
    // Of three sends two are lost and one arrives, yet the total rises by just one, from 2 to 3.
    // The temporary exclusive lives until the end of the full statement, so its pointer stays
    // valid during the call.
    for (int i = 0; i < 3; ++i)
        ports.out->LongMsg(1, 2, Exclusive(10).data(), 10);
    EXPECT_EQ(ports.Sent(2).size(), 1u);
    EXPECT_EQ(reports.texts.size(), 3u);
    EXPECT_NE(ports.out->DropDetails().back().find("Port C"), std::string::npos);

    // Without a reporter the drop is only noted.
    Ports quiet({true});
    quiet.logs[0]->limit = 10;
    quiet.out->LongMsg(1, 0, Exclusive(11).data(), 11);
    EXPECT_TRUE(quiet.Sent(0).empty());
    EXPECT_EQ(quiet.out->DropDetails().size(), 1u);
}

TEST(MIDIOutTest, LongMessageReachesTheDeviceAsCompleteMessages)
{
    Ports ports({true});
    // An expanded template: an exclusive message, then two controls in running status.
    const Bytes bytes
        = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0xB3, 0x07, 0x64, 0x0A, 0x40};
    ports.out->LongMsg(1, 0, bytes.data(), static_cast<int>(bytes.size()));
    // The second control came as 0A 40 without a status byte; B3 is put back in front, so the
    // device gets it as a message complete in itself.
    EXPECT_EQ(ports.Sent(0),
        (std::vector<Bytes> {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {0xB3, 0x07, 0x64},
            {0xB3, 0x0A, 0x40}}));
}

TEST(MIDIOutTest, ObjectWithoutPortsAcceptsEverything)
{
    MIDIOut out;
    const Bytes sysex = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // Runs one step past both ends of the port range, so the bounds are tested as well as the
    // empty slots.
    for (int port = -1; port <= 16; ++port) {
        out.ShortMsg(1, port, 0x90 | (60 << 8) | (100 << 16));
        out.LongMsg(1, port, sysex.data(), static_cast<int>(sysex.size()));
        EXPECT_FALSE(out.IsOpen(port));
    }
    EXPECT_FALSE(out.OpenFailed());
    MIDIOut fromOptions {MidiOutOptions {}};
    fromOptions.ShortMsg(1, 0, 0x90);
    EXPECT_FALSE(fromOptions.OpenFailed());
}

TEST(MIDIOutTest, NoneOnAPortIsNotAFailure)
{
    MidiOutOptions options;
    // Four explicit entries choose no device, which must be told apart from a device that was
    // asked for and could not be opened.
    options.ports = {{-2, ""}, {-2, ""}, {-2, ""}, {-2, ""}};
    MIDIOut out(options);
    EXPECT_FALSE(out.OpenFailed());
    for (int port = 0; port < 4; ++port)
        EXPECT_FALSE(out.IsOpen(port));
}

TEST(MIDIOutTest, DummyOutIsOneInstanceThatDiscards)
{
    DummyOut& dummy = DummyOut::Instance();
    // Comparing addresses proves that both calls return the same object; the calls below have no
    // result to check and just have to return.
    EXPECT_EQ(&dummy, &DummyOut::Instance());
    const uint8_t sysex[] = {0xF0, 0xF7};
    dummy.ShortMsg(1, 0, 0x90);
    dummy.LongMsg(1, 0, sysex, 2);
    dummy.SetTick(1, 0);
    dummy.Text(1, "x");
    dummy.Tempo(500000);
}

TEST(MIDIOutTest, SendsFromThreeThreadsNeverOverlapNorGetLost)
{
    Ports ports({true});
    constexpr int perThread = 20000;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop variable changes while the threads
    // run. The rest is captured by reference, which holds because all threads are joined before
    // the test goes on.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            const uint8_t sysex[] = {0xF0, 0x7D, static_cast<uint8_t>(t), 0xF7};
            for (int i = 0; i < perThread; ++i) {
                // Mixing in a long message every hundredth time makes both send paths compete for
                // the same device.
                if (i % 100 == 0)
                    ports.out->LongMsg(-1, 0, sysex, 4);
                else
                    ports.out->ShortMsg(1, 0, (0x90 | t) | ((i & 0x7F) << 8) | (((i >> 7) & 0x7F) << 16));
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(ports.logs[0]->overlapped);
    auto sent = ports.Sent(0);
    ASSERT_EQ(sent.size(), 3u * perThread);
    // Each thread's messages arrive in its own order.
    std::array<int, 3> next {};
    for (const Bytes& message : sent) {
        const int thread = message[0] == 0xF0 ? message[2] : message[0] & 0x0F;
        // A short message carries its counter in two 7-bit bytes: 301 is sent as 45 and 2, and 45
        // + 2 * 128 gives 301 again. Counters wrap at 16384, hence the mask. An exclusive carries
        // just its thread number, so it is taken to be the expected one; if one were lost, that
        // thread's next short message would not match.
        const int i = message[0] == 0xF0 ? next[thread] & 0x3FFF : message[1] | (message[2] << 7);
        ASSERT_EQ(i, next[thread] & 0x3FFF);
        ++next[thread];
    }
}

TEST(MidiDevicesTest, StoredNameWinsOverTheNumberAndIgnoresMovedAlsaAddresses)
{
    // The last two names differ in the part letter and the port after the colon, so a match that
    // ignores the address must still tell them apart.
    const std::vector<std::string> names
        = {"Midi Through:Midi Through Port-0 14:0", "SC-8850:SC-8850 Part A 24:0", "SC-8850:SC-8850 Part B 24:1"};
    struct Case {
        MidiDeviceChoice choice;
        int index;
    };
    // A name match beats a valid number: choice 0 with the Part B name gives 2. Without a match
    // the number counts if it is inside the list, so 1 stays 1, while 3 is past the three names
    // and gives -1.
    for (const Case& c : std::vector<Case> {
             {{0, "SC-8850:SC-8850 Part B 24:1"}, 2}, // exact name, number moved
             {{0, "SC-8850:SC-8850 Part B 20:1"}, 2}, // the client number moved too
             {{1, "gone:gone 30:0"}, 1},              // name gone: the number
             {{1, ""}, 1},
             {{3, "gone"}, -1}, // neither
             {{-1, ""}, -1},
         })
        EXPECT_EQ(MidiDevices::Resolve(c.choice, names), c.index) << c.choice.id << " " << c.choice.name;
}

// The description also becomes the test's name, so it must stay unique once its punctuation and
// spaces are replaced.
struct SplitCase {
    const char* what;
    Bytes input;
    std::vector<Bytes> messages;
};

class MidiMessageSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MidiMessageSplitTest, SplitsIntoCompleteMessages)
{
    std::vector<Bytes> got;
    const Bytes& input = GetParam().input;
    // The bytes are copied inside the callback, so the comparison does not depend on how long the
    // pointer stays valid.
    MidiMessage::ForEachMessage(input.data(), input.size(),
        [&](const uint8_t* bytes, size_t length) { got.emplace_back(bytes, bytes + length); });
    EXPECT_EQ(got, GetParam().messages);
}

// Messages come out in the order they are completed: in 90 60 F8 100 the realtime byte is
// delivered first, and the note follows when its last byte arrives. Any other status byte ends an
// open exclusive, which is then discarded.
INSTANTIATE_TEST_SUITE_P(Cases, MidiMessageSplitTest,
    ::testing::Values(SplitCase {"exclusive", {0xF0, 1, 2, 0xF7}, {{0xF0, 1, 2, 0xF7}}},
        SplitCase {"two exclusives", {0xF0, 1, 0xF7, 0xF0, 2, 0xF7}, {{0xF0, 1, 0xF7}, {0xF0, 2, 0xF7}}},
        SplitCase {"unterminated exclusive dropped, next message kept", {0xF0, 1, 2, 0x90, 60, 100}, {{0x90, 60, 100}}},
        SplitCase {"exclusive without end at the end", {0xF0, 1, 2}, {}},
        SplitCase {"running status", {0x90, 60, 100, 62, 0}, {{0x90, 60, 100}, {0x90, 62, 0}}},
        SplitCase {
            "program and pressure take one data byte", {0xC1, 5, 0xD1, 40, 41}, {{0xC1, 5}, {0xD1, 40}, {0xD1, 41}}},
        SplitCase {"incomplete channel message dropped", {0xB0, 7}, {}},
        SplitCase {"stray data and stray end dropped", {5, 6, 0xF7, 0xE0, 0, 64}, {{0xE0, 0, 64}}},
        SplitCase {"realtime byte inside a message", {0x90, 60, 0xF8, 100}, {{0xF8}, {0x90, 60, 100}}},
        SplitCase {"system common", {0xF2, 1, 2, 0xF6, 0xF3, 4}, {{0xF2, 1, 2}, {0xF6}, {0xF3, 4}}}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores here, so "two exclusives"
        // becomes "two_exclusives". The cast matters because isalnum is undefined for negative
        // char values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
