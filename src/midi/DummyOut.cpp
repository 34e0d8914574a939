/*
 * Swallows messages without effect; the shared instance is made on first use.
 */
#include "midi/DummyOut.h"

void DummyOut::ShortMsg(int, int, uint32_t) {}

void DummyOut::LongMsg(int, int, const uint8_t*, int) {}

DummyOut& DummyOut::Instance()
{
    static DummyOut instance;
    return instance;
}
