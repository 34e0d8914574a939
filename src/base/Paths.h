#pragma once
#include <string>

namespace Paths {
// The real directory of the running executable (from /proc/self/exe, symlinks
// resolved), without a trailing slash. Modules, data and plug-ins live there.
std::string ExecutableDir();
// The folder part of a path without a trailing slash: "." for a bare name,
// "/" for a name in the root.
std::string FolderOf(const std::string& path);
// dir + "/" + name.
std::string Join(const std::string& dir, const std::string& name);
// The extension of a path in upper case without the dot ("MID"), or "".
std::string UpperExtension(const std::string& path);
} // namespace Paths
