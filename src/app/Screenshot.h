#pragma once
#include <functional>
#include <string>
#include <vector>

// `vardel --screenshot OUT.png [--dialog WHAT] [SONG]`: starts the program
// on a settings store in memory (no MIDI devices, the user's settings are not
// touched), opens the song, lets the layout settle, saves a picture of the main
// window (or of a dialog) and exits. WHAT is the number of a command that
// opens a dialog, 10015 for the track properties of track 1, "opening" for the
// opening dialog, "entry" for the conductor entry dialog, "track" for the main
// window with the first track window maximized, or "menuN" for popup N of the
// menu bar. Messages that would
// wait for an answer are printed and answered with their default.
// COMMAND (--command N) runs a command first, e.g. 6003 to show the play
// monitor in the picture of the main window.
class TVardelApplication;

struct ScreenshotOptions {
    std::string output;
    std::string dialog;
    int command = 0;
    // Registers the views with the application (the executable links them).
    std::function<void(TVardelApplication&)> registerViews;
};
int RunScreenshot(const ScreenshotOptions& options, const std::vector<std::string>& arguments);

// What is wrong with a --dialog value, or "" when it names something to show:
// "opening", "entry", "menuN" with 0 <= N < popupCount, or a positive command number.
std::string CheckScreenshotDialog(const std::string& dialog, int popupCount);
// A whole decimal number, or nothing (no sign, no trailing text, no overflow).
bool ParseWholeNumber(const std::string& text, int& value);
