/*
 * Runs the application once on in-memory settings, grabs one widget into a picture and turns the
 * outcome into an exit status. RunScreenshot checks the requested dialog as soon as the main
 * window exists, then queues the grabbing on single-shot timers and enters the event loop. The
 * timer callbacks pick the widget, store their outcome in the shared local `result` and quit the
 * loop. Messages go to a user interface that answers by itself, so no message box can stall the
 * run.
 */
#include "app/Screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/TMainFrame.h"
#include "app/TOpeningDialog.h"
#include "app/TVardelApplication.h"
#include "app/UserInterface.h"
#include "config/MemorySettingsStore.h"
#include "dialogs/DialogPreview.h"
#include "dialogs/TTimeSignatureDialog.h"
#include "resources/CommandIds.h"

namespace {
// Prints what a message box would show and answers it without waiting.
class PrintingUserInterface : public UserInterface {
public:
    MessageAnswer Message(const std::string& text, const std::string& caption, MessageButtons buttons) override
    {
        std::fprintf(stderr, "vardel: [%s] %s\n", caption.c_str(), text.c_str());
        // Questions get the declining answer: No, or Cancel where there is one.
        switch (buttons) {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Cancel;
        }
        return MessageAnswer::Ok;
    }
    // An empty path is also what the Qt chooser returns when it is cancelled.
    std::string ChooseFile(ChooserKind, const std::string&, const std::string&) override { return std::string(); }
    std::unique_ptr<ProgressWindow> BeginProgress(const std::string&, const std::string&) override
    {
        // Progress is dropped, and Cancelled() stays false so that the work runs to its end.
        struct Silent : ProgressWindow {
            void SetPercent(int) override {}
            bool Cancelled() const override { return false; }
        };
        return std::make_unique<Silent>();
    }
};

// Waited once before the main window or opening dialog is grabbed, and twice (800 ms in all) for a
// menu or another dialog.
constexpr int settleMs = 400;

bool Save(QWidget* window, const std::string& path)
{
    // grab() renders the widget itself, so windows lying over it do not appear in the picture.
    QPixmap picture = window->grab();
    if (picture.save(QString::fromStdString(path)))
        return true;
    std::fprintf(stderr, "vardel: cannot write %s\n", path.c_str());
    return false;
}

// A modeless dialog a command showed (the realtime recording dialog, the step
// window), newest first; null when none is shown.
QWidget* ShownModelessDialog(QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (qobject_cast<QDialog*>(*it) && (*it)->isVisible() && *it != except)
            return *it;
    return nullptr;
}
} // namespace

int RunScreenshot(const ScreenshotOptions& options, const std::vector<std::string>& arguments)
{
    // The store and the user interface are declared before the application, so they are destroyed
    // after it.
    MemorySettingsStore store;
    for (const char* port : {"PORTA", "PORTB", "PORTC", "PORTD"})
        store.WriteNumber(port, -2);
    store.WriteNumber("inport", -1);
    PrintingUserInterface ui;
    TVardelApplication application(store, ui);
    application.DisableAutosave();
    application.InitMainWindow();
    if (options.registerViews)
        options.registerViews(application);
    TMainFrame* frame = application.MainWindow();
    // The check needs the popup count, so it can only run once the main window is built. A bad
    // value returns 2, while a picture that could not be made returns 1.
    if (const std::string error = CheckScreenshotDialog(options.dialog, frame->PopupCount()); !error.empty()) {
        std::fprintf(stderr, "vardel: --dialog %s: %s\n", options.dialog.c_str(), error.c_str());
        application.DestroyMainWindow();
        return 2;
    }
    frame->resize(1000, 700);
    frame->show();
    application.InitInstance(arguments);
    if (options.command)
        frame->ExecuteCommand(options.command);
    int result = 0;
    // Capturing locals by reference works because exec() below keeps this function on the stack
    // until quit().
    QTimer::singleShot(settleMs, frame, [&] {
        if (options.dialog.rfind("menu", 0) == 0) {
            // "menuN": popup N of the menu bar, opened under its title.
            int index = 0;
            ParseWholeNumber(options.dialog.substr(4), index);
            QMenu* menu = frame->Popup(index);
            frame->UpdateMenu(menu);
            menu->popup(frame->mapToGlobal(QPoint(0, 0)));
            // popup() returns at once, so the grab needs its own timer. `menu` is copied because
            // it is a local of the enclosing callback, which has returned by then.
            QTimer::singleShot(settleMs, frame, [&, menu] {
                result = Save(menu, options.output) ? 0 : 1;
                menu->close();
                QApplication::quit();
            });
            return;
        }
        if (options.dialog.empty() || options.dialog == "opening") {
            QWidget* window = frame;
            if (!options.dialog.empty())
                window = application.OpeningDialog();
            result = window && Save(window, options.output) ? 0 : 1;
            QApplication::quit();
            return;
        }
        // The dialog runs modally; the picture is taken from inside its loop.
        QTimer::singleShot(settleMs, frame, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Some commands show a modeless dialog instead. The opening dialog is left out because
            // it was not opened by the command.
            if (!dialog)
                dialog = ShownModelessDialog(application.OpeningDialog());
            if (!dialog) {
                std::fprintf(stderr, "vardel: %s opened no dialog\n", options.dialog.c_str());
                result = 1;
            } else {
                result = Save(dialog, options.output) ? 0 : 1;
                // Rejecting the dialog ends its modal loop, so the exec() that opened it can
                // return.
                if (auto* modal = qobject_cast<QDialog*>(dialog))
                    modal->reject();
            }
            QTimer::singleShot(0, [] { QApplication::quit(); });
        });
        int command = 0;
        // For a name the parse fails and `command` stays 0; the named cases are tested before the
        // number matters.
        ParseWholeNumber(options.dialog, command);
        if (options.dialog == "entry") {
            TimeSignature entry;
            TTimeSignatureDialog(entry, frame).exec();
        } else if (ExecDialogPreview(options.dialog, &application.Modules(), frame)) {
        } else if (command == Cmd::TrackProperties) {
            application.TrackProperties(1);
        } else {
            frame->ExecuteCommand(command);
        }
    });
    QApplication::exec();
    application.DestroyMainWindow();
    return result;
}

bool ParseWholeNumber(const std::string& text, int& value)
{
    // Nine digits at most: 999999999 still fits a 32-bit int, so the multiplication below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    // Written only on success, so a caller's initial value survives bad text such as "12x".
    value = result;
    return true;
}

std::string CheckScreenshotDialog(const std::string& dialog, int popupCount)
{
    if (dialog.empty() || dialog == "opening" || dialog == "entry" || IsDialogPreviewName(dialog))
        return "";
    int number = 0;
    if (dialog.rfind("menu", 0) == 0) {
        // With 9 popups "menu8" passes and "menu9" does not; a bare "menu" fails because its
        // number is empty.
        if (!ParseWholeNumber(dialog.substr(4), number) || number >= popupCount)
            return "no such menu (menu0 to menu" + std::to_string(popupCount - 1) + ")";
        return "";
    }
    if (!ParseWholeNumber(dialog, number) || number == 0)
        return "expects a command number, opening, entry, menuN, filter, quantize, transpose or lump";
    return "";
}
