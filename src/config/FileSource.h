#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where the text readers get their files from: the disk in the program, an
// in-memory file set in tests and fuzzers. Paths are native (UTF-8) and use '/'.
class FileSource {
public:
    virtual ~FileSource() = default;
    // The whole content of a regular file, or nothing when it is missing, cannot be
    // read, is not a regular file or is larger than maxBytes.
    virtual std::optional<std::string> Read(const std::string& path, size_t maxBytes) = 0;
    // A text that is equal for every path naming the same file (include loops).
    virtual std::string Identity(const std::string& path) = 0;
    // Names (without the directory) of the regular files in a directory, sorted by
    // byte value so that results never depend on the file system's order.
    virtual std::vector<std::string> ListFiles(const std::string& directory) = 0;
};

// The real file system.
class DiskFileSource : public FileSource {
public:
    std::optional<std::string> Read(const std::string& path, size_t maxBytes) override;
    std::string Identity(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& directory) override;
};

// The process-wide disk source used when a reader is given none.
FileSource& DefaultFileSource();

// The directory part of a path, up to and including its last '/' ("" when none).
std::string DirectoryOf(const std::string& path);
// A file name written inside a CP932 text file, as a native path relative to `dir`:
// decoded to UTF-8, '\' separators (never a double-byte character's second byte)
// turned into '/'. An absolute name is kept absolute.
std::string ResolveTextFileName(const std::string& dir, const std::string& cp932Name);
