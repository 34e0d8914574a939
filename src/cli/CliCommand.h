#pragma once
#include <string>
#include <vector>

// One subcommand of vardel-cli. Run returns the exit code: 0 success, 1 failure
// (one line on standard error naming the file and what is wrong), 2 usage error.
struct CliCommand {
    const char* name;
    const char* synopsis;
    const char* help;
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<CliCommand>& CliCommands();
class InterfaceTranslation;
// The language of vardel-cli's messages: English unless the locale is Japanese.
const InterfaceTranslation& CliTranslation();
// Prints "vardel-cli: FILE: TEXT" (and ": DETAIL" when given; both in the messages' language) to standard error; returns 1.
int CliFail(const std::string& file, const std::string& text, const std::string& detail = "");
// Prints the usage error and the subcommand's synopsis; returns 2.
int CliUsage(const CliCommand& command, const std::string& problem);
const CliCommand& CliCommandNamed(const char* name);
