/*
 * Tests the shipped data files rather than the parsers. One ModuleManager is loaded for the whole
 * suite and the tests only read from it, comparing modules with known names and bytes or sweeping
 * over all of them. Control templates are expanded by ExpandControl and judged by CheckMidi, which
 * has a test of its own with good and bad messages. DataDir decides which copy of the data is
 * examined.
 */
#include "base/TextCodec.h"
#include "config/Config.h"
#include "config/DataTemplate.h"
#include "config/FileSource.h"
#include "config/MemorySettingsStore.h"
#include "config/ModuleManager.h"
#include "config/TINI.h"
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <tuple>

// Loads the module tables, instrument lists and control definitions we ship and
// checks every module, every instrument line and every control template.
namespace {
// Prefers the copy in the binary directory and uses the source tree when vardel.mtb is not there.
// The build must define both directory macros as string literals.
std::string DataDir()
{
    struct stat info;
    std::string bin = std::string(VARDEL_BIN_DIR) + "/vardel.mtb";
    if (stat(bin.c_str(), &info) == 0)
        return VARDEL_BIN_DIR;
    return std::string(VARDEL_SOURCE_DIR) + "/data";
}

using Bytes = std::vector<uint8_t>;

// Formats bytes for failure messages. The cast to int is needed because a uint8_t would be printed
// as a character, and the leading zero is added by hand for values below 16.
std::string Hex(const Bytes& bytes)
{
    std::ostringstream out;
    for (uint8_t b : bytes)
        out << std::hex << (b < 16 ? "0" : "") << int(b) << ' ';
    return out.str();
}

// Checks that `bytes` is a sequence of complete MIDI messages on `channel`:
// explicit status bytes, the right number of data bytes, exclusive messages
// closed by F7, Roland checksums right, and every data entry preceded by a
// complete NRPN or RPN parameter number. Returns "" or what is wrong.
std::string CheckMidi(const Bytes& bytes, uint8_t channel)
{
    // These flags record which half of a parameter number has been seen so far. They carry over
    // from one message to the next, and exclusive messages leave them alone.
    bool nrpnMsb = false, nrpnLsb = false, rpnMsb = false, rpnLsb = false;
    size_t i = 0;
    while (i < bytes.size()) {
        // Running status is refused here: after each complete message the next byte must be a
        // status byte.
        uint8_t status = bytes[i];
        if (status < 0x80)
            return "data byte without status at " + std::to_string(i);
        if (status == 0xF0) {
            // The scan stops at the first byte with the high bit set, so a stray status byte
            // inside the message is reported as a missing F7 too.
            size_t end = i + 1;
            while (end < bytes.size() && bytes[end] < 0x80)
                ++end;
            if (end >= bytes.size() || bytes[end] != 0xF7)
                return "exclusive message without F7";
            // The body leaves out both F0 and F7, so index 0 is the manufacturer byte and the
            // address starts at index 4.
            Bytes body(bytes.begin() + static_cast<long>(i) + 1, bytes.begin() + static_cast<long>(end));
            // Roland data set: 41 dev model 12 address... data... checksum.
            if (body.size() >= 6 && body[0] == 0x41 && body[3] == 0x12) {
                // Address, data and checksum must add up to a multiple of 128. For 40 00 7F 00 41
                // the sum is 64 + 0 + 127 + 0 + 65 = 256, which passes; with 40 as the last byte
                // it is 255, which does not.
                unsigned sum = 0;
                for (size_t k = 4; k < body.size(); ++k)
                    sum += body[k];
                if (sum % 128 != 0)
                    return "wrong Roland checksum";
            }
            i = end + 1;
            continue;
        }
        // Exclusive messages were handled above, so a lone F7 or another system message ends up
        // here.
        if (status >= 0xF0)
            return "unexpected system status";
        if ((status & 0x0F) != channel)
            return "status on the wrong channel";
        // Program change (C0) and channel pressure (D0) carry one data byte, the other channel
        // messages two.
        int length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        // The index of the last data byte must lie inside the buffer. For B0 07 that is 0 + 2 with
        // a size of 2, so the message is cut short. This check also protects the reads below.
        if (i + static_cast<size_t>(length) >= bytes.size())
            return "message cut short";
        for (int k = 1; k <= length; ++k)
            if (bytes[i + static_cast<size_t>(k)] >= 0x80)
                return "status byte where data was expected";
        // Controllers 99 and 98 select an NRPN, 101 and 100 an RPN, and 6 and 38 carry its data.
        if ((status & 0xF0) == 0xB0) {
            uint8_t number = bytes[i + 1];
            if (number == 99) {
                nrpnMsb = true;
                // A new MSB starts over: the old LSB no longer counts and an RPN selected earlier
                // is dropped. The branch for 101 does the same the other way round.
                nrpnLsb = rpnMsb = rpnLsb = false;
            }
            if (number == 98) {
                if (!nrpnMsb)
                    return "NRPN LSB without MSB";
                nrpnLsb = true;
            }
            if (number == 101) {
                rpnMsb = true;
                rpnLsb = nrpnMsb = nrpnLsb = false;
            }
            if (number == 100) {
                if (!rpnMsb)
                    return "RPN LSB without MSB";
                rpnLsb = true;
            }
            // One complete pair is enough, and it stays selected, so several data entries may
            // follow the same parameter number.
            if ((number == 6 || number == 38) && !(nrpnMsb && nrpnLsb) && !(rpnMsb && rpnLsb))
                return "data entry without a complete parameter number";
        }
        i += static_cast<size_t>(length) + 1;
    }
    // The flags of a pair differ only while an MSB still waits for its LSB, as after B0 65 00. A
    // complete pair may remain selected at the end.
    if (nrpnMsb != nrpnLsb || rpnMsb != rpnLsb)
        return "parameter number left incomplete";
    return "";
}

// Expands a template into a buffer of 200 bytes and shrinks it to the length returned. The
// parameters are cast to unsigned, so a negative value would arrive as a huge number; callers pass
// raw values, with offsets already added.
Bytes ExpandControl(const VirtualControl& control, uint8_t channel, int p2, int p1)
{
    Bytes out(200);
    out.resize(ExpandControlTemplate(
        control, out.data(), out.size(), channel, static_cast<uint32_t>(p2), static_cast<uint32_t>(p1)));
    return out;
}

// The manager is created once, before the first test of the suite, and deleted after the last.
// Tests must not change it, or their results would depend on the order in which they run.
struct ShippedData : ::testing::Test {
    static void SetUpTestSuite()
    {
        manager = new ModuleManager();
        manager->LoadModules(DataDir());
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
    }
    static ModuleManager* manager;
};
ModuleManager* ShippedData::manager = nullptr;

// Controls the system itself inserts into songs: the new song, its System Setup
// track, the Filter,Vib,EG, part EQ and drum parameter templates, the control
// pane's quick buttons and the fixed-meaning numbers.
std::vector<int> SystemControls()
{
    std::vector<int> numbers = {1, 7, 10, 11, 64, 71, 72, 73, 74, 91, 93, 94, 131, 140, 141, 142, 143, 144, 150, 151,
        153, 155, 160, 161, 175, 176, 177, 178};
    for (int n = 200; n <= 215; ++n)
        numbers.push_back(n);
    return numbers;
}
} // namespace

// The checker above must be able to fail, or the template test below proves nothing.
TEST(ShippedDataChecker, RejectsMalformedMidi)
{
    // All cases are checked on channel 0. The B1 case is otherwise complete and fails for its
    // channel alone, and the last case chains messages of one and two data bytes to show that the
    // lengths are stepped over correctly.
    struct Case {
        Bytes bytes;
        bool ok;
    } cases[] = {
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, true},
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x40, 0xF7}, false}, // checksum
        {{0xF0, 0x7E, 0x7F}, false},                                                 // no F7
        {{0xB0, 0x63, 0x01, 0xB0, 0x62, 0x08, 0xB0, 0x06, 0x40}, true},
        {{0xB0, 0x06, 0x40}, false},                   // data entry alone
        {{0xB0, 0x63, 0x01, 0xB0, 0x06, 0x40}, false}, // half an NRPN
        {{0xB0, 0x65, 0x00}, false},                   // RPN left open
        {{0xB0, 0x07}, false},                         // cut short
        {{0x40}, false},                               // no status
        {{0xB1, 0x07, 0x40}, false},                   // wrong channel
        {{0xC0, 0x05, 0xD0, 0x40, 0xE0, 0x00, 0x40}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMidi(c.bytes, 0).empty(), c.ok) << Hex(c.bytes);
}

TEST_F(ShippedData, EveryFileIsShiftJisText)
{
    int count = 0;
    for (const std::string& name : DefaultFileSource().ListFiles(DataDir())) {
        // The length test comes first because size() - 4 would wrap round for a shorter name and
        // make substr throw.
        if (name.size() < 4
            || (name.substr(name.size() - 4) != ".txt" && name.substr(name.size() - 4) != ".mtb"
                && name.substr(name.size() - 4) != ".ini"))
            continue;
        // A file above 1 MiB is not read and fails the assertion.
        std::optional<std::string> text = DefaultFileSource().Read(DataDir() + "/" + name, 1 << 20);
        ASSERT_TRUE(text) << name;
        // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which marks bytes that
        // could not be decoded.
        EXPECT_EQ(TextCodec::Cp932ToUtf8(*text).find("\xEF\xBF\xBD"), std::string::npos) << name << " is not CP932";
        ++count;
    }
    // Without a minimum, an empty or wrong directory would pass the loop unnoticed.
    EXPECT_GE(count, 8);
}

TEST_F(ShippedData, ModulesLoadWithoutProblems)
{
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(manager->Problems().empty()) << manager->Problems().front();
    std::set<int> numbers;
    for (const auto& module : manager->Modules()) {
        // insert reports false for a number already present. The loader itself accepts duplicates
        // and keeps both, so they have to be caught here.
        EXPECT_TRUE(numbers.insert(module->number).second) << "module " << module->number << " defined twice";
        EXPECT_FALSE(module->description.empty());
    }
    EXPECT_EQ(numbers, (std::set<int> {0, 35, 48}));
    EXPECT_EQ(manager->FindModule(0, false).description, "General MIDI");
    // Descriptions keep the CP932 bytes of the file, so the expected text is converted before
    // comparing.
    EXPECT_EQ(manager->FindModule(35, false).description, TextCodec::Utf8ToCp932("GS 互換音源"));
    EXPECT_EQ(manager->FindModule(48, false).description, TextCodec::Utf8ToCp932("XG 互換音源"));
    Config defaults;
    // Fallback is off, so the default module must itself exist.
    EXPECT_NO_THROW(manager->FindModule(defaults.DefaultModule, false));
}

// Each entry line of each instrument list is loaded whole (no name was cut, no
// grade dropped it) and names something sensible.
TEST_F(ShippedData, EveryInstrumentLineIsLoaded)
{
    // The lists are read a second time here, independently of the loader, following the order of
    // files in the table. Comparing count and names then reveals an entry that was dropped or a
    // name that was shortened.
    TINI table(DataDir() + "/vardel.mtb");
    for (const auto& module : manager->Modules()) {
        std::string section = std::to_string(module->number);
        std::istringstream files(table.GetString(section, "instruments", ""));
        std::vector<std::string> lines;
        std::string file;
        while (files >> file) {
            std::optional<std::string> text = DefaultFileSource().Read(DataDir() + "/" + file, 1 << 20);
            ASSERT_TRUE(text) << file;
            std::istringstream in(*text);
            std::string line;
            std::getline(in, line); // the first line is never read
            // The layout version starts at 0 again for each file, as a V line applies only to its
            // own list.
            int version = 0;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.size() > 2 && line[0] == 'V')
                    version = std::atoi(line.c_str() + 2);
                if (line.size() < 2 || line[1] != ' ' || line[0] == 'V')
                    continue;
                // For a line of just two characters, line[2] is the terminating null, which is not
                // a digit, so the line counts as an entry.
                if (line[0] == 'O' && std::isdigit(static_cast<unsigned char>(line[2])))
                    continue;
                // The name starts at column 22 when a grade column is present and at 18 otherwise.
                // A line shorter than that makes substr throw, so each entry must reach its name
                // column.
                lines.push_back(line.substr(version >= 1 ? 22 : 18));
                EXPECT_TRUE(std::string("MPDN").find(line[0]) != std::string::npos) << file << ": " << line;
            }
        }
        ASSERT_EQ(module->InstrumentCount(), lines.size()) << "module " << module->number;
        // A drum set is identified by both bank bytes and the program. Each note entry must carry
        // the three values of a listed set, or it would belong to no set the user can choose.
        std::set<std::tuple<int, int, int>> drumSets;
        for (const InstrumentEntry* set : module->DrumSets())
            drumSets.insert({set->lsb, set->msb, set->program});
        for (size_t i = 0; i < lines.size(); ++i) {
            const InstrumentEntry& e = *module->InstrumentAt(i);
            EXPECT_EQ(e.name, lines[i]) << "module " << module->number << " line " << i;
            EXPECT_FALSE(e.name.empty());
            EXPECT_LT(e.lsb, 128);
            EXPECT_LT(e.msb, 128);
            EXPECT_LT(e.program, 128);
            EXPECT_LT(e.note, 128);
            if (e.kind == 'N') {
                EXPECT_TRUE(drumSets.count({e.lsb, e.msb, e.program})) << "note of an unlisted drum set: " << e.name;
            }
        }
        // In the program rows checked next, an unnamed program is just its three digits, so more
        // than four characters means that a name follows.
        EXPECT_FALSE(module->ListBankMaps().empty());
        // The programs of bank map 0 are all named.
        for (const std::string& line : module->ListPrograms(0))
            EXPECT_GT(line.size(), 4u) << module->number;
        // The default drum set names the General MIDI percussion keys.
        for (int key = 35; key <= 81; ++key)
            EXPECT_NE(module->FindInstrumentName('N', 255, 255, 255, key), nullptr) << module->number << " key " << key;
    }
}

TEST_F(ShippedData, GeneralMidiModule)
{
    const ModuleInformation& gm = manager->FindModule(0, false);
    EXPECT_EQ(*gm.FindInstrumentName('M', 0, 0, 0, -1), "Acoustic Grand Piano");
    EXPECT_EQ(*gm.FindInstrumentName('M', 0, 0, 127, -1), "Gunshot");
    EXPECT_EQ(*gm.FindInstrumentName('D', 0, 127, 0, -1), "General MIDI Drum");
    EXPECT_EQ(*gm.FindInstrumentName('N', 0, 127, 0, 36), "Bass Drum 1");
    EXPECT_EQ(*gm.FindInstrumentName('N', 0, 127, 0, 81), "Open Triangle");
    for (int n = 0; n < 128; ++n) {
        const VirtualControl& c = gm.controls[static_cast<size_t>(n)];
        EXPECT_FALSE(c.name.empty()) << n;
        // Colour 0 is what a control has when its definition gives none.
        EXPECT_NE(c.color, 0u) << n;
        // The raw limits, with the offset added, must be in order and fit into a 7-bit data byte.
        EXPECT_LE(c.RawMin(), c.RawMax()) << n;
        EXPECT_GE(c.RawMin(), 0) << n;
        EXPECT_LE(c.RawMax(), 127) << n;
    }
    EXPECT_EQ(gm.controls[7].name, "Volume");
    EXPECT_EQ(gm.controls[7].value, 100);
    const VirtualControl& pan = gm.controls[10];
    EXPECT_EQ(pan.value_min, -64);
    EXPECT_EQ(pan.value_max, 63);
    // The centre position is 0 on the displayed scale of -64 to 63 and 64 as a raw value.
    EXPECT_EQ(pan.value, 64);
    EXPECT_EQ(*gm.ValueName(gm.controls[64].value_table, 127), "On");
    // This is the General MIDI System On message.
    EXPECT_EQ(ExpandControl(gm.controls[160], 0, 0, 0), (Bytes {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

TEST_F(ShippedData, DefaultModuleDefinesEverythingTheSystemInserts)
{
    const ModuleInformation& gs = manager->FindModule(35, false);
    for (int n : SystemControls()) {
        const VirtualControl& c = gs.controls[static_cast<size_t>(n)];
        EXPECT_FALSE(c.name.empty()) << "control " << n << " has no name";
        // Numbers below 128 need no template here. 155 is excepted because it is the tempo
        // control, whose expansion is checked separately below.
        if (n >= 128 && n != 155) {
            EXPECT_FALSE(c.data.empty()) << "control " << n << " sends nothing";
        }
    }
    EXPECT_EQ(ExpandControl(gs.controls[160], 0, 0, 0), (Bytes {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(ExpandControl(gs.controls[161], 0, 0, 0),
        (Bytes {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
    // The value 127 appears as 7F and the checksum follows from it: 0x40 + 0x04 + 0x7F = 195,
    // which is 67 modulo 128, and 128 - 67 = 61 = 0x3D.
    EXPECT_EQ(ExpandControl(gs.controls[131], 0, 0, 127),
        (Bytes {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7}));
    // Channel 3 goes into the low half of each status byte, and the value is sent in controller 6
    // after the parameter number 01 08.
    EXPECT_EQ(ExpandControl(gs.controls[140], 3, 0, 70), (Bytes {0xB3, 0x63, 0x01, 0xB3, 0x62, 0x08, 0xB3, 0x06, 70}));
    // 16383 is the largest 14-bit value and splits into two data bytes of 7F.
    EXPECT_EQ(ExpandControl(gs.controls[153], 1, 0, 16383), (Bytes {0xE1, 0x7F, 0x7F}));
    // P2 supplies the key and P1 the pressure; the channel pressure control on the next line has
    // no key and ignores P2.
    EXPECT_EQ(ExpandControl(gs.controls[151], 2, 60, 99), (Bytes {0xA2, 60, 99}));
    EXPECT_EQ(ExpandControl(gs.controls[150], 2, 0, 99), (Bytes {0xD2, 99}));
    EXPECT_TRUE(ExpandControl(gs.controls[155], 0, 0, 120).empty()); // tempo acts only on the conductor track
    // Drum parameters carry the note in P2.
    for (int n = 200; n <= 215; ++n) {
        const VirtualControl& c = gs.controls[static_cast<size_t>(n)];
        // Only P2 differs between the two calls, so equal bytes would mean that the note is not
        // used by the template.
        EXPECT_NE(ExpandControl(c, 9, 36, 64), ExpandControl(c, 9, 38, 64)) << n;
        EXPECT_FALSE(c.gate_name.empty()) << n;
    }
    EXPECT_EQ(*gs.FindInstrumentName('N', 255, 255, 255, 36), "Bass Drum 1");
    EXPECT_EQ(*gs.FindInstrumentName('M', 1, 8, 0, -1), "Piano 1w");
    EXPECT_EQ(*gs.FindInstrumentName('D', 0, 127, 25, -1), "TR-808");
    EXPECT_EQ(gs.ListBankMaps().size(), 2u);
    EXPECT_EQ(gs.ListVariations(0, 0).size(), 3u); // Piano 1, Piano 1w, Piano 1d
}

TEST_F(ShippedData, XgModuleHasItsOwnSystemOn)
{
    const ModuleInformation& xg = manager->FindModule(48, false);
    EXPECT_EQ(ExpandControl(xg.controls[160], 0, 0, 0), (Bytes {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    // Here the channel is a data byte inside the exclusive message, 04, rather than part of a
    // status byte, and the value 64 becomes 40.
    EXPECT_EQ(
        ExpandControl(xg.controls[175], 4, 0, 64), (Bytes {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x04, 0x72, 0x40, 0xF7}));
    EXPECT_EQ(*xg.FindInstrumentName('N', 255, 255, 255, 13), "Surdo Mute");
    for (int n : SystemControls())
        EXPECT_FALSE(xg.controls[static_cast<size_t>(n)].name.empty()) << n;
}

// Every control with data, in every module, on every channel and at the ends of
// its ranges, expands to well-formed MIDI.
TEST_F(ShippedData, EveryControlTemplateExpandsToWellFormedMidi)
{
    int checked = 0;
    for (const auto& module : manager->Modules()) {
        for (int n = 0; n < 256; ++n) {
            const VirtualControl& c = module->controls[static_cast<size_t>(n)];
            if (c.data.empty())
                continue;
            EXPECT_FALSE(c.name.empty()) << module->number << "/" << n;
            // A template consisting of the tempo code alone expands to nothing and would fail the
            // check for empty output.
            if (c.data == Bytes {TemplateCode::Tempo})
                continue; // sends nothing by design
            // Tries both raw limits and the default. A default of -1 means no value and must not
            // be sent, so the minimum takes its place.
            int p1Values[] = {c.RawMin(), c.RawMax(), c.value < 0 ? c.RawMin() : c.value};
            // The gate limits need their offset added, but the gate itself is already stored as a
            // raw value.
            int p2Values[] = {c.gate_min + c.gate_offset, c.gate_max + c.gate_offset, c.gate};
            // The first channel, the tenth, which General MIDI reserves for drums, and the last.
            for (uint8_t channel : {0, 9, 15}) {
                for (int p1 : p1Values) {
                    for (int p2 : p2Values) {
                        Bytes out = ExpandControl(c, channel, p2, p1);
                        EXPECT_FALSE(out.empty()) << module->number << "/" << n;
                        // ExpandControl has room for 200 bytes, so a result of that length could
                        // have been cut off by the buffer.
                        EXPECT_LT(out.size(), 200u);
                        std::string problem = CheckMidi(out, channel);
                        EXPECT_EQ(problem, "") << "module " << module->number << " control " << n << " (" << c.name
                                               << ") P1=" << p1 << " P2=" << p2 << ": " << Hex(out);
                    }
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50); // the loop above really saw the templates
}

TEST_F(ShippedData, ValueTablesNamedByControlsExist)
{
    for (const auto& module : manager->Modules()) {
        for (int n = 0; n < 256; ++n) {
            const VirtualControl& c = module->controls[static_cast<size_t>(n)];
            if (c.value_table.empty())
                continue;
            // Looking up the lowest raw value shows that the table exists under exactly this name
            // and that it has a text for the bottom of the range.
            EXPECT_NE(module->ValueName(c.value_table, c.RawMin()), nullptr)
                << module->number << "/" << n << " names table " << c.value_table;
        }
    }
}

TEST_F(ShippedData, ShippedUserGauges)
{
    // The store is left empty, so no saved settings take part in the result.
    MemorySettingsStore store;
    Config config;
    config.LoadSettings(store, DataDir() + "/vardel.ini");
    EXPECT_EQ(config.UserGauges[0].Title, "Exp.");
    EXPECT_EQ(config.UserGauges[0].Control, 11);
    // Gauge 1 shows pan: its offset of 64 and minimum of -64 agree with the pan control of the
    // module tables, where raw 64 is the centre.
    EXPECT_EQ(config.UserGauges[1].Control, 10);
    EXPECT_EQ(config.UserGauges[1].Offset, 64);
    EXPECT_EQ(config.UserGauges[1].Min, -64);
}
