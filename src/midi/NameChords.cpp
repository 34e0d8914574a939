/*
 * Names the chords a set of pitch classes can form by trying each shape of a fixed table on each
 * sounding root. A shape matches when its intervals are all present and whatever else sounds can
 * be named as a tension. CollectPitchClasses reduces 128 per-key values to twelve flags and a
 * bass, NameChords builds the coloured text from them, and ChordNamer keeps the last input so that
 * the work is done again only after a change.
 */
#include "midi/NameChords.h"

#include <initializer_list>
#include <vector>

namespace {
using namespace Chords;

struct ChordShape {
    const char* name;
    int kind;                   // 0 takes tensions, 1 does not
    int nameSet;                // spelling of the root with key code 0
    std::vector<int> intervals; // semitones above the root
    std::vector<int> major;     // degrees (semitones above the tonic) the chord belongs to
    std::vector<int> minor;
    bool bassOnly = false; // diminished sevenths are named from the bass only
};

const std::vector<int> AllMajorDegrees {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> AllMinorDegrees {0, 2, 3, 5, 7, 8, 9, 10, 11};

const std::vector<ChordShape>& ChordTable()
{
    // Built once, on first use. The order of the rows is the order in which the chords of one root
    // appear in the text.
    static const std::vector<ChordShape> table {
        {"\x82"
         "7",
            0, 0, {4, 7, 11}, {0, 5}, {3, 8}},
        {"m\x82"
         "7",
            0, 1, {3, 7, 11}, {}, {0}},
        {"m7", 0, 1, {3, 7, 10}, {2, 4, 9}, {0, 2, 5, 7}},
        {"m7(\x81"
         "5)",
            0, 2, {3, 6, 10}, {11}, {2, 9, 11}},
        {"7", 0, 0, {4, 7, 10}, {0, 1, 2, 4, 6, 7, 9, 11}, {5, 7, 10}},
        {"7aug", 0, 0, {4, 8, 10}, {}, {}},
        {"7(\x81"
         "5)",
            0, 0, {4, 6, 10}, {}, {}},
        {"7sus4", 0, 0, {5, 7, 10}, AllMajorDegrees, AllMinorDegrees},
        {"m6", 0, 1, {3, 7, 9}, {}, {}},
        {"6", 0, 0, {4, 7, 9}, {}, {}},
        {"dim", 0, 3, {3, 6, 9}, {}, {3}, true},
        {"aug", 0, 1, {4, 8}, {}, {}},
        {"(\x81"
         "5)",
            0, 2, {4, 6}, {}, {3}},
        {"sus4", 0, 0, {5, 7}, AllMajorDegrees, AllMinorDegrees},
        {"", 0, 0, {4, 7}, {0, 1, 5, 7}, {3, 5, 7, 8, 10}},
        {"m", 0, 1, {3, 7}, {2, 4, 9}, {0, 2, 5, 7}},
        {"m(\x81"
         "5)",
            0, 2, {3, 6}, {11}, {2, 9, 11}},
        {"(Power)", 1, 4, {7}, AllMajorDegrees, AllMinorDegrees},
    };
    return table;
}

// Tensions in the order they are taken out and named.
struct Tension {
    int interval;
    const char* name;
};
// Intervals 4, 7, 10 and 11 have no entry: they are chord tones, so a shape that leaves one of
// them over is rejected.
constexpr Tension Tensions[] = {
    {1,
        "\x81"
        "9"},
    {2, "9"},
    {3,
        "\x80"
        "9"},
    {5, "\x83"},
    {6, "\x80\x83"},
    {8, "\x81\x84"},
    {9, "\x84"},
};

// Root spellings: key code 0 by name set, then flat keys and sharp keys.
const char* const SpellingsByNameSet[5][12] = {
    {"C", "D\x81", "D", "E\x81", "E", "F", "F\x80", "G", "A\x81", "A", "B\x81", "B"},
    {"C", "C\x80", "D", "D\x80", "E", "F", "F\x80", "G", "G\x80", "A", "B\x81", "B"},
    {"C", "C\x80", "D", "D\x80", "E", "F", "F\x80", "G", "G\x80", "A", "A\x80", "B"},
    {"C", "C\x80", "D", "E\x81", "E", "F", "F\x80", "G", "A\x81", "A", "B\x81", "B"},
    {"C", "C\x80", "D", "D\x80", "E", "F", "F\x80", "G", "G\x80", "A", "A\x80", "B"},
};
const char* const FlatSpellings[12] = {"C", "D\x81", "D", "E\x81", "E", "F", "G\x81", "G", "A\x81", "A", "B\x81", "B"};
const char* const SharpSpellings[12] = {"C", "C\x80", "D", "D\x80", "E", "F", "F\x80", "G", "G\x80", "A", "A\x80", "B"};

// Colour of an allowed chord by its degree (semitones above the tonic).
constexpr int MajorDegreeColours[12] = {20, 24, 25, 24, 28, 17, 24, 18, 24, 28, 16, 26};
constexpr int MinorDegreeColours[12] = {20, 24, 25, 28, 24, 17, 24, 18, 25, 28, 25, 26};

constexpr uint32_t ColourTable[16] = {
    0xFFFFFF,
    0x0000FF,
    0xFF0000,
    0xFF00FF,
    0x00FF00,
    0x00FFFF,
    0xFFFF00,
    0xFFFFFF,
    0x000000,
    0x000080,
    0x800000,
    0x800080,
    0x008000,
    0x008080,
    0x808000,
    0x808080,
};

bool Contains(const std::vector<int>& values, int value)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

int EntryColour(const ChordShape& chord, int root, uint32_t key)
{
    // Both values lie in 0-11, so adding 12 keeps the remainder from going negative: root 0 in a
    // key with tonic 7 is degree 5.
    const int degree = (root - KeyTonic(key) + 12) % 12;
    const bool minor = key >= 16;
    // A chord outside the key is shown in black. For the others, C major gives G7 (degree 7)
    // colour 18, but D7 (degree 2) colour 19.
    if (!Contains(minor ? chord.minor : chord.major, degree))
        return Black;
    if (std::string_view(chord.name) == "7" && degree != 7)
        return 19; // a secondary dominant
    return minor ? MinorDegreeColours[degree] : MajorDegreeColours[degree];
}
} // namespace

namespace Chords {
uint32_t MonitorColour(int code)
{
    if (code < FirstColourCode || code > LastColourCode)
        return 0;
    return ColourTable[code - FirstColourCode];
}

PitchClasses CollectPitchClasses(std::span<const int32_t, 128> values)
{
    PitchClasses pitches;
    for (int n = 0; n < 128; ++n) {
        if (values[static_cast<size_t>(n)] == 0)
            continue;
        pitches.present[static_cast<size_t>(n % 12)] = true;
        // Keys are visited from the lowest up, so the first one found is the bass.
        if (pitches.bass < 0)
            pitches.bass = n % 12;
    }
    return pitches;
}

int KeyTonic(uint32_t key)
{
    // Sharps move the tonic up a fifth each, flats down a fifth; minor keys sit a
    // minor third below their relative major.
    const int accidentals = static_cast<int>(key & 7);
    // Two sharps (key 2) give 14 % 12 = 2, D; one flat (key 9) gives 12 - 7 = 5, F. Key 17 is one
    // sharp in minor: 7 + 9 = 16, which wraps to 4, E.
    int tonic = (key & 8) ? (12 - (7 * accidentals) % 12) % 12 : (7 * accidentals) % 12;
    if (key >= 16)
        tonic = (tonic + 9) % 12;
    return tonic;
}

std::string RootName(int pitch, uint32_t key, int nameSet)
{
    // Brings any pitch into 0-11, negative ones too: -1 becomes 11.
    pitch = ((pitch % 12) + 12) % 12;
    if (key == 0)
        return SpellingsByNameSet[nameSet >= 0 && nameSet < 5 ? nameSet : 0][pitch];
    return (key & 8) ? FlatSpellings[pitch] : SharpSpellings[pitch];
}
} // namespace Chords

std::string NameChords(const Chords::PitchClasses& pitches, uint32_t key)
{
    std::string text(1, static_cast<char>(White));
    std::string tensioned;
    int count = 0;
    for (bool p : pitches.present)
        count += p ? 1 : 0;
    // This also keeps a bass of -1, the value for no keys, from being used as an index below. A
    // caller that fills PitchClasses by hand must set the bass as well.
    if (count < 2)
        return text;

    std::vector<int> roots;
    // The bass is tried first, so chords in root position lead their group; the other roots follow
    // in ascending order.
    roots.push_back(pitches.bass);
    for (int r = 0; r < 12; ++r)
        if (r != pitches.bass)
            roots.push_back(r);

    for (int root : roots) {
        if (!pitches.present[static_cast<size_t>(root)])
            continue;
        for (const ChordShape& chord : ChordTable()) {
            if (chord.bassOnly && root != pitches.bass)
                continue;
            std::array<bool, 12> rel {};
            // Starts at 1: the root itself is known to sound and must not count as a leftover.
            for (int i = 1; i < 12; ++i)
                rel[static_cast<size_t>(i)] = pitches.present[static_cast<size_t>((root + i) % 12)];
            bool hasAll = true;
            for (int interval : chord.intervals) {
                if (!rel[static_cast<size_t>(interval)])
                    hasAll = false;
                // Each chord tone is struck off, so what stays set in rel is what the shape does
                // not explain.
                rel[static_cast<size_t>(interval)] = false;
            }
            if (!hasAll)
                continue;
            std::string tensions;
            // A shape of kind 1 strikes off nothing more, so the power chord matches only when
            // exactly two pitch classes sound.
            if (chord.kind == 0) {
                for (const Tension& tension : Tensions) {
                    if (!rel[static_cast<size_t>(tension.interval)])
                        continue;
                    rel[static_cast<size_t>(tension.interval)] = false;
                    if (!tensions.empty())
                        tensions += ' ';
                    tensions += tension.name;
                }
            }
            bool rest = false;
            for (bool r : rel)
                rest = rest || r;
            // With C, E, G and B on root C, the plain major triad leaves interval 11 over and is
            // rejected, while the major seventh takes it. On root E the minor triad leaves
            // interval 8, which is a tension, so that chord is named too.
            if (rest)
                continue;
            std::string entry(1, static_cast<char>(EntryColour(chord, root, key)));
            entry += RootName(root, key, chord.nameSet);
            entry += chord.name;
            if (!tensions.empty())
                entry += "(" + tensions + ")";
            entry += ' ';
            (tensions.empty() ? text : tensioned) += entry;
        }
    }
    // The chords with tensions were gathered apart so that the plain ones can come first.
    return text + tensioned;
}

std::string NameChords(std::span<const int32_t, 128> values, uint32_t key)
{
    return NameChords(Chords::CollectPitchClasses(values), key);
}

bool ChordNamer::Update(std::span<const int32_t, 128> values, uint32_t key)
{
    const Chords::PitchClasses pitches = Chords::CollectPitchClasses(values);
    // The key is remembered too: a key change recolours and respells held chords.
    if (pitches == stored && key == storedKey)
        return false;
    stored = pitches;
    storedKey = key;
    std::string named = NameChords(pitches, key);
    // Other pitch classes can still give the same text, for instance when no shape matches either
    // set. The memory is updated by then, so the next call with the same keys returns early.
    if (named == text)
        return false;
    text = std::move(named);
    return true;
}

// Restores the state of a new object: an Update with no keys and key 0 then reports no change.
void ChordNamer::Reset()
{
    stored = {};
    storedKey = 0;
    text = std::string(1, static_cast<char>(Chords::White));
}
