/*
 * Feeds damaged texts to the readers of module tables, templates and ini files, and checks that
 * they finish and keep to their limits. Sweep() makes the variants of one module file; LoadWith()
 * puts each beside the three intact ones, loads the set with a new ModuleManager, then queries and
 * expands what came out. The last two tests treat CompileTemplate and TINI directly in the same
 * way. Names and bytes that come out are not compared: sizes, non-null pointers and a normal end
 * are what count.
 */
#include "config/DataTemplate.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "config/TINI.h"
#include "config/VirtualControl.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every prefix of a small module set, and every byte of it set in turn to 00, 7F,
// 80 and FF, loads without failing; built with sanitizers these runs catch any read
// outside the texts. The same for template texts through compile and both expanders.
namespace {
// Includes b.inc, which includes this table again, so loading also has to end on a circle. The x
// after [8] is text behind a section header.
const char kTable[] = "; table\r\n[7]\r\ndescription=x\r\ngrade=1\r\ninstruments=i.txt\r\nvcontrol=c.txt\r\n"
                      "#include b.inc\r\n[8]x\r\n";
const char kInclude[] = "[9]\ninstruments=i.txt\n#include a.mtb\n";
const char kInstruments[] = "header\nV 1\nO 1\nP 0   0   1   0   0   Map\nM 0   0   1   0   0   Piano\n"
                            "D 0   127 1   0   1   Kit\nN 0   127 1   0   36  0   Kick\n";
const char kControls[] = "[130]\nname=a\nvalue=none\ncolor=0x0000FF\ndata=0xF0 0x41 [ 0x40 _1RCH _P1 ] 0xF7\n"
                         "[131]\nname=b\nvalue_offset=64\ndata=_NRPNA(1,_P2) _RPND(_P1, 2) \"q\" _P1M4\n"
                         "[T]\n0=zero\n127=top\n";

struct DamagedInput : ::testing::Test {
    MemoryFileSource files;

    void LoadWith(const std::string& name, const std::string& text)
    {
        // The four intact files go in first and the damaged text then replaces the one of the same
        // name, so it has to be added last.
        files.Add("m/a.mtb", kTable);
        files.Add("m/b.inc", kInclude);
        files.Add("m/i.txt", kInstruments);
        files.Add("m/c.txt", kControls);
        files.Add("m/" + name, text);
        ModuleManager manager(&files);
        manager.LoadModules("m");
        // Holds for an empty a.mtb as well, so the manager must have a module even when the table
        // names none.
        ASSERT_FALSE(manager.Modules().empty());
        for (const auto& module : manager.Modules()) {
            module->ListPrograms(0);
            // 255 is beyond the numbers listed in kInstruments, which end at 127. The answer is
            // ignored; the lookup only has to return.
            module->FindInstrumentName('N', 255, 255, 255, 36);
            uint8_t out[200];
            for (const VirtualControl& c : module->controls) {
                ASSERT_LE(c.data.size(), TemplateCode::Capacity);
                ExpandControlTemplate(c, out, sizeof out, 9, 36, 100);
            }
        }
    }

    void Sweep(const std::string& name, const std::string& seed)
    {
        // n runs from 0 to the full length, so the first variant is the empty text and the last
        // the intact one. A failed ASSERT in LoadWith ends that call only, and the sweep goes on.
        for (size_t n = 0; n <= seed.size(); ++n)
            LoadWith(name, seed.substr(0, n));
        for (size_t i = 0; i < seed.size(); ++i) {
            // 0x80 and 0xFF are negative where char is signed, which can expose a character used
            // as an index without a cast. A zero byte stays inside the std::string and does not
            // shorten it.
            for (char b : {'\x00', '\x7F', '\x80', '\xFF'}) {
                std::string damaged = seed;
                damaged[i] = b;
                LoadWith(name, damaged);
            }
        }
    }
};
} // namespace

TEST_F(DamagedInput, ModuleTable) { Sweep("a.mtb", kTable); }
// This file is reached through the #include line of the intact a.mtb.
TEST_F(DamagedInput, IncludedTable) { Sweep("b.inc", kInclude); }
TEST_F(DamagedInput, InstrumentList) { Sweep("i.txt", kInstruments); }
TEST_F(DamagedInput, ControlDefinitions) { Sweep("c.txt", kControls); }

TEST(DamagedTemplate, CompileAndExpandAnyDamage)
{
    const std::string seeds[] = {
        "0xF0 0x41 0x10 0x42 0x12 [ 0x40 _1RCH 0x15 _P1 ] 0xF7",
        "_NRPNA( _P2 , 0x10 ) _RPND(_P1H,_P1) _RPNA(0,0) \"AB\" _TEMPO 0F0h 0177",
        "_80 _90 _A0 _B0 _C0 _D0 _E0 _CH _PCH _RCH _2RCH _4RCH _P1M4 _P1L4 _P2H",
    };
    auto check = [](const std::string& text) {
        std::string owned(text); // exact-size buffer
        CompiledTemplate t = CompileTemplate(owned);
        ASSERT_LE(t.bytes.size(), TemplateCode::Capacity);
        if (t.badToken) {
            // The offset must point at a character of the text and not at its end, so an empty
            // text cannot report a bad token.
            ASSERT_LT(t.errorOffset, owned.size());
        }
        VirtualControl c;
        c.data = t.bytes;
        // Each buffer has exactly the capacity passed on. At 0 its pointer may be null, so nothing
        // may be written; 3 cuts the expansion short.
        for (size_t capacity : {size_t(0), size_t(3), size_t(200)}) {
            std::vector<uint8_t> out(capacity);
            // 0xFFFF is more than two seven-bit data bytes can carry, and 0x13 is a channel above
            // 15.
            ASSERT_LE(
                ExpandTemplate(t.bytes.data(), t.bytes.size(), out.data(), capacity, 0x13, 0xFFFF, 0xFFFF), capacity);
            ASSERT_LE(ExpandControlTemplate(c, out.data(), capacity, 0xFF, 0, 0), capacity);
        }
        FormatTemplate(t.bytes);
    };
    for (const std::string& seed : seeds) {
        for (size_t n = 0; n <= seed.size(); ++n)
            check(seed.substr(0, n));
        // Besides the four byte values of Sweep(), the characters of function forms and quotes are
        // tried, so the damage can open or close one at any place.
        for (size_t i = 0; i < seed.size(); ++i)
            for (char b : {'\x00', '\x7F', '\x80', '\xFF', '(', ',', ')', '"'}) {
                std::string damaged = seed;
                damaged[i] = b;
                check(damaged);
            }
    }
}

TEST(DamagedIni, EveryPrefixAndByte)
{
    // Gathers the awkward spots: spaces round the equals sign, an entry right behind a section
    // header, a name with a space, a CRLF, and a last line with neither equals sign nor line end.
    const std::string seed = "x=1\n[s]\nk = v\n#include b.ini\n[t]x=2\n;c\nabc def=3\n[u]\r\nkey";
    MemoryFileSource files;
    // b.ini includes a.ini in turn, so even the intact text forms a circle that the reader must
    // break.
    files.Add("b.ini", "[b]\n#include a.ini\n");
    auto load = [&](const std::string& text) {
        files.Add("a.ini", text);
        TINI ini(&files);
        ini.LoadFile("a.ini");
        ini.ForEachSection([&](const char*, const TINIValues& values) {
            // A line without an equals sign may be skipped or reported, but whatever is reported
            // must have both texts.
            ini.ForEachEntry(values, [](const char* k, const char* v) { ASSERT_TRUE(k && v); });
        });
    };
    for (size_t n = 0; n <= seed.size(); ++n)
        load(seed.substr(0, n));
    for (size_t i = 0; i < seed.size(); ++i)
        for (char b : {'\x00', '\x7F', '\x80', '\xFF', '[', ']', '=', '\n', '#'}) {
            std::string damaged = seed;
            damaged[i] = b;
            load(damaged);
        }
}
