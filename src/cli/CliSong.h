#pragma once
#include <string>

class VDLFile;

// Opens a song file for a subcommand by the open-file rules; on failure prints
// the error line and returns false. progress: show the import's progress on a terminal.
bool CliOpenSong(const std::string& path, VDLFile& song, bool progress = false);
// The module number new songs get (the settings' DefaultModule).
int CliDefaultModule();
