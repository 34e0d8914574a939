/*
 * Turns the text pictures below into bitmaps, then into white masks, then into tinted images, and
 * paints byte strings with them. The stages are pulled in on demand: Draw asks TintedGlyph, which
 * copies from GlyphMask, which reads Pixel, which reads Bitmaps. Results stay in function-local
 * statics for the rest of the run, so the pictures are parsed once and a glyph is tinted once per
 * colour. The tint cache is shared state without a lock, so Draw belongs on one thread at a time.
 * A glyph number is the character code minus FirstCode, so the order of the table is the encoding.
 */
#include "views/MonitorFont.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cstring>
#include <unordered_map>

#include "midi/NameChords.h"

namespace {
// The glyph pictures, one per code from 32 on: rows from the top separated by
// '|', '#' inked. Five-column glyphs sit in columns 1-5 of the cell (the blank
// columns space the characters); eight-column rows fill the cell (the two-digit
// 11 and 13, the triangle).
const char* const GlyphRows[MonitorFont::GlyphCount] = {
    "",                                                               // 32 space
    "..#..|..#..|..#..|..#..|..#..|.....|..#..",                      // !
    ".#.#.|.#.#.|.#.#.",                                              // "
    ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",                      // #
    "..#..|.####|#.#..|.###.|..#.#|####.|..#..",                      // $
    "##...|##..#|...#.|..#..|.#...|#..##|...##",                      // %
    ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",                      // &
    "..#..|..#..|.#...",                                              // '
    "...#.|..#..|.#...|.#...|.#...|..#..|...#.",                      // (
    ".#...|..#..|...#.|...#.|...#.|..#..|.#...",                      // )
    ".....|..#..|#.#.#|.###.|#.#.#|..#..",                            // *
    ".....|..#..|..#..|#####|..#..|..#..",                            // +
    ".....|.....|.....|.....|.##..|..#..|.#...",                      // ,
    ".....|.....|.....|#####",                                        // -
    ".....|.....|.....|.....|.....|.##..|.##..",                      // .
    ".....|....#|...#.|..#..|.#...|#....",                            // /
    ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",                      // 0
    "..#..|.##..|..#..|..#..|..#..|..#..|.###.",                      // 1
    ".###.|#...#|....#|...#.|..#..|.#...|#####",                      // 2
    "#####|...#.|..#..|...#.|....#|#...#|.###.",                      // 3
    "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",                      // 4
    "#####|#....|####.|....#|....#|#...#|.###.",                      // 5
    "..##.|.#...|#....|####.|#...#|#...#|.###.",                      // 6
    "#####|....#|...#.|..#..|.#...|.#...|.#...",                      // 7
    ".###.|#...#|#...#|.###.|#...#|#...#|.###.",                      // 8
    ".###.|#...#|#...#|.####|....#|...#.|.##..",                      // 9
    ".....|.##..|.##..|.....|.##..|.##..",                            // :
    ".....|.##..|.##..|.....|.##..|..#..|.#...",                      // ;
    "...#.|..#..|.#...|#....|.#...|..#..|...#.",                      // <
    ".....|.....|#####|.....|#####",                                  // =
    ".#...|..#..|...#.|....#|...#.|..#..|.#...",                      // >
    ".###.|#...#|....#|...#.|..#..|.....|..#..",                      // ?
    ".###.|#...#|....#|.##.#|#.#.#|#.#.#|.###.",                      // @
    ".###.|#...#|#...#|#####|#...#|#...#|#...#",                      // A
    "####.|#...#|#...#|####.|#...#|#...#|####.",                      // B
    ".###.|#...#|#....|#....|#....|#...#|.###.",                      // C
    "###..|#..#.|#...#|#...#|#...#|#..#.|###..",                      // D
    "#####|#....|#....|####.|#....|#....|#####",                      // E
    "#####|#....|#....|####.|#....|#....|#....",                      // F
    ".###.|#...#|#....|#.###|#...#|#...#|.####",                      // G
    "#...#|#...#|#...#|#####|#...#|#...#|#...#",                      // H
    ".###.|..#..|..#..|..#..|..#..|..#..|.###.",                      // I
    "..###|...#.|...#.|...#.|...#.|#..#.|.##..",                      // J
    "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",                      // K
    "#....|#....|#....|#....|#....|#....|#####",                      // L
    "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",                      // M
    "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",                      // N
    ".###.|#...#|#...#|#...#|#...#|#...#|.###.",                      // O
    "####.|#...#|#...#|####.|#....|#....|#....",                      // P
    ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",                      // Q
    "####.|#...#|#...#|####.|#.#..|#..#.|#...#",                      // R
    ".####|#....|#....|.###.|....#|....#|####.",                      // S
    "#####|..#..|..#..|..#..|..#..|..#..|..#..",                      // T
    "#...#|#...#|#...#|#...#|#...#|#...#|.###.",                      // U
    "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",                      // V
    "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",                      // W
    "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",                      // X
    "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",                      // Y
    "#####|....#|...#.|..#..|.#...|#....|#####",                      // Z
    ".###.|.#...|.#...|.#...|.#...|.#...|.###.",                      // [
    ".....|#....|.#...|..#..|...#.|....#",                            // backslash
    ".###.|...#.|...#.|...#.|...#.|...#.|.###.",                      // ]
    "..#..|.#.#.|#...#",                                              // ^
    ".....|.....|.....|.....|.....|.....|.....|#####",                // _
    ".#...|..#..|...#.",                                              // `
    ".....|.....|.###.|....#|.####|#...#|.####",                      // a
    "#....|#....|#.##.|##..#|#...#|#...#|####.",                      // b
    ".....|.....|.###.|#....|#....|#...#|.###.",                      // c
    "....#|....#|.##.#|#..##|#...#|#...#|.####",                      // d
    ".....|.....|.###.|#...#|#####|#....|.###.",                      // e
    "..##.|.#..#|.#...|###..|.#...|.#...|.#...",                      // f
    ".....|.....|.####|#...#|#...#|.####|....#|.###.",                // g
    "#....|#....|#.##.|##..#|#...#|#...#|#...#",                      // h
    "..#..|.....|.##..|..#..|..#..|..#..|.###.",                      // i
    "...#.|.....|..##.|...#.|...#.|...#.|#..#.|.##..",                // j
    "#....|#....|#..#.|#.#..|##...|#.#..|#..#.",                      // k
    ".##..|..#..|..#..|..#..|..#..|..#..|.###.",                      // l
    ".....|.....|##.#.|#.#.#|#.#.#|#...#|#...#",                      // m
    ".....|.....|#.##.|##..#|#...#|#...#|#...#",                      // n
    ".....|.....|.###.|#...#|#...#|#...#|.###.",                      // o
    ".....|.....|####.|#...#|#...#|####.|#....|#....",                // p
    ".....|.....|.####|#...#|#...#|.####|....#|....#",                // q
    ".....|.....|#.##.|##..#|#....|#....|#....",                      // r
    ".....|.....|.####|#....|.###.|....#|####.",                      // s
    ".#...|.#...|###..|.#...|.#...|.#..#|..##.",                      // t
    ".....|.....|#...#|#...#|#...#|#..##|.##.#",                      // u
    ".....|.....|#...#|#...#|#...#|.#.#.|..#..",                      // v
    ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",                      // w
    ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",                      // x
    ".....|.....|#...#|#...#|#...#|.####|....#|.###.",                // y
    ".....|.....|#####|...#.|..#..|.#...|#####",                      // z
    "...#.|..#..|..#..|.#...|..#..|..#..|...#.",                      // {
    "..#..|..#..|..#..|..#..|..#..|..#..|..#..",                      // |
    ".#...|..#..|..#..|...#.|..#..|..#..|.#...",                      // }
    ".....|.....|.#...|#.#.#|...#.",                                  // ~
    ".....|..#..|.#.#.|#...#|#...#|#####",                            // 127: a small house
    ".#.#.|.####|##.#.|.#.#.|.####|##.#.|.#.#.",                      // 0x80 sharp: slanted bars, unlike '#'
    "#....|#....|#.##.|##..#|#..#.|#.#..|##...",                      // 0x81 flat
    "........|...#....|...#....|..#.#...|..#.#...|.#...#..|.#####..", // 0x82 triangle
    "........|.#...#..|##..##..|.#...#..|.#...#..|.#...#..|###.###.", // 0x83 two-digit 11
    "........|.#..###.|##....#.|.#..##..|.#....#.|.#....#.|###.##..", // 0x84 two-digit 13
    "#....|#..#.|#.##.|##.#.|#..#.|.#.#.|...#.",                      // 0x85 natural
    ".##..|#..#.|#..#.|.##..",                                        // 0x86 degree (diminished)
    ".....|.###.|#..##|#.#.#|##..#|.###.",                            // 0x87 half-diminished
    "..##.|..#.#|..#..|..#..|.##..|###..|.#...",                      // 0x88 eighth note
    ".....|..#..|.##..|#####|.##..|..#..",                            // 0x89 arrow left
    ".....|..#..|..##.|#####|..##.|..#..",                            // 0x8A arrow right
    "..#..|.###.|#####|..#..|..#..|..#..|..#..",                      // 0x8B arrow up
    "..#..|..#..|..#..|..#..|#####|.###.|..#..",                      // 0x8C arrow down
    ".....|.###.|#####|#####|#####|.###.",                            // 0x8D dot (a key held)
    ".....|.###.|#...#|#...#|#...#|.###.",                            // 0x8E circle
    "#####|#####|#####|#####|#####|#####|#####|#####",                // 0x8F full cell
};

// The glyphs as 8 rows of 8 bits (bit 7 = column 0), built once from the pictures.
using Bitmap = std::array<std::array<uint8_t, MonitorFont::CellHeight>, MonitorFont::GlyphCount>;

// The table is parsed inside the initialiser of a static, on the first call; later calls return
// the same array by reference.
const Bitmap& Bitmaps()
{
    static const Bitmap bitmaps = [] {
        // Zero-initialised because many pictures have fewer than 8 rows: the rows the parser never
        // reaches must read as blank.
        Bitmap built {};
        for (int g = 0; g < MonitorFont::GlyphCount; ++g) {
            const char* rows = GlyphRows[g];
            int row = 0;
            // Stops at the end of the string or after 8 rows, so a picture with too many rows
            // cannot write past the cell.
            while (*rows && row < MonitorFont::CellHeight) {
                const char* end = std::strchr(rows, '|');
                // The last row has no '|' after it, so its length runs to the terminating zero.
                const size_t length = end ? static_cast<size_t>(end - rows) : std::strlen(rows);
                // The row length alone decides the placement: a row of 8 or more characters starts
                // at column 0, a shorter one at column 1. In an eight-column glyph each row must
                // therefore be written out in full, trailing dots included, or it shifts right by
                // one pixel.
                const int first = length >= 8 ? 0 : 1;
                uint8_t bits = 0;
                // Columns from 8 on are dropped. For "#####" first is 1, so bits 0x40, 0x20, 0x10,
                // 0x08 and 0x04 are set and the row becomes 0x7C.
                for (size_t c = 0; c < length && first + static_cast<int>(c) < 8; ++c)
                    if (rows[c] == '#')
                        bits |= static_cast<uint8_t>(0x80 >> (first + static_cast<int>(c)));
                built[static_cast<size_t>(g)][static_cast<size_t>(row)] = bits;
                ++row;
                // Lands on the '|' or on the terminating zero; the separator is stepped over only
                // when it is there, which keeps the pointer inside the string.
                rows += length;
                if (*rows == '|')
                    ++rows;
            }
        }
        return built;
    }();
    return bitmaps;
}

// One white-on-transparent image per glyph; drawing tints it with the colour in force.
const QImage& GlyphMask(int glyph)
{
    // Filled through Pixel, which triggers the parse in Bitmaps if nothing has done so yet.
    // Bitmaps never calls back here, so the two static initialisers cannot wait on each other.
    static const std::array<QImage, MonitorFont::GlyphCount> masks = [] {
        std::array<QImage, MonitorFont::GlyphCount> made;
        for (int g = 0; g < MonitorFont::GlyphCount; ++g) {
            QImage image(MonitorFont::CellWidth, MonitorFont::CellHeight, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined contents, and the loop below writes inked pixels only, so
            // the background must be cleared first.
            image.fill(Qt::transparent);
            for (int y = 0; y < MonitorFont::CellHeight; ++y)
                for (int x = 0; x < MonitorFont::CellWidth; ++x)
                    if (MonitorFont::Pixel(MonitorFont::FirstCode + g, x, y))
                        image.setPixel(x, y, 0xFFFFFFFFu);
            made[static_cast<size_t>(g)] = image;
        }
        return made;
    }();
    // No range check here: glyph must lie in 0 to GlyphCount - 1, which Draw ensures before it
    // asks for an image.
    return masks[static_cast<size_t>(glyph)];
}

// The glyph in a colour: its pixels in the colour, the rest transparent. The
// monitor uses a handful of colours, so every tinted glyph is made once.
const QImage& TintedGlyph(int glyph, const QColor& colour)
{
    // Entries are never removed, and an unordered_map keeps references to its elements valid when
    // it grows, so the returned reference stays good after later insertions.
    static std::unordered_map<uint64_t, QImage> cache;
    // The colour with its alpha fills the bits above the low 8, which hold the glyph (at most
    // 111). Opaque red 0xFFFF0000 with glyph 33 ('A') gives 0xFFFF000021. The cast comes before
    // the shift because in 32 bits the alpha would be pushed out and colours differing only there
    // would collide.
    const uint64_t key = static_cast<uint64_t>(colour.rgba()) << 8 | static_cast<uint64_t>(glyph);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    // The copy shares its pixels with the mask until the painter writes to it; Qt then detaches
    // it, so the white mask stays unchanged for other colours.
    QImage tinted = GlyphMask(glyph);
    QPainter tint(&tinted);
    // SourceIn keeps the fill colour only where the image already has alpha. With the default mode
    // the fill would cover the transparent pixels too and give a solid block.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), colour);
    // The painter has to let go of the image before it is moved into the cache.
    tint.end();
    return cache.emplace(key, std::move(tinted)).first->second;
}
} // namespace

namespace MonitorFont {
// Works on the parsed bitmaps, not on the images, so it needs neither a painter nor a colour.
bool Pixel(int code, int x, int y)
{
    const int glyph = code - FirstCode;
    // All three values are checked before they index the arrays or shift the mask: code 31 gives
    // glyph -1 and code 144 gives glyph 112, both answered with false.
    if (glyph < 0 || glyph >= GlyphCount || x < 0 || x >= CellWidth || y < 0 || y >= CellHeight)
        return false;
    // Bit 7 is the leftmost column, so x = 0 tests 0x80 and x = 7 tests 0x01.
    return (Bitmaps()[static_cast<size_t>(glyph)][static_cast<size_t>(y)] & (0x80 >> x)) != 0;
}

// Unpacks a value laid out as 0xRRGGBB: 0x4080FF would become red 64, green 128, blue 255. The
// alpha is left at QColor's default, opaque.
QColor CodeColour(int code)
{
    const uint32_t rgb = Chords::MonitorColour(code);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Walks the bytes once and counts cells apart from bytes, since colour codes advance only the
// latter. With maxCells 2, the bytes 'A', 17, 'B' paint A in the given colour and B in that of
// code 17, and return 2. The colour is a by-value parameter, so a switch lasts until the end of
// this call.
int Draw(QPainter& painter, int x, int y, std::string_view bytes, int maxCells, QColor colour)
{
    int cells = 0;
    // Taken as unsigned char because a signed char would make the codes from 0x80 on negative and
    // lose their glyphs.
    for (unsigned char c : bytes) {
        // Must come before the glyph lookup, where a code below 32 would count as a blank cell.
        if (c >= Chords::FirstColourCode && c <= Chords::LastColourCode) {
            colour = CodeColour(c);
            continue;
        }
        // Tested before drawing, so a maxCells of zero or less paints nothing and returns 0.
        if (cells >= maxCells)
            break;
        const int glyph = c - FirstCode;
        // Glyph 0, the space, is left out because it needs no painting. Codes without a glyph fail
        // the same test, yet all of them reach the increment below, which keeps the following
        // characters in their columns. With x = 10 the third cell starts at 10 + 2 * 8 = 26.
        if (glyph > 0 && glyph < GlyphCount)
            painter.drawImage(x + cells * CellWidth, y, TintedGlyph(glyph, colour));
        ++cells;
    }
    return cells;
}
} // namespace MonitorFont
