#include "model/EventOrderError.h"
#include <string>

EventOrderError::EventOrderError(int32_t count)
    : VardelError("イベント順が不正 (" + std::to_string(count) + ")"), count(count)
{
}
