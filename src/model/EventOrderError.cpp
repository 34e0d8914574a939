#include "model/EventOrderError.h"
#include "base/TranslatableText.h"

// The message is the fixed text users see; where the fault lies travels in Count().
EventOrderError::EventOrderError(int32_t count)
    : VardelError(QT_TRANSLATE_NOOP("Messages", "イベント順が不正 (count)")), count(count)
{}
