#include "dialogs/DialogPreview.h"

#include "config/ModuleManager.h"
#include "dialogs/TFilterDialog.h"
#include "dialogs/TLumpSettingDialog.h"
#include "dialogs/TQuantizeDialog.h"
#include "dialogs/TTransposeDialog.h"
#include "model/VDLTrackHeader.h"

bool IsDialogPreviewName(const std::string& name)
{
    return name == "filter" || name == "quantize" || name == "transpose" || name == "lump";
}

bool ExecDialogPreview(const std::string& name, const ModuleManager* modules, QWidget* parent)
{
    if (name == "filter") {
        TFilterDialog::TData filter;
        filter.allEvents = false;
        filter.noteMask.set(36).set(38);
        filter.programChanges = true;
        filter.controlMask.set(7).set(10);
        VDLTrackHeader track;
        track.mode = 1;
        track.module = 35;
        track.drumBankMsb = track.drumBankLsb = track.drumProgram = 255;
        const ModuleInformation* module = modules ? modules->TryFindModule(track.module, true) : nullptr;
        TFilterDialog(parent, filter, module, &track).exec();
    } else if (name == "quantize") {
        TQuantizeDialog(parent, TQuantizeDialog::TData(), 480).exec();
    } else if (name == "transpose") {
        TTransposeDialog(parent, TTransposeDialog::TData()).exec();
    } else if (name == "lump") {
        TLumpSettingDialog(parent, TLumpSettingDialog::TData()).exec();
    } else {
        return false;
    }
    return true;
}
