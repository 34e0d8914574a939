/*
 * Loads song files for the subcommands, normally into one object shared by the whole process.
 * Opening resets the song with the default module from the settings, then reads the file into it;
 * a failure becomes an error line and a false result.
 */
#include "cli/CliSong.h"
#include "cli/CliCommand.h"
#include "config/Config.h"
#include "formats/SongFileReader.h"
#include "formats/TImportSMF.h"
#include "qtsettings/InterfaceLanguage.h"
#include "model/VDLFile.h"
#include "qtsettings/QtSettingsStore.h"
#include <cstdio>
#include <unistd.h>

VDLFile& CliSong()
{
    static VDLFile* song = new VDLFile;
    return *song;
}

int CliDefaultModule()
{
    QtSettingsStore store;
    Config config;
    config.LoadSettings(store, Config::DefaultIniPath());
    return config.DefaultModule;
}

bool CliOpenSong(const std::string& path, VDLFile& song, bool progress)
{
    // The reset comes before the read, so the previous content is gone even when opening fails.
    song.NewSong(static_cast<uint8_t>(CliDefaultModule()));
    SongFileReader::Options options;
    if (progress && ::isatty(STDERR_FILENO)) {
        // Static, so the lambda can use it without a capture.
        static const std::string title = CliTranslation().Translate("Messages", TImportSMF::ProgressTitle);
        options.progress = [](int percent) { std::fprintf(stderr, "\r%s %3d%%", title.c_str(), percent); };
    }
    SongFileReader::Result result = SongFileReader::Read(path, song, options);
    // Blanks the progress text with 24 spaces, so an error line starts on a clean row.
    if (options.progress)
        std::fprintf(stderr, "\r%*s\r", 24, "");
    if (!result.ok) {
        CliFail(path, result.converterMissing ? SongFileMessages::ConverterMissing : SongFileMessages::ReadError,
            result.detail);
        return false;
    }
    return true;
}
