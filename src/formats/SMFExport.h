#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ModuleManager;
class VDLFile;

// The song as a format 1 Standard MIDI File: a temporary engine renders every
// track into an SMFOut (track i becomes track chunk i, the resolution the
// division). modules expands the virtual controls (null: they send nothing).
// Raises VardelError when the render goes back in time on a track (an internal fault).
std::vector<uint8_t> ExportSMF(VDLFile& song, const ModuleManager* modules = nullptr);

// ExportSMF written to path as a whole or not at all (temporary file, flush to
// disk, rename). False when the file could not be written; the file that was
// there stays as it was.
bool ExportSMFFile(VDLFile& song, const std::string& path, const ModuleManager* modules = nullptr);
