#pragma once
#include <stdexcept>
#include <string>

// The one base of every error the system raises; what() is the user-visible
// text in UTF-8, shown by the GUI in a message box at the command boundary.
class VardelError : public std::runtime_error {
public:
    explicit VardelError(const std::string& text) : std::runtime_error(text) {}
};
