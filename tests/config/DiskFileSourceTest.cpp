/*
 * Runs the disk file source, the TINI reader and the module loader against real directories,
 * symbolic links and named pipes. The fixture gives each test a fresh directory, Write fills it
 * byte for byte, and teardown deletes the whole tree.
 */
#include "config/FileSource.h"
#include "config/ModuleManager.h"
#include "config/TINI.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A private directory on disk, removed afterwards.
struct DiskFileSourceTest : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/vardel-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};
} // namespace

TEST_F(DiskFileSourceTest, OnlyRegularFilesAreRead)
{
    std::string fifo = dir + "/pipe.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string regular = Write("real.ini", "[s]\nk=1\n");
    ASSERT_EQ(symlink(regular.c_str(), (dir + "/link.ini").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/sub.ini").c_str(), 0700), 0);

    DiskFileSource files;
    EXPECT_FALSE(files.Read(fifo, 1000)); // refused at once, never waits for a writer
    EXPECT_FALSE(files.Read(dir + "/sub.ini", 1000));
    EXPECT_FALSE(files.Read(dir + "/missing.ini", 1000));
    EXPECT_FALSE(files.Read(regular, 3)); // larger than the cap
    EXPECT_EQ(files.Read(dir + "/link.ini", 1000), "[s]\nk=1\n");
    EXPECT_EQ(files.Identity(dir + "/link.ini"), files.Identity(regular));
    // The pipe and the subdirectory are left out in spite of their .ini names, while the link
    // counts as a file.
    EXPECT_EQ(files.ListFiles(dir), (std::vector<std::string> {"link.ini", "real.ini"}));
}

TEST_F(DiskFileSourceTest, IncludeLoopThroughASymlinkIsRefused)
{
    Write("a.mtb", "[a]\n#include other.mtb\n#include pipe\nk=1\n");
    ASSERT_EQ(symlink((dir + "/a.mtb").c_str(), (dir + "/other.mtb").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    // other.mtb is a.mtb under a second name. Neither include adds a section, and reading goes on
    // after them, so k=1 still lands in [a].
    TINI ini(dir + "/a.mtb");
    EXPECT_STREQ(ini.GetString("a", "k", ""), "1");
    EXPECT_EQ(ini.SectionCount(), 1u);
}

TEST_F(DiskFileSourceTest, ModulesLoadInNameOrderFromDisk)
{
    Write("b.mtb", "[1]\ndescription=b\n");
    Write("a.mtb", "[1]\ndescription=a\n[0]\ndescription=zero\n");
    Write("notes.txt", "[2]\n");
    ASSERT_EQ(mkdir((dir + "/dir.mtb").c_str(), 0700), 0);
    ModuleManager manager;
    manager.LoadModules(dir);
    // The modules of a later file go in front of those already loaded, and dir.mtb, being a
    // directory, adds none.
    EXPECT_EQ(manager.FillModuleList(1).lines, (std::vector<std::string> {"1: b", "1: a", "0: zero"}));
}
