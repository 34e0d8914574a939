#pragma once
#include <cstdint>

// Window messages posted across threads. User messages count from 0x400.
constexpr uint32_t UM_PLAYED = 0x40A;     // engine -> main window: played events / stopped
constexpr uint32_t UM_MIDI_INPUT = 0x40B; // input callback -> main window: one short message
constexpr uint32_t UM_STEP = 0x40E;       // step recording

// Where the timer and input threads post their messages. Post never blocks and
// is safe from any thread; the GUI implements it with posted Qt events, the CLI
// and tests with MessageQueue.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
