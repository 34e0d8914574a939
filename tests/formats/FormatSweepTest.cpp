// Every prefix of small seed files, and every byte of them set in turn to 00,
// 7F, 80 and FF, must load or fail cleanly (run under the sanitizers to catch
// reads out of bounds). A loaded result must be a consistent song.
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "SmfBytes.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace SmfBytes;

namespace {

constexpr uint8_t FlipValues[] = {0x00, 0x7F, 0x80, 0xFF};

// Calls visit with every prefix and every single-byte change of seed.
template <typename Visit>
void Sweep(const Bytes& seed, Visit visit)
{
    for (size_t length = 0; length <= seed.size(); ++length)
        visit(Bytes(seed.begin(), seed.begin() + std::ptrdiff_t(length)));
    for (size_t i = 0; i < seed.size(); ++i) {
        for (uint8_t value : FlipValues) {
            if (seed[i] == value)
                continue;
            Bytes changed = seed;
            changed[i] = value;
            visit(changed);
        }
    }
}

// minimumTracks: an import always fills a track; a native file may hold none.
void ExpectConsistent(const VDLFile& song, int minimumTracks)
{
    ASSERT_GE(song.TrackCount(), minimumTracks);
    ASSERT_LE(song.TrackCount(), VDLFile::MaxTrackCount);
    for (int t = 0; t < song.TrackCount(); ++t) {
        const EventList& list = song.Events(t);
        ASSERT_GT(list.Count(), 0);
        ASSERT_EQ(list.Get(list.Count() - 1)->kind, EVENT_END);
    }
}

Bytes SmallSongFixture()
{
    std::ifstream in(std::string(VARDEL_TEST_DATA_DIR) + "/fixtures/small_song.vdl.hex");
    Bytes out;
    std::string token;
    while (in >> token)
        out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    return out;
}

std::vector<Bytes> SmfSeeds()
{
    const Bytes conductor = Cat({Meta(0x03, Text("Seed")), Meta(0x02, Text("(C)")), Meta(0x51, Of({0x07, 0xA1, 0x20})),
        Meta(0x58, Of({3, 2, 24, 8})), Meta(0x59, Of({0xFE, 1})), MetaAt(1440, 0x06, Text("Mark")), EndOfTrack});
    const Bytes music = Cat({Meta(0x21, Of({1})), Of({0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7}),
        Of({0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 0xB0, 7, 100, 0x00, 10, 64, 0x00, 0xE0, 0x00, 0x40}),
        Of({0x00, 0xC0, 5, 0x00, 0xA0, 60, 3, 0x00, 0xD0, 9, 0x00, 0xF7, 0x01, 0xF7}), Meta(0x05, Text("la")),
        Of({0x00, 0x99, 36, 90, 0x83, 0x60, 0x89, 36, 0}), EndOfTrack});
    const Bytes format1 = File(1, 96, {conductor, music});
    const Bytes format0 = File(0, 48,
        {Cat({Meta(0x51, Of({0x07, 0xA1, 0x20})), Of({0x00, 0x91, 62, 80, 0x30, 0x81, 62, 0}),
            Of({0x00, 0x99, 36, 90, 0x30, 0x99, 36, 0}), Meta(0x01, Text("t")), EndOfTrack})});
    Bytes riff
        = Cat({Text("RIFF"), Be32(uint32_t(format0.size() + 12)), Text("RMIDdata"), Be32(uint32_t(format0.size()))});
    Append(riff, format0);
    return {format1, format0, riff};
}

} // namespace

TEST(FormatSweep, NativeFileLoadsOrFailsCleanly)
{
    const Bytes seed = SmallSongFixture();
    ASSERT_GT(seed.size(), 1000u);
    VDLFile pristine;
    pristine.NewSong();
    const Bytes pristineBytes = VDLFileIO::ToBytes(pristine);
    size_t loaded = 0, failed = 0;
    VDLFile song;
    Sweep(seed, [&](const Bytes& input) {
        song.RestoreFrom(pristine);
        const int result = VDLFileIO::LoadFromMemory(input, song);
        if (result != VDL_OK) {
            ++failed;
            // A failed load leaves the song as it was.
            ASSERT_EQ(VDLFileIO::ToBytes(song), pristineBytes) << "result " << result;
            return;
        }
        ++loaded;
        ExpectConsistent(song, 0);
        // What loaded saves and loads again to the same bytes.
        const Bytes saved = VDLFileIO::ToBytes(song);
        VDLFile again;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(saved, again), VDL_OK);
        ASSERT_EQ(VDLFileIO::ToBytes(again), saved);
    });
    EXPECT_GT(loaded, 0u);
    EXPECT_GT(failed, seed.size()); // nearly every prefix is damaged
}

TEST(FormatSweep, MidiImportLoadsOrFailsCleanly)
{
    for (const Bytes& seed : SmfSeeds()) {
        {
            VDLFile song;
            song.NewSong();
            ASSERT_TRUE(TImportSMF(song).ImportBuffer(seed)); // the unchanged input itself is good
        }
        size_t imported = 0;
        VDLFile song;
        Sweep(seed, [&](const Bytes& input) {
            song.NewSong();
            TImportSMF import(song);
            if (!import.ImportBuffer(input))
                return;
            ++imported;
            ExpectConsistent(song, 1);
            // Work is bounded by the input: at most 18 passes of one event per byte.
            ASSERT_LE(import.Stats().eventsCreated, 18 * (input.size() + 1));
            ASSERT_LE(import.Stats().measureSteps, 18 * (input.size() + 1));
        });
        EXPECT_GT(imported, seed.size());
    }
}
