/*
 * Answers name lookups and builds display lines by scanning the module's entries in file order.
 * Which bank byte selects the map and which the variation is decided at each query by MapByte and
 * VariationByte, so mapislsb may be set after the entries are loaded. Returned pointers refer into
 * the module's own vectors and last only while those stay unchanged.
 */
#include "config/ModuleInformation.h"
#include "base/TextCodec.h"
#include <cstdio>

namespace {
// "%03d %-15.15s", the name cut without splitting a double-byte character and
// padded to 15 bytes.
std::string NumberedLine(int number, const std::string& name)
{
    char head[16];
    std::snprintf(head, sizeof head, "%03d ", number);
    std::string line = head;
    std::string_view cut = TextCodec::CutToField(name, 15);
    line += cut;
    // The cut name has at most 15 bytes, so the count cannot go below zero. Number 5 with "Piano"
    // gives "005 Piano" and ten spaces, 19 bytes in all.
    line.append(15 - cut.size(), ' ');
    return line;
}

// The wanted number is reduced to 8 bits before comparing, so 256 matches a field of 0.
bool Matches(int wanted, uint8_t field) { return wanted < 0 || static_cast<uint8_t>(wanted) == field; }
} // namespace

const std::string* ModuleInformation::FindInstrumentName(char kind, int lsb, int msb, int program, int note) const
{
    // Replaced before the scan, since the entries are compared with the real numbers. The note is
    // left as given.
    if (lsb == 255 && msb == 255 && program == 255) {
        lsb = 0;
        msb = 127;
        program = 0;
    }
    for (const InstrumentEntry& e : instruments) {
        if (e.kind == kind && Matches(lsb, e.lsb) && Matches(msb, e.msb) && Matches(program, e.program)
            && Matches(note, e.note))
            return &e.name;
    }
    return nullptr;
}

const InstrumentEntry* ModuleInformation::InstrumentAt(size_t index) const
{
    return index < instruments.size() ? &instruments[index] : nullptr;
}

std::vector<std::string> ModuleInformation::ListBankMaps() const
{
    std::vector<std::string> lines;
    for (const InstrumentEntry& e : instruments)
        if (e.kind == 'P')
            lines.push_back(NumberedLine(MapByte(e), e.name));
    return lines;
}

std::vector<std::string> ModuleInformation::ListPrograms(int map) const
{
    // Other map values fall back to map 0 here, whereas ListVariations compares its map as given.
    if (map <= 0 || map > 128)
        map = 0;
    std::vector<std::string> lines;
    lines.reserve(128);
    for (int program = 0; program < 128; ++program) {
        const InstrumentEntry* found = nullptr;
        for (const InstrumentEntry& e : instruments) {
            // The first match in file order wins, so later duplicates do not show in this list.
            // ListVariations shows them all.
            if (e.kind == 'M' && e.program == program && MapByte(e) == map) {
                found = &e;
                break;
            }
        }
        if (found) {
            lines.push_back(NumberedLine(program + 1, found->name));
        } else {
            // A program without an entry still gets its line, only the number without padding, so
            // line index and program number stay equal.
            char number[8];
            std::snprintf(number, sizeof number, "%03d", program + 1);
            lines.push_back(number);
        }
    }
    return lines;
}

std::vector<std::string> ModuleInformation::ListVariations(int map, int program) const
{
    std::vector<std::string> lines;
    for (const InstrumentEntry& e : instruments)
        if (e.kind == 'M' && MapByte(e) == map && e.program == program)
            lines.push_back(NumberedLine(VariationByte(e), e.name));
    return lines;
}

std::vector<const InstrumentEntry*> ModuleInformation::DrumSets() const
{
    std::vector<const InstrumentEntry*> sets;
    for (const InstrumentEntry& e : instruments)
        if (e.kind == 'D')
            sets.push_back(&e);
    return sets;
}

const std::string* ModuleInformation::ValueName(const std::string& table, int raw) const
{
    for (auto it = valueTables.rbegin(); it != valueTables.rend(); ++it) {
        if (it->name != table)
            continue;
        // The newest table of that name settles the answer: an empty name in it gives null,
        // without looking in older tables. The range check comes first because raw is used as an
        // index.
        if (raw < 0 || raw > 127 || it->names[static_cast<size_t>(raw)].empty())
            return nullptr;
        return &it->names[static_cast<size_t>(raw)];
    }
    return nullptr;
}
