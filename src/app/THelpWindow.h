#pragma once
#include <QCoreApplication>
#include <QDialog>
#include <QString>

class QTextBrowser;

// The user's manual (Help, 7002): a window of its own beside the main window
// showing manual/<language>/index.html from the executable's directory, in the
// language of the interface. Links to other sites open in the desktop's browser.
class THelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);
    // The manual's first page for the interface language; it may not exist.
    static QString ManualPath();
    QTextBrowser* Browser() const { return browser; }

private:
    QTextBrowser* browser;
};

// Shows the manual window of this parent (made on first use, then raised); a
// missing manual is reported through the returned text ("" when shown).
QString ShowManual(QWidget* parent);
