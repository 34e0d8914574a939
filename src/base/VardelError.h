#pragma once
#include <stdexcept>
#include <string>

#include "base/MessageText.h"

// The one base of every error the system raises; what() is the user-visible
// text in UTF-8, shown by the GUI in a message box at the command boundary.
// Message() is the same text as its template and arguments, for the interface
// to show in its own language.
class VardelError : public std::runtime_error {
public:
    explicit VardelError(const std::string& text) : std::runtime_error(text), message(text) {}
    explicit VardelError(MessageText text) : std::runtime_error(text.Filled()), message(std::move(text)) {}

    const MessageText& Message() const { return message; }

private:
    MessageText message;
};
