/*
 * Runs create, write and commit in order; a failed step keeps Commit from running.
 */
#include "base/AtomicFile.h"
#include "base/SafeFileWriter.h"

namespace AtomicFile {
bool Write(const std::string& path, const void* data, size_t size)
{
    SafeFileWriter writer(path);
    return writer.Create() && writer.Write(data, size) && writer.Commit();
}
} // namespace AtomicFile
