/*
 * Converts the song header between its struct and the 768-byte little-endian record, and reads and
 * writes fixed-size text fields, a job the track header shares. WriteTo and ReadFrom use the same
 * offsets and together cover every byte, reserved areas included, so a record read and written
 * back is unchanged. Moving a field in one of them means moving it in the other.
 */
#include "model/VDLHeader.h"
#include "model/LittleEndian.h"
#include "base/TextCodec.h"
#include <cctype>
#include <cstring>
#include <stdexcept>

std::string_view HeaderText::Read(std::span<const char> field)
{
    // Without this test size() - 1 would wrap to a huge number for an empty field.
    if (field.empty())
        return {};
    size_t n = 0;
    while (n < field.size() - 1 && field[n] != '\0')
        ++n;
    // The view points into the field itself, so it is only good while the header exists and the
    // text is not rewritten.
    return std::string_view(field.data(), n);
}

void HeaderText::Write(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return;
    // Zeroing first supplies the terminator and removes the tail of a longer earlier text.
    std::memset(field.data(), 0, field.size());
    std::string_view cut = TextCodec::CutToField(text, field.size() - 1);
    std::memcpy(field.data(), cut.data(), cut.size());
}

void VDLHeader::SetMagic() { std::memcpy(magic.data(), Magic.data(), magic.size()); }

bool VDLHeader::HasMagic() const
{
    // Only the stored byte is upper-cased, so Magic must itself stay in upper case; "vrdl0101"
    // matches. The cast is there because toupper is undefined for negative char values.
    for (size_t i = 0; i < magic.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(magic[i])) != static_cast<unsigned char>(Magic[i]))
            return false;
    }
    return true;
}

std::string_view VDLHeader::Title() const { return HeaderText::Read(title); }
std::string_view VDLHeader::Copyright() const { return HeaderText::Read(copyright); }
void VDLHeader::SetTitle(std::string_view text) { HeaderText::Write(title, text); }
void VDLHeader::SetCopyright(std::string_view text) { HeaderText::Write(copyright, text); }

void VDLHeader::WriteTo(std::span<uint8_t> bytes) const
{
    // Checked before the first write, so a buffer that is too small is left untouched.
    if (bytes.size() < RecordSize)
        throw std::out_of_range("VDLHeader::WriteTo: buffer too small");
    uint8_t* p = bytes.data();
    std::memcpy(p, magic.data(), 8);
    LittleEndian::Write16(p + 8, resolution);
    LittleEndian::Write16(p + 10, trackCount);
    LittleEndian::Write16(p + 12, wrdTrack);
    std::memcpy(p + 14, reserved1.data(), reserved1.size());
    std::memcpy(p + 256, title.data(), title.size());
    std::memcpy(p + 384, copyright.data(), copyright.size());
    LittleEndian::Write32(p + 512, static_cast<uint32_t>(conductorOffset));
    std::memcpy(p + 516, reserved2.data(), reserved2.size());
}

void VDLHeader::ReadFrom(std::span<const uint8_t> bytes)
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("VDLHeader::ReadFrom: buffer too small");
    const uint8_t* p = bytes.data();
    std::memcpy(magic.data(), p, 8);
    resolution = LittleEndian::Read16(p + 8);
    trackCount = LittleEndian::Read16(p + 10);
    wrdTrack = LittleEndian::Read16(p + 12);
    std::memcpy(reserved1.data(), p + 14, reserved1.size());
    std::memcpy(title.data(), p + 256, title.size());
    std::memcpy(copyright.data(), p + 384, copyright.size());
    conductorOffset = static_cast<int32_t>(LittleEndian::Read32(p + 512));
    std::memcpy(reserved2.data(), p + 516, reserved2.size());
}

std::array<uint8_t, VDLHeader::RecordSize> VDLHeader::ToBytes() const
{
    std::array<uint8_t, RecordSize> bytes {};
    WriteTo(bytes);
    return bytes;
}
