#pragma once
#include <string>

class VDLFile;

// The lyric script of the song's WRD track, as the source text of an external
// WRD compiler: every page is drawn twice (colour before on graphics page 1000,
// colour after on 1001) and each advance copies one character cell from 1001
// onto the displayed page 1000.
namespace WrdExport {
// The whole script as CP932 text with CR LF line ends.
std::string Script(const VDLFile& song);
// Writes the script to path; false when the file cannot be created or written.
bool Export(const std::string& path, const VDLFile& song);
} // namespace WrdExport
