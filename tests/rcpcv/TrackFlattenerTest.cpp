// Loop and same-measure expansion, checked on the order of executed records.

#include <gtest/gtest.h>

#include <string>

#include "RcpFixture.h"
#include "rcpcv/RcpRecord.h"
#include "rcpcv/TrackFlattener.h"

namespace rcpcv_test {
namespace {

using rcpcv::RcpRecord;
using rcpcv::RecordLayout;
using rcpcv::TrackFlattener;

// Four-byte records only; an incomplete one at the end is left out. A record's place in the result
// is the index that Flatten prints.
std::vector<RcpRecord> Decode(const std::string& text)
{
    const Bytes b = Records(text, false);
    std::vector<RcpRecord> recs;
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
        recs.push_back(RcpRecord::Decode(b.data() + i, RecordLayout::Four));
    return recs;
}

// Executed indices, "v" for a measure closed by an FC.
std::string Flatten(
    const std::vector<RcpRecord>& recs, int64_t budget = 1'000'000, TrackFlattener::Settings settings = {})
{
    // budget is this call's own copy, so each Flatten starts with the full amount; the flattener
    // draws on it through the pointer.
    TrackFlattener f(recs, RecordLayout::Four, 48, false, settings, &budget);
    std::string out;
    for (;;) {
        const int i = f.Next();
        if (i == TrackFlattener::End)
            break;
        // Keeps the records executed so far and marks the stop, so a test can tell it from a
        // normal end.
        if (i == TrackFlattener::BudgetExhausted)
            return out + " <budget>";
        if (!out.empty())
            out += ' ';
        out += i == TrackFlattener::MeasureEnd ? "v" : std::to_string(i);
    }
    return out;
}

// The padding spaces make "1" match only as a whole entry, not inside "17". pos advances by one,
// not by the needle's length, because neighbouring entries share a space: "1 1" must count as 2.
std::size_t Count(const std::string& flat, const std::string& index)
{
    std::size_t n = 0, pos = 0;
    const std::string padded = " " + flat + " ";
    const std::string needle = " " + index + " ";
    while ((pos = padded.find(needle, pos)) != std::string::npos) {
        ++n;
        ++pos;
    }
    return n;
}

// F9, F8 and FC steer the order but are not listed themselves, which explains the gaps in the
// expected indices. An FC holds a measure number, then a low-byte-first offset from the start of
// the track block: 0x2C is record 0, and 0x34 is record (0x34 - 0x2C) / 4 = 2. In "chain" the
// second FC points at the first and so replays records 0 and 1.
TEST(TrackFlattener, OrderOfExecutedRecords)
{
    // In the case with a pointer outside the track, 0xFC would be record 52 of 6, so measure 1 is
    // used; measures count from 0, which makes it record 2. The endless counts 0 and FF play
    // twice.
    struct Case {
        const char* name;
        const char* records;
        const char* expected;
    } cases[] = {
        {"loop x3", "F9 00 00 00, 3C 30 28 64, F8 03 00 00, FD, FE", "1 1 1 3 4"},
        {"same measure", "3C 30 28 64, FD, FC 00 2C 00, 3E 30 28 64, FD, FE", "0 1 0 1 3 4 5"},
        {"chain", "3C 30 28 64, FD, FC 00 2C 00, FC 01 34 00, 3E 30 28 64, FD, FE", "0 1 0 1 0 1 4 5 6"},
        {"FC closes an open measure", "3C 30 28 64, FC 00 2C 00, FE", "0 v 0 v 2"},
        {"FC in a loop replays every pass", "3C 30 28 64, FD, F9 00 00 00, FC 00 2C 00, F8 03 00 00, FE",
            "0 1 0 1 0 1 0 1 5"},
        {"FC after a loop end closes the open measure",
            "3C 30 28 64, F9 00 00 00, 3E 30 28 64, F8 02 00 00, FC 00 2C 00, FE", "0 2 2 v 0 2 2 v 5"},
        {"endless 0", "F9 00 00 00, 3C 30 28 64, F8 00 00 00, FE", "1 1 3"},
        {"endless FF", "F9 00 00 00, 3C 30 28 64, F8 FF 00 00, FE", "1 1 3"},
        {"dangling F8", "3C 30 28 64, F8 03 00 00, FE", "0 2"},
        {"open loop at end", "F9 00 00 00, 3C 30 28 64, FE", "1 2"},
        {"self reference", "3C 30 28 64, FD, FC 01 34 00, FE", "0 1 3"},
        {"pointer outside the track uses the measure number", "3C 30 28 64, FD, 3E 30 28 64, FD, FC 01 FC 00, FE",
            "0 1 2 3 2 3 5"},
        {"pointer and measure both invalid", "3C 30 28 64, FD, FC 09 FC 7F, FE", "0 1 3"},
        {"stray continuation", "F7 00 41 42, 3C 30 28 64, FE", "1 2"},
        {"no track end", "3C 30 28 64, FD", "0 1"},
        {"replay running into FE returns to the FC", "FD, 3C 30 28 64, FC 00 30 00, 3E 30 28 64, FE", "0 1 v 1 v 3 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flatten(Decode(c.records)), c.expected) << c.name;
}

TEST(TrackFlattener, NestingBeyondTheLimitPlaysInnermostOnce)
{
    // The F9 records take indices 0 to 16, so the note is index 17; 2 to the power of 16 passes
    // give 65536.
    std::string recs;
    for (int i = 0; i < 17; ++i)
        recs += "F9 00 00 00, ";
    recs += "3C 01 01 64, ";
    for (int i = 0; i < 17; ++i)
        recs += "F8 02 00 00, ";
    recs += "FE";
    const std::string flat = Flatten(Decode(recs));
    EXPECT_EQ(Count(flat, "17"), 65536u); // 16 working levels of 2 passes; the 17th plays once
}

TEST(TrackFlattener, LoopBombGuard)
{
    // 4 bars of 4/4 at timebase 48 = 16 beats; x200 = 3200 beats: kept.
    std::string bars4 = "F9 00 00 00, ";
    // A step of 0xC0 = 192 ticks is four beats, one bar. Index 1 is the first bar's note, so its
    // count equals the number of passes.
    for (int i = 0; i < 4; ++i)
        bars4 += "3C C0 10 64, FD, ";
    EXPECT_EQ(Count(Flatten(Decode(bars4 + "F8 C8 00 00, FE")), "1"), 200u);
    // 8 bars x 250 = 8000 beats: played twice instead.
    std::string bars8 = "F9 00 00 00, ";
    for (int i = 0; i < 8; ++i)
        bars8 += "3C C0 10 64, FD, ";
    EXPECT_EQ(Count(Flatten(Decode(bars8 + "F8 FA 00 00, FE")), "1"), 2u);
}

TEST(TrackFlattener, BudgetStopsEndlessStructures)
{
    // Zero-time loops nested 16 deep with 254 passes each would never finish.
    std::string recs;
    // 16 levels all take effect, as the nesting test shows, and the count FE = 254 is an ordinary
    // one, unlike FF. The EB has step 0, so no musical time passes and only the budget can end the
    // run.
    for (int i = 0; i < 16; ++i)
        recs += "F9 00 00 00, ";
    recs += "EB 00 07 64, ";
    for (int i = 0; i < 16; ++i)
        recs += "F8 FE 00 00, ";
    recs += "FE";
    const std::string flat = Flatten(Decode(recs), 100000);
    EXPECT_NE(flat.find("<budget>"), std::string::npos);
}

TEST(TrackFlattener, SameMeasureChainLimit)
{
    // 150 FCs each pointing at the one before; the first points at the note.
    std::string recs = "3C 30 28 64, FD, ";
    for (int i = 0; i < 150; ++i) {
        // FC number i is record 2 + i and points at record 1 + i: for i = 1 that is 0x2C + 4 * 2 =
        // 0x34, the first FC. The last offset, 0x284, needs the high byte and is written 84 02.
        const int target = i == 0 ? 0x2C : 0x2C + 4 * (2 + i - 1);
        char buf[32];
        std::snprintf(buf, sizeof buf, "FC 00 %02X %02X, ", target & 0xFC, target >> 8);
        recs += buf;
    }
    recs += "FE";
    TrackFlattener::Settings s;
    s.maxChainHops = 100;
    const std::string flat = Flatten(Decode(recs), 1'000'000, s);
    // Chains up to 100 hops replay the note; longer ones are ignored.
    EXPECT_EQ(Count(flat, "0"), 1u + 101u);
}

TEST(TrackFlattener, G36PointersAndCounts)
{
    const Bytes b = Records("3C 64 30 00 28 00, FD, FC 00 01 00 30 00, F9 00 00 00 00 00, 3E 64 30 00 28 00, "
                            "F8 00 2C 01 00 00, FE",
        true);
    std::vector<RcpRecord> recs;
    for (std::size_t i = 0; i + 6 <= b.size(); i += 6)
        recs.push_back(RcpRecord::Decode(b.data() + i, RecordLayout::Six));
    int64_t budget = 1'000'000;
    TrackFlattener f(recs, RecordLayout::Six, 48, false, {}, &budget);
    std::size_t notes3E = 0, notes3C = 0;
    // A measure end must not stop the loop, while the end of the track or a spent budget does.
    for (int i; (i = f.Next()) >= 0 || i == TrackFlattener::MeasureEnd;) {
        // A measure end is no record index, so it must not reach recs[i].
        if (i < 0)
            continue;
        notes3E += recs[i].cmd == 0x3E;
        notes3C += recs[i].cmd == 0x3C;
    }
    // Once as written and once more through the FC.
    EXPECT_EQ(notes3C, 2u);
    // Read as a single byte the count would be 0x2C, only 44 passes.
    EXPECT_EQ(notes3E, 300u); // 16-bit loop count 0x012C
}

} // namespace
} // namespace rcpcv_test
