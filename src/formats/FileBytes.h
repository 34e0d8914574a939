#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reading a whole file into memory, as the song readers parse from a buffer.
namespace FileBytes {
enum class ReadResult { Ok, CannotOpen, ReadError };
// Only regular files are read (a FIFO or a device could block or never end).
ReadResult ReadAll(const std::string& path, std::vector<uint8_t>& bytes);
} // namespace FileBytes
