/*
 * Carries one claimed autosave from discovery to the user's answer, with its bytes in memory and
 * its lock held. A lockDescriptor of 0 or more means the claim is live; Adopt and Decline act only
 * then, and both end it through Release. Loading works from the bytes in memory, so it needs
 * neither the claim nor the file.
 */
#include "formats/AutosaveOrphan.h"
#include "base/AtomicFile.h"
#include "formats/VDLFileIO.h"
#include <cstdio>
#include <unistd.h>
#include <utility>

AutosaveOrphan::AutosaveOrphan(std::string file, std::string lockFile, int lockDescriptor,
    AutosaveFile::Decoded decoded, std::vector<uint8_t> bytes)
    : file(std::move(file)),
      lockFile(std::move(lockFile)),
      lockDescriptor(lockDescriptor),
      info(std::move(decoded.info)),
      songOffset(decoded.songOffset),
      bytes(std::move(bytes))
{}

// The source is left with -1, so its destructor neither unlinks the lock file nor closes the
// descriptor now held here.
AutosaveOrphan::AutosaveOrphan(AutosaveOrphan&& other) noexcept
    : file(std::move(other.file)),
      lockFile(std::move(other.lockFile)),
      lockDescriptor(std::exchange(other.lockDescriptor, -1)),
      info(std::move(other.info)),
      songOffset(other.songOffset),
      bytes(std::move(other.bytes))
{}

AutosaveOrphan& AutosaveOrphan::operator=(AutosaveOrphan&& other) noexcept
{
    if (this != &other) {
        // The old claim has to go before its fields are overwritten, or its descriptor would stay
        // open and locked with nobody left to close it.
        Release();
        file = std::move(other.file);
        lockFile = std::move(other.lockFile);
        lockDescriptor = std::exchange(other.lockDescriptor, -1);
        info = std::move(other.info);
        songOffset = other.songOffset;
        bytes = std::move(other.bytes);
    }
    return *this;
}

AutosaveOrphan::~AutosaveOrphan() { Release(); }

void AutosaveOrphan::Release()
{
    if (lockDescriptor < 0)
        return;
    // The lock file is removed while it is still locked, so nobody can be
    // holding it as the live lock of a running program.
    ::unlink(lockFile.c_str());
    ::close(lockDescriptor);
    lockDescriptor = -1;
}

int AutosaveOrphan::LoadInto(VDLFile& song) const
{
    // Needs songOffset to be at most bytes.size(), which Decode ensures.
    const std::span<const uint8_t> all(bytes);
    return VDLFileIO::LoadFromMemory(all.subspan(songOffset), song);
}

bool AutosaveOrphan::Adopt(const std::string& ownAutosavePath)
{
    if (lockDescriptor < 0)
        return false;
    // Renamed while the claim is still held; an autosave already at the target is replaced. If the
    // rename fails, the claim is dropped all the same and the file stays under its old name.
    const bool renamed = std::rename(file.c_str(), ownAutosavePath.c_str()) == 0;
    Release();
    return renamed;
}

void AutosaveOrphan::Decline()
{
    if (lockDescriptor < 0)
        return;
    if (info.declined == 0) {
        // Only the copy is marked. The header is encoded anew, and the song bytes follow it
        // unchanged.
        AutosaveInfo marked = info;
        marked.declined = 1;
        const std::span<const uint8_t> all(bytes);
        const std::vector<uint8_t> rewritten = AutosaveFile::Encode(marked, all.subspan(songOffset));
        // When it cannot be marked it stays as it was and is offered again.
        AtomicFile::Write(file, rewritten.data(), rewritten.size());
    } else {
        ::unlink(file.c_str());
    }
    Release();
}
