#pragma once
#include <QRect>
#include <QString>
#include <array>
#include <vector>

#include "views/TInputWindowBase.h"

// The measure ruler above a pane: one row of 13 pixels or two of 26. It
// numbers the measures (every fourth at zoom 2 and below, every even one at
// zoom 3) and names the conductor entries "mark (n/d key)"; its overlay is an
// inverted block over the selection's time range. A label that would run into
// the label drawn before it on the same text row is left out, so at coarse
// zoom or with short measures the texts never stand on top of one another.
class TLocationHeader : public TInputWindowBase {
    Q_OBJECT

public:
    static constexpr int OneRowHeight = 13;
    static constexpr int TwoRowHeight = 26;
    // Pixels kept free between a label and the next one on its text row.
    static constexpr int LabelGap = 2;

    // A label of the last paint: its box in content coordinates (one text row
    // high) and its text.
    struct Label {
        QRect box;
        QString text;
    };

    TLocationHeader(ViewDocument& document, bool twoRows, QWidget* parent = nullptr);

    bool TwoRows() const { return twoRows; }
    // Takes the pane's owner, margin width and zoom (when attached).
    void AdoptFrom(const TInputWindowBase& pane);

    void PaintGrid(QPainter& painter) override;
    void PaintGridLine(QPainter& painter, const Position& position, int32_t x) override;
    void PaintEvents(QPainter& painter) override;

    // The labels the last paint laid out, left to right.
    const std::vector<Label>& Labels() const { return labels; }

private:
    // Lays out a label at left on a text row and draws it when it keeps clear
    // of the row's previous label; false when it was left out.
    bool PlaceLabel(QPainter& painter, int textRow, int left, const QString& text);

    bool twoRows;
    std::vector<Label> labels;
    std::array<int32_t, 2> rowFreeFrom {}; // first content x a new label may take, per text row
    int32_t labelsFrom = INT32_MIN / 2;    // content x from which the current paint draws labels
};
