/*
 * Runs the editing operations' questions as modal dialogs. Each method builds its dialog from the
 * current settings, blocks in exec, and copies the result to the caller's reference only when the
 * dialog is accepted, so after a false return the caller's data is unchanged. The quantize and
 * lump settings are also kept in the object, so the next dialog opens with the last accepted ones.
 */
#include "views/ModalOperationDialogs.h"

#include "app/TVardelApplication.h"
#include "dialogs/TFilterDialog.h"
#include "dialogs/TLumpSettingDialog.h"
#include "dialogs/TQuantizeDialog.h"
#include "dialogs/TTransposeDialog.h"
#include "model/VDLFile.h"

namespace {
class ModalOperationDialogs final : public OperationDialogs {
public:
    // Only a reference is kept, so the application must outlive this object.
    explicit ModalOperationDialogs(TVardelApplication& app) : app(app) {}

    bool Transpose(QWidget* parent, int32_t& semitones) override
    {
        TTransposeDialog dialog(parent, TTransposeDialog::TData {semitones});
        if (dialog.exec() != QDialog::Accepted)
            return false;
        semitones = dialog.Data().semitones;
        return true;
    }
    bool Quantize(QWidget* parent, int32_t resolution, QuantizeChoice& choice) override
    {
        TQuantizeDialog dialog(parent, lastQuantize, resolution);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Stored on acceptance only: a cancelled dialog does not alter what the next one starts
        // with.
        lastQuantize = dialog.Data();
        choice.grid = lastQuantize.grid;
        choice.strength = lastQuantize.strength;
        choice.adjustGate = lastQuantize.adjustGate;
        return true;
    }
    bool LumpChange(QWidget* parent, int32_t, LumpChangeRequest& request) override
    {
        TLumpSettingDialog dialog(parent, lastLump);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        lastLump = dialog.Data();
        request = lastLump.request;
        return true;
    }
    bool DisplayFilter(QWidget* parent, EditDisplayFilter& filter, int32_t track) override
    {
        const VDLFile& song = app.Doc().song;
        const VDLTrackHeader* header = nullptr;
        const ModuleInformation* module = nullptr;
        // A track outside the song's slots, such as -1, leaves header and module null, and the
        // dialog opens without track details.
        if (track >= 0 && track < VDLFile::SlotCount) {
            header = &song.Track(track);
            module = app.Modules().TryFindModule(song.Track(track).module, true);
        }
        TFilterDialog dialog(parent, filter, module, header);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        filter = dialog.Data();
        return true;
    }

private:
    TVardelApplication& app;
    TQuantizeDialog::TData lastQuantize;
    TLumpSettingDialog::TData lastLump;
};
} // namespace

// The caller owns the result. The remembered settings live in it, so a newly made object starts
// from the defaults again.
std::unique_ptr<OperationDialogs> MakeModalOperationDialogs(TVardelApplication& app)
{
    return std::make_unique<ModalOperationDialogs>(app);
}
