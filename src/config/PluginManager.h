#pragma once
#include "config/Plugin.h"
#include <memory>
#include <string>
#include <vector>

class Event;

// The plug-ins found next to the executable, newest first. Only regular *.VPG
// files are loaded, by absolute path; a file or folder that others may write
// to is refused, because loading a library runs its code.
class PluginManager {
public:
    // Scans dir (normally Paths::ExecutableDir()). Throws VardelError naming
    // the file when a trusted *.VPG is not a loadable library.
    explicit PluginManager(const std::string& dir);
    // An empty manager (no plug-ins).
    PluginManager() = default;

    // In list order: the last file found first.
    const std::vector<std::unique_ptr<Plugin>>& Plugins() const { return plugins; }
    // Files skipped as unsafe, with the reason, for the user to hear about.
    const std::vector<std::string>& Refused() const { return refused; }

    const Plugin* FindPlugin(uint16_t id1, uint16_t id2) const;
    // The selection dialog's result applied: generate with the chosen plug-in
    // and group. False when nothing was made (no plug-in, no group chosen, or
    // the generator failed).
    bool GeneratePluginEvents(const Plugin* plugin, int32_t groupId, void* window, EventList& list) const;
    // -1: no plug-in can edit the event; 1: no change; 0: block replaced.
    int EditPluginEvent(void* window, Event& event) const;
    // The event list's Ctrl+Up/Down: the block's value plus step, through vpSetValue.
    bool StepValue(Event& event, int32_t step) const;
    bool SetString(Event& event, const char* text) const;

private:
    const Plugin* PluginOf(const Event& event) const;

    std::vector<std::unique_ptr<Plugin>> plugins;
    std::vector<std::string> refused;
};
