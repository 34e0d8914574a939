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

void TLocationHeader::AdoptFrom(const TInputWindowBase& pane)
{
    owner = pane.Owner();
    marginWidth = pane.marginWidth;
    zoom = pane.zoom;
    contentWidth = std::max(0, ClientWidth() - marginWidth);
    dirty = true;
}

void TLocationHeader::PaintEvents(QPainter&) {}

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
    const int numberTop = twoRows ? 13 : 0;
    QString number;
    if ((measure % 2 == 0 || zoom > 3) && (measure % 4 == 0 || zoom > 2)) {
        number = QString::number(measure);
        painter.drawText(QPoint(x + 2, numberTop + metrics.ascent()), number);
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
        const int textX = twoRows ? x + 2 : x + metrics.horizontalAdvance(number) + 4;
        painter.drawText(QPoint(textX, metrics.ascent()), text);
    }
    painter.restore();
    if (!twoRows) {
        TInputWindowBase::PaintGridLine(painter, position, x);
    } else if (entryStarts) {
        painter.setPen(QColor(0, 0, 128));
        painter.drawLine(x, 0, x, rowHeight * rowCount);
    }
}
