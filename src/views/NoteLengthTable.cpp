/*
 * Holds the table of note lengths and answers lookups by index, with a harmless default for an
 * index outside it.
 */
#include "views/NoteLengthTable.h"

#include <QCoreApplication>

namespace {
// The index is the identity of an entry: the constants in the header point at positions here. The
// order is not strictly by length (64 stands before 72), so a search must not assume it.
const std::array<NoteLength, NoteLengthTable::Count> entries = {{
    {QT_TRANSLATE_NOOP("NoteLength", "L1 全音符"), 192},
    {QT_TRANSLATE_NOOP("NoteLength", "L2. 付点2分音符"), 144},
    {QT_TRANSLATE_NOOP("NoteLength", "L2 2分音符"), 96},
    {QT_TRANSLATE_NOOP("NoteLength", "L3 3連2分音符"), 64},
    {QT_TRANSLATE_NOOP("NoteLength", "L4. 付点4分音符"), 72},
    {QT_TRANSLATE_NOOP("NoteLength", "L4 ４分音符"), 48},
    {QT_TRANSLATE_NOOP("NoteLength", "L8. 付点8分音符"), 36},
    {QT_TRANSLATE_NOOP("NoteLength", "L6 3連4分音符"), 32},
    {QT_TRANSLATE_NOOP("NoteLength", "L8 8分音符"), 24},
    {QT_TRANSLATE_NOOP("NoteLength", "L12 3連8分音符"), 16},
    {QT_TRANSLATE_NOOP("NoteLength", "L16. 付点16分音符"), 18},
    {QT_TRANSLATE_NOOP("NoteLength", "L16 16分音符"), 12},
    {QT_TRANSLATE_NOOP("NoteLength", "L32. 付点32分音符"), 9},
    {QT_TRANSLATE_NOOP("NoteLength", "L24 3連16分音符"), 8},
    {QT_TRANSLATE_NOOP("NoteLength", "L32 32分音符"), 6},
    {QT_TRANSLATE_NOOP("NoteLength", "L48 3連32分音符"), 4},
}};
} // namespace

const std::array<NoteLength, NoteLengthTable::Count>& NoteLengthTable::Entries() { return entries; }

const char* NoteLengthTable::SourceName(int32_t index)
{
    return index >= 0 && index < Count ? entries[static_cast<size_t>(index)].name : "";
}

// Multiplies before dividing to keep precision: index 11 at resolution 480 gives 480 * 12 / 48 =
// 120. Fractions are cut off: index 12 at resolution 24 gives 4, not 4.5.
int32_t NoteLengthTable::Ticks(int32_t index, int32_t resolution)
{
    if (index < 0 || index >= Count)
        return -1;
    return resolution * entries[static_cast<size_t>(index)].ticks48 / 48;
}
