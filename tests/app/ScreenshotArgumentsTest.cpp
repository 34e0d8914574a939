#include <gtest/gtest.h>

#include "app/Screenshot.h"

// The --dialog value is checked before anything is shown: a menu index out of
// range or a word that is not a number was an uncaught std::out_of_range.
TEST(ScreenshotArguments, DialogValuesAreCheckedBeforeUse)
{
    constexpr int popups = 8;
    struct Case {
        const char* dialog;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"opening", true},
        {"entry", true},
        {"menu0", true},
        {"menu7", true},
        {"menu8", false},
        {"menu-1", false},
        {"menu", false},
        {"menu1x", false},
        {"menu99999999999", false},
        {"6003", true},
        {"0", false},
        {"-4301", false},
        {"4301b", false},
        {"dialog", false},
        {"filter", true},
        {"quantize", true},
        {"transpose", true},
        {"lump", true},
        {"Filter", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckScreenshotDialog(c.dialog, popups).empty(), c.accepted) << c.dialog;
}
