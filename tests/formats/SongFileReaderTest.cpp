/*
 * Checks how a path's ending selects a reader and what a read reports on success and on failure.
 * The first test passes bare names to KindOf, while the second reads real files. There one song
 * object serves every read and is reset with NewSong before each, so that nothing from an earlier
 * read can satisfy a later check.
 */
#include "formats/SongFileReader.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
std::string Temp(const std::string& name)
{
    // The process id keeps test processes that run at the same time from sharing files.
    return ::testing::TempDir() + "/reader-" + std::to_string(::getpid()) + "-" + name;
}
} // namespace

TEST(SongFileReader, DispatchesOnTheLastFourCharactersWithoutCase)
{
    using K = SongFileReader::Kind;
    struct Case {
        const char* path;
        K kind;
    } cases[] = {{"a.vdl", K::Native}, {"/x/A.VDL", K::Native}, {"s.rcp", K::Recomposer}, {"s.R36", K::Recomposer},
        {"s.g18", K::Recomposer}, {"s.G36", K::Recomposer}, {"s.mid", K::StandardMidi}, {"s.txt", K::StandardMidi},
        {"vdl", K::StandardMidi}};
    // The three-character path "vdl" is too short for a four-character ending, so it is expected
    // to fall to StandardMidi like the unknown ending .txt.
    for (const auto& c : cases)
        EXPECT_EQ(SongFileReader::KindOf(c.path), c.kind) << c.path;
}

TEST(SongFileReader, ReadsEachKindAndReportsFailures)
{
    VDLFile saved;
    saved.NewSong();
    saved.header.SetTitle("native");
    std::string vdl = Temp("a.vdl");
    // The native read below needs this file, so a failed save ends the test here.
    ASSERT_EQ(VDLFileIO::Save(vdl, saved), VDL_OK);

    VDLFile song;
    song.NewSong();
    auto native = SongFileReader::Read(vdl, song);
    EXPECT_TRUE(native.ok) << native.detail;
    EXPECT_EQ(song.header.Title(), "native");

    std::string text = Temp("a.txt");
    std::ofstream(text) << "this is not music";
    song.NewSong();
    auto bad = SongFileReader::Read(text, song);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.converterMissing);

    song.NewSong();
    auto rcp = SongFileReader::Read(std::string(VARDEL_SOURCE_DIR) + "/tests/rcpcv/samples/sample-v2.rcp", song);
    EXPECT_TRUE(rcp.ok) << rcp.detail;
    EXPECT_GT(song.TrackCount(), 1);

    song.NewSong();
    auto brokenRcp = SongFileReader::Read(text + ".rcp", song); // does not exist
    EXPECT_FALSE(brokenRcp.ok);
    EXPECT_TRUE(brokenRcp.converterMissing);
    ::unlink(vdl.c_str());
    ::unlink(text.c_str());
}
