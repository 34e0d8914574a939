#pragma once
#include <cstdint>
#include <optional>

class SettingsStore;

// The main window's rectangle, kept in the settings value "MainFrame" as 16 raw
// bytes: left, top, width and height, each a 32-bit signed little-endian number.
struct MainFrameRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Nothing when the value is missing or is not exactly 16 bytes.
    static std::optional<MainFrameRect> Read(const SettingsStore& store);
    void Write(SettingsStore& store) const;
};
