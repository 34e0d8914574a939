#include "base/AtomicFile.h"
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
std::string TempPath(const char* name) { return ::testing::TempDir() + "/" + name + std::to_string(::getpid()); }
} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    std::string path = TempPath("atomic-replace");
    ASSERT_TRUE(AtomicFile::Write(path, "old", 3));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicFile::Write(path, "new content", 11));
    EXPECT_EQ(ReadAll(path), "new content");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ::unlink(path.c_str());
}

TEST(AtomicFile, FailedWritesLeaveTheOldFileIntact)
{
    std::string path = TempPath("atomic-full");
    ASSERT_TRUE(AtomicFile::Write(path, "precious", 8));

    // A file-size limit makes write() fail as on a full disk; run it in a child
    // so the limit and its SIGXFSZ stay there.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string big(100000, 'x');
        _exit(AtomicFile::Write(path, big.data(), big.size()) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the failed save must report failure";
    EXPECT_EQ(ReadAll(path), "precious");

    // A folder that does not exist (a file stands where it should be).
    EXPECT_FALSE(AtomicFile::Write(path + "/inside", "x", 1));
    EXPECT_EQ(ReadAll(path), "precious");
    ::unlink(path.c_str());
}
