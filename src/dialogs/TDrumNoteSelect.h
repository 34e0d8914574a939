#pragma once
#include <QDialog>
#include <QString>
#include <vector>

class QListWidget;

// "ドラムセットアップテンプレート": a multiple-choice list of drum notes for the
// event list's drum parameter template. The caller fills the lines (one per
// note number, empty for unnamed notes) and reads the chosen note numbers.
class TDrumNoteSelect : public QDialog {
    Q_OBJECT
public:
    TDrumNoteSelect(QWidget* parent, const std::vector<QString>& lines);
    // The chosen lines, in list order.
    std::vector<int> Chosen() const;
    QListWidget* List() const { return list; }

private:
    QListWidget* list;
};
