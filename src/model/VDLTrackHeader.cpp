/*
 * Converts a track header between its struct and the 128-byte little-endian record. WriteTo and
 * ReadFrom mirror each other offset by offset, reserved bytes included, and FillBytes relies on
 * that: it writes the record, changes a byte range and reads it back.
 */
#include "model/VDLTrackHeader.h"
#include "model/LittleEndian.h"
#include "model/VDLHeader.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>

// Working on the record form lets one range cross several fields. Filling bytes 16-63 with 255
// sets channel to 255 and the three shifts to -1, while recordSize, reserved1 and name keep their
// values.
void VDLTrackHeader::FillBytes(size_t first, size_t count, uint8_t value)
{
    if (first >= RecordSize)
        return;
    // Cuts the range at the end of the record: first 120 with count 20 fills 8 bytes. Comparing
    // with the remaining room avoids a sum that could overflow.
    count = std::min(count, RecordSize - first);
    std::array<uint8_t, RecordSize> bytes = ToBytes();
    std::memset(bytes.data() + first, value, count);
    ReadFrom(bytes);
}

std::string_view VDLTrackHeader::Name() const { return HeaderText::Read(name); }
void VDLTrackHeader::SetName(std::string_view text) { HeaderText::Write(name, text); }

void VDLTrackHeader::WriteTo(std::span<uint8_t> bytes) const
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("VDLTrackHeader::WriteTo: buffer too small");
    uint8_t* p = bytes.data();
    LittleEndian::Write32(p, recordSize);
    std::memcpy(p + 4, reserved1.data(), reserved1.size());
    p[16] = mode;
    p[17] = port;
    p[18] = channel;
    // The signed shifts keep their bit pattern: -1 is stored as 0xFF, and ReadFrom's cast turns it
    // back into -1.
    p[19] = static_cast<uint8_t>(keyShift);
    p[20] = static_cast<uint8_t>(stepShift);
    p[21] = static_cast<uint8_t>(velocityShift);
    std::memcpy(p + 22, reserved2.data(), reserved2.size());
    p[32] = module;
    p[33] = drumBankMsb;
    p[34] = drumBankLsb;
    p[35] = drumProgram;
    std::memcpy(p + 36, reserved3.data(), reserved3.size());
    std::memcpy(p + 64, name.data(), name.size());
}

void VDLTrackHeader::ReadFrom(std::span<const uint8_t> bytes)
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("VDLTrackHeader::ReadFrom: buffer too small");
    const uint8_t* p = bytes.data();
    recordSize = LittleEndian::Read32(p);
    std::memcpy(reserved1.data(), p + 4, reserved1.size());
    mode = p[16];
    port = p[17];
    channel = p[18];
    keyShift = static_cast<int8_t>(p[19]);
    stepShift = static_cast<int8_t>(p[20]);
    velocityShift = static_cast<int8_t>(p[21]);
    std::memcpy(reserved2.data(), p + 22, reserved2.size());
    module = p[32];
    drumBankMsb = p[33];
    drumBankLsb = p[34];
    drumProgram = p[35];
    std::memcpy(reserved3.data(), p + 36, reserved3.size());
    std::memcpy(name.data(), p + 64, name.size());
}

std::array<uint8_t, VDLTrackHeader::RecordSize> VDLTrackHeader::ToBytes() const
{
    std::array<uint8_t, RecordSize> bytes {};
    WriteTo(bytes);
    return bytes;
}
