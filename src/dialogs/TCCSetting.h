#pragma once
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;

// "コントロールウィンドウの設定": the ticks between the points the control pane
// draws for a straight line, a root curve or random steps. OK takes only a
// decimal number of 1 or more; anything else leaves the dialog open with a
// note under the field.
class TCCSetting : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogId = 10029;
    static constexpr int IntervalId = 101;
    struct TData {
        int32_t interval = 48;
    };

    TCCSetting(QWidget* parent, const TData& data);
    const TData& Data() const { return data; }
    void accept() override;

    QLineEdit* IntervalEdit() const { return intervalEdit; }
    QLabel* Problem() const { return problem; }

private:
    TData data;
    QLineEdit* intervalEdit;
    QLabel* problem;
};
