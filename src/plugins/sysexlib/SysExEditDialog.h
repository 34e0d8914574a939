#pragma once
#include "SysExMessages.h"
#include <cstdint>

// Asks for a new value of a block's message in a small modal dialog; false when
// cancelled or when no application window system is running.
bool EditSysExValue(void* parentWindow, const SysExMessages::Group& group, uint32_t& value);
