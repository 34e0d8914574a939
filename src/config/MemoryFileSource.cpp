/*
 * Keeps files in a map keyed by normalised path and answers the file source calls from it. Each
 * path passed in goes through Normalise first, so different spellings of a path share one entry
 * and one read count.
 */
#include "config/MemoryFileSource.h"
#include <vector>

std::string MemoryFileSource::Normalise(const std::string& path)
{
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes path.size(), so an empty path or a trailing '/' gives one last empty
    // part, which is dropped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // "x/../a" becomes "a". With nothing left to remove, a relative "../a" keeps its "..",
            // while "/../a" becomes "/a" because the root has no parent.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    return result;
}

void MemoryFileSource::Add(const std::string& path, std::string contents)
{
    files_[Normalise(path)] = std::move(contents);
}

void MemoryFileSource::AddSpecial(const std::string& path) { special_.insert(Normalise(path)); }

void MemoryFileSource::Remove(const std::string& path)
{
    files_.erase(Normalise(path));
    special_.erase(Normalise(path));
}

int MemoryFileSource::ReadCount(const std::string& path) const
{
    auto it = reads_.find(Normalise(path));
    return it == reads_.end() ? 0 : it->second;
}

std::optional<std::string> MemoryFileSource::Read(const std::string& path, size_t maxBytes)
{
    std::string key = Normalise(path);
    // Counted before the lookup, so reads that find nothing or exceed maxBytes count too.
    ++reads_[key];
    auto it = files_.find(key);
    if (it == files_.end() || it->second.size() > maxBytes)
        return std::nullopt;
    return it->second;
}

std::string MemoryFileSource::Identity(const std::string& path) { return Normalise(path); }

std::vector<std::string> MemoryFileSource::ListFiles(const std::string& directory)
{
    std::string prefix = Normalise(directory);
    // The added '/' keeps directory "a" from matching "ab/c". The root already ends in one.
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> names; // std::map keeps them sorted by byte value
    for (const auto& [path, contents] : files_) {
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = path.substr(prefix.size());
        // A remaining '/' means a file in a subdirectory. With an empty prefix this also leaves
        // out absolute paths.
        if (!rest.empty() && rest.find('/') == std::string::npos)
            names.push_back(rest);
    }
    return names;
}
