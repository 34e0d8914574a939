#pragma once
#include <string>

// The temporary files ".NAME.save-XXXXXX" that SafeFileWriter makes beside a
// target stay behind when the program is killed during a save. A writer holds
// an exclusive flock on its temporary file until it is renamed, and the system
// drops the lock when the process dies, so a leftover that can be locked is
// one that nobody writes any more.
namespace SaveLeftovers {
// The temporary name pattern of a target: the folder and ".NAME.save-".
std::string PrefixFor(const std::string& targetPath);
// Remove the unlocked leftovers of this target; returns how many went.
int RemoveFor(const std::string& targetPath);
// Remove every unlocked leftover in a folder, whatever its target.
int RemoveAllIn(const std::string& folder);
} // namespace SaveLeftovers
