/*
 * Reads a regular file into a caller's buffer in one pass. The size is taken once, from the open
 * descriptor, and sets how much is read. On any result but Ok the buffer is left empty.
 */
#include "formats/FileBytes.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileBytes {
ReadResult ReadAll(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::CannotOpen;
    }
    ReadResult result = ReadResult::Ok;
    try {
        // A size that cannot be allocated is reported as ReadError, with the descriptor closed
        // first.
        bytes.resize(static_cast<size_t>(info.st_size));
    } catch (...) {
        ::close(fd);
        bytes.clear();
        return ReadResult::ReadError;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // One read may deliver less than asked, so each continues at `done`.
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            // A signal interrupted the call before any data came; the same read is tried again.
            if (errno == EINTR)
                continue;
            result = ReadResult::ReadError;
            break;
        }
        if (got == 0)
            break; // the file shrank while we read it: take what is there
        done += static_cast<size_t>(got);
    }
    // Drops the unread tail: if a 100-byte file ends after 60, the caller gets 60 bytes and Ok.
    bytes.resize(done);
    ::close(fd);
    if (result != ReadResult::Ok)
        bytes.clear();
    return result;
}
} // namespace FileBytes
