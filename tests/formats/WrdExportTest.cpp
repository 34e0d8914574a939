/*
 * Builds small songs in memory, exports them as WRD scripts and compares the resulting text line
 * by line. Tests put page and advance events on track 1, then call Lines, which closes and
 * normalises the track, runs the exporter and splits the script at its CR LF pairs. Matching picks
 * out one kind of command, so drawing and movement can be checked apart from the rest. The last
 * tests work without the fixture: they check the binary form of a page and the writing of a file.
 */
#include "base/TextCodec.h"
#include "formats/WrdExport.h"
#include "formats/WrdPage.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {
// A new song whose WRD track (1) holds one page and some advances.
class WrdSong : public ::testing::Test {
protected:
    // Track 1 is emptied after NewSong so that the script depends only on the events a test adds.
    void SetUp() override
    {
        song.NewSong();
        song.header.wrdTrack = 1;
        song.Events(1).Clear();
    }
    void AddPage(uint32_t time, const WrdPage& page)
    {
        Event event(EVENT_WRD_PAGE, 0, time, 0, 0);
        auto block = page.ToBlock();
        event.SetData(block);
        song.Events(1).Append(event);
    }
    // The advances fall one tick apart: time 1930 with count 3 gives 1930, 1931 and 1932.
    void AddAdvances(uint32_t time, int count)
    {
        for (int i = 0; i < count; ++i)
            song.Events(1).Append(Event(EVENT_WRD_ADVANCE, 0, time + i, 0, 0));
    }
    // Call this once, after the events are added: it appends the end event itself. Tick 100000
    // lies beyond the events these tests use.
    std::vector<std::string> Lines()
    {
        song.Events(1).Append(Event(EVENT_END, 0, 100000, 0, 0));
        song.Events(1).Normalize();
        std::string script = WrdExport::Script(song);
        std::vector<std::string> lines;
        size_t start = 0;
        // Each pass resumes two characters after the CR it found. Text after the last CR LF is not
        // returned, but it leaves start short of the script's size and fails the check below.
        for (size_t end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(script.substr(start, end - start));
        EXPECT_EQ(start, script.size()) << "every line ends with CR LF";
        return lines;
    }
    std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix)
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the line, so a
        // command in mid-line is not picked.
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    static std::string Sjis(const char* utf8) { return TextCodec::Utf8ToCp932(utf8); }

    VDLFile song;
};
} // namespace

TEST_F(WrdSong, TwoLinePageDrawsBothColoursAndMovesOneCellPerCharacter)
{
    WrdPage page;
    page.text = Sjis("あい\r\nう");
    AddPage(480 * 4, page); // measure 1, tick 0 (measure 0 is the setup measure)
    AddAdvances(480 * 4 + 10, 3);
    auto lines = Lines();

    // The sixth header line is the empty one, so the page's own output starts at index 6.
    std::vector<std::string> header(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(header,
        (std::vector<std::string> {"@KestinWRD(1,0);", Sjis("@AllocatePage(1000); // 歌詞追い用1"),
            Sjis("@AllocatePage(1001); // 歌詞追い用2"), "@DisplayPage(1000);", "@Start;", ""}));
    EXPECT_EQ(lines[6], Sjis("// ページ -------------------------------------"));
    EXPECT_EQ(lines[7], "@TIME(2,0);");
    EXPECT_EQ(lines[8], "@ActivePage(1000);@APage(1000);");
    EXPECT_EQ(Matching(lines, "@DrawText"),
        (std::vector<std::string> {"@DrawText(0,0,1,\"" + Sjis("あい") + "\");",
            "@DrawText(0,0,7,\"" + Sjis("あい") + "\");", "@DrawText(0,16,1,\"" + Sjis("う") + "\");",
            "@DrawText(0,16,7,\"" + Sjis("う") + "\");"}));
    // A two-byte character takes a cell 16 pixels wide and high. The second one spans x 16 to 31,
    // and the second line starts at y 16.
    EXPECT_EQ(Matching(lines, "@Move"),
        (std::vector<std::string> {"@Move(0,0,15,15,0,0,1001,1000);", "@Move(16,0,31,15,16,0,1001,1000);",
            "@Move(0,16,15,31,0,16,1001,1000);"}));
}

TEST_F(WrdSong, CentringOffsetsEachLineAndItsAdvances)
{
    WrdPage page;
    page.centring = true;
    page.text = Sjis("ああ\r\nい"); // 4 bytes, then 2 bytes
    AddPage(480 * 4, page);
    AddAdvances(480 * 4 + 10, 3);
    auto lines = Lines();
    auto draws = Matching(lines, "@DrawText");
    ASSERT_EQ(draws.size(), 4u);
    // At 8 pixels a byte, 4 bytes are 32 pixels wide; half of the remaining 607 is 303.5, cut to
    // 303.
    EXPECT_EQ(draws[0].substr(0, 17), "@DrawText(303,0,1");  // (639 - 32) / 2
    EXPECT_EQ(draws[2].substr(0, 18), "@DrawText(311,16,1"); // (639 - 16) / 2
    EXPECT_EQ(Matching(lines, "@Move"),
        (std::vector<std::string> {"@Move(303,0,318,15,303,0,1001,1000);", "@Move(319,0,334,15,319,0,1001,1000);",
            "@Move(311,16,326,31,311,16,1001,1000);"}));
}

TEST_F(WrdSong, TimesAreOneBasedMeasuresAndFortyEighthsOfAQuarter)
{
    WrdPage page;
    page.text = "A B";
    AddPage(480 * 4 * 3 + 240, page); // 3:240
    AddAdvances(480 * 4 * 3 + 240, 3);
    auto lines = Lines();
    // Three measures of 1920 ticks make the fourth measure. A forty-eighth of a quarter is 480 /
    // 48 = 10 ticks, so 240 ticks become 24.
    EXPECT_EQ(lines[7], "@TIME(4,24);");
    // The blank gets no cell of its own; the third advance runs past the text: an 8-pixel cell at its end.
    EXPECT_EQ(Matching(lines, "@Move"),
        (std::vector<std::string> {"@Move(0,0,7,15,0,0,1001,1000);", "@Move(16,0,23,15,16,0,1001,1000);",
            "@Move(24,0,31,15,24,0,1001,1000);"}));
}

TEST_F(WrdSong, AdvancesBeforeAnyPageAreIgnoredAndQuotesCannotEndTheString)
{
    // These advances fall at ticks 1920 and 1921, before the page at 2400, so there is no text for
    // them to move over.
    AddAdvances(480 * 4, 2);
    WrdPage page;
    page.text = "say \"hi\"";
    AddPage(480 * 5, page);
    auto lines = Lines();
    EXPECT_TRUE(Matching(lines, "@Move").empty());
    EXPECT_EQ(Matching(lines, "@DrawText")[0], "@DrawText(0,0,1,\"say 'hi'\");");
}

TEST(WrdPageBlock, RoundTripsAndShortBlocksKeepDefaults)
{
    WrdPage page;
    page.left = 10;
    page.top = -2;
    page.colourAfter = 3;
    page.centring = true;
    page.text = "ab";
    auto block = page.ToBlock();
    // The text starts at byte 64: two letters and the closing NUL fill bytes 64 to 66, which makes
    // 67 bytes.
    ASSERT_EQ(block.size(), 2u + 65u);
    EXPECT_EQ(block[12], 1);
    EXPECT_EQ(block[66], 0);
    WrdPage back = WrdPage::FromBlock(block);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, -2);
    EXPECT_EQ(back.colourAfter, 3);
    EXPECT_TRUE(back.centring);
    EXPECT_EQ(back.text, "ab");

    // Numbers are stored low byte first in two bytes, so 5, 0 reads as 5. Fields beyond the end of
    // the block keep the values of a new page.
    std::vector<uint8_t> shortBlock = {5, 0, 6, 0}; // only left and top
    WrdPage partial = WrdPage::FromBlock(shortBlock);
    EXPECT_EQ(partial.left, 5);
    EXPECT_EQ(partial.right, 639);
    EXPECT_EQ(partial.colourAfter, 7);
    EXPECT_TRUE(partial.text.empty());

    // Of the 70 bytes, the 6 from byte 64 on are text.
    std::vector<uint8_t> unterminated(70, 'x'); // text runs to the end of the block without a NUL
    EXPECT_EQ(WrdPage::FromBlock(unterminated).text, "xxxxxx");
}

TEST(WrdExportFile, FailsWhenTheFileCannotBeCreated)
{
    VDLFile song;
    song.NewSong();
    EXPECT_FALSE(WrdExport::Export("/nonexistent-folder/x.esr", song));
    std::string path = ::testing::TempDir() + "/wrd-export.esr";
    ASSERT_TRUE(WrdExport::Export(path, song));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The zeroed buffer makes a file that is too short compare unequal instead of leaving stray
    // bytes in the comparison.
    char buffer[32] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    EXPECT_GT(n, 0u);
    // The command has 16 characters, and CR LF brings it to 18.
    EXPECT_EQ(std::string(buffer, 18), "@KestinWRD(1,0);\r\n");
}
