#pragma once
#include "base/CriticalSection.h"
#include "base/MessageTarget.h"
#include "midi/MidiIn.h"
#include "midi/TickClock.h"
#include "model/EventList.h"
#include <array>
#include <atomic>

// The input of the application: forwards every accepted short message to the
// main window as UM_MIDI_INPUT (0, message) and, while recording, turns the
// input into events of `recorded`, time-stamped with the engine's tick.
class MidiIn2 : public MidiIn {
public:
    static constexpr int PendingNoteCount = 32;

    // window may be null (nothing is posted).
    MidiIn2(MessageTarget* window, const MidiInOptions& options);
    ~MidiIn2() override;

    // player null: every event gets time 0. The caller empties Recorded() before.
    void BeginRecording(const TickClock* player);
    // Ends the recording; afterwards the owner may read Recorded().
    // Waits for a message being recorded at this moment.
    void EndRecording();
    bool Recording() const { return recording.load(std::memory_order_acquire); }
    // After EndRecording: the notes still held get the length up to endTime
    // (ticks, held at the longest gate) and are no longer waiting for their release.
    void CloseHeldNotes(int32_t endTime);
    // Written only by the input thread while recording; read it after EndRecording.
    EventList& Recorded() { return recorded; }

    // A window takes the input for step recording.
    bool TryClaim();
    void Release() { claimed.store(false, std::memory_order_release); }
    bool Claimed() const { return claimed.load(std::memory_order_acquire); }

    void OnShortMsg(uint32_t message, int64_t stampUs = 0) override;
    void OnLongMsg(const MidiInputHeader& header) override;

private:
    // The tick of a message stamped `stampUs` (0: now), never before the
    // previous recorded message's, so the take stays in time order.
    int32_t TickOf(int64_t stampUs);

    const TickClock* player = nullptr;
    int32_t recordTime = 0;
    int32_t lastRecordTime = 0;
    EventList recorded;
    std::atomic<bool> recording {false};
    // Held by the input thread while it records one message, and by Begin/End,
    // so the owner never reads `recorded` while a message is being added.
    CriticalSection recordLock;
    std::array<Event*, PendingNoteCount> pendingNotes {};
    std::array<int32_t, PendingNoteCount> pendingStart {};
    MessageTarget* notifyWindow;
    std::atomic<bool> claimed {false};
};
