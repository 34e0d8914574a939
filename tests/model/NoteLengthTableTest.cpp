#include "model/NoteLengthTable.h"
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// Each name says its length: "L<n>" is a whole note (192 48ths) divided by n,
// triplets included ("L6" is a third of a half note), and "L<n>." the same
// dotted, one and a half times as long.
TEST(NoteLengthTable, EveryValueIsTheLengthItsNameSays)
{
    for (const NoteLength& length : NoteLengthTable::Entries) {
        ASSERT_EQ(length.name[0], 'L') << length.name;
        char* end = nullptr;
        const long divisor = std::strtol(length.name + 1, &end, 10);
        ASSERT_GT(divisor, 0) << length.name;
        const bool dotted = *end == '.';
        ASSERT_EQ(end[dotted ? 1 : 0], ' ') << length.name;
        const int32_t plain = static_cast<int32_t>(192 / divisor);
        EXPECT_EQ(192 % divisor, 0) << length.name;
        EXPECT_EQ(length.value, dotted ? plain * 3 / 2 : plain) << length.name;
    }
    EXPECT_STREQ(NoteLengthTable::Entries[NoteLengthTable::Quarter].name, "L4 ４分音符"); // full-width 4
    EXPECT_STREQ(NoteLengthTable::Entries[NoteLengthTable::Sixteenth].name, "L16 16分音符");
}

TEST(NoteLengthTable, TicksAreWholeTicksAtTheResolution)
{
    struct Case {
        int32_t index, resolution, ticks;
    };
    const Case cases[] = {
        {8, 480, 240},
        {9, 480, 160},
        {0, 480, 1920},
        {15, 24, 2},
        {12, 24, 4}, // 24 * 9 / 48 = 4.5
        {12, 96, 18},
        {-1, 480, -1},
        {16, 480, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteLengthTable::Ticks(c.index, c.resolution), c.ticks) << c.index << " at " << c.resolution;
}
