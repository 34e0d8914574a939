#pragma once
#include "config/FileSource.h"
#include <map>
#include <set>
#include <string>

// An in-memory file set for tests and fuzzers. Paths are normalised ("a/./b",
// "a//b" and "x/../a/b" name the same file), so include loops are found as on disk.
class MemoryFileSource : public FileSource {
public:
    void Add(const std::string& path, std::string contents);
    // A name that exists but is not a regular file (a directory, a device).
    void AddSpecial(const std::string& path);
    void Remove(const std::string& path);
    // How often Read was asked for a path (normalised).
    int ReadCount(const std::string& path) const;

    std::optional<std::string> Read(const std::string& path, size_t maxBytes) override;
    std::string Identity(const std::string& path) override;
    std::vector<std::string> ListFiles(const std::string& directory) override;

    static std::string Normalise(const std::string& path);

private:
    std::map<std::string, std::string> files_;
    std::set<std::string> special_;
    std::map<std::string, int> reads_;
};
