/*
 * Shows the HTML manual in a text browser window and offers to open the same page in the desktop's
 * browser. ShowManual is the entry point: it checks that the page exists, then reuses or creates
 * the window and brings it to the front.
 */
#include "app/THelpWindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Paths.h"

QString THelpWindow::ManualPath()
{
    // The folder is the translated text, so the manual follows the interface language.
    const QString page = tr("manual/ja/index.html", "the manual of this language, beside the executable");
    return QString::fromStdString(Paths::Join(Paths::ExecutableDir(), page.toStdString()));
}

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("manual"));
    setWindowTitle(tr("Vardel ユーザーズマニュアル"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    browser = new QTextBrowser(this);
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl::fromLocalFile(ManualPath()));
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* external = buttons->addButton(tr("ブラウザで開く"), QDialogButtonBox::ActionRole);
    connect(external, &QPushButton::clicked, this, [this] {
        // Opens the page being read, or the first page when the browser has no valid source.
        const QUrl page = browser->source().isValid() ? browser->source() : QUrl::fromLocalFile(ManualPath());
        QDesktopServices::openUrl(page);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // Wide enough for the manual's lines in either language.
    const QFontMetrics metrics(browser->font());
    resize(metrics.horizontalAdvance(QLatin1Char('n')) * 90, metrics.height() * 40);
}

QString ShowManual(QWidget* parent)
{
    const QString path = THelpWindow::ManualPath();
    // Checked before a window is made, so a missing manual leaves no empty window behind.
    if (!QFileInfo::exists(path))
        return THelpWindow::tr("マニュアルが見つかりません: %1").arg(path);
    // Closing only hides the window, so a later call finds it among the parent's children, still
    // at the page last read.
    auto* window = parent ? parent->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window)
        window = new THelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
    return QString();
}
