// A save that is killed leaves its temporary file beside the target; the next
// save of that file removes it, and nothing that another save still writes.
#include "base/AtomicFile.h"
#include "base/SafeFileWriter.h"
#include "base/SaveLeftovers.h"
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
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

class SaveLeftoversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = ::testing::TempDir() + "/leftovers-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0700);
        for (const std::string& name : Names(folder))
            ::unlink((folder + "/" + name).c_str());
    }
    void TearDown() override
    {
        for (const std::string& name : Names(folder))
            ::unlink((folder + "/" + name).c_str());
        ::rmdir(folder.c_str());
    }
    // A child starts a save of target, writes a little and is killed before
    // it commits: its temporary file stays.
    std::string KilledSave(const std::string& target)
    {
        const std::set<std::string> before = Names(folder);
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            SafeFileWriter writer(target);
            if (writer.Create() && writer.Write("half", 4))
                (void)!::write(ready[1], "x", 1);
            ::pause();
            _exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        for (const std::string& name : Names(folder))
            if (!before.count(name))
                return name;
        return {};
    }
    std::string folder;
};

TEST_F(SaveLeftoversTest, TheNextSaveOfAFileRemovesWhatKilledSavesOfItLeft)
{
    const std::string song = folder + "/song.vdl";
    const std::string other = folder + "/other.vdl";
    ASSERT_TRUE(AtomicFile::Write(song, "v1", 2));
    const std::string first = KilledSave(song);
    const std::string second = KilledSave(song);
    const std::string ofOther = KilledSave(other);
    ASSERT_EQ(first.rfind(".song.vdl.save-", 0), 0u) << first;
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(ofOther.rfind(".other.vdl.save-", 0), 0u) << ofOther;
    // A name that only looks alike is somebody's own file.
    const std::string lookalike = folder + "/.song.vdl.save-notmine";
    ASSERT_TRUE(AtomicFile::Write(lookalike, "keep", 4));

    // A save of the same file that is still being written, in this process.
    SafeFileWriter running(song);
    ASSERT_TRUE(running.Create());
    const std::string runningName = running.TemporaryPath().substr(running.TemporaryPath().rfind('/') + 1);

    ASSERT_TRUE(AtomicFile::Write(song, "v2", 2));
    const std::set<std::string> left = Names(folder);
    EXPECT_FALSE(left.count(first));
    EXPECT_FALSE(left.count(second));
    EXPECT_TRUE(left.count(runningName)) << "a save in progress was removed";
    EXPECT_TRUE(left.count(ofOther)) << "only leftovers of the saved file go";
    EXPECT_TRUE(left.count(".song.vdl.save-notmine"));

    // The running save still completes, and in turn cleans nothing it must not.
    ASSERT_TRUE(running.Write("v3", 2));
    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(Names(folder), (std::set<std::string> {"song.vdl", ofOther, ".song.vdl.save-notmine"}));
}

TEST_F(SaveLeftoversTest, AFolderCanBeClearedOfEveryUnlockedLeftover)
{
    const std::string a = KilledSave(folder + "/a");
    const std::string b = KilledSave(folder + "/b");
    SafeFileWriter running(folder + "/c");
    ASSERT_TRUE(running.Create());
    EXPECT_EQ(SaveLeftovers::RemoveAllIn(folder), 2);
    const std::set<std::string> left = Names(folder);
    EXPECT_FALSE(left.count(a));
    EXPECT_FALSE(left.count(b));
    EXPECT_EQ(left.size(), 1u);
}
} // namespace
