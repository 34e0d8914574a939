/*
 * Turns a mouse drag into one row per tick slot and writes the result into an event list. Press
 * empties the slots and fixes the origin, Drag fills them for the chosen shape, and on release
 * either ApplyVelocities or ApplyControl reads them back. Both writers hold the list's lock and
 * walk its events in time order with a Follower, which extends each drawn point to the slots after
 * it. Resize must supply slots before a drag can draw.
 */
#include "model/ControlCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/AutoLock.h"
#include "model/Event.h"
#include "model/EventList.h"
#include "model/ListOperations.h"

void ControlCurve::Resize(int32_t slots)
{
    rows.assign(static_cast<size_t>(std::max(0, slots)), NoPoint);
    startSlot = startRow = furthestSlot = 0;
}

void ControlCurve::Press(int64_t at, int32_t slot, int32_t row)
{
    std::fill(rows.begin(), rows.end(), NoPoint);
    origin = at;
    startSlot = Slots() > 0 ? std::clamp(slot, 0, Slots() - 1) : 0;
    startRow = std::clamp(row, 0, 127);
    // Until a drag reaches beyond it, the start slot alone decides EndSlot.
    furthestSlot = 0;
}

bool ControlCurve::Empty() const
{
    return std::all_of(rows.begin(), rows.end(), [](int8_t row) { return row == NoPoint; });
}

void ControlCurve::Drag(int32_t slot, int32_t row, int32_t shape, int32_t interval)
{
    if (rows.empty())
        return;
    const int32_t e = std::clamp(slot, 0, Slots() - 1);
    row = std::clamp(row, 0, 127);
    // The ends are swapped for a leftward drag so that L never exceeds R and the shapes can count
    // k upwards from L.
    const bool leftwards = e < startSlot;
    const int32_t L = leftwards ? e : startSlot;
    const int32_t R = leftwards ? startSlot : e;
    const int32_t yL = leftwards ? row : startRow;
    const int32_t yR = leftwards ? startRow : row;
    const int64_t l = R - L;
    const int32_t v = std::abs(yR - yL);
    const int64_t step = std::max(1, interval);
    // Filling by bytes works because a slot is one byte and NoPoint, -1, has all its bits set.
    auto clear = [this] { std::memset(rows.data(), NoPoint, rows.size()); };
    // The points at L + k for k a multiple of the interval, and (unless `last` is false) at R.
    auto place = [&](bool last, auto rowAt) {
        for (int64_t k = 0; k <= l; k += step)
            rows[static_cast<size_t>(L + k)] = static_cast<int8_t>(std::clamp(rowAt(k), 0, 127));
        // The end gets its point even off the interval grid: from slot 10 to 14 with interval 3,
        // points fall on 10, 13 and 14.
        if (last)
            rows[static_cast<size_t>(R)] = static_cast<int8_t>(std::clamp(rowAt(l), 0, 127));
    };
    switch (shape) {
    case Freehand:
        rows[static_cast<size_t>(e)] = static_cast<int8_t>(row);
        break;
    // A line from slot 10, row 100 to slot 14, row 60 has row 100 + 2 * -40 / 4 = 80 at slot 12.
    // The length check avoids dividing by zero, so returning to the start slot leaves the curve
    // empty.
    case Line:
        clear();
        if (l > 0)
            place(true, [&](int64_t k) { return static_cast<int32_t>(k * (yR - yL) / l + yL); });
        break;
    case RootCurve:
        clear();
        // Drawn rightwards the curve lies above the straight line, drawn leftwards below it.
        if (v > 0 && l > 0) {
            const double length = static_cast<double>(l);
            // These are quarter circles: rising goes from 0 to 1 across the drag and falling from
            // 1 to 0. From row 100 to row 50 over 5 slots, k = 2 gives rising 0.8 and row 60,
            // where a straight line would give 80.
            place(true, [&](int64_t k) {
                const double rising = std::sqrt(length * length - double(l - k) * double(l - k)) / length;
                const double falling = std::sqrt(length * length - double(k) * double(k)) / length;
                double y;
                if (!leftwards)
                    y = yR < yL ? yL - v * rising : yR - v * falling;
                else
                    y = yL < yR ? yL + v * rising : yR + v * falling;
                return static_cast<int32_t>(y);
            });
        }
        break;
    case Random:
        clear();
        // The modulus v + 1 includes both end rows. New rows are drawn on every drag, and R gets a
        // point only if it lies on the interval grid.
        place(false, [&](int64_t) { return std::min(yL, yR) + static_cast<int32_t>(random() % (v + 1)); });
        break;
    default: // the quadratic shape draws nothing
        break;
    }
    // This never shrinks during a press: after dragging to slot 30 and back to 20, a release still
    // covers up to slot 30, with the last drawn row held.
    furthestSlot = std::max(furthestSlot, e);
}

int32_t ControlCurve::Follower::RowAtOrBefore(int64_t slot)
{
    // The scan resumes where the last call stopped, so a whole pass reads each slot at most once.
    // A slot beyond the buffer gets the last point's row.
    const int64_t last = std::min<int64_t>(slot, curve.Slots() - 1);
    for (; next <= last; ++next)
        if (const int8_t at = curve.rows[static_cast<size_t>(next)]; at != NoPoint)
            row = at;
    return row;
}

std::vector<ControlCurve::Step> ControlCurve::Steps(const ControlScale& scale) const
{
    std::vector<Step> steps;
    if (!scale.Drawable())
        return steps;
    const int32_t end = std::min(EndSlot(), Slots() - 1);
    bool any = false;
    uint16_t previous = 0;
    for (int32_t i = 0; i <= end; ++i) {
        const int8_t row = rows[static_cast<size_t>(i)];
        if (row == NoPoint)
            continue;
        const uint16_t value = scale.ValueOfRow(row);
        // Values are compared rather than rows, since two rows may share a value. The any flag
        // lets a first point through even when its value is 0, the initial previous.
        if (!any || value != previous)
            steps.push_back({i, value});
        any = true;
        previous = value;
    }
    return steps;
}

int32_t ControlCurve::ApplyVelocities(EventList& list, const std::function<bool(const Event&)>& shows) const
{
    AutoLock lock(list.Lock());
    Follower follower(*this);
    int32_t changed = 0;
    const int64_t end = EndSlot();
    for (int32_t i = list.FirstIndexAtOrAfter(origin); i < list.Count(); ++i) {
        Event* event = list.At(i);
        if (!event)
            continue;
        const int64_t t = static_cast<int64_t>(event->time) - origin;
        // Stopping here relies on the list being ordered by time.
        if (t > end)
            break;
        const int32_t row = follower.RowAtOrBefore(t);
        if (event->kind > 127 || row == NoPoint || (shows && !shows(*event)))
            continue;
        // Row 0 gives velocity 127 and row 27 gives 100.
        event->value = static_cast<uint16_t>(127 - row);
        ++changed;
    }
    list.Normalize();
    return changed;
}

// One pass over the track: the covered events of the control are dropped and
// the steps go in as MergeClip at 0:0 puts them (after existing events of the
// same time), so the list is rebuilt and normalized once.
void ControlCurve::ApplyControl(EventList& list, uint8_t control, const ControlScale& scale) const
{
    if (!scale.Drawable())
        return; // no value stands for a row: nothing to replace the events with
    AutoLock lock(list.Lock());
    const std::vector<Step> steps = Steps(scale);
    std::vector<std::unique_ptr<Event>> existing = TakeAllEvents(list);
    // The end event is held apart so that it can go back last, after every new step.
    std::unique_ptr<Event> end = TakeEnd(existing);
    std::vector<std::unique_ptr<Event>> merged;
    merged.reserve(existing.size() + steps.size() + 1);
    size_t next = 0;
    EventBatch batch; // takes the pool's blocks a run at a time
    // Emits the pending steps strictly earlier than time. A step at tick 480 therefore waits until
    // an existing event at 480 has been added, and follows it.
    auto stepsBefore = [&](int64_t time) {
        for (; next < steps.size() && origin + steps[next].slot < time; ++next)
            merged.emplace_back(
                batch.Make(EVENT_CC, control, static_cast<uint32_t>(origin + steps[next].slot), 0, steps[next].value));
    };
    Follower follower(*this);
    const int64_t last = EndSlot();
    for (std::unique_ptr<Event>& event : existing) {
        stepsBefore(event->time);
        const int64_t t = static_cast<int64_t>(event->time) - origin;
        // Events of this control before the first drawn point are kept, because the follower has
        // no row for them yet.
        const bool covered = event->kind == EVENT_CC && event->number == control && t >= 0 && t <= last
            && follower.RowAtOrBefore(t) != NoPoint;
        if (!covered)
            merged.push_back(std::move(event));
    }
    // The largest possible time flushes the steps that lie after the last existing event.
    stepsBefore(std::numeric_limits<int64_t>::max());
    if (end) {
        // The end moves only later: with the end at 960 and the last step at 1000 it becomes 1000,
        // while an end at 2000 stays.
        if (!steps.empty())
            end->time = std::max<uint32_t>(end->time, static_cast<uint32_t>(origin + steps.back().slot));
        merged.push_back(std::move(end));
    }
    AppendAllEvents(list, merged);
}
