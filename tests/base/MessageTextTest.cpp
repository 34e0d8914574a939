#include "base/MessageText.h"

#include <gtest/gtest.h>

TEST(MessageText, FillsNumberedArgumentsInOnePass)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> arguments;
        const char* filled;
    };
    const Case cases[] = {
        {"%1: 無効なモジュールです (%2)", {"/a/B.VPG", "bad ELF"}, "/a/B.VPG: 無効なモジュールです (bad ELF)"},
        {"(%2) %1", {"first", "second"}, "(second) first"}, // a translation may reorder the parts
        {"%1 and %1", {"x"}, "x and x"},
        {"%1", {"100%2 sure"}, "100%2 sure"},        // an argument's own % sequences stay as they are
        {"%3 %0 %a 50% %", {"x"}, "%3 %0 %a 50% %"}, // no such argument: kept
        {"固定の文", {}, "固定の文"},
        {"%1%2", {"", "b"}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(MessageText::Fill(c.pattern, c.arguments), c.filled);
        EXPECT_EQ(MessageText(c.pattern, c.arguments).Filled(), c.filled);
    }
}
