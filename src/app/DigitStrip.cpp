#include "app/DigitStrip.h"

namespace {
const QColor lit(64, 255, 64);
const QColor unlit(0, 56, 0);

// Segment bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
constexpr unsigned char segmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(QPainter& painter, int x, int y, int digit)
{
    // A 9 x 14 figure inside the 11 x 16 cell; segments are 2 pixels thick.
    const int left = x + 1, top = y + 1, width = 9, half = 7;
    const QRect segments[7] = {
        QRect(left + 2, top, width - 4, 2),                   // a
        QRect(left + width - 2, top + 2, 2, half - 3),        // b
        QRect(left + width - 2, top + half + 1, 2, half - 3), // c
        QRect(left + 2, top + 2 * half - 2, width - 4, 2),    // d
        QRect(left, top + half + 1, 2, half - 3),             // e
        QRect(left, top + 2, 2, half - 3),                    // f
        QRect(left + 2, top + half - 1, width - 4, 2),        // g
    };
    unsigned char on = digit >= 0 ? segmentsOf[digit] : 0;
    for (int s = 0; s < 7; ++s)
        painter.fillRect(segments[s], (on >> s) & 1 ? lit : unlit);
}
} // namespace

int DigitStrip::CellWidth(QChar c)
{
    if (c == QLatin1Char(':'))
        return 4;
    if (c == QLatin1Char('/'))
        return 7;
    return 11;
}

int DigitStrip::TextWidth(const QString& text)
{
    int width = 0;
    for (QChar c : text)
        width += CellWidth(c);
    return width;
}

void DigitStrip::Draw(QPainter& painter, int x, int y, const QString& text)
{
    painter.fillRect(QRect(x, y, TextWidth(text), Height), Qt::black);
    for (QChar c : text) {
        if (c.isDigit()) {
            DrawDigit(painter, x, y, c.digitValue());
        } else if (c == QLatin1Char(':')) {
            painter.fillRect(QRect(x + 1, y + 4, 2, 2), lit);
            painter.fillRect(QRect(x + 1, y + 10, 2, 2), lit);
        } else if (c == QLatin1Char('/')) {
            painter.setPen(QPen(lit, 2));
            painter.drawLine(x + 5, y + 2, x + 1, y + 14);
        } else {
            DrawDigit(painter, x, y, -1); // blank: all segments dark
        }
        x += CellWidth(c);
    }
}
