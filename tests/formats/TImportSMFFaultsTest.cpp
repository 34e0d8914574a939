// One case per fault class of damaged or hostile Standard MIDI Files: each row
// gives the input and what the import must make of it.
#include "formats/TImportSMF.h"
#include "SmfBytes.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using namespace SmfBytes;

namespace {

// Holds the song and the statistics by reference, so it must not outlive the import that a check
// looks at.
struct Result {
    bool ok;
    const VDLFile& song;
    const TImportSMF::Statistics& stats;
};

// Copies the track's events in list order, including the closing EVENT_END, so an expected size is
// one more than the number of imported events.
std::vector<Event> EventsOf(const VDLFile& song, int track)
{
    std::vector<Event> out;
    for (int32_t i = 0; i < song.Events(track).Count(); ++i)
        out.push_back(*song.Events(track).Get(i));
    return out;
}

std::vector<Event> NotesOf(const VDLFile& song, int track)
{
    std::vector<Event> out;
    for (const Event& e : EventsOf(song, track))
        if (IsNoteKind(e.kind))
            out.push_back(e);
    return out;
}

// A negative number matches every event of the kind. Each comparison adds 0 or 1 to the count.
size_t CountKind(const VDLFile& song, int track, uint8_t kind, int number = -1)
{
    size_t n = 0;
    for (const Event& e : EventsOf(song, track))
        n += e.kind == kind && (number < 0 || e.number == number);
    return n;
}

// Track 1 holds exactly an EVENT_END at time.
void ExpectOnlyEnd(const VDLFile& song, int track, uint32_t time)
{
    const auto events = EventsOf(song, track);
    // The assertion guards events[0] but leaves just this helper; the calling check goes on with
    // its remaining expectations.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EVENT_END);
    EXPECT_EQ(events[0].time, time);
}

// No end of track is added, so callers append EndOfTrack unless its absence is part of the case.
// The checks look for this chunk in song track 1 and for tempo in track 0.
Bytes OneTrack(const Bytes& events, uint16_t division = 480) { return File(1, division, {events}); }

// Key 60 goes on at delta 0 and off 0x10 ticks later, so each copy gives one note and moves the
// time on by 16.
const Bytes Note = Of({0x00, 0x90, 60, 64, 0x10, 0x80, 60, 0});

Bytes Repeat(const Bytes& part, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        Append(out, part);
    return out;
}

Bytes Title200()
{
    // 100 two-byte characters make 200 bytes, more than the 126 that the check expects to remain.
    Bytes text;
    for (int i = 0; i < 100; ++i)
        Append(text, Of({0x82, 0xA0}));
    return OneTrack(Cat({Meta(0x03, text), EndOfTrack}));
}

Bytes TimeAmplification()
{
    // 100 000 events, each 0x0FFFFFFF ticks after the last, at resolution 1.
    Bytes events = Of({0x00, 0xB0, 7, 1});
    // Each repeat is a four-byte delta and two data bytes that rely on the running status set by
    // the first event. With that first event and the closing EVENT_END the track should hold
    // 100002 events.
    Append(events, Repeat(Of({0xFF, 0xFF, 0xFF, 0x7F, 7, 1}), 100000));
    Append(events, EndOfTrack);
    return OneTrack(events, 1);
}

Bytes NoteTableOverflow()
{
    // 200 notes one tick apart, never released, then a long rest.
    Bytes events;
    // Keys start again at 0 from note 128 on, so notes 128 to 199 reuse keys 0 to 71. The first
    // delta is 0, which makes a note's index its time.
    for (int i = 0; i < 200; ++i)
        Append(events, Of({i == 0 ? 0 : 1, 0x90, i % 128, 64}));
    // Even the last note is held for 100000 ticks, beyond the 0xFFFF at which the check expects
    // gates to stop.
    Append(events, Cat({Vlq(100000), Of({0xFF, 0x2F, 0x00})}));
    return OneTrack(events);
}

Bytes BigFormat0()
{
    // 1 MiB of 4-byte note events over all 16 channels.
    Bytes events;
    // Each round adds 8 bytes, a note on and its note off, so 131072 rounds fill 1 MiB and give
    // every channel 8192 notes.
    for (int i = 0; i < (1 << 20) / 8; ++i) {
        const int channel = i % 16;
        Append(events, Of({0x00, 0x90 | channel, i % 128, 64, 0x01, 0x80 | channel, i % 128, 0}));
    }
    return File(0, 480, {events});
}

struct FaultCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // A function rather than ready bytes, so a large input is built when its own test runs and not
    // when the table is made.
    std::function<Bytes()> input;
    bool accepted;
    // Runs after an accepted import, so rows that expect a refusal leave it empty.
    std::function<void(const Result&)> check; // may be empty
};

// The table is built on the first call and then shared. Tests refer to rows by index, so its order
// must stay fixed during a run.
const std::vector<FaultCase>& Cases()
{
    static const std::vector<FaultCase> cases = {
        {"S1_OneByte", [] { return Of({0x4D}); }, false, {}},
        {"S1_MagicOnly", [] { return Text("MThd"); }, false, {}},
        {"S1_HeaderCutAtTheSearchLimit",
            [] {
                // MThd starts at offset 250 and the input ends at 256, two bytes into the
                // four-byte length field.
                Bytes b(250, 0);
                Append(b, Text("MThd"));
                Append(b, Of({0, 0}));
                return b;
            },
            false, {}},
        {"S2_HeaderLengthOverflow",
            [] {
                // In 32 bits, 8 + 0xFFFFFFFF wraps round to 7, so an end computed that way would
                // seem to lie inside the file.
                return Cat({Header(0xFFFFFFFF, 1, 1, 480), Track(Note)});
            },
            false, {}},
        {"S3_HeaderLengthZero",
            [] {
                return Cat({Header(0, 1, 1, 480), Track(Note)});
            },
            false, {}},
        {"S3_HeaderLengthFive",
            [] {
                // The three 16-bit header fields need six bytes, so a declared length of five cuts
                // into the division.
                return Cat({Header(5, 1, 1, 480), Track(Note)});
            },
            false, {}},
        {"S4_TrackLengthPastTheEnd",
            [] {
                // The chunk claims 0x7FFFFFFF bytes but holds four. The import is expected to use
                // what is there instead of refusing the file.
                return Cat({Header(6, 1, 1, 480), Track(EndOfTrack, 0x7FFFFFFF)});
            },
            true,
            [](const Result& r) {
                // Song track 0 does not come from this chunk, so one chunk gives a count of 2 and
                // its events are in track 1.
                EXPECT_EQ(r.song.TrackCount(), 2);
                ExpectOnlyEnd(r.song, 1, 0);
            }},
        {"S5_MoreTracksDeclaredThanPresent",
            [] {
                return Cat({Header(6, 1, 0xFFFF, 480), Track(Cat({Note, EndOfTrack}))});
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(r.song.TrackCount(), 2);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
            }},
        {"S5_NoTracksDeclared",
            [] {
                // The declared count decides here: a file that declares no tracks is refused even
                // though a sound chunk follows.
                return Cat({Header(6, 1, 0, 480), Track(Cat({Note, EndOfTrack}))});
            },
            false, {}},
        {"S6_QuantityOfSixBytes",
            [] {
                // The delta time itself cannot be read, so no event comes before the damage and
                // the end stays at time 0.
                return OneTrack(Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1}));
            },
            true,
            [](const Result& r) {
                ExpectOnlyEnd(r.song, 1, 0);
                EXPECT_GE(r.stats.damagedTracks, 1u);
            }},
        {"S6_FourByteQuantityIsTheLargest",
            [] {
                // Four groups of seven bits hold 28 bits, which makes 0x0FFFFFFF the largest delta
                // time.
                return OneTrack(Cat({Of({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1}), EndOfTrack}));
            },
            true, [](const Result& r) { EXPECT_EQ(NotesOf(r.song, 1).at(0).time, 0x0FFFFFFFu); }},
        {"S7_TimeAmplification", TimeAmplification, true,
            [](const Result& r) {
                const auto events = EventsOf(r.song, 1);
                ASSERT_EQ(events.size(), 100002u);
                // Event 8 lies at 2147483640, just below the limit, and event 9 would lie at
                // 2415919095. From there on the events are kept but share the time MaxTime.
                EXPECT_EQ(events.back().time, TImportSMF::MaxTime);
                EXPECT_EQ(events[9].time, TImportSMF::MaxTime); // 9 * 0x0FFFFFFF passes 2^31 - 1
                EXPECT_EQ(events[8].time, 8u * 0x0FFFFFFFu);
                // One step per conductor entry crossed or per measure cap, not one per measure.
                EXPECT_LE(r.stats.measureSteps, 2 * r.stats.messages);
            }},
        {"S8_HugeExclusiveLength",
            [] {
                // The exclusive claims 0x0FFFFFFF bytes and two follow. It must be dropped whole,
                // while the note before it stays.
                return OneTrack(Cat({Note, Of({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x10})}));
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(CountKind(r.song, 1, EVENT_EXCLUSIVE), 0u);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
                EXPECT_EQ(r.stats.damagedTracks, 2u); // both passes over the chunk
            }},
        {"S9_MetaLongerThanTheData",
            [] {
                // The length bytes 81 80 00 mean 16384, but a single byte of text follows.
                return OneTrack(Of({0x00, 0xFF, 0x01, 0x81, 0x80, 0x00, 0x41}));
            },
            true,
            [](const Result& r) {
                ExpectOnlyEnd(r.song, 1, 0);
                EXPECT_EQ(r.song.header.Title(), "Untitled");
            }},
        {"S10_MetasShorterThanTheirType",
            [] {
                // These lengths agree with the bytes that follow, so the track stays readable. The
                // tempo, time and key values are too short to use and are ignored, and the note
                // after them must still arrive.
                return OneTrack(
                    Cat({Of({0x00, 0xFF, 0x51, 0x01, 0x07, 0x00, 0xFF, 0x58, 0x01, 0x04, 0x00, 0xFF, 0x59, 0x00}), Note,
                        EndOfTrack}));
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(CountKind(r.song, 0, EVENT_CC, CC_TEMPO), 0u);
                ASSERT_EQ(r.song.conductor.Count(), 1);
                EXPECT_EQ(r.song.conductor[0].numerator, 4);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
            }},
        {"S11_ZeroTempo",
            [] {
                // Zero microseconds per quarter note gives no usable tempo, so the event is
                // dropped without giving up the track.
                return OneTrack(Cat({Of({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), Note, EndOfTrack}));
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(CountKind(r.song, 0, EVENT_CC, CC_TEMPO), 0u);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
            }},
        {"S12_TimeSignatureExponents",
            [] {
                // The second data byte is a power of two, so 0x0D and 0x20 ask for denominators of
                // 2^13 and 2^32. Both signatures must be ignored and 4/4 kept.
                return OneTrack(Cat({Of({0x00, 0xFF, 0x58, 0x04, 0x04, 0x0D, 0x18, 0x08, 0x00, 0xFF, 0x58, 0x04, 0x04,
                                         0x20, 0x18, 0x08}),
                    Note, MetaAt(100000, 0x06, Text("X")), EndOfTrack}));
            },
            true,
            [](const Result& r) {
                ASSERT_EQ(r.song.conductor.Count(), 2);
                EXPECT_EQ(r.song.conductor[0].denominator, 4);
                // The marker comes 100000 ticks after the note's end at 16. With 4 * 480 = 1920
                // ticks in a measure, 100016 / 1920 puts it in measure 52.
                EXPECT_EQ(r.song.conductor[1].measure, (100000 + 0x10) / 1920);
            }},
        {"S12_SmallestMeasureStillCounts",
            [] {
                // 1/64 at resolution 1 is shorter than a tick; measures stay at least 1 tick long.
                return OneTrack(Cat({Of({0x00, 0xFF, 0x58, 0x04, 0x01, 0x06, 0x18, 0x08}), MetaAt(5, 0x06, Text("Y")),
                                    MetaAt(0x0FFFFFFF, 0x06, Text("Z")), EndOfTrack}),
                    1);
            },
            true,
            [](const Result& r) {
                ASSERT_EQ(r.song.conductor.Count(), 3);
                // With measures of one tick, tick 5 is measure 5. The next marker lies 0x0FFFFFFF
                // ticks later and is expected to be held at LastMeasure.
                EXPECT_EQ(r.song.conductor[1].measure, 5);
                EXPECT_EQ(r.song.conductor[2].measure, TimeSignatureList::LastMeasure);
                EXPECT_LE(r.stats.measureSteps, 10u);
            }},
        {"S13_DivisionZero",
            [] {
                return Cat({Header(6, 1, 1, 0), Track(Cat({Note, EndOfTrack}))});
            },
            false, {}},
        {"S13_SmpteDivision",
            [] {
                // A division with its top bit set counts SMPTE frames instead of ticks per quarter
                // note, and such files are refused.
                return Cat({Header(6, 1, 1, 0xE728), Track(Cat({Note, EndOfTrack}))});
            },
            false, {}},
        {"S14_KeySignaturesOutOfRange",
            [] {
                // The key is a signed count of sharps or flats from -7 to 7; 0x7F reads as 127 and
                // 0x80 as -128.
                return OneTrack(
                    Cat({Of({0x00, 0xFF, 0x59, 0x02, 0x7F, 0x00, 0x00, 0xFF, 0x59, 0x02, 0x80, 0x01}), EndOfTrack}));
            },
            true,
            [](const Result& r) {
                ASSERT_EQ(r.song.conductor.Count(), 1);
                EXPECT_EQ(r.song.conductor[0].key, 0);
            }},
        {"S15_PortPrefixesOutOfRange",
            [] {
                // The first prefix names port 255 and the second has no data byte at all. Neither
                // may change the port or leave an EVENT_CHANNEL behind.
                return OneTrack(Cat({Of({0x00, 0xFF, 0x21, 0x01, 0xFF, 0x00, 0xFF, 0x21, 0x00}), Note, EndOfTrack}));
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(r.song.Track(1).port, 0);
                EXPECT_EQ(CountKind(r.song, 1, EVENT_CHANNEL), 0u);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
            }},
        {"S16_DataByteWithoutStatus",
            [] {
                // No status has come before 0x3C, so the data cannot be interpreted. The rest of
                // the track is given up, including the valid note that follows.
                return OneTrack(Cat({Of({0x00, 0x3C, 0x40}), Note, EndOfTrack}));
            },
            true, [](const Result& r) { ExpectOnlyEnd(r.song, 1, 0); }},
        {"S17_MetaBetweenRunningStatusKeepsTheStatus",
            [] {
                // The last message, 3C 00, has no status of its own. It ends the note after 16
                // ticks only if the 0x90 from before the text event still applies, since a note on
                // with velocity 0 is a note off.
                return OneTrack(
                    Cat({Of({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x10, 0x3C, 0x00}), EndOfTrack}));
            },
            true,
            [](const Result& r) {
                const auto notes = NotesOf(r.song, 1);
                ASSERT_EQ(notes.size(), 1u);
                EXPECT_EQ(notes[0].gate, 16);
                EXPECT_EQ(r.stats.damagedTracks, 0u);
            }},
        {"S18_UndefinedStatusF1",
            [] {
                // In this row and the F4, F9 and FE rows, reading stops at the undefined status:
                // the note before it is kept and the one after it is lost.
                return OneTrack(Cat({Note, Of({0x00, 0xF1, 0x01}), Note, EndOfTrack}));
            },
            true, [](const Result& r) { EXPECT_EQ(NotesOf(r.song, 1).size(), 1u); }},
        {"S18_UndefinedStatusF4",
            [] {
                return OneTrack(Cat({Note, Of({0x00, 0xF4}), Note, EndOfTrack}));
            },
            true, [](const Result& r) { EXPECT_EQ(NotesOf(r.song, 1).size(), 1u); }},
        {"S18_UndefinedStatusF9",
            [] {
                return OneTrack(Cat({Note, Of({0x00, 0xF9}), Note, EndOfTrack}));
            },
            true, [](const Result& r) { EXPECT_EQ(NotesOf(r.song, 1).size(), 1u); }},
        {"S18_UndefinedStatusFE",
            [] {
                return OneTrack(Cat({Note, Of({0x00, 0xFE}), Note, EndOfTrack}));
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
                // The end goes to the time reached before the bad status, which is the first
                // note's release.
                EXPECT_EQ(EventsOf(r.song, 1).back().time, 0x10u);
            }},
        {"S19_MessageCutByTheChunkEnd",
            [] {
                return Cat({Header(6, 1, 2, 480), Track(Of({0x00, 0x90, 0x3C})), Track(Cat({Note, EndOfTrack}))});
            },
            true,
            [](const Result& r) {
                ExpectOnlyEnd(r.song, 1, 0);
                EXPECT_EQ(NotesOf(r.song, 2).size(), 1u); // the next chunk is read from its own start
            }},
        {"S20_NoEndOfTrack",
            [] {
                // A track that ends on a message boundary is complete without an end of track
                // event. EVENT_END then takes the time of the last message, 0x60, and no damage is
                // counted.
                return OneTrack(Of({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00}));
            },
            true,
            [](const Result& r) {
                const auto events = EventsOf(r.song, 1);
                ASSERT_EQ(events.size(), 2u);
                EXPECT_EQ(events[0].gate, 0x60);
                EXPECT_EQ(events[1].kind, EVENT_END);
                EXPECT_EQ(events[1].time, 0x60u);
                EXPECT_EQ(r.stats.damagedTracks, 0u);
            }},
        {"S21_UnexpectedChunk",
            [] {
                // The unknown chunk declares four bytes and has four, so skipping by its length
                // lands exactly on the track chunk.
                return Cat({Header(6, 1, 1, 480), Of({0x58, 0x59, 0x5A, 0x21, 0, 0, 0, 4, 0, 0, 0, 0}),
                    Track(Cat({Note, EndOfTrack}))});
            },
            true,
            [](const Result& r) {
                EXPECT_EQ(r.stats.skippedChunks, 1u);
                EXPECT_EQ(NotesOf(r.song, 1).size(), 1u);
            }},
        {"S22_NoteTableOverflow", NoteTableOverflow, true,
            [](const Result& r) {
                const auto notes = NotesOf(r.song, 1);
                ASSERT_EQ(notes.size(), 200u);
                for (int i = 0; i < 200; ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(notes[size_t(i)].time, uint32_t(i));
                    // The 72 earliest notes gave their slots away; the rest saturate.
                    EXPECT_EQ(notes[size_t(i)].gate, i < 72 ? 1 : 0xFFFF);
                }
            }},
        {"S23_RiffLengthLiesAndTheHeaderIsCut",
            [] {
                // Both RIFF sizes claim far more than the input holds, and the header inside it
                // stops two bytes into its length.
                return Cat(
                    {Text("RIFF"), Be32(0xFFFFFFFF), Text("RMIDdata"), Be32(0xFFFFFFFF), Text("MThd"), Of({0, 0})});
            },
            false, {}},
        {"S23_RiffWithoutHeader",
            [] {
                return Cat({Text("RIFF"), Bytes(16, 0)});
            },
            false, {}},
        {"S24_Format2",
            [] {
                return Cat({Header(6, 2, 1, 480), Track(Cat({Note, EndOfTrack}))});
            },
            false, {}},
        {"S24_FormatFFFF",
            [] {
                return Cat({Header(6, 0xFFFF, 1, 480), Track(Cat({Note, EndOfTrack}))});
            },
            false, {}},
        {"S25_TitleCutOnACharacterBoundary", Title200, true,
            [](const Result& r) {
                const std::string_view title = r.song.header.Title();
                // 126 bytes are 63 whole characters. A cut in the middle of a character would
                // leave 0x82 as the last byte instead of 0xA0.
                EXPECT_EQ(title.size(), 126u);
                EXPECT_EQ(static_cast<uint8_t>(title.back()), 0xA0);
            }},
        {"S26_Format0WorkIsLinear", BigFormat0, true,
            [](const Result& r) {
                // The message count below stays at 262144, two for each of the 131072 notes;
                // decoding the track again in each pass would multiply it by 18.
                EXPECT_EQ(r.stats.passes, 18u);
                // The one track is decoded once and its messages shared by the passes.
                EXPECT_EQ(r.stats.messages, (1u << 20) / 4);
                // One note per note on, one EVENT_END per pass: nothing multiplies.
                EXPECT_EQ(r.stats.eventsCreated, (1u << 20) / 8 + 18u);
                EXPECT_EQ(NotesOf(r.song, 2).size(), (1u << 20) / 8 / 16);
            }},
    };
    return cases;
}

// The parameter is a row index into Cases() and not the row itself.
class SmfFault : public ::testing::TestWithParam<size_t> {};

} // namespace

TEST_P(SmfFault, ImportsOrFailsAsExpected)
{
    const FaultCase& c = Cases()[GetParam()];
    const Bytes input = c.input();
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    const bool ok = import.ImportBuffer(input);
    EXPECT_EQ(ok, c.accepted);
    if (ok) {
        // Whatever was imported is a consistent song.
        for (int t = 0; t < song.TrackCount(); ++t) {
            const EventList& list = song.Events(t);
            // Must stop the test on an empty list, because the next line reads the event at
            // Count() - 1.
            ASSERT_GT(list.Count(), 0);
            EXPECT_EQ(list.Get(list.Count() - 1)->kind, EVENT_END);
            EXPECT_LE(list.Length(), TImportSMF::MaxTime);
        }
    }
    // If a row that should be accepted is refused, the expectation above has already failed, and
    // the check would have no imported song to look at.
    if (c.check && ok)
        c.check(Result {ok, song, import.Stats()});
}

// The end of the range is exclusive, so the indexes run from 0 to size() - 1 and a row added to
// the table becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, SmfFault, ::testing::Range<size_t>(0, Cases().size()),
    [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Cases()[info.param].name); });
