/*
 * Keeps the conductor entries and converts between absolute ticks and measure:tick positions.
 * Conversions go through Segments, which turns the entries into runs of equal-length measures that
 * follow the same lookup rule as Find, even when the entries are unsorted or duplicated. The
 * editing methods lock the list themselves, while the queries take no lock; Quantize, for example,
 * holds it around its calls. Text parsing and formatting of positions need no list.
 */
#include "model/TimeSignatureList.h"
#include "base/AutoLock.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {
const TimeSignature FallbackEntry {};

int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
} // namespace

// The copy gets a fresh CriticalSection of its own; only the source has to be locked while its
// members are read.
TimeSignatureList::TimeSignatureList(const TimeSignatureList& other) : UndoObject(other), CriticalSection()
{
    AutoLock lock(const_cast<TimeSignatureList&>(other));
    entries = other.entries;
    resolutionSource = other.resolutionSource;
}

TimeSignatureList& TimeSignatureList::operator=(const TimeSignatureList& other)
{
    // Assign takes over the entries alone, so resolutionSource keeps its value here, unlike in the
    // copy constructor.
    Assign(other);
    return *this;
}

std::unique_ptr<UndoObject> TimeSignatureList::Clone() const { return std::make_unique<TimeSignatureList>(*this); }

// An exact match wins with its lowest index; otherwise the last listed entry below m is used, and
// index 0 if there is none. With measures 1, 5, 9, m = 7 gives index 1 and m = 0 gives index 0.
// The scan cannot stop early because the entries may be unsorted.
int32_t TimeSignatureList::FindIndex(uint32_t m) const
{
    if (entries.empty())
        return -1;
    int32_t below = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].measure == m)
            return static_cast<int32_t>(i);
        if (entries[i].measure < m)
            below = static_cast<int32_t>(i);
    }
    return below >= 0 ? below : 0;
}

// The reference points into entries, or to the shared 4/4 fallback when the list is empty, so it
// must not be kept across a change to the list.
const TimeSignature& TimeSignatureList::Find(uint32_t m) const
{
    int32_t index = FindIndex(m);
    return index < 0 ? FallbackEntry : entries[static_cast<size_t>(index)];
}

uint32_t TimeSignatureList::MeasureLength(uint32_t m) const { return Find(m).MeasureLength(Resolution()); }

// The result is never empty, starts at measure 0 and has strictly rising first measures; the
// conversions rely on all three. The last segment has no end of its own.
std::vector<TimeSignatureList::Segment> TimeSignatureList::Segments() const
{
    const uint32_t resolution = Resolution();
    std::vector<Segment> segments;
    if (entries.empty()) {
        segments.push_back({0, FallbackEntry.MeasureLength(resolution), -1});
        return segments;
    }
    // Neighbouring breaks answered by the same entry are joined into one segment.
    auto add = [&](uint32_t first, int32_t entry) {
        if (!segments.empty() && segments.back().entry == entry)
            return;
        segments.push_back({first, entries[static_cast<size_t>(entry)].MeasureLength(resolution), entry});
    };
    bool strictlyIncreasing = true;
    for (size_t i = 1; i < entries.size() && strictlyIncreasing; ++i)
        strictlyIncreasing = entries[i].measure > entries[i - 1].measure;
    if (strictlyIncreasing) {
        // Entry i is in force from its measure to the next entry's (the first
        // entry also for the measures before it).
        for (size_t i = 0; i < entries.size(); ++i)
            add(i == 0 ? 0 : entries[i].measure, static_cast<int32_t>(i));
        return segments;
    }
    // Otherwise Find's answer can change only at an entry's measure or the one
    // after it. Evaluate it there with a sweep over the entries sorted by measure:
    // an exact match takes the lowest index with that measure, otherwise the
    // highest index among the entries below the measure.
    std::vector<int32_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return entries[static_cast<size_t>(a)].measure < entries[static_cast<size_t>(b)].measure;
    });
    // For entries at measures 5, 2, 5 the breaks are 0, 2, 3, 5, 6 and the answers are entries 0,
    // 1, 1, 0, 2. Measure 5 takes the lower index as an exact match, while measure 6 takes the
    // higher one. Joining leaves segments starting at 0, 2, 5 and 6.
    std::vector<uint32_t> breaks {0};
    for (const TimeSignature& e : entries) {
        breaks.push_back(e.measure);
        if (e.measure < LastMeasure)
            breaks.push_back(e.measure + 1u);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    size_t next = 0; // first entry in order[] whose measure is >= the break
    int32_t highestBelow = -1;
    for (uint32_t b : breaks) {
        while (next < order.size() && entries[static_cast<size_t>(order[next])].measure < b) {
            highestBelow = std::max(highestBelow, order[next]);
            ++next;
        }
        int32_t found;
        if (next < order.size() && entries[static_cast<size_t>(order[next])].measure == b)
            found = order[next]; // stable sort: the lowest index with this measure
        else
            found = highestBelow >= 0 ? highestBelow : 0;
        add(b, found);
    }
    return segments;
}

// Uses up whole segments until the remaining ticks fall inside one, then divides by its measure
// length, which is at least 1. At resolution 480 with 4/4 from measure 0 and 3/4 from measure 2,
// 5500 ticks leave 5500 - 3840 = 1660, which is one 1440-tick measure and 220 more: position
// 3:220.
Position TimeSignatureList::TicksToPosition(int64_t ticks, uint32_t* measureLength) const
{
    std::vector<Segment> segments = Segments();
    if (ticks < 0) {
        if (measureLength)
            *measureLength = segments.front().length;
        // Time before the song start stays in measure 0 with a negative tick, which
        // PositionToTicks turns back into the same value.
        return Position(0, ClampToInt32(ticks));
    }
    uint64_t t = static_cast<uint64_t>(ticks);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const bool last = i + 1 == segments.size();
        const uint64_t measures = (last ? LastMeasure + 1u : segments[i + 1].firstMeasure) - s.firstMeasure;
        const uint64_t span = measures * s.length;
        if (t < span || last) {
            uint64_t m = t / s.length;
            if (m >= measures)
                m = measures - 1; // the last representable measure keeps the rest
            if (measureLength)
                *measureLength = s.length;
            return Position(
                static_cast<uint16_t>(s.firstMeasure + m), ClampToInt32(static_cast<int64_t>(t - m * s.length)));
        }
        t -= span;
    }
    return Position(); // not reached: the last segment always answers
}

// Adds up the full measures before the target and then the tick, which may be negative or longer
// than its measure. For 3:220 in the example at TicksToPosition this is 2 * 1920 + 1 * 1440 + 220
// = 5500.
int64_t TimeSignatureList::PositionToTicks(const Position& position) const
{
    std::vector<Segment> segments = Segments();
    int64_t total = 0;
    const uint32_t target = position.measure;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (s.firstMeasure >= target)
            break;
        // The last segment runs on to the target, and an earlier one is cut off there if the
        // target lies inside it.
        uint32_t end = i + 1 < segments.size() ? segments[i + 1].firstMeasure : target;
        end = std::min(end, target);
        total += static_cast<int64_t>(end - s.firstMeasure) * s.length;
    }
    return total + position.tick;
}

uint32_t TimeSignatureList::PositionToTime(const Position& position) const
{
    return static_cast<uint32_t>(std::clamp<int64_t>(PositionToTicks(position), 0, UINT32_MAX));
}

// The grid is counted from the start of the position's own measure, so it starts afresh in each
// measure.
Position TimeSignatureList::QuantizePosition(const Position& position, int32_t grid, int32_t strength) const
{
    const TimeSignature& entry = Find(position.measure);
    const uint32_t resolution = Resolution();
    int64_t step = grid > 0 ? grid : static_cast<int64_t>(entry.BeatLength(resolution));
    int64_t tick = position.tick;
    // Adding half a step makes the division round to the nearest grid point, with halves going up.
    // Grid 120 and tick 70 give (60 + 70) / 120 = 1, so nearest is 120; strength 50 then moves the
    // tick to 70 + 50 * 50 / 100 = 95.
    int64_t nearest = step * ((step / 2 + tick) / step);
    tick = tick + (nearest - tick) * strength / 100;
    Position result(position.measure, ClampToInt32(tick));
    const int64_t measureLength = entry.MeasureLength(resolution);
    // Snapping can reach the next bar line: in a 1920-tick measure, tick 1900 on a 480 grid
    // becomes 1920 and is returned as tick 0 of the next measure. At most one measure is carried,
    // and none past LastMeasure.
    if (tick >= measureLength && position.measure < LastMeasure) {
        result.measure = static_cast<uint16_t>(position.measure + 1);
        result.tick = ClampToInt32(tick - measureLength);
    }
    return result;
}

namespace {
// atoi-like: optional blanks and sign, then digits; saturates.
int64_t ParseDecimal(std::string_view text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // The cap keeps v * 10 far from 64-bit overflow however many digits follow, and is still
        // large enough for callers to clamp to their own range.
        v = std::min<int64_t>(v * 10 + (text[pos] - '0'), INT64_C(1) << 40);
        ++pos;
    }
    return negative ? -v : v;
}
} // namespace

// "3:120" is measure 3, tick 120; ":120" keeps currentMeasure; "7" is tick 0 of measure 7. Missing
// digits count as 0 and a negative measure becomes 0, so any text gives a position.
Position TimeSignatureList::ParsePosition(std::string_view text, uint16_t currentMeasure)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    Position result;
    if (start < text.size() && (text[start] == ':' || text[start] == '.'))
        result.measure = currentMeasure;
    else
        result.measure = static_cast<uint16_t>(std::clamp<int64_t>(ParseDecimal(text, start), 0, LastMeasure));
    size_t separator = text.find_first_of(":.", start);
    if (separator != std::string_view::npos)
        result.tick = ClampToInt32(ParseDecimal(text, separator + 1));
    return result;
}

std::string TimeSignatureList::FormatPosition(const Position& position)
{
    // The longest output, a five-digit measure with an eleven-character tick, fits easily.
    // Position 3:5 gives "   3:0005", which ParsePosition reads back unchanged.
    char buffer[32];
    std::snprintf(
        buffer, sizeof buffer, "%4d:%04d", static_cast<int>(position.measure), static_cast<int>(position.tick));
    return buffer;
}

// Replaces the entry at the same measure or inserts before the first later one, so a list in
// strictly rising order stays that way.
void TimeSignatureList::Set(const TimeSignature& entry)
{
    AutoLock lock(*this);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->measure == entry.measure) {
            *it = entry;
            return;
        }
        if (it->measure > entry.measure) {
            entries.insert(it, entry);
            return;
        }
    }
    entries.push_back(entry);
}

// Places the entry by index without looking at its measure, so the list can become unsorted here;
// Segments and FindIndex allow for that.
void TimeSignatureList::InsertAt(int32_t index, const TimeSignature& entry)
{
    AutoLock lock(*this);
    index = std::clamp<int32_t>(index, 0, Count());
    entries.insert(entries.begin() + index, entry);
}

void TimeSignatureList::RemoveAt(int32_t index)
{
    AutoLock lock(*this);
    if (index < 0 || index >= Count())
        return;
    entries.erase(entries.begin() + index);
}

void TimeSignatureList::Clear()
{
    AutoLock lock(*this);
    entries.clear();
    entries.shrink_to_fit();
}

void TimeSignatureList::Resize(int32_t n)
{
    AutoLock lock(*this);
    // Old entries are dropped, not carried over: the list becomes n default entries, all at
    // measure 0, and a negative n counts as 0.
    std::vector<TimeSignature> fresh(static_cast<size_t>(std::max(n, 0)));
    entries.swap(fresh);
}

void TimeSignatureList::Assign(const TimeSignatureList& other)
{
    // Holding one lock at a time means two lists assigned to each other from two threads cannot
    // deadlock.
    if (&other == this)
        return;
    // Copy under the other list's lock, store under ours: never both at once.
    std::vector<TimeSignature> copy;
    {
        AutoLock lock(const_cast<TimeSignatureList&>(other));
        copy = other.entries;
    }
    AutoLock lock(*this);
    entries.swap(copy);
}

// An empty list passes this test, although Repair would add an entry to it.
bool TimeSignatureList::IsWellFormed() const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].IsValid())
            return false;
        if (i > 0 && entries[i].measure <= entries[i - 1].measure)
            return false;
    }
    return true;
}

bool TimeSignatureList::Repair()
{
    AutoLock lock(*this);
    bool changed = false;
    for (TimeSignature& e : entries) {
        // Both numbers are reset even if only one is zero; key, mark and measure are kept.
        if (!e.IsValid()) {
            e.numerator = 4;
            e.denominator = 4;
            changed = true;
        }
    }
    auto byMeasure = [](const TimeSignature& a, const TimeSignature& b) { return a.measure < b.measure; };
    if (!std::is_sorted(entries.begin(), entries.end(), byMeasure)) {
        // Sorting has to come before std::unique, which compares only neighbours. Being stable, it
        // leaves the earliest listed entry of a measure in front, and that is the one kept, as in
        // FindIndex's exact match.
        std::stable_sort(entries.begin(), entries.end(), byMeasure);
        changed = true;
    }
    auto last = std::unique(entries.begin(), entries.end(),
        [](const TimeSignature& a, const TimeSignature& b) { return a.measure == b.measure; });
    if (last != entries.end()) {
        entries.erase(last, entries.end());
        changed = true;
    }
    if (entries.empty()) {
        entries.emplace_back();
        changed = true;
    }
    return changed;
}
