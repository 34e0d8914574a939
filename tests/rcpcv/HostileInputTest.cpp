// Damaged and hostile song images: every truncation and many byte changes of the
// samples, and files built to make the converter loop or grow. Each must either fail
// or give a well-formed SMF, within the conversion limits.

#include <gtest/gtest.h>

#include "ConverterTestSupport.h"

namespace rcpcv_test {
namespace {

// Either a clean failure or a structurally valid SMF whose notes all end.
void ExpectCleanResult(const Bytes& image, const std::string& what)
{
    const Converted out = ConvertBytes(image);
    if (!out.result.ok) {
        EXPECT_TRUE(out.result.smf.empty()) << what;
        EXPECT_FALSE(out.result.error.empty()) << what;
        return;
    }
    ASSERT_TRUE(out.valid) << what << ": " << out.readError;
    for (const SmfTrack& t : out.smf.tracks) {
        std::string error;
        ASSERT_TRUE(NotesBalanced(t, error)) << what << ": " << error;
    }
}

class SampleDamage : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleDamage, EveryTruncation)
{
    const Bytes full = SampleBytes(GetParam());
    ASSERT_FALSE(full.empty());
    std::size_t converted = 0;
    for (std::size_t len = 0; len <= full.size(); ++len) {
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(len));
        ExpectCleanResult(cut, "length " + std::to_string(len));
        converted += rcpcv::RcpConverter::Convert(cut.data(), cut.size()).ok;
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(converted, 0u); // cuts inside the track data still convert what is whole
}

TEST_P(SampleDamage, ByteChanges)
{
    const Bytes full = SampleBytes(GetParam());
    ASSERT_FALSE(full.empty());
    // Values that steer the parser: command codes, lengths, filler and bit flips.
    const uint8_t values[] = {0x00, 0xFF, 0xFE, 0xFD, 0xFC, 0xF9, 0xF8, 0xF7, 0x98, 0xE7, 0x80, 0x7F};
    for (std::size_t pos = 0; pos < full.size(); ++pos) {
        Bytes b = full;
        b[pos] ^= 0xFF;
        ExpectCleanResult(b, "flip at " + std::to_string(pos));
        for (uint8_t v : values) {
            b[pos] = v;
            ExpectCleanResult(b, "value " + std::to_string(v) + " at " + std::to_string(pos));
        }
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDamage, ::testing::Values("sample-v2.rcp", "sample-v3.g36"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return std::string(info.param).find("g36") != std::string::npos ? "G36" : "RCP";
    });

TEST(HostileInput, RandomTrackData)
{
    // Pseudo-random records behind a valid header, with and without length fields that fit.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 400; ++round) {
        SongDef s;
        s.g36 = round % 2 == 1;
        Bytes image = Header(s);
        const std::size_t n = 64 + next() * 4;
        for (std::size_t i = 0; i < n; ++i)
            image.push_back(next());
        ExpectCleanResult(image, "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

std::string Repeat(const std::string& item, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += item;
    return s;
}

TEST(HostileInput, ExpansionIsBounded)
{
    struct Case {
        const char* name;
        std::string records;
    } cases[] = {
        // 16 nested loops of 254 passes around notes: far beyond any limit.
        {"nested note loops", Repeat("F9 00 00 00, ", 16) + "3C 01 01 64, " + Repeat("F8 FE 00 00, ", 16) + "FE"},
        // The same without time, so the loop-bomb guard never sees a long body.
        {"nested zero-time loops", Repeat("F9 00 00 00, ", 16) + "EB 00 07 64, " + Repeat("F8 FE 00 00, ", 16) + "FE"},
        // Tempo changes in a huge zero-time loop would flood the conductor.
        {"tempo flood", Repeat("F9 00 00 00, ", 8) + "E7 00 41 40, E7 00 42 00, " + Repeat("F8 FE 00 00, ", 8) + "FE"},
        // Long steps in nested loops (each level short enough for the loop-bomb guard)
        // would run past the SMF time range.
        {"time overflow",
            Repeat("F9 00 00 00, ", 16) + "EB FF 07 64, F8 FE 00 00, " + Repeat("F8 02 00 00, ", 15) + "FE"},
    };
    for (const Case& c : cases) {
        SongDef s;
        TrackDef t;
        t.records = c.records;
        s.tracks = {t, t, t};
        const Bytes image = Song(s);
        const auto r = rcpcv::RcpConverter::Convert(image.data(), image.size());
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_LE(r.smf.size(), 64u * 1024 * 1024) << c.name;
    }
}

TEST(HostileInput, LimitsAreConfigurable)
{
    // A real but long song: 4000 notes in a loop of 2 passes converts under the default
    // limits and fails cleanly under a small event limit.
    SongDef s;
    TrackDef t;
    t.records = "F9 00 00 00, " + Repeat("3C 01 01 64, ", 4000) + "F8 02 00 00, FE";
    s.tracks = {t};
    const Bytes image = Song(s);
    Converted out = ConvertBytes(image);
    ASSERT_TRUE(out.valid) << out.result.error;
    EXPECT_EQ(out.smf.tracks[1].NoteOns(), 8000u);
    rcpcv::ConvertOptions small;
    small.limits.events = 1000;
    EXPECT_FALSE(rcpcv::RcpConverter::Convert(image.data(), image.size(), small).ok);
}

TEST(HostileInput, ManyTracksAreCappedToWhatASongHolds)
{
    // A 99-track G36: silent tracks are left out so the rest fit beside the conductor.
    SongDef s;
    s.g36 = true;
    s.trackCount = 99;
    TrackDef t;
    t.records = "3C 64 30 00 28 00, FE";
    s.tracks = {t, t, t};
    const Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid) << out.result.error;
    EXPECT_EQ(out.smf.tracks.size(), 4u);
}

} // namespace
} // namespace rcpcv_test
