#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/Position.h"

class QLineEdit;

// "Text", "Lyrics" or "Exclusive": the text of a text or lyric event, or the
// template text of an exclusive message. A text event keeps its position (the
// field is disabled). OK refuses, with a message and the dialog left open, a
// text holding characters that have no Shift-JIS form and an exclusive text
// that does not compile; an exclusive message is compiled whole, however long.
class TTextDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        Position position;
        uint8_t kind = 0;          // EVENT_TEXT, EVENT_LYRIC or EVENT_EXCLUSIVE
        std::vector<uint8_t> data; // the data block (texts: Shift-JIS with a NUL)
    };
    static constexpr int TextLimit = 32768; // characters of a typed text

    // Shows a refusal; tests replace the message box.
    using Warning = std::function<void(QWidget* parent, const QString& message)>;

    TTextDialog(QWidget* parent, const TData& data);
    const TData& Data() const { return data; }
    void SetWarning(Warning warning) { warn = std::move(warning); }
    void accept() override;

    // The text a data block holds: up to its NUL or its end, whichever comes first.
    static QString BlockText(const std::vector<uint8_t>& block);

    QLineEdit* TextEdit() const { return textEdit; }
    QLineEdit* LocationEdit() const { return locationEdit; }

private:
    bool AcceptText();
    bool AcceptExclusive();

    TData data;
    Warning warn;
    QLineEdit* locationEdit;
    QLineEdit* textEdit;
};
