#pragma once
#include <array>
#include <cstdint>

// The note lengths offered by the grid selector, the quantize dialog and step
// recording: one table so that all three list the same names in the same order.
// Lengths are in ticks at 48 ticks per quarter note.
struct NoteLength {
    const char* name; // source text for tr() in the "NoteLength" context
    int32_t ticks48;
};

namespace NoteLengthTable {
inline constexpr int32_t Count = 16;
inline constexpr int32_t Sixteenth = 11; // "L16 16分音符"
inline constexpr int32_t Whole = 0;      // "L1 全音符"

const std::array<NoteLength, Count>& Entries();
// The source text of entry i's name (empty outside the table); translate it in the "NoteLength" context.
const char* SourceName(int32_t index);
// Ticks of entry i at resolution ticks per quarter: resolution * value / 48
// in integer arithmetic; -1 outside the table.
int32_t Ticks(int32_t index, int32_t resolution);
} // namespace NoteLengthTable
