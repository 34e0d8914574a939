#include "model/QuantizeOperation.h"
#include "base/AutoLock.h"
#include "model/ListOperations.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace {
// Tick of the start of each measure, taken from the conductor once per
// measure: a position's tick count is the start of its measure plus its tick,
// so the per-event conversions need no walk over the measures.
class MeasureStarts {
public:
    explicit MeasureStarts(const TimeSignatureList& conductor) : conductor(conductor) {}

    int64_t Start(uint32_t measure)
    {
        if (measure >= starts.size())
            starts.resize(std::min<size_t>(TimeSignatureList::LastMeasure + 1u, measure * 2u + 64u), Unknown);
        int64_t& start = starts[measure];
        if (start == Unknown)
            start = conductor.PositionToTicks(Position(static_cast<uint16_t>(measure), 0));
        return start;
    }
    int64_t Ticks(const Position& position) { return Start(position.measure) + position.tick; }
    uint32_t Time(const Position& position)
    {
        return static_cast<uint32_t>(std::clamp<int64_t>(Ticks(position), 0, UINT32_MAX));
    }
    // The position of ticks, searched from a measure that starts at or before them.
    Position PositionOf(int64_t ticks, uint32_t fromMeasure)
    {
        uint32_t measure = fromMeasure;
        while (measure < TimeSignatureList::LastMeasure && Start(measure + 1) <= ticks)
            ++measure;
        const int64_t tick = std::clamp<int64_t>(ticks - Start(measure), INT32_MIN, INT32_MAX);
        return Position(static_cast<uint16_t>(measure), static_cast<int32_t>(tick));
    }

private:
    static constexpr int64_t Unknown = INT64_MIN;
    const TimeSignatureList& conductor;
    std::vector<int64_t> starts;
};

struct MovedEvent {
    std::unique_ptr<Event> event;
    uint32_t time; // the quantized time
};
} // namespace

void Quantize(EventList& list, const SelectionMask* mask, int32_t grid, int32_t strength, bool adjustGate)
{
    if (!IsQuantizeStrength(strength))
        throw std::invalid_argument("quantize strength outside 0-100: " + std::to_string(strength));
    VDLFile* song = list.Song();
    if (!song)
        throw std::logic_error("Quantize needs an event list that belongs to a song");
    AutoLock lock(list.Lock());
    AutoLock conductorLock(song->conductor);
    const TimeSignatureList& conductor = song->conductor;
    MeasureStarts measures(conductor);

    std::vector<std::unique_ptr<Event>> events = TakeAllEvents(list);
    std::vector<std::unique_ptr<Event>> staying;
    std::vector<MovedEvent> moved;
    staying.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        std::unique_ptr<Event>& event = events[i];
        const bool movable = IsNoteKind(event->kind) || event->kind == EVENT_REST;
        if (!movable || !IsSelected(mask, static_cast<int32_t>(i))) {
            staying.push_back(std::move(event));
            continue;
        }
        const uint32_t oldTime = event->time;
        const Position target = conductor.QuantizePosition(event->GetPosition(), grid, strength);
        const uint32_t newTime = measures.Time(target);
        if (adjustGate) {
            const Position oldEnd = measures.PositionOf(static_cast<int64_t>(oldTime) + event->gate, event->measure);
            const int64_t newEnd = measures.Ticks(conductor.QuantizePosition(oldEnd, grid, strength));
            event->gate = static_cast<uint16_t>(std::clamp<int64_t>(newEnd - newTime, 0, UINT16_MAX));
        }
        event->time = newTime;
        moved.push_back({std::move(event), newTime});
    }
    events.clear();

    // The ordered insert treats only the list's last event as its EVENT_END;
    // once the moved events are out, that is the last staying event.
    Event* end = !staying.empty() && staying.back()->kind == EVENT_END ? staying.back().get() : nullptr;
    const size_t ordinaryStaying = staying.size() - (end ? 1 : 0);

    // Replay the inserts' effect on the EVENT_END: an insert reaches it when no
    // other event in the list is later than the new time.
    bool anyOrdinary = ordinaryStaying > 0;
    uint32_t latest = anyOrdinary ? staying[ordinaryStaying - 1]->time : 0;
    for (const MovedEvent& m : moved) {
        if (!anyOrdinary || m.time >= latest) {
            if (end)
                end->time = m.time;
            latest = m.time;
        }
        anyOrdinary = true;
    }

    // Each insert goes after everything at or before its time, so the final
    // order is the staying events merged with the moved ones sorted stably by
    // time, staying events first at equal times.
    std::stable_sort(
        moved.begin(), moved.end(), [](const MovedEvent& a, const MovedEvent& b) { return a.time < b.time; });
    std::vector<std::unique_ptr<Event>> result;
    result.reserve(staying.size() + moved.size());
    size_t s = 0;
    for (MovedEvent& m : moved) {
        while (s < ordinaryStaying && staying[s]->time <= m.time)
            result.push_back(std::move(staying[s++]));
        result.push_back(std::move(m.event));
    }
    while (s < staying.size())
        result.push_back(std::move(staying[s++]));
    AppendAllEvents(list, result);
}
