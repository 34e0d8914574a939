#include "model/EventBase.h"
#include "model/LittleEndian.h"
#include <stdexcept>

void EventBase::WriteTo(std::span<uint8_t> bytes) const
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("EventBase::WriteTo: buffer too small");
    uint8_t* p = bytes.data();
    p[0] = kind;
    p[1] = number;
    LittleEndian::Write32(p + 2, time);
    LittleEndian::Write16(p + 6, gate);
    LittleEndian::Write16(p + 8, value);
}

void EventBase::ReadFrom(std::span<const uint8_t> bytes)
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("EventBase::ReadFrom: buffer too small");
    const uint8_t* p = bytes.data();
    kind = p[0];
    number = p[1];
    time = LittleEndian::Read32(p + 2);
    gate = LittleEndian::Read16(p + 6);
    value = LittleEndian::Read16(p + 8);
}
