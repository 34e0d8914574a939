// The model and the settings keep their own copies of a few command numbers
// (they cannot see the resources); each copy is tied here to the one table
// of command numbers, so that they cannot drift apart.
#include "config/Config.h"
#include "model/EditCommands.h"
#include "model/UndoHistory.h"
#include "resources/CommandIds.h"

static_assert(EditCommandId::Undo == Cmd::Undo);
static_assert(EditCommandId::Cut == Cmd::Cut);
static_assert(EditCommandId::Copy == Cmd::Copy);
static_assert(EditCommandId::Paste == Cmd::Paste);
static_assert(EditCommandId::Delete == Cmd::Delete);
static_assert(EditCommandId::DeleteShift == Cmd::DeleteShift);
static_assert(EditCommandId::InsertPaste == Cmd::InsertPaste);
static_assert(EditCommandId::Quantize == Cmd::Quantize);
static_assert(EditCommandId::InsertBlank == Cmd::InsertBlank);
static_assert(EditCommandId::LumpChange == Cmd::LumpChange);
static_assert(EditCommandId::Transpose == Cmd::Transpose);
static_assert(EditCommandId::OctaveUp == Cmd::OctaveUp);
static_assert(EditCommandId::OctaveDown == Cmd::OctaveDown);
static_assert(EditCommandId::SelectAll == Cmd::SelectAll);
static_assert(UndoHistory::UndoCommand == Cmd::Undo);
static_assert(Config::kHistoryCommand == Cmd::HistoryFirst);
static_assert(Cmd::HistoryLast - Cmd::HistoryFirst + 1 == Config::kHistorySize);
