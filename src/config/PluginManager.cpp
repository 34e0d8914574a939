/*
 * Loads the plug-in libraries of one folder after checking their type, permissions and owner, and
 * passes event work on to them. The constructor fills the list of plug-ins and the list of
 * refusals, and the other methods here only read the plug-ins. For an existing event, the
 * identifiers at the start of its block select the plug-in that does the work.
 */
#include "config/PluginManager.h"
#include "base/Paths.h"
#include "config/PluginBlockView.h"
#include "model/Event.h"
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why a path may not be trusted, or "" when it may.
std::string Untrusted(const std::string& path, bool directory)
{
    // lstat does not follow a symbolic link, so a link is refused whatever it points to.
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return "cannot be read";
    if (directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return directory ? "is not a folder" : "is not a regular file";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "is writable by others";
    // Root and the user the program runs as are the only accepted owners.
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return "belongs to another user";
    return "";
}
} // namespace

PluginManager::PluginManager(const std::string& dir)
{
    std::string reason = Untrusted(dir, true);
    if (!reason.empty()) {
        refused.push_back(dir + " " + reason);
        return;
    }
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(listing)) {
            std::string name = entry->d_name;
            if (Paths::UpperExtension(name) == "VPG")
                names.push_back(name);
        }
        ::closedir(listing);
    }
    // Sorted, so the order does not depend on the file system.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string path = Paths::Join(dir, name);
        std::string why = Untrusted(path, false);
        if (!why.empty()) {
            refused.push_back(path + " " + why);
            continue;
        }
        // Inserting at the front reverses the sorted order: A.VPG and B.VPG end up as B, A, and
        // FindPlugin returns B when both report the same identifiers.
        plugins.insert(plugins.begin(), std::make_unique<Plugin>(path));
    }
}

const Plugin* PluginManager::FindPlugin(uint16_t id1, uint16_t id2) const
{
    for (const auto& plugin : plugins)
        if (plugin->Id1() == id1 && plugin->Id2() == id2)
            return plugin.get();
    return nullptr;
}

const Plugin* PluginManager::PluginOf(const Event& event) const
{
    auto block = event.Data();
    // In a shorter block a missing identifier would read as 0 and could match a plug-in that has 0
    // there.
    if (block.size() < 4)
        return nullptr;
    return FindPlugin(PluginBlockView::Id1(block), PluginBlockView::Id2(block));
}

bool PluginManager::GeneratePluginEvents(const Plugin* plugin, int32_t groupId, void* window, EventList& list) const
{
    // Returns before Generate can clear the list, so its old events stay.
    if (!plugin || groupId < 0)
        return false;
    return plugin->Generate(window, groupId, list);
}

int PluginManager::EditPluginEvent(void* window, Event& event) const
{
    const Plugin* plugin = PluginOf(event);
    if (!plugin || !plugin->editPluginData)
        return -1;
    return plugin->Edit(window, event);
}

bool PluginManager::StepValue(Event& event, int32_t step) const
{
    const Plugin* plugin = PluginOf(event);
    if (!plugin)
        return false;
    // Unsigned addition handles negative steps: 5 with step -1 gives 4, and 0 with step -1 wraps
    // to 4294967295.
    return plugin->SetValue(event, PluginBlockView::Value(event.Data()) + static_cast<uint32_t>(step));
}

bool PluginManager::SetString(Event& event, const char* text) const
{
    const Plugin* plugin = PluginOf(event);
    return plugin && plugin->SetString(event, text);
}
