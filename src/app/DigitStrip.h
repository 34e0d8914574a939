#pragma once
#include <QPainter>
#include <QString>

// The tool bar's digit strip: 16-pixel-high cells drawn like a segment display.
// '/' is 7 pixels wide, ':' 4, the digits and the blank 11.
namespace DigitStrip {
constexpr int Height = 16;
int CellWidth(QChar c);
int TextWidth(const QString& text);
// Draws the text with its top left corner at (x, y) over a black background.
void Draw(QPainter& painter, int x, int y, const QString& text);
} // namespace DigitStrip
