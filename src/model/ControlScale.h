#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

// The vertical scale of the control pane: 128 rows of one pixel over the raw
// values of one control (display units value_min .. value_max, raw value =
// display value + value_offset). Velocities use 0..127 with no offset. A range
// of 0 or less (a module table with value_max below value_min) cannot be drawn.
struct ControlScale {
    int32_t valueMin = 0;
    int32_t valueMax = 127;
    int32_t valueOffset = 0;

    int64_t Range() const { return static_cast<int64_t>(valueMax) - valueMin + 1; }
    bool Drawable() const { return Range() > 0; }
    // Row of a stored (raw) value: 127 - v * 128 / range.
    int32_t Row(int64_t value) const { return Drawable() ? static_cast<int32_t>(127 - value * 128 / Range()) : 127; }
    int32_t ZeroRow() const { return Row(valueOffset); }
    // Display value of the label at `offset` rows above the bottom.
    int64_t Label(int32_t offset) const { return offset * Range() / 128 - valueOffset; }
    // The labels of the margin, bottom up: at 0, 32, 64 and 96 rows above the
    // bottom, then value_max at the top; `top` is the row of the text's top.
    struct ScaleLabel {
        int64_t value;
        int32_t top;
    };
    std::array<ScaleLabel, 5> Labels() const
    {
        return {{{Label(0), 114}, {Label(32), 121 - 32}, {Label(64), 121 - 64}, {Label(96), 121 - 96}, {valueMax, 1}}};
    }
    // The stored value a drawn row stands for, (127 - row) * range / 128, kept
    // within what an event's 16-bit value holds.
    uint16_t ValueOfRow(int32_t row) const
    {
        const int64_t value
            = (127 - static_cast<int64_t>(std::clamp(row, 0, 127))) * std::max<int64_t>(0, Range()) / 128;
        return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
    }
};
