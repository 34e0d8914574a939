#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VirtualControl;

// MIDI data templates: byte strings in which some byte values are placeholders
// filled in when the message is sent (channel, the event's value P1 and gate P2,
// a 7-bit checksum over a bracketed range). Users write them as text; playback
// expands the compiled bytes into MIDI bytes.
namespace TemplateCode {
constexpr size_t Capacity = 290; // bytes a compiled template may hold
// A capacity no text reaches (an exclusive message is stored whole).
constexpr size_t Unlimited = static_cast<size_t>(-1) / 2;

constexpr uint8_t Tempo = 0xA1;
constexpr uint8_t ChecksumStart = 0xB1;
constexpr uint8_t Checksum = 0xB2;
constexpr uint8_t Quote = 0xB3;
constexpr uint8_t Channel = 0xC1;     // channel & 0x0F
constexpr uint8_t PortChannel = 0xC2; // the channel byte unchanged
constexpr uint8_t PartBlock = 0xC3;   // part block number of the channel
constexpr uint8_t PartBlock1 = 0xC4;  // 0x10 | part block
constexpr uint8_t PartBlock2 = 0xC5;  // 0x20 | part block
constexpr uint8_t PartBlock4 = 0xC6;  // 0x40 | part block
constexpr uint8_t P1 = 0xD1;
constexpr uint8_t P2 = 0xD2;
constexpr uint8_t P1High = 0xD3;       // P1 >> 7
constexpr uint8_t P2High = 0xD4;       // P2 >> 7
constexpr uint8_t P1HighNibble = 0xD5; // P1 >> 4 (event templates only)
constexpr uint8_t P1LowNibble = 0xD6;  // P1 & 0x0F (event templates only)

// 0x80, 0x90 ... 0xE0: a status byte that receives the channel in its low 4 bits.
constexpr bool IsStatusCode(uint8_t b) { return b >= 0x80 && b <= 0xEF && (b & 0x0F) == 0; }
// The part block number of channel c: 1..9 for channels 0..8, 0 for channel 9
// (the rhythm part), c for 10..15.
constexpr uint8_t PartBlockOf(uint8_t channel)
{
    uint8_t c = channel & 0x0F;
    return c < 9 ? static_cast<uint8_t>(c + 1) : (c == 9 ? 0 : c);
}
} // namespace TemplateCode

struct CompiledTemplate {
    std::vector<uint8_t> bytes; // at most the capacity (TemplateCode::Capacity), all produced by tokens
    bool full = false;          // compilation ended before a token that did not fit
    bool badToken = false;      // compilation ended at a token that is not recognised
    size_t errorOffset = 0;     // with badToken: offset of that token in the text
    std::string errorText;      // with badToken: the token's text (up to the next white space)
    bool Ok() const { return !badToken; }
};

// Text to byte code. Stops before a token that would overflow the 290 bytes, and at
// an unrecognised token, which it reports; bytes compiled before it are kept.
CompiledTemplate CompileTemplate(std::string_view text);
// The same with another limit than Capacity (TemplateCode::Unlimited: none).
CompiledTemplate CompileTemplate(std::string_view text, size_t capacity);

// Byte code to text for the exclusive event dialog (function forms come back as
// their plain bytes).
std::string FormatTemplate(const uint8_t* bytes, size_t length);
inline std::string FormatTemplate(const std::vector<uint8_t>& bytes)
{
    return FormatTemplate(bytes.data(), bytes.size());
}

// Event variant: expands `length` template bytes into at most `capacity` bytes of
// `out` and returns the count written. Called on the playback thread: allocates
// nothing, takes no lock, reads only [tmpl, tmpl + length).
size_t ExpandTemplate(const uint8_t* tmpl, size_t length, uint8_t* out, size_t capacity, uint8_t channel, uint32_t p2,
    uint32_t p1) noexcept;

// Virtual-control variant, applied to the control's data: quotes and the two
// nibble codes are sent as their own byte values.
size_t ExpandControlTemplate(
    const VirtualControl& control, uint8_t* out, size_t capacity, uint8_t channel, uint32_t p2, uint32_t p1) noexcept;
