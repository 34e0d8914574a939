/*
 * Turns the input callbacks into a recorded take. On the delivery thread OnShortMsg posts to the
 * window and, while `recording` is set, appends events timed by TickOf; OnLongMsg records
 * exclusive data without posting. A note is appended when it starts and keeps a pending slot until
 * its release fills in the gate. The owner calls BeginRecording, EndRecording and then
 * CloseHeldNotes, and recordLock keeps the two threads apart.
 */
#include "midi/MidiIn2.h"
#include "base/AutoLock.h"
#include <algorithm>
#include <memory>

// The base constructor opens the device, but the driver drops input until Start, so no callback
// comes before these members exist.
MidiIn2::MidiIn2(MessageTarget* window, const MidiInOptions& options) : MidiIn(options), notifyWindow(window) {}

MidiIn2::~MidiIn2() { Shutdown(); }

void MidiIn2::BeginRecording(const TickClock* clock)
{
    AutoLock hold(recordLock);
    player = clock;
    recordTime = 0;
    lastRecordTime = 0;
    // Slots left from an earlier take may point at events the owner has since removed.
    pendingNotes.fill(nullptr);
    pendingStart.fill(0);
    recording.store(true, std::memory_order_release);
}

void MidiIn2::EndRecording()
{
    AutoLock hold(recordLock);
    recording.store(false, std::memory_order_release);
}

void MidiIn2::CloseHeldNotes(int32_t endTime)
{
    AutoLock hold(recordLock);
    for (int i = 0; i < PendingNoteCount; ++i) {
        if (!pendingNotes[i])
            continue;
        // A note begun at 480 and closed at 1920 gets 1440; an end before the start gives 0. The
        // 64-bit subtraction cannot overflow.
        pendingNotes[i]->gate
            = static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(endTime) - pendingStart[i], 0, 0xFFFF));
        pendingNotes[i] = nullptr;
    }
}

bool MidiIn2::TryClaim()
{
    bool expected = false;
    return claimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}

int32_t MidiIn2::TickOf(int64_t stampUs)
{
    if (!player)
        return 0;
    // After tick 960, a message whose stamp gives 955 is recorded at 960.
    const int32_t tick = stampUs != 0 ? player->At(stampUs) : player->Now();
    lastRecordTime = std::max(tick, lastRecordTime);
    return lastRecordTime;
}

void MidiIn2::OnShortMsg(uint32_t message, int64_t stampUs)
{
    // Whether to record is decided before the window hears the message: a
    // message the owner may have seen before it began recording is never
    // recorded (it would take a time stamp that belongs to the next one).
    const bool record = recording.load(std::memory_order_acquire);
    if (notifyWindow)
        notifyWindow->Post(UM_MIDI_INPUT, 0, static_cast<intptr_t>(message));
    if (!record)
        return;
    AutoLock hold(recordLock);
    // EndRecording may have run since the first test. The lock already orders this read, so
    // relaxed is enough.
    if (!recording.load(std::memory_order_relaxed))
        return;
    recordTime = TickOf(stampUs);
    const uint8_t key = (message >> 8) & 0xFF;
    const uint8_t velocity = (message >> 16) & 0xFF;
    const uint32_t time = static_cast<uint32_t>(recordTime);
    std::unique_ptr<Event> event;
    switch (message & 0xF0) {
    // A note on with velocity 0 is a release and falls through to 0x80.
    case 0x90:
        if (velocity > 0) {
            for (int i = 0; i < PendingNoteCount; ++i) {
                if (pendingNotes[i])
                    continue;
                // More than 32 held notes: the rest are not recorded.
                pendingNotes[i] = recorded.Append(std::make_unique<Event>(key, 0, time, 0, velocity));
                pendingStart[i] = recordTime;
                break;
            }
            return;
        }
        [[fallthrough]];
    case 0x80:
        // The first slot holding this key is released. A release without a slot, such as that of a
        // note struck before the recording began, is ignored.
        for (int i = 0; i < PendingNoteCount; ++i) {
            if (pendingNotes[i] && pendingNotes[i]->kind == key) {
                // A note held longer than the 16-bit gate keeps the longest gate there is.
                pendingNotes[i]->gate = static_cast<uint16_t>(
                    std::clamp<int64_t>(static_cast<int64_t>(recordTime) - pendingStart[i], 0, 0xFFFF));
                pendingNotes[i] = nullptr;
                break;
            }
        }
        return;
    case 0xB0:
        event = std::make_unique<Event>(EVENT_CC, key, time, 0, velocity);
        break;
    case 0xC0:
        event = std::make_unique<Event>(EVENT_PC, 0, time, 0, key);
        break;
    case 0xD0:
        event = std::make_unique<Event>(EVENT_CC, CC_CHANNEL_PRESSURE, time, 0, key);
        break;
    case 0xE0:
        // The low seven bits come first: data bytes 0x00 and 0x40 give 64 << 7 = 8192, the centre.
        event = std::make_unique<Event>(EVENT_CC, CC_PITCH_BEND, time, 0, static_cast<uint16_t>(key | (velocity << 7)));
        break;
    case 0xA0:
        event = std::make_unique<Event>(EVENT_CC, CC_POLY_PRESSURE, time, key, velocity);
        break;
    default:
        return;
    }
    recorded.Append(std::move(event));
}

// Each filled buffer becomes an event of its own, timed by the arrival of the whole message.
void MidiIn2::OnLongMsg(const MidiInputHeader& header)
{
    if (!recording.load(std::memory_order_acquire))
        return;
    AutoLock hold(recordLock);
    if (!recording.load(std::memory_order_relaxed))
        return;
    recordTime = TickOf(header.stampUs);
    auto event = std::make_unique<Event>(EVENT_EXCLUSIVE, 0, static_cast<uint32_t>(recordTime), 0, 0);
    event->SetData(std::span<const uint8_t>(header.data, header.bytesRecorded));
    recorded.Append(std::move(event));
}
