#pragma once
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "歌詞表示開始": the lyric page of an EVENT_WRD_PAGE (display range, the text
// colours before and after the wipe, centring and the lyric lines). The block
// is read within its length: a short block keeps the defaults for what it
// lacks, a text without its NUL ends with the block. OK refuses, with a
// message and the dialog left open, text with no Shift-JIS form.
class TLyricPageDialog : public QDialog {
    Q_OBJECT
public:
    // left, top, right, bottom, colour before, colour after.
    static constexpr std::array<int16_t, 6> Defaults {0, 0, 639, 479, 1, 7};
    static constexpr size_t TextOffset = 64;

    using Warning = std::function<void(QWidget* parent, const QString& message)>;

    TLyricPageDialog(QWidget* parent, std::span<const uint8_t> block);
    void SetWarning(Warning warning) { warn = std::move(warning); }
    void accept() override;
    // The data block OK made: the six numbers, centring at 12, zero bytes
    // 16-63, the text (lines joined by CR LF) at 64 with its NUL.
    const std::vector<uint8_t>& Block() const { return block; }

    QLineEdit* NumberEdit(int i) const { return numberEdits[static_cast<size_t>(i)]; }
    QCheckBox* CentringBox() const { return centring; }
    QPlainTextEdit* TextEdit() const { return textEdit; }

private:
    std::vector<uint8_t> block;
    Warning warn;
    std::array<QLineEdit*, 6> numberEdits {};
    QCheckBox* centring = nullptr;
    QPlainTextEdit* textEdit = nullptr;
};
