#pragma once
#include "config/ModuleInformation.h"
#include <memory>
#include <string>
#include <vector>

class FileSource;

// The instrument modules loaded from the module tables (*.mtb) of one directory.
// Lookups take the first module in list order; each loaded file's modules go in
// front of those of earlier files, so a number defined twice resolves to the file
// loaded last. Pointers into modules stay valid until the next LoadModules, which
// must not run while another thread (playback) looks modules up.
class ModuleManager {
public:
    // Lines of a module list and the line to select (-1 = none).
    struct ModuleList {
        std::vector<std::string> lines;
        int selected = -1;
    };

    explicit ModuleManager(FileSource* files = nullptr);
    ~ModuleManager();

    // Replaces every module with those of the *.mtb files in `directory`, taken in
    // the order of their names. With none loaded, one empty module 0 remains.
    void LoadModules(const std::string& directory);
    // Loads one module table file, putting its modules in front (LoadModules does
    // this for each file).
    void LoadModuleTable(const std::string& path);

    // The first module with that number, else with `fallback` the first module 0;
    // raises VardelError "要求されたモジュールが見つかりません" when neither exists.
    const ModuleInformation& FindModule(int number, bool fallback) const;
    // As FindModule, null instead of the error (for the playback thread).
    const ModuleInformation* TryFindModule(int number, bool fallback) const noexcept;
    // FindModule(number, with fallback)'s 256 controls.
    const ModuleInformation::Controls& ControlsOf(int number) const;

    // "%d: %s" (number, description) per module in list order; selects the first
    // line whose number equals `number`.
    ModuleList FillModuleList(int number) const;

    const std::vector<std::unique_ptr<ModuleInformation>>& Modules() const { return modules_; }
    // Templates that did not compile during the last load ("file [n]: token"), for
    // diagnostics; loading itself never fails.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void LoadModuleTable(const std::string& path, std::vector<std::unique_ptr<ModuleInformation>>& modules,
        std::vector<std::string>& problems);
    void LoadInstrumentList(ModuleInformation& module, const std::string& path);
    void LoadControlDefinitions(ModuleInformation& module, const std::string& path, std::vector<std::string>& problems);
    void ResetToEmpty();

    FileSource* files_;
    std::vector<std::unique_ptr<ModuleInformation>> modules_;
    std::vector<std::string> problems_;
};
