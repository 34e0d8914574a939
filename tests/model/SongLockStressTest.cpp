#include "base/AutoLock.h"
#include "model/VDLFile.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One thread edits a track under the song lock while another walks it the way
// the playback timer does (holding the lock for each pass). The walker must
// always see a normalized list: no null slot, ordered times, the end last.
TEST(SongLockStressTest, EditorAndWalkerShareATrack)
{
    VDLFile song;
    song.NewSong();
    EventList& track = song.Events(5);
    std::atomic<bool> done {false};
    std::atomic<int> faults {0};
    std::atomic<long> passes {0};

    std::thread walker([&] {
        while (!done.load(std::memory_order_acquire)) {
            AutoLock lock(song);
            uint32_t previous = 0;
            const int32_t count = track.Count();
            for (int32_t i = 0; i < count; ++i) {
                const Event* event = track.Get(i);
                if (!event || event->time < previous) {
                    faults.fetch_add(1);
                    break;
                }
                previous = event->time;
            }
            const Event* last = track.Get(count - 1);
            if (!last || last->kind != EVENT_END || track.FirstIndexOfMeasure(0) != 0)
                faults.fetch_add(1);
            passes.fetch_add(1);
        }
    });

    // The edits start once the walker runs: they can be over in a few
    // milliseconds, before a new thread has made its first pass.
    while (passes.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 2000; ++round) {
        AutoLock lock(song); // one edit: several list operations as one unit
        const uint16_t measure = static_cast<uint16_t>(1 + round % 16);
        track.Insert(std::make_unique<Event>(static_cast<uint8_t>(round % 128), 0, 0, 120, 100),
            Position(measure, (round * 37) % 1920));
        track.Normalize();
        if (round % 3 == 0) {
            track.DeleteRange(track.Count() / 2);
            track.Normalize();
        }
        if (round % 50 == 0)
            track.Move(1, Position(2, 0));
        if (round % 100 == 0) {
            // A run of inserts, placed in one merge.
            for (int k = 0; k < 20; ++k)
                track.Insert(
                    std::make_unique<Event>(61, 0, 0, 30, 90), Position(static_cast<uint16_t>(1 + k % 4), k * 11));
            track.Normalize();
        }
    }
    // And a few plain operations that lock on their own.
    for (int round = 0; round < 200; ++round) {
        track.Insert(std::make_unique<Event>(60, 0, 0, 10, 10), Position(3, round));
        track.Normalize();
    }
    done.store(true, std::memory_order_release);
    walker.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(passes.load(), 0);
}

// A recording take is built without any lock on another thread, then merged
// into the track under the song lock.
TEST(SongLockStressTest, DetachedTakeFromAnotherThread)
{
    VDLFile song;
    song.NewSong();
    EventList take;
    std::thread input([&] {
        for (uint32_t i = 0; i < 5000; ++i)
            take.Append(std::make_unique<Event>(60, 0, 1920 + i * 10, 5, 100));
    });
    input.join();
    {
        AutoLock lock(song);
        EventList& track = song.Events(2);
        for (int32_t i = 0; i < take.Count(); ++i)
            track.Insert(take.Get(i)->Copy(), song.conductor.TicksToPosition(take.Get(i)->time));
        track.Normalize();
        EXPECT_EQ(track.Count(), 9 + 5000);
        EXPECT_EQ(track.Get(track.Count() - 1)->time, 1920u + 4999 * 10);
    }
}

} // namespace

namespace {

// The user interface edits the conductor under its lock while the playback
// timer copies the entry in force under the same lock.
TEST(SongLockStressTest, ConductorEditedWhilePlaybackCopiesEntries)
{
    VDLFile song;
    song.NewSong();
    std::atomic<bool> done {false};
    std::atomic<int> faults {0};
    std::thread player([&] {
        while (!done.load(std::memory_order_acquire)) {
            for (uint32_t m = 0; m < 40; m += 3) {
                TimeSignature current;
                {
                    AutoLock lock(song.conductor);
                    current = song.conductor.Find(m);
                }
                if (current.MeasureLength(480) == 0 || current.measure > m + 40)
                    faults.fetch_add(1);
            }
        }
    });
    for (int round = 0; round < 3000; ++round) {
        TimeSignature entry;
        entry.measure = static_cast<uint16_t>(2 + round % 30);
        entry.numerator = static_cast<uint8_t>(1 + round % 8);
        song.conductor.Set(entry);
        if (round % 4 == 0)
            song.conductor.RemoveAt(song.conductor.Count() - 1);
        {
            AutoLock lock(song); // renormalize a track, as the conductor dialog's OK does
            song.Events(3).Normalize();
        }
    }
    done.store(true, std::memory_order_release);
    player.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GE(song.conductor.Count(), 1);
}

TEST(SongLockStressTest, UnlockedAccessUnderAHeldLock)
{
    VDLFile song;
    song.NewSong();
    AutoLock lock(song);
    EventList& track = song.Events(2);
    track.Insert(std::make_unique<Event>(60, 0, 0, 1, 1), Position(1, 0));
    // At places pending inserts like Get does.
    ASSERT_EQ(track.At(8)->kind, 60);
    EXPECT_EQ(track.At(9)->kind, EVENT_END);
    EXPECT_EQ(track.At(10), nullptr);
    EXPECT_EQ(track.At(-1), nullptr);
}

} // namespace
