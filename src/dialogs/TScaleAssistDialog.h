#pragma once
#include <QDialog>
#include <cstdint>

class QListWidget;
class QRadioButton;

// "コード／スケールアシスト" (dialog 10018): how the piano roll colours its
// rows: black and white keys, the scale of a key, or the tones of a chord.
// Choosing a key selects "Scale", choosing a root or a chord selects "Chord";
// OK returns the mode of the set radio button and the three list choices.
class TScaleAssistDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogId = 10018;
    static constexpr int BlackWhiteId = 101;
    static constexpr int ScaleId = 103;
    static constexpr int KeyListId = 104;
    static constexpr int ChordId = 105;
    static constexpr int ChordListId = 106;
    static constexpr int RootListId = 107;

    struct TData {
        int32_t mode = 2; // 0 chord, 1 scale, 2 black and white
        int32_t scaleKey = 0;
        int32_t chordRoot = 0;
        int32_t chordType = 0;
    };

    TScaleAssistDialog(QWidget* parent, const TData& data);
    const TData& Data() const { return data; }
    void accept() override;

    QRadioButton* ModeButton(int32_t mode) const;
    QListWidget* KeyList() const { return keyList; }
    QListWidget* RootList() const { return rootList; }
    QListWidget* ChordList() const { return chordList; }

private:
    TData data;
    QRadioButton* blackWhite;
    QRadioButton* scale;
    QRadioButton* chord;
    QListWidget* keyList;
    QListWidget* rootList;
    QListWidget* chordList;
};
