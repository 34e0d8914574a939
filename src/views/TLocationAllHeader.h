#pragma once
#include "views/TLocationHeader.h"

// The two-row ruler of the track list. It is bound to no track, so every
// range made on it is a selection over all tracks (only the range is kept);
// moving that range moves (with Ctrl: copies) the range of every track as one
// whole-song undo step, and an erase drag on it deletes the range of every
// track.
class TLocationAllHeader : public TLocationHeader {
    Q_OBJECT

public:
    explicit TLocationAllHeader(ViewDocument& document, QWidget* parent = nullptr);

    void EndRange(const Position& position, int32_t x, int32_t row) override;
    void MoveSelection(const Position& newStart, int32_t oldFirstRow, int32_t newFirstRow) override;
    // Shows a selection over all tracks; any other selection ends the ruler's own.
    void Notify(int code, int a, int b) override;
    // The range from..to of every track to newStart; copy keeps the originals.
    void MoveAllTracks(const Position& from, const Position& to, const Position& newStart, bool copy);
};
