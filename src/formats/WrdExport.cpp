#include "formats/WrdExport.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "base/AtomicFile.h"
#include "formats/WrdPage.h"
#include "model/VDLFile.h"
#include <cstdio>

namespace {
constexpr const char* CRLF = "\r\n";

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += CRLF;
}

std::string Format(const char* format, int a, int b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Bytes of the line that starts at offset: up to a CR or the end of the text.
size_t LineLength(const std::string& text, size_t offset)
{
    size_t end = offset;
    while (end < text.size() && text[end] != '\r')
        ++end;
    return end - offset;
}

int CentringOffset(const WrdPage& page, size_t lineBytes)
{
    if (!page.centring)
        return 0;
    // C division: rounds toward zero for a line wider than the range too.
    return ((page.right - page.left) - 8 * static_cast<int>(lineBytes)) / 2;
}

// The compiler's quoting rules are unknown, so a double quote inside a lyric
// would end the string early and break the script. It becomes an apostrophe:
// one byte wide like the quote, so every cell of the layout stays in place.
std::string Quotable(std::string line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
            ++i; // a trail byte is never a quote, even when it has the same value
            continue;
        }
        if (line[i] == '"')
            line[i] = '\'';
    }
    return line;
}

struct Cursor {
    int c = 0;      // pixels along the page text, 8 per byte
    int x = 0;      // within the line
    int indent = 0; // of the current line
    int y = 0;      // of the current line, from the top of the range
};

void WritePage(std::string& out, const WrdPage& page, const std::string& time, Cursor& cursor)
{
    Line(out, TextCodec::Utf8ToCp932("// ページ -------------------------------------"));
    Line(out, time);
    out += "@ActivePage(1000);";
    int firstOffset = 0;
    size_t offset = 0;
    for (int k = 0;; ++k) {
        size_t length = LineLength(page.text, offset);
        int shift = CentringOffset(page, length);
        if (k == 0)
            firstOffset = shift;
        std::string text = Quotable(page.text.substr(offset, length));
        for (int pass = 0; pass < 2; ++pass) {
            Line(out, pass == 0 ? "@APage(1000);" : "@APage(1001);");
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "@DrawText(%d,%d,%d,\"", page.left + shift, page.top + 16 * k,
                pass == 0 ? page.colourBefore : page.colourAfter);
            Line(out, buffer + text + "\");");
        }
        offset += length;
        if (offset >= page.text.size())
            break;
        ++offset; // the CR
        if (offset < page.text.size() && page.text[offset] == '\n')
            ++offset;
        if (offset >= page.text.size())
            break;
    }
    cursor = Cursor {};
    cursor.indent = firstOffset;
}

void WriteAdvance(std::string& out, const WrdPage& page, const std::string& time, Cursor& cursor)
{
    cursor.c &= ~7;
    cursor.x &= ~7;
    auto byteAt = [&](int c) -> unsigned char {
        size_t index = static_cast<size_t>(c / 8);
        return index < page.text.size() ? static_cast<unsigned char>(page.text[index]) : 0;
    };
    for (;;) {
        unsigned char b = byteAt(cursor.c);
        if (b == '\r') {
            cursor.c += 8;
        } else if (b == '\n') {
            cursor.c += 8;
            cursor.x = 0;
            cursor.y += 16;
            cursor.indent = CentringOffset(page, LineLength(page.text, static_cast<size_t>(cursor.c / 8)));
        } else if (b == ' ') {
            cursor.c += 8;
            cursor.x += 8;
        } else {
            break;
        }
    }
    int w = TextCodec::IsLeadByte(byteAt(cursor.c)) ? 16 : 8;
    int f = page.left + cursor.indent + cursor.x;
    int g = page.top + cursor.y;
    Line(out, time);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "@Move(%d,%d,%d,%d,%d,%d,%d,%d);", f, g, f + w - 1, g + 15, f, g, 1001, 1000);
    Line(out, buffer);
    cursor.c += w;
    cursor.x += w;
}
} // namespace

namespace WrdExport {
std::string Script(const VDLFile& song)
{
    std::string out;
    Line(out, "@KestinWRD(1,0);");
    Line(out, TextCodec::Utf8ToCp932("@AllocatePage(1000); // 歌詞追い用1"));
    Line(out, TextCodec::Utf8ToCp932("@AllocatePage(1001); // 歌詞追い用2"));
    Line(out, "@DisplayPage(1000);");
    Line(out, "@Start;");
    Line(out, "");

    const int resolution = song.Resolution() > 0 ? song.Resolution() : 480;
    const int wrdTrack = song.header.wrdTrack;
    if (wrdTrack < 0 || wrdTrack >= VDLFile::SlotCount)
        return out;
    AutoLock lock(const_cast<VDLFile&>(song));
    const EventList& events = song.Events(wrdTrack);
    WrdPage page;
    bool havePage = false;
    Cursor cursor;
    for (int32_t i = 0; i < events.Count(); ++i) {
        const Event* event = events.Get(i);
        if (!event)
            continue;
        if (event->kind != EVENT_WRD_PAGE && event->kind != EVENT_WRD_ADVANCE)
            continue;
        std::string time = Format(
            "@TIME(%d,%d);", event->measure + 1, static_cast<int>(static_cast<int64_t>(event->tick) * 48 / resolution));
        if (event->kind == EVENT_WRD_PAGE) {
            page = WrdPage::FromBlock(event->Data());
            havePage = true;
            WritePage(out, page, time, cursor);
        } else if (havePage) {
            WriteAdvance(out, page, time, cursor);
        }
    }
    return out;
}

bool Export(const std::string& path, const VDLFile& song)
{
    std::string script = Script(song);
    return AtomicFile::Write(path, script.data(), script.size());
}
} // namespace WrdExport
