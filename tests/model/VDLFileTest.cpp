#include "model/VDLFile.h"
#include <gtest/gtest.h>

namespace {

class NewSongTest : public ::testing::Test {
protected:
    void SetUp() override { song.NewSong(35); }
    VDLFile song;
};

TEST_F(NewSongTest, HeaderDefaults)
{
    EXPECT_TRUE(song.header.HasMagic());
    EXPECT_EQ(song.header.resolution, 480);
    EXPECT_EQ(song.header.trackCount, 18);
    EXPECT_EQ(song.header.wrdTrack, 0);
    EXPECT_EQ(song.header.Title(), "Untitled");
    EXPECT_EQ(song.header.Copyright(), "Copyright(C) by ?");
    EXPECT_EQ(song.header.conductorOffset, 0);
}

TEST_F(NewSongTest, TracksInUseEndAtTheSetupMeasure)
{
    for (int t = 0; t < 18; ++t) {
        const EventList& events = song.Events(t);
        ASSERT_GT(events.Count(), 0) << t;
        const Event* end = events.Get(events.Count() - 1);
        EXPECT_EQ(end->kind, EVENT_END) << t;
        EXPECT_EQ(end->time, 1920u) << t;
        EXPECT_EQ(end->GetPosition(), Position(1, 0)) << t;
        EXPECT_EQ(events.Length(), 1920u) << t;
    }
    for (int t = 18; t < 64; ++t) {
        ASSERT_EQ(song.Events(t).Count(), 1) << t;
        EXPECT_EQ(song.Events(t).Get(0)->kind, EVENT_END);
        EXPECT_EQ(song.Events(t).Get(0)->time, 0u);
    }
}

}
