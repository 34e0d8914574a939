#pragma once
#include "base/CriticalSection.h"
#include <cstdint>

// Everything the program plays goes through one object of this interface. The
// object is its own lock, taken innermost, so the timer, the input echo and the
// user-interface thread can share it.
//
// A short message travels packed: status in bits 0-7, first data byte in bits
// 8-15, second data byte in bits 16-23. The track argument is 0-63, or -1 for
// messages of no track (metronome, input echo); track 0 is the conductor track
// and sends nothing. The port argument is 0-3 for A-D.
class MIDIOutBase : public CriticalSection {
public:
    ~MIDIOutBase() override = default;

    virtual void ShortMsg(int track, int port, uint32_t message) = 0;
    // bytes hold complete messages: exclusive F0..F7, or several messages of an
    // expanded template.
    virtual void LongMsg(int track, int port, const uint8_t* bytes, int length) = 0;
    // The same from the engine's tick, with the tick's due time: microseconds
    // of the engine's clock (CLOCK_MONOTONIC), or DueNow. An output that can
    // deliver at a time does so a constant latency after the due time; the
    // others send at once.
    static constexpr int64_t DueNow = 0;
    virtual void ShortMsgAt(int64_t /*dueUs*/, int track, int port, uint32_t message)
    {
        ShortMsg(track, port, message);
    }
    virtual void LongMsgAt(int64_t /*dueUs*/, int track, int port, const uint8_t* bytes, int length)
    {
        LongMsg(track, port, bytes, length);
    }
    // The absolute tick of what follows on that track (file output only).
    virtual void SetTick(int /*track*/, int32_t /*tick*/) {}
    // length -1: up to the NUL.
    virtual void Text(int /*track*/, const char* /*text*/, int /*length*/ = -1) {}
    virtual void Meta(int /*track*/, int /*type*/, const uint8_t* /*bytes*/, int /*length*/) {}
    virtual void Tempo(int /*microsecondsPerQuarter*/) {}
    // denominator as a plain note value (4 = quarter), key code of the conductor.
    virtual void TimeSignature(int /*numerator*/, int /*denominator*/, int /*keyCode*/, int /*clocksPerClick*/) {}
};
