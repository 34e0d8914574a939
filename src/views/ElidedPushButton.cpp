#include "views/ElidedPushButton.h"

#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

ElidedPushButton::ElidedPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

int ElidedPushButton::LabelWidth() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

QString ElidedPushButton::ShownText() const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int width = LabelWidth();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // The Japanese fonts draw the ellipsis character full width; three
    // periods then leave more of the caption to read.
    const QString character(QChar(0x2026));
    const QString periods = QStringLiteral("...");
    const QString ellipsis
        = metrics.horizontalAdvance(character) <= metrics.horizontalAdvance(periods) ? character : periods;
    int kept = 0;
    while (kept < whole.size() && metrics.horizontalAdvance(whole.left(kept + 1) + ellipsis) <= width)
        ++kept;
    return whole.left(kept) + ellipsis;
}

bool ElidedPushButton::event(QEvent* event)
{
    // A tooltip of its own wins; a caption that fits has none (the event is left ignored).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && Elided()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), text(), this, rect());
        return true;
    }
    return QPushButton::event(event);
}

void ElidedPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
