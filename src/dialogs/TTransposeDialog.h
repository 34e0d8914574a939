#pragma once
#include <QDialog>
#include <cstdint>

class QListWidget;

// "トランスポーズ": one list of the 25 intervals from -12 to +12 semitones.
// Opens on the entry of the semitones passed in; OK returns the chosen one.
class TTransposeDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        int32_t semitones = 0; // -12..+12
    };
    static constexpr int32_t Range = 12;
    static constexpr int32_t EntryCount = 2 * Range + 1;

    TTransposeDialog(QWidget* parent, const TData& data);
    const TData& Data() const { return data; }
    void accept() override;

    // The list's line for a semitone count in -12..+12 (translated).
    static QString EntryText(int32_t semitones);

    QListWidget* List() const { return list; }

private:
    TData data;
    QListWidget* list;
};
