/*
 * Turns events at absolute ticks into SMF track bytes with delta times. The event methods first go
 * through Begin, which charges the budget and writes the delta time, and then append their
 * message, so a refused event leaves neither bytes nor a moved lastTick. EndOfTrack goes straight
 * to Delta and must come last.
 */
#include "rcpcv/SmfTrackWriter.h"

namespace rcpcv {

bool SmfTrackWriter::Begin(int64_t tick, std::size_t size)
{
    // The 4 extra bytes allow for the delta time. Once exceeded is set, even a small event is
    // refused.
    if (budget.exceeded || !budget.Spend(1, static_cast<int64_t>(size) + 4))
        return false;
    Delta(tick);
    return true;
}

void SmfTrackWriter::Delta(int64_t tick)
{
    if (tick < lastTick)
        tick = lastTick;
    int64_t delta = tick - lastTick;
    if (delta > ConversionBudget::MaxTick)
        delta = ConversionBudget::MaxTick;
    // Moves on by the delta really written, so a capped gap keeps lastTick in step with the bytes.
    lastTick += delta;
    Length(static_cast<std::size_t>(delta));
    ++events;
}

// Variable-length quantity, most significant group first.
void SmfTrackWriter::Length(std::size_t value)
{
    // Groups are collected lowest first and written in reverse, with bit 7 set on all but the
    // last: 200 becomes 81 48.
    uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 10);
    while (n > 1)
        bytes.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    bytes.push_back(groups[0]);
}

void SmfTrackWriter::Channel(int64_t tick, std::initializer_list<uint8_t> message)
{
    if (!Begin(tick, message.size()))
        return;
    bytes.insert(bytes.end(), message.begin(), message.end());
}

void SmfTrackWriter::Meta(int64_t tick, uint8_t type, const uint8_t* data, std::size_t size)
{
    if (!Begin(tick, size + 6))
        return;
    bytes.push_back(0xFF);
    bytes.push_back(type);
    Length(size);
    bytes.insert(bytes.end(), data, data + size);
}

void SmfTrackWriter::Meta(int64_t tick, uint8_t type, std::initializer_list<uint8_t> data)
{
    Meta(tick, type, data.begin(), data.size());
}

void SmfTrackWriter::SysEx(int64_t tick, const std::vector<uint8_t>& message)
{
    if (message.size() < 2 || !Begin(tick, message.size() + 4))
        return;
    bytes.push_back(0xF0);
    // The length leaves out F0 but counts the closing F7.
    Length(message.size() - 1);
    bytes.insert(bytes.end(), message.begin() + 1, message.end());
}

void SmfTrackWriter::EndOfTrack(int64_t tick)
{
    // Written even when the budget is spent so that every chunk stays well formed.
    Delta(tick);
    bytes.insert(bytes.end(), {0xFF, 0x2F, 0x00});
}

} // namespace rcpcv
