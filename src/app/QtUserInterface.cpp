#include "app/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace {
// Texts handed over as UTF-8 (messages, captions, chooser titles and filters,
// the core's error texts) are the Japanese source texts; they are shown in the
// interface language (context "Messages").
QString Translated(const std::string& text)
{
    return text.empty() ? QString() : QCoreApplication::translate("Messages", text.c_str());
}
} // namespace

QWidget* QtUserInterface::Parent() const
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

MessageAnswer QtUserInterface::Message(const std::string& text, const std::string& caption, MessageButtons buttons)
{
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        icon = QMessageBox::Question;
        break;
    case MessageButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, Translated(caption), Translated(text), standard, Parent());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        // Closing a question box with Escape or its close box counts as Cancel
        // (or No where there is no Cancel).
        if (buttons == MessageButtons::YesNoCancel)
            return MessageAnswer::Cancel;
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

QStringList QtUserInterface::NameFilters(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern;
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    return filters;
}

std::string QtUserInterface::ChooseFile(ChooserKind kind, const std::string& title, const std::string& filter)
{
    QFileDialog dialog(Parent(), Translated(title), QDir::currentPath());
    dialog.setNameFilters(NameFilters(Translated(filter).toStdString()));
    // The descriptions already name their patterns; the added lower case ones stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (kind == ChooserKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    // The working directory follows the chooser, as the next chooser starts there.
    QString chosen = dialog.selectedFiles().front();
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    return chosen.toStdString();
}

namespace {
class QtProgressWindow : public ProgressWindow {
public:
    QtProgressWindow(QWidget* parent, const QString& title, const QString& text)
        : dialog(text, QCoreApplication::translate("QtUserInterface", "Cancel"), 0, 99, parent)
    {
        dialog.setWindowTitle(title);
        // The work runs on this thread and lets events through while it reports
        // progress; a modal window keeps other commands from starting meanwhile.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setValue(0);
        dialog.show();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void SetPercent(int percent) override
    {
        dialog.setValue(percent);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool Cancelled() const override { return dialog.wasCanceled(); }

private:
    QProgressDialog dialog;
};
} // namespace

std::unique_ptr<ProgressWindow> QtUserInterface::BeginProgress(const std::string& title, const std::string& text)
{
    return std::make_unique<QtProgressWindow>(Parent(), Translated(title), Translated(text));
}
