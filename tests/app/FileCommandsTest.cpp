/*
 * Runs the application's file commands against real files, with a fake user interface supplying
 * the chosen paths and answers. A typical test starts the application, queues the replies, sends a
 * command and then compares the document, the history, the window title and the exact messages
 * shown. Replies must be queued before the command, because it asks for them while it runs.
 * Together the tests pin one pattern: an open or import that fails leaves a fresh untitled song,
 * while a failed save or track addition keeps the current one.
 */
#include "ApplicationFixture.h"
#include "formats/RCPCV.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/DataManDispatcher.h"
#include "app/TMainFrame.h"
#include "dialogs/TFileInfoDialog.h"
#include "formats/FileBytes.h"
#include "formats/VDLFileIO.h"
#include "model/Event.h"
#include "base/TextCodec.h"
#include "resources/CommandIds.h"

namespace {
// The general read error. Opening, adding tracks and an import cancelled during Open show it,
// while the SMF import command has a text of its own.
const std::string readFailed = "読み込みエラーもしくはフォーマット不正";
const std::string closeQuestion = "ファイルが変更されています。セーブしますか。";

std::string Title(const TVardelApplication& app) { return app.MainWindow()->windowTitle().toStdString(); }
} // namespace

// A saved song with `tracks` tracks in use.
static void SaveSongWithTracks(const std::string& path, int tracks)
{
    VDLFile song;
    song.NewSong();
    // A new song has 18 tracks, numbers 0 to 17, so the loop names just those from 18 on and does
    // nothing for a smaller count. The tests tell songs apart by this count.
    song.header.trackCount = static_cast<uint16_t>(tracks);
    for (int track = 18; track < tracks; ++track)
        song.Track(track).SetName("added");
    // ASSERT in a helper ends the helper and not the calling test, though the failure is still
    // recorded.
    ASSERT_EQ(VDLFileIO::Save(path, song), VDL_OK);
}

TEST_F(ApplicationTest, OpenDispatchesOnTheExtension)
{
    Start();
    std::string native = Path("a.vdl"); // lower case is native too
    SaveSongWithTracks(native, 20);
    std::string smf = Path("song.mid");
    WriteFile(smf, SmfBytes());
    std::string text = Path("notes.txt");
    WriteFile(text, {'h', 'e', 'l', 'l', 'o'});

    // The file has 20 tracks, so it cannot be mistaken for a new song with its 18.
    ui.paths = {native};
    EXPECT_TRUE(app->MainWindow()->ExecuteCommand(Cmd::FileOpen, app->MainWindow()));
    EXPECT_EQ(ui.choosers.back().title, "ファイルを開く");
    EXPECT_EQ(ui.choosers.back().kind, ChooserKind::Open);
    EXPECT_EQ(app->document.song.TrackCount(), 20);
    EXPECT_FALSE(app->document.untitled);
    EXPECT_FALSE(app->document.modified);
    EXPECT_EQ(app->document.filePath, native);
    EXPECT_EQ(Title(*app), "a.vdl [Untitled] - Vardel ");
    EXPECT_EQ(app->settings.History[0], native);

    ui.paths = {smf};
    app->DoCommand(Cmd::FileOpen);
    EXPECT_TRUE(app->document.untitled); // an import stays untitled
    // The path of the imported file is kept, but untitled stays set, which is what makes Save ask
    // for a name instead of writing to the .mid file.
    EXPECT_EQ(app->document.filePath, smf);
    EXPECT_EQ(app->settings.History[0], smf);
    // The latest file goes to the front and the earlier one moves down.
    EXPECT_EQ(app->settings.History[1], native);
    // rfind with position 0 tests whether the title begins with this text.
    EXPECT_EQ(Title(*app).rfind("新規ファイル [", 0), 0u);
    EXPECT_NE(Title(*app).find("<新規> "), std::string::npos);
    EXPECT_EQ(ui.progressTitles.back(), "SMFインポート|変換中...");
    // Saving it asks for a native file name.
    ui.paths = {""};
    app->DoCommand(Cmd::FileSave);
    EXPECT_EQ(ui.choosers.back().title, "ファイルを保存");
    EXPECT_EQ(ui.choosers.back().kind, ChooserKind::Save);
    // The empty path is a cancelled chooser, which ends the save without an error message.
    EXPECT_TRUE(ui.messages.empty());

    ui.paths = {text};
    app->DoCommand(Cmd::FileOpen);
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {readFailed});
    // A failed open also drops the song that was loaded before it, with its path, so the document
    // is back at the 18 tracks of a new song.
    EXPECT_TRUE(app->document.untitled);
    EXPECT_FALSE(app->document.modified);
    EXPECT_TRUE(app->document.filePath.empty());
    EXPECT_EQ(app->document.song.TrackCount(), 18);
}

// A Recomposer file that does not convert: the converter's absence is named
// only when the library cannot be loaded; otherwise it is the read error.
TEST_F(ApplicationTest, RecomposerFileWithoutAConversionFails)
{
    const std::string library = RCPCV::LibraryPath();
    // The damaged-file case needs a converter that loads; without one the message about the
    // missing library would appear there too, so the test stops here.
    ASSERT_TRUE(RCPCV::Available()) << library;
    struct Case {
        const char* what;
        std::string libraryPath;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"damaged file", library, {readFailed}},
        {"no converter", Path("nowhere/librcpcv.so"), {"RCP/G36ファイルの読み込みにはRCPCV.DLLが必要です", readFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RCPCV::SetLibraryPath(c.libraryPath);
        Start();
        std::string rcp = Path("broken.RCP");
        WriteFile(rcp, {'n', 'o', 't', ' ', 'r', 'c', 'p'});
        ui.paths = {rcp};
        app->DoCommand(Cmd::FileOpen);
        EXPECT_EQ(ui.Texts(), c.shown);
        EXPECT_TRUE(app->document.untitled);
        EXPECT_FALSE(app->document.modified);
        app.reset();
    }
    // The library path is set outside the application object and survives app.reset(), so it has
    // to be put back for the tests that follow.
    RCPCV::SetLibraryPath(library);
}

TEST_F(ApplicationTest, FailedOpenOfAModifiedSongAsksFirstThenLeavesANewSong)
{
    Start();
    // This notification marks the song as modified, which is what makes the open ask its question.
    Broadcast(4, 2, -1);
    ASSERT_TRUE(app->document.modified);
    // One answer is enough for two messages: the close question takes the No, and the read error
    // finds the queue empty and gets Ok.
    ui.answers = {MessageAnswer::No};
    ui.paths = {Path("missing.mid")};
    app->DoCommand(Cmd::FileOpen);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string> {closeQuestion, readFailed}));
    EXPECT_EQ(ui.messages[0].caption, "ファイルを閉じます");
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_FALSE(app->document.modified);
    EXPECT_TRUE(app->document.untitled);
}

TEST_F(ApplicationTest, CanCloseFollowsTheAnswer)
{
    struct Case {
        const char* name;
        MessageAnswer answer;
        std::string savePath; // chooser answer when the save asks for a name
        bool closes;
        bool modifiedAfter;
    };
    // Yes allows closing only if the save goes through: when its chooser is cancelled, the song
    // stays modified and closing is refused, just as with Cancel.
    const Case cases[] = {
        {"cancel", MessageAnswer::Cancel, "", false, true},
        {"no", MessageAnswer::No, "", true, false},
        {"yes, chooser cancelled", MessageAnswer::Yes, "", false, true},
        {"yes, saved", MessageAnswer::Yes, "saved.VDL", true, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is removed in each round, so finding it afterwards means that this round's
        // CanClose wrote the settings.
        store.Erase("PORTA");
        Broadcast(1, 0, 0);
        ui.messages.clear();
        ui.answers = {c.answer};
        // An empty savePath is passed on as an empty string, the sign for a cancelled chooser, and
        // not turned into a path in the test folder. Setting the queue anew also drops a path that
        // the previous case did not use.
        ui.paths = {c.savePath.empty() ? std::string() : Path(c.savePath)};
        EXPECT_EQ(app->CanClose(), c.closes);
        EXPECT_EQ(app->document.modified, c.modifiedAfter);
        EXPECT_EQ(ui.Texts(), std::vector<std::string> {closeQuestion});
        // Settings are written exactly when closing is allowed.
        EXPECT_EQ(store.Contains("PORTA"), c.closes);
        if (!c.savePath.empty()) {
            std::vector<uint8_t> bytes;
            EXPECT_EQ(FileBytes::ReadAll(Path(c.savePath), bytes), FileBytes::ReadResult::Ok);
            EXPECT_FALSE(app->document.untitled);
        }
        // A successful save gives the song a name, after which Yes would save without a chooser,
        // so the song is made untitled again for the next case.
        app->document.untitled = true;
        app->document.filePath.clear();
    }
    // A song without changes closes without a question.
    ui.messages.clear();
    // The last case was saved, so nothing is modified at this point.
    EXPECT_TRUE(app->CanClose());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApplicationTest, ClosingTheMainWindowAsks)
{
    Start();
    app->MainWindow()->show();
    Broadcast(4, 1, 0);
    ui.answers = {MessageAnswer::Cancel};
    // close returns false when the window refuses its close event, so the answer to the question
    // decides whether the window stays open.
    EXPECT_FALSE(app->MainWindow()->close());
    EXPECT_TRUE(app->MainWindow()->isVisible());
    ui.answers = {MessageAnswer::No};
    EXPECT_TRUE(app->MainWindow()->close());
}

TEST_F(ApplicationTest, SaveAndSaveAs)
{
    Start();
    Broadcast(4, 2, 0);
    ui.paths = {Path("first")};
    app->DoCommand(Cmd::FileSaveAs);
    // Without an extension the name gets ".VDL", the only one that opens as a song file.
    EXPECT_EQ(app->document.filePath, Path("first.VDL"));
    EXPECT_FALSE(app->document.untitled);
    EXPECT_FALSE(app->document.modified);
    EXPECT_EQ(Title(*app), "first.VDL [Untitled] - Vardel ");
    EXPECT_EQ(app->settings.History[0], Path("first.VDL"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(FileBytes::ReadAll(Path("first.VDL"), bytes), FileBytes::ReadResult::Ok);
    // Check confirms that the bytes on disk form a song file, not merely that something was
    // written.
    EXPECT_EQ(VDLFileIO::Check(bytes), VDL_OK);

    // A failed save keeps the song modified.
    app->document.filePath = (directory / "no such folder" / "x.VDL").string();
    // The song has had a name since Save As, so Save writes straight to its path without a
    // chooser. The folder in that path does not exist, which makes the write fail.
    Broadcast(4, 2, 0);
    app->DoCommand(Cmd::FileSave);
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {"書き込みエラー"});
    EXPECT_TRUE(app->document.modified);
    EXPECT_NE(Title(*app).find("<変更> "), std::string::npos);
}

TEST_F(ApplicationTest, AddTracksStopsAtTheLimit)
{
    Start();
    std::string ten = Path("ten.VDL");
    SaveSongWithTracks(ten, 10);
    ui.paths = {ten};
    app->DoCommand(Cmd::FileAddTracks);
    EXPECT_EQ(ui.choosers.back().title, "トラック追加読み込み");
    // The 18 tracks of the new song plus the 10 of the file. The added ones go behind the existing
    // ones, so the file's first track becomes number 18.
    EXPECT_EQ(app->document.song.TrackCount(), 28);
    EXPECT_TRUE(app->document.modified);
    EXPECT_TRUE(app->document.untitled); // adding never names the song
    EXPECT_EQ(app->document.song.Track(18).Name(), "Conductor Track");
    EXPECT_TRUE(ui.messages.empty());

    // The count is set directly to come near the limit: 60 + 10 would be 70.
    app->document.song.header.trackCount = 60;
    ui.paths = {ten};
    app->DoCommand(Cmd::FileAddTracks);
    // A song file holds at most 63 tracks, so only three of the ten fit.
    EXPECT_EQ(app->document.song.TrackCount(), 63);
    // The song has been modified since the first addition, yet no close question appears, as
    // adding does not replace the song.
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {"トラック数がオーバーしました"});

    ui.messages.clear();
    ui.paths = {Path("missing.VDL")};
    app->DoCommand(Cmd::FileAddTracks);
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {readFailed});
    EXPECT_EQ(app->document.song.TrackCount(), 63);
}

TEST_F(ApplicationTest, SmfImportCommand)
{
    Start();
    std::string smf = Path("import.MID");
    WriteFile(smf, SmfBytes(2));
    ui.paths = {smf};
    app->DoCommand(Cmd::FileImportSmf);
    EXPECT_EQ(ui.choosers.back().title, "SMFのインポート");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(app->document.untitled);
    EXPECT_FALSE(app->document.modified);
    // Unlike opening a .mid file through Open, the import command leaves the path empty; the
    // history still gets the file.
    EXPECT_TRUE(app->document.filePath.empty());
    EXPECT_EQ(app->settings.History[0], smf);

    std::string bad = Path("bad.MID");
    WriteFile(bad, {'M', 'T', 'h', 'x'});
    ui.paths = {bad};
    app->DoCommand(Cmd::FileImportSmf);
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {"読み込みエラー／フォーマットエラー"});
    // A failed import ends in a new song and is not entered in the history, whose first place
    // keeps the earlier file.
    EXPECT_EQ(app->document.song.TrackCount(), 18);
    EXPECT_EQ(app->settings.History[0], smf);
}

TEST_F(ApplicationTest, CancellingTheImportFails)
{
    Start();
    std::string smf = Path("long.mid");
    // Enough tracks that the gauge moves.
    WriteFile(smf, SmfBytes(40));
    // A threshold of 0 cancels at the first gauge report, even one of 0 percent.
    ui.cancelAt = 0;
    ui.paths = {smf};
    app->DoCommand(Cmd::FileOpen);
    // Without a gauge report the cancel would not have been triggered, and the checks below would
    // prove nothing about it.
    ASSERT_FALSE(ui.percents.empty());
    // A cancelled import is handled like an unreadable file: the read error, a new song and no
    // history entry.
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {readFailed});
    EXPECT_EQ(app->document.song.TrackCount(), 18);
    EXPECT_TRUE(app->settings.History[0].empty());
}

TEST_F(ApplicationTest, ExportsLeaveTheSongAlone)
{
    Start();
    std::string out = Path("out.mid");
    ui.paths = {out};
    app->DoCommand(Cmd::FileExportSmf);
    EXPECT_EQ(ui.choosers.back().title, "SMFのエキスポート");
    EXPECT_EQ(ui.choosers.back().kind, ChooserKind::Save);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(FileBytes::ReadAll(out, bytes), FileBytes::ReadResult::Ok);
    // An SMF header chunk is 14 bytes long: a four-byte name, a four-byte length and six bytes of
    // data. The size check also keeps the read of the first four bytes in range.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    EXPECT_FALSE(app->document.modified);

    // The missing folder makes the write fail; the same command with a usable path then shows no
    // message.
    ui.paths = {(directory / "no such folder" / "x.ESR").string()};
    app->DoCommand(Cmd::FileExportWrd);
    EXPECT_EQ(ui.choosers.back().title, "WRDを出力");
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {"失敗しました"});
    ui.messages.clear();
    ui.paths = {Path("lyrics.ESR")};
    app->DoCommand(Cmd::FileExportWrd);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(Path("lyrics.ESR")));
    EXPECT_FALSE(app->document.modified);
}

TEST_F(ApplicationTest, HistoryItemsOpenTheirEntry)
{
    Start();
    std::string song = Path("h.VDL");
    SaveSongWithTracks(song, 19);
    app->settings.History[0] = Path("gone.VDL");
    app->settings.History[1] = song;
    // Opening entry 1 moves it to the front, so the missing file slides from place 0 to 1, where
    // the same command finds it further down.
    EXPECT_TRUE(app->MainWindow()->ExecuteCommand(Cmd::HistoryFirst + 1, app->MainWindow()));
    EXPECT_EQ(app->document.song.TrackCount(), 19);
    EXPECT_EQ(app->settings.History[0], song);
    EXPECT_EQ(app->settings.History[1], Path("gone.VDL"));
    // A file that no longer exists: the read error, a new song, and the entry stays.
    app->DoCommand(Cmd::HistoryFirst + 1);
    EXPECT_EQ(ui.Texts(), std::vector<std::string> {readFailed});
    EXPECT_EQ(app->document.song.TrackCount(), 18);
    EXPECT_EQ(app->settings.History[1], Path("gone.VDL"));
}

TEST_F(ApplicationTest, OnlyASingleDroppedFileIsOpened)
{
    Start();
    std::string a = Path("a.VDL"), b = Path("b.VDL");
    SaveSongWithTracks(a, 21);
    SaveSongWithTracks(b, 22);
    // Two files are ignored as a whole instead of one of them being picked, so the new song with
    // its 18 tracks stays.
    app->FilesDropped({a, b});
    EXPECT_EQ(app->document.song.TrackCount(), 18);
    app->FilesDropped({b});
    EXPECT_EQ(app->document.song.TrackCount(), 22);
    EXPECT_EQ(app->document.filePath, b);
    // With changes it asks first; Cancel keeps the song.
    Broadcast(4, 1, 0);
    ui.answers = {MessageAnswer::Cancel};
    app->FilesDropped({a});
    EXPECT_EQ(app->document.song.TrackCount(), 22);
    EXPECT_TRUE(app->document.modified);
}

TEST_F(ApplicationTest, ResolutionChangeAsksWhetherToRescale)
{
    struct Case {
        MessageAnswer answer;
        uint32_t tickAfter;
    };
    // Rescaling rounds to the nearest tick by adding half the old resolution: 481 * 240 = 115440,
    // plus 240 is 115680, and divided by 480 that is 241. With No the resolution still changes,
    // but the note stays at tick 481.
    for (const Case& c : {Case {MessageAnswer::Yes, (481u * 240 + 240) / 480}, Case {MessageAnswer::No, 481u}}) {
        Start();
        EventList& events = app->document.song.Events(2);
        events.Insert(std::make_unique<Event>(60, 0, 0, 120, 100), Position(0, 481));
        events.Normalize();
        int index = -1;
        // The track may hold other events, so the note is looked up by its kind. The index is used
        // again after the command, which relies on rescaling to keep the order of the events.
        for (int i = 0; i < events.Count(); ++i) {
            if (events.Get(i)->kind == 60)
                index = i;
        }
        ASSERT_GE(index, 0);
        ui.answers = {c.answer};
        // The handler has to be in place before the command that opens the sheet.
        WhenDialogShows([](QDialog* sheet) {
            auto* page = FindChild<TFileInfoDialog>(sheet);
            ASSERT_NE(page, nullptr);
            page->ResolutionBox()->setCurrentText(QStringLiteral("240"));
            sheet->accept();
        });
        app->DoCommand(Cmd::FileInfo);
        EXPECT_EQ(ui.Texts(), std::vector<std::string> {"分解能が変更されています。調整しますか？"});
        EXPECT_EQ(app->document.song.Resolution(), 240);
        EXPECT_EQ(app->document.song.Events(2).Get(index)->time, c.tickAfter);
        EXPECT_TRUE(app->document.modified);
        // The next case needs a new application, and messages from this one would break the exact
        // comparison.
        app.reset();
        ui.messages.clear();
    }
}

// The rescaling is one whole-song undo step: undoing it brings back the old
// resolution and times, and an older record of one track then fits again.
TEST_F(ApplicationTest, RescalingIsOneUndoStepBeforeOlderTrackRecords)
{
    Start();
    // noteTimes reads through this reference after the rescaling and after each undo, so those
    // steps have to leave the track's list object in place and change its contents.
    EventList& events = app->document.song.Events(2);
    const auto noteTimes = [&events] {
        std::vector<uint32_t> times;
        for (int i = 0; i < events.Count(); ++i)
            if (events.Get(i)->kind == 60 || events.Get(i)->kind == 64)
                times.push_back(events.Get(i)->time);
        return times;
    };
    events.Insert(std::make_unique<Event>(60, 0, 0, 120, 100), Position(0, 481));
    events.Normalize();
    // An edit of track 2 with its own record: a second note at 961.
    app->document.undo.ReadyUndo("edit", events.Clone(), 2, 0);
    app->document.undo.AddUndoBuffer();
    events.Insert(std::make_unique<Event>(64, 0, 0, 120, 100), Position(0, 961));
    events.Normalize();
    ASSERT_EQ(noteTimes(), (std::vector<uint32_t> {481, 961}));

    ui.answers = {MessageAnswer::Yes};
    WhenDialogShows([](QDialog* sheet) {
        auto* page = FindChild<TFileInfoDialog>(sheet);
        ASSERT_NE(page, nullptr);
        page->ResolutionBox()->setCurrentText(QStringLiteral("240"));
        sheet->accept();
    });
    app->DoCommand(Cmd::FileInfo);
    ASSERT_EQ(app->document.song.Resolution(), 240);
    // (961 * 240 + 240) / 480 is 481, so the second note now stands where the first one was. The
    // older record still holds times in 480 resolution and would not fit the song in this state.
    ASSERT_EQ(noteTimes(), (std::vector<uint32_t> {241, 481}));

    app->DoCommand(Cmd::Undo); // the rescaling
    EXPECT_EQ(app->document.song.Resolution(), 480);
    EXPECT_EQ(noteTimes(), (std::vector<uint32_t> {481, 961}));
    app->DoCommand(Cmd::Undo); // the older edit of track 2, in times of its own resolution
    EXPECT_EQ(app->document.song.Resolution(), 480);
    EXPECT_EQ(noteTimes(), (std::vector<uint32_t> {481}));
}

TEST_F(ApplicationTest, SongPropertiesWithoutResolutionChange)
{
    Start();
    std::vector<int> codes;
    // Records the codes of the notifications that count as content changes. Others are left out,
    // so the comparison below can be exact.
    struct Tap : DataManDispatcher {
        std::vector<int>& codes;
        explicit Tap(std::vector<int>& codes) : codes(codes) { Attach(); }
        void Notify(int code, int, int) override
        {
            if (Notification::IsContentChange(code))
                codes.push_back(code);
        }
    } tap(codes);
    WhenDialogShows([](QDialog* sheet) {
        auto* page = FindChild<TFileInfoDialog>(sheet);
        ASSERT_NE(page, nullptr);
        page->TitleEdit()->setText(QStringLiteral("新しい曲"));
        sheet->accept();
    });
    app->DoCommand(Cmd::FileInfo);
    EXPECT_TRUE(ui.messages.empty());
    // The header holds the title as CP932 bytes, so it is converted before the comparison.
    EXPECT_EQ(TextCodec::Cp932ToUtf8(app->document.song.header.Title()), "新しい曲");
    // Exactly one content change is announced, with code 2, even though the page stores several
    // fields.
    EXPECT_EQ(codes, std::vector<int> {2});
    EXPECT_TRUE(app->document.modified);
    // The title shows both states at once: the song still has no file of its own and now has an
    // unsaved change.
    EXPECT_EQ(Title(*app), "新規ファイル [新しい曲] - Vardel <新規> <変更> ");
}
