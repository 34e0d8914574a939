#pragma once
#include <string>

class VDLFile;

// Opens a song file for a subcommand by the open-file rules; on failure prints
// the error line and returns false. progress: show the import's progress on a terminal.
bool CliOpenSong(const std::string& path, VDLFile& song, bool progress = false);
// The song of this run. It is never destroyed: the process ends right after the
// command, and freeing hundreds of thousands of events one by one would only
// make every conversion slower.
VDLFile& CliSong();
// The module number new songs get (the settings' DefaultModule).
int CliDefaultModule();
