/*
 * Reads whole files, lists directories and builds paths on the real file system, all through POSIX
 * calls. Failures come back as an empty optional, an empty list or the unchanged path, not as
 * exceptions. DirectoryOf and ResolveTextFileName work together: the first gives the directory of
 * a text file, the second joins a name found in that file to it.
 */
#include "config/FileSource.h"
#include "base/TextCodec.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> DiskFileSource::Read(const std::string& path, size_t maxBytes)
{
    // O_NONBLOCK so that opening a FIFO never waits for a writer; it is refused
    // below as not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    // A file of exactly maxBytes is accepted. The size is checked before the buffer is allocated,
    // so maxBytes also bounds the memory used.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return std::nullopt;
    }
    std::string contents;
    contents.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < contents.size()) {
        // One read may return fewer bytes than asked for, so the loop continues from `done`. The
        // buffer keeps the size fstat gave, so bytes appended to the file later are not picked up.
        ssize_t n = read(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank while being read: keep what was read
        done += static_cast<size_t>(n);
    }
    close(fd);
    // Cuts off the zero bytes that resize put after the last byte read.
    contents.resize(done);
    return contents;
}

std::string DiskFileSource::Identity(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath resolves symbolic links, "." and "..", but fails when the file does not exist; the
    // path then stands for itself.
    if (realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

std::vector<std::string> DiskFileSource::ListFiles(const std::string& directory)
{
    std::vector<std::string> names;
    // An empty directory means the current one, which matches the "" that DirectoryOf gives for a
    // bare file name.
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        std::string full
            = directory.empty() ? name : (directory.back() == '/' ? directory + name : directory + "/" + name);
        // stat follows symbolic links, so a link to a regular file is listed too.
        if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

FileSource& DefaultFileSource()
{
    static DiskFileSource source;
    return source;
}

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ResolveTextFileName(const std::string& dir, const std::string& cp932Name)
{
    // Turn '\' separators into '/' first, skipping the second byte of double-byte
    // characters (which may be 0x5C), then decode to the native UTF-8 names.
    std::string name = cp932Name;
    // Separators must be replaced while the bytes are still CP932, because lead bytes can be
    // recognised only then. In 0x83 0x5C the second byte belongs to the character and stays.
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (TextCodec::IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '\\')
            name[i] = '/';
    }
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        name = TextCodec::Cp932ToUtf8(name);
    // Tested after the replacement, so a name that began with '\' also counts as absolute.
    // Otherwise "inst\a.ins" with dir "cfg/" gives "cfg/inst/a.ins".
    if (!name.empty() && name[0] == '/')
        return name;
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
