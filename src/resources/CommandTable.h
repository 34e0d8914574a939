#pragma once
#include <string>
#include <vector>

// The one table of the program's commands: number, menu text, hint, and the
// layouts built from it (menu 1, accelerator table 1, the main tool bar).
// Plain data without toolkit types, so it can be checked without a display.

struct CommandInfo {
    int id;
    const char* text; // menu text, UTF-8; "\t" separates the key shown at the right
    const char* hint; // status bar text, then after "\n" the short tool tip; may be ""
};

// The command's entry, or nullptr when the number is not a command of the table.
const CommandInfo* FindCommand(int id);
const std::vector<CommandInfo>& AllCommands();

// The status bar part of a hint (before the line break) and the tool tip part (after it).
std::string HintStatusText(const CommandInfo& info);
std::string HintToolTip(const CommandInfo& info);

// A menu popup: its title and its items; item 0 is a separator.
struct MenuPopup {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuPopup>& MainMenu();

// Keys in the portable notation of key sequences ("Ctrl+Ins").
struct Accelerator {
    const char* key;
    int command;
    // The application's key filter takes this key before the table is consulted,
    // so the entry is listed but never fires.
    bool interceptedByApplication;
};
const std::vector<Accelerator>& AcceleratorTable();

// Main tool bar, left to right.
enum class ToolItemKind { Button, Separator, LocationGadget, BPMGadget };
struct ToolItem {
    ToolItemKind kind;
    int command; // Button only
};
const std::vector<ToolItem>& MainToolBar();
constexpr int ToolBarSeparatorWidth = 6;
constexpr int ToolBarFontSize = 10;

// Resource path of a tool bar picture: the command's number under :/icons/.
std::string IconPath(int command);
// Icon 10 is the program's icon (main window, every MDI child, the opening dialog).
constexpr int ProgramIcon = 10;

// The File menu's history items: "&%d." followed by the path, for entry j.
std::string HistoryItemText(int entry, const std::string& path);
