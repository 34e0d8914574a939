#pragma once
#include "views/TInputWindowBase.h"

// The measure ruler above a pane: one row of 13 pixels or two of 26. It
// numbers the measures (every fourth at zoom 2 and below, every even one at
// zoom 3) and names the conductor entries "mark (n/d key)"; its overlay is an
// inverted block over the selection's time range.
class TLocationHeader : public TInputWindowBase {
    Q_OBJECT

public:
    static constexpr int OneRowHeight = 13;
    static constexpr int TwoRowHeight = 26;

    TLocationHeader(ViewDocument& document, bool twoRows, QWidget* parent = nullptr);

    bool TwoRows() const { return twoRows; }
    // Takes the pane's owner, margin width and zoom (when attached).
    void AdoptFrom(const TInputWindowBase& pane);

    void PaintGridLine(QPainter& painter, const Position& position, int32_t x) override;
    void PaintEvents(QPainter& painter) override;

private:
    bool twoRows;
};
