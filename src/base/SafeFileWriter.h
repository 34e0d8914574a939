#pragma once
#include <cstddef>
#include <string>

// Replaces a file as a whole or not at all. The bytes go to a temporary file in
// the target's folder (so the final rename stays on one file system); every
// write is checked, the file is flushed to disk, renamed over the target and
// the folder is synced so the new name survives a power cut. Until Commit
// succeeds the target keeps its old bytes; a writer destroyed without a
// successful Commit removes its temporary file.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string targetPath);
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter();

    // Create the temporary file. False when the folder cannot take a new file
    // (missing, not a folder, read-only, no permission).
    bool Create();
    // Append bytes; false (and the writer is failed from then on) when the
    // system does not take all of them (disk full, file size limit, I/O error).
    bool Write(const void* data, size_t size);
    // Flush, sync, close and rename over the target, then sync the folder.
    // False when any step fails; the target is then unchanged.
    bool Commit();
    // Drop the temporary file; the target stays as it was.
    void Abandon();

    bool Failed() const { return failed; }
    // The file that is being written (empty before Create).
    const std::string& TemporaryPath() const { return temporaryPath; }
    // The file that Commit replaces (symbolic links resolved, so the link stays a link).
    const std::string& TargetPath() const { return targetPath; }

private:
    std::string targetPath;
    std::string temporaryPath;
    int descriptor = -1;
    bool failed = false;
    bool committed = false;
};
