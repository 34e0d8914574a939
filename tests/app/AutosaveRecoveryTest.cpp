// Autosave and recovery of the application: a program killed with SIGKILL
// after an autosave is offered back at the next start with its edit, while a
// program that still runs never is; a full disk keeps the previous autosave
// and says so once in the status bar.
#include "ApplicationFixture.h"

#include <QDateTime>
#include <QStatusBar>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/AutosaveController.h"
#include "app/DataManDispatcher.h"
#include "app/Screenshot.h"
#include "app/TMainFrame.h"
#include "formats/AutosaveFolder.h"
#include "formats/Autosaver.h"
#include "formats/FileBytes.h"
#include "formats/VDLFileIO.h"
#include "resources/CommandIds.h"

// posix_spawn takes this environment explicitly, so the child receives the three variables that
// the parent sets with setenv just before the spawn.
extern char** environ;

namespace {

// The child is this same test binary started with a gtest filter, so its folder, song path and
// ready file reach it through the environment instead of arguments.
constexpr const char* ChildData = "VARDEL_TEST_CHILD_DATA";
constexpr const char* ChildSong = "VARDEL_TEST_CHILD_SONG";
constexpr const char* ChildReady = "VARDEL_TEST_CHILD_READY";
constexpr uint8_t EditedKey = 77;

// The key of a note is the event's `kind`, the first argument RecordedNote passes to Event.
// Position and the other values are not compared.
bool HasNote(const VDLFile& song, int track, uint8_t key)
{
    const EventList& events = song.Events(track);
    for (int32_t i = 0; i < events.Count(); ++i)
        if (events.Get(i)->kind == key)
            return true;
    return false;
}

// The extension filter leaves out the lock files that share the folder. The folder must exist,
// since directory_iterator throws otherwise, and the order of the names is unspecified, so
// comparing whole lists works only with at most one autosave.
std::vector<std::string> AutosaveFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == AutosaveFolder::AutosaveExtension)
            names.push_back(entry.path().string());
    return names;
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FileBytes::ReadAll(path, bytes);
    return bytes;
}

class AutosaveRecoveryTest : public ApplicationTest {
protected:
    // Starts the application without forgetting what start-up asked.
    void StartAsking()
    {
        // Start() clears the fake's messages after InitInstance and would drop the recovery
        // question, so its steps are repeated here without the clearing. A test that starts more
        // than once clears ui.messages itself.
        app = std::make_unique<TVardelApplication>(store, ui);
        app->InitMainWindow();
        started = app->InitInstance({});
    }
    std::string AutosaveFolderPath() const { return (directory / "data" / "vardel" / "autosave").string(); }
    // Matches the fixed beginning of the question only, because title, path and time vary. Other
    // start-up messages are not counted.
    std::vector<std::string> RecoveryQuestions() const
    {
        std::vector<std::string> asked;
        for (const std::string& text : ui.Texts())
            if (text.rfind(AutosaveController::RecoveryQuestion, 0) == 0)
                asked.push_back(text);
        return asked;
    }
    // What a program killed after its autosave leaves behind: an autosave of a
    // song titled `title` and an unlocked lock file.
    void LeaveOrphan(const char* title)
    {
        // A separate process takes the lock, and its end releases the lock while the files stay.
        // _exit skips the destructor of `folder`, which is still in scope, just as a kill would.
        // `saver` sits in an inner block so that its destructor does run first.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AutosaveFolder folder(AutosaveFolderPath());
            VDLFile song;
            song.NewSong();
            song.header.SetTitle(title);
            AutosaveInfo info;
            info.title = title;
            bool ok = folder.Open();
            {
                Autosaver saver(folder.OwnAutosavePath());
                ok = ok && saver.Save(song, info);
            }
            _exit(ok ? 0 : 1);
        }
        // The child reports through its exit code, as a gtest failure recorded in its copy of the
        // memory would be lost here.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Follows the order of a real edit: the undo step gets a clone of the track before the
    // insertion and is added to the buffer after it, then the views are told. The child test
    // relies on this marking the document as modified.
    void RecordedNote(int track, uint8_t key, int measure = 2)
    {
        app->document.undo.ReadyUndo("TInputWindowBase", app->document.song.Events(track).Clone(), track, 0);
        app->document.song.Events(track).Insert(std::make_unique<Event>(key, 0, 0, 60, 100), Position(measure, 0));
        app->document.song.Events(track).Normalize();
        app->document.undo.AddUndoBuffer();
        Broadcast(Notification::TrackEvents, track, -1);
    }
};

// Run by the test below as a program of its own: saves a song, edits it,
// autosaves, says it is ready and waits to be killed.
TEST_F(AutosaveRecoveryTest, DISABLED_ChildEditsAutosavesAndWaits)
{
    // These are set only when the parent test spawns this program; enabled by hand, the test fails
    // here.
    const char* data = std::getenv(ChildData);
    const char* songPath = std::getenv(ChildSong);
    const char* ready = std::getenv(ChildReady);
    ASSERT_TRUE(data && songPath && ready);
    // SetUp pointed this at the child's own folder, whose name holds its process id. It has to be
    // replaced before Start(), or parent and child would not share one autosave folder.
    qputenv("XDG_DATA_HOME", data);
    Start();
    app->document.song.header.SetTitle("Killed take");
    // Saving first gives the song a file and a clean state, so the note that follows is the one
    // edit found in the autosave but not in the file.
    ui.paths = {songPath};
    app->DoCommand(Cmd::FileSaveAs);
    ASSERT_FALSE(app->document.modified);
    RecordedNote(3, EditedKey);
    ASSERT_TRUE(app->document.modified);
    app->Autosave()->Tick();
    app->Autosave()->Wait();
    ASSERT_TRUE(std::filesystem::exists(app->Autosave()->File()));
    // Written only after Wait() and the check for the file, so the parent cannot kill the child
    // before its autosave is on disk.
    std::ofstream(ready) << "ready";
    // Does not return, so neither TearDown nor the application's destructor can remove the
    // autosave before the kill.
    for (;;)
        ProcessFor(1000);
}

TEST_F(AutosaveRecoveryTest, AKilledProgramsEditsAreOfferedBackOnlyOnceItIsGone)
{
    const std::string data = (directory / "data").string();
    const std::string songPath = Path("killed.vdl");
    const std::string ready = Path("ready");
    ::setenv(ChildData, data.c_str(), 1);
    ::setenv(ChildSong, songPath.c_str(), 1);
    ::setenv(ChildReady, ready.c_str(), 1);
    // argv needs writable character arrays, hence std::string objects that outlive the spawn. The
    // second flag is needed because the child's test is named DISABLED_.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=AutosaveRecoveryTest.DISABLED_ChildEditsAutosavesAndWaits";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    // Waits at most 600 x 100 ms, one minute. With WNOHANG waitpid gives 0 while the child runs,
    // so a child that ends early fails the test at once instead of using up the minute.
    for (int waited = 0; waited < 600 && !std::filesystem::exists(ready); ++waited) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended before its autosave";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(std::filesystem::exists(ready));

    // The child still runs: its autosave is not this program's to offer.
    StartAsking();
    EXPECT_TRUE(RecoveryQuestions().empty());
    EXPECT_FALSE(HasNote(app->document.song, 3, EditedKey));
    // Closed before the kill so that the child's autosave is the only one left to count, and so
    // that the next start does not build a second application beside this one.
    app.reset();

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::vector<std::string> left = AutosaveFiles(AutosaveFolderPath());
    ASSERT_EQ(left.size(), 1u);
    // The expected time comes from the autosave itself, so the comparison below does not depend on
    // when the child wrote it.
    const auto decoded = AutosaveFile::Decode(Read(left[0]));
    ASSERT_TRUE(decoded);
    const std::string savedAt
        = QDateTime::fromSecsSinceEpoch(decoded->info.savedAt).toString("yyyy/MM/dd HH:mm:ss").toStdString();

    ui.messages.clear();
    ui.answers = {MessageAnswer::Yes};
    StartAsking();
    const std::vector<std::string> asked = RecoveryQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Killed take"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find(songPath), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find(savedAt), std::string::npos) << asked[0];
    EXPECT_TRUE(HasNote(app->document.song, 3, EditedKey));
    // The edit is not yet in the song's file, so the recovered document counts as modified but
    // keeps its path; that is what lets the save below work without a chooser.
    EXPECT_TRUE(app->document.modified);
    EXPECT_FALSE(app->document.untitled);
    EXPECT_EQ(app->document.filePath, songPath);
    EXPECT_EQ(app->document.song.header.Title(), "Killed take");
    // Taken back, it is this program's autosave now, until the song is saved.
    ASSERT_EQ(AutosaveFiles(AutosaveFolderPath()), std::vector<std::string> {app->Autosave()->File()});

    // 上書き保存 asks nothing new and writes the edit to the old file.
    ui.messages.clear();
    ui.choosers.clear();
    app->DoCommand(Cmd::FileSave);
    EXPECT_TRUE(ui.choosers.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(app->document.modified);
    app->Autosave()->Wait();
    EXPECT_TRUE(AutosaveFiles(AutosaveFolderPath()).empty());
    // Loaded afresh from disk, so the check does not depend on the document in memory.
    VDLFile saved;
    ASSERT_EQ(VDLFileIO::Load(songPath, saved), VDL_OK);
    EXPECT_TRUE(HasNote(saved, 3, EditedKey));
}

TEST_F(AutosaveRecoveryTest, NoKeepsTheAutosaveForOneMoreStart)
{
    LeaveOrphan("Refused");
    // Starts 0 and 1 each ask once and are refused; start 2 asks nothing, and the folder is empty
    // after the loop.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        ui.messages.clear();
        ui.answers = {MessageAnswer::No};
        StartAsking();
        EXPECT_EQ(RecoveryQuestions().size(), start < 2 ? 1u : 0u);
        EXPECT_NE(app->document.song.header.Title(), "Refused");
        EXPECT_FALSE(app->document.modified);
        app.reset();
    }
    EXPECT_TRUE(AutosaveFiles(AutosaveFolderPath()).empty());
}

TEST_F(AutosaveRecoveryTest, AScreenshotRunLeavesTheAutosavesAlone)
{
    LeaveOrphan("Not for screenshots");
    const std::vector<std::string> before = AutosaveFiles(AutosaveFolderPath());
    ASSERT_EQ(before.size(), 1u);
    // The contents are kept as well as the name, since a file rewritten in place would pass a
    // comparison of names.
    const std::vector<uint8_t> bytes = Read(before[0]);
    ScreenshotOptions options;
    options.output = Path("shot.png");
    EXPECT_EQ(RunScreenshot(options, {}), 0);
    EXPECT_EQ(AutosaveFiles(AutosaveFolderPath()), before);
    EXPECT_EQ(Read(before[0]), bytes) << "the screenshot run answered the recovery question";
}

// A file-size limit makes writes fail as a full disk does; restored at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail
        // with an error that the autosave code can handle.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. Keeping the hard limit allows the destructor to raise it
        // again without privileges.
        rlimit limit {bytes, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler, so no write can meet the small limit with the
    // default, fatal signal action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit old {};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(AutosaveRecoveryTest, AFullDiskKeepsThePreviousAutosaveAndSaysSoOnce)
{
    Start();
    AutosaveController& autosave = *app->Autosave();
    QStatusBar* status = app->MainWindow()->statusBar();
    RecordedNote(2, 60);
    autosave.Tick();
    autosave.Wait();
    const std::vector<uint8_t> previous = Read(autosave.File());
    ASSERT_FALSE(previous.empty());

    // The song grows past what the disk still takes.
    for (int i = 0; i < 2000; ++i)
        app->document.song.Events(4).Insert(std::make_unique<Event>(static_cast<uint8_t>(40 + i % 40), 0, 0, 10, 90),
            Position(3 + i / 16, (i % 16) * 120));
    // The 2000 events lie 16 to a measure: i = 1999 lands in measure 3 + 124 = 127 at offset 15 x
    // 120 = 1800.
    app->document.song.Events(4).Normalize();
    Broadcast(Notification::TrackEvents, 4, -1);
    {
        // The previous autosave would still fit with 512 bytes to spare, but the grown song does
        // not. The limit holds for every file this process writes until the block ends.
        FileSizeLimit full(previous.size() + 512);
        autosave.Tick();
        autosave.Wait();
        EXPECT_EQ(status->currentMessage(),
            QCoreApplication::translate("AutosaveController", AutosaveController::FailedText));
        EXPECT_EQ(Read(autosave.File()), previous);

        // The next failures say nothing more.
        status->clearMessage();
        // A fresh edit, so that the silence below comes from a repeated failure and not from
        // having nothing to save.
        RecordedNote(5, 61);
        autosave.Tick();
        autosave.Wait();
        EXPECT_TRUE(status->currentMessage().isEmpty());
        EXPECT_EQ(Read(autosave.File()), previous);
        // Nothing but this program's autosave and lock: no temporary file stays.
        EXPECT_EQ(std::distance(
                      std::filesystem::directory_iterator(AutosaveFolderPath()), std::filesystem::directory_iterator()),
            2);
    }
    // With room again the unsaved changes are written at the next tick, even without a new edit.
    autosave.Tick();
    autosave.Wait();
    const std::vector<uint8_t> now = Read(autosave.File());
    // Larger than the limit just lifted, so this cannot be a file written while it was in force.
    EXPECT_GT(now.size(), previous.size() + 512);
    VDLFile recovered;
    const auto decoded = AutosaveFile::Decode(now);
    ASSERT_TRUE(decoded);
    // The song's bytes start at songOffset, behind the autosave's own information; the loader gets
    // only that part.
    ASSERT_EQ(VDLFileIO::LoadFromMemory(std::span<const uint8_t>(now).subspan(decoded->songOffset), recovered), VDL_OK);
    EXPECT_EQ(VDLFileIO::ToBytes(recovered), VDLFileIO::ToBytes(app->document.song));
}

TEST_F(AutosaveRecoveryTest, OnlyAModifiedSongIsAutosavedAndSavingOrANewSongRemovesIt)
{
    Start();
    AutosaveController& autosave = *app->Autosave();
    autosave.Tick();
    autosave.Wait();
    EXPECT_FALSE(std::filesystem::exists(autosave.File())) << "an unchanged song was autosaved";

    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"saved",
            [&] {
                ui.paths = {Path("kept.vdl")};
                app->DoCommand(Cmd::FileSaveAs);
            }},
        {"a new song",
            [&] {
                ui.answers = {MessageAnswer::No};
                app->DoCommand(Cmd::FileNew);
            }},
        {"a clean end", [&] { app.reset(); }},
    };
    // `autosave` refers into the application and dangles once a case resets it, so the loop asks
    // `app` for the controller each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!app)
            Start();
        // A copy of the path, because it is still checked after `app` may be gone.
        const std::string file = app->Autosave()->File();
        RecordedNote(2, 64);
        app->Autosave()->Tick();
        app->Autosave()->Wait();
        ASSERT_TRUE(std::filesystem::exists(file));
        c.end();
        if (app)
            app->Autosave()->Wait();
        EXPECT_FALSE(std::filesystem::exists(file));
        if (app) {
            // Nothing changed since: the next tick writes nothing.
            app->Autosave()->Tick();
            app->Autosave()->Wait();
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

} // namespace
