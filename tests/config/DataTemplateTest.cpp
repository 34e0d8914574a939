/*
 * Follows a data template through its stages: CompileTemplate turns text into code bytes,
 * ExpandTemplate or ExpandControlTemplate turns these into message bytes for a channel and two
 * parameters, and FormatTemplate writes them back as text. Compile(), Expand() and ExpandControl()
 * wrap these steps so that the tests can compare whole byte vectors. The tables cover spellings,
 * cut and unknown tokens, checksums and both capacity limits, the one of the template and the one
 * of the output.
 */
#include "config/DataTemplate.h"
#include "config/VirtualControl.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// A bad token is reported as a failure, but the bytes compiled before it are still returned and
// the test goes on.
Bytes Compile(const std::string& text)
{
    CompiledTemplate t = CompileTemplate(text);
    EXPECT_TRUE(t.Ok()) << text << " stopped at " << t.errorText;
    return t.bytes;
}

// Takes p2 before p1, the same order as the expanders.
Bytes Expand(const Bytes& tmpl, uint8_t channel, uint32_t p2, uint32_t p1, size_t capacity = 200)
{
    // The extra eight bytes keep a short overrun inside the vector, where a changed 0xEE gives it
    // away.
    Bytes out(capacity + 8, 0xEE); // guard bytes after the capacity
    size_t n = ExpandTemplate(tmpl.data(), tmpl.size(), out.data(), capacity, channel, p2, p1);
    for (size_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "wrote past the capacity";
    // Cut to the returned count, so a comparison covers the length as well as the content.
    out.resize(n);
    return out;
}

Bytes ExpandControl(const Bytes& tmpl, uint8_t channel, uint32_t p2, uint32_t p1)
{
    VirtualControl control;
    control.data = tmpl;
    Bytes out(200);
    out.resize(ExpandControlTemplate(control, out.data(), out.size(), channel, p2, p1));
    return out;
}
} // namespace

TEST(DataTemplate, ExpandsEveryCodeInTheEventVariant)
{
    // Checksum example: 0x40 + 0x00 + 0x7F + 0x00 is 191, 191 mod 128 is 63, and 128 - 63 gives
    // 0x41. With two closing brackets the first turns the sum 0x30 into 0x50; the new sum begins
    // with that 0x50, so the second gives 0x30. _P1H and _P1 split a value into seven-bit halves:
    // 8192 becomes 0x40 and 0x00. _TEMPO puts out nothing.
    struct Case {
        const char* text;
        uint8_t channel;
        uint32_t p2, p1;
        Bytes expected;
    } cases[] = {
        {"_B0 7 _P1", 2, 0, 100, {0xB2, 0x07, 0x64}},
        {"[ 0x40 0x00 0x7F 0x00 ]", 0, 0, 0, {0x40, 0x00, 0x7F, 0x00, 0x41}},
        {"_RCH", 9, 0, 0, {0x00}},
        {"_1RCH", 0, 0, 0, {0x11}},
        {"_RCH _RCH _RCH", 10, 0, 0, {10, 10, 10}},
        {"_2RCH _4RCH", 8, 0, 0, {0x29, 0x49}},
        {"_P1H _P1", 0, 0, 8192, {0x40, 0x00}},
        {"_P2H _P2", 0, 16383, 0, {0x7F, 0x7F}},
        {"_P1M4 _P1L4", 0, 0, 0x5A, {0x05, 0x0A}},
        {"_CH _PCH", 0x13, 0, 0, {0x03, 0x13}},
        {"_80 _90 _A0 _C0 _D0 _E0", 5, 0, 0, {0x85, 0x95, 0xA5, 0xC5, 0xD5, 0xE5}},
        {"0xF0 _TEMPO 0xF7", 0, 0, 0, {0xF0, 0xF7}},
        {"\"AB\"", 0, 0, 0, {0x41, 0x42}},
        // The sum runs from the start when there is no "[", and a "]" restarts it.
        {"0x10 0x20 ] ]", 0, 0, 0, {0x10, 0x20, 0x50, 0x30}},
        {"0xF0 0x41 0x10 0x42 0x12 [ 0x40 _1RCH 0x15 _P1 ] 0xF7", 3, 0, 2,
            {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x14, 0x15, 0x02, 0x15, 0xF7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(Compile(c.text), c.channel, c.p2, c.p1), c.expected) << c.text;
}

TEST(DataTemplate, PartBlockNumbersOfAllChannels)
{
    // Channel 9 gives 0, channels 0 to 8 move up by one and 10 to 15 keep their number, so the
    // sixteen results all differ.
    const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15};
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_EQ(Expand({0xC3}, ch, 0, 0), Bytes {expected[ch]});
}

TEST(DataTemplate, ControlVariantKeepsQuotesAndNibbleCodes)
{
    // This variant passes 0xD5 and 0xD6 on as they are, where Expand() gives 0x05 and 0x0A for the
    // same value, and it keeps the quote codes. Channel and parameter codes are still replaced.
    EXPECT_EQ(ExpandControl(Compile("_P1M4 _P1L4"), 0, 0, 0x5A), (Bytes {0xD5, 0xD6}));
    EXPECT_EQ(ExpandControl(Compile("\"AB\""), 0, 0, 0), (Bytes {0xB3, 0x41, 0x42, 0xB3}));
    EXPECT_EQ(ExpandControl(Compile("_B0 _P2 _P1"), 1, 7, 100), (Bytes {0xB1, 0x07, 0x64}));
}

TEST(DataTemplate, TokenSpellings)
{
    // _NRPNA and _RPNA become two control changes each, 0x63 with 0x62 and 0x65 with 0x64; _RPND
    // becomes 0x06, and 0x26 follows only for a second argument. Numbers are read as in C, so 0177
    // is octal for 127 and 019 stops at the 9 and gives 1. A trailing h means hexadecimal even
    // after a leading zero: 0F0h is 240.
    struct Case {
        const char* text;
        Bytes expected;
    } cases[] = {
        {"_p1", {0xD1}},
        {"7Fh 0x7F 127 0177 0F0h 7fH", {127, 127, 127, 127, 240, 127}},
        {"_P1H_P2", {0xD3, 0xD2}},       // no separator needed after a keyword
        {"[0x41 ]", {0xB1, 0x41, 0xB2}}, // nor after a bracket
        {"[0x41]", {0xB1, 0x41}},        // but a number swallows the "]"
        {"_b07", {0xB0, 0x07}},          // a status code is three characters
        {"\"AB\"_P1", {0xB3, 0x41, 0x42, 0xB3, 0xD1}},
        {"0x12_P1", {0x12}},            // a number swallows what is written against it
        {"12abc 019 0x1G", {12, 1, 1}}, // conversion stops at the first unfit character
        {"_NRPNA(1,2)", {0xB0, 0x63, 0x01, 0xB0, 0x62, 0x02}},
        {"_nrpna( _P2 , _P1 )", {0xB0, 0x63, 0xD2, 0xB0, 0x62, 0xD1}},
        {"_RPNA(0 0)", {0xB0, 0x65, 0x00, 0xB0, 0x64, 0x00}}, // missing ',' tolerated
        {"_RPND(5)", {0xB0, 0x06, 0x05}},
        {"_RPND(5, 6)", {0xB0, 0x06, 0x05, 0xB0, 0x26, 0x06}},
        {"_RPND(5 6) 7", {0xB0, 0x06, 0x05, 0xB0, 0x26, 0x06, 0x07}},
        {"_RPND( 5 ) 7", {0xB0, 0x06, 0x05, 0x07}},
        {"_NRPNA(x, 2) 3", {0xB0, 0x63, 0xFF, 0xB0, 0x62, 0x02, 0x03}}, // unusable argument
        {"_TEMPO _tempo", {0xA1, 0xA1}},
        {"_4RCH_2rch", {0xC6, 0xC5}},
        {"\t 1 \t 2\t", {1, 2}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compile(c.text), c.expected) << c.text;
}

// Texts cut in the middle of a keyword, a function form, a quote or a number
// (faults T1-T4): consumption stays inside the text and nothing is invented.
TEST(DataTemplate, TextsCutAnywhereStayInsideTheText)
{
    // A keyword cut short is taken if enough of it is left: _1R still gives 0xC4, while _P and _B
    // are refused. A missing argument becomes 0xFF and an unclosed quote gets its closing code.
    // The second argument of _RPND is expected only after a comma, so _RPND(0x10 gives three bytes
    // and the same text with a comma gives six.
    struct Case {
        const char* text;
        Bytes expected;
        bool ok;
    } cases[] = {
        {"_1RC", {0xC4}, true},
        {"_1R", {0xC4}, true},
        {"_NRPNA(", {0xB0, 0x63, 0xFF, 0xB0, 0x62, 0xFF}, true},
        {"_NRPNA(1,", {0xB0, 0x63, 0x01, 0xB0, 0x62, 0xFF}, true},
        {"_RPND(0x10", {0xB0, 0x06, 0x10}, true},
        {"_RPND(0x10,", {0xB0, 0x06, 0x10, 0xB0, 0x26, 0xFF}, true},
        {"\"abc", {0xB3, 'a', 'b', 'c', 0xB3}, true},
        {"\"", {0xB3, 0xB3}, true},
        {"0x123456789ABCDEF0123", {0x23}, true},
        {"99999999999999999999999", {0xFF}, true}, // 10^23 - 1 = ...FF hex
        {"_", {}, false},
        {"_P", {}, false},
        {"_B", {}, false},
    };
    for (const Case& c : cases) {
        std::string owned(c.text); // exact-size heap copy so a sanitizer sees any over-read
        CompiledTemplate t = CompileTemplate(std::string_view(owned.data(), owned.size()));
        EXPECT_EQ(t.bytes, c.expected) << c.text;
        EXPECT_EQ(t.Ok(), c.ok) << c.text;
    }
}

TEST(DataTemplate, LowEightBitsOfLongNumbers)
{
    // All four spell 321, which is 256 + 65, so 0x41 is left.
    EXPECT_EQ(Compile("321 0x141 0501 141h"), (Bytes {0x41, 0x41, 0x41, 0x41}));
}

TEST(DataTemplate, UnknownTokenStopsAndIsReported)
{
    CompiledTemplate t = CompileTemplate("0xF0 0x41 _XYZ 0x10 0xF7");
    EXPECT_FALSE(t.Ok());
    // The valid numbers behind the bad token, 0x10 and 0xF7, are not compiled.
    EXPECT_EQ(t.bytes, (Bytes {0xF0, 0x41}));
    // Counted in characters of the text: the two numbers and their spaces take ten.
    EXPECT_EQ(t.errorOffset, 10u);
    EXPECT_EQ(t.errorText, "_XYZ");

    // There is no minus sign, bare words and punctuation are no tokens, and _RPND needs its
    // parenthesis. The offset is 5 each time, the length of the valid number and its space.
    for (const char* text : {"-1", "abc", ",", ")", "_RPND", "_P3"}) {
        CompiledTemplate bad = CompileTemplate(std::string("0x01 ") + text);
        EXPECT_FALSE(bad.Ok()) << text;
        EXPECT_EQ(bad.bytes, Bytes {0x01}) << text;
        EXPECT_EQ(bad.errorOffset, 5u) << text;
    }
}

// T5: the template holds 290 bytes; the token that does not fit is left out whole.
TEST(DataTemplate, CompilationStopsBeforeATokenThatDoesNotFit)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "0x41 ";
    CompiledTemplate t = CompileTemplate(text);
    EXPECT_EQ(t.bytes.size(), TemplateCode::Capacity);
    EXPECT_TRUE(t.full);
    EXPECT_TRUE(t.Ok());

    // 287 bytes and the six of _NRPNA would make 293. The token is dropped whole, and the 5 after
    // it is not taken either, although three bytes are still free.
    std::string nearlyFull;
    for (int i = 0; i < 287; ++i)
        nearlyFull += "1 ";
    t = CompileTemplate(nearlyFull + "_NRPNA(1,2) 5");
    EXPECT_EQ(t.bytes.size(), 287u);
    EXPECT_TRUE(t.full);

    // 289 letters and two quote codes make 291, one too many; with 288 letters the quote fills the
    // limit exactly.
    t = CompileTemplate("\"" + std::string(289, 'x') + "\"");
    EXPECT_TRUE(t.bytes.empty());
    EXPECT_TRUE(t.full);
    t = CompileTemplate("\"" + std::string(288, 'x') + "\"");
    EXPECT_EQ(t.bytes.size(), 290u);
}

// T6 and the capacity rule: exactly `capacity` bytes, a checksum past it is never written.
TEST(DataTemplate, ExpansionStopsAtTheOutputCapacity)
{
    Bytes tmpl(150, 0x41);
    EXPECT_EQ(Expand(tmpl, 0, 0, 0, 100).size(), 100u);

    // The bytes add up to 100, so the checksum is 28 and needs a place as byte 101. At capacity
    // 100 it is left out, at 101 it comes last.
    Bytes withChecksum(100, 0x01);
    withChecksum.push_back(TemplateCode::Checksum);
    Bytes out = Expand(withChecksum, 0, 0, 0, 100);
    EXPECT_EQ(out.size(), 100u);
    EXPECT_EQ(Expand(withChecksum, 0, 0, 0, 101).back(), static_cast<uint8_t>((128 - 100) & 0x7F));

    // Codes that emit nothing do not count against the capacity.
    EXPECT_EQ(Expand({0xA1, 0xA1, 0xB1, 0x05}, 0, 0, 0, 1), Bytes {0x05});
    EXPECT_EQ(Expand({0x05}, 0, 0, 0, 0).size(), 0u);
}

TEST(DataTemplate, ChecksumMakesTheBracketedBytesAMultipleOf128)
{
    // Steps of seven take p1 from 0 to 126, so the checksum is tried with many different sums.
    for (uint32_t p1 = 0; p1 < 128; p1 += 7) {
        Bytes out = Expand(Compile("0xF0 0x41 0x10 0x42 0x12 [ 0x40 _1RCH 0x15 _P1 ] 0xF7"), 5, 0, p1);
        unsigned sum = 0;
        // Starts at 5, behind the bytes before the bracket, and leaves out the final 0xF7. The
        // checksum itself is part of the sum.
        for (size_t i = 5; i + 1 < out.size(); ++i)
            sum += out[i];
        EXPECT_EQ(sum % 128, 0u);
    }
}

TEST(DataTemplate, FormatsTokensBack)
{
    EXPECT_EQ(FormatTemplate(Compile("\"AB\"")), "\"AB\" ");
    // The function form is lost in compiling: its six bytes come back as status codes and numbers,
    // each followed by a space.
    EXPECT_EQ(FormatTemplate(Compile("_NRPNA(1,2)")), "_B0 0x63 0x01 _B0 0x62 0x02 ");
    EXPECT_EQ(
        FormatTemplate(Compile("0xF0 [ _1RCH _2RCH _4RCH _RCH _CH _PCH _P1 _P2 _P1H _P2H _P1M4 _P1L4 _TEMPO ] 0xF7")),
        "0xF0 [ _1RCH _2RCH _4RCH _RCH _CH _PCH _P1 _P2 _P1H _P2H _P1M4 _P1L4 _TEMPO ] 0xF7 ");
    EXPECT_EQ(FormatTemplate(Compile("_80 _E0 0x81 0x00")), "_80 _E0 0x81 0x00 ");
    EXPECT_EQ(FormatTemplate(Compile("\"a\" \"b\"")), "\"a\" \"b\" ");
}

TEST(DataTemplate, FormatThenCompileGivesTheSameBytes)
{
    const char* texts[] = {
        "0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x00 0x7F 0x00 ] 0xF7",
        "_NRPNA(0x01, 0x08) _RPND(_P1)",
        "0xF0 0x43 0x10 0x4C 0x08 _CH 0x07 _P1 0xF7",
        "\"Hello\" 0x00 _TEMPO",
    };
    for (const char* text : texts) {
        // Bytes and not texts are compared, since formatting does not keep the spelling of the
        // source, as with _NRPNA.
        Bytes bytes = Compile(text);
        EXPECT_EQ(Compile(FormatTemplate(bytes)), bytes) << text;
    }
    // Every byte value outside quotes survives the round trip.
    Bytes all;
    // The quote code is left out because it opens a quoted stretch, in which the bytes after it
    // would count as characters. The other 255 values stay below the template limit of 290, so
    // compiling does not cut them.
    for (int b = 0; b < 256; ++b)
        if (b != TemplateCode::Quote)
            all.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(Compile(FormatTemplate(all)), all);
}
