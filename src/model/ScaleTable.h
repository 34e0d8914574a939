#pragma once
#include <array>
#include <cstdint>

// The scales of the piano roll's scale assist, by key code 0-31 (0-7 major
// keys with 0-7 sharps, 8-15 major keys with 0-7 flats, 16-31 the minor keys
// likewise).
namespace ScaleTable {
inline constexpr std::array<uint8_t, 32> Tonics {
    0, 7, 2, 9, 4, 11, 6, 1, 0, 5, 10, 3, 8, 1, 6, 11, 9, 4, 11, 6, 1, 8, 3, 10, 9, 2, 7, 0, 5, 10, 3, 8};
inline constexpr std::array<uint8_t, 7> Major {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<uint8_t, 7> NaturalMinor {0, 2, 3, 5, 7, 8, 10};

constexpr int Tonic(int key) { return key >= 0 && key < 32 ? Tonics[static_cast<size_t>(key)] : 0; }

// Whether a semitone distance (0-11) above the tonic is a degree of the key's scale.
constexpr bool IsDegree(int key, int distance)
{
    const auto& degrees = key < 16 ? Major : NaturalMinor;
    for (uint8_t degree : degrees)
        if (degree == distance)
            return true;
    return false;
}
} // namespace ScaleTable
