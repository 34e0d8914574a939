#include "TrackWindowFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

#include "qtsettings/InterfaceLanguage.h"
#include "resources/CommandIds.h"

// The track window's texts in both languages, read from the running window:
// the grid lengths, a tool bar hint from the command table and one of its own.
// The open grid list is wide enough for its longest entry in either language.
TEST(TrackWindowLanguage, TextsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* sixteenth;
        const char* soloStatusTip;
        const char* rangeToolTip;
    };
    const Case cases[] = {
        {"ja", "L16 16分音符", "このトラックだけを演奏します", "編集:範囲指定モード"},
        {"en", "L16 16th note", "Plays this track only", "Edit: Select Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(c.language, std::string(VARDEL_BIN_DIR) + "/translations"));
        translation.Install();
        FakeHost host;
        auto window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1000, 500);
        window->show();
        window->ShowTrack(1);
        QComboBox* grid = window->GridSelector();
        EXPECT_EQ(grid->itemText(11), QString::fromUtf8(c.sixteenth));
        int widest = 0;
        for (int i = 0; i < grid->count(); ++i)
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(grid->itemText(i)));
        EXPECT_GE(grid->view()->minimumWidth(), widest);
        ASSERT_NE(window->ToolAction(Cmd::Solo), nullptr);
        EXPECT_EQ(window->ToolAction(Cmd::Solo)->statusTip(), QString::fromUtf8(c.soloStatusTip));
        ASSERT_NE(window->ToolAction(Cmd::TrackRangeMode), nullptr);
        EXPECT_EQ(window->ToolAction(Cmd::TrackRangeMode)->toolTip(), QString::fromUtf8(c.rangeToolTip));
    }
}
