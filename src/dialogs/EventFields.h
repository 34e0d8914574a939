#pragma once
#include <QFont>
#include <QString>
#include <cstdint>

#include "model/Position.h"

class QBoxLayout;
class QLineEdit;
class QValidator;
class QWidget;

// Pieces shared by the event edit dialogs.
namespace EventFields {
inline constexpr int64_t MaxGate = 65535; // what an event's gate can carry

// "ＭＳ Ｐゴシック" 9 points (a proportional Japanese face where it is missing).
QFont DialogFont();
// Group "Location" with a read-only edit showing the position ("%4d:%04d").
QLineEdit* AddLocation(QWidget* owner, QBoxLayout* into, const Position& position);
// Digits only; with allowMinus also a leading minus sign.
QValidator* Digits(QWidget* owner, bool allowMinus = false);
// The decimal number at the start of text (blanks skipped, an optional minus
// sign); 0 when the text does not start with one. Large numbers saturate.
int64_t LeadingNumber(const QString& text);
// The first character of text without a Shift-JIS form ("?" itself has one),
// or an empty string when every character has one.
QString FirstUnencodable(const QString& text);
} // namespace EventFields
