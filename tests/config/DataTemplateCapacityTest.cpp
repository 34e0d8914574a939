/*
 * Compiles texts longer than the template limit, with and without a capacity, and compares the
 * size and the full flag. Reaching the limit is no error: Ok() stays true and full tells that
 * something was left out.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/DataTemplate.h"

// The capacity given to CompileTemplate: 290 bytes for templates, none for an
// exclusive message stored whole.
TEST(DataTemplateCapacity, LongTextsCompileWholeOnlyWithoutTheLimit)
{
    // 0xF0, 298 ones and 0xF7 make 300 bytes.
    std::string bytes300 = "0xF0";
    for (int i = 0; i < 298; ++i)
        bytes300 += " 1";
    bytes300 += " 0xF7";
    // Each quote mark takes a byte too: 1 + 402 + 1 = 404. Under the limit of 290 the quote is
    // left out whole and compiling stops, so only 0xF0 remains.
    const std::string quoted400 = "0xF0 \"" + std::string(400, 'a') + "\" 0xF7";
    struct Case {
        const char* what;
        std::string text;
        size_t capacity;
        size_t size;
        bool full;
    };
    // The case at exactly the limit cuts nine ones of two characters each and the five characters
    // of the ending, which leaves 300 - 9 - 1 = 290 bytes and full at false.
    const std::vector<Case> cases = {
        {"300 bytes, template limit", bytes300, TemplateCode::Capacity, 290, true},
        {"300 bytes, no limit", bytes300, TemplateCode::Unlimited, 300, false},
        {"400-character quote, template limit", quoted400, TemplateCode::Capacity, 1, true},
        {"400-character quote, no limit", quoted400, TemplateCode::Unlimited, 404, false},
        {"exactly the limit", bytes300.substr(0, bytes300.size() - 9 * 2 - 5), 290, 290, false},
        {"a small limit", "1 2 3 4", 3, 3, true},
    };
    for (const Case& c : cases) {
        const CompiledTemplate compiled = CompileTemplate(c.text, c.capacity);
        EXPECT_TRUE(compiled.Ok()) << c.what;
        EXPECT_EQ(compiled.bytes.size(), c.size) << c.what;
        EXPECT_EQ(compiled.full, c.full) << c.what;
    }
    // The quoted text comes back whole between its quote codes.
    const CompiledTemplate quote = CompileTemplate(quoted400, TemplateCode::Unlimited);
    // Index 0 is 0xF0, 1 the opening quote, 2 to 401 the letters, 402 the closing quote and 403
    // the last byte.
    ASSERT_EQ(quote.bytes.size(), 404u);
    EXPECT_EQ(quote.bytes[1], TemplateCode::Quote);
    EXPECT_EQ(quote.bytes[2], 'a');
    EXPECT_EQ(quote.bytes[402], TemplateCode::Quote);
    EXPECT_EQ(quote.bytes[403], 0xF7);
    EXPECT_EQ(FormatTemplate(quote.bytes), "0xF0 \"" + std::string(400, 'a') + "\" 0xF7 ");
}
