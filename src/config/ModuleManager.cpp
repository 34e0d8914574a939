#include "config/ModuleManager.h"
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
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return ext == ".mtb";
}

std::vector<std::string> SplitWhiteSpace(const char* text)
{
    std::vector<std::string> words;
    std::istringstream in(text ? text : "");
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}
}

ModuleManager::ModuleManager(FileSource* files) : files_(files ? files : &DefaultFileSource())
{
    ResetToEmpty();
}

ModuleManager::~ModuleManager() = default;

void ModuleManager::ResetToEmpty()
{
    modules_.clear();
    modules_.push_back(std::make_unique<ModuleInformation>());
}

void ModuleManager::LoadModules(const std::string& directory)
{
    modules_.clear();
    problems_.clear();
    for (const std::string& name : files_->ListFiles(directory)) {
        if (!HasMtbExtension(name)) continue;
        std::string path = directory.empty() ? name : (directory.back() == '/' ? directory + name : directory + "/" + name);
        LoadModuleTable(path);
    }
    if (modules_.empty()) ResetToEmpty();
}

void ModuleManager::LoadModuleTable(const std::string& path)
{
    TINI table(files_);
    if (!table.LoadFile(path)) return;
    std::string dir = DirectoryOf(path);
    std::vector<std::unique_ptr<ModuleInformation>> loaded;
    table.ForEachSection([&](const char* name, const TINIValues&) {
        if (!IsDigit(name[0])) return;
        auto module = std::make_unique<ModuleInformation>();
        module->number = TINI::ParseDecimal(name);
        module->grade = table.GetInt(name, "grade", 0);
        for (const std::string& file : SplitWhiteSpace(table.GetString(name, "instruments", nullptr)))
            LoadInstrumentList(*module, ResolveTextFileName(dir, file));
        for (const std::string& file : SplitWhiteSpace(table.GetString(name, "vcontrol", nullptr)))
            LoadControlDefinitions(*module, ResolveTextFileName(dir, file));
        module->description = table.GetString(name, "description", "");
        module->mapislsb = table.GetInt(name, "mapislsb", 0) != 0;
        loaded.push_back(std::move(module));
    });
    // This file's modules, in creation order, go in front of the earlier ones.
    for (auto& module : modules_) loaded.push_back(std::move(module));
    modules_ = std::move(loaded);
}

void ModuleManager::LoadInstrumentList(ModuleInformation& module, const std::string& path)
{
    std::optional<std::string> text = files_->Read(path, TINI::kMaxFileBytes);
    if (text) ReadInstrumentList(module, *text);
}

void ModuleManager::LoadControlDefinitions(ModuleInformation& module, const std::string& path)
{
    TINI file(files_);
    if (file.LoadFile(path)) ApplyControlDefinitions(module, file, path, problems_);
}

const ModuleInformation* ModuleManager::TryFindModule(int number, bool fallback) const noexcept
{
    for (const auto& module : modules_)
        if (module->number == number) return module.get();
    if (fallback)
        for (const auto& module : modules_)
            if (module->number == 0) return module.get();
    return nullptr;
}

const ModuleInformation& ModuleManager::FindModule(int number, bool fallback) const
{
    if (const ModuleInformation* module = TryFindModule(number, fallback)) return *module;
    throw VardelError("要求されたモジュールが見つかりません");
}

const ModuleInformation::Controls& ModuleManager::ControlsOf(int number) const
{
    return FindModule(number, true).controls;
}

ModuleManager::ModuleList ModuleManager::FillModuleList(int number) const
{
    ModuleList list;
    for (const auto& module : modules_) {
        if (list.selected < 0 && module->number == number) list.selected = static_cast<int>(list.lines.size());
        list.lines.push_back(std::to_string(module->number) + ": " + module->description);
    }
    return list;
}
