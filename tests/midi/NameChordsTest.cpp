#include "midi/NameChords.h"

#include <gtest/gtest.h>
#include <array>
#include <initializer_list>
#include <string>

namespace {
std::array<int32_t, 128> Keys(std::initializer_list<int> keys, int32_t value = 1)
{
    std::array<int32_t, 128> values {};
    for (int k : keys)
        values[static_cast<size_t>(k)] = value;
    return values;
}

std::string Named(std::initializer_list<int> keys, uint32_t key = 0) { return NameChords(Keys(keys), key); }

// Readable form of a chord text: colour codes as <n>, the glyph codes as the
// characters they draw.
std::string Readable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 16 && c <= 31)
            out += "<" + std::to_string(c) + ">";
        else if (c == 0x80)
            out += "#";
        else if (c == 0x81)
            out += "b";
        else if (c == 0x82)
            out += "^";
        else if (c == 0x83)
            out += "11";
        else if (c == 0x84)
            out += "13";
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct ChordCase {
    std::initializer_list<int> keys;
    uint32_t key;
    const char* expected; // Readable form
};
} // namespace

TEST(NameChordsTest, NamesEveryMatchingChordInOrder)
{
    const ChordCase cases[] = {
        // C major triad in C major: green, degree I.
        {{60, 64, 67}, 0, "<16><20>C "},
        // Chords without tensions come before those with tensions; "6" belongs to no degree: black.
        {{60, 64, 67, 69}, 0, "<16><24>C6 <28>Am7 <20>C(13) "},
        // A dominant seventh on degree II is magenta; F#m(b5) is not allowed there: black.
        {{62, 66, 69, 72}, 0, "<16><19>D7 <24>F#m(b5)(b13) "},
        // Root and fifth alone.
        {{60, 67}, 0, "<16><20>C(Power) "},
        // Octave doublings do not matter; the bass spelling follows the key code 0 name set.
        {{36, 48, 64, 79}, 0, "<16><20>C "},
        // The true dominant (degree V) keeps its degree colour; Bm(b5) on degree VII.
        {{67, 71, 74, 77}, 0, "<16><18>G7 <26>Bm(b5)(b13) "},
        // Major seventh on the tonic with the ninth, and the readings from the other roots.
        {{60, 62, 64, 67, 71}, 0, "<16><20>C^7(9) <28>Em7(b13) <24>G6(11) <18>G(11 13) "},
        // #11 is written with the sharp and the two-digit 11 glyph.
        {{60, 64, 66, 67}, 0, "<16><20>C(#11) "},
        // A diminished seventh is named from the bass only; m(b5)(13) from every root.
        {{57, 60, 63, 66}, 0, "<16><24>Adim <24>Am(b5)(13) <24>Cm(b5)(13) <24>D#m(b5)(13) <24>F#m(b5)(13) "},
        // In F major (flat key) the roots are spelled with flats, and Bb is degree IV.
        {{58, 62, 65}, 9, "<16><17>Bb "},
        // In G major (sharp key) F# spelled with a sharp; the triad on degree VII is black.
        {{66, 70, 73}, 1, "<16><24>F# "},
        // A minor: A minor triad is the tonic, green.
        {{57, 60, 64}, 16, "<16><20>Am "},
        // A minor: E7 is the dominant (degree 7), red.
        {{64, 68, 71, 74}, 16, "<16><18>E7 <26>G#m(b5)(b13) "},
        // Keys that form no chord of the table.
        {{60, 61, 62}, 0, "<16>"},
    };
    for (const ChordCase& c : cases)
        EXPECT_EQ(Readable(NameChords(Keys(c.keys), c.key)), c.expected) << "case " << c.expected;
}

TEST(NameChordsTest, FewerThanTwoPitchClassesNameNothing)
{
    EXPECT_EQ(Named({}), "\x10");
    EXPECT_EQ(Named({60}), "\x10");
    EXPECT_EQ(Named({24, 36, 48, 60, 72, 84, 96, 108, 120}), "\x10");
}

TEST(NameChordsTest, SustainHeldKeysCountLikeSoundingOnes)
{
    // A note flag holding only bit 15 (held by the pedal) is nonzero.
    std::array<int32_t, 128> flags {};
    flags[60] = 0x8000;
    flags[64] = 0x0001;
    flags[67] = 0x8001;
    EXPECT_EQ(Readable(NameChords(flags, 0)), "<16><20>C ");
}

TEST(NameChordsTest, RootSpellingsFollowKeyAndNameSet)
{
    using Chords::RootName;
    EXPECT_EQ(RootName(1, 0, 0), "D\x81");
    EXPECT_EQ(RootName(1, 0, 1), "C\x80");
    EXPECT_EQ(RootName(3, 0, 3), "E\x81");
    EXPECT_EQ(RootName(10, 0, 2), "A\x80");
    EXPECT_EQ(RootName(10, 0, 4), "A\x80");
    EXPECT_EQ(RootName(6, 8, 1), "G\x81");   // flat key code 8 ignores the name set
    EXPECT_EQ(RootName(6, 24, 0), "G\x81");  // A minor written with flats
    EXPECT_EQ(RootName(10, 16, 0), "A\x80"); // A minor written with sharps
}

TEST(NameChordsTest, KeyTonics)
{
    const std::pair<uint32_t, int> cases[] = {
        {0, 0},
        {1, 7},
        {2, 2},
        {7, 1},
        {8, 0},
        {9, 5},
        {10, 10},
        {15, 11},
        {16, 9},
        {17, 4},
        {19, 6},
        {24, 9},
        {25, 2},
        {27, 0},
        {31, 8},
    };
    for (auto [key, tonic] : cases)
        EXPECT_EQ(Chords::KeyTonic(key), tonic) << "key code " << key;
}

TEST(NameChordsTest, MonitorColours)
{
    EXPECT_EQ(Chords::MonitorColour(16), 0xFFFFFFu);
    EXPECT_EQ(Chords::MonitorColour(19), 0xFF00FFu);
    EXPECT_EQ(Chords::MonitorColour(20), 0x00FF00u);
    EXPECT_EQ(Chords::MonitorColour(24), 0x000000u);
    EXPECT_EQ(Chords::MonitorColour(26), 0x800000u);
    EXPECT_EQ(Chords::MonitorColour(31), 0x808080u);
    EXPECT_EQ(Chords::MonitorColour(15), 0u);
}

TEST(NameChordsTest, NamerChangesOnlyWithOtherKeysOrKey)
{
    ChordNamer namer;
    EXPECT_EQ(namer.Text(), "\x10");
    EXPECT_FALSE(namer.Update(Keys({}), 0));
    EXPECT_TRUE(namer.Update(Keys({60, 64, 67}), 0));
    EXPECT_EQ(Readable(namer.Text()), "<16><20>C ");
    // The same pitch classes in other octaves: nothing to redo.
    EXPECT_FALSE(namer.Update(Keys({48, 64, 79}), 0));
    // The same keys in another key: recoloured (degree V of F major is C: red).
    EXPECT_TRUE(namer.Update(Keys({60, 64, 67}), 9));
    EXPECT_EQ(Readable(namer.Text()), "<16><18>C ");
    EXPECT_TRUE(namer.Update(Keys({}), 9));
    EXPECT_EQ(namer.Text(), "\x10");
}
