#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "model/ControlScale.h"

class Event;
class EventList;

// The curve drawn with the mouse in the control pane: one slot per tick of the
// pane's visible width (slot i is the tick origin + i), each a row 0-127 or
// NoPoint. A press fixes the origin and the start; every drag recomputes the
// slots for the shape from the start to the pointer; the release writes the
// points into a track. Rows and slots outside the buffer count as its nearest
// end; a buffer without slots (a pane narrower than its margin) takes nothing.
class ControlCurve {
public:
    static constexpr int8_t NoPoint = -1;
    enum Shape : int32_t { Freehand = 0, Line = 1, RootCurve = 2, Quadratic = 3, Random = 4 };

    // A new buffer of `slots` empty slots (negative counts as 0).
    void Resize(int32_t slots);
    int32_t Slots() const { return static_cast<int32_t>(rows.size()); }
    int8_t RowAt(int32_t slot) const { return rows[static_cast<size_t>(slot)]; }
    const std::vector<int8_t>& Rows() const { return rows; }

    // Empties every slot and starts a drag at `slot` (0 when negative) and `row`
    // whose slots count from the absolute tick `origin`.
    void Press(int64_t origin, int32_t slot, int32_t row);
    // The pointer at `slot` and `row` with the button down: freehand adds the
    // point; the other shapes replace every slot with the shape from the start
    // to the pointer. `interval` (ticks between points) below 1 counts as 1.
    void Drag(int32_t slot, int32_t row, int32_t shape, int32_t interval);
    void Seed(uint32_t seed) { random.seed(seed); }

    int64_t Origin() const { return origin; }
    int32_t StartSlot() const { return startSlot; }
    int32_t StartRow() const { return startRow; }
    int32_t FurthestSlot() const { return furthestSlot; }
    // The last slot a release covers: the larger of the start and the furthest slot.
    int32_t EndSlot() const { return std::max(startSlot, furthestSlot); }
    bool Empty() const;

    // For non-decreasing slots: the row of the latest point at or before each, or NoPoint.
    class Follower {
    public:
        explicit Follower(const ControlCurve& curve) : curve(curve) {}
        int32_t RowAtOrBefore(int64_t slot);

    private:
        const ControlCurve& curve;
        int64_t next = 0;
        int32_t row = NoPoint;
    };

    // The control events a release writes: at every point whose value differs
    // from the previous point's (or the first), (slot, value).
    struct Step {
        int32_t slot;
        uint16_t value;
    };
    std::vector<Step> Steps(const ControlScale& scale) const;

    // Velocity = 127 - row of the latest point at or before each note from the
    // origin to the end slot that `shows` accepts. Returns the notes changed.
    int32_t ApplyVelocities(EventList& list, const std::function<bool(const Event&)>& shows) const;
    // Replaces the events of `control` from the first point to the end slot by
    // the thinned steps (times origin + slot) mixed in at 0:0.
    void ApplyControl(EventList& list, uint8_t control, const ControlScale& scale) const;

private:
    std::vector<int8_t> rows;
    int64_t origin = 0;
    int32_t startSlot = 0;
    int32_t startRow = 0;
    int32_t furthestSlot = 0;
    std::minstd_rand random {std::random_device {}()};
};
