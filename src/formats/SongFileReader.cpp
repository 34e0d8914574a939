/*
 * Picks a loader from the path's extension and folds its outcome into one Result. Recomposer files
 * are first converted to MIDI bytes in memory, then take the same importer as MIDI files. Progress
 * and cancel reach only that importer, so a native load neither reports nor stops early.
 */
#include "formats/SongFileReader.h"
#include "formats/RCPCV.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <cctype>

namespace SongFileReader {
Kind KindOf(const std::string& path)
{
    // A path under four characters is compared whole, as the subtraction would wrap around.
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    // toupper is undefined for negative values, which bytes of non-ASCII names can be where char
    // is signed.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
    if (tail == ".VDL")
        return Kind::Native;
    if (tail == ".RCP" || tail == ".R36" || tail == ".G18" || tail == ".G36")
        return Kind::Recomposer;
    return Kind::StandardMidi;
}

Result Read(const std::string& path, VDLFile& song, const Options& options)
{
    Result result;
    auto import = [&](TImportSMF& importer, bool ok) {
        // The importer returns false for a cancel and a failure alike; its flag tells them apart.
        if (!ok)
            result.detail = importer.Cancelled() ? "cancelled" : "not a readable Standard MIDI File";
        return ok;
    };
    switch (KindOf(path)) {
    case Kind::Native: {
        int code = VDLFileIO::Load(path, song);
        result.ok = code == VDL_OK;
        if (!result.ok)
            result.detail = "native song file error " + std::to_string(code);
        break;
    }
    case Kind::Recomposer: {
        RCPCV conversion(path);
        std::vector<uint8_t> smf = conversion.SMF();
        // Empty output is the one sign of failure here; Available only picks the wording.
        if (smf.empty()) {
            result.converterMissing = true;
            result.detail = RCPCV::Available() ? "the converter could not convert the file"
                                               : "the converter library cannot be loaded";
            break;
        }
        TImportSMF importer(song);
        importer.SetProgressCallback(options.progress);
        importer.SetCancelFlag(options.cancel);
        result.ok = import(importer, importer.ImportBuffer(smf));
        break;
    }
    case Kind::StandardMidi: {
        TImportSMF importer(song);
        importer.SetProgressCallback(options.progress);
        importer.SetCancelFlag(options.cancel);
        result.ok = import(importer, importer.ImportFile(path));
        break;
    }
    }
    return result;
}
} // namespace SongFileReader
