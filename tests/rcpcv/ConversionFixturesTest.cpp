// The byte fixtures of the Recomposer format notes: each song goes through the
// converter and the SMF events of chosen tracks (and the conductor) are compared.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "ConverterTestSupport.h"

namespace rcpcv_test {
namespace {

// What a song with default settings puts into the conductor track: 4/4 time (the 02 is a power of
// two), C major, and a tempo of 07A120 hex, 500000 microseconds per quarter note or 120 beats per
// minute.
constexpr const char* kDefaultConductor = "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20";

// One row of the table: a song and what its conversion must give. The defaults switch off the
// optional checks, so a row names just what it is about.
struct EventCase {
    const char* name;
    SongDef song;
    // Index 0 is the conductor, so the song's first track is 1. Events read "tick: bytes", with
    // decimal ticks and hex bytes, separated by semicolons. An empty text demands a track without
    // such events, which is different from leaving the track out of the list.
    std::vector<std::pair<int, const char*>> tracks; // SMF track index -> expected events
    // Tempo and key changes of the song's tracks are expected here, even from a track whose
    // channel is off (T24). A tempo record scales the song's tempo by its ratio over 40 hex: 80
    // hex doubles 120 to 240 beats per minute, which is 250000 microseconds, or 03D090 hex.
    const char* conductor = nullptr;                 // nullptr = not checked
    // The end may lie past the last step when a note still sounds: in T30 the steps add up to 48,
    // but the note is held for 100 ticks, so 100 is expected. 0 is a real expectation, used for a
    // muted track.
    int64_t endOfTrack = -1;                         // of SMF track 1; -1 = not checked
    int division = -1;
    // Rounds scaled tempos down to whole beats per minute. In the T17 pair 100 * 65 / 64 is
    // 101.5625, which gives 590769 microseconds when exact; cut to 101 it gives 594059.
    bool integerTempo = false;
    // False means that warnings are not checked, not that there must be none.
    bool expectWarning = false;
};

// googletest finds this overload through the argument's namespace, so it must stay beside
// EventCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

SongDef Rcp(std::vector<TrackDef> tracks)
{
    SongDef s;
    s.tracks = std::move(tracks);
    return s;
}

// Songs of this kind use 6-byte records, so record texts written for Rcp cannot be reused here.
SongDef G36(std::vector<TrackDef> tracks)
{
    SongDef s;
    s.g36 = true;
    s.trackCount = 36;
    s.tracks = std::move(tracks);
    return s;
}

// The defaults describe an audible track on the first channel with no transposition and no start
// offset.
TrackDef Tr(const char* records, uint8_t ch = 0, uint8_t key = 0, uint8_t st = 0, uint8_t mode = 0)
{
    TrackDef t;
    // Commas separate the records, written in hex. F9 and F8 enclose a loop: with a count of 3 and
    // a body of 48 ticks (T8) the note starts at 0, 48 and 96. A count of 0 means endless and is
    // written out twice (T9). FC plays an earlier measure again, and FE ends the track.
    t.records = records;
    // The low four bits are the channel and the next bits the port: 19 hex (P9) gives port 1 and
    // status 99 for a note on. FF switches the track's MIDI output off, while its texts and tempo
    // changes are kept.
    t.channel = ch;
    // A signed 7-bit transposition added together with the song's bias; 80 hex turns both off.
    // With a bias of -2 (T6), 0C moves note 60 to 70 and 74, which is -12, moves it to 46. 40 is
    // -64 and would give -6, so the note is dropped with a warning.
    t.key = key;
    // A signed offset in ticks for the whole track: 05 delays it by 5 and FD moves it 3 earlier.
    // Ticks below zero become 0, so in T7 a note at 2 - 3 = -1 starts at 0 but still ends at -1 +
    // 40 = 39.
    t.st = st;
    // In T24 the value 01 mutes the track: it keeps its place among the SMF tracks but has no
    // events.
    t.mode = mode;
    return t;
}

// Takes the song by value and hands back the changed copy, so that a table row can adjust a field
// such as bias or tempo inside its initialiser.
template <typename F>
SongDef With(SongDef s, F change)
{
    change(s);
    return s;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid and is ready even when the suite is set up before main().
const std::vector<EventCase>& Cases()
{
    // A 4-byte note record holds key, step, gate and velocity. 3C 30 28 64 sounds key 3C from tick
    // 0 to 40, and the next record starts at 48. With 6 bytes the order is key, velocity, then
    // step and gate as 16-bit numbers, low byte first: C0 03 is 960 and 84 03 is 900. If the gate
    // is longer than the step and the same key follows, the notes are tied (T2): no new note on is
    // sent, and the end comes at 48 + 40 = 88.
    static const std::vector<EventCase> cases = {
        {"T1_basic", Rcp({Tr("3C 30 28 64, FD, FE")}), {{1, "0: 90 3C 64; 40: 90 3C 00"}}, kDefaultConductor, 48},
        {"T2_tie", Rcp({Tr("3C 30 3C 64, 3C 30 28 5A, FD, FE")}), {{1, "0: 90 3C 64; 88: 90 3C 00"}}, nullptr, 96},
        {"T3_retrigger", Rcp({Tr("3C 30 30 64, 3C 30 30 5A, FD, FE")}),
            {{1, "0: 90 3C 64; 48: 90 3C 00; 48: 90 3C 5A; 96: 90 3C 00"}}},
        {"T4_rests", Rcp({Tr("3C 30 00 64, 3E 30 28 00, 40 30 28 64, FD, FE")}), {{1, "96: 90 40 64; 136: 90 40 00"}},
            nullptr, 144},
        {"T5_chord", Rcp({Tr("3C 00 28 64, 40 00 28 64, 43 30 28 64, FD, FE")}),
            {{1, "0: 90 3C 64; 0: 90 40 64; 0: 90 43 64; 40: 90 3C 00; 40: 90 40 00; 40: 90 43 00"}}},
        {"T6_transpose",
            With(Rcp({Tr("3C 30 28 64, FD, FE", 0, 0x0C), Tr("3C 30 28 64, FD, FE", 1, 0x80),
                     Tr("3C 30 28 64, FD, FE", 2, 0x74), Tr("3C 30 28 64, FD, FE", 3, 0x40)}),
                [](SongDef& s) { s.bias = -2; }),
            {{1, "0: 90 46 64; 40: 90 46 00"}, {2, "0: 91 3C 64; 40: 91 3C 00"}, {3, "0: 92 2E 64; 40: 92 2E 00"},
                {4, ""}},
            nullptr, -1, -1, false, true},
        {"T7_start_offset",
            Rcp({Tr("3C 30 28 64, FD, FE", 0, 0, 0x05), Tr("EB 02 07 64, 3C 30 28 64, FD, FE", 1, 0, 0xFD)}),
            {{1, "5: 90 3C 64; 45: 90 3C 00"}, {2, "0: B1 07 64; 0: 91 3C 64; 39: 91 3C 00"}}},
        {"T8_loop3", Rcp({Tr("F9 00 00 00, 3C 30 28 64, F8 03 00 00, FD, FE")}),
            {{1, "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00; 96: 90 3C 64; 136: 90 3C 00"}}},
        {"T9_endless_loop", Rcp({Tr("F9 00 00 00, 3C 30 28 64, F8 00 00 00, FD, FE")}),
            {{1, "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00"}}},
        {"T10_nested_loops",
            Rcp({Tr("F9 00 00 00, 3C 18 14 64, F9 00 00 00, 3E 0C 0A 64, F8 02 00 00, F8 02 00 00, FD, FE")}),
            {{1,
                "0: 90 3C 64; 20: 90 3C 00; 24: 90 3E 64; 34: 90 3E 00; 36: 90 3E 64; 46: 90 3E 00; "
                "48: 90 3C 64; 68: 90 3C 00; 72: 90 3E 64; 82: 90 3E 00; 84: 90 3E 64; 94: 90 3E 00"}}},
        {"T11_same_measure", Rcp({Tr("3C 30 28 64, FD, FC 00 2C 00, 3E 30 28 64, FD, FE")}),
            {{1, "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00; 96: 90 3E 64; 136: 90 3E 00"}}},
        {"T12_same_measure_chain", Rcp({Tr("3C 30 28 64, FD, FC 00 2C 00, FC 01 34 00, 3E 30 28 64, FD, FE")}),
            {{1,
                "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00; 96: 90 3C 64; 136: 90 3C 00; "
                "144: 90 3E 64; 184: 90 3E 00"}}},
        {"T13_user_exclusive",
            With(Rcp({Tr("90 00 00 00, 91 00 19 64, FD, FE")}),
                [](SongDef& s) {
                    // Record 90 sends entry 0, and 91 sends entry 1. The leading F0 is added by
                    // the converter. 83 starts the checksum and 84 is replaced by it: 40 + 00 + 7F
                    // + 00 is 191, which leaves 63 after division by 128, so 65 or 41 hex is sent.
                    s.userExclusive[0] = "41 10 42 12 83 40 00 7F 00 84 F7";
                    // 80 and 81 are replaced by the record's third and fourth bytes, here 19 and
                    // 64. They count towards the checksum: 40 + 11 + 19 + 64 hex is 206, the
                    // remainder is 78, and 50 or 32 hex is sent.
                    s.userExclusive[1] = "41 10 42 12 83 40 11 80 81 84 F7";
                }),
            {{1, "0: F0 41 10 42 12 40 00 7F 00 41 F7; 0: F0 41 10 42 12 40 11 19 64 32 F7"}}},
        {"T14_channel_exclusive",
            Rcp({Tr("98 00 10 20, F7 00 41 10, F7 00 16 12, F7 00 83 00, F7 00 80 81, F7 00 84 F7, FE")}),
            {{1, "0: F0 41 10 16 12 00 10 20 50 F7"}}},
        {"T15_roland_parameter", Rcp({Tr("DF 00 10 42, DD 00 40 01, DE 00 30 04, FE")}),
            {{1, "0: F0 41 10 42 12 40 01 30 04 0B F7"}}},
        {"T16_tempo", Rcp({Tr("E7 30 80 00, E7 30 20 00, E7 00 40 00, 3C 30 28 64, FD, FE")}),
            {{1, "96: 90 3C 64; 136: 90 3C 00"}},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20; 0: FF 51 03 03 D0 90; "
            "48: FF 51 03 0F 42 40; 96: FF 51 03 07 A1 20"},
        {"T17_tempo_exact", With(Rcp({Tr("E7 00 41 00, 3C 30 28 64, FE")}), [](SongDef& s) { s.tempo = 100; }), {},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 09 27 C0; 0: FF 51 03 09 03 B1"},
        {"T17_tempo_integer_bpm", With(Rcp({Tr("E7 00 41 00, 3C 30 28 64, FE")}), [](SongDef& s) { s.tempo = 100; }),
            {}, "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 09 27 C0; 0: FF 51 03 09 10 8B", -1, -1, true},
        {"T18_key_signature",
            With(Rcp({Tr("F5 0A 00 00, 3C 30 28 64, F5 13 00 00, FD, FE")}), [](SongDef& s) { s.key = 1; }),
            {{1, "0: 90 3C 64; 40: 90 3C 00"}},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 01 00; 0: FF 51 03 07 A1 20; 0: FF 59 02 FE 00; 48: FF 59 02 03 01"},
        {"T19_comment", Rcp({Tr("F6 00 41 42, F7 00 43 20, 3C 30 28 64, FD, FE")}),
            {{1, "0: FF 01 03 41 42 43; 0: 90 3C 64; 40: 90 3C 00"}}},
        {"T20_channel_messages",
            Rcp({Tr("EB 00 07 64, EC 00 05 00, EE 00 00 40, EA 00 30 00, ED 00 3C 40, E2 00 10 08, E1 00 11 01, FE")}),
            {{1,
                "0: B0 07 64; 0: C0 05; 0: E0 00 40; 0: D0 30; 0: A0 3C 40; 0: B0 00 08; 0: C0 10; 0: B0 20 01; 0: C0 "
                "11"}}},
        {"T21_channel_change", Rcp({Tr("3C 18 28 64, E6 00 02 00, 3E 18 14 64, E6 00 00 00, 40 18 14 64, FD, FE")}),
            {{1, "0: 90 3C 64; 24: 91 3E 64; 40: 90 3C 00; 44: 91 3E 00"}}},
        {"T21b_port_change", Rcp({Tr("3C 18 28 64, E6 00 12 00, 3E 18 14 64, FD, FE")}),
            {{1,
                 "0: FF 21 01 00; 0: 90 3C 64; 24: FF 21 01 01; 24: 91 3E 64; 40: FF 21 01 00; 40: 90 3C 00; "
                 "40: FF 21 01 01; 44: 91 3E 00"},
                {2, "0: FF 21 01 00"}}},
        {"T22_yamaha_fm", Rcp({Tr("C0 00 41 02, C6 00 20 05, CA 00 01 02, DC 00 10 20, FE")}),
            {{1,
                "0: F0 43 10 08 41 02 F7; 0: F0 43 75 00 10 20 05 F7; 0: F0 43 10 10 7B 01 02 F7; 0: F0 41 32 00 10 20 "
                "F7"}}},
        {"T23_xg", Rcp({Tr("D1 00 10 4C, D0 00 02 01, D2 00 40 05, D3 00 41 06, FE")}),
            {{1, "0: F0 43 10 4C 02 01 40 05 F7; 0: F0 43 10 4C 02 01 41 06 F7"}}},
        {"T24_mute_and_off",
            Rcp({Tr("3C 30 28 64, FD, FE", 0, 0, 0, 0x01), Tr("E7 00 80 00, 3C 30 28 64, FD, FE", 0xFF),
                Tr("3C 30 28 64, FD, FE", 2)}),
            {{1, ""}, {2, ""}, {3, "0: 92 3C 64; 40: 92 3C 00"}},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20; 0: FF 51 03 03 D0 90", 0},
        {"T25_timebase_480", With(Rcp({Tr("3C F0 C8 64, 3E F0 C8 64, FD, FE")}), [](SongDef& s) { s.timebase = 480; }),
            {{1, "0: 90 3C 64; 200: 90 3C 00; 240: 90 3E 64; 440: 90 3E 00"}}, nullptr, 480, 480},
        {"T26_unknown_command", Rcp({Tr("E9 30 00 00, 3C 30 28 64, FE")}), {{1, "0: 90 3C 64; 40: 90 3C 00"}}, nullptr,
            48, -1, false, true},
        {"T27_measure_end_filler", Rcp({Tr("3C 30 28 64, FD FD FD FD, 3C 30 28 64, FE")}),
            {{1, "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00"}}},
        {"T28_invalid_template",
            With(Rcp({Tr("90 00 00 00, FE")}), [](SongDef& s) { s.userExclusive[0] = "41 85 F7"; }), {{1, ""}}, nullptr,
            -1, -1, false, true},
        {"T29_self_same_measure", Rcp({Tr("3C 30 28 64, FD, FC 01 34 00, FE")}), {{1, "0: 90 3C 64; 40: 90 3C 00"}},
            nullptr, 48},
        {"T30_off_with_note_held", Rcp({Tr("3C 18 64 64, E6 18 00 00, FD, FE")}), {{1, "0: 90 3C 64; 100: 90 3C 00"}},
            nullptr, 100},
        {"P9_track_header_fields",
            With(Rcp({Tr("3C 30 28 64, FD, FE", 0x19, 0x80, 0xFD, 0x04)}), [](SongDef& s) { s.bias = 5; }),
            {{1, "0: FF 21 01 01; 0: 99 3C 64; 37: 99 3C 00"}}},
        // Further commands and guards
        {"FB01_parameter_nibbles", Rcp({Tr("C5 00 10 2A, FE")}), {{1, "0: F0 43 10 15 10 0A 02 F7"}}},
        {"DX7_parameter_bit7_in_group", Rcp({Tr("C0 00 85 02, C1 00 9B 07, FE")}),
            {{1, "0: F0 43 10 09 05 02 F7; 0: F0 43 10 01 1B 07 F7"}}},
        {"external_command_text", Rcp({Tr("99 00 00 00, F7 00 41 42, F7 00 43 20, FE")}),
            {{1, "0: FF 07 03 41 42 43"}}},
        {"channel_off_keeps_text_drops_midi",
            With(Rcp({Tr("F6 00 41 42, 90 00 00 00, EB 00 07 64, 3C 30 28 64, FE", 0xFF)}),
                [](SongDef& s) { s.userExclusive[0] = "41 10 42 12 83 40 00 7F 00 84 F7"; }),
            {{1, "0: FF 01 02 41 42"}}},
        {"data_bytes_out_of_range", Rcp({Tr("EB 00 80 64, EC 00 85 00, EE 00 00 C0, 3C 30 28 80, FE")}), {{1, ""}},
            nullptr, 48, -1, false, true},
        {"channel_back_on_and_bad_value",
            Rcp({Tr("E6 00 00 00, 3C 18 14 64, E6 00 05 00, E6 00 40 00, 3E 18 14 64, FE")}),
            {{1, "24: 94 3E 64; 44: 94 3E 00"}}, nullptr, -1, -1, false, true},
        {"user_exclusive_channel_code",
            With(Rcp({Tr("E6 00 03 00, 92 00 00 00, FE")}), [](SongDef& s) { s.userExclusive[2] = "43 10 82 F7"; }),
            {{1, "0: F0 43 10 02 F7"}}},
        {"roland_defaults_before_setup", Rcp({Tr("DE 00 30 04, FE")}), {{1, "0: F0 41 10 16 12 00 10 30 04 3C F7"}}},
        {"g36_tempo_ratio_beyond_255", G36({Tr("E7 00 00 00 00 01, FE")}), {},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20; 0: FF 51 03 01 E8 48"},
        {"g36_loop_count_16bit", G36({Tr("F9 00 00 00 00 00, 3C 64 01 00 01 00, F8 00 03 00 00 00, FE")}),
            {{1, "0: 90 3C 64; 1: 90 3C 00; 1: 90 3C 64; 2: 90 3C 00; 2: 90 3C 64; 3: 90 3C 00"}}},
        {"tempo_same_tick_later_track_wins", Rcp({Tr("E7 00 80 00, FE"), Tr("E7 00 20 00, FE", 1)}), {},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20; 0: FF 51 03 0F 42 40"},
        // G18/G36 (6-byte records)
        {"G1_note", G36({Tr("3C 64 30 00 24 00, FD, FE")}), {{1, "0: 90 3C 64; 36: 90 3C 00"}}, kDefaultConductor, 48},
        {"G2_timebase_480", With(G36({Tr("3C 64 C0 03 84 03, FD, FE")}), [](SongDef& s) { s.timebase = 480; }),
            {{1, "0: 90 3C 64; 900: 90 3C 00"}}, nullptr, 960, 480},
        {"G3_same_measure", G36({Tr("3C 64 30 00 28 00, FD, FC 00 01 00 30 00, 3E 64 30 00 28 00, FD, FE")}),
            {{1, "0: 90 3C 64; 40: 90 3C 00; 48: 90 3C 64; 88: 90 3C 00; 96: 90 3E 64; 136: 90 3E 00"}}},
        {"G4_comment", G36({Tr("F6 41 42 43 44 45, F7 46 47 20 20 20, 3C 64 30 00 28 00, FE")}),
            {{1, "0: FF 01 07 41 42 43 44 45 46 47; 0: 90 3C 64; 40: 90 3C 00"}}},
        {"G5_channel_exclusive", G36({Tr("98 20 00 00 10 00, F7 41 10 16 12 83, F7 00 80 81 84 F7, FE")}),
            {{1, "0: F0 41 10 16 12 00 10 20 50 F7"}}},
        {"G6_music_key", G36({Tr("F5 00 0A 00 00 00, FE")}), {},
            "0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20; 0: FF 59 02 FE 00"},
        {"P10_g36_user_exclusive_split",
            With(G36({Tr("90 00 00 00 00 00, FE")}),
                [](SongDef& s) { s.userExclusive[0] = "41 10 42 12 83 40 00 7F 00 84 F7"; }),
            {{1, "0: F0 41 10 42 12 40 00 7F 00 41 F7"}}},
    };
    return cases;
}

class ConversionFixture : public ::testing::TestWithParam<EventCase> {};

// Builds the song's bytes, converts them and reads the result back as an SMF, so the checks work
// on parsed events and not on file offsets.
TEST_P(ConversionFixture, ProducesExpectedEvents)
{
    const EventCase& c = GetParam();
    rcpcv::ConvertOptions options;
    options.exactTempo = !c.integerTempo;
    const Converted out = ConvertBytes(Song(c.song), options);
    // This and the next check stop the test, because after a failed conversion or an unreadable
    // result there are no tracks to compare.
    ASSERT_TRUE(out.result.ok) << out.result.error;
    ASSERT_TRUE(out.valid) << out.readError;
    EXPECT_EQ(out.smf.format, 1);
    // One conductor plus one SMF track for each song track, used or not. A count of 0 stands for
    // 18 and gives 19 tracks; a count of 36 gives 37.
    const std::size_t expectedTracks = 1 + static_cast<std::size_t>(c.song.trackCount == 0 ? 18 : c.song.trackCount);
    // Also fatal, since the indexes used below must lie inside the vector.
    ASSERT_EQ(out.smf.tracks.size(), expectedTracks);
    // Both sides are compared as text, so a failure shows the two event lists in full. Tracks a
    // row does not list are not compared.
    for (const auto& [index, expected] : c.tracks)
        EXPECT_EQ(Events(out.smf.tracks[index], false), Canonical(expected)) << "SMF track " << index;
    if (c.conductor) {
        EXPECT_EQ(Events(out.smf.tracks[0], true), Canonical(c.conductor));
    }
    if (c.endOfTrack >= 0) {
        EXPECT_EQ(out.smf.tracks[1].EndTick(), c.endOfTrack);
    }
    if (c.division >= 0) {
        EXPECT_EQ(out.smf.division, c.division);
    }
    if (c.expectWarning) {
        EXPECT_FALSE(out.result.warnings.empty());
    }
    // Runs over all tracks, including those without an expectation, so that a note left hanging by
    // a loop, a channel change or a mute is noticed anywhere.
    for (const SmfTrack& t : out.smf.tracks) {
        std::string error;
        EXPECT_TRUE(NotesBalanced(t, error)) << error;
    }
}

// Uses the row's name as the test's suffix, so names must be unique and consist of letters, digits
// and underscores, or googletest rejects them.
INSTANTIATE_TEST_SUITE_P(Fixtures, ConversionFixture, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rcpcv_test
