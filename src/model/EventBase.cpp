/*
 * Throws std::out_of_range for EventBase's inline record-size checks, keeping that path out of
 * line.
 */
#include "model/EventBase.h"
#include <stdexcept>

void EventBase::ThrowTooSmall(const char* what) { throw std::out_of_range(what); }
