/*
 * Builds the module list from table files and looks modules up by number. For each table, sections
 * whose names start with a digit become modules, and the instrument and control files they name
 * are read relative to the table's own directory. New modules are collected in local lists and
 * moved into place at the end. Lookups then scan the list from the front, so its order decides
 * which duplicate wins.
 */
#include "config/ModuleManager.h"
#include "base/TranslatableText.h"
#include "base/VardelError.h"
#include "config/ControlDefinitionFile.h"
#include "config/FileSource.h"
#include "config/InstrumentListFile.h"
#include "config/TINI.h"
#include <cstdio>
#include <sstream>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasMtbExtension(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    // Lower-cases only A to Z, so the test does not depend on the locale and ".MTB" is accepted.
    for (char& c : ext)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return ext == ".mtb";
}

std::vector<std::string> SplitWhiteSpace(const char* text)
{
    std::vector<std::string> words;
    // A missing key arrives as null and gives no words.
    std::istringstream in(text ? text : "");
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}
} // namespace

// The file source is held by plain pointer and not owned, so one passed in must outlive the
// manager. The list starts with one empty module 0.
ModuleManager::ModuleManager(FileSource* files) : files_(files ? files : &DefaultFileSource()) { ResetToEmpty(); }

ModuleManager::~ModuleManager() = default;

void ModuleManager::ResetToEmpty()
{
    modules_.clear();
    modules_.push_back(std::make_unique<ModuleInformation>());
}

void ModuleManager::LoadModules(const std::string& directory)
{
    // The new modules are built aside and replace the old ones in one step, so the
    // old ones stay usable for as long as the load runs. Callers must still keep
    // the playback thread out of the manager during that step (the song lock).
    std::vector<std::unique_ptr<ModuleInformation>> loaded;
    std::vector<std::string> problems;
    for (const std::string& name : files_->ListFiles(directory)) {
        if (!HasMtbExtension(name))
            continue;
        std::string path
            = directory.empty() ? name : (directory.back() == '/' ? directory + name : directory + "/" + name);
        LoadModuleTable(path, loaded, problems);
    }
    // The empty module has number 0, so lookups with fallback still find something.
    if (loaded.empty())
        loaded.push_back(std::make_unique<ModuleInformation>());
    modules_ = std::move(loaded);
    problems_ = std::move(problems);
}

// Works on the live lists: earlier modules stay behind the new ones and problems add up, whereas
// LoadModules starts both afresh.
void ModuleManager::LoadModuleTable(const std::string& path) { LoadModuleTable(path, modules_, problems_); }

void ModuleManager::LoadModuleTable(const std::string& path, std::vector<std::unique_ptr<ModuleInformation>>& modules,
    std::vector<std::string>& problems)
{
    TINI table(files_);
    // A table that cannot be loaded leaves the modules and problems as they were.
    if (!table.LoadFile(path))
        return;
    std::string dir = DirectoryOf(path);
    std::vector<std::unique_ptr<ModuleInformation>> loaded;
    table.ForEachSection([&](const char* name, const TINIValues&) {
        // An empty section name has only its terminating zero here and is skipped too.
        if (!IsDigit(name[0]))
            return;
        auto module = std::make_unique<ModuleInformation>();
        module->number = TINI::ParseDecimal(name);
        // Must be set before the instrument lists are read, because ReadInstrumentList drops
        // entries above it.
        module->grade = table.GetInt(name, "grade", 0);
        for (const std::string& file : SplitWhiteSpace(table.GetString(name, "instruments", nullptr)))
            LoadInstrumentList(*module, ResolveTextFileName(dir, file));
        for (const std::string& file : SplitWhiteSpace(table.GetString(name, "vcontrol", nullptr)))
            LoadControlDefinitions(*module, ResolveTextFileName(dir, file), problems);
        module->description = table.GetString(name, "description", "");
        module->mapislsb = table.GetInt(name, "mapislsb", 0) != 0;
        loaded.push_back(std::move(module));
    });
    // This file's modules, in creation order, go in front of the earlier ones.
    for (auto& module : modules)
        loaded.push_back(std::move(module));
    // With A already present, a file defining B and C gives B, C, A. Only the owning pointers
    // move; the module objects keep their addresses, so pointers to them remain valid.
    modules = std::move(loaded);
}

void ModuleManager::LoadInstrumentList(ModuleInformation& module, const std::string& path)
{
    std::optional<std::string> text = files_->Read(path, TINI::MaxFileBytes);
    // A list file that cannot be read is passed over and the module is kept without its entries.
    if (text)
        ReadInstrumentList(module, *text);
}

void ModuleManager::LoadControlDefinitions(
    ModuleInformation& module, const std::string& path, std::vector<std::string>& problems)
{
    TINI file(files_);
    if (file.LoadFile(path))
        ApplyControlDefinitions(module, file, path, problems);
}

const ModuleInformation* ModuleManager::TryFindModule(int number, bool fallback) const noexcept
{
    for (const auto& module : modules_)
        if (module->number == number)
            return module.get();
    // A second pass, so that an exact match anywhere in the list is preferred to a module 0 nearer
    // the front.
    if (fallback)
        for (const auto& module : modules_)
            if (module->number == 0)
                return module.get();
    return nullptr;
}

const ModuleInformation& ModuleManager::FindModule(int number, bool fallback) const
{
    if (const ModuleInformation* module = TryFindModule(number, fallback))
        return *module;
    throw VardelError(QT_TRANSLATE_NOOP("Messages", "要求されたモジュールが見つかりません"));
}

const ModuleInformation::Controls& ModuleManager::ControlsOf(int number) const
{
    // Throws when there is neither that module nor a module 0. The reference lies inside the
    // module and lasts as long as it does.
    return FindModule(number, true).controls;
}

ModuleManager::ModuleList ModuleManager::FillModuleList(int number) const
{
    ModuleList list;
    for (const auto& module : modules_) {
        // Taken before the line is added, so the size is this line's index. The test for a
        // negative selection keeps the first of several equal numbers.
        if (list.selected < 0 && module->number == number)
            list.selected = static_cast<int>(list.lines.size());
        list.lines.push_back(std::to_string(module->number) + ": " + module->description);
    }
    return list;
}
