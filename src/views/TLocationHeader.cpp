/*
 * Draws the measure ruler by reusing the base class's grid walk. PaintGrid resets the label
 * records and starts the walk, PaintGridLine turns a measure start into a number and an entry
 * text, and PlaceLabel decides whether each text fits. The fitting relies on labels arriving from
 * left to right, because only the end of the last label is remembered per text row.
 */
#include "views/TLocationHeader.h"

#include <QPainter>

#include "base/TextCodec.h"
#include "model/VDLFile.h"

TLocationHeader::TLocationHeader(ViewDocument& document, bool twoRows, QWidget* parent)
    : TInputWindowBase(document, nullptr, parent, false), twoRows(twoRows)
{
    rowHeight = twoRows ? TwoRowHeight : OneRowHeight;
    rowCount = 1;
    rulerMode = true;
    invertOverlay = true;
    resize(width(), rowHeight);
    setFocusPolicy(Qt::NoFocus);
}

// Only copies settings and marks the picture dirty; the content width comes from the ruler's own
// client width and stops at 0 when the margin is wider.
void TLocationHeader::AdoptFrom(const TInputWindowBase& pane)
{
    owner = pane.Owner();
    marginWidth = pane.marginWidth;
    zoom = pane.zoom;
    contentWidth = std::max(0, ClientWidth() - marginWidth);
    dirty = true;
}

void TLocationHeader::PaintEvents(QPainter&) {}

void TLocationHeader::PaintGrid(QPainter& painter)
{
    labels.clear();
    // The lowest value lets the first label of a row stand at any x, even a negative one.
    rowFreeFrom.fill(INT32_MIN);
    // Which labels stay depends on the ones left of them, so the walk always
    // starts at the left edge, whatever strip is exposed; only the labels
    // that reach the exposed strip are drawn.
    const int32_t drawFrom = exposedLeft;
    exposedLeft = INT32_MIN / 2;
    labelsFrom = drawFrom;
    TInputWindowBase::PaintGrid(painter);
    exposedLeft = drawFrom;
}

bool TLocationHeader::PlaceLabel(QPainter& painter, int textRow, int left, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    int32_t& freeFrom = rowFreeFrom[static_cast<size_t>(textRow)];
    // With a gap of 2, a label at 10 that is 30 wide frees the row from 42: a label at 41 is
    // dropped, one at 42 stays.
    if (left < freeFrom)
        return false;
    freeFrom = left + width + LabelGap;
    const QRect box(left, textRow * OneRowHeight, width, OneRowHeight);
    labels.push_back({box, text});
    // A label left of the exposed strip is still recorded and still takes up room; just its
    // drawing is skipped.
    if (box.right() >= labelsFrom)
        painter.drawText(QPoint(left, box.top() + metrics.ascent()), text);
    return true;
}

void TLocationHeader::PaintGridLine(QPainter& painter, const Position& position, int32_t x)
{
    if (position.tick != 0)
        return;
    const int measure = position.measure;
    painter.save();
    painter.setFont(paneFont);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColor(192, 192, 192));
    painter.setPen(Qt::black);
    const QFontMetrics metrics(paneFont);
    // A two-row ruler numbers the measures on its lower text row and names the
    // entries on the upper one; a one-row ruler has both on its only row.
    const int numberRow = twoRows ? 1 : 0;
    QString number;
    if ((measure % 2 == 0 || zoom > 3) && (measure % 4 == 0 || zoom > 2)) {
        number = QString::number(measure);
        PlaceLabel(painter, numberRow, x + 2, number);
    }
    const TimeSignatureList& conductor = *Conductor();
    const int32_t entryIndex = EntryStartingAt(static_cast<uint32_t>(measure));
    const bool entryStarts = entryIndex >= 0;
    if (entryStarts) {
        const TimeSignature& entry = conductor[entryIndex];
        const QString text = tr("%1 (%2/%3 %4)")
                                 .arg(QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(entry.Mark()))))
                                 .arg(entry.numerator)
                                 .arg(entry.denominator)
                                 .arg(QString::fromLatin1(KeyName(entry.key)));
        // On one row the text starts exactly where PlaceLabel allows it: with x 100 and a number
        // 12 wide, the number stands at 102 and frees the row from 116, which is 100 + 12 + 4. An
        // unnumbered measure has an empty number of width 0.
        const int textX = twoRows ? x + 2 : x + metrics.horizontalAdvance(number) + 4;
        PlaceLabel(painter, 0, textX, text);
    }
    painter.restore();
    if (!twoRows) {
        TInputWindowBase::PaintGridLine(painter, position, x);
    } else if (entryStarts) {
        painter.setPen(QColor(0, 0, 128));
        painter.drawLine(x, 0, x, rowHeight * rowCount);
    }
}
