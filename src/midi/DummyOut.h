#pragma once
#include "midi/MIDIOutBase.h"

// The output that discards everything; an engine built without an output uses
// the one instance.
class DummyOut : public MIDIOutBase {
public:
    void ShortMsg(int track, int port, uint32_t message) override;
    void LongMsg(int track, int port, const uint8_t* bytes, int length) override;

    // The one instance of the run, alive until exit.
    static DummyOut& Instance();
};
