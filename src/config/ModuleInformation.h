#pragma once
#include "config/InstrumentEntry.h"
#include "config/VirtualControl.h"
#include "config/VirtualTable.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Everything the system knows about one kind of sound module: the 256 control
// definitions and the instrument, bank map, drum set and drum note names.
// Texts are CP932 bytes as the files hold them.
class ModuleInformation {
public:
    using Controls = std::array<VirtualControl, 256>;

    Controls controls;
    std::string description;
    bool mapislsb = false;                    // bank map byte = LSB instead of MSB
    int32_t grade = 0;                        // entries of a higher grade are not loaded
    std::vector<VirtualTable> valueTables;    // in load order; the newest (last) wins
    std::vector<InstrumentEntry> instruments; // all instrument list files, file order
    int32_t number = 0;

    // Name of the first entry of `kind` matching the four numbers; a negative
    // number matches anything; lsb = msb = program = 255 means the default drum
    // set 0/127/0. Null when none matches.
    const std::string* FindInstrumentName(char kind, int lsb, int msb, int program, int note) const;
    const InstrumentEntry* InstrumentAt(size_t index) const;
    size_t InstrumentCount() const { return instruments.size(); }
    // The map byte of an entry: msb, or lsb when mapislsb; the other bank byte is
    // the variation byte.
    uint8_t MapByte(const InstrumentEntry& e) const { return mapislsb ? e.lsb : e.msb; }
    uint8_t VariationByte(const InstrumentEntry& e) const { return mapislsb ? e.msb : e.lsb; }

    // Lines of the program change dialog's three lists.
    std::vector<std::string> ListBankMaps() const;
    std::vector<std::string> ListPrograms(int map) const; // always 128 lines
    std::vector<std::string> ListVariations(int map, int program) const;
    // The D entries, in file order (the track property dialog's drum sets).
    std::vector<const InstrumentEntry*> DrumSets() const;

    // Name of raw value `raw` in the newest table called `table`; null when none.
    const std::string* ValueName(const std::string& table, int raw) const;
};
