#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Marks the names for the translation tools without including Qt; Qt's own
// definition is the same, so either may come first.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// The named note lengths offered by the grid selector, the quantize dialog and
// step recording, in their list order. Values are in 48ths of a quarter note:
// a length in ticks is resolution * value / 48. Names are UTF-8; the Qt layer
// shows them through QCoreApplication::translate with the context "NoteLengthTable".
struct NoteLength {
    const char* name;
    int32_t value;
};

namespace NoteLengthTable {
inline constexpr const char* TranslationContext = "NoteLengthTable";

inline constexpr std::array<NoteLength, 16> Entries = {{
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L1 全音符"), 192},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L2. 付点2分音符"), 144},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L2 2分音符"), 96},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L3 3連2分音符"), 64},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L4. 付点4分音符"), 72},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L4 ４分音符"), 48}, // the 4 is full-width
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L8. 付点8分音符"), 36},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L6 3連4分音符"), 32},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L8 8分音符"), 24},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L12 3連8分音符"), 16},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L16. 付点16分音符"), 18},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L16 16分音符"), 12},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L32. 付点32分音符"), 9},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L24 3連16分音符"), 8},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L32 32分音符"), 6},
    {QT_TRANSLATE_NOOP("NoteLengthTable", "L48 3連32分音符"), 4},
}};

inline constexpr int32_t Count = static_cast<int32_t>(Entries.size());
inline constexpr int32_t Quarter = 5;    // "L4 ４分音符"
inline constexpr int32_t Sixteenth = 11; // "L16 16分音符"

// The length of entry `index` in ticks at `resolution` ticks per quarter note
// (integer arithmetic); -1 for an index outside the table.
constexpr int32_t Ticks(int32_t index, int32_t resolution)
{
    if (index < 0 || index >= Count)
        return -1;
    return static_cast<int32_t>(static_cast<int64_t>(resolution) * Entries[static_cast<std::size_t>(index)].value / 48);
}
} // namespace NoteLengthTable
