#pragma once
#include "formats/AutosaveOrphan.h"
#include <string>
#include <vector>

// The folder that holds the autosaves of every running program of the user,
// one file "<id>.vdlsave" per program, beside "<id>.lock". Each program holds
// an exclusive flock on its own lock file for as long as it runs; the system
// drops the lock when the process ends in any way (kill -9 included), so an
// autosave whose lock can be taken belongs to a program that is gone. The id
// joins the process id with the start time, so a later process that gets the
// same number never takes an older autosave for its own.
class AutosaveFolder {
public:
    static constexpr const char* AutosaveExtension = ".vdlsave";
    static constexpr const char* LockExtension = ".lock";

    // $XDG_DATA_HOME/vardel/autosave, or ~/.local/share/vardel/autosave when
    // XDG_DATA_HOME is unset or not an absolute path; empty when neither is known.
    static std::string DefaultPath();

    explicit AutosaveFolder(std::string path);
    AutosaveFolder(const AutosaveFolder&) = delete;
    AutosaveFolder& operator=(const AutosaveFolder&) = delete;
    ~AutosaveFolder();

    // Create the folder (only the user may enter it), take this program's lock
    // and tidy up: lock files of programs that are gone without an autosave,
    // and temporary files of autosaves killed while they were written. False
    // when the folder cannot be made or locked.
    bool Open();
    bool IsOpen() const { return lockDescriptor >= 0; }
    const std::string& Path() const { return path; }
    const std::string& OwnId() const { return id; }
    // The file this program's autosaves replace.
    std::string OwnAutosavePath() const;

    // The autosaves of programs that are no longer running, newest first, each
    // claimed by this program until the returned object is destroyed.
    // Autosaves of running programs and damaged files are left alone.
    std::vector<AutosaveOrphan> ClaimOrphans();

    // A clean end: this program's lock file goes (its autosave is removed by
    // the autosaver before).
    void Close();

private:
    std::string path;
    std::string id;
    int lockDescriptor = -1;
};
