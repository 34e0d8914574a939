#pragma once
// The running application with the track windows registered, for the view
// tests that go through the main frame: StartWithViews shows the main window
// at 1200x800 and runs the start-up; Views lists the MDI children of one kind.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <vector>

#include "../app/ApplicationFixture.h"
#include "app/TMainFrame.h"
#include "views/TrackWindowViews.h"

class ViewsApplicationTest : public ApplicationTest {
protected:
    void StartWithViews()
    {
        app = std::make_unique<TVardelApplication>(store, ui);
        app->InitMainWindow();
        RegisterTrackWindows(*app);
        app->MainWindow()->resize(1200, 800);
        app->MainWindow()->show();
        ASSERT_TRUE(app->InitInstance({}));
        QApplication::processEvents();
    }
    // The main frame's MDI children whose widget is a View, in the frame's order.
    template <typename View>
    std::vector<View*> Views() const
    {
        std::vector<View*> found;
        for (QMdiSubWindow* child : app->MainWindow()->Client()->subWindowList())
            if (auto* view = qobject_cast<View*>(child->widget()))
                found.push_back(view);
        return found;
    }
};
