// Saving a song never loses the file it replaces: a save killed at any point
// leaves the old file or the complete new one, and a save that cannot finish
// (full disk, a folder the user may not write) fails with a code the file
// commands report as a write error, leaving the old file as it was.
#include "formats/SongFileReader.h"
#include "formats/VDLFileIO.h"
#include "model/Event.h"
#include "model/EventBase.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
}

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveAllBut(const std::string& dir, const std::string& keep)
{
    for (const std::string& name : Names(dir))
        if (name != keep)
            ::unlink((dir + "/" + name).c_str());
}

// A song of `events` notes, exclusive and control events spread over the tracks.
void FillSong(VDLFile& song, int events)
{
    song.NewSong();
    const uint8_t sysex[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (int track = 1; track <= 16; ++track) {
        EventList& list = song.Events(track);
        std::unique_ptr<Event> end = list.Take(list.Count() - 1);
        uint32_t time = end->time;
        for (int i = 0; i < events / 16; ++i) {
            time += 5;
            if (i % 50 == 0) {
                auto ex = std::make_unique<Event>(EVENT_EXCLUSIVE, 0, time, 0, 0);
                ex->SetData(sysex);
                list.Append(std::move(ex));
            } else if (i % 7 == 0) {
                list.Append(std::make_unique<Event>(EVENT_CC, 7, time, 0, static_cast<uint16_t>(i % 128)));
            } else {
                list.Append(std::make_unique<Event>(static_cast<uint8_t>(36 + i % 60), 0, time, 4, 100));
            }
        }
        end->time = time + 480;
        list.Append(std::move(end));
        list.Normalize();
    }
}

// The failures the file commands report as "書き込みエラー": every code but
// VDL_OK shows that message; these two are the ones Save returns.
bool IsReportedWriteError(int code) { return code == VDL_WRITE_FAILED || code == VDL_CANNOT_OPEN; }

int ExitCodeOf(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vardel-safety-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        path = dir + "/song.vdl";
        VDLFile small;
        small.NewSong();
        small.header.resolution = 96;
        old = VDLFileIO::ToBytes(small);
        WriteFile(path, old);
    }
    void TearDown() override
    {
        RemoveAllBut(dir, "");
        ::rmdir(dir.c_str());
    }

    // Saves in a child (after `prepare` ran there) and returns its exit code, Save's result.
    template <typename Prepare>
    int SaveInChild(VDLFile& song, const std::string& target, Prepare prepare)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            prepare();
            ::_exit(VDLFileIO::Save(target, song));
        }
        return child < 0 ? -1 : ExitCodeOf(child);
    }

    std::string dir;
    std::string path;
    Bytes old;
};
} // namespace

TEST_F(SaveSafety, KilledAtAHundredPointsLeavesTheOldOrTheNewFile)
{
    VDLFile song;
    FillSong(song, 160000);
    const Bytes fresh = VDLFileIO::ToBytes(song);
    ASSERT_GT(fresh.size(), 1000000u);

    // How long the two halves of a save take here: turning the song into bytes
    // (the old file is certainly intact then) and writing, syncing and renaming.
    const auto t0 = Clock::now();
    (void)VDLFileIO::ToBytes(song);
    const auto t1 = Clock::now();
    ASSERT_EQ(VDLFileIO::Save(dir + "/probe.vdl", song), VDL_OK);
    const auto t2 = Clock::now();
    ::unlink((dir + "/probe.vdl").c_str());
    const auto serialise = std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(t2 - t0).count();

    // Kill points: a few during the serialisation, most across the file work,
    // some after it (the save has finished or is just finishing).
    constexpr int Points = 100;
    int sawOld = 0, sawNew = 0, strays = 0;
    for (int round = 0; round < Points; ++round) {
        int64_t delay;
        if (round < 10)
            delay = serialise * round / 10;
        else if (round < 90)
            delay = serialise + (whole - serialise) * (round - 10) / 80;
        else
            // Late kills, up to ten saves' time after the start: a child that
            // a loaded machine runs slower than the measured save still ends.
            delay = whole * (round - 89);

        WriteFile(path, old);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 1;
            (void)!::write(ready[1], &go, 1);
            ::_exit(VDLFileIO::Save(path, song));
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status))
            EXPECT_EQ(WEXITSTATUS(status), VDL_OK) << "round " << round;

        const Bytes now = ReadFile(path);
        const bool isOld = now == old;
        const bool isNew = now == fresh;
        EXPECT_TRUE(isOld || isNew) << "kill " << round << " after " << delay << " us: the file has " << now.size()
                                    << " bytes, neither the old " << old.size() << " nor the new " << fresh.size();
        sawOld += isOld;
        sawNew += isNew;
        // A killed save cannot remove its temporary file; it never has the target's name.
        const std::vector<std::string> names = Names(dir);
        strays += static_cast<int>(names.size()) - 1;
        RemoveAllBut(dir, "song.vdl");
    }
    std::printf(
        "serialise %lld us, whole save %lld us; %d kills left the old file, %d the new one, %d temporary files left\n",
        static_cast<long long>(serialise), static_cast<long long>(whole), sawOld, sawNew, strays);
    // Both outcomes occur, so the kill points really span the save.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

TEST_F(SaveSafety, FullDiskFailsAndKeepsTheOldFile)
{
    VDLFile song;
    FillSong(song, 20000);
    const Bytes fresh = VDLFileIO::ToBytes(song);
    // The child may write files of at most `limit` bytes, as on a disk that
    // fills up at that point of the new file.
    const rlim_t limits[] = {0, 1, 767, 768, fresh.size() / 2, fresh.size() - 1};
    for (rlim_t limit : limits) {
        const int result = SaveInChild(song, path, [limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit r {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        });
        EXPECT_TRUE(IsReportedWriteError(result)) << "limit " << limit << ": result " << result;
        EXPECT_EQ(ReadFile(path), old) << "limit " << limit;
        EXPECT_EQ(Names(dir), std::vector<std::string> {"song.vdl"}) << "limit " << limit;
    }
    // The same limit with room for the whole file: the save goes through.
    EXPECT_EQ(SaveInChild(song, path,
                  [&] {
                      rlimit r {fresh.size(), fresh.size()};
                      ::setrlimit(RLIMIT_FSIZE, &r);
                  }),
        VDL_OK);
    EXPECT_EQ(ReadFile(path), fresh);
}

TEST_F(SaveSafety, FolderTheUserCannotWriteFailsAndKeepsTheOldFile)
{
    VDLFile song;
    FillSong(song, 2000);
    // A folder path whose parent is a regular file refuses new files even for root.
    EXPECT_TRUE(IsReportedWriteError(VDLFileIO::Save(path + "/inside.vdl", song)));
    EXPECT_EQ(ReadFile(path), old);

    // A folder owned by someone else, without write permission for the saver:
    // as root, save from a child that dropped to the unprivileged user.
    const bool root = ::geteuid() == 0;
    if (!root)
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const int result = SaveInChild(song, path, [root] {
        if (root) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
        }
    });
    if (!root)
        ::chmod(dir.c_str(), 0755);
    ASSERT_NE(result, 100) << "cannot drop privileges";
    EXPECT_TRUE(IsReportedWriteError(result)) << "result " << result;
    EXPECT_EQ(result, VDL_CANNOT_OPEN);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Names(dir), std::vector<std::string> {"song.vdl"});
    EXPECT_STREQ(SongFileMessages::WriteError, "書き込みエラー");
}
