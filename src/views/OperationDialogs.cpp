/*
 * Keeps the single dialogs object in a function-local static; installing another destroys the
 * previous one, ending pointers handed out earlier.
 */
#include "views/OperationDialogs.h"

namespace {
std::unique_ptr<OperationDialogs>& Installed()
{
    static std::unique_ptr<OperationDialogs> dialogs;
    return dialogs;
}
} // namespace

OperationDialogs* InstalledOperationDialogs() { return Installed().get(); }

void InstallOperationDialogs(std::unique_ptr<OperationDialogs> dialogs) { Installed() = std::move(dialogs); }
