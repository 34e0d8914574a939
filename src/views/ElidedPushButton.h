#pragma once
#include <QPushButton>

// A push button of a fixed size whose caption may be wider than the button:
// the caption is shown shortened with an ellipsis at its end, and the button's
// tooltip then shows it whole. text() stays the whole caption.
class ElidedPushButton : public QPushButton {
    Q_OBJECT

public:
    explicit ElidedPushButton(const QString& text, QWidget* parent = nullptr);

    // The caption as painted: the whole text when it fits the button's label
    // area, else as much of its start as fits with an ellipsis ("\u2026", or
    // "..." where the font draws that narrower).
    QString ShownText() const;
    bool Elided() const { return ShownText() != text(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int LabelWidth() const;
};
