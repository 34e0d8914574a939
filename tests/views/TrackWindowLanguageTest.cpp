/*
 * Reads texts back from running windows to check that they change with the interface language.
 * Each test runs the same steps for "ja" and "en": load a translation, install it, build the
 * window or monitor, and compare what it shows. The order matters, because the widgets are built
 * only after the translation is in place. Translation, host and window are locals of the loop
 * body, so they go away in reverse order and the next language starts with new ones.
 */
#include "TrackWindowFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

#include "MonitorFixture.h"
#include "qtsettings/InterfaceLanguage.h"
#include "resources/CommandIds.h"
#include "views/TPlayParameter.h"
#include "views/TTrackMonitor.h"

namespace {
// VARDEL_BIN_DIR has to be defined by the build as a string literal; the translations are loaded
// from the folder below it.
const std::string translations = std::string(VARDEL_BIN_DIR) + "/translations";

// Returns the captions in gadget order. Gadgets of other kinds are skipped, because the cast gives
// null for them.
QStringList Texts(const TMGadgetWindow& window)
{
    QStringList texts;
    for (const auto& gadget : window.Gadgets())
        if (const auto* text = dynamic_cast<const MGadgetText*>(gadget.get()))
            texts << QString::fromStdString(text->Text());
    return texts;
}
} // namespace

// The track window's texts in both languages, read from the running window:
// the grid lengths, a tool bar hint from the command table and one of its own.
// The open grid list is wide enough for its longest entry in either language.
TEST(TrackWindowLanguage, TextsFollowTheInterfaceLanguage)
{
    // The literals are UTF-8 bytes, which is why the comparisons go through QString::fromUtf8.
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
        // A failed load ends the whole test, since the later checks would only report texts in the
        // wrong language.
        ASSERT_TRUE(translation.Load(c.language, translations));
        translation.Install();
        FakeHost host;
        auto window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1000, 500);
        window->show();
        window->ShowTrack(1);
        QComboBox* grid = window->GridSelector();
        // Row 11 is the L16 entry; the order of the rows is the same in both languages.
        EXPECT_EQ(grid->itemText(11), QString::fromUtf8(c.sixteenth));
        int widest = 0;
        for (int i = 0; i < grid->count(); ++i)
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(grid->itemText(i)));
        // The entries were measured in the selector's own font, so the bound holds for whatever
        // font the machine provides.
        EXPECT_GE(grid->view()->minimumWidth(), widest);
        ASSERT_NE(window->ToolAction(Cmd::Solo), nullptr);
        EXPECT_EQ(window->ToolAction(Cmd::Solo)->statusTip(), QString::fromUtf8(c.soloStatusTip));
        ASSERT_NE(window->ToolAction(Cmd::TrackRangeMode), nullptr);
        EXPECT_EQ(window->ToolAction(Cmd::TrackRangeMode)->toolTip(), QString::fromUtf8(c.rangeToolTip));
    }
}

// The event list's own texts follow the language; what comes from the song
// (a text event) stays as it is, and the parts a fixed text carries (the
// bytes of an exclusive) are filled into the translated text.
TEST(TrackWindowLanguage, EventListCellsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        std::vector<const char*> names; // the event cells, top to bottom
    };
    // Four given events make six rows: the M1 line appears before the event at tick 1920, and the
    // end event closes the list. Only the rest, the byte count and the unknown event read
    // differently in the two languages.
    const Case cases[] = {
        {"ja",
            {"R", "Ex:F0 41 10 42 12 40 00 7F 00 41 F7 ... 12bytes", "歌詞の前", "--- M1 -------------",
                "Unknown Event", "End of track"}},
        {"en",
            {"Rest", "Ex:F0 41 10 42 12 40 00 7F 00 41 F7 ... 12 bytes", "歌詞の前", "--- M1 -------------",
                "Unknown event", "End of track"}},
    };
    // The event receives its text as CP932 bytes, so the cell shows the right characters only if
    // the list decodes them again.
    const std::string text = TextCodec::Utf8ToCp932("歌詞の前");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(c.language, translations));
        translation.Install();
        FakeHost host;
        Event exclusive(EVENT_EXCLUSIVE, 0, 10, 0, 0);
        // Twelve bytes, one more than the eleven the cell lists, so the cell has to add the dots
        // and the total.
        exclusive.SetData(
            std::vector<uint8_t> {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0xF7});
        Event textEvent(EVENT_TEXT, 0, 20, 0, 0);
        textEvent.SetData(std::vector<uint8_t>(text.begin(), text.end()));
        // Tick 1920 is the start of measure 1 in 4/4 at 480 ticks per quarter. The list has no
        // name for kind 133 and shows the unknown text.
        host.SetEvents(1, {Event(EVENT_REST, 0, 0, 0, 0), exclusive, textEvent, Event(133, 0, 1920, 0, 0)}, 1940);
        auto window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1000, 500);
        window->show();
        window->ShowTrack(1);
        TEventList* list = window->EventListPane();
        ASSERT_NE(list, nullptr);
        QStringList shown;
        for (int32_t row = 0; row < list->RowCount(); ++row)
            shown << list->NameText(row);
        QStringList expected;
        for (const char* name : c.names)
            expected << QString::fromUtf8(name);
        // The joined rows are printed on failure, which shows a missing or extra row at once.
        EXPECT_EQ(shown, expected) << shown.join('|').toStdString();
    }
}

// The play monitor's captions and a track's play state, read from its gadgets.
TEST(TrackWindowLanguage, MonitorFollowsTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* chorusCaption;
        const char* playing;
        const char* muted;
    };
    // Only the chorus caption differs; the play states are expected to be the same words in both
    // languages.
    const Case cases[] = {
        {"ja", "Crs", "Play", "Mute"},
        {"en", "Cho", "Play", "Mute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(c.language, translations));
        translation.Install();
        MonitorFixture engine;
        engine.Attach();
        // Track 2 is muted before the rows are refreshed, while track 1 stays audible, so the two
        // rows must show different states.
        engine.player->SetMute(2, true);
        TTrackMonitor monitor(engine.Source());
        monitor.resize(monitor.sizeHint());
        monitor.show();
        const QStringList captions = Texts(*monitor.Header());
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c.chorusCaption))) << captions.join(',').toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("Vol"))) << captions.join(',').toStdString();
        monitor.Rows()->RefreshRow(1, true);
        monitor.Rows()->RefreshRow(2, true);
        // Row returns a pointer that is followed below, so a missing row has to end the test here.
        ASSERT_NE(monitor.Rows()->Row(1), nullptr);
        ASSERT_NE(monitor.Rows()->Row(2), nullptr);
        EXPECT_EQ(monitor.Rows()->Row(1)->play->Text(), c.playing);
        EXPECT_EQ(monitor.Rows()->Row(2)->play->Text(), c.muted);
    }
}
