#pragma once
#include <QColor>
#include <string_view>

class QPainter;

// The play monitor's own 8 x 8-pixel font: 112 glyphs for the codes 32-143
// (code 32 + n is glyph n). 32-126 are the printable ASCII characters; 0x80
// sharp, 0x81 flat, 0x82 triangle (major seventh), 0x83 a two-digit 11, 0x84 a
// two-digit 13; 0x85-0x8F natural, degree, half-diminished and a few marks.
// Codes 16-31 in a text draw nothing and switch the colour of what follows.
namespace MonitorFont {
constexpr int CellWidth = 8;
constexpr int CellHeight = 8;
constexpr int FirstCode = 32;
constexpr int GlyphCount = 112;

// True when pixel (x, y) of the glyph of `code` is inked; false for codes
// without a glyph and for coordinates outside the cell.
bool Pixel(int code, int x, int y);

// The colour of code 16-31 (16 white, 17 blue, ...).
QColor CodeColour(int code);

// Draws bytes from (x, y) (the top left of the first cell), at most maxCells
// cells, starting in `colour`. Colour codes take no cell; bytes without a
// glyph take a blank cell. Returns the number of cells used.
int Draw(QPainter& painter, int x, int y, std::string_view bytes, int maxCells, QColor colour);
} // namespace MonitorFont
