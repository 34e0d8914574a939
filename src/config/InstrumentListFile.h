#pragma once
#include <string_view>

class ModuleInformation;

// Reads the lines of an instrument list file into the module's entries (after
// those already there), dropping entries above the module's grade.
void ReadInstrumentList(ModuleInformation& module, std::string_view text);
