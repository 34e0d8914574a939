#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Shift-JIS (code page 932) text. The core keeps texts as the files hold them
// (CP932 bytes); front ends decode them for display and encode what users type.
namespace TextCodec {
// Bytes that do not decode become U+FFFD, one per bad byte, so damage stays visible.
std::string Cp932ToUtf8(std::string_view bytes);
// Characters with no CP932 form become '?'. Invalid UTF-8 bytes become '?' too.
std::string Utf8ToCp932(std::string_view utf8);
// True for a CP932 lead byte of a double-byte character.
bool IsLeadByte(unsigned char c);
// The longest prefix of at most maxBytes that does not split a double-byte character.
size_t FitLength(std::string_view bytes, size_t maxBytes);
inline std::string_view CutToField(std::string_view bytes, size_t maxBytes)
{
    return bytes.substr(0, FitLength(bytes, maxBytes));
}
} // namespace TextCodec
