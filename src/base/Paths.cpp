/*
 * Takes paths apart and joins them as plain text with '/' as separator; only ExecutableDir asks
 * the system.
 */
#include "base/Paths.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace Paths {
std::string ExecutableDir()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is kept free for the zero set below.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    buffer[n] = 0;
    char resolved[PATH_MAX];
    return FolderOf(realpath(buffer, resolved) ? resolved : buffer);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/vardel" the general case would give an empty text instead of the root.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string UpperExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters, since toupper is undefined for negative values such as
    // UTF-8 bytes in a signed char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}
} // namespace Paths
