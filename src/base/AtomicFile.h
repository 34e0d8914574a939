#pragma once
#include <cstddef>
#include <string>

// Replaces a file as a whole or not at all: the bytes go to a temporary file in
// the target's folder, every write is checked, the file is flushed to disk and
// renamed over the target, then the folder is synced. On any failure the old
// file stays byte for byte as it was and the temporary file is removed.
namespace AtomicFile {
bool Write(const std::string& path, const void* data, size_t size);
}
