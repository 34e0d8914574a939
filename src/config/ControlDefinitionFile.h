#pragma once
#include <string>
#include <vector>

class ModuleInformation;
class TINI;

// Applies a parsed control definition file to a module: numbered sections define
// controls, other sections value tables. Templates that stop at an unknown token
// keep the bytes before it and are listed in `problems` (as "name [n]: token").
void ApplyControlDefinitions(
    ModuleInformation& module, const TINI& file, const std::string& fileName, std::vector<std::string>& problems);
