/*
 * Opens one of the sequencer's dialogs on made-up data, chosen by a short name, so that its look
 * can be captured. ExecDialogPreview walks an if-chain, builds the sample data for the matching
 * branch and blocks in exec() until the dialog closes. The dialog's result and its edited data are
 * dropped, so nothing reaches a song. IsDialogPreviewName answers from a separate list of the same
 * names without opening a window.
 */
#include "dialogs/DialogPreview.h"

#include "config/ModuleManager.h"
#include "dialogs/TCCDialog.h"
#include "dialogs/TCCSetting.h"
#include "dialogs/TFilterDialog.h"
#include "dialogs/TLumpSettingDialog.h"
#include "dialogs/TNoteDialog.h"
#include "dialogs/TPCDialog.h"
#include "dialogs/TQuantizeDialog.h"
#include "dialogs/TDrumNoteSelect.h"
#include "dialogs/TLyricPageDialog.h"
#include "dialogs/TTextDialog.h"
#include "dialogs/TTransposeDialog.h"
#include "model/EventBase.h"
#include "model/TimeSignatureList.h"
#include "model/VDLTrackHeader.h"

// This list has to match the branches of ExecDialogPreview: a name added in one place only is
// either refused here or accepted here and then answered with false there.
bool IsDialogPreviewName(const std::string& name)
{
    return name == "filter" || name == "quantize" || name == "transpose" || name == "lump" || name == "note"
        || name == "cc" || name == "pc" || name == "text" || name == "exclusive" || name == "ccsetting"
        || name == "drums" || name == "lyricpage";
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
        // Without a module manager the pointer stays null, and the filter dialog is given that
        // null, unlike the "cc" and "pc" branch, which puts an empty module in its place.
        const ModuleInformation* module = modules ? modules->TryFindModule(track.module, true) : nullptr;
        TFilterDialog(parent, filter, module, &track).exec();
    } else if (name == "ccsetting") {
        TCCSetting(parent, TCCSetting::TData {48}).exec();
    } else if (name == "quantize") {
        TQuantizeDialog(parent, TQuantizeDialog::TData(), 480).exec();
    } else if (name == "transpose") {
        TTransposeDialog(parent, TTransposeDialog::TData()).exec();
    } else if (name == "lump") {
        TLumpSettingDialog(parent, TLumpSettingDialog::TData()).exec();
    } else if (name == "note") {
        TimeSignatureList conductor;
        TNoteDialog(parent, TNoteDialog::TData {{2, 240}, 61, 240, 100}, conductor).exec();
    } else if (name == "cc" || name == "pc") {
        // Static, because TCCDialog keeps a reference to the controls it is given and so needs an
        // object that outlives it.
        static const ModuleInformation empty;
        const ModuleInformation* module = modules ? modules->TryFindModule(35, true) : nullptr;
        if (!module)
            module = &empty;
        if (name == "cc")
            TCCDialog(parent, TCCDialog::TData {{2, 0}, 10, 0, 64}, module->controls).exec();
        else
            TPCDialog(parent, TPCDialog::TData {{1, 0}, 0x0000, 0}, *module, 0, 0, nullptr).exec();
    } else if (name == "text" || name == "exclusive") {
        // Starts as a lyric with no bytes; "exclusive" then replaces the whole record, while
        // "text" fills in only the bytes, ending them with a 0.
        TTextDialog::TData text {{1, 0}, EVENT_LYRIC, {}};
        if (name == "exclusive")
            text = {{1, 0}, EVENT_EXCLUSIVE, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}};
        else
            text.data = {'L', 'a', ' ', 'l', 'a', 0};
        TTextDialog(parent, text).exec();
    } else if (name == "drums") {
        // The index is the note number, so unnamed notes stay as empty lines. With 35 as the
        // lowest named note, the list opens scrolled to row 35.
        std::vector<QString> lines(128);
        lines[35] = QStringLiteral("Kick 2");
        lines[36] = QStringLiteral("Kick 1");
        lines[38] = QStringLiteral("Snare 1");
        lines[42] = QStringLiteral("Closed Hi-Hat");
        TDrumNoteSelect(parent, lines).exec();
    } else if (name == "lyricpage") {
        TLyricPageDialog(parent, {}).exec();
    } else {
        return false;
    }
    return true;
}
