/*
 * Turns one song event into the texts of an event list row. Of fills position and step for every
 * kind, returns early for notes and otherwise chooses name, gate, value and colour by kind. Names
 * that are fixed interface text go through SetName, which keeps the translatable form beside the
 * filled one; names taken from data are assigned directly. Line then lays out the finished fields
 * in fixed columns.
 */
#include "formats/EventRowText.h"
#include "config/ModuleInformation.h"
#include "base/TextCodec.h"
#include "base/TranslatableText.h"
#include "config/PluginBlockView.h"
#include "model/Event.h"
#include "model/TimeSignatureList.h"
#include <cstdio>
#include <string_view>
#include <vector>

namespace {
constexpr uint32_t Grey = 0x808080;
constexpr uint32_t Black = 0;

const char* const SharpNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const FlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

template <typename... Args>
std::string Printf(const char* format, Args... args)
{
    char buffer[160];
    // Longer results are cut to 159 bytes, which can happen with a long drum name.
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string TextOf(const Event& event)
{
    auto data = event.Data();
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The text ends at the first NUL; data without one is used whole.
    size_t nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

// Sets the name from a fixed text of the interface and its parts.
void SetName(EventRowText& row, const char* source, std::vector<std::string> parts = {})
{
    // Both forms come from the same source and parts, so the plain name and the translatable one
    // cannot drift apart.
    row.nameText = MessageText(source, std::move(parts));
    row.name = row.nameText.Filled();
}

std::string Cell(const std::string& text, size_t width, bool right)
{
    std::string cut(TextCodec::CutToField(text, width));
    // Relies on the cut text having at most `width` bytes; a longer one would wrap the unsigned
    // subtraction.
    std::string pad(width - cut.size(), ' ');
    return right ? pad + cut : cut + pad;
}
} // namespace

const char* NoteName(int number, bool flats)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives 11,
    // which is B.
    const int pitch = ((number % 12) + 12) % 12;
    return flats ? FlatNames[pitch] : SharpNames[pitch];
}

EventRowText EventRowText::Of(const Event& event, uint32_t nextTime, const ModuleInformation* module,
    const TimeSignatureList& conductor, const DrumSet* drums)
{
    EventRowText row;
    row.position = TimeSignatureList::FormatPosition(event.GetPosition());
    // Widened to 64 bits so that a next time before this event gives a negative step, not a huge
    // one.
    int64_t step = static_cast<int64_t>(nextTime) - event.time;
    // 9999 is the last step shown as a number, which keeps larger ones from outgrowing the four
    // columns.
    row.step = step >= 10000 ? "----" : Printf("%4d", static_cast<int>(step));
    row.colour = Black;
    const uint8_t kind = event.kind;

    if (IsNoteKind(kind)) {
        // Drum note names are the N entries of the track's drum set.
        const std::string* drum
            = drums && module ? module->FindInstrumentName('N', drums->lsb, drums->msb, drums->program, kind) : nullptr;
        if (drum) {
            row.name = Printf("%s :%d", drum->c_str(), kind);
        } else {
            bool flats = (conductor.Find(event.measure).key & 0x08) != 0;
            // Note 60 becomes "C  4 [ 60]", and 61 in a flat key "Db 4 [ 61]". The padding keeps
            // octave and number aligned between one- and two-letter names.
            row.name = Printf("%-2s%2d [%3d]", NoteName(kind, flats), kind / 12 - 1, kind);
        }
        row.gate = Printf("%d", event.gate);
        row.value = Printf("%d", event.value);
        row.rowColour = true;
        return row;
    }
    switch (kind) {
    case EVENT_REST:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "R"));
        row.colour = Grey;
        break;
    case EVENT_CC: {
        // Without a module the control stays null: the name falls back to "CC:" with three digits,
        // the raw value is shown and the gate is left empty.
        const VirtualControl* control = module ? &module->controls[event.number] : nullptr;
        if (control && !control->DisplayName().empty())
            row.name = control->DisplayName();
        else
            SetName(row, QT_TRANSLATE_NOOP("EventRowText", "CC:%1"), {Printf("%03d", event.number)});
        if (control) {
            if (!control->gate_name.empty())
                row.gate = Printf("%d", event.gate);
            // A name from the value table wins over the number.
            const std::string* named
                = control->value_table.empty() ? nullptr : module->ValueName(control->value_table, event.value);
            // The number is shown relative to the control's offset: a stored 64 with offset 64
            // reads 0. A control whose own value is -1 shows no number, though a table name would
            // still appear.
            if (named)
                row.value = *named;
            else if (control->value != -1)
                row.value = Printf("%d", event.value - control->value_offset);
            row.colour = control->color;
        } else {
            row.value = Printf("%d", event.value);
        }
        break;
    }
    case EVENT_PC: {
        // The gate packs the bank, low byte LSB and high byte MSB: 0x0102 looks up LSB 2, MSB 1.
        // The -1 stands where a drum lookup passes its note.
        const std::string* program
            = module ? module->FindInstrumentName('M', event.gate & 0xFF, event.gate >> 8, event.value, -1) : nullptr;
        if (program)
            SetName(row, QT_TRANSLATE_NOOP("EventRowText", "PC:%1"), {*program});
        else
            SetName(row, QT_TRANSLATE_NOOP("EventRowText", "Program"));
        row.gate = Printf("%d", event.gate);
        // Shown counting from 1, while the lookup above uses the stored number: stored 0 reads 1.
        row.value = Printf("%d", event.value + 1);
        row.colour = module ? module->controls[0].color : Black;
        break;
    }
    case EVENT_CHANNEL:
        // Gate 1 with value 9 reads "B10": the gate picks the letter, and the channel counts from
        // 1. The two columns below keep the stored numbers.
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "MIDI CH [%1]"),
            {Printf("%c%02d", 'A' + event.gate, event.value + 1)});
        row.gate = Printf("%d", event.gate);
        row.value = Printf("%d", event.value);
        break;
    case EVENT_WRD_ADVANCE:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "WRD Advance"));
        break;
    case EVENT_EXCLUSIVE: {
        auto data = event.Data();
        std::string bytes;
        // At most 11 bytes are listed. A message of 12 shows the first 11 and then "12bytes"; one
        // of exactly 11 is shown whole.
        for (size_t i = 0; i < data.size() && i < 11; ++i)
            bytes += Printf("%02X ", data[i]);
        if (data.size() > 11)
            SetName(row, QT_TRANSLATE_NOOP("EventRowText", "Ex:%1... %2bytes"),
                {bytes, Printf("%d", static_cast<int>(data.size()))});
        else
            SetName(row, QT_TRANSLATE_NOOP("EventRowText", "Ex:%1"), {bytes});
        break;
    }
    case EVENT_TEXT:
        row.name = TextOf(event);
        break;
    case EVENT_LYRIC:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "Lyrics"));
        // The lyric itself goes in the gate field, as the name holds the fixed label. Line cuts it
        // to that column's six characters.
        row.gate = TextOf(event);
        break;
    case EVENT_WRD_PAGE:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "WRD Page"));
        break;
    case EVENT_PLUGIN:
        row.name = std::string(PluginBlockView::Name(event.Data()));
        row.value = std::string(PluginBlockView::ValueText(event.Data()));
        break;
    case EVENT_END:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "End of track"));
        row.colour = Grey;
        break;
    default:
        SetName(row, QT_TRANSLATE_NOOP("EventRowText", "Unknown Event"));
        break;
    }
    return row;
}

EventRowText EventRowText::Separator(int measure)
{
    EventRowText row;
    row.position = TimeSignatureList::FormatPosition(Position(static_cast<uint16_t>(measure), 0));
    row.step = "----";
    SetName(row, QT_TRANSLATE_NOOP("EventRowText", "--- M%1 -------------"), {Printf("%d", measure)});
    return row;
}

std::string EventRowText::Line() const
{
    // Columns: position 1-9, step 11-14, event 16-30, gate 31-36, value 37-47.
    std::string line = " " + Cell(position, 9, true) + " " + Cell(step, 4, true) + " ";
    // With no columns to align after it, the name is neither cut nor padded.
    if (gate.empty() && value.empty())
        return line + name;
    // 21 is the event and gate widths together (15 + 6), so the value still ends in the same
    // column.
    if (gate.empty())
        return line + Cell(name, 21, false) + Cell(value, 11, true);
    return line + Cell(name, 15, false) + Cell(gate, 6, true) + Cell(value, 11, true);
}
