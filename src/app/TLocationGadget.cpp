/*
 * Shows measure and tick as digits, fetching them from its source when the play position, current
 * position or song changes, and repainting only when the text differs.
 */
#include "app/TLocationGadget.h"

#include <QPainter>

#include "app/DigitStrip.h"

TLocationGadget::TLocationGadget(PositionSource source, QWidget* parent) : QWidget(parent), source(std::move(source))
{
    Refresh();
    setFixedSize(sizeHint());
    Attach();
}

TLocationGadget::~TLocationGadget() { Detach(); }

QSize TLocationGadget::sizeHint() const
{
    return QSize(DigitStrip::TextWidth(QStringLiteral("0000:0000")) + 4, DigitStrip::Height + 4);
}

void TLocationGadget::Notify(int code, int, int)
{
    if (code == Notification::PlayPosition || code == Notification::Song || code == Notification::CurrentPosition)
        Refresh();
}

void TLocationGadget::Refresh()
{
    // The zeros stand when there is no source, giving "0000:0000".
    int measure = 0, tick = 0;
    if (source)
        source(measure, tick);
    // Measure 12, tick 96 becomes "0012:0096"; the padding keeps the colon in place.
    QString now = QString::asprintf("%04d:%04d", measure, tick);
    if (now != text) {
        text = now;
        update();
    }
}

void TLocationGadget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    DigitStrip::Draw(painter, 2, 2, text);
}
