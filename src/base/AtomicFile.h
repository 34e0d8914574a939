#pragma once
#include <cstddef>
#include <string>

// Replaces a file with a block of bytes as a whole or not at all (SafeFileWriter):
// on any failure the old file stays byte for byte as it was.
namespace AtomicFile {
bool Write(const std::string& path, const void* data, size_t size);
}
