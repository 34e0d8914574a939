#pragma once
#include <functional>

class Config;
class ModuleManager;
class Player;

// Where the monitor reads from: the engine (looked up on every use, because the
// application makes a new one when the ports are opened again), the module
// tables for instrument names and the settings with the user gauges. Any may
// be null; the monitor then shows its empty state.
struct MonitorSource {
    std::function<Player*()> engine;
    const ModuleManager* modules = nullptr;
    const Config* settings = nullptr;

    Player* Engine() const { return engine ? engine() : nullptr; }
};
