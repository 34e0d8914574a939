#pragma once
#include <memory>

#include "views/OperationDialogs.h"

class TVardelApplication;

// The operation dialogs of the dialogs module, run modally over the
// application's song and module tables. The quantize dialog opens on the
// choice made last time; the transpose dialog always on the value given.
std::unique_ptr<OperationDialogs> MakeModalOperationDialogs(TVardelApplication& app);
