#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What an autosave says about the song it holds, so that a later start can
// offer it back without loading it first.
struct AutosaveInfo {
    int64_t pid = 0;     // the program that wrote it
    int64_t savedAt = 0; // seconds since 1970 (UTC)
    std::string path;    // the song's file path (empty for a new song); bytes as the program keeps them
    std::string title;   // the song header's title, CP932 bytes
    bool untitled = true;
    // How often a start has offered it and the user said no.
    uint8_t declined = 0;
};

// An autosave file: a small header with the AutosaveInfo, then the song as the
// native song file's bytes.
//
//   0   8  "VRDLAUTO"
//   8   4  size of the info block that follows
//   12  .. pid (8), savedAt (8), untitled (1), declined (1), path length (4),
//          path, title length (4), title
//   ..  .. the song file bytes to the end
//
// All numbers little-endian.
namespace AutosaveFile {
// Everything before the song's bytes.
std::vector<uint8_t> EncodeHeader(const AutosaveInfo& info);
std::vector<uint8_t> Encode(const AutosaveInfo& info, std::span<const uint8_t> song);
// The info and where the song's bytes start; nothing when the bytes are not an
// autosave or a length does not fit inside them.
struct Decoded {
    AutosaveInfo info;
    size_t songOffset = 0;
};
std::optional<Decoded> Decode(std::span<const uint8_t> bytes);
} // namespace AutosaveFile
