#include "base/SaveLeftovers.h"
#include "base/Paths.h"
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* Marker = ".save-";
constexpr size_t SuffixLength = 6; // the XXXXXX that mkstemp fills

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name that ends in ".save-" and six characters; with a non-empty
// `hiddenPrefix` (".NAME.save-") only those of that target.
bool IsLeftoverName(const std::string& name, const std::string& hiddenPrefix)
{
    if (!hiddenPrefix.empty())
        return name.size() == hiddenPrefix.size() + SuffixLength
            && name.compare(0, hiddenPrefix.size(), hiddenPrefix) == 0;
    const size_t markerLength = std::strlen(Marker);
    if (name.size() < 1 + markerLength + SuffixLength || name[0] != '.')
        return false;
    return name.compare(name.size() - SuffixLength - markerLength, markerLength, Marker) == 0;
}

// Unlink the file when no writer holds its lock. The lock is taken on the
// file that is then unlinked, so a writer that created a new file of the same
// name in between is not touched (mkstemp never reuses a name that exists).
bool RemoveIfUnlocked(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

int RemoveMatching(const std::string& folder, const std::string& hiddenPrefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsLeftoverName(name, hiddenPrefix) && RemoveIfUnlocked(folder + "/" + name))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
} // namespace

namespace SaveLeftovers {
std::string PrefixFor(const std::string& targetPath)
{
    return Paths::FolderOf(targetPath) + "/." + NameOf(targetPath) + Marker;
}

int RemoveFor(const std::string& targetPath)
{
    return RemoveMatching(Paths::FolderOf(targetPath), "." + NameOf(targetPath) + Marker);
}

int RemoveAllIn(const std::string& folder) { return RemoveMatching(folder, ""); }
} // namespace SaveLeftovers
