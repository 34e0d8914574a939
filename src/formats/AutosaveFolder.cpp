/*
 * Decides which autosaves in a shared folder belong to programs that are gone, using flock on one
 * lock file per program. Open must succeed first: it takes this program's own lock and clears
 * locks that have no autosave beside them. ClaimOrphans then tries the lock of each other autosave
 * and hands every descriptor it keeps to an AutosaveOrphan. Close removes the own lock file, while
 * the destructor only drops the lock.
 */
#include "formats/AutosaveFolder.h"
#include "base/SaveLeftovers.h"
#include "formats/FileBytes.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool EndsWith(const std::string& text, const std::string& end)
{
    // Strictly longer, so a file named just ".lock" does not count and StemOf never yields an
    // empty stem.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> NamesEndingWith(const std::string& folder, const std::string& end)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && EndsWith(name, end))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// mkdir -p with mode 0700 for the folders it makes.
bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Starts at 1 to step over a leading slash: "/a/b" makes "/a", then "/a/b". On the last round
    // slash is npos, and substr then gives the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    // EEXIST is also reported when a plain file has the name, so the result has to be checked to
    // be a folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Lock the file at lockPath (made when missing) if nobody holds it. The lock
// counts only when the locked file is still the one the path names: a claimer
// that removed it in between leaves a file that nobody else will ever lock.
int TryLock(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // LOCK_NB makes a held lock fail at once; without it a start would wait until the other
    // program ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    struct stat locked {
    }, named {};
    if (::fstat(fd, &locked) != 0 || ::stat(lockPath.c_str(), &named) != 0 || locked.st_ino != named.st_ino
        || locked.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The order matters: once the descriptor is closed, another program could lock the file, and the
// unlink would then take away the name of a lock in use.
void UnlockAndRemove(const std::string& lockPath, int fd)
{
    ::unlink(lockPath.c_str());
    ::close(fd);
}

std::string StemOf(const std::string& name, const std::string& extension)
{
    return name.substr(0, name.size() - extension.size());
}
} // namespace

std::string AutosaveFolder::DefaultPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // The test for a leading slash also turns down an empty value, which then falls back to HOME.
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/vardel/autosave";
}

AutosaveFolder::AutosaveFolder(std::string path) : path(std::move(path))
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char text[64];
    // Process 1234 started at 5 s and 7 ns gets "1234-12a05f207": the pid in decimal, the
    // nanoseconds since 1970 in hex.
    std::snprintf(text, sizeof text, "%ld-%llx", static_cast<long>(::getpid()),
        static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec));
    id = text;
}

AutosaveFolder::~AutosaveFolder()
{
    // Without Close (a crash unwinding, a test) the lock file stays; the next
    // start sees it unlocked and removes it.
    if (lockDescriptor >= 0)
        ::close(lockDescriptor);
}

std::string AutosaveFolder::OwnAutosavePath() const { return path + "/" + id + AutosaveExtension; }

bool AutosaveFolder::Open()
{
    if (lockDescriptor >= 0)
        return true;
    if (!MakeFolders(path))
        return false;
    // The own lock is held before any autosave of this id can be written, provided the caller
    // opens the folder first; other starts then see the id as running.
    lockDescriptor = TryLock(path + "/" + id + LockExtension);
    if (lockDescriptor < 0)
        return false;
    for (const std::string& name : NamesEndingWith(path, LockExtension)) {
        const std::string stem = StemOf(name, LockExtension);
        if (stem == id)
            continue;
        struct stat info {};
        if (::stat((path + "/" + stem + AutosaveExtension).c_str(), &info) == 0)
            continue; // offered by ClaimOrphans
        const std::string lockPath = path + "/" + name;
        const int fd = TryLock(lockPath);
        if (fd >= 0)
            UnlockAndRemove(lockPath, fd);
    }
    SaveLeftovers::RemoveAllIn(path);
    return true;
}

std::vector<AutosaveOrphan> AutosaveFolder::ClaimOrphans()
{
    std::vector<AutosaveOrphan> orphans;
    if (lockDescriptor < 0)
        return orphans;
    for (const std::string& name : NamesEndingWith(path, AutosaveExtension)) {
        const std::string stem = StemOf(name, AutosaveExtension);
        if (stem == id)
            continue;
        const std::string lockPath = path + "/" + stem + LockExtension;
        // TryLock creates a missing lock file, so an autosave that has lost its lock can be
        // claimed as well.
        const int fd = TryLock(lockPath);
        if (fd < 0)
            continue; // its program runs, or another start has claimed it
        const std::string file = path + "/" + name;
        std::vector<uint8_t> bytes;
        std::optional<AutosaveFile::Decoded> decoded;
        // Read only once the lock is held, so another start that follows the same protocol cannot
        // rename or rewrite the autosave in the meantime.
        if (FileBytes::ReadAll(file, bytes) == FileBytes::ReadResult::Ok)
            decoded = AutosaveFile::Decode(bytes);
        if (!decoded) {
            // Gone meanwhile (another start took it) or not an autosave: not offered.
            UnlockAndRemove(lockPath, fd);
            continue;
        }
        // From here the orphan owns fd: its Release unlinks the lock file and closes the
        // descriptor.
        orphans.emplace_back(file, lockPath, fd, std::move(*decoded), std::move(bytes));
    }
    // Sorting moves the orphans about, which works because a move hands over the descriptor and
    // leaves -1 behind. Autosaves of the same second keep the order in which the folder listed
    // them.
    std::stable_sort(orphans.begin(), orphans.end(),
        [](const AutosaveOrphan& a, const AutosaveOrphan& b) { return a.Info().savedAt > b.Info().savedAt; });
    return orphans;
}

void AutosaveFolder::Close()
{
    if (lockDescriptor < 0)
        return;
    UnlockAndRemove(path + "/" + id + LockExtension, lockDescriptor);
    // Keeps the destructor from closing the same number again, and turns a second Close into a
    // no-op.
    lockDescriptor = -1;
}
