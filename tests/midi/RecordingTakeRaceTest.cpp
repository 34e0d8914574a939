// Takes begun and finished over and over while an input thread plays without
// a pause and the engine's own timer runs: what the user-interface thread
// merges must be whole (run under ThreadSanitizer as well).
#include "RecordingOut.h"
#include "base/AutoLock.h"
#include "base/MessageQueue.h"
#include "midi/MidiIn2.h"
#include "midi/Player.h"
#include "midi/RecordingTake.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(RecordingTakeRace, TakesFinishedWhileTheInputThreadPlays)
{
    VDLFile song;
    song.NewSong();
    RecordingOut out;
    MessageQueue window;
    MessageQueue ended;
    Player player(PlayerApplication {&window, nullptr, nullptr}, &out);
    player.SetSong(&song);
    MidiIn2 input(nullptr, MidiInOptions {});
    UndoHistory undo(song);
    RecordingTake take(song, player, input, undo, nullptr, &ended, nullptr);

    std::atomic<bool> stop {false};
    std::atomic<uint32_t> sent {0};
    // The driver's delivery thread: chords, controls and pitch bends, never pausing.
    std::thread keyboard([&] {
        uint32_t key = 40;
        while (!stop.load(std::memory_order_relaxed)) {
            input.OnShortMsg(0x90u | key << 8 | 100u << 16);
            input.OnShortMsg(0xB0u | 1u << 8 | (key & 0x7F) << 16);
            input.OnShortMsg(0xE0u | 0x40u << 16);
            input.OnShortMsg(0x80u | key << 8);
            key = key == 90 ? 40 : key + 1;
            sent.fetch_add(4, std::memory_order_relaxed);
        }
    });

    // A failed assertion returns early: the thread is stopped and joined on every way out.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join()
        {
            stop = true;
            thread.join();
        }
    } join {stop, keyboard};

    RecordingTake::Settings settings;
    settings.track = 1;
    settings.hasStart = true;
    const int32_t initial = song.Events(1).Count();
    int32_t merged = 0;
    for (int round = 0; round < 40; ++round) {
        settings.start = Position(static_cast<uint16_t>(1 + round % 4), 0);
        take.Begin(settings);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 7));
        const uint32_t before = sent.load();
        // The input keeps going while the take ends; held notes are closed then.
        if (round % 5 == 4) {
            take.Abandon();
            continue;
        }
        player.Pause();
        ASSERT_TRUE(take.Finish());
        EXPECT_GE(sent.load(), before);
        const EventList& events = song.Events(1);
        ASSERT_GT(events.Count(), 0);
        ASSERT_EQ(events.Get(events.Count() - 1)->kind, EVENT_END) << "round " << round;
        for (int32_t i = 1; i < events.Count(); ++i)
            ASSERT_LE(events.Get(i - 1)->time, events.Get(i)->time) << "round " << round;
        merged = events.Count();
        undo.Undo(); // the next take starts from the empty track again
        EXPECT_EQ(song.Events(1).Count(), initial) << "round " << round;
    }
    EXPECT_GT(merged, initial) << "the last take recorded something";
    EXPECT_FALSE(input.Recording());
}

// The track manager deletes tracks holding the song lock, while the engine's
// timer waits for that lock: dropping the take must not wait for the engine.
TEST(RecordingTakeRace, TheRecordTrackDeletedUnderTheSongLockWhilePlaying)
{
    VDLFile song;
    song.NewSong();
    RecordingOut out;
    MessageQueue window;
    Player player(PlayerApplication {&window, nullptr, nullptr}, &out);
    player.SetSong(&song);
    MidiIn2 input(nullptr, MidiInOptions {});
    UndoHistory undo(song);
    RecordingTake take(song, player, input, undo, nullptr, nullptr, nullptr);
    RecordingTake::Settings settings;
    settings.track = 3;
    take.Begin(settings);
    ASSERT_TRUE(player.Playing());
    {
        AutoLock lock(song);
        // Long enough for the timer to be waiting for the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        song.DeleteTrack(3);
        EXPECT_TRUE(take.TrackDeleted(3));
    }
    EXPECT_FALSE(take.Running());
    EXPECT_FALSE(input.Recording());
    EXPECT_FALSE(take.Finish()) << "nothing is merged into the track that took its number";
    player.Pause();
}
