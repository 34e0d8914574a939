#include "model/EventOrderError.h"

// The message is the fixed text users see; where the fault lies travels in Count().
EventOrderError::EventOrderError(int32_t count) : VardelError("イベント順が不正 (count)"), count(count) {}
