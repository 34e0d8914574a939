// Autosave files, the autosave writer and the folder shared by the running
// programs: what a killed program leaves is found and offered, what a running
// one writes never is, and a failed write keeps the autosave before it.
#include "base/SafeFileWriter.h"
#include "formats/AutosaveFile.h"
#include "formats/AutosaveFolder.h"
#include "formats/Autosaver.h"
#include "formats/FileBytes.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <atomic>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A folder that cannot be opened gives an empty set, so Clean can call this before the folder
// exists. A set also makes comparisons independent of the order in which readdir gives the names.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FileBytes::ReadAll(path, bytes);
    return bytes;
}

// The same title and count give the same song, so a test can rebuild what another process saved
// and compare bytes. Eight notes go into each measure, 240 ticks apart: for i = 10 the event gets
// 50 as its first value and Position(2, 480).
void EditedSong(VDLFile& song, const char* title, int notes)
{
    song.NewSong();
    song.header.SetTitle(title);
    for (int i = 0; i < notes; ++i)
        song.Events(2).Insert(std::make_unique<Event>(static_cast<uint8_t>(40 + i % 50), 0, 0, 30, 90),
            Position(1 + i / 8, (i % 8) * 240));
    song.Events(2).Normalize();
}

// The pid is that of the calling process, so a forked child writes its own, which the orphan test
// compares with what fork returned. The time is fixed so that it can be checked after decoding. An
// empty path marks the song as untitled.
AutosaveInfo InfoFor(VDLFile& song, const std::string& path)
{
    AutosaveInfo info;
    info.pid = ::getpid();
    info.savedAt = 1767000000;
    info.path = path;
    info.title = song.header.Title();
    info.untitled = path.empty();
    return info;
}

// The process id in the folder name keeps test programs that run at the same time apart. Cleaning
// before as well as after a test removes what a run that broke off may have left under the same
// id.
class AutosaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = ::testing::TempDir() + "/autosave-test-" + std::to_string(::getpid());
        folder = root + "/data/vardel/autosave";
        Clean();
    }
    void TearDown() override { Clean(); }
    // Files go first and then the directories from the deepest up, since rmdir takes only empty
    // ones; the final "" is the root itself. Errors are ignored, so missing entries do no harm.
    void Clean()
    {
        for (const std::string& name : Names(folder))
            ::unlink((folder + "/" + name).c_str());
        for (const char* dir : {"/data/vardel/autosave", "/data/vardel", "/data", ""})
            ::rmdir((root + dir).c_str());
    }

    // A child program that opens the folder, autosaves a song titled `title`
    // and then waits to be killed. Returns its pid once the autosave is on disk.
    pid_t RunningProgram(const char* title)
    {
        // The child sends one byte through this pipe once Wait() has returned. The parent blocks
        // on it, so it never looks for an autosave that is still being written.
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child stays in pause() until it is killed, inside this scope, so `own` is never
            // closed or destroyed. What remains on disk is therefore what a killed program leaves.
            AutosaveFolder own(folder);
            VDLFile song;
            EditedSong(song, title, 20);
            if (own.Open()) {
                Autosaver saver(own.OwnAutosavePath());
                saver.Save(song, InfoFor(song, "/music/song.vdl"));
                saver.Wait();
                (void)!::write(ready[1], "x", 1);
            }
            ::pause();
            // _exit rather than return: the child must not go on to run the parent's remaining
            // tests.
            _exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return child;
    }
    // SIGKILL cannot be caught, so no cleanup runs in the child. waitpid then reaps it; until that
    // is done its pid would still belong to a process, and a caller looking for orphans could find
    // it in use.
    static void Kill(pid_t child)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    std::string root;
    std::string folder;
};

TEST_F(AutosaveTest, AnAutosaveHoldsTheSongAndWhatTheRecoveryQuestionShows)
{
    AutosaveFolder own(folder);
    ASSERT_TRUE(own.Open());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Only the owner may enter the folder. The mask drops the file type bits that st_mode also
    // carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    VDLFile song;
    EditedSong(song, "First take", 50);
    // An insert still waiting in the list's batch belongs to the image too.
    song.Events(5).Insert(std::make_unique<Event>(90, 0, 0, 10, 100), Position(3, 0));
    std::vector<Autosaver::Outcome> outcomes;
    // Guards `outcomes` on both sides: the saver's callback adds to it, and the end of this test
    // reads it.
    std::mutex outcomesMutex;
    Autosaver saver(own.OwnAutosavePath(), [&](const Autosaver::Outcome& o) {
        std::lock_guard lock(outcomesMutex);
        outcomes.push_back(o);
    });
    ASSERT_TRUE(saver.Save(song, InfoFor(song, "/music/first.vdl")));
    // The file may be read only after Wait(); Save() alone does not promise that it is complete.
    saver.Wait();

    const std::vector<uint8_t> bytes = Read(own.OwnAutosavePath());
    const auto decoded = AutosaveFile::Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->info.pid, ::getpid());
    EXPECT_EQ(decoded->info.path, "/music/first.vdl");
    EXPECT_EQ(decoded->info.title, "First take");
    EXPECT_EQ(decoded->info.savedAt, 1767000000);
    EXPECT_FALSE(decoded->info.untitled);
    EXPECT_EQ(decoded->info.declined, 0);
    // The file is the autosave's info followed by the song, so everything from songOffset to the
    // end must equal an ordinary save, with nothing after it.
    const std::vector<uint8_t> songBytes(bytes.begin() + static_cast<long>(decoded->songOffset), bytes.end());
    EXPECT_EQ(songBytes, VDLFileIO::ToBytes(song));

    // A newer autosave replaces it; removal takes it away.
    EditedSong(song, "Second take", 60);
    // The song's path is now empty, yet the same file is written: its name comes from `own`, not
    // from the song.
    ASSERT_TRUE(saver.Save(song, InfoFor(song, "")));
    saver.Wait();
    EXPECT_EQ(AutosaveFile::Decode(Read(own.OwnAutosavePath()))->info.title, "Second take");
    saver.Remove();
    saver.Wait();
    EXPECT_FALSE(Names(folder).count(own.OwnId() + ".vdlsave"));
    std::lock_guard lock(outcomesMutex);
    // Two saves and one removal, reported in the order they were asked for.
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].ok && outcomes[1].ok && outcomes[2].ok);
    EXPECT_EQ(outcomes[2].kind, Autosaver::Outcome::Kind::Removed);
}

TEST_F(AutosaveTest, AFullDiskKeepsThePreviousAutosaveAndReportsTheFailure)
{
    AutosaveFolder own(folder);
    ASSERT_TRUE(own.Open());
    VDLFile song;
    EditedSong(song, "Kept", 10);
    {
        // This saver ends before the fork below. A forked child gets only the thread that calls
        // fork, so it builds a saver of its own instead of using one from the parent.
        Autosaver saver(own.OwnAutosavePath());
        saver.Save(song, InfoFor(song, ""));
        saver.Wait();
    }
    const std::vector<uint8_t> previous = Read(own.OwnAutosavePath());
    ASSERT_FALSE(previous.empty());

    // A file-size limit makes the writes fail as on a full disk; in a child,
    // so that the limit and its SIGXFSZ stay there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 4096 bytes, too little for a song of 3000 notes. With
        // SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        VDLFile big;
        EditedSong(big, "Too big", 3000);
        // Stays -1 if no outcome is ever reported. The child then exits with 255, which the parent
        // can tell from a reported failure, 1, and from a success, 0.
        std::atomic<int> result {-1};
        {
            Autosaver saver(own.OwnAutosavePath(), [&](const Autosaver::Outcome& o) { result = o.ok ? 0 : 1; });
            saver.Save(big, InfoFor(big, ""));
            saver.Wait();
        }
        // _exit runs no destructors, so the child's copy of `own` cannot close the folder that the
        // parent is still using.
        _exit(result.load());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the failed autosave must report failure";
    // The bytes are compared whole, so an autosave that was cut short or partly overwritten would
    // be noticed.
    EXPECT_EQ(Read(own.OwnAutosavePath()), previous);
    // Nothing but the autosave and the lock: the failed write left no temporary file.
    EXPECT_EQ(Names(folder).size(), 2u);
}

TEST_F(AutosaveTest, OnlyAutosavesOfProgramsThatAreGoneAreOffered)
{
    const pid_t running = RunningProgram("Running");
    AutosaveFolder starting(folder);
    ASSERT_TRUE(starting.Open());
    EXPECT_TRUE(starting.ClaimOrphans().empty()) << "a running program's autosave was offered";

    Kill(running);
    std::vector<AutosaveOrphan> orphans = starting.ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    // The pid in the file is the writer's, not that of the program that found it.
    EXPECT_EQ(orphans[0].Info().pid, running);
    EXPECT_EQ(orphans[0].Info().title, "Running");
    EXPECT_EQ(orphans[0].Info().path, "/music/song.vdl");

    // A second program starting meanwhile does not see the claimed one.
    AutosaveFolder alsoStarting(folder);
    ASSERT_TRUE(alsoStarting.Open());
    EXPECT_TRUE(alsoStarting.ClaimOrphans().empty());

    VDLFile recovered;
    recovered.NewSong();
    ASSERT_EQ(orphans[0].LoadInto(recovered), VDL_OK);
    // Rebuilt with the title and note count the child used, so both songs must give the same
    // bytes.
    VDLFile expected;
    EditedSong(expected, "Running", 20);
    EXPECT_EQ(VDLFileIO::ToBytes(recovered), VDLFileIO::ToBytes(expected));

    // Taken back: it becomes the starting program's own autosave.
    ASSERT_TRUE(orphans[0].Adopt(starting.OwnAutosavePath()));
    // Lets go of the orphan before asking again. Even with no claim on it, the adopted autosave
    // belongs to a running program and must not be offered.
    orphans.clear();
    EXPECT_TRUE(alsoStarting.ClaimOrphans().empty());
    EXPECT_EQ(Names(folder),
        (std::set<std::string> {
            starting.OwnId() + ".vdlsave", starting.OwnId() + ".lock", alsoStarting.OwnId() + ".lock"}));
    // A clean end of both leaves nothing of theirs behind but what their autosaver removes.
    starting.Close();
    alsoStarting.Close();
    // Closing removed both lock files but not the adopted autosave, since no Autosaver was there
    // to remove it.
    EXPECT_EQ(Names(folder), (std::set<std::string> {starting.OwnId() + ".vdlsave"}));
}

TEST_F(AutosaveTest, ADeclinedAutosaveIsOfferedOnceMoreThenDeleted)
{
    Kill(RunningProgram("Declined"));
    // Each pass stands for one program start. Start 0 finds the autosave with `declined` at 0,
    // start 1 finds it with 1, and by start 2 it is gone.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        AutosaveFolder starting(folder);
        ASSERT_TRUE(starting.Open());
        std::vector<AutosaveOrphan> orphans = starting.ClaimOrphans();
        if (start == 2) {
            EXPECT_TRUE(orphans.empty());
            starting.Close();
            break;
        }
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_EQ(orphans[0].Info().declined, start);
        // The count has to be kept on disk: the next pass builds a new AutosaveFolder and knows
        // only what it reads there.
        orphans[0].Decline();
        starting.Close();
    }
    // Neither the autosave nor any of the three starts' lock files may remain.
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(AutosaveTest, OpeningTidiesWhatKilledProgramsLeftWithoutAnAutosave)
{
    const pid_t child = ::fork();
    if (child == 0) {
        AutosaveFolder own(folder);
        own.Open();
        // Killed while its autosave was being written: a temporary file and a lock.
        SafeFileWriter writer(own.OwnAutosavePath());
        // The writer is never brought to its end, so the seven bytes stay in its temporary file
        // and the autosave itself never comes into being.
        writer.Create();
        writer.Write("partial", 7);
        ::raise(SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(Names(folder).size(), 2u);
    AutosaveFolder starting(folder);
    ASSERT_TRUE(starting.Open());
    // Open() alone has tidied up, before ClaimOrphans is called; what is left is the new program's
    // own lock.
    EXPECT_EQ(Names(folder), (std::set<std::string> {starting.OwnId() + ".lock"}));
    EXPECT_TRUE(starting.ClaimOrphans().empty());
}

TEST(AutosaveFileTest, BytesThatAreNotAWholeAutosaveAreRejected)
{
    AutosaveInfo info;
    info.path = "/a/b.vdl";
    info.title = "t";
    const std::vector<uint8_t> song = {1, 2, 3};
    const std::vector<uint8_t> good = AutosaveFile::Encode(info, song);
    ASSERT_TRUE(AutosaveFile::Decode(good));
    // The song is the last part of the encoding, so its offset is the total size less its three
    // bytes.
    EXPECT_EQ(AutosaveFile::Decode(good)->songOffset, good.size() - song.size());

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The info's length is stored in bytes 8 to 11, lowest byte first, and the info starts at byte
    // 12. Setting byte 11 to 0x7F claims at least 0x7F000000 bytes; 4, 0, 0, 0 claims four, too
    // few for the fixed fields. The path's length follows 18 bytes into the info, so 12 + 18 + 3
    // is its highest byte. Cutting to 20 bytes leaves only eight of the info.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"info longer than the file", [](std::vector<uint8_t>& b) { b[11] = 0x7F; }},
        {"info shorter than its fixed fields", [](std::vector<uint8_t>& b) { b[8] = 4, b[9] = b[10] = b[11] = 0; }},
        {"path length past the info", [](std::vector<uint8_t>& b) { b[12 + 18 + 3] = 0x40; }},
        {"cut inside the info", [](std::vector<uint8_t>& b) { b.resize(20); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one kind of damage cannot hide another.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(AutosaveFile::Decode(bytes)) << c.name;
    }
}

} // namespace
