#include "app/TOpeningDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/TAboutDialog.h"

TOpeningDialog::TOpeningDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Vardel"));
    setModal(false);
    // It only tells what start-up is doing: the keyboard stays with the main
    // window (Alt+F and the accelerators work while it shows).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/10.svg")).pixmap(40, 40));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(TAboutDialog::VersionLine(), this));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("101"));
    status->setMinimumWidth(260);
    texts->addWidget(status);
    layout->addLayout(texts);
}

void TOpeningDialog::Announce(const QString& text)
{
    status->setText(text);
    steps << text;
    // Paint the text now: the step that follows may take a while (device scans,
    // module tables) and runs before the event loop does.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TOpeningDialog::Complete()
{
    Announce(QCoreApplication::translate("TOpeningDialog", "Complete."));
    QTimer::singleShot(CloseDelayMs, this, [this] { close(); });
}

QString TOpeningDialog::StatusText() const { return status->text(); }
