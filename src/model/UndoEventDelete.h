#pragma once
#include "model/UndoObject.h"
#include <cstdint>
#include <memory>

// The undo record of an insertion: the index range first .. last of the
// inserted events, which undo deletes again.
class UndoEventDelete : public UndoObject {
public:
    int32_t first = 0;
    int32_t last = 0;

    UndoEventDelete() = default;
    UndoEventDelete(int32_t first, int32_t last) : first(first), last(last) {}

    std::unique_ptr<UndoObject> Clone() const override { return std::make_unique<UndoEventDelete>(*this); }
    int32_t TypeId() const override { return UndoTypeId::UndoEventDelete; }
};
