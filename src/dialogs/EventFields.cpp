/*
 * Supplies the event dialogs with common widgets and with the reading and checking of typed text.
 * Digits limits what can be typed, and LeadingNumber later turns that text into a number which the
 * dialog clamps to its own range.
 */
#include "dialogs/EventFields.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "base/TextCodec.h"
#include "model/TimeSignatureList.h"

namespace EventFields {
QFont DialogFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLineEdit* AddLocation(QWidget* owner, QBoxLayout* into, const Position& position)
{
    auto* group = new QGroupBox(QCoreApplication::translate("EventFields", "Location"), owner);
    auto* layout = new QHBoxLayout(group);
    auto* edit = new QLineEdit(QString::fromStdString(TimeSignatureList::FormatPosition(position)), group);
    edit->setReadOnly(true);
    layout->addWidget(edit);
    into->addWidget(group);
    return edit;
}

QValidator* Digits(QWidget* owner, bool allowMinus)
{
    // The pattern also accepts an empty field or a lone minus sign; LeadingNumber reads both as 0.
    return new QRegularExpressionValidator(
        QRegularExpression(allowMinus ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")), owner);
}

int64_t LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    // Stops at the first non-digit, so "-12abc" gives -12. Capping at 2^40 on each round keeps the
    // next multiplication by ten within 64 bits.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'), int64_t {1} << 40);
    return negative ? -value : value;
}

QString FirstUnencodable(const QString& text)
{
    // Goes by whole code points, so a surrogate pair is tested as one character.
    for (char32_t ch : text.toUcs4()) {
        // A real question mark has to be skipped, since "?" is also the result that marks a failed
        // conversion below.
        if (ch == U'?')
            continue;
        const QString one = QString::fromUcs4(&ch, 1);
        if (TextCodec::Utf8ToCp932(one.toStdString()) == "?")
            return one;
    }
    return QString();
}
} // namespace EventFields
