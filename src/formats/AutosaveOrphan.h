#pragma once
#include "formats/AutosaveFile.h"
#include <cstdint>
#include <string>
#include <vector>

class VDLFile;

// An autosave left by a program that no longer runs, claimed by this program:
// while the object lives it holds the lock of the dead program's id, so no
// other program starting at the same time offers the same autosave.
class AutosaveOrphan {
public:
    AutosaveOrphan(std::string file, std::string lockFile, int lockDescriptor, AutosaveFile::Decoded decoded,
        std::vector<uint8_t> bytes);
    AutosaveOrphan(AutosaveOrphan&& other) noexcept;
    AutosaveOrphan& operator=(AutosaveOrphan&& other) noexcept;
    AutosaveOrphan(const AutosaveOrphan&) = delete;
    AutosaveOrphan& operator=(const AutosaveOrphan&) = delete;
    // Gives up the claim (the lock file of the dead program goes with it).
    ~AutosaveOrphan();

    const AutosaveInfo& Info() const { return info; }
    const std::string& File() const { return file; }
    // Load the saved song; a VDLFileIO result (0 = loaded; on failure the song is unchanged).
    int LoadInto(VDLFile& song) const;
    // The user took it back: it becomes this program's own autosave (renamed
    // to ownAutosavePath), so the edits stay safe until this program saves
    // or writes its next autosave.
    bool Adopt(const std::string& ownAutosavePath);
    // The user said no: the first time it is kept, marked, for the next start;
    // after that it is deleted.
    void Decline();
    void Release();

private:
    std::string file;
    std::string lockFile;
    int lockDescriptor = -1;
    AutosaveInfo info;
    size_t songOffset = 0;
    std::vector<uint8_t> bytes;
};
