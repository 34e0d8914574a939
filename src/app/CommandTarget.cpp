#include "app/CommandTarget.h"

namespace {
CommandTarget* FindHandler(const std::vector<CommandTarget*>& route, int id)
{
    for (CommandTarget* target : route) {
        if (target && target->HandlesCommand(id))
            return target;
    }
    return nullptr;
}
} // namespace

bool RouteCommand(const std::vector<CommandTarget*>& route, int id)
{
    CommandTarget* target = FindHandler(route, id);
    if (!target)
        return false;
    // A command that is disabled on its route is not run, whatever produced it
    // (a stale button, an accelerator, a posted command).
    CommandEnabler enabler;
    enabler.id = id;
    target->EnableCommand(id, enabler);
    if (!enabler.enabled)
        return false;
    target->DoCommand(id);
    return true;
}

CommandEnabler RouteEnable(const std::vector<CommandTarget*>& route, int id)
{
    CommandEnabler enabler;
    enabler.id = id;
    if (CommandTarget* target = FindHandler(route, id))
        target->EnableCommand(id, enabler);
    else
        enabler.enabled = false;
    return enabler;
}
