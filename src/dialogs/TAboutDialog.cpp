/*
 * Builds a small modal box with the icon, the version line and an OK button, all owned through
 * Qt's parent links.
 */
#include "dialogs/TAboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#ifndef VARDEL_VERSION
// Used when the build defines no version. It has to be a plain string literal, because
// QStringLiteral works on literals at compile time.
#define VARDEL_VERSION "0.0.0"
#endif

QString TAboutDialog::VersionLine()
{
    return tr("MIDI Sequencer Vardel Version %1").arg(QStringLiteral(VARDEL_VERSION));
}

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("バージョン情報"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/10.svg")).pixmap(40, 40));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(VersionLine(), this);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
