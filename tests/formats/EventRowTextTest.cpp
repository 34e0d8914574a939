/*
 * Builds list rows from single events and compares their texts with literals. An event goes in
 * with the time of the event after it, a module that may be null, and the song's conductor. The
 * conductor decides whether black keys are spelled with sharps or flats, which the second test
 * shows by changing the key.
 */
#include "config/ModuleInformation.h"
#include "formats/EventRowText.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>

namespace {
// The event time is fixed at 1920, one 4/4 measure of 480 per quarter, and measure and tick are
// set by hand to match it, so the rows can expect position "1:0000".
Event At(uint8_t kind, uint8_t number, uint16_t gate, uint16_t value, std::vector<uint8_t> data = {})
{
    Event e(kind, number, 1920, gate, value);
    e.measure = 1;
    e.tick = 0;
    if (!data.empty())
        e.SetData(data);
    return e;
}
} // namespace

TEST(EventRowText, NamesEachKindAsTheEventListShowsIt)
{
    VDLFile song;
    song.NewSong();
    ModuleInformation module;
    module.controls[7].name = "Volume";
    module.controls[10].name = "Panpot";
    // The offset is subtracted for display: the Panpot case stores 64 and shows "0".
    module.controls[10].value_offset = 64;
    module.controls[20].name = "Silent";
    // With -1 here the value text stays empty, whatever the event holds: the Silent case stores 5.
    module.controls[20].value = -1;

    struct Case {
        Event event;
        const char* name;
        const char* gate;
        const char* value;
        bool fixed; // an interface text the view translates, not data
    } cases[] = {
        {At(60, 0, 120, 100), "C  4 [ 60]", "120", "100", false},
        {At(61, 0, 120, 100), "C# 4 [ 61]", "120", "100", false},
        {At(EVENT_REST, 0, 0, 0), "R", "", "", true},
        {At(EVENT_CC, 7, 0, 100), "Volume", "", "100", false},
        {At(EVENT_CC, 10, 0, 64), "Panpot", "", "0", false},
        {At(EVENT_CC, 20, 0, 5), "Silent", "", "", false},
        {At(EVENT_PC, 0, 0x0102, 4), "Program", "258", "5", true},
        {At(EVENT_CHANNEL, 0, 1, 9), "MIDI CH [B10]", "1", "9", true},
        {At(EVENT_EXCLUSIVE, 0, 0, 0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), "Ex:F0 7E 7F 09 01 F7 ", "", "", true},
        {At(EVENT_EXCLUSIVE, 0, 0, 0, std::vector<uint8_t>(12, 0x11)),
            "Ex:11 11 11 11 11 11 11 11 11 11 11 ... 12bytes", "", "", true},
        {At(EVENT_TEXT, 0, 0, 0, {'h', 'i', 0}), "hi", "", "", false},
        {At(EVENT_LYRIC, 0, 0, 0, {'l', 'a'}), "Lyrics", "la", "", true},
        {At(EVENT_WRD_ADVANCE, 0, 0, 0), "WRD Advance", "", "", true},
        {At(EVENT_END, 0, 0, 0), "End of track", "", "", true},
        {At(200, 0, 0, 0), "Unknown Event", "", "", true},
    };
    for (const auto& c : cases) {
        EventRowText row = EventRowText::Of(c.event, c.event.time + 480, &module, song.conductor, nullptr);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.gate, c.gate) << c.name;
        EXPECT_EQ(row.value, c.value) << c.name;
        EXPECT_EQ(!row.nameText.Source().empty(), c.fixed) << c.name;
        EXPECT_EQ(row.position, "   1:0000");
        EXPECT_EQ(row.step, " 480");
    }
    // A step of 10000 no longer fits four digits, so dashes replace it.
    EXPECT_EQ(EventRowText::Of(At(60, 0, 0, 0), 1920 + 10000, &module, song.conductor, nullptr).step, "----");
    EXPECT_EQ(EventRowText::Separator(3).name, "--- M3 -------------");
}

TEST(EventRowText, FlatKeysSpellNotesWithFlats)
{
    VDLFile song;
    song.NewSong();
    // This is a copy, so the new key counts only once Set puts it back for measure 1.
    TimeSignature flatKey = song.conductor.Find(1);
    flatKey.measure = 1;
    flatKey.key = 0x08 | 1; // a key with flats
    song.conductor.Set(flatKey);
    EXPECT_EQ(EventRowText::Of(At(61, 0, 1, 1), 1920, nullptr, song.conductor, nullptr).name, "Db 4 [ 61]");
    EXPECT_STREQ(NoteName(70, false), "A#");
    EXPECT_STREQ(NoteName(70, true), "Bb");
}
