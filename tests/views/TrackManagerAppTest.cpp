// The track manager inside the running application: command 6001 opens it in
// its MDI child, its open command opens a track window on the line's track,
// and the properties command reaches it through the main frame's route.
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ViewsApplicationFixture.h"
#include "resources/CommandIds.h"
#include "views/TInputWindowBase.h"
#include "views/TTrackManager.h"
#include "views/TTrackWindow.h"

namespace {
class TrackManagerApp : public ViewsApplicationTest {};
} // namespace

TEST_F(TrackManagerApp, TheViewCommandOpensTheManagerWhoseCommandsReachTheApplication)
{
    StartWithViews();
    app->MainWindow()->ExecuteCommand(Cmd::ViewTrackManager);
    QApplication::processEvents();
    ASSERT_EQ(Views<TTrackManager>().size(), 1u);
    TTrackManager* manager = Views<TTrackManager>().front();
    EXPECT_EQ(manager->parentWidget()->windowTitle(), QStringLiteral("Track Manager"));
    ASSERT_EQ(manager->List()->topLevelItemCount(), 19);

    manager->List()->setCurrentItem(manager->List()->topLevelItem(5));
    const size_t windows = Views<TTrackWindow>().size();
    manager->RunTrackCommand(Cmd::TrackOpen);
    ASSERT_EQ(Views<TTrackWindow>().size(), windows + 1);
    TTrackWindow* opened = Views<TTrackWindow>().back();
    EXPECT_EQ(opened->WindowMode(), TTrackWindow::Mode::Editing);
    EXPECT_EQ(opened->Track(), 5);

    // 4201 with the manager's list focused: the property sheet of line 5.
    app->MainWindow()->Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(manager->parentWidget()));
    manager->List()->setFocus();
    QApplication::processEvents();
    QString sheetTitle;
    QTimer::singleShot(50, [&] {
        if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            sheetTitle = sheet->windowTitle();
            sheet->reject();
        }
    });
    app->MainWindow()->ExecuteCommand(Cmd::Properties, manager->List());
    EXPECT_EQ(sheetTitle, QStringLiteral("Property of tracks"));

    // A delete marks the song changed and every track list follows.
    manager->List()->setCurrentItem(manager->List()->topLevelItem(3));
    manager->RunTrackCommand(Cmd::Delete);
    EXPECT_TRUE(app->Doc().modified);
    EXPECT_EQ(app->Doc().song.TrackCount(), 17);
    EXPECT_EQ(manager->List()->topLevelItemCount(), 18);
    for (TTrackWindow* window : Views<TTrackWindow>())
        if (window->WindowMode() == TTrackWindow::Mode::List)
            EXPECT_EQ(window->MainPane()->rowCount, 18);
}
