#pragma once
#include "base/DynamicLibrary.h"
#include "config/PluginApi.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Event;
class EventList;

// One loaded plug-in library and what it told about itself at load time.
class Plugin {
public:
    struct Group {
        std::string name;
        int32_t id = -1;
    };

    // Loads the library at an absolute path and asks for its name, copyright,
    // identifiers and groups. Throws VardelError naming the file when it is not
    // a loadable library.
    explicit Plugin(const std::string& path);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& Path() const { return path; }
    const std::string& Name() const { return name; }
    const std::string& Copyright() const { return copyright; }
    uint16_t Id1() const { return id1; }
    uint16_t Id2() const { return id2; }
    const std::vector<Group>& Groups() const { return groups; }

    // Generates the group's data into list (cleared first) as EVENT_PLUGIN
    // events at time 0. False when the plug-in cannot generate, its generator
    // fails, or its records run past the buffer (the events made before the bad
    // record stay in the list).
    bool Generate(void* window, int32_t groupId, EventList& list) const;
    // 0: block replaced; 1: no change (edit declined, or a result outside 1-256,
    // or a block larger than the edit buffer); -1: this plug-in cannot edit.
    int Edit(void* window, Event& event) const;
    // The event list's value step and value text; false when the plug-in lacks
    // the entry point (the event stays unchanged).
    bool SetValue(Event& event, uint32_t value) const;
    bool SetString(Event& event, const char* text) const;

    // Entry points as found in the library (each may be null).
    vpGetPluginNameProc getPluginName = nullptr;
    vpGetCopyrightProc getCopyright = nullptr;
    vpGetIDProc getID = nullptr;
    vpGetGroupIDsProc getGroupIDs = nullptr;
    vpGetDisplayNameOfGroupIDProc getDisplayNameOfGroupID = nullptr;
    vpGeneratePluginDataProc generatePluginData = nullptr;
    vpEditPluginDataProc editPluginData = nullptr;
    vpSetValueProc setValue = nullptr;
    vpSetStringProc setString = nullptr;
    vpConfigDialogProc configDialog = nullptr;

private:
    DynamicLibrary library;
    std::string path;
    std::string name;
    std::string copyright;
    uint16_t id1 = 0;
    uint16_t id2 = 0;
    std::vector<Group> groups;
};
