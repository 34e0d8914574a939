// Nothing thrown on the user-interface thread reaches Qt's event loop: the
// text is shown, the song stays as it was, and the program takes the next
// command or message as usual.
#include "ApplicationFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <stdexcept>

#include "app/CommandTarget.h"
#include "app/GuiGuard.h"
#include "app/TMainFrame.h"
#include "base/VardelError.h"
#include "resources/CommandIds.h"

namespace {
// A view whose "select all" raises whatever the test gives it.
class ThrowingView : public QWidget, public CommandTarget {
public:
    bool HandlesCommand(int id) const override { return id == Cmd::SelectAll; }
    void DoCommand(int) override
    {
        ++calls;
        if (raise)
            raise();
    }
    std::function<void()> raise;
    int calls = 0;
};

// Receives posted events and raises on the first ones.
class ThrowingReceiver : public QObject {
public:
    int throwsLeft = 1;
    int handled = 0;

protected:
    void customEvent(QEvent*) override
    {
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("投函されたメッセージの失敗");
        }
        ++handled;
    }
};

struct Raised {
    const char* what;
    std::function<void()> raise;
    std::string shown;
};

std::vector<Raised> Cases()
{
    return {
        {"a system error", [] { throw VardelError("ファイルが壊れています"); }, "ファイルが壊れています"},
        {"a library error", [] { throw std::out_of_range("vector::at"); }, "vector::at"},
        {"not an exception class", [] { throw 42; }, "内部エラーが発生しました"},
    };
}
} // namespace

TEST_F(ApplicationTest, ACommandThatThrowsIsShownAndTheProgramGoesOn)
{
    Start();
    TMainFrame* frame = app->MainWindow();
    auto* view = new ThrowingView;
    frame->AddChild(view, QStringLiteral("View"));
    const int tracks = app->document.song.header.trackCount;
    for (const Raised& c : Cases()) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        view->raise = c.raise;
        // Directly, and posted as a key press would post it.
        EXPECT_NO_THROW(frame->ExecuteCommand(Cmd::SelectAll, view));
        frame->PostCommand(Cmd::SelectAll, view);
        EXPECT_NO_THROW(ProcessFor(20));
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, c.shown);
        EXPECT_EQ(ui.messages[1].text, c.shown);
        EXPECT_FALSE(app->document.modified);
        EXPECT_EQ(app->document.song.header.trackCount, tracks);
    }
    // The route still works.
    view->raise = nullptr;
    const int before = view->calls;
    ui.messages.clear();
    EXPECT_TRUE(frame->ExecuteCommand(Cmd::SelectAll, view));
    EXPECT_EQ(view->calls, before + 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApplicationTest, APostedMessageThatThrowsIsShownAndTheNextOneArrives)
{
    Start();
    ThrowingReceiver receiver;
    receiver.throwsLeft = 1;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_NO_THROW(ProcessFor(20));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "投函されたメッセージの失敗");
    EXPECT_EQ(receiver.handled, 1);
}

TEST(GuiGuard, WithoutAReporterTheErrorEndsOnStandardErrorAndRunSaysItFailed)
{
    GuiGuard::SetReporter(nullptr);
    EXPECT_FALSE(GuiGuard::Run([] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(GuiGuard::Run([] {}));
}
