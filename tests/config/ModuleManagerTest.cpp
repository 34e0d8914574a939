/*
 * Pins down how module tables, instrument lists and control definitions are parsed and looked up,
 * using files held in memory. A test adds its lists first, then loads a module table that names
 * them, and then inspects the resulting ModuleInformation or the problem list of the manager. The
 * two line builders produce the fixed columns that the list parser expects, so expected values can
 * be traced back to the numbers passed in.
 */
#include "base/VardelError.h"
#include "config/DataTemplate.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include <gtest/gtest.h>

namespace {
// An instrument list line of a version-0 file: kind, then lsb, msb, program and
// note each in a 4-column field from column 2, the name from column 18.
std::string Line(char kind, int lsb, int msb, int program, int note, const std::string& name)
{
    // The widths are minimums, so a number of more than four characters would push the name out of
    // its column.
    char head[32];
    std::snprintf(head, sizeof head, "%c %-4d%-4d%-4d%-4d", kind, lsb, msb, program, note);
    return head + name + "\n";
}

// Version 1 adds the grade in column 18 and moves the name to column 22.
std::string Line1(char kind, int lsb, int msb, int program, int note, int grade, const std::string& name)
{
    char head[32];
    std::snprintf(head, sizeof head, "%c %-4d%-4d%-4d%-4d%-4d", kind, lsb, msb, program, note, grade);
    return head + name + "\n";
}

// The file source is declared before the manager because the manager is built with its address and
// must be destroyed first.
struct ModuleManagerTest : ::testing::Test {
    MemoryFileSource files;
    ModuleManager manager {&files};

    // Stores the text as mod/a.mtb, loads the directory and returns the front module, which is the
    // first section seen when the table has several. The module belongs to the manager, so finish
    // with one result before calling this again. Files named by the table must be added before the
    // call.
    const ModuleInformation& LoadOne(const std::string& mtb)
    {
        files.Add("mod/a.mtb", mtb);
        manager.LoadModules("mod");
        return *manager.Modules().front();
    }
};
} // namespace

TEST_F(ModuleManagerTest, NewManagerHoldsOneEmptyModuleZero)
{
    ASSERT_EQ(manager.Modules().size(), 1u);
    EXPECT_EQ(manager.FindModule(0, false).number, 0);
    // The fallback hands out module 0 itself, not a copy, hence the comparison of addresses.
    EXPECT_EQ(&manager.FindModule(35, true), &manager.FindModule(0, false));
    EXPECT_EQ(manager.ControlsOf(7)[7].value_max, 127);
    // A directory that yields no table leaves the initial empty module in place.
    manager.LoadModules("no/such/dir");
    EXPECT_EQ(manager.Modules().size(), 1u);
}

TEST_F(ModuleManagerTest, FindModuleRaisesWithoutMatchOrFallback)
{
    files.Add("m/a.mtb", "[3]\ndescription=three\n");
    // Loading a table discards the initial empty module 0, so only module 3 is left and the
    // fallback has nothing to return.
    manager.LoadModules("m");
    EXPECT_EQ(manager.FindModule(3, false).description, "three");
    try {
        manager.FindModule(4, true); // no module 0 to fall back on
        FAIL();
    } catch (const VardelError& e) {
        EXPECT_STREQ(e.what(), "要求されたモジュールが見つかりません");
    }
    EXPECT_THROW(manager.FindModule(4, false), VardelError);
    EXPECT_EQ(manager.TryFindModule(4, true), nullptr);
}

TEST_F(ModuleManagerTest, LaterFilesAndNameOrderDecide)
{
    // Listed by name: a.mtb, b.mtb, c.MTB; the one loaded last comes first.
    files.Add("m/b.mtb", "[3]\ndescription=from b\n[7]\ndescription=seven\n");
    // Neither the unknown key x nor the section [name], which has no leading digit, produces a
    // module.
    files.Add("m/a.mtb", "[3]\ndescription=from a\n[0]\ndescription=zero\nx=1\n[name]\n");
    // The extension is matched without regard to case, but d.txt and the file in the subdirectory
    // are passed over.
    files.Add("m/c.MTB", "[9]\ndescription=nine\n");
    files.Add("m/d.txt", "[5]\n");
    files.Add("m/sub/e.mtb", "[6]\n");
    manager.LoadModules("m");
    EXPECT_EQ(manager.FindModule(3, false).description, "from b");
    ModuleManager::ModuleList list = manager.FillModuleList(3);
    // Each file's modules go in front as a block that keeps its own section order: a gives 3, 0,
    // then b puts 3, 7 before them, then c puts 9 first. Both modules 3 stay in the list, and
    // searches stop at the first, so b's is found and selected at index 1.
    EXPECT_EQ(list.lines, (std::vector<std::string> {"9: nine", "3: from b", "7: seven", "3: from a", "0: zero"}));
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(manager.FillModuleList(42).selected, -1);
    EXPECT_THROW(manager.FindModule(5, false), VardelError);
    EXPECT_THROW(manager.FindModule(6, false), VardelError);
}

TEST_F(ModuleManagerTest, ModuleKeysAndFilesRelativeToTheTable)
{
    files.Add("mod/lists/a.txt", "header\n" + Line('M', 0, 0, 1, 0, "Piano"));
    files.Add("mod/lists/b.txt", "header\n" + Line('M', 0, 0, 2, 0, "Bright"));
    files.Add("mod/ctl1.txt", "[7]\nname=Vol1\n[10]\nname=Pan\n");
    files.Add("mod/ctl2.txt", "[7]\nname=Vol2\n");
    // The leading digits of [35abc] give the number 35. File names are split at spaces and tabs
    // and looked up from the directory of the table, mod. Instrument lists are joined in the order
    // named, while a later control file replaces only the controls it defines, so Pan survives
    // from ctl1.txt.
    const ModuleInformation& m
        = LoadOne("[35abc]\ndescription=GS  \nmapislsb=2\ngrade=3\ninstruments=lists/a.txt  lists/b.txt missing.txt\n"
                  "vcontrol=ctl1.txt\tctl2.txt\n");
    EXPECT_EQ(m.number, 35);
    EXPECT_EQ(m.description, "GS  ");
    EXPECT_TRUE(m.mapislsb);
    EXPECT_EQ(m.grade, 3);
    ASSERT_EQ(m.InstrumentCount(), 2u);
    EXPECT_EQ(m.instruments[0].name, "Piano");
    EXPECT_EQ(m.instruments[1].name, "Bright");
    EXPECT_EQ(m.controls[7].name, "Vol2");
    EXPECT_EQ(m.controls[10].name, "Pan");
}

TEST_F(ModuleManagerTest, InstrumentListLines)
{
    // Program columns count from 1 until an "O" line sets another offset, so the same column value
    // 1 is stored as 0 before "O 0" and as 1 after it. Notes are stored as written. The "Mx" line,
    // the blank line and the comment line add nothing, which leaves seven entries.
    std::string list = Line('M', 9, 9, 9, 9, "first line is always skipped");
    list += Line('M', 0, 0, 1, 0, "Piano");
    list += "O 0\n";
    list += Line('M', 0, 0, 1, 0, "Piano at offset 0");
    list += "O x\n"; // "O" without a digit: an entry of kind O
    list += "Mx0   0   1   0   no space in column 1\n";
    list += "m 1\n";                          // short line: numbers 0, empty name
    list += Line('N', 300, 1, 2, 36, "Kick"); // numbers are stored in 8 bits
    list += Line('D', 0, 127, 0, 0, "A very long drum set name that goes on");
    list += Line('M', 0, 0, 0, 0,
        "\x83\x73\x83\x41\x83\x6D\x83\x73\x83\x41\x83\x6D\x83\x73\x83\x41\x83\x6D"
        "\x83\x73\x83\x41\x83\x6D\x83\x73"); // 13 double-byte characters
    list += "\n";
    list += "; comment\n";
    files.Add("mod/i.txt", list);
    const ModuleInformation& m = LoadOne("[1]\ninstruments=i.txt\n");
    ASSERT_EQ(m.InstrumentCount(), 7u);
    auto at = [&](size_t i) { return *m.InstrumentAt(i); };
    EXPECT_EQ(at(0).kind, 'M');
    EXPECT_EQ(at(0).program, 0);
    EXPECT_EQ(at(0).name, "Piano");
    EXPECT_EQ(at(1).program, 1);
    EXPECT_EQ(at(2).kind, 'O');
    EXPECT_EQ(at(3).kind, 'm');
    EXPECT_EQ(at(3).lsb, 1);
    EXPECT_EQ(at(3).name, "");
    // 300 does not fit in a byte, and its low 8 bits are 44.
    EXPECT_EQ(at(4).lsb, 300 & 0xFF);
    EXPECT_EQ(at(4).note, 36);
    EXPECT_EQ(at(4).program, 2); // offset 0 is still in force
    // Names are cut at 26 bytes, here just after the space that follows "name".
    EXPECT_EQ(at(5).name, "A very long drum set name ");
    EXPECT_EQ(at(5).name.size(), 26u);
    EXPECT_EQ(at(6).name.size(), 26u); // 13 characters: 26 bytes, nothing split
    EXPECT_EQ(m.InstrumentAt(7), nullptr);
}

TEST_F(ModuleManagerTest, VersionOneGradesAndLongLines)
{
    // The V line switches the layout of the lines after it; a list without one is read as version
    // 0.
    std::string list = "header\nV 1\n";
    list += Line1('M', 0, 0, 1, 0, 0, "grade 0");
    list += Line1('M', 0, 0, 2, 0, 1, "grade 1");
    list += Line1('M', 0, 0, 3, 0, 2, "grade 2");
    list += std::string(4096, 'x') + "\n"; // too long: reading ends here
    list += Line1('M', 0, 0, 4, 0, 0, "after the long line");
    files.Add("mod/v1.txt", list);
    // The module's grade is an upper limit: entries of grade 0 and 1 are kept and grade 2 is
    // dropped. The last entry has grade 0 and is lost only because it follows the line of 4096
    // bytes.
    const ModuleInformation& m = LoadOne("[1]\ngrade=1\ninstruments=v1.txt\n");
    ASSERT_EQ(m.InstrumentCount(), 2u);
    EXPECT_EQ(m.instruments[0].name, "grade 0");
    EXPECT_EQ(m.instruments[1].name, "grade 1");

    files.Add("mod/v0.txt",
        "header\n" + Line('M', 0, 0, 1, 0, "Piano") + "V 0\n" + std::string(4095, 'y') + "\n"
            + Line('M', 0, 0, 2, 0, "kept"));
    const ModuleInformation& m0 = LoadOne("[1]\ninstruments=v0.txt\n");
    ASSERT_EQ(m0.InstrumentCount(), 2u); // a line of exactly 4095 bytes is fine
    EXPECT_EQ(m0.instruments[1].name, "kept");
}

TEST_F(ModuleManagerTest, InstrumentLookupsAndLists)
{
    // No "O" line here, so column values 1, 9 and 128 are stored as programs 0, 8 and 127, and the
    // lookups below use the stored numbers.
    std::string list = "header\n";
    list += Line('P', 0, 0, 1, 0, "Capital");
    list += Line('P', 0, 8, 1, 0, "Variation 8 has a long name");
    list += Line('M', 0, 0, 1, 0, "Piano 1");
    list += Line('M', 0, 8, 1, 0, "Piano 1w");
    list += Line('M', 3, 8, 1, 0, "Piano 1w lsb 3");
    list += Line('M', 0, 0, 128, 0, "Gun Shot");
    list += Line('D', 0, 127, 1, 0, "STANDARD");
    list += Line('D', 0, 127, 9, 0, "ROOM");
    list += Line('N', 0, 127, 1, 36, "Bass Drum 1");
    list += Line('N', 0, 127, 9, 36, "Room Kick");
    files.Add("mod/i.txt", list);
    const ModuleInformation& m = LoadOne("[1]\ninstruments=i.txt\n");

    // Bank and program all at 255 ask for the default drum set, which here is STANDARD.
    EXPECT_EQ(*m.FindInstrumentName('N', 255, 255, 255, 36), "Bass Drum 1");
    EXPECT_EQ(*m.FindInstrumentName('N', 0, 127, 8, 36), "Room Kick");
    EXPECT_EQ(m.FindInstrumentName('N', 0, 127, 0, 37), nullptr);
    // A note of -1 is not compared; melodic entries hold note 0 and still match.
    EXPECT_EQ(*m.FindInstrumentName('M', 0, 8, 0, -1), "Piano 1w");
    // An lsb of -1 fits both entries with msb 8, and the one listed first wins.
    EXPECT_EQ(*m.FindInstrumentName('M', -1, 8, 0, -1), "Piano 1w");
    EXPECT_EQ(*m.FindInstrumentName('M', 256 + 3, 8, 0, -1), "Piano 1w lsb 3"); // compared in 8 bits
    EXPECT_EQ(m.FindInstrumentName('M', 0, 16, 0, -1), nullptr);

    // Each row is a three-digit number, a space and the name padded or cut to 15 bytes, so
    // "Variation 8 has a long name" ends at "has".
    EXPECT_EQ(m.ListBankMaps(),
        (std::vector<std::string> {"000 Capital        ",
            "008 Variation 8 h"
            "as"}));
    // There is one row for each of the 128 programs, numbered from 1. A program without a name
    // keeps its row as the bare number, so a row's index is the program number.
    std::vector<std::string> programs = m.ListPrograms(0);
    ASSERT_EQ(programs.size(), 128u);
    EXPECT_EQ(programs[0], "001 Piano 1        ");
    EXPECT_EQ(programs[1], "002");
    EXPECT_EQ(programs[127], "128 Gun Shot       ");
    EXPECT_EQ(m.ListPrograms(200), programs); // above 128 reads as map 0
    EXPECT_EQ(m.ListPrograms(8)[0], "001 Piano 1w       ");
    std::vector<std::string> empty = m.ListPrograms(5);
    EXPECT_EQ(empty.front(), "001");
    EXPECT_EQ(empty.back(), "128");
    // The rows show the other bank byte, counted from 0, for the entries with msb 8 and program 0.
    EXPECT_EQ(m.ListVariations(8, 0), (std::vector<std::string> {"000 Piano 1w       ", "003 Piano 1w lsb 3 "}));
    EXPECT_EQ(m.DrumSets().size(), 2u);
}

TEST_F(ModuleManagerTest, MapIsLsbSwapsTheBankBytes)
{
    std::string list = "header\n";
    // With mapislsb set, the lsb column holds the map and the msb column the variation. All three
    // entries are therefore in map 1, and the two pianos become its variations 0 and 8.
    list += Line('P', 1, 0, 1, 0, "SC-55 map");
    list += Line('M', 1, 0, 1, 0, "Piano 1");
    list += Line('M', 1, 8, 1, 0, "Piano 1w");
    files.Add("mod/i.txt", list);
    const ModuleInformation& m = LoadOne("[1]\nmapislsb=1\ninstruments=i.txt\n");
    EXPECT_EQ(m.ListBankMaps(), std::vector<std::string> {"001 SC-55 map      "});
    EXPECT_EQ(m.ListPrograms(1)[0], "001 Piano 1        ");
    EXPECT_EQ(m.ListVariations(1, 0), (std::vector<std::string> {"000 Piano 1        ", "008 Piano 1w       "}));
}

TEST_F(ModuleManagerTest, ControlDefinitionRules)
{
    // Section 300 is beyond the last control and [-1] has no leading digit, so neither defines a
    // control. The colour is written as red, green, blue.
    files.Add("mod/c1.txt",
        "[7]\nname=Volume\ndata=_B0 7 _P1\ncolor=0x0000FF\nvalue=100\n"
        "[10]\nname=Pan\nvalue_min=-64\nvalue_max=63\nvalue_offset=64\n"
        "[20]\nname=NoValue\nvalue=None at all\ngate_name=Key\ngate=5\ngate_offset=2\n"
        "[21]\nname=Full\ndispname=Shown\nvalue_name=Depth\ngate_min=1\ngate_max=9\nvalue_table=Tbl\n"
        "color=0x123456\n"
        "[300]\nname=Ignored\n[-1]\nname=Ignored\n");
    // A later section with a name resets the fields it omits to their defaults, except for the
    // template. In [Tbl], 07 is read as 7, and keys that are not numbers from 0 to 127 are
    // dropped.
    files.Add("mod/c2.txt",
        "[7]\nname=Volume 2\n"         // data missing: keeps the earlier template
        "[10]\ndispname=no name key\n" // no "name": the control is left as it was
        "[Tbl]\n0=zero\n127=top\n128=out\n07=seven\nx1=no\n-1=no\n");
    files.Add("mod/c3.txt", "[Tbl]\n0=newer\n");
    const ModuleInformation& m = LoadOne("[1]\nvcontrol=c1.txt c2.txt c3.txt\n");

    const VirtualControl& vol = m.controls[7];
    EXPECT_EQ(vol.name, "Volume 2");
    EXPECT_EQ(vol.dispname, "Volume 2");
    EXPECT_EQ(vol.value, 0);
    EXPECT_EQ(vol.color, 0u); // color reset to its default by the later file
    // "_B0" and the plain number 7 become bytes, while "_P1" becomes the template code 0xD1, to be
    // replaced by the value on expansion.
    EXPECT_EQ(vol.data, (std::vector<uint8_t> {0xB0, 0x07, 0xD1}));

    const VirtualControl& pan = m.controls[10];
    // The limits are stored as written and shifted by the offset on demand: -64 + 64 = 0 and 63 +
    // 64 = 127.
    EXPECT_EQ(pan.value, 64); // missing value = value_offset, shown as 0
    EXPECT_EQ(pan.RawMin(), 0);
    EXPECT_EQ(pan.RawMax(), 127);
    EXPECT_EQ(pan.dispname, "Pan");

    // A value beginning with "None" is stored as -1, meaning no default.
    EXPECT_EQ(m.controls[20].value, -1);
    // The gate is not shifted: it stays 5 although gate_offset is 2, unlike value, which is stored
    // with its offset added.
    EXPECT_EQ(m.controls[20].gate, 5); // stored as written
    EXPECT_EQ(m.controls[20].gate_name, "Key");
    const VirtualControl& full = m.controls[21];
    EXPECT_EQ(full.DisplayName(), "Shown");
    EXPECT_EQ(full.value_name, "Depth");
    EXPECT_EQ(full.gate_min, 1);
    EXPECT_EQ(full.gate_max, 9);
    // Red and blue change places in storage, so 0x123456 becomes 0x563412.
    EXPECT_EQ(full.color, 0x563412u);
    EXPECT_EQ(full.value_table, "Tbl");

    EXPECT_EQ(*m.ValueName("Tbl", 0), "newer");  // the newest table of that name wins
    EXPECT_EQ(m.ValueName("Tbl", 127), nullptr); // ...entirely
    // "[-1]" does not begin with a digit, so it is a (empty) value table too.
    ASSERT_EQ(m.valueTables.size(), 3u);
    // Tables are kept in load order and both tables named Tbl remain, the older at index 1. Lookup
    // prefers the newest and does not fall back to the older one for entries it lacks.
    EXPECT_EQ(m.valueTables[0].name, "-1");
    const VirtualTable& older = m.valueTables[1];
    EXPECT_EQ(older.names[127], "top");
    EXPECT_EQ(older.names[7], "seven");
    EXPECT_EQ(m.ValueName("tbl", 0), nullptr); // table names are exact
    EXPECT_EQ(m.ValueName("Tbl", 200), nullptr);
}

TEST_F(ModuleManagerTest, ControlColourAndValueEdgeCases)
{
    files.Add("mod/c.txt",
        "[1]\nname=a\ncolor=0x0000FF\n[2]\nname=b\ncolor=0xFF0000\n[3]\nname=c\ncolor=010\n"
        "[4]\nname=d\ncolor=16711680\n[5]\nname=e\nvalue=NONE\n[6]\nname=f\nvalue=3\nvalue_offset=64\n");
    // Numbers follow the C prefixes: 0x is hexadecimal, a leading 0 octal, otherwise decimal.
    // 16711680 is 0xFF0000, so controls 2 and 4 have the same colour. "NONE" shows that case does
    // not matter, and value 3 with offset 64 is stored as 67.
    const ModuleInformation& m = LoadOne("[1]\nvcontrol=c.txt\n");
    EXPECT_EQ(m.controls[1].color, 0x00FF0000u); // pure blue
    EXPECT_EQ(m.controls[2].color, 0x000000FFu); // pure red
    EXPECT_EQ(m.controls[3].color, 0x00080000u); // octal 010 = 8 (blue 8)
    EXPECT_EQ(m.controls[4].color, 0x000000FFu);
    EXPECT_EQ(m.controls[5].value, -1);
    EXPECT_EQ(m.controls[6].value, 67);
}

// I10: templates in control files that are too long or cut off.
TEST_F(ModuleManagerTest, ControlTemplatesAreBoundedAndProblemsListed)
{
    // 300 literal bytes, which only tests the bound while TemplateCode::Capacity is below 300.
    std::string longData;
    for (int i = 0; i < 300; ++i)
        longData += "0x41 ";
    files.Add("mod/c.txt",
        "[130]\nname=long\ndata=" + longData
            + "\n[131]\nname=cut\ndata=0xF0 _NRPNA(\n"
              "[132]\nname=bad\ndata=0xF0 0x41 oops 0xF7\n");
    const ModuleInformation& m = LoadOne("[1]\nvcontrol=c.txt\n");
    EXPECT_EQ(m.controls[130].data.size(), TemplateCode::Capacity);
    // The call is cut off before its arguments. The two controller messages 0x63 and 0x62 are
    // still produced, with FF where the missing values belong.
    EXPECT_EQ(m.controls[131].data, (std::vector<uint8_t> {0xF0, 0xB0, 0x63, 0xFF, 0xB0, 0x62, 0xFF}));
    // An unknown word ends the template: the bytes before it are kept and the F7 after it is not.
    EXPECT_EQ(m.controls[132].data, (std::vector<uint8_t> {0xF0, 0x41}));
    ASSERT_EQ(manager.Problems().size(), 2u);
    EXPECT_NE(manager.Problems()[1].find("[132]: oops"), std::string::npos);
}

TEST_F(ModuleManagerTest, IncludedModuleTablesAndLoops)
{
    // This include leads back to the table being read. It is not followed, so the two modules are
    // not loaded twice.
    files.Add("mod/common.inc", "[5]\ndescription=included\n#include a.mtb\n");
    const ModuleInformation& m = LoadOne("#include common.inc\n[4]\ndescription=own\n");
    EXPECT_EQ(m.number, 5); // the included section was seen first
    EXPECT_EQ(manager.FindModule(4, false).description, "own");
    EXPECT_EQ(manager.Modules().size(), 2u);
}
