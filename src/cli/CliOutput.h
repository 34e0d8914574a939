#pragma once
#include <string>
#include <string_view>

// Output helpers of vardel-cli: song texts are CP932 and are printed as UTF-8.
namespace CliOutput {
std::string Utf8(std::string_view cp932);
// A JSON string literal (quotes included) of a CP932 text.
std::string JsonString(std::string_view cp932);
std::string Hex(const unsigned char* bytes, size_t length);
} // namespace CliOutput
