/*
 * Compiles template text to byte codes, prints such codes as text again, and expands them into
 * MIDI bytes. Compiler walks the text once, turning each token into one or more bytes and stopping
 * at the first that is unknown or does not fit. Expand then reads the codes one at a time,
 * replacing placeholders with the channel, P1, P2 or a running checksum. Placeholders and plain
 * bytes share the same 0-255 range, so a number written as 0xD1 acts just like _P1. A new code
 * needs a keyword, a case in Expand and a case in FormatTemplate.
 */
#include "config/DataTemplate.h"
#include "config/VirtualControl.h"
#include <algorithm>
#include <vector>
#include <cstdio>

namespace {
using namespace TemplateCode;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Letters beyond F also get values, up to 35 for Z, and other characters get 99. The caller
// compares with its base, so all of these end a number.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Upper(c);
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The text starting at `pos` begins with `word` ignoring letter case.
bool StartsWithWord(std::string_view text, size_t pos, std::string_view word)
{
    // Needs pos <= text.size(), since the unsigned subtraction would wrap otherwise. Callers pass
    // at most one past the underscore, which meets this.
    if (text.size() - pos < word.size())
        return false;
    // Only the text is folded, so word must be given in upper case.
    for (size_t i = 0; i < word.size(); ++i)
        if (Upper(text[pos + i]) != word[i])
            return false;
    return true;
}

// A number token runs to white space, ',', ')' or the end of the text.
size_t NumberEnd(std::string_view text, size_t pos)
{
    // Quotes and brackets do not end a number: in "0x40]" the bracket is part of the number token
    // and starts no checksum. A blank has to stand before it.
    while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != ',' && text[pos] != ')')
        ++pos;
    return pos;
}

// Low 8 bits of the number written in text[begin, end): "0x" hexadecimal, a
// leading 0 octal, otherwise decimal, or hexadecimal when it ends in 'h'/'H'.
// Digits are accumulated modulo 256, so any length converts without overflow.
uint8_t ConvertNumber(std::string_view text, size_t begin, size_t end)
{
    unsigned base = 10;
    size_t p = begin;
    // The suffix is tested first and dropped from the range, so "10H" gives 16. The length test
    // keeps the later look at text[begin + 1] inside the token.
    if (end - begin >= 2 && Upper(text[end - 1]) == 'H') {
        base = 16;
        --end;
    } else if (end - begin >= 2 && text[begin] == '0' && Upper(text[begin + 1]) == 'X') {
        base = 16;
        p += 2;
    } else if (text[begin] == '0') {
        base = 8;
    }
    unsigned value = 0;
    for (; p < end; ++p) {
        int d = DigitValue(text[p]);
        if (d >= static_cast<int>(base))
            break;
        // "300" goes 3, 30, 300 & 0xFF = 44. Masking at each step gives the same low byte as
        // masking once at the end, because higher bits never flow down.
        value = (value * base + static_cast<unsigned>(d)) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

// code is the byte put in the template. consumed is separate from the length of word because some
// keywords are recognised by fewer characters than they take up.
struct Keyword {
    std::string_view word; // after the underscore, upper case
    uint8_t code;
    size_t consumed; // characters after the underscore
};

// Single-byte keywords in the order they are tried: longer ones before their prefixes.
constexpr Keyword Keywords[] = {
    {"80", 0x80, 2},
    {"90", 0x90, 2},
    {"A0", 0xA0, 2},
    {"B0", 0xB0, 2},
    {"C0", 0xC0, 2},
    {"D0", 0xD0, 2},
    {"E0", 0xE0, 2},
    {"P1H", P1High, 3},
    {"P2H", P2High, 3},
    {"P1M4", P1HighNibble, 4},
    {"P1L4", P1LowNibble, 4},
    {"P1", P1, 2},
    {"P2", P2, 2},
};
// Tried after the function forms at top level. The "1R" row matches "_1RCH" by its first two
// characters and then steps over "1RCH".
constexpr Keyword LateKeywords[] = {
    {"CH", Channel, 2},
    {"PCH", PortChannel, 3},
    {"RCH", PartBlock, 3},
    // Recognised by three characters, consuming four after the underscore.
    {"1R", PartBlock1, 4},
    {"2R", PartBlock2, 4},
    {"4R", PartBlock4, 4},
    {"TEMPO", Tempo, 5},
};

enum class Function { None, Nrpna, Rpnd, Rpna };

// Good for one Run: pos and result carry the state through the text, and Run moves the result out
// at the end. The text is only viewed, so it must outlive the compiler.
class Compiler {
public:
    Compiler(std::string_view text, size_t limit) : text(text), limit(limit) {}

    CompiledTemplate Run()
    {
        // Room for the longest token: a quoted text as long as the whole text.
        std::vector<uint8_t> buffer(std::max(Capacity, text.size() + 2));
        // Each token is built here first and then copied as a whole, so a function form of six
        // bytes is never cut in half by the limit.
        uint8_t* token = buffer.data();
        SkipBlanks();
        while (pos < text.size()) {
            size_t start = pos;
            size_t count = 0;
            // ReadToken may fail with pos still at the token; start is kept for the report, whose
            // text runs to the next blank even if it includes brackets or quotes.
            if (!ReadToken(token, count)) {
                result.badToken = true;
                result.errorOffset = start;
                size_t end = start;
                while (end < text.size() && !IsBlank(text[end]))
                    ++end;
                result.errorText = std::string(text.substr(start, end - start));
                break;
            }
            // The token that does not fit is dropped along with everything after it, even if a
            // later, shorter one would have fitted.
            if (result.bytes.size() + count > limit) {
                result.full = true;
                break;
            }
            result.bytes.insert(result.bytes.end(), token, token + count);
            SkipBlanks();
        }
        // The explicit move is needed because result is a member, which a plain return would copy.
        return std::move(result);
    }

private:
    void SkipBlanks()
    {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
    }

    // One top-level token into out[]; false when the text at pos is not a token.
    bool ReadToken(uint8_t* out, size_t& count)
    {
        char c = text[pos];
        if (IsDigit(c)) {
            size_t end = NumberEnd(text, pos);
            out[count++] = ConvertNumber(text, pos, end);
            pos = end;
            return true;
        }
        if (c == '[') {
            ++pos;
            out[count++] = ChecksumStart;
            return true;
        }
        if (c == ']') {
            ++pos;
            out[count++] = Checksum;
            return true;
        }
        if (c == '"') {
            ++pos;
            // Both quote marks are stored as codes around the characters, so FormatTemplate can
            // show the text again. A text without a closing quote runs to the end and still gets
            // the closing code.
            out[count++] = Quote;
            // At most limit - 2 characters can ever fit; a longer text is still
            // consumed whole and then does not fit.
            size_t begin = pos;
            while (pos < text.size() && text[pos] != '"')
                ++pos;
            size_t length = pos - begin;
            if (pos < text.size())
                ++pos; // closing quote
            if (length + 2 > limit) {
                // Any count above the limit makes Run stop with full set; the buffer is not copied
                // in that case.
                count = limit + 1;
                return true;
            }
            for (size_t i = 0; i < length; ++i)
                out[count++] = static_cast<uint8_t>(text[begin + i]);
            out[count++] = Quote;
            return true;
        }
        if (c != '_')
            return false;
        size_t after = pos + 1;
        uint8_t code;
        // Order matters: single-byte keywords first, then the function forms, then the late
        // keywords. Each successful reader moves pos past what it used.
        if (ReadKeyword(after, code)) {
            out[count++] = code;
            return true;
        }
        Function f = Function::None;
        size_t nameLength = 0;
        if (StartsWithWord(text, after, "NRPNA(")) {
            f = Function::Nrpna;
            nameLength = 6;
        } else if (StartsWithWord(text, after, "RPND(")) {
            f = Function::Rpnd;
            nameLength = 5;
        } else if (StartsWithWord(text, after, "RPNA(")) {
            f = Function::Rpna;
            nameLength = 5;
        }
        if (f == Function::None) {
            if (ReadLateKeyword(after, code)) {
                out[count++] = code;
                return true;
            }
            return false;
        }
        // nameLength includes the '(', so reading continues at the first argument.
        pos = after + nameLength;
        uint8_t a = ReadArgument();
        // A missing ',' is tolerated: _RPND has its second argument when a ','
        // or anything but the ')' follows the first.
        bool second = SkipComma() || (pos < text.size() && text[pos] != ')');
        uint8_t b = 0xFF;
        // The other two forms always send a second byte: "_NRPNA(1)" gets 0xFF for it. "_RPND(5)"
        // leaves the second message out, while "_RPND(5,)" sends it with 0xFF.
        if (f != Function::Rpnd || second)
            b = ReadArgument();
        // A missing ')' is accepted too. Anything else left before it is read as the next
        // top-level token.
        SkipBlanks();
        if (pos < text.size() && text[pos] == ')')
            ++pos;
        // These are MIDI control changes: 0x63 and 0x62 select an NRPN, 0x65 and 0x64 an RPN, high
        // byte first, and 0x06 and 0x26 are data entry high and low. The 0xB0 is a status code, so
        // the channel is added on expansion. "_RPND(5,3)" compiles to B0 06 05 B0 26 03.
        switch (f) {
        case Function::Nrpna:
            Emit(out, count, {0xB0, 0x63, a, 0xB0, 0x62, b});
            break;
        case Function::Rpna:
            Emit(out, count, {0xB0, 0x65, a, 0xB0, 0x64, b});
            break;
        case Function::Rpnd:
            Emit(out, count, {0xB0, 0x06, a});
            if (second)
                Emit(out, count, {0xB0, 0x26, b});
            break;
        case Function::None:
            break;
        }
        return true;
    }

    static void Emit(uint8_t* out, size_t& count, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            out[count++] = b;
    }

    // A single-byte keyword after the underscore at `after`; moves pos past it.
    bool ReadKeyword(size_t after, uint8_t& code)
    {
        // The first match wins, which is why "P1H" must stand before "P1" in the table.
        for (const Keyword& k : Keywords) {
            if (StartsWithWord(text, after, k.word)) {
                code = k.code;
                pos = after + k.consumed;
                return true;
            }
        }
        return false;
    }

    bool ReadLateKeyword(size_t after, uint8_t& code)
    {
        for (const Keyword& k : LateKeywords) {
            if (StartsWithWord(text, after, k.word)) {
                code = k.code;
                size_t end = after + k.consumed;
                // Clamped because a keyword can match with fewer characters left than it consumes:
                // "_1R" at the end of the text would otherwise put pos beyond it.
                pos = end < text.size() ? end : text.size();
                return true;
            }
        }
        return false;
    }

    // An argument of a function form: a one-byte token, else 0xFF. An unusable
    // argument's text is skipped up to the next ',', ')' or white space.
    uint8_t ReadArgument()
    {
        SkipBlanks();
        if (pos >= text.size())
            return 0xFF;
        char c = text[pos];
        // An empty argument; the separator is left for SkipComma or the closing test.
        if (c == ',' || c == ')')
            return 0xFF;
        if (IsDigit(c)) {
            size_t end = NumberEnd(text, pos);
            uint8_t v = ConvertNumber(text, pos, end);
            pos = end;
            return v;
        }
        if (c == '[') {
            ++pos;
            return ChecksumStart;
        }
        if (c == ']') {
            ++pos;
            return Checksum;
        }
        uint8_t code;
        // The readers move pos only on a match, so after a failure the loop below still starts at
        // the underscore.
        if (c == '_' && (ReadKeyword(pos + 1, code) || ReadLateKeyword(pos + 1, code)))
            return code;
        // Quoted text and nested function names end up here, as an argument has room for just one
        // byte.
        while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != ',' && text[pos] != ')')
            ++pos;
        return 0xFF;
    }

    // Consumes the ',' between two arguments; says whether there was one.
    bool SkipComma()
    {
        SkipBlanks();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            return true;
        }
        return false;
    }

    std::string_view text;
    size_t limit; // bytes the compiled template may hold
    size_t pos = 0;
    CompiledTemplate result;
};

// Control picks the variant at compile time: true sends the quote and nibble codes as they are,
// false drops quotes and fills in the nibbles. The rest is common to both.
template <bool Control>
size_t Expand(const uint8_t* tmpl, size_t length, uint8_t* out, size_t capacity, uint8_t channel, uint32_t p2,
    uint32_t p1) noexcept
{
    size_t written = 0;
    unsigned sum = 0;
    // Each byte sent through emit counts toward the checksum, modulo 128.
    auto emit = [&](uint8_t b) {
        out[written++] = b;
        sum = (sum + b) & 0x7F;
    };
    const uint8_t block = PartBlockOf(channel);
    // One template byte writes at most one output byte, so testing the room once per round is
    // enough. Output that does not fit is cut off without a sign other than the returned count.
    for (size_t i = 0; i < length && written < capacity; ++i) {
        uint8_t b = tmpl[i];
        // Must come before the switch. Placeholder codes have a nonzero low nibble, so they never
        // pass this test: 0xB0 on channel 3 becomes 0xB3 in the output, while a template byte 0xB3
        // is a quote.
        if (IsStatusCode(b)) {
            emit(static_cast<uint8_t>(b | (channel & 0x0F)));
            continue;
        }
        switch (b) {
        // Writes nothing in either variant and does not touch the sum.
        case Tempo:
            break;
        case ChecksumStart:
            sum = 0;
            break;
        case Checksum: {
            // Brings the bracketed bytes plus the check to a multiple of 128. For 0x40 0x00 0x7F
            // the sum is 191 & 0x7F = 63 and the check is 65. The outer mask turns 128 into 0 when
            // the sum is 0.
            uint8_t check = static_cast<uint8_t>((128 - sum) & 0x7F);
            out[written++] = check;
            sum = check;
            break;
        }
        case Quote:
            if (Control)
                emit(b);
            break;
        case Channel:
            emit(channel & 0x0F);
            break;
        case PortChannel:
            emit(channel);
            break;
        case PartBlock:
            emit(block);
            break;
        case PartBlock1:
            emit(static_cast<uint8_t>(0x10 | block));
            break;
        case PartBlock2:
            emit(static_cast<uint8_t>(0x20 | block));
            break;
        case PartBlock4:
            emit(static_cast<uint8_t>(0x40 | block));
            break;
        case P1:
            // P1 and P1High together split a value into 7-bit parts: 1000 gives 104 here and 7
            // there, as 7 * 128 + 104 = 1000.
            emit(p1 & 0x7F);
            break;
        case P2:
            emit(p2 & 0x7F);
            break;
        case P1High:
            emit((p1 >> 7) & 0xFF);
            break;
        case P2High:
            emit((p2 >> 7) & 0xFF);
            break;
        case P1HighNibble:
            // For events a value of 0x5A gives 5 here and 0x0A from the low nibble code.
            emit(Control ? b : static_cast<uint8_t>((p1 >> 4) & 0xFF));
            break;
        case P1LowNibble:
            emit(Control ? b : static_cast<uint8_t>(p1 & 0x0F));
            break;
        default:
            emit(b);
            break;
        }
    }
    return written;
}
} // namespace

CompiledTemplate CompileTemplate(std::string_view text) { return Compiler(text, Capacity).Run(); }

CompiledTemplate CompileTemplate(std::string_view text, size_t capacity)
{
    // The cap keeps limit + 1, used for an oversized quoted text, from wrapping to 0.
    return Compiler(text, std::min(capacity, Unlimited)).Run();
}

// Puts a blank after each token, which keeps numbers apart from a following bracket when the text
// is compiled again.
std::string FormatTemplate(const uint8_t* bytes, size_t length)
{
    std::string text;
    bool inQuote = false;
    char buffer[16];
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        const char* name = nullptr;
        if (IsStatusCode(b)) {
            // The high nibble followed by a literal 0 gives the keyword: 0x90 prints as "_90 ".
            std::snprintf(buffer, sizeof buffer, "_%1X0 ", b >> 4);
            text += buffer;
            continue;
        }
        switch (b) {
        case P1:
            name = "_P1 ";
            break;
        case P2:
            name = "_P2 ";
            break;
        case P1High:
            name = "_P1H ";
            break;
        case P2High:
            name = "_P2H ";
            break;
        case P1HighNibble:
            name = "_P1M4 ";
            break;
        case P1LowNibble:
            name = "_P1L4 ";
            break;
        case Channel:
            name = "_CH ";
            break;
        case PartBlock:
            name = "_RCH ";
            break;
        case PartBlock1:
            name = "_1RCH ";
            break;
        case PartBlock2:
            name = "_2RCH ";
            break;
        case PartBlock4:
            name = "_4RCH ";
            break;
        case PortChannel:
            name = "_PCH ";
            break;
        case ChecksumStart:
            name = "[ ";
            break;
        case Checksum:
            name = "] ";
            break;
        case Tempo:
            name = "_TEMPO ";
            break;
        case Quote:
            // The same code opens and closes a text, so inQuote tells which it is. There is no
            // blank after the opening quote, since it would become part of the text.
            name = inQuote ? "\" " : "\"";
            inQuote = !inQuote;
            break;
        default:
            break;
        }
        if (name) {
            text += name;
        } else if (inQuote) {
            // Between quotes a byte that is not a code is copied as a character; outside it prints
            // as hexadecimal, for example "0xF0 ".
            text += static_cast<char>(b);
        } else {
            std::snprintf(buffer, sizeof buffer, "0x%02X ", b);
            text += buffer;
        }
    }
    return text;
}

size_t ExpandTemplate(const uint8_t* tmpl, size_t length, uint8_t* out, size_t capacity, uint8_t channel, uint32_t p2,
    uint32_t p1) noexcept
{
    return Expand<false>(tmpl, length, out, capacity, channel, p2, p1);
}

size_t ExpandControlTemplate(
    const VirtualControl& control, uint8_t* out, size_t capacity, uint8_t channel, uint32_t p2, uint32_t p1) noexcept
{
    return Expand<true>(control.data.data(), control.data.size(), out, capacity, channel, p2, p1);
}
