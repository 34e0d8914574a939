// The C entry points of librcpcv.so, opened at run time from the build's bin folder
// the way the program opens it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "ConverterTestSupport.h"
#include "rcpcv/rcpcv.h"

namespace rcpcv_test {
namespace {

// Loads the shared library once for the whole suite and keeps its five entry points in static
// members, because GoogleTest builds a new fixture object for each test. Tests reach the library
// through these pointers and call RcpConverter directly where they need reference bytes.
class Library : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string path = std::string(VARDEL_BIN_DIR) + "/librcpcv.so";
        // RTLD_NOW makes an unresolved symbol fail here instead of at a first call; RTLD_LOCAL
        // keeps the library's symbols from resolving references in libraries loaded later.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        // dlsym gives null for a name that is not exported. SetUp checks all five pointers
        // together.
        convertFile = reinterpret_cast<RcpcvConvertFileFn>(dlsym(module, "rcpcvConvertFile"));
        getSmf = reinterpret_cast<RcpcvGetSMFFn>(dlsym(module, "rcpcvGetSMF"));
        getLength = reinterpret_cast<RcpcvGetSMFLengthFn>(dlsym(module, "rcpcvGetSMFLength"));
        deleteObject = reinterpret_cast<RcpcvDeleteObjectFn>(dlsym(module, "rcpcvDeleteObject"));
        convertMemory = reinterpret_cast<RcpcvConvertMemoryFn>(dlsym(module, "rcpcvConvertMemory"));
    }
    static void TearDownTestSuite()
    {
        // Still null when dlopen failed, as teardown runs in that case too.
        if (module)
            dlclose(module);
        module = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test calls through a
        // null pointer.
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(convertFile && getSmf && getLength && deleteObject && convertMemory);
    }

    static std::string SamplePath(const char* name) { return std::string(VARDEL_TEST_DATA_DIR) + "/samples/" + name; }

    static inline void* module = nullptr;
    static inline RcpcvConvertFileFn convertFile = nullptr;
    static inline RcpcvGetSMFFn getSmf = nullptr;
    static inline RcpcvGetSMFLengthFn getLength = nullptr;
    static inline RcpcvDeleteObjectFn deleteObject = nullptr;
    static inline RcpcvConvertMemoryFn convertMemory = nullptr;
};

TEST_F(Library, ConvertsFilesIntoHandles)
{
    for (const char* name : {"sample-v2.rcp", "sample-v3.g36"}) {
        const uint32_t h = convertFile(SamplePath(name).c_str(), 0, 0, 0, 0);
        ASSERT_NE(h, 0u) << name;
        // This pointer belongs to the handle, so every read through it has to come before
        // deleteObject(h).
        const unsigned char* bytes = getSmf(h);
        const uint32_t length = getLength(h);
        ASSERT_NE(bytes, nullptr);
        SmfFile smf;
        std::string error;
        EXPECT_TRUE(ReadSmf(bytes, length, smf, error)) << error;
        // The file entry point gives the same image as converting the bytes directly.
        const Bytes image = SampleBytes(name);
        const auto direct = rcpcv::RcpConverter::Convert(image.data(), image.size());
        EXPECT_EQ(Bytes(bytes, bytes + length), direct.smf);
        EXPECT_EQ(deleteObject(h), 1);
        EXPECT_EQ(getSmf(h), nullptr); // gone after delete
        EXPECT_EQ(getLength(h), 0u);
        // A second delete of the same handle reports 0, where the first reported 1.
        EXPECT_EQ(deleteObject(h), 0);
    }
}

// Handle 0 is the failure value, so the getters and delete must also accept 0 and answer null, 0
// and 0.
TEST_F(Library, FailuresGiveZero)
{
    const std::string dir = ::testing::TempDir();
    const std::string notSong = dir + "/rcpcv-not-a-song.rcp";
    if (FILE* f = std::fopen(notSong.c_str(), "wb")) {
        std::fputs("MThd this is not a Recomposer song", f);
        std::fclose(f);
    }
    EXPECT_EQ(convertFile(notSong.c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(convertFile((dir + "/rcpcv-missing.rcp").c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(convertFile(dir.c_str(), 0, 0, 0, 0), 0u); // a directory
    EXPECT_EQ(convertFile("/dev/zero", 0, 0, 0, 0), 0u); // endless, not a regular file
    EXPECT_EQ(convertFile(nullptr, 0, 0, 0, 0), 0u);
    EXPECT_EQ(convertFile("", 0, 0, 0, 0), 0u);
    // The length claims 10 bytes, so the null pointer itself has to be refused.
    EXPECT_EQ(convertMemory(nullptr, 10), 0u);
    EXPECT_EQ(getSmf(0), nullptr);
    EXPECT_EQ(getLength(0), 0u);
    EXPECT_EQ(deleteObject(0), 0);
    EXPECT_EQ(getSmf(0xDEADBEEF), nullptr);
    std::filesystem::remove(notSong);
}

TEST_F(Library, OversizedFileIsRefused)
{
    // A valid song padded beyond the file-size cap is not read at all.
    const std::string path = ::testing::TempDir() + "/rcpcv-huge.rcp";
    const Bytes image = SampleBytes("sample-v2.rcp");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(image.data(), 1, image.size(), f);
        // Seeking past the end and writing one byte gives a file of 17 * 1024 * 1024 + 1 bytes
        // without writing the gap, which reads as zeros. The start is still a real song, so a bad
        // header cannot be the cause of the refusal.
        std::fseek(f, 17 * 1024 * 1024, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    EXPECT_EQ(convertFile(path.c_str(), 0, 0, 0, 0), 0u);
    std::filesystem::remove(path);
}

// Four threads make 200 conversions each, 800 handles in all. Even rounds delete theirs at once,
// so creation, lookup and deletion overlap, and 400 handles stay live for the final check.
TEST_F(Library, ConcurrentConversionsGetDistinctHandles)
{
    const Bytes image = SampleBytes("sample-v3.g36");
    const auto expected = rcpcv::RcpConverter::Convert(image.data(), image.size()).smf;
    constexpr int kThreads = 4, kRounds = 200;
    // Sized before the threads start, and each thread appends only to its own inner vector, so no
    // lock is needed.
    std::vector<std::vector<uint32_t>> handles(kThreads);
    std::atomic<int> mismatches {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const uint32_t h = convertMemory(image.data(), image.size());
                // The zero check comes first so that a failed conversion is counted without
                // building a range from a null pointer.
                if (h == 0 || Bytes(getSmf(h), getSmf(h) + getLength(h)) != expected)
                    ++mismatches;
                handles[t].push_back(h);
                if (i % 2 == 0)
                    deleteObject(h); // half are released at once, half kept until the end
            }
        });
    // Joining ends all access to the locals captured by reference before they are read below.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    std::set<uint32_t> kept;
    // Starting at 1 in steps of 2 picks the odd rounds, the ones not yet deleted. Released handles
    // are left out, so reuse of their numbers is not tested either way.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kRounds; i += 2) {
            EXPECT_TRUE(kept.insert(handles[t][i]).second); // live handles are unique
            EXPECT_EQ(deleteObject(handles[t][i]), 1);
        }
}

} // namespace
} // namespace rcpcv_test
