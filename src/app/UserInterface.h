#pragma once
#include <memory>
#include <string>

// Message boxes and file choosers as the application's commands use them. The
// program shows Qt dialogs; tests answer with a fake.
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// Open: an existing file is required. Save: asks before overwriting.
enum class ChooserKind { Open, Save };

// A progress window with a gauge from 0 to 99 and a Cancel button.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Moves the gauge and lets the window react (its Cancel button among others).
    virtual void SetPercent(int percent) = 0;
    virtual bool Cancelled() const = 0;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Texts are UTF-8.
    virtual MessageAnswer Message(const std::string& text, const std::string& caption, MessageButtons buttons) = 0;
    // filter: pairs of description and patterns, each followed by '|'
    // ("MIDIファイル|*.VDL;*.MID|"). Returns the chosen path, or "" when cancelled.
    virtual std::string ChooseFile(ChooserKind kind, const std::string& title, const std::string& filter) = 0;
    // Shown until the returned object is destroyed.
    virtual std::unique_ptr<ProgressWindow> BeginProgress(const std::string& title, const std::string& text) = 0;
};

// The caption of messages that name none.
inline constexpr const char* DefaultMessageCaption = "Vardel";
