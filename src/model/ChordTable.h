#pragma once
#include <array>
#include <cstdint>

// The chords of the piano roll's chord assist: a name and the intervals in
// semitones above the root. A chord's intervals end at the first 0 after the
// root's own 0.
struct ChordType {
    const char* name;
    std::array<uint8_t, 6> intervals;
};

namespace ChordTable {
inline constexpr int Count = 23;
// "7(-9)" and "7(+9)" hold the major sixth (9) as their fourth interval.
inline constexpr std::array<ChordType, Count> Types {{
    {"", {0, 4, 7}},
    {"M7", {0, 4, 7, 11}},
    {"7", {0, 4, 7, 10}},
    {"6", {0, 4, 7, 9}},
    {"M9", {0, 4, 7, 11, 14}},
    {"9", {0, 4, 7, 10, 14}},
    {"69", {0, 4, 7, 9, 14}},
    {"7(-9)", {0, 4, 7, 9, 13}},
    {"7(+9)", {0, 4, 7, 9, 15}},
    {"(-5)", {0, 4, 6}},
    {"7(-5)", {0, 4, 6, 10}},
    {"aug", {0, 4, 8}},
    {"7aug", {0, 4, 8, 10}},
    {"m", {0, 3, 7}},
    {"mM7", {0, 3, 7, 11}},
    {"m7", {0, 3, 7, 10}},
    {"m6", {0, 3, 7, 9}},
    {"m9", {0, 3, 7, 10, 14}},
    {"m(-5)", {0, 3, 6}},
    {"m7(-5)", {0, 3, 6, 10}},
    {"sus4", {0, 5, 7}},
    {"7sus4", {0, 5, 7, 10}},
    {"dim", {0, 3, 6, 9}},
}};

// Which chord tone a semitone distance above the root is: 0 the root, 1 the
// second listed interval and so on; -1 when the chord has no such tone. Only
// the first match counts (intervals taken mod 12).
constexpr int ToneOf(int type, int distance)
{
    if (type < 0 || type >= Count)
        return -1;
    const ChordType& chord = Types[static_cast<size_t>(type)];
    for (size_t i = 0; i < chord.intervals.size(); ++i) {
        if (i > 0 && chord.intervals[i] == 0)
            break;
        if (chord.intervals[i] % 12 == distance)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace ChordTable
