#pragma once
#include <string>

class ModuleManager;
class QWidget;

// Runs one of the operation dialogs modally with sample settings, so that
// `vardel --screenshot OUT.png --dialog NAME` can picture it. Names: "filter"
// (on a rhythm track of module 35 when loaded), "quantize", "transpose",
// "lump", the event dialogs "note", "cc", "pc", "text", "exclusive", "drums" (the drum template's note
// choice), "lyricpage". Returns false, opening nothing, for any other name.
bool ExecDialogPreview(const std::string& name, const ModuleManager* modules, QWidget* parent);
// Whether ExecDialogPreview knows the name.
bool IsDialogPreviewName(const std::string& name);
