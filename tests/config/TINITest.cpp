/*
 * Checks the INI reader, mostly against files held in memory: how lines are split, how names and
 * keys match, what number conversion and defaults give, and how includes are resolved and bounded.
 * A test usually hands a text to the fixture's Load, which registers it under a path and parses
 * it, then compares the entries or section names read back with literal lists. Include tests
 * register the other files before loading, since an include is followed during the load, and use
 * the source's read counts to prove how often a file was opened. The last tests cover large inputs
 * and changing a key after loading.
 */
#include "config/MemoryFileSource.h"
#include "config/TINI.h"
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {
struct TINITest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so files registered by one test are unknown
    // to the next. The TINI objects hold a pointer to this member.
    MemoryFileSource files;

    // Loops call this repeatedly with the default path, so they rely on a later Add replacing the
    // earlier text of a.ini. The check is EXPECT and not ASSERT because ASSERT needs a function
    // that returns void.
    std::unique_ptr<TINI> Load(const std::string& text, const std::string& path = "a.ini")
    {
        files.Add(path, text);
        auto ini = std::make_unique<TINI>(&files);
        EXPECT_TRUE(ini->LoadFile(path));
        return ini;
    }

    // A missing section and an empty one both give an empty list; use FindSection or Sections
    // where the difference matters. Keys and values are copied into strings, so the result stays
    // valid after the TINI is gone.
    static std::vector<std::pair<std::string, std::string>> Entries(const TINI& ini, const char* section)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        const TINIValues* values = ini.FindSection(section);
        if (values)
            ini.ForEachEntry(*values, [&](const char* k, const char* v) { entries.emplace_back(k, v); });
        return entries;
    }

    static std::vector<std::string> Sections(const TINI& ini)
    {
        std::vector<std::string> names;
        ini.ForEachSection([&](const char* name, const TINIValues&) { names.push_back(name); });
        return names;
    }
};
using KeyValues = std::vector<std::pair<std::string, std::string>>;
} // namespace

TEST_F(TINITest, SectionNamesAreExactAndKeysIgnoreCase)
{
    // A repeated key takes the last value but keeps its first spelling: Title=a followed by
    // TITLE=b leaves one entry, Title with b. [gauge] is a separate section, so its title=c
    // changes nothing in [Gauge].
    auto ini = Load("[Gauge]\nTitle=a\nTITLE=b\n[gauge]\ntitle=c\n");
    EXPECT_EQ(Entries(*ini, "Gauge"), (KeyValues {{"Title", "b"}}));
    EXPECT_EQ(Entries(*ini, "gauge"), (KeyValues {{"title", "c"}}));
    EXPECT_STREQ(ini->GetString("Gauge", "tItLe", "x"), "b");
    EXPECT_EQ(ini->FindSection("GAUGE"), nullptr);
}

TEST_F(TINITest, LineRules)
{
    // Blanks before a value go, those after it stay, as in "value  ". A line without '=' adds
    // nothing, and of "abc def=1" only the last word becomes the key. A section opened again
    // continues the first one: k=1, then k=3 and j=4, give k=3, j=4, while k=0 before any header
    // and k=2 under [t] stay out.
    struct Case {
        const char* text;
        KeyValues expected; // of section "s"
    } cases[] = {
        {"[s]\nkey =  value  \n", {{"key", "value  "}}},
        {"[s]\nkey\nother=1\n", {{"other", "1"}}},
        {"[s]\nabc def=1\n", {{"def", "1"}}},
        {"[s]\nk=\n", {{"k", ""}}},
        {"[s]\nk=a;b#c\n", {{"k", "a;b#c"}}},
        {"[s]\n;k=1\n#k=2\n\t k3=3\r\n", {{"k3", "3"}}},
        {"k=0\n[s]\nk=1\n[t]\nk=2\n[s]\nk=3\nj=4\n", {{"k", "3"}, {"j", "4"}}},
        {"[s]\r\nk=v\r\nl=w", {{"k", "v"}, {"l", "w"}}},
        {"[s]\nk\t=\tv\n", {{"k", "v"}}},
        {"[s] \nk=v\n", {{"k", "v"}}},
        {"[s]x=2\n", {{"", "2"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entries(*Load(c.text), "s"), c.expected) << c.text;

    // I5: a NUL inside the file ends its text.
    const char withNul[] = "[s]\nk=v\0k2=v2\n";
    // The explicit length keeps the embedded NUL and drops only the literal's own terminator.
    // Building the string from the bare pointer would stop at the NUL and never show k2 to the
    // parser.
    EXPECT_EQ(Entries(*Load(std::string(withNul, sizeof withNul - 1)), "s"), (KeyValues {{"k", "v"}}));
}

TEST_F(TINITest, ValuesAndDefaults)
{
    // The default is used only when the key or section is missing. A key that is present but empty
    // or not a number gives 0, and "-42xyz" gives the number it starts with. small is one below
    // INT_MIN, so it is held there.
    auto ini = Load("[s]\nempty=\nn= -42xyz\nbig=99999999999999999999\nsmall=-2147483649\nword=abc\n");
    EXPECT_STREQ(ini->GetString("s", "empty", "default"), "");
    EXPECT_STREQ(ini->GetString("s", "missing", "default"), "default");
    EXPECT_STREQ(ini->GetString("nosection", "empty", "default"), "default");
    EXPECT_EQ(ini->GetInt("s", "empty", 9), 0);
    EXPECT_EQ(ini->GetInt("s", "n", 9), -42);
    EXPECT_EQ(ini->GetInt("s", "big", 9), INT_MAX); // I7: saturated
    EXPECT_EQ(ini->GetInt("s", "small", 9), INT_MIN);
    EXPECT_EQ(ini->GetInt("s", "word", 9), 0);
    EXPECT_EQ(ini->GetInt("s", "missing", 9), 9);
}

// I3, I4: texts that end inside a header, a key or a directive.
TEST_F(TINITest, TextsEndingAnywhereEndCleanly)
{
    // An unclosed header still opens its section, even with an empty name for "[". A last key
    // counts only once its '=' has been read. Each case must list at least one section, because
    // the loop calls back() on the list.
    struct Case {
        const char* text;
        std::vector<std::string> sections;
        KeyValues entries; // of the last section
    } cases[] = {
        {"[a]", {"a"}, {}},
        {"[abc", {"abc"}, {}},
        {"[", {""}, {}},
        {"[s]\nkey", {"s"}, {}},
        {"[s]\nkey=", {"s"}, {{"key", ""}}},
        {"[s]\nkey =", {"s"}, {{"key", ""}}},
        {"[s]\n#include", {"s"}, {}},
        {"[s]\n#include ", {"s"}, {}},
        {"[s]\n#inc", {"s"}, {}},
        {"[s]\n;", {"s"}, {}},
        {"[s]\nk=v\n[t", {"s", "t"}, {}},
    };
    for (const Case& c : cases) {
        auto ini = Load(c.text);
        EXPECT_EQ(Sections(*ini), c.sections) << c.text;
        EXPECT_EQ(Entries(*ini, c.sections.back().c_str()), c.entries) << c.text;
    }
    // Every prefix of a text loads (a sanitizer build catches any read past the end).
    const std::string text = "x=1\n[s]\nk = v\n#include b.ini\n[t]x=2\n;c\nabc def=3";
    // The bound is inclusive so that both the empty text and the whole text are loaded. b.ini is
    // not registered here, so its include also has to fail without failing the load.
    for (size_t n = 0; n <= text.size(); ++n)
        Load(text.substr(0, n));
}

TEST_F(TINITest, SectionsAreVisitedInFileOrder)
{
    // Sorting would give 0, 35, alpha, zeta. The second [zeta] neither adds a name nor moves the
    // first.
    auto ini = Load("[zeta]\n[alpha]\n[35]\n[zeta]\n[0]\n");
    EXPECT_EQ(Sections(*ini), (std::vector<std::string> {"zeta", "alpha", "35", "0"}));
}

TEST_F(TINITest, IncludesLoadRelativeToTheIncludingFile)
{
    files.Add("songs/sub.ini", "[inner]\nk=sub\n");
    files.Add("sub.ini", "[inner]\nk=top\n");
    // Both sub.ini files define inner/k with different values, so the value tells which directory
    // was searched. b=2 must land in outer although the included file has opened [inner] in
    // between: the including file's current section survives the include.
    auto ini = Load("[outer]\na=1\n#include sub.ini\nb=2\n#INCLUDEsub.ini\n", "songs/a.ini");
    EXPECT_EQ(Entries(*ini, "outer"), (KeyValues {{"a", "1"}, {"b", "2"}}));
    EXPECT_STREQ(ini->GetString("inner", "k", ""), "sub");

    // b.ini has no directory, so the top-level sub.ini is meant. The name ends at the first blank
    // and the words after it are ignored.
    auto top = Load("[outer]\n#include\tsub.ini trailing words\n", "b.ini");
    EXPECT_STREQ(top->GetString("inner", "k", ""), "top");

    // Backslash separators of tables written elsewhere, and a missing file.
    files.Add("songs/deep/x.ini", "[x]\nk=1\n");
    auto back = Load("#include deep\\x.ini\n#include missing.ini\n[y]\n", "songs/c.ini");
    EXPECT_STREQ(back->GetString("x", "k", ""), "1");
    EXPECT_NE(back->FindSection("y"), nullptr);
}

TEST_F(TINITest, IncludeLineWithoutANameReadsNothing)
{
    auto ini = std::make_unique<TINI>(&files);
    ini->LoadText("#include a.ini\n[s]\nk=1\n"); // a text without a name includes nothing
    EXPECT_EQ(files.ReadCount("a.ini"), 0);
    EXPECT_STREQ(ini->GetString("s", "k", ""), "1");
}

// I1: self includes and cycles are refused; I2: depth and non-regular files.
TEST_F(TINITest, IncludeLoopsAndDepthAreBounded)
{
    files.Add("a.mtb", "[a]\nk=1\n#include a.mtb\n#include ./a.mtb\n");
    TINI self(&files);
    EXPECT_TRUE(self.LoadFile("a.mtb"));
    EXPECT_EQ(files.ReadCount("a.mtb"), 1);
    EXPECT_STREQ(self.GetString("a", "k", ""), "1");

    files.Add("x/p.mtb", "[p]\n#include ../x/q.mtb\n");
    files.Add("x/q.mtb", "[q]\n#include p.mtb\n");
    TINI cycle(&files);
    // From x/p.mtb the name ../x/q.mtb leads to x/q.mtb, whose p.mtb leads back to x/p.mtb. That
    // file is still being loaded, so it is not read again.
    cycle.LoadFile("x/p.mtb");
    EXPECT_EQ(files.ReadCount("x/p.mtb"), 1);
    EXPECT_EQ(files.ReadCount("x/q.mtb"), 1);

    // A chain of 40 distinct files stops after 16 levels.
    for (int i = 0; i < 40; ++i)
        files.Add("c" + std::to_string(i) + ".ini",
            "[c" + std::to_string(i) + "]\n#include c" + std::to_string(i + 1) + ".ini\n");
    TINI chain(&files);
    chain.LoadFile("c0.ini");
    // Each file opens its section before its include line, so the section count equals the number
    // of files loaded, c0 to c15.
    EXPECT_EQ(chain.SectionCount(), TINI::MaxIncludeDepth);

    // The same file may be included twice in a row (not a loop).
    files.Add("twice.ini", "#include once.ini\n#include once.ini\n");
    files.Add("once.ini", "[o]\n");
    TINI twice(&files);
    twice.LoadFile("twice.ini");
    // Only files still being loaded are refused. The first once.ini is finished when the second
    // line is reached, so it is read again.
    EXPECT_EQ(files.ReadCount("once.ini"), 2);

    files.AddSpecial("dev/zero");
    files.Add("big.ini", std::string(TINI::MaxFileBytes + 1, ' '));
    files.Add("inc.ini", "#include dev/zero\n#include big.ini\n[s]\n");
    // As includes, the special file and the one a single byte over the limit are skipped and the
    // outer load succeeds with just [s]. Loaded directly, the same files make LoadFile return
    // false.
    TINI special(&files);
    EXPECT_TRUE(special.LoadFile("inc.ini"));
    EXPECT_EQ(Sections(special), (std::vector<std::string> {"s"}));
    EXPECT_FALSE(special.LoadFile("dev/zero"));
    EXPECT_FALSE(special.LoadFile("big.ini"));
    EXPECT_FALSE(special.LoadFile("nothing.ini"));
}

TEST_F(TINITest, DiskFilesThatAreNotRegularAreRefused)
{
    TINI ini;
    EXPECT_FALSE(ini.LoadFile("/dev/zero"));
    EXPECT_FALSE(ini.LoadFile("/"));
    EXPECT_FALSE(ini.LoadFile("/nonexistent/vardel.ini"));
    EXPECT_EQ(ini.SectionCount(), 0u);
}

// I8: the second byte of a double-byte character may be 0x5C ('\'); the include
// name 表.mtb (95 5C 2E 6D 74 62) must not be split there.
TEST_F(TINITest, IncludeNamesAreDecodedFromShiftJis)
{
    files.Add("dir/\xE8\xA1\xA8.mtb", "[t]\nk=1\n"); // 表.mtb in UTF-8, as on disk
    // A \x escape takes every hex digit that follows, so the dot after 5C is what ends it here; a
    // name continuing with a digit or a to f would need a split literal.
    auto ini = Load("#include \x95\x5C.mtb\n", "dir/a.mtb");
    EXPECT_STREQ(ini->GetString("t", "k", ""), "1");
}

// I6: very long lines need no line buffer; keys and values point into the text.
TEST_F(TINITest, LongKeysAndValues)
{
    std::string key(100000, 'k');
    std::string value(1 << 20, 'v');
    auto ini = Load("[s]\n" + key + "=" + value + "\nshort=1\n");
    // The null default tells a missing key from an empty value, and the ASSERT must come before
    // the std::string is built, which may not be given null.
    const char* found = ini->GetString("s", key, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), value);
    EXPECT_STREQ(ini->GetString("s", "short", ""), "1");
}

// I9: 100 000 keys of one length in one section load with a bounded number of
// key comparisons (a single chain per length bucket would need ~5 * 10^9).
TEST_F(TINITest, ManyKeysOfOneLengthLoadInLinearTime)
{
    std::string text = "[s]\n";
    for (int i = 0; i < 100000; ++i) {
        char key[16];
        // A 'k', seven digits and the terminator take 9 of the 16 bytes. The padding gives all
        // keys the same length, which is the point of the test.
        std::snprintf(key, sizeof key, "k%07d", i);
        text += key;
        text += "=";
        text += std::to_string(i);
        text += "\n";
    }
    // Differs from k0000007 only in case, so it must replace that value and leave the count at
    // 100000.
    text += "K0000007=again\n";
    auto ini = Load(text);
    // The bound allows about 100 comparisons for each of the 100001 lines.
    EXPECT_LT(ini->KeyComparisons(), 10000000u);
    EXPECT_EQ(ini->FindSection("s")->Count(), 100000u);
    EXPECT_STREQ(ini->GetString("s", "k0099999", ""), "99999");
    EXPECT_STREQ(ini->GetString("s", "k0000007", ""), "again");
    const char* firstKey = ini->FindSection("s")->First()->key;
    EXPECT_STREQ(firstKey, "k0000000");
}

TEST_F(TINITest, ManySectionsStayFindable)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "[sec" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    auto ini = Load(text);
    EXPECT_EQ(ini->SectionCount(), 5000u);
    EXPECT_STREQ(ini->GetString("sec4321", "k", ""), "4321");
    EXPECT_EQ(Sections(*ini).front(), "sec0");
    EXPECT_EQ(Sections(*ini).back(), "sec4999");
}

TEST_F(TINITest, SetKeyReplacesInPlaceAndAppendsNewKeys)
{
    auto ini = Load("[s]\na=1\nb=2\n");
    // FindSection hands out a pointer to const, while SetKey needs a section it may change.
    TINIValues& s = const_cast<TINIValues&>(*ini->FindSection("s"));
    ini->SetKey(s, "A", "3");
    ini->SetKey(s, "c", "4");
    EXPECT_EQ(Entries(*ini, "s"), (KeyValues {{"a", "3"}, {"b", "2"}, {"c", "4"}}));
}
