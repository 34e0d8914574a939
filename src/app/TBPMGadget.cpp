/*
 * Shows the tempo as three digits, asking its source again on played-events and song notifications
 * and repainting only when the text differs.
 */
#include "app/TBPMGadget.h"

#include <QPainter>

#include "app/DigitStrip.h"

TBPMGadget::TBPMGadget(TempoSource source, QWidget* parent) : QWidget(parent), source(std::move(source))
{
    Refresh();
    // The size is that of three digits plus a 2 pixel margin on each side, matching the (2, 2)
    // drawing offset.
    setFixedSize(sizeHint());
    Attach();
}

TBPMGadget::~TBPMGadget() { Detach(); }

QSize TBPMGadget::sizeHint() const
{
    return QSize(DigitStrip::TextWidth(QStringLiteral("000")) + 4, DigitStrip::Height + 4);
}

void TBPMGadget::Notify(int code, int, int)
{
    if (code == Notification::Played || code == Notification::Song)
        Refresh();
}

void TBPMGadget::Refresh()
{
    // Without a source the text is "000".
    QString now = QString::asprintf("%03d", source ? source() : 0);
    if (now != text) {
        text = now;
        update();
    }
}

void TBPMGadget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    DigitStrip::Draw(painter, 2, 2, text);
}
