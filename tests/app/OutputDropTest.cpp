#include "ApplicationFixture.h"
#include "../midi/RecordingDevice.h"
#include "../midi/RecordingOut.h"

#include <QTest>

#include "midi/DeviceFailureReporter.h"
#include "midi/MIDIOut.h"
#include "midi/Player.h"

namespace {
Event Exclusive(uint32_t time, size_t length)
{
    std::vector<uint8_t> bytes(length, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    Event event(EVENT_EXCLUSIVE, 0, time, 0, 0);
    event.SetData(bytes);
    return event;
}

int Count(const std::vector<std::string>& texts, const std::string& text)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}
} // namespace

// The engine drops exclusives longer than the device carries on its timer
// thread; the user sees one message box for it, shown from the user-interface
// thread while the song plays on, and the details name the port and the size.
TEST_F(ApplicationTest, OversizedMessagesWhilePlayingAreShownOnce)
{
    Start();
    auto log = std::make_shared<RecordingDevice::Log>();
    log->limit = 64;
    std::vector<std::unique_ptr<MidiOutputDevice>> devices;
    devices.push_back(std::make_unique<RecordingDevice>(log));
    app->UseMidiOut(std::make_unique<MIDIOut>(std::move(devices)));

    VDLFile& song = app->document.song;
    song.Track(1).port = 0;
    song.Track(1).channel = 0;
    EngineTest::SetEvents(
        song, 1, {Exclusive(0, 200), Exclusive(10, 20), Exclusive(20, 300), EngineTest::Note(60, 30, 10)}, 480);
    app->Engine()->SetSong(&song);
    app->Engine()->Resume();

    const std::string dropped = DeviceMessages::MidiOutMessageDropped;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count(ui.Texts(), dropped) > 0; }, 20000)) << "no drop message shown";
    // Both long messages have been dropped once the note went out; the message stays single.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> guard(log->mutex);
            return log->messages.size() >= 2;
        },
        20000));
    QTest::qWait(200);
    app->IdleAction(0);
    EXPECT_EQ(Count(ui.Texts(), dropped), 1);
    {
        std::lock_guard<std::mutex> guard(log->mutex);
        ASSERT_GE(log->messages.size(), 2u);
        EXPECT_EQ(log->messages[0].size(), 20u); // the short exclusive went through
    }
    const auto details = app->MidiOutput()->DropDetails();
    ASSERT_EQ(details.size(), 1u);
    EXPECT_NE(details[0].find("Port A"), std::string::npos) << details[0];
    EXPECT_NE(details[0].find("200 bytes"), std::string::npos) << details[0];
}
