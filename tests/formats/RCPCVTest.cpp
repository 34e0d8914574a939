/*
 * Converts a sample song through a library loaded at run time and checks that the result starts as
 * a MIDI file, or is empty when the song or library is absent. The library path is static state
 * shared by the tests, so whoever changes it must restore it.
 */
#include "formats/RCPCV.h"
#include <gtest/gtest.h>
#include <string>

namespace {
const std::string Samples = std::string(VARDEL_SOURCE_DIR) + "/tests/rcpcv/samples/";
}

TEST(RCPCV, ConvertsASampleSongIntoAStandardMidiFileImage)
{
    ASSERT_TRUE(RCPCV::Available()) << RCPCV::LibraryPath();
    RCPCV conversion(Samples + "sample-v2.rcp");
    ASSERT_TRUE(conversion.Converted());
    std::vector<uint8_t> smf = conversion.SMF();
    // A header chunk alone takes 14 bytes: 4 of id, 4 of length, 6 of data.
    ASSERT_GT(smf.size(), 14u);
    EXPECT_EQ(std::string(smf.begin(), smf.begin() + 4), "MThd");
}

TEST(RCPCV, FailedConversionsGiveNoBytes)
{
    {
        RCPCV missing(Samples + "no-such-song.rcp");
        EXPECT_FALSE(missing.Converted());
        EXPECT_TRUE(missing.SMF().empty());
    }

    // With no conversion alive the library is unloaded, so a new path takes effect.
    std::string saved = RCPCV::LibraryPath();
    RCPCV::SetLibraryPath("/nonexistent/librcpcv.so");
    EXPECT_FALSE(RCPCV::Available());
    {
        RCPCV withoutLibrary(Samples + "sample-v2.rcp");
        EXPECT_FALSE(withoutLibrary.Converted());
        EXPECT_TRUE(withoutLibrary.SMF().empty());
    }
    RCPCV::SetLibraryPath(saved);
    EXPECT_TRUE(RCPCV::Available()) << "the library loads again once it can be found";
}
