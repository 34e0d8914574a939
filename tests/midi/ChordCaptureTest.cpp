/*
 * Feeds packed MIDI messages to a chord capture and checks the UM_STEP messages it posts to a
 * queue. A chord arrives as a begin step (-1), one step (0) per stored key and an end step (1),
 * all posted once the count of held keys is back at zero. On and Off build the input, and Steps
 * empties the queue into pairs that can be compared.
 */
#include "midi/ChordCapture.h"
#include "base/MessageQueue.h"
#include <gtest/gtest.h>

namespace {
uint32_t On(int key, int velocity, int channel = 0)
{
    return 0x90u | static_cast<uint32_t>(channel) | static_cast<uint32_t>(key) << 8
        | static_cast<uint32_t>(velocity) << 16;
}
// Releases use channel 0 even for a key pressed on channel 9, so the first case also shows that
// the channel is ignored.
uint32_t Off(int key) { return 0x80u | static_cast<uint32_t>(key) << 8; }

// The UM_STEP messages posted, as (action, note).
std::vector<std::pair<intptr_t, intptr_t>> Steps(MessageQueue& queue)
{
    std::vector<std::pair<intptr_t, intptr_t>> steps;
    // This drains the queue, so a later call sees only what was posted since.
    while (auto m = queue.Take(0)) {
        EXPECT_EQ(m->message, UM_STEP);
        steps.emplace_back(static_cast<intptr_t>(m->wParam), m->lParam);
    }
    return steps;
}
} // namespace

TEST(ChordCapture, PostsOneChordWhenTheLastKeyIsReleased)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> messages;
        std::vector<std::pair<intptr_t, intptr_t>> steps;
    };
    const Case cases[] = {
        {"overlapping keys make one chord", {On(60, 90), On(64, 91), Off(64), On(67, 92, 9), Off(60), Off(67)},
            {{-1, 0}, {0, 90 << 16 | 60}, {0, 91 << 16 | 64}, {0, 92 << 16 | 67}, {1, 0}}},
        {"a key twice is stored once with its first velocity, released twice",
            {On(60, 80), On(60, 120), Off(60), Off(60)}, {{-1, 0}, {0, 80 << 16 | 60}, {1, 0}}},
        {"a stray release ends an empty chord", {Off(40)}, {{-1, 0}, {1, 0}}},
        {"key 0 is the free mark and is never stored", {On(0, 100), Off(0)}, {{-1, 0}, {1, 0}}},
        {"other messages play no part", {0xB0u | 64 << 8 | 127 << 16, 0xE0u | 0x40 << 16, 0xF8u}, {}},
    };
    for (const Case& c : cases) {
        // A new capture and queue for each case keep held keys from carrying over.
        ChordCapture capture;
        MessageQueue window;
        for (uint32_t m : c.messages)
            capture.OnMessage(m, window);
        EXPECT_EQ(Steps(window), c.steps) << c.name;
        EXPECT_EQ(capture.Held(), 0) << c.name;
    }
}

TEST(ChordCapture, KeepsSixtyFourKeysAndCountsEveryPress)
{
    ChordCapture capture;
    MessageQueue window;
    // Keys start at 1 because key 0 is never stored. The velocity equals the key, so each entry
    // can be recognised.
    for (int key = 1; key <= 70; ++key)
        capture.OnMessage(On(key, key), window);
    EXPECT_EQ(capture.Held(), 70);
    for (int key = 1; key <= 70; ++key)
        capture.OnMessage(Off(key), window);
    auto steps = Steps(window);
    ASSERT_EQ(steps.size(), 66u) << "begin, 64 keys, end";
    // Index 0 is the begin step, so index 64 is the last stored key; keys 65 to 70 were counted
    // but not kept.
    EXPECT_EQ(steps[64].second, 64 << 16 | 64);
    // The entries are free again: the next chord starts at entry 0.
    capture.OnMessage(On(99, 1), window);
    capture.OnMessage(Off(99), window);
    steps = Steps(window);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].second, 1 << 16 | 99);
}
