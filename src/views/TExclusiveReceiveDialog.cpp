/*
 * Prompts the user while the MIDI input fills its own recorded list; closing through either
 * button, or destroying the dialog, ends the recording by way of StopRecording.
 */
#include "views/TExclusiveReceiveDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "midi/MidiIn2.h"

TExclusiveReceiveDialog::TExclusiveReceiveDialog(MidiIn2& input, QWidget* parent) : QDialog(parent), input(input)
{
    setWindowTitle(tr("ショーエクスクルーシブ受信"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("エクスクルーシブデータを受信中..."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("キャンセル"), this);
    okButton->setDefault(true);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Not recording now, so the input thread does not touch the list.
    input.Recorded().Clear();
    // Begun only after the list is emptied, so the list holds nothing from before the dialog
    // opened.
    input.BeginRecording(nullptr);
}

TExclusiveReceiveDialog::~TExclusiveReceiveDialog() { StopRecording(); }

void TExclusiveReceiveDialog::StopRecording()
{
    // Runs again from the destructor after done has already stopped the input, so a repeated call
    // must have no effect.
    if (input.Recording())
        input.EndRecording();
}

void TExclusiveReceiveDialog::done(int result)
{
    // Both buttons end the recording before the list is read.
    StopRecording();
    QDialog::done(result);
}
