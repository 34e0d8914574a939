#pragma once
#include <string>
#include <string_view>
#include <vector>

// A user-visible text of the core that has runtime parts (a file name, a
// library's own error): a fixed template marked for the translation tools in
// the context "Messages", with %1 .. %9 standing for the arguments. The core
// shows it filled in as it is; the interface translates the template first and
// fills the same arguments in.
class MessageText {
public:
    MessageText() = default;
    MessageText(std::string source, std::vector<std::string> arguments = {})
        : source(std::move(source)), arguments(std::move(arguments))
    {}

    const std::string& Source() const { return source; }
    const std::vector<std::string>& Arguments() const { return arguments; }
    // The template with its arguments in place.
    std::string Filled() const { return Fill(source, arguments); }

    // Replaces each %n (n from 1 to 9, naming a given argument) in one pass: an
    // argument's own "%1" stays as it is. Any other % is kept.
    static std::string Fill(std::string_view pattern, const std::vector<std::string>& arguments);

private:
    std::string source;
    std::vector<std::string> arguments;
};
