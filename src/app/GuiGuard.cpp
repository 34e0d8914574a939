/*
 * Turns an exception thrown by work on the user interface thread into a message and a false
 * result. Run sends the text to the stored reporter, or to standard error when none is set or the
 * reporter itself throws. GuardedApplication passes each event delivery through Run, so an event
 * whose handler threw counts as not handled.
 */
#include "app/GuiGuard.h"
#include "app/EventHandover.h"
#include "qtsettings/InterfaceLanguage.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <new>

namespace {
GuiGuard::Reporter& CurrentReporter()
{
    static GuiGuard::Reporter reporter;
    return reporter;
}

void Report(const std::string& text) noexcept
{
    try {
        if (const GuiGuard::Reporter& reporter = CurrentReporter()) {
            reporter(text);
            return;
        }
    } catch (...) {
        // The message box itself failed (out of memory, most likely): fall back to stderr.
    }
    std::fprintf(stderr, "vardel: %s\n", text.c_str());
}
} // namespace

void GuiGuard::SetReporter(Reporter reporter) { CurrentReporter() = std::move(reporter); }

bool GuiGuard::Run(const std::function<void()>& work) noexcept
{
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        // This handler must stand before that of std::exception, the base class of std::bad_alloc.
        Report(QCoreApplication::translate("GuiGuard", "メモリが不足しています").toStdString());
    } catch (const std::exception& error) {
        Report(InterfaceLanguage::TranslatedError(error));
    } catch (...) {
        Report(QCoreApplication::translate("GuiGuard", "内部エラーが発生しました").toStdString());
    }
    return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Events posted from the engine's threads are read from here on.
    AcquireFromEventQueue(event);
    bool handled = false;
    GuiGuard::Run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
