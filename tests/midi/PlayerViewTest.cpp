/*
 * Checks the picture of the engine that Player publishes for readers, taken here by value through
 * ViewOf. A hand-driven clock shows that a timer call replaces the picture, while ticks run
 * outside such a call leave it alone. Repositioning a stopped player must publish as well. The
 * last test drops the manual clock and reads while the engine's own timer runs, using sums that
 * must agree within one picture. The sequence number tells a new picture from one already seen.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "PlayerWhiteBox.h"
#include "RecordingOut.h"
#include "base/MessageQueue.h"
#include "midi/PlayerView.h"
#include "model/VDLFile.h"

using EngineTest::Note;

namespace {
// Track 1 holds C-E-G for a long time from tick 0; track 2 a single note later.
struct PlayerViewTest : ::testing::Test {
    // Each test body makes its own player, which gets pointers to these members and is destroyed
    // before them.
    VDLFile song;
    RecordingOut out;
    MessageQueue window;

    void SetUp() override
    {
        song.NewSong();
        song.header.trackCount = 3;
        EngineTest::SetEvents(song, 0, {}, 0);
        // The gate of 2000 outlasts the few dozen ticks played, so all three notes are still
        // sounding when the picture is checked.
        EngineTest::SetEvents(song, 1, {Note(60, 0, 2000), Note(64, 0, 2000), Note(67, 0, 2000)}, 100000);
        EngineTest::SetEvents(song, 2, {Note(72, 40, 5)}, 100000);
        for (int i = 0; i < 3; ++i)
            song.tracks[static_cast<size_t>(i)].channel = static_cast<uint8_t>(i);
    }
};

TEST_F(PlayerViewTest, TimerCallPublishesWhatItPlayedAndNothingChangesUntilTheNextOne)
{
    ManualTimeSource clock;
    PlayerWhiteBox player(PlayerApplication {&window, nullptr, nullptr}, &out, &clock);
    player.SetSong(&song);
    const uint64_t before = ViewOf(player).sequence;
    player.Resume();
    clock.WarmUp();

    const PlayerView first = ViewOf(player);
    EXPECT_GT(first.sequence, before);
    EXPECT_EQ(first.position, player.position);
    EXPECT_EQ(first.now, player.now);
    EXPECT_EQ(first.tracks[1].activeNotes, 3);
    EXPECT_EQ(first.tracks[1].channel, 1);
    for (int key : {60, 64, 67}) {
        EXPECT_EQ(first.keyCount[static_cast<size_t>(key)], 1) << key;
        EXPECT_TRUE(first.tracks[1].noteFlags[static_cast<size_t>(key)] & PlayerView::NoteSounded) << key;
    }
    EXPECT_EQ(first.tracks[1].next, 3);

    // Ticks outside a timer call move the engine but not the picture.
    for (int i = 0; i < 50; ++i)
        player.ProcessTick();
    const PlayerView unchanged = ViewOf(player);
    EXPECT_EQ(unchanged.sequence, first.sequence);
    EXPECT_EQ(unchanged.now, first.now);
    // The 50 direct ticks have passed the note at tick 40, yet the old picture still has track 2
    // at its first event.
    EXPECT_EQ(unchanged.tracks[2].next, 0);

    // The next timer call shows where the engine is now.
    clock.Advance(3);
    const PlayerView later = ViewOf(player);
    EXPECT_GT(later.sequence, first.sequence);
    EXPECT_EQ(later.now, player.now);
    EXPECT_EQ(later.tracks[2].next, 1);
    player.Pause();
}

TEST_F(PlayerViewTest, RepositioningWhileStoppedIsPublished)
{
    ManualTimeSource clock;
    // Nothing fires this clock, so a higher sequence can only come from the call under test.
    Player player(PlayerApplication {&window, nullptr, nullptr}, &out, &clock);
    player.SetSong(&song);
    struct Case {
        const char* what;
        std::function<void()> act;
        Position expected;
    };
    const Case cases[] = {
        {"start position while stopped", [&] { player.PlayAtHS(3, 120); }, Position(3, 120)},
        {"locate", [&] { player.Locate(Position(1, 0)); }, Position(1, 0)},
        {"restart", [&] { player.Restart(true); }, Position(0, 0)},
        {"a new song", [&] { player.SetSong(&song); }, Position(0, 0)},
    };
    // 5:0 differs from every expected position, so a call that moves nothing cannot pass by
    // chance. The loop returns here after each case.
    player.Locate(Position(5, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = ViewOf(player).sequence;
        c.act();
        const PlayerView view = ViewOf(player);
        EXPECT_GT(view.sequence, before);
        EXPECT_EQ(view.position, c.expected);
        player.Locate(Position(5, 0));
    }
}

// A real timer thread publishes while this thread reads: every picture read is
// one whole picture (its position and absolute tick agree, its sounding
// notes add up) and pictures never go back.
TEST_F(PlayerViewTest, ReaderOnAnotherThreadSeesOnlyWholePictures)
{
    // Notes start and end all the time, so a torn copy would show mismatched counts.
    std::vector<Event> notes;
    // A note lasts 5 ticks and the next starts 7 after it, so this track keeps switching between
    // one sounding note and none. Keys run from 40 to 79.
    for (uint32_t t = 0; t < 20000; t += 7)
        notes.push_back(Note(40 + static_cast<int>(t % 40), t, 5));
    EngineTest::SetEvents(song, 1, notes, 20000);
    PlayerWhiteBox player(PlayerApplication {nullptr, nullptr, nullptr}, &out);
    player.SetSong(&song);
    const int32_t ticksPerMeasure = static_cast<int32_t>(player.ticksPerMeasure);
    player.SetSpeed(4);
    player.Resume();

    uint64_t last = 0;
    int pictures = 0;
    // The cap on reads ends the loop even if the engine stops publishing. Rereading the same
    // picture uses up a read but does not count as a picture.
    for (int reads = 0; reads < 2000000 && pictures < 200; ++reads) {
        const PlayerView view = ViewOf(player);
        ASSERT_GE(view.sequence, last);
        if (view.sequence == last) {
            std::this_thread::yield();
            continue;
        }
        last = view.sequence;
        ++pictures;
        // With 1920 ticks per measure, 2:100 must come with an absolute tick of 3940.
        ASSERT_EQ(view.now, view.position.measure * ticksPerMeasure + view.position.tick);
        const int32_t sounding = std::accumulate(view.keyCount.begin(), view.keyCount.end(), 0);
        ASSERT_EQ(sounding, view.tracks[1].activeNotes + view.tracks[2].activeNotes);
    }
    player.Pause();
    EXPECT_GE(pictures, 2);
}
} // namespace
