#include "model/LumpChange.h"
#include "base/AutoLock.h"
#include "model/EventList.h"
#include "model/LumpChangeControlTable.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The changed amount, truncated toward zero and brought into the 32-bit range
// (a huge factor or a NaN must not make the conversion undefined).
int64_t Apply(int64_t amount, LumpOperation operation, double x)
{
    double result = x;
    if (operation == LumpOperation::Add)
        result = static_cast<double>(amount) + x;
    else if (operation == LumpOperation::Multiply)
        result = static_cast<double>(amount) * x;
    if (std::isnan(result))
        return 0;
    result = std::trunc(result);
    return static_cast<int64_t>(std::clamp(result, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

uint16_t ToField(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, UINT16_MAX)); }

// x -> clamp(x + shift, low, high): the combined effect of the SetStep calls
// made so far on the events after the current one. Each SetStep adds a delta
// clamped to the tick range, and clamped shifts compose into one clamped shift.
struct ClampedShift {
    int64_t shift = 0;
    int64_t low = 0;
    int64_t high = UINT32_MAX;

    uint32_t operator()(uint32_t time) const
    {
        return static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(time) + shift, low, high));
    }
    void Then(int64_t delta)
    {
        shift += delta;
        low = std::clamp<int64_t>(low + delta, 0, UINT32_MAX);
        high = std::clamp<int64_t>(high + delta, 0, UINT32_MAX);
    }
};

// Steps: changing the step of event i moves every later event by the same
// amount, which leaves the later steps as they were. So all steps can be
// taken from the original times, and the times rebuilt in one pass.
void ChangeSteps(EventList& list, const SelectionMask* mask, LumpOperation operation, double x)
{
    const int32_t count = list.Count();
    ClampedShift moved;
    for (int32_t i = 0; i < count; ++i) {
        Event* event = list.Get(i);
        const uint32_t time = moved(event->time);
        event->time = time;
        if (i + 1 >= count || !IsSelected(mask, i))
            continue;
        const int64_t oldStep = static_cast<int64_t>(moved(list.Get(i + 1)->time)) - time;
        const int64_t step = std::max<int64_t>(Apply(oldStep, operation, x), 0);
        moved.Then(step - oldStep);
    }
}
} // namespace

void LumpChange(EventList& list, const SelectionMask* mask, LumpParameter parameter, LumpOperation operation, double x,
    const LumpChangeControlTable* controls)
{
    AutoLock lock(list.Lock());
    if (parameter == LumpParameter::Step) {
        ChangeSteps(list, mask, operation, x);
        list.Normalize();
        return;
    }
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (!IsSelected(mask, i))
            continue;
        Event* event = list.Get(i);
        if (!event || event->kind == EVENT_END)
            continue;
        switch (parameter) {
        case LumpParameter::Value: {
            int64_t lower = 0;
            int64_t upper = 127;
            int64_t offset = 0;
            if (event->kind == EVENT_CC && controls) {
                const LumpChangeControlRange& range = controls->controls[event->number];
                lower = range.minimum;
                upper = range.maximum;
                offset = range.offset;
            }
            int64_t a = Apply(static_cast<int64_t>(event->value) - offset, operation, x);
            if (a > upper)
                a = upper;
            if (a < lower)
                a = lower;
            event->value = ToField(a + offset);
            break;
        }
        case LumpParameter::Gate:
            event->gate = ToField(std::max<int64_t>(Apply(event->gate, operation, x), 0));
            break;
        case LumpParameter::Key:
            if (IsNoteKind(event->kind))
                event->kind = static_cast<uint8_t>(std::clamp<int64_t>(Apply(event->kind, operation, x), 0, 127));
            break;
        case LumpParameter::Step:
            break;
        }
    }
    list.Normalize();
}
