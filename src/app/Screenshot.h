#pragma once
#include <string>
#include <vector>

// `vardel --screenshot OUT.png [--dialog COMMAND] [SONG]`: starts the program
// on a settings store in memory (no MIDI devices, the user's settings are not
// touched), opens the song, lets the layout settle, saves a picture of the main
// window (or of the dialog the command opens) and exits. Messages that would
// wait for an answer are printed and answered with their default.
struct ScreenshotOptions {
    std::string output;
    int dialogCommand = 0;
};
int RunScreenshot(const ScreenshotOptions& options, const std::vector<std::string>& arguments);
