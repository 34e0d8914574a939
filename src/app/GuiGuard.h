#pragma once
#include <QApplication>
#include <functional>
#include <string>

// The one boundary on the user-interface thread that no exception crosses.
// Commands, posted messages, timers and dialog callbacks all run from Qt's
// event delivery; GuardedApplication::notify wraps every delivery in Run, and
// the command route and the posted-message handler call Run themselves so a
// direct call is covered as well. What was thrown is shown as a message box
// with its text; the work that threw is abandoned, the program goes on.
namespace GuiGuard {
// Shows the text of an error (UTF-8). The application sets it to its message
// box; without one the text goes to standard error.
using Reporter = std::function<void(const std::string& text)>;
void SetReporter(Reporter reporter);

// Runs work; an exception it raises is reported and goes no further. False
// when work threw.
bool Run(const std::function<void()>& work) noexcept;
} // namespace GuiGuard

// The QApplication of the program and of the GUI tests.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
