#pragma once
#include "base/VardelError.h"
#include <cstdint>

// An event list found an event earlier than the one before it (an internal fault).
// The list has already been made consistent when this is thrown.
class EventOrderError : public VardelError {
public:
    explicit EventOrderError(int32_t count);
    // The list position of the first offending event (after the repair), for diagnostics.
    int32_t Count() const { return count; }

private:
    int32_t count;
};
