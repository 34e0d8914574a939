// The file commands of the application object: new, open, save, add tracks,
// import and export, history, dropped files, song properties and conductor.
#include <QString>
#include <atomic>
#include <cctype>

#include <QCoreApplication>

#include "app/AutosaveController.h"
#include "app/DataManDispatcher.h"
#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "app/UserInterface.h"
#include "base/TextCodec.h"
#include "dialogs/TConductorDialog.h"
#include "dialogs/TFileInfoDialog.h"
#include "dialogs/TPropertySheet.h"
#include "dialogs/TTrackDialog.h"
#include "formats/FileBytes.h"
#include "formats/RCPCV.h"
#include "formats/SMFExport.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "formats/WrdExport.h"
#include "midi/Player.h"

// Each filter is a run of "name|patterns|" pairs with the patterns split by semicolons.
// QT_TRANSLATE_NOOP only marks the text for the translation tools, so the constant itself holds
// the Japanese source text.
const char* const TVardelApplication::OpenFilter = QT_TRANSLATE_NOOP("Messages",
    "MIDIファイル|*.VDL;*.MID;*.SMF;*.RMI;*.RCP;*.R36;*.G18;*.G36|VDLシーケンスデータファイル(*.VDL)|*.VDL|"
    "標準MIDIファイル(*.MID *.SMF, *.RMI)|*.MID;*.SMF;*.RMI|"
    "レコンポーザファイル(*.RCP *.R36 *.G18 *.G36)|*.RCP;*.R36;*.G18;*.G36|");
const char* const TVardelApplication::ImportFilter
    = QT_TRANSLATE_NOOP("Messages", "標準MIDIファイル(*.MID *.SMF, *.RMI, *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|");
const char* const TVardelApplication::ExportFilter
    = QT_TRANSLATE_NOOP("Messages", "標準MIDIファイル(*.MID *.SMF *.RMI *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|");
const char* const TVardelApplication::SaveFilter
    = QT_TRANSLATE_NOOP("Messages", "VDLシーケンスデータファイル(*.VDL)|*.VDL|");
const char* const TVardelApplication::WrdFilter
    = QT_TRANSLATE_NOOP("Messages", "Kestin Easy WRD Compiler Source file(*.ESR)|*.ESR|");

namespace {
const char* const readFailed = QT_TRANSLATE_NOOP("Messages", "読み込みエラーもしくはフォーマット不正");
const char* const converterMissing = QT_TRANSLATE_NOOP("Messages", "RCP/G36ファイルの読み込みにはRCPCV.DLLが必要です");
const char* const importFailed = QT_TRANSLATE_NOOP("Messages", "読み込みエラー／フォーマットエラー");
const char* const writeFailed = QT_TRANSLATE_NOOP("Messages", "書き込みエラー");
const char* const wrdFailed = QT_TRANSLATE_NOOP("Messages", "失敗しました");
const char* const tooManyTracks = QT_TRANSLATE_NOOP("Messages", "トラック数がオーバーしました");
const char* const rescaleQuestion = QT_TRANSLATE_NOOP("Messages", "分解能が変更されています。調整しますか？");

// The last four characters of the path in upper case (".MID").
std::string Suffix(const std::string& path)
{
    // "song.mid" gives ".MID" but "song.midi" gives "MIDI", which OpenFile matches with no known
    // suffix and so reads as a standard MIDI file. A path shorter than four characters is used
    // whole.
    std::string suffix = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (char& c : suffix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return suffix;
}

bool HasExtension(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // The dot must lie in the file name and not be its first character. In "/a.b/song" the dot at
    // 2 is before the slash at 4, and in "/a/.song" the dot at 3 directly follows the slash at 2,
    // so neither has an extension.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::string Utf8OfCp932(std::string_view bytes) { return TextCodec::Cp932ToUtf8(bytes); }
} // namespace

// An unmodified song passes without CanClose, so playback is not paused and the settings are not
// written on that path.
bool TVardelApplication::AsksFirst() { return !document.modified || CanClose(); }

// Cancel leaves everything as it was. Yes continues only if the save cleared the modified flag,
// and No continues at once. Every path that returns true has cleared the flag, paused the player
// and saved the settings.
bool TVardelApplication::CanClose()
{
    if (document.modified) {
        MessageAnswer answer = ui.Message(QT_TRANSLATE_NOOP("Messages", "ファイルが変更されています。セーブしますか。"),
            QT_TRANSLATE_NOOP("Messages", "ファイルを閉じます"), MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel)
            return false;
        if (answer == MessageAnswer::Yes) {
            SaveSong();
            // The save failed or its chooser was cancelled: nothing is lost.
            if (document.modified)
                return false;
        }
    }
    document.modified = false;
    if (player)
        player->Pause();
    SaveSettings();
    return true;
}

// Also used by OpenFile and ImportSmf, both to get an empty song before loading and to drop what a
// failed load left behind. It asks nothing, so callers that replace the user's song go through
// AsksFirst beforehand.
void TVardelApplication::NewSong()
{
    // The engine is paused before the song it plays is replaced, and restarted only on the new
    // contents.
    if (player)
        player->Pause();
    document.song.NewSong(static_cast<uint8_t>(settings.DefaultModule));
    if (player)
        player->Restart(true);
    document.filePath.clear();
    document.untitled = true;
    Broadcast(Notification::Song, 0, 0);
    // Must follow the broadcast: Notification::Song has a nonzero low byte and therefore counts as
    // a content change that marks the song modified.
    document.modified = false;
    UpdateTitle();
    lastStep = 0;
    lastGate = 0;
    lastVelocity = 100;
    // The old records describe a song that no longer exists.
    document.undo.Clear();
    if (autosave)
        autosave->SongSaved();
}

void TVardelApplication::OpenCommand()
{
    if (!AsksFirst())
        return;
    std::string path = ui.ChooseFile(ChooserKind::Open, QT_TRANSLATE_NOOP("Messages", "ファイルを開く"), OpenFilter);
    if (!path.empty())
        OpenFile(path, document.song, false);
}

// The progress callback carries cancellation the other way: it polls the window and raises the
// flag that the importer was given. Window and flag are locals declared before the importer, so
// they outlive it.
bool TVardelApplication::ImportBytes(const std::vector<uint8_t>& bytes, VDLFile& target)
{
    std::unique_ptr<ProgressWindow> progress = ui.BeginProgress(TImportSMF::ProgressTitle, TImportSMF::ProgressText);
    std::atomic<bool> cancel {false};
    TImportSMF importer(target);
    importer.SetCancelFlag(&cancel);
    importer.SetProgressCallback([&](int percent) {
        progress->SetPercent(percent);
        if (progress->Cancelled())
            cancel.store(true);
    });
    return importer.ImportBuffer(bytes);
}

// The suffix alone selects the reader. With adding set, only target is filled and the document's
// path, flags and history are left alone. Otherwise target is the document's own song, which
// NewSong empties before the file is read.
bool TVardelApplication::OpenFile(const std::string& path, VDLFile& target, bool adding)
{
    if (!adding)
        NewSong();
    std::string suffix = Suffix(path);
    bool ok = false;
    if (suffix == ".VDL") {
        ok = VDLFileIO::Load(path, target) == VDL_OK;
        // Only a song file clears the flag. Imported formats keep the true set by NewSong, so the
        // next save asks for a name instead of writing song data over the MIDI or RCP file.
        if (ok && !adding)
            document.untitled = false;
    } else if (suffix == ".RCP" || suffix == ".R36" || suffix == ".G18" || suffix == ".G36") {
        std::vector<uint8_t> bytes;
        {
            // The inner block ends the converter's life before the import starts; the bytes are
            // kept outside it.
            RCPCV converter(path);
            if (converter.Converted())
                bytes = converter.SMF();
        }
        // "needs the converter" only when it cannot be loaded; a file it could
        // not convert is a read error like any other.
        if (bytes.empty() && !RCPCV::Available())
            ui.Message(converterMissing, DefaultMessageCaption, MessageButtons::Ok);
        else if (!bytes.empty())
            ok = ImportBytes(bytes, target);
    } else {
        std::vector<uint8_t> bytes;
        if (FileBytes::ReadAll(path, bytes) == FileBytes::ReadResult::Ok)
            ok = ImportBytes(bytes, target);
    }
    // A failed reader may have filled part of the song, so the document is emptied again. When
    // adding, the caller simply throws its temporary song away.
    if (!ok) {
        ui.Message(readFailed, DefaultMessageCaption, MessageButtons::Ok);
        if (!adding)
            NewSong();
        return false;
    }
    // The caller still has to merge the tracks and tell the views.
    if (adding)
        return true;
    AfterLoad(path);
    document.filePath = path;
    UpdateTitle();
    return true;
}

// Shared end of OpenFile and ImportSmf. The modified flag is cleared after the broadcast, which
// would set it again. The menu items are rebuilt once the history has its new entry.
void TVardelApplication::AfterLoad(const std::string& path)
{
    Broadcast(Notification::Song, 0, 0);
    document.modified = false;
    if (player)
        player->Restart(true);
    settings.AddToHistory(path);
    if (mainFrame)
        mainFrame->RebuildHistoryItems();
}

// A song without its own file takes the detour through SaveSongAs, which clears untitled and calls
// back here, so the recursion ends after one round. A failed write returns with the modified flag
// untouched, and CanClose relies on that to refuse closing.
void TVardelApplication::SaveSong()
{
    if (document.untitled) {
        SaveSongAs();
        return;
    }
    if (VDLFileIO::Save(document.filePath, document.song) != VDL_OK) {
        ui.Message(writeFailed, DefaultMessageCaption, MessageButtons::Ok);
        return;
    }
    document.modified = false;
    if (autosave)
        autosave->SongSaved();
    UpdateTitle();
    settings.AddToHistory(document.filePath);
    if (mainFrame)
        mainFrame->RebuildHistoryItems();
}

// A cancelled chooser changes nothing.
void TVardelApplication::SaveSongAs()
{
    std::string name = ui.ChooseFile(ChooserKind::Save, QT_TRANSLATE_NOOP("Messages", "ファイルを保存"), SaveFilter);
    if (name.empty())
        return;
    // A name without an extension gets ".VDL": only that extension reads back as a song file.
    if (!HasExtension(name))
        name += ".VDL";
    document.filePath = name;
    document.untitled = false;
    // Set before saving so that only a successful write clears it. Even a song that was unmodified
    // then counts as unsaved if the write to the new name fails.
    document.modified = true;
    SaveSong();
    UpdateTitle();
}

void TVardelApplication::AddTracks()
{
    std::string path
        = ui.ChooseFile(ChooserKind::Open, QT_TRANSLATE_NOOP("Messages", "トラック追加読み込み"), OpenFilter);
    if (path.empty())
        return;
    // The file is loaded into a temporary song, so a read error leaves the open document
    // unchanged; OpenFile has already shown the message by then.
    auto added = std::make_unique<VDLFile>();
    added->NewSong(static_cast<uint8_t>(settings.DefaultModule));
    if (!OpenFile(path, *added, true))
        return;
    for (int track = 0; track < added->TrackCount(); ++track) {
        // 63 tracks is the most a song file can hold and read back.
        if (document.song.TrackCount() >= VDLFile::MaxTrackCount) {
            ui.Message(tooManyTracks, DefaultMessageCaption, MessageButtons::Ok);
            break;
        }
        // The count is also the index of the first unused slot: with 10 tracks the copy goes to
        // slot 10 and the count becomes 11. With 60 tracks and 5 to add, slots 60 to 62 are filled
        // and the fourth meets the limit; the three already copied stay.
        document.song.Track(document.song.TrackCount()).CopyFrom(added->Track(track));
        document.song.header.trackCount = static_cast<uint16_t>(document.song.header.trackCount + 1);
    }
    Broadcast(Notification::Song, 0, 0);
}

// Reads the file as a standard MIDI file whatever its suffix. The document path stays empty, as
// NewSong left it, and the song stays untitled, so saving asks for a name. The imported path still
// enters the history.
void TVardelApplication::ImportSmf()
{
    if (!AsksFirst())
        return;
    std::string path = ui.ChooseFile(ChooserKind::Open, QT_TRANSLATE_NOOP("Messages", "SMFのインポート"), ImportFilter);
    if (path.empty())
        return;
    NewSong();
    std::vector<uint8_t> bytes;
    bool ok = FileBytes::ReadAll(path, bytes) == FileBytes::ReadResult::Ok && ImportBytes(bytes, document.song);
    if (!ok) {
        ui.Message(importFailed, DefaultMessageCaption, MessageButtons::Ok);
        NewSong();
        return;
    }
    document.untitled = true;
    AfterLoad(path);
    UpdateTitle();
}

// An export leaves the document's path and modified flag alone, since it does not replace saving
// the song.
void TVardelApplication::ExportSmf()
{
    std::string path
        = ui.ChooseFile(ChooserKind::Save, QT_TRANSLATE_NOOP("Messages", "SMFのエキスポート"), ExportFilter);
    if (path.empty())
        return;
    // The export is a file the user asked for: a failed write is said, not swallowed.
    if (!ExportSMFFile(document.song, path, &moduleManager))
        ui.Message(writeFailed, DefaultMessageCaption, MessageButtons::Ok);
}

void TVardelApplication::ExportWrd()
{
    std::string path = ui.ChooseFile(ChooserKind::Save, QT_TRANSLATE_NOOP("Messages", "WRDを出力"), WrdFilter);
    if (path.empty())
        return;
    if (!WrdExport::Export(path, document.song))
        ui.Message(wrdFailed, DefaultMessageCaption, MessageButtons::Ok);
}

void TVardelApplication::OpenHistory(int entry)
{
    // The range is tested first, so the array is never indexed outside it; an empty slot does
    // nothing.
    if (entry < 0 || entry >= Config::kHistorySize || settings.History[entry].empty())
        return;
    if (!AsksFirst())
        return;
    // A copy: opening reorders the history.
    std::string path = settings.History[entry];
    OpenFile(path, document.song, false);
}

void TVardelApplication::FilesDropped(const std::vector<std::string>& paths)
{
    // Only a single file can become the open song, so a drop of several is ignored.
    if (paths.size() != 1)
        return;
    if (AsksFirst())
        OpenFile(paths.front(), document.song, false);
}

// Song texts are stored as CP932 and shown as UTF-8, so they are converted on the way in and back
// again when applied. The handler captures data by reference, which holds because exec keeps this
// function running while the sheet is open.
void TVardelApplication::SongProperties()
{
    TFileInfoDialog::TData data;
    data.title = QString::fromStdString(Utf8OfCp932(document.song.header.Title()));
    data.copyright = QString::fromStdString(Utf8OfCp932(document.song.header.Copyright()));
    data.resolution = QString::number(document.song.Resolution());
    for (int track = 0; track < document.song.TrackCount(); ++track)
        data.tracks << QString::asprintf("#%d ", track)
                + QString::fromStdString(Utf8OfCp932(document.song.Track(track).Name()));
    data.wrdTrack = document.song.header.wrdTrack;
    TPropertySheet sheet(QCoreApplication::translate("TVardelApplication", "ファイル"), mainFrame.get());
    sheet.AddPage(new TFileInfoDialog(data), QCoreApplication::translate("TVardelApplication", "ファイル情報"));
    sheet.SetAppliedHandler([this, &data] {
        document.song.header.SetTitle(TextCodec::Utf8ToCp932(data.title.toStdString()));
        document.song.header.SetCopyright(TextCodec::Utf8ToCp932(data.copyright.toStdString()));
        document.song.header.wrdTrack = static_cast<uint16_t>(data.wrdTrack);
        int resolution = TFileInfoDialog::ParseNumber(data.resolution);
        // A text that is no number (0) or beyond the field keeps the old resolution.
        if (resolution > 0 && resolution <= 0xFFFF && resolution != document.song.Resolution()) {
            bool rescale
                = ui.Message(rescaleQuestion, DefaultMessageCaption, MessageButtons::YesNo) == MessageAnswer::Yes;
            // The engine must not be playing while the times or the resolution change beneath it.
            if (player)
                player->Pause();
            if (rescale) {
                // Every time in the song changes: one whole-song record, so an
                // older record of a single track is never put back into times
                // of the other resolution.
                document.undo.ReadyUndo("Resolution", document.song.Clone(), 0, 0);
                document.undo.AddUndoBuffer();
            }
            document.song.ChangeResolution(static_cast<uint16_t>(resolution), rescale);
            Broadcast(Notification::Song, 0, 0);
        } else {
            Broadcast(Notification::TrackHeader, -1, 0);
        }
    });
    sheet.exec();
}

// The dialog edits a copy, so cancelling leaves the song untouched. The undo record is cloned from
// the old conductor beforehand and enters the history only on acceptance.
void TVardelApplication::ConductorCommand()
{
    document.undo.ReadyUndo("Conductor", document.song.conductor.Clone(), 0, 0);
    TimeSignatureList copy(document.song.conductor);
    TConductorDialog dialog(copy, mainFrame.get());
    if (dialog.exec() != QDialog::Accepted)
        return; // the prepared record stays pending; the next one replaces it
    document.undo.AddUndoBuffer();
    document.song.conductor.Assign(copy);
    // Done after Assign, when the new time signatures are in the song, and before the views are
    // told to redraw.
    for (int track = 0; track < document.song.TrackCount(); ++track)
        document.song.Events(track).Normalize();
    Broadcast(Notification::Song, 0, 0);
}

void TVardelApplication::TrackProperties(int track)
{
    // The limit is the number of slots, not of tracks in use, so a slot past the current count can
    // be edited too.
    if (track < 0 || track >= VDLFile::SlotCount)
        return;
    TTrackDialog::TData data = TTrackDialog::TData::FromHeader(document.song.Track(track));
    TPropertySheet sheet(QCoreApplication::translate("TVardelApplication", "Property of tracks"), mainFrame.get());
    sheet.AddPage(new TTrackDialog(data, moduleManager),
        QCoreApplication::translate("TVardelApplication", "Track %1").arg(track));
    sheet.SetAppliedHandler([this, &data, track] {
        data.ToHeader(document.song.Track(track));
        Broadcast(Notification::TrackHeader, track, 0);
    });
    sheet.exec();
}

// The edit state is told whether the engine is playing along with the new position.
void TVardelApplication::SetCurrentPosition(const Position& position)
{
    document.edit.SetEditCursor(position, Playing());
}
