// vardel-cli: convert, inspect and audition songs from a shell.
#include "cli/CliCommand.h"
#include "qtsettings/InterfaceLanguage.h"
#include "formats/SongFileReader.h"
#include <cstring>
#include <exception>
#include <iostream>

namespace {
// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake.
void ToolHelp(std::ostream& out)
{
    out << "usage: vardel-cli COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& c : CliCommands())
        out << "  " << c.synopsis << "\n";
    out << "\n'vardel-cli COMMAND --help' describes one command.\n";
}
} // namespace

// Exit codes: 0 for help, 2 for a missing or unknown command, 1 for an exception, otherwise
// whatever the command returns.
int main(int argc, char** argv)
{
    if (argc < 2) {
        ToolHelp(std::cerr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        ToolHelp(std::cout);
        return 0;
    }
    for (const auto& command : CliCommands()) {
        if (std::strcmp(command.name, argv[1]) != 0)
            continue;
        // Skips the program and command names, so a command sees only its own arguments.
        std::vector<std::string> args(argv + 2, argv + argc);
        // A help flag anywhere among the arguments wins, and it is checked before the command
        // runs, so nothing is opened or written.
        for (const auto& a : args)
            if (a == "--help" || a == "-h") {
                std::cout << "usage: vardel-cli " << command.synopsis << "\n\n" << command.help << "\n";
                return 0;
            }
        // An internal error ends the command like any other failure: one line
        // and exit code 1, never an abort.
        try {
            return command.run(args);
        } catch (const std::exception& error) {
            // The command name stands where a file path usually does, because the file involved is
            // not known here.
            return CliFail(command.name, SongFileMessages::Failed, CliTranslation().Translate(error));
        } catch (...) {
            return CliFail(command.name, SongFileMessages::Failed, "unknown error");
        }
    }
    std::cerr << "vardel-cli: unknown command '" << argv[1] << "'\n";
    ToolHelp(std::cerr);
    return 2;
}
