// The library's C entry points. No exception may leave them.

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "rcpcv/HandleTable.h"
#include "rcpcv/RcpConverter.h"
#include "rcpcv/rcpcv.h"

namespace {

// Real songs are a few hundred kilobytes at most; anything far larger is not a song.
constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

// Reads a whole regular file into out. It fails on an open or read error and on a file longer than
// MaxFileSize; an empty file succeeds and leaves out empty.
bool ReadFile(const char* path, std::vector<uint8_t>& out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    struct stat st;
    // The check runs on the open stream, so it describes the same file that is read below.
    // Directories, pipes and devices are turned away before the first read.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    // Read at most one byte beyond the cap, whatever size the file claims.
    out.resize(MaxFileSize + 1);
    std::size_t got = 0;
    // fread may deliver less than was asked for, so reading goes on until the buffer is full or a
    // call returns 0. That 0 can mean end of file or an error, which ferror tells apart.
    while (got < out.size()) {
        const std::size_t n = std::fread(out.data() + got, 1, out.size() - got, f);
        if (n == 0)
            break;
        got += n;
    }
    const bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error || got > MaxFileSize)
        return false;
    out.resize(got);
    return true;
}

// Stores the finished image in the handle table and returns its handle. A failed conversion
// returns 0, the same value the entry points give for bad arguments.
uint32_t Convert(const unsigned char* data, std::size_t size)
{
    rcpcv::ConvertResult result = rcpcv::RcpConverter::Convert(data, size);
    if (!result.ok)
        return 0;
    return rcpcv::HandleTable::Instance().Add(std::move(result.smf));
}

} // namespace

extern "C" {

RCPCV_API uint32_t rcpcvConvertMemory(const unsigned char* data, size_t size)
{
    if (data == nullptr)
        return 0;
    try {
        return Convert(data, size);
    } catch (...) {
        return 0;
    }
}

// The four integer parameters are unnamed and have no effect on the result.
RCPCV_API uint32_t rcpcvConvertFile(const char* path, int32_t, int32_t, int32_t, int32_t)
{
    if (path == nullptr || *path == '\0')
        return 0;
    try {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes))
            return 0;
        return Convert(bytes.data(), bytes.size());
    } catch (...) {
        return 0;
    }
}

// The pointer leads straight into the vector that the table found, not into a copy made for the
// caller. A handle that is not found gives null.
RCPCV_API const unsigned char* rcpcvGetSMF(uint32_t handle)
{
    try {
        const std::vector<uint8_t>* image = rcpcv::HandleTable::Instance().Find(handle);
        return image == nullptr ? nullptr : image->data();
    } catch (...) {
        return nullptr;
    }
}

RCPCV_API uint32_t rcpcvGetSMFLength(uint32_t handle)
{
    try {
        const std::vector<uint8_t>* image = rcpcv::HandleTable::Instance().Find(handle);
        return image == nullptr ? 0 : static_cast<uint32_t>(image->size());
    } catch (...) {
        return 0;
    }
}

RCPCV_API int32_t rcpcvDeleteObject(uint32_t handle)
{
    try {
        return rcpcv::HandleTable::Instance().Remove(handle) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
