#pragma once
#include <QDialog>

// The version dialog: the program's icon, name and version.
class TAboutDialog : public QDialog {
public:
    explicit TAboutDialog(QWidget* parent = nullptr);
    // "MIDI Sequencer Vardel Version x.y.z", also shown by the opening dialog.
    static QString VersionLine();
};
