#pragma once
#include <array>
#include <string>

// Names of the raw values 0-127 of a control (an empty text = no name).
struct VirtualTable {
    std::string name;
    std::array<std::string, 128> names;
};
