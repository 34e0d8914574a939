/*
 * Renders a song through a temporary engine into an in-memory output port and returns the file
 * image, or passes it to an atomic write.
 */
#include "formats/SMFExport.h"
#include "base/AtomicFile.h"
#include "formats/SMFOut.h"
#include "midi/Player.h"
#include "model/VDLFile.h"
#include <algorithm>

std::vector<uint8_t> ExportSMF(VDLFile& song, const ModuleManager* modules)
{
    SMFOut port(std::min<int>(song.header.trackCount, VDLFile::SlotCount), song.header.resolution, song.header.Title(),
        song.header.Copyright());
    PlayerApplication app;
    app.modules = modules;
    Player engine(app, &port);
    engine.SetQuiet(true);
    engine.SetSong(&song);
    engine.Render();
    // Assembled before the engine goes: its farewell reset burst must not reach the file.
    const auto bytes = port.Finish();
    // The span points into port's own block, so the bytes are copied before port is destroyed.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ExportSMFFile(VDLFile& song, const std::string& path, const ModuleManager* modules)
{
    // Rendering comes first, so an exception from it leaves path untouched.
    const std::vector<uint8_t> bytes = ExportSMF(song, modules);
    return AtomicFile::Write(path, bytes.data(), bytes.size());
}
