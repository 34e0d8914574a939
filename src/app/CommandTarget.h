#pragma once
#include <vector>

// What the handler of a command says while menus and buttons are brought up to
// date: enabled or not, and a check mark (menus) or down state (buttons).
struct CommandEnabler {
    enum class Check { None, Unchecked, Checked };
    int id = 0;
    bool enabled = true;
    Check check = Check::None;

    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) { check = on ? Check::Checked : Check::Unchecked; }
};

// A window (or the application) with handlers for some command numbers.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when this target has a handler for the command; it then takes the
    // command and its enabling, and the route ends here.
    virtual bool HandlesCommand(int id) const = 0;
    virtual void DoCommand(int id) = 0;
    // Enabling of a handled command; the default leaves it enabled without a check.
    virtual void EnableCommand(int, CommandEnabler&) {}
};

// A command goes along the route (focused window, its parents, the application)
// to the first target that handles it. Returns false when none does.
bool RouteCommand(const std::vector<CommandTarget*>& route, int id);
// Enabling follows the same route; a command nobody handles is disabled.
CommandEnabler RouteEnable(const std::vector<CommandTarget*>& route, int id);
