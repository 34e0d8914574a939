/*
 * Checks that plain tick counts and note lengths written with a leading asterisk become ticks, and
 * that bad text gives -1.
 */
#include "model/ParseLength.h"
#include <gtest/gtest.h>

TEST(ParseLength, TicksAndNoteLengthNotation)
{
    struct Case {
        const char* text;
        int32_t resolution;
        int64_t ticks;
    } cases[] = {
        {"480", 480, 480},
        {" 12 ", 480, 12},
        {"0", 480, 0},
        {"", 480, -1},
        {"-5", 480, -1},
        {"12a", 480, -1},
        {"99999999999", 480, -1},
        {"*4", 480, 480},
        {"*4.", 480, 720},
        {"*4..", 480, 840},
        {"*4^8", 480, 720},
        {"*4/8", 96, 144},
        {"*3", 480, 640},
        {"*1", 120, 480},
        {"*0", 480, 0},
        {"*", 480, 0},
        {"*16.", 480, 180},
    };
    // Each dot adds half the previous part: "*4.." is 480 + 240 + 120 = 840. "^" and "/" both add
    // lengths.
    for (const Case& c : cases)
        EXPECT_EQ(ParseLength(c.text, c.resolution), c.ticks) << c.text;
}
