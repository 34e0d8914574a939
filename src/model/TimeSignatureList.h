#pragma once
#include "base/CriticalSection.h"
#include "model/Position.h"
#include "model/TimeSignature.h"
#include "model/UndoObject.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The conductor: one entry per measure at which the time signature, key or mark
// changes, sorted by measure. The only source of measure lengths, so every
// conversion between absolute ticks and positions goes through it. It has its
// own lock; changing operations take it, Find and the conversions do not (a
// caller on another thread than the user interface takes it around them).
//
// Robustness: entries with a numerator or denominator of 0 count as 4/4, every
// measure is at least 1 tick long, conversions are bounded by the 16-bit measure
// range (the last measure, 65535, absorbs whatever lies beyond it), and a list
// that is not sorted gives the same answer in both directions: the entry in
// force for a measure is always the one Find returns.
class TimeSignatureList : public UndoObject, public CriticalSection {
public:
    static constexpr uint16_t DefaultResolution = 480;
    static constexpr uint32_t LastMeasure = 0xFFFF;

    TimeSignatureList() = default;
    // Copies the entries and the resolution source.
    TimeSignatureList(const TimeSignatureList& other);
    TimeSignatureList& operator=(const TimeSignatureList& other); // Assign

    std::unique_ptr<UndoObject> Clone() const override;
    int32_t TypeId() const override { return UndoTypeId::TimeSignatureList; }
    std::unique_ptr<TimeSignatureList> Copy() const { return std::make_unique<TimeSignatureList>(*this); }

    // The song's resolution (ticks per quarter) is read through this pointer,
    // so the conductor follows resolution changes; without a source it is 480.
    void SetResolutionSource(const uint16_t* resolution) { resolutionSource = resolution; }
    const uint16_t* ResolutionSource() const { return resolutionSource; }
    uint16_t Resolution() const { return resolutionSource ? *resolutionSource : DefaultResolution; }

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    // Entry i; the index must be in 0..Count()-1.
    const TimeSignature& operator[](int32_t index) const { return entries[static_cast<size_t>(index)]; }
    TimeSignature& operator[](int32_t index) { return entries[static_cast<size_t>(index)]; }
    const std::vector<TimeSignature>& Entries() const { return entries; }

    // The entry in force at measure m: the entry whose measure equals m, else the
    // last entry below m, else the first entry. For an empty list, a 4/4 entry.
    const TimeSignature& Find(uint32_t m) const;
    // Index of the entry Find returns, or -1 for an empty list.
    int32_t FindIndex(uint32_t m) const;
    // Ticks of measure m (the length of the entry in force there).
    uint32_t MeasureLength(uint32_t m) const;
    // The position of an absolute tick; measureLength receives the length of the
    // measure found. Negative ticks stay in measure 0 (the comparison is signed).
    Position TicksToPosition(int64_t ticks, uint32_t* measureLength = nullptr) const;
    // Sum of the lengths of measures 0 .. measure - 1 plus the tick (which may
    // exceed the measure's length or be negative).
    int64_t PositionToTicks(const Position& position) const;
    // PositionToTicks clamped to the event time range 0 .. 0xFFFFFFFF.
    uint32_t PositionToTime(const Position& position) const;
    // Snap the tick to a grid (ticks; 0 = one beat) with a strength in percent.
    Position QuantizePosition(const Position& position, int32_t grid, int32_t strength) const;

    // "12" -> 12:0, "12:240" / "12.240" -> 12:240, ":240" -> currentMeasure:240.
    static Position ParsePosition(std::string_view text, uint16_t currentMeasure = 0);
    // "%4d:%04d"
    static std::string FormatPosition(const Position& position);

    // Overwrite the entry with the same measure, else insert it in measure order.
    void Set(const TimeSignature& entry);
    void InsertAt(int32_t index, const TimeSignature& entry); // index clamped to 0..count
    void RemoveAt(int32_t index);                             // nothing for a bad index
    void Clear();
    // n fresh entries (4/4, everything else zero); for the file reader.
    void Resize(int32_t n);
    void Assign(const TimeSignatureList& other);

    // Bring a list read from outside into shape: entries with a numerator or
    // denominator of 0 become 4/4, entries are sorted by measure (stable), a
    // repeated measure keeps its first entry, and an empty list gets one 4/4
    // entry at measure 0. Returns true when anything changed.
    bool Repair();
    // True when entries are sorted with at most one per measure and all are valid.
    bool IsWellFormed() const;

    // One stretch of measures in which the same entry is in force.
    struct Segment {
        uint32_t firstMeasure;
        uint32_t length; // ticks per measure
        int32_t entry;   // index of the entry in force (-1: empty list)
    };
    // The stretches from measure 0 on, in measure order; the last one runs to the end.
    std::vector<Segment> Segments() const;

private:
    std::vector<TimeSignature> entries;
    const uint16_t* resolutionSource = nullptr;
};
