#pragma once
#include "model/SelectionMask.h"
#include <cstdint>

class EventList;
struct LumpChangeControlTable;

enum class LumpParameter : int32_t { Value = 0, Step = 1, Gate = 2, Key = 3 };
enum class LumpOperation : int32_t { Set = 0, Add = 1, Multiply = 2 };

// Change one parameter of every selected event (all without a mask): set it
// to x, add x or multiply it by x, truncating toward zero. Values are kept
// within 0..127 (or the control's range of the table for an EVENT_CC), notes
// within 0..127, steps and gates at 0 or more; a step change moves all later
// events. The EVENT_END keeps its fields. Ends with Normalize.
void LumpChange(EventList& list, const SelectionMask* mask, LumpParameter parameter, LumpOperation operation, double x,
    const LumpChangeControlTable* controls);
