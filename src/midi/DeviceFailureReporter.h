#pragma once
#include <string>
#include "base/TranslatableText.h"

// Where device failures go: the GUI shows the text in a message box with an
// OK button, the CLI prints it. Called once per failed open, on the thread that
// opened the devices, and (when set on a MIDIOut) once per output port that
// drops a message, on the thread that sent it.
class DeviceFailureReporter {
public:
    virtual ~DeviceFailureReporter() = default;
    virtual void ReportDeviceFailure(const std::string& text) = 0;
};

namespace DeviceMessages {
inline constexpr const char* MidiOutOpenFailed
    = QT_TRANSLATE_NOOP("Messages", "MIDI OUTデバイスのオープンに失敗しました。");
inline constexpr const char* MidiInOpenFailed = QT_TRANSLATE_NOOP("Messages", "MIDI INデバイスがオープンできません。");
inline constexpr const char* MidiOutMessageDropped
    = QT_TRANSLATE_NOOP("Messages", "MIDI OUTデバイスが送れないメッセージを破棄しました。");
} // namespace DeviceMessages
