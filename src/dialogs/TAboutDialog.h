#pragma once
#include <QCoreApplication>
#include <QDialog>

// The version dialog: the program's icon, name and version.
class TAboutDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(TAboutDialog)

public:
    explicit TAboutDialog(QWidget* parent = nullptr);
    // "MIDI Sequencer Vardel Version x.y.z", also shown by the opening dialog.
    static QString VersionLine();
};
