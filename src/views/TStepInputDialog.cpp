/*
 * Turns a chosen note length and a percentage into tick counts and passes cursor moves on to the
 * target window. StepTicks gives the length of a step, and GateTicks scales such a length by the
 * Duration text as it stands at the call. The buttons do not touch the location themselves: they
 * post UM_STEP, and the field is refreshed here only through ShowLocation. The target is held by
 * reference and used at each click, so it must outlive the dialog.
 */
#include "views/TStepInputDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/MessageTarget.h"
#include "model/NoteLengthTable.h"
#include "model/TimeSignatureList.h"

TStepInputDialog::TStepInputDialog(MessageTarget& window, QWidget* parent) : QDialog(parent), window(window)
{
    setWindowTitle(tr("Step Recording"));
    setWindowFlag(Qt::Tool);
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* lengths = new QGroupBox(tr("Duration/Step"), this);
    auto* lengthsLayout = new QGridLayout(lengths);
    lengthsLayout->addWidget(new QLabel(tr("Step"), lengths), 0, 0, 1, 3);
    stepList = new QComboBox(lengths);
    stepList->setObjectName(QStringLiteral("id%1").arg(StepId));
    // Items go in table order, so the combo index doubles as the index into NoteLengthTable. The
    // Quarter preselection and StepTicks both rely on this; sorting the list would break them.
    for (const NoteLength& length : NoteLengthTable::Entries)
        stepList->addItem(QCoreApplication::translate(NoteLengthTable::TranslationContext, length.name));
    stepList->setCurrentIndex(NoteLengthTable::Quarter);
    lengthsLayout->addWidget(stepList, 1, 0, 1, 3);
    lengthsLayout->addWidget(new QLabel(tr("Duration"), lengths), 2, 0);
    durationField = new QLineEdit(QStringLiteral("80"), lengths);
    durationField->setObjectName(QStringLiteral("id%1").arg(DurationId));
    durationField->setMaximumWidth(60);
    lengthsLayout->addWidget(durationField, 2, 1);
    lengthsLayout->addWidget(new QLabel(tr("%"), lengths), 2, 2);
    layout->addWidget(lengths);

    auto* location = new QGroupBox(tr("Location"), this);
    auto* locationLayout = new QGridLayout(location);
    locationLayout->addWidget(new QLabel(tr("Location"), location), 0, 0);
    locationField = new QLineEdit(location);
    locationField->setObjectName(QStringLiteral("id%1").arg(LocationId));
    locationField->setReadOnly(true);
    locationLayout->addWidget(locationField, 0, 1);
    backButton = new QPushButton(tr("Back"), location);
    advanceButton = new QPushButton(tr("Advance"), location);
    locationLayout->addWidget(backButton, 1, 0);
    locationLayout->addWidget(advanceButton, 1, 1);
    layout->addWidget(location);

    closeButton = new QPushButton(tr("Close"), this);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    // Push buttons in a QDialog are auto-default, so Enter in the duration field would otherwise
    // press one of them.
    for (QPushButton* button : {backButton, advanceButton, closeButton})
        button->setAutoDefault(false);
    backButton->setObjectName(QStringLiteral("id%1").arg(BackId));
    advanceButton->setObjectName(QStringLiteral("id%1").arg(AdvanceId));
    closeButton->setObjectName(QStringLiteral("id%1").arg(CloseId));

    // The member needs this-> because the constructor's parameter has the same name and is not
    // captured. The negative step travels as an unsigned value, so the receiver must convert it
    // back to signed to read -2.
    connect(
        backButton, &QPushButton::clicked, this, [this] { this->window.Post(UM_STEP, static_cast<uintptr_t>(-2), 0); });
    connect(advanceButton, &QPushButton::clicked, this,
        [this] { this->window.Post(UM_STEP, static_cast<uintptr_t>(-3), 0); });
    // Escape rejects the dialog: both close the window.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

QPushButton* TStepInputDialog::Button(int id) const
{
    switch (id) {
    case BackId:
        return backButton;
    case AdvanceId:
        return advanceButton;
    case CloseId:
        return closeButton;
    default:
        return nullptr;
    }
}

int32_t TStepInputDialog::StepTicks(int32_t resolution) const
{
    return std::max(0, NoteLengthTable::Ticks(stepList->currentIndex(), resolution));
}

// A step of 480 with "80" gives 480 * 80 / 100 = 384; 25 with "50" gives 12, as the division drops
// the remainder. Text such as "12.5" or a number too large for 64 bits fails the conversion and
// gives 0.
int32_t TStepInputDialog::GateTicks(int32_t step, const QString& duration)
{
    bool number = false;
    const qlonglong percent = duration.trimmed().toLongLong(&number);
    if (!number || percent <= 0)
        return 0;
    // In 64 bits with a cap on the percentage, so no product can overflow.
    const int64_t gate = static_cast<int64_t>(step) * std::min<qlonglong>(percent, 1'000'000'000) / 100;
    return static_cast<int32_t>(std::min<int64_t>(gate, 0xFFFF));
}

int32_t TStepInputDialog::GateTicks(int32_t step) const { return GateTicks(step, durationField->text()); }

void TStepInputDialog::ShowLocation(const Position& position)
{
    locationField->setText(QString::fromStdString(TimeSignatureList::FormatPosition(position)));
}
