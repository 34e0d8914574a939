// The converted sample songs through the program's own SMF import: track layout,
// timebase, tempo and notes must arrive as the Recomposer songs hold them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/TImportSMF.h"
#include "model/EventBase.h"
#include "model/EventList.h"
#include "model/Event.h"
#include "model/VDLFile.h"
#include "rcpcv/RcpConverter.h"

namespace {

std::vector<uint8_t> Sample(const char* name)
{
    std::vector<uint8_t> data;
    const std::string path = std::string(VARDEL_TEST_DATA_DIR) + "/../samples/" + name;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            data.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return data;
}

struct Imported {
    int tracks = 0;
    int resolution = 0;
    int notes = 0;
    std::vector<uint16_t> tempos;           // BPM values on track 0
    std::vector<EventBase> firstMusicTrack; // notes of the track made from Recomposer track 1
};

Imported ConvertAndImport(const char* name, std::size_t expectedChunks)
{
    Imported r;
    const std::vector<uint8_t> image = Sample(name);
    EXPECT_FALSE(image.empty()) << name;
    const auto converted = rcpcv::RcpConverter::Convert(image.data(), image.size());
    EXPECT_TRUE(converted.ok) << converted.error;
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    EXPECT_TRUE(import.ImportBuffer(converted.smf)) << name;
    r.tracks = song.TrackCount();
    r.resolution = song.header.resolution;
    // Chunk 0 (the conductor) lands on track 1 besides feeding track 0; Recomposer
    // track 1 is chunk 1, so track 2 of the song.
    const int musicTrack = 2;
    for (int t = 0; t < r.tracks; ++t) {
        const EventList& list = song.Events(t);
        for (int i = 0; i < list.Count(); ++i) {
            const Event* e = list.Get(i);
            if (IsNoteKind(e->kind)) {
                ++r.notes;
                if (t == musicTrack)
                    r.firstMusicTrack.push_back(*e);
            }
            if (t == 0 && e->kind == EVENT_CC && e->number == CC_TEMPO)
                r.tempos.push_back(e->value);
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(r.tracks), expectedChunks + 1) << name;
    return r;
}

TEST(ConvertedSongImport, RcpSample)
{
    const Imported r = ConvertAndImport("sample-v2.rcp", 19);
    EXPECT_EQ(r.resolution, 48);
    EXPECT_EQ(r.notes, 16);
    EXPECT_EQ(r.tempos, std::vector<uint16_t> {120});
    ASSERT_EQ(r.firstMusicTrack.size(), 16u);
    EXPECT_EQ(r.firstMusicTrack[0].kind, 0x3C);
    EXPECT_EQ(r.firstMusicTrack[0].time, 0u);
    EXPECT_EQ(r.firstMusicTrack[0].gate, 40);
    EXPECT_EQ(r.firstMusicTrack[0].value, 0x64);
    EXPECT_EQ(r.firstMusicTrack[2].gate, 48); // E: gate 48 ends exactly where F starts
    EXPECT_EQ(r.firstMusicTrack[15].kind, 0x3C);
    EXPECT_EQ(r.firstMusicTrack[15].time, 552u);
    EXPECT_EQ(r.firstMusicTrack[15].gate, 20);
}

TEST(ConvertedSongImport, G36Sample)
{
    const Imported r = ConvertAndImport("sample-v3.g36", 37);
    EXPECT_EQ(r.resolution, 48);
    EXPECT_EQ(r.notes, 8);
    EXPECT_EQ(r.tempos, std::vector<uint16_t> {120});
    ASSERT_EQ(r.firstMusicTrack.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(r.firstMusicTrack[i].time, 48u * i);
        EXPECT_EQ(r.firstMusicTrack[i].gate, 36);
    }
}

} // namespace
