#pragma once
#include <memory>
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
class ModuleManager;
// The module tables of the program directory.
std::unique_ptr<ModuleManager> CliLoadModules();
// The language of vardel-cli's messages: English unless the locale is Japanese.
const InterfaceTranslation& CliTranslation();
// Prints "vardel-cli: FILE: TEXT" (and ": DETAIL" when given; both in the messages' language) to standard error; returns 1.
int CliFail(const std::string& file, const std::string& text, const std::string& detail = "");
// A whole decimal number that fits an int into value; false (value untouched)
// for anything else: empty, trailing characters, out of range.
bool CliParseInt(const std::string& text, int& value);
// Prints the usage error and the subcommand's synopsis; returns 2.
int CliUsage(const CliCommand& command, const std::string& problem);
const CliCommand& CliCommandNamed(const char* name);
