#include "base/SafeFileWriter.h"
#include "base/Paths.h"
#include "base/SaveLeftovers.h"
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
std::string ResolveLinks(const std::string& path)
{
    // A symbolic link is followed so that the rename replaces the file it
    // names, not the link; a path that does not exist yet stays as given.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

SafeFileWriter::SafeFileWriter(std::string target) : targetPath(ResolveLinks(target)) {}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed)
        Abandon();
}

bool SafeFileWriter::Create()
{
    if (descriptor >= 0 || committed)
        return false;
    // Hidden name next to the target; mkstemp picks a fresh suffix, so an old
    // leftover of a killed save never gets in the way.
    std::string pattern = SaveLeftovers::PrefixFor(targetPath) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        failed = true;
        return false;
    }
    descriptor = fd;
    temporaryPath.assign(name.data());
    // Held until the rename: the mark of a save in progress, which the clean-up
    // of leftovers of killed saves leaves alone.
    ::flock(descriptor, LOCK_EX | LOCK_NB);
    // mkstemp creates the file for its owner only; give the new file the old
    // one's permissions, or what a plainly created file would get.
    struct stat old {};
    const mode_t mode = ::stat(targetPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(descriptor, mode) != 0) {
        // Not fatal: the content is what matters; the file keeps mode 0600.
    }
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (descriptor < 0 || failed)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            return false;
        }
        if (written == 0) {
            failed = true;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool SafeFileWriter::Commit()
{
    if (descriptor < 0 || failed || committed)
        return false;
    // fsync reports write-back errors (for example a full disk on a file system
    // that allocates late), so its result decides as much as the writes do.
    bool ok = ::fsync(descriptor) == 0;
    // A second descriptor keeps the lock through the rename; closing the first
    // one still reports the errors that close may give.
    const int lockHolder = ::dup(descriptor);
    ok = (::close(descriptor) == 0) && ok;
    descriptor = -1;
    if (!ok || ::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        failed = true;
        Abandon();
        if (lockHolder >= 0)
            ::close(lockHolder);
        return false;
    }
    if (lockHolder >= 0)
        ::close(lockHolder);
    committed = true;
    temporaryPath.clear();
    // What earlier saves of this file left when they were killed.
    SaveLeftovers::RemoveFor(targetPath);
    // The rename is durable only once the folder's entry is on disk. The file
    // itself is complete either way, so a folder that cannot be synced (some
    // file systems refuse fsync on folders) does not fail the save.
    const int folder = ::open(Paths::FolderOf(targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void SafeFileWriter::Abandon()
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    if (!temporaryPath.empty()) {
        ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
}
