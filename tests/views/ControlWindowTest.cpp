// The control pane of the track window: its strip (control selector and quick
// buttons), the value scale and the graph, and drawing curves with the mouse in
// draw mode, each edit undone back to the saved bytes.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSplitter>
#include <QTest>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "PaneDrivers.h"
#include "TrackWindowFixture.h"
#include "dialogs/TCCSetting.h"
#include "config/ModuleInformation.h"
#include "resources/CommandIds.h"
#include "views/ElidedPushButton.h"
#include "views/TControlWindow.h"

namespace {
// A module whose tables name a few controls, one of them with an empty range.
struct ControlHost : FakeHost {
    std::unique_ptr<ModuleInformation> module = std::make_unique<ModuleInformation>();
    ControlHost()
    {
        auto define = [this](int number, const char* name, int minimum, int maximum, int offset) {
            VirtualControl& control = module->controls[static_cast<size_t>(number)];
            control.name = name;
            control.value_min = minimum;
            control.value_max = maximum;
            control.value_offset = offset;
        };
        define(7, "Volume", 0, 127, 0);
        define(10, "Pan", -64, 63, 64);
        define(20, "Broken", 10, 5, 0);
        define(CC_PITCH_BEND, "Pitch Bend", -8192, 8191, 8192);
        define(CC_TEMPO, "Tempo", 1, 999, 0);
    }
    const ModuleInformation* FindModule(int32_t) const override { return module.get(); }
};

const QColor Magenta(255, 0, 255);

struct ControlFixture : ::testing::Test {
    ControlHost host;
    std::unique_ptr<TTrackWindow> window;

    void Open(int track = 1, int width = 1000, int height = 700)
    {
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(width, height);
        window->show();
        window->ShowTrack(track);
        QApplication::processEvents();
    }
    TControlWindow* Pane() const { return static_cast<TControlWindow*>(window->ControlPane()); }
    QImage Picture() const { return Pane()->grab().toImage(); }
    // The colour at content x and graph row (the graph fits: no vertical scroll).
    QColor At(const QImage& image, int x, int row) const
    {
        return image.pixelColor(Pane()->marginWidth + x, Pane()->headerOffset + row);
    }
    void Click(int button)
    {
        QTest::mouseClick(Pane()->QuickButton(button), Qt::LeftButton);
        QApplication::processEvents();
    }
    int CountColour(const QImage& image, const QColor& colour, const QRect& area) const
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }
    // Client point of content x and graph row.
    QPoint Point(int x, int row) const { return QPoint(Pane()->marginWidth + x, Pane()->headerOffset + row); }
    // Draws with the mouse in draw mode with a shape (a command 10040-10044).
    void Draw(int shape, QPoint from, std::initializer_list<QPoint> path)
    {
        window->DoCommand(Cmd::TrackDrawMode);
        window->DoCommand(shape);
        PaneDrivers::Drag(Pane(), from, path);
        QApplication::processEvents();
    }
    // (time, value) of the control events of a number on a track.
    std::vector<std::pair<uint32_t, int>> Controls(int track, int number)
    {
        std::vector<std::pair<uint32_t, int>> found;
        const EventList& list = host.song.Events(track);
        for (int32_t i = 0; i < list.Count(); ++i)
            if (const Event* e = list.Get(i); e->kind == EVENT_CC && e->number == number)
                found.emplace_back(e->time, e->value);
        return found;
    }
    // Undoes the last edit and checks that the song is as it was saved.
    void UndoTo(const std::vector<uint8_t>& saved)
    {
        ASSERT_TRUE(host.history.CanUndo());
        host.history.Undo();
        EXPECT_EQ(host.Bytes(), saved);
    }
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

Event Control(uint8_t number, uint32_t time, uint16_t value) { return Event(EVENT_CC, number, time, 0, value); }
} // namespace

TEST_F(ControlFixture, SitsUnderTheMainPaneWithAGraphOf128Rows)
{
    Open();
    QSplitter* splitter = window->Splitter();
    ASSERT_EQ(splitter->indexOf(window->MainPane()), 0);
    ASSERT_EQ(splitter->indexOf(Pane()), 1);
    ASSERT_NE(qobject_cast<TControlWindow*>(window->ControlPane()), nullptr);
    const QList<int> sizes = splitter->sizes();
    EXPECT_NEAR(sizes[1], (sizes[0] + sizes[1]) * 0.3, 2.0);
    EXPECT_EQ(Pane()->headerOffset, TControlWindow::StripHeight);
    EXPECT_EQ(Pane()->rowCount, 128);
    EXPECT_EQ(Pane()->contentHeight, 128); // the pane is taller; the graph is not
    EXPECT_EQ(Pane()->CornerBar(), nullptr);

    // A short window scrolls the graph by 4 rows a line.
    Open(1, 1000, 360);
    ASSERT_LT(Pane()->contentHeight, 128);
    EXPECT_EQ(Pane()->VerticalBar()->maximum(), 128 - Pane()->contentHeight);
    Pane()->VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Pane()->VerticalPosition(), 4);
}

TEST_F(ControlFixture, SelectorListsTheTracksModuleAndKeepsItsEntryAcrossTracks)
{
    Open();
    QComboBox* selector = Pane()->ControlSelector();
    EXPECT_EQ(selector->objectName(), QStringLiteral("400"));
    const QStringList items = Items(selector);
    ASSERT_EQ(items.size(), 257);
    EXPECT_EQ(items[0], QStringLiteral("Velocity"));
    EXPECT_EQ(items[1], QStringLiteral("  0 "));
    EXPECT_EQ(items[8], QStringLiteral("  7 Volume"));
    EXPECT_EQ(items[11], QStringLiteral(" 10 Pan"));
    EXPECT_EQ(items[156], QStringLiteral("155 Tempo"));
    // The blank entry of a new pane became the velocities.
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(Pane()->SelectedControl(), TControlWindow::Velocities);

    // Entry k shows control k - 1.
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(Pane()->SelectedControl(), 0);
    Click(4); // 7:Vol.
    EXPECT_EQ(selector->currentIndex(), 8);
    window->ShowTrack(2);
    EXPECT_EQ(Items(selector).size(), 257);
    EXPECT_EQ(selector->currentIndex(), 8);
    EXPECT_EQ(Pane()->SelectedControl(), 7);

    // The conductor track has the tempo only, whatever is chosen.
    window->ShowTrack(0);
    EXPECT_EQ(Items(selector), QStringList {QStringLiteral("Tempo")});
    EXPECT_EQ(Pane()->SelectedControl(), CC_TEMPO);
    Click(5);
    EXPECT_EQ(Pane()->SelectedControl(), CC_TEMPO);
    window->ShowTrack(1);
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(Pane()->SelectedControl(), TControlWindow::Velocities);

    // Reloaded module tables replace the old ones: the list and the scale follow them.
    Click(4);
    auto reloaded = std::make_unique<ModuleInformation>(*host.module);
    reloaded->controls[7].name = "Loudness";
    reloaded->controls[7].value_max = 10;
    host.module = std::move(reloaded);
    Broadcast(Notification::ModulesReloaded, 0, 0);
    EXPECT_EQ(selector->itemText(8), QStringLiteral("  7 Loudness"));
    EXPECT_EQ(selector->currentIndex(), 8);
    EXPECT_EQ(Pane()->Scale().valueMax, 10);
    Picture();
}

TEST_F(ControlFixture, QuickButtonsChooseTheirControlAndGiveTheKeysBack)
{
    Open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        const char* caption;
        int32_t control;
    };
    const Case cases[] = {{"P.Bend", CC_PITCH_BEND}, {"1:Mod.", 1}, {"11:Exp.", 11}, {"7:Vol.", 7}, {"10:Pan", 10},
        {"64:Hold", 64}, {"74:LPF", 74}, {"71:Res.", 71}, {"131:M.Vol.", 131}, {"Velocity", -1}};
    for (int i = 0; i < TControlWindow::QuickButtonCount; ++i) {
        const int button = (i + 1) % TControlWindow::QuickButtonCount; // 501 ... 509, then 500
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        QPushButton* quick = Pane()->QuickButton(button);
        EXPECT_EQ(quick->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(quick->objectName(), QString::number(500 + button));
        EXPECT_EQ(quick->geometry(), QRect(208 + 50 * button, 4, 50, 18));
        Click(button);
        EXPECT_EQ(Pane()->SelectedControl(), c.control);
        EXPECT_EQ(Pane()->ControlSelector()->currentIndex(), c.control + 1);
        EXPECT_EQ(QApplication::focusWidget(), window.get());
    }
    // The command reaches the pane by number too (menus and the screenshot tool use it).
    window->DoCommand(505);
    EXPECT_EQ(Pane()->SelectedControl(), 10);
    // The window's proportional font reached the strip.
    const QFont font = window->TrackSelector()->font();
    for (QWidget* child :
        {static_cast<QWidget*>(Pane()->ControlSelector()), static_cast<QWidget*>(Pane()->QuickButton(3))}) {
        EXPECT_EQ(child->font().family(), font.family());
        EXPECT_EQ(child->font().pixelSize(), font.pixelSize());
    }
}

// The quick buttons keep their 50 pixels: a caption wider than the label area
// is shortened with an ellipsis and shown whole in the tooltip; the ones that
// fit are painted whole and get no tooltip.
TEST_F(ControlFixture, QuickButtonCaptionsFitTheirButtonsOrShowWholeInTheTooltip)
{
    Open();
    for (int i = 0; i < TControlWindow::QuickButtonCount; ++i) {
        auto* button = qobject_cast<ElidedPushButton*>(Pane()->QuickButton(i));
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QString shown = button->ShownText();
        EXPECT_LE(button->fontMetrics().horizontalAdvance(shown), label.width());
        const bool wide = button->fontMetrics().horizontalAdvance(button->text()) > label.width();
        EXPECT_EQ(button->Elided(), wide);
        if (wide) {
            const QString start = shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown.chopped(3);
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("...")));
            EXPECT_TRUE(button->text().startsWith(start));
            EXPECT_GE(start.size(), 5); // "131:M" at least
        } else {
            EXPECT_EQ(shown, button->text());
        }
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &help);
        EXPECT_EQ(help.isAccepted(), wide); // a tooltip is shown
        if (wide) {
            EXPECT_EQ(QToolTip::text(), button->text());
        }
    }
    // With the window's font only the last caption is too wide.
    EXPECT_TRUE(qobject_cast<ElidedPushButton*>(Pane()->QuickButton(9))->Elided());
    EXPECT_FALSE(qobject_cast<ElidedPushButton*>(Pane()->QuickButton(0))->Elided());
    QToolTip::hideText();
}

TEST_F(ControlFixture, GraphDrawsTheStepsOfTheControlToTheRightEdge)
{
    host.SetEvents(1, {Control(7, 0, 100), Control(10, 240, 0), Control(7, 480, 20), Note(60, 960, 480, 64)}, 3840);
    Open();
    Click(4); // 7:Vol.
    const QImage image = Picture();
    const int right = Pane()->contentWidth;
    EXPECT_EQ(At(image, 20, 27), Magenta);         // 100 until 480 (x 48)
    EXPECT_EQ(At(image, 48, 60), Magenta);         // the step down at x 48
    EXPECT_EQ(At(image, 70, 107), Magenta);        // 20
    EXPECT_EQ(At(image, right - 3, 107), Magenta); // carried on to the right edge
    EXPECT_NE(At(image, 70, 27), Magenta);
    EXPECT_NE(At(image, 20, 107), Magenta);
    EXPECT_NE(At(image, 24, 60), Magenta); // pan and the note are not drawn
    EXPECT_NE(At(image, 96, 80), Magenta);
}

TEST_F(ControlFixture, VelocitiesAreSticksWithGateLinesBlackWhenSelected)
{
    host.SetEvents(1, {Control(7, 0, 100), Note(60, 960, 480, 64)}, 3840);
    Open();
    QImage image = Picture();
    for (int row : {64, 100, 126})
        for (int x : {96, 97}) // x of 960 at zoom 48, 2 pixels wide
            EXPECT_EQ(At(image, x, row), Magenta) << x << "," << row;
    EXPECT_NE(At(image, 96, 60), Magenta);
    EXPECT_EQ(At(image, 120, 63), QColor(Qt::black));  // gate line, 48 pixels long
    EXPECT_EQ(At(image, 144, 100), QColor(Qt::black)); // down at its end
    EXPECT_NE(At(image, 20, 27), Magenta);             // the control is not drawn

    host.edit.SelectRange(1, Position(0, 0), Position(4, 0));
    Broadcast(Notification::Selection, 1, 0);
    image = Picture();
    EXPECT_EQ(At(image, 96, 100), QColor(Qt::black));
}

TEST_F(ControlFixture, ScaleLabelsFollowTheControlAndAnEmptyRangeShowsNothing)
{
    host.SetEvents(1, {Control(20, 0, 3), Control(10, 0, 100), Control(20, 480, 7)}, 3840);
    Open();
    Click(5); // 10:Pan: labels -64, -32, 0, 32 and 63 at the top
    QImage image = Picture();
    const int margin = Pane()->marginWidth;
    const int strip = Pane()->headerOffset;
    auto labelInk = [&](const QImage& picture, int top, int characters) {
        const QRect box(margin - 6 * characters - 3, strip + top, 6 * characters, 11);
        int dark = 0; // text is drawn smoothed: count the dark pixels
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += picture.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    const std::pair<int, int> labels[] = {{114, 3}, {89, 3}, {57, 1}, {25, 2}, {1, 2}}; // top, characters
    for (const auto& [top, characters] : labels)
        EXPECT_GT(labelInk(image, top, characters), 3) << top;
    EXPECT_GT(CountColour(image, Magenta, QRect(margin, strip, Pane()->contentWidth, 128)), 100);

    Pane()->SelectControl(20); // value_max below value_min
    image = Picture();
    EXPECT_EQ(CountColour(image, Magenta, QRect(margin, strip, Pane()->contentWidth, 128)), 0);
    for (const auto& [top, characters] : labels)
        EXPECT_EQ(labelInk(image, top, characters), 0) << top;
}

TEST_F(ControlFixture, AStraightLineFrom127To0Over480TicksGivesAValueEvery48Ticks)
{
    host.SetEvents(1, {Control(7, 200, 1), Control(10, 240, 5), Control(7, 1000, 9)}, 3840);
    Open();
    Click(4); // 7:Vol.
    const std::vector<uint8_t> saved = host.Bytes();
    const int32_t depth = host.history.Depth();
    Draw(Cmd::CurveLine, Point(0, 127), {Point(20, 60), Point(60, 10), Point(48, 0)});
    EXPECT_EQ(Controls(1, 7),
        (std::vector<std::pair<uint32_t, int>> {{0, 0}, {48, 12}, {96, 25}, {144, 38}, {192, 50}, {240, 63}, {288, 76},
            {336, 88}, {384, 101}, {432, 114}, {480, 127}, {1000, 9}}));
    EXPECT_EQ(Controls(1, 10), (std::vector<std::pair<uint32_t, int>> {{240, 5}})); // another control stays
    EXPECT_EQ(host.history.Depth(), depth + 1);
    UndoTo(saved);
}

TEST_F(ControlFixture, RootCurvesLieAboveTheLineDrawnRightwardsAndBelowItDrawnLeftwards)
{
    host.SetEvents(1, {}, 3840);
    Open();
    Click(4);
    const std::vector<uint8_t> saved = host.Bytes();
    struct Case {
        QPoint from, to; // content x, row
        bool above;
    };
    const Case cases[] = {
        {{0, 120}, {96, 10}, true},  // rightwards rising
        {{0, 10}, {96, 120}, true},  // rightwards falling
        {{96, 10}, {0, 120}, false}, // leftwards
        {{96, 120}, {0, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        Draw(Cmd::CurveRoot, Point(c.from.x(), c.from.y()), {Point(50, 64), Point(c.to.x(), c.to.y())});
        const std::vector<std::pair<uint32_t, int>> drawn = Controls(1, 7);
        ASSERT_GE(drawn.size(), 10u);
        const bool rightwards = c.from.x() < c.to.x();
        const int yL = rightwards ? c.from.y() : c.to.y(), yR = rightwards ? c.to.y() : c.from.y();
        int strictly = 0;
        for (const auto& [time, value] : drawn) {
            EXPECT_EQ(time % 48 == 0 || time == 960, true) << time;
            const int lineRow = static_cast<int>(time) * (yR - yL) / 960 + yL;
            const int lineValue = 127 - lineRow;
            EXPECT_TRUE(c.above ? value >= lineValue : value <= lineValue) << time << ": " << value;
            strictly += value != lineValue;
        }
        EXPECT_GT(strictly, 8);
        EXPECT_EQ(drawn.front(), (std::pair<uint32_t, int> {0, 127 - yL}));
        EXPECT_EQ(drawn.back().second, 127 - yR); // reached where the curve flattens (repeats are not written)
        UndoTo(saved);
    }
}

TEST_F(ControlFixture, RandomStepsFallInTheirBandOnTheIntervalAndRepeatWithTheSeed)
{
    host.SetEvents(1, {}, 3840);
    Open();
    Click(4);
    const std::vector<uint8_t> saved = host.Bytes();
    std::vector<std::pair<uint32_t, int>> first;
    for (int run = 0; run < 2; ++run) {
        Pane()->Curve().Seed(11);
        Draw(Cmd::CurveRandom, Point(0, 100), {Point(60, 30), Point(100, 40)});
        const std::vector<std::pair<uint32_t, int>> drawn = Controls(1, 7);
        ASSERT_GE(drawn.size(), 5u);
        std::set<int> values;
        for (const auto& [time, value] : drawn) {
            EXPECT_EQ(time % 48, 0u) << time; // on the interval from the press; the end (1000) is not forced
            EXPECT_LE(time, 960u);
            EXPECT_GE(value, 127 - 100);
            EXPECT_LE(value, 127 - 40);
            values.insert(value);
        }
        EXPECT_GT(values.size(), 3u);
        if (run == 0)
            first = drawn;
        else
            EXPECT_EQ(drawn, first);
        UndoTo(saved);
    }
}

TEST_F(ControlFixture, VelocitiesDrawnOverNotesTheFilterHidesLeaveThemAlone)
{
    host.SetEvents(1,
        {Note(60, 0, 120, 10), Note(62, 100, 120, 20), Note(60, 200, 120, 30), Note(62, 300, 120, 40),
            Note(60, 2000, 120, 50)},
        3840);
    Open();
    EditDisplayFilter& filter = window->DisplayFilter();
    filter.allEvents = false;
    filter.noteMask.set(60);
    const std::vector<uint8_t> saved = host.Bytes();
    Draw(Cmd::CurveFreehand, Point(0, 27), {Point(10, 27), Point(25, 47), Point(40, 47)}); // to tick 400
    std::vector<int> velocities;
    for (int32_t i = 0; i + 1 < host.song.Events(1).Count(); ++i)
        velocities.push_back(host.song.Events(1).Get(i)->value);
    EXPECT_EQ(velocities, (std::vector<int> {100, 20, 100, 40, 50}));
    UndoTo(saved);
}

TEST_F(ControlFixture, OnTheConductorTrackTheCurveWritesTempo)
{
    host.SetEvents(0, {Control(CC_TEMPO, 0, 120)}, 3840);
    Open(0);
    ASSERT_EQ(Pane()->SelectedControl(), CC_TEMPO);
    const std::vector<uint8_t> saved = host.Bytes();
    Draw(Cmd::CurveLine, Point(0, 0), {Point(48, 127)});
    const std::vector<std::pair<uint32_t, int>> tempo = Controls(0, CC_TEMPO);
    ASSERT_EQ(tempo.size(), 11u);
    EXPECT_EQ(tempo.front(), (std::pair<uint32_t, int> {0, 991})); // (127 - row) * 999 / 128
    EXPECT_EQ(tempo.back(), (std::pair<uint32_t, int> {480, 0}));
    UndoTo(saved);
}

TEST_F(ControlFixture, TheFaultsDrawNothing)
{
    host.SetEvents(1, {Control(20, 0, 3), Control(7, 100, 50), Control(20, 480, 7)}, 3840);
    Open();
    const std::vector<uint8_t> saved = host.Bytes();
    const int32_t depth = host.history.Depth();

    // A control whose range is empty: no graph, and drawing changes nothing.
    Pane()->SelectControl(20);
    Draw(Cmd::CurveLine, Point(0, 127), {Point(48, 0)});
    Draw(Cmd::CurveFreehand, Point(0, 127), {Point(48, 0)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_EQ(host.history.Depth(), depth);

    // A pane narrower than its margin has no slots.
    Click(4);
    window->DoCommand(Cmd::TrackEventList);
    window->resize(Pane()->marginWidth / 2, 700);
    QApplication::processEvents();
    ASSERT_EQ(Pane()->contentWidth, 0);
    ASSERT_EQ(Pane()->SlotCount(), 0);
    for (int shape : {Cmd::CurveFreehand, Cmd::CurveLine, Cmd::CurveRoot, Cmd::CurveRandom})
        Draw(shape, QPoint(10, Pane()->headerOffset + 40), {QPoint(5, Pane()->headerOffset + 90)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_EQ(host.history.Depth(), depth);
}

TEST_F(ControlFixture, AScrollDuringTheDragNeitherDropsNorShiftsTheCurve)
{
    host.SetEvents(1, {Note(60, 0, 120, 10)}, 3840 * 4);
    Open();
    Click(4);
    const std::vector<uint8_t> saved = host.Bytes();
    window->DoCommand(Cmd::TrackDrawMode);
    window->DoCommand(Cmd::CurveLine);
    QTest::mousePress(Pane(), Qt::LeftButton, {}, Point(10, 127)); // tick 100
    QTest::mouseMove(Pane(), Point(30, 60));
    window->ScrollAll(Position(1, 0), false);    // playback turns the page to 1:0 (tick 1920)
    Broadcast(Notification::TrackEvents, 1, -1); // and an edit elsewhere repaints
    QApplication::processEvents();
    ASSERT_EQ(Pane()->leftEdgeTime, 1920);
    QTest::mouseMove(Pane(), Point(5, 30));
    QTest::mouseRelease(Pane(), Qt::LeftButton, {}, Point(10, 0)); // tick 2020
    const std::vector<std::pair<uint32_t, int>> drawn = Controls(1, 7);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), (std::pair<uint32_t, int> {100, 0}));
    EXPECT_EQ(drawn.back(), (std::pair<uint32_t, int> {2020, 127}));
    EXPECT_EQ(drawn[1].first, 148u);
    UndoTo(saved);
}

TEST_F(ControlFixture, EveryReleaseIsOneUndoRecordAndDrawingNeverScrolls)
{
    host.SetEvents(1, {Control(7, 100, 50)}, 3840);
    Open();
    Click(4);
    const std::vector<uint8_t> saved = host.Bytes();
    const int32_t depth = host.history.Depth();
    // The quadratic shape (no button) draws nothing; the release is still a record.
    Draw(Cmd::CurveSquare, Point(0, 127), {Point(48, 0)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_EQ(host.history.Depth(), depth + 1);

    // Past the right edge in draw mode the view stays; in range-select mode it scrolls.
    const int right = Pane()->marginWidth + Pane()->contentWidth + 5;
    Draw(Cmd::CurveLine, Point(10, 100), {QPoint(right, Pane()->headerOffset + 50)});
    EXPECT_EQ(window->LeftEdgeTime(), 0);
    window->DoCommand(Cmd::TrackRangeMode);
    PaneDrivers::Drag(Pane(), Point(10, 100), {QPoint(right, Pane()->headerOffset + 50)});
    EXPECT_GT(window->LeftEdgeTime(), 0);
}

TEST_F(ControlFixture, ThePreviewFillsDownToTheZeroLineWhileDragging)
{
    host.SetEvents(1, {}, 3840);
    Open();
    Click(5); // pan: the zero line is row 63
    window->DoCommand(Cmd::TrackDrawMode);
    window->DoCommand(Cmd::CurveLine);
    QTest::mousePress(Pane(), Qt::LeftButton, {}, Point(0, 10));
    QTest::mouseMove(Pane(), Point(96, 120));
    const QColor purple(128, 0, 128);
    QImage image = Picture();
    EXPECT_EQ(At(image, 10, 40), purple);  // the line at x 10 is near row 21: filled down to 63
    EXPECT_NE(At(image, 10, 15), purple);  // above the line
    EXPECT_EQ(At(image, 86, 80), purple);  // below the zero line, filled up to it
    EXPECT_NE(At(image, 150, 60), purple); // beyond the end
    QTest::mouseRelease(Pane(), Qt::LeftButton, {}, Point(96, 120));
    image = Picture();
    EXPECT_EQ(CountColour(image, purple, image.rect()), 0);
}

TEST_F(ControlFixture, RangesActOnTheShownControlOnlyAndAMovedSelectionKeepsItsValues)
{
    host.SetEvents(1, {Note(60, 0, 120, 10), Control(7, 100, 50), Control(10, 200, 60), Control(7, 300, 70)}, 3840);
    Open();
    Click(4);
    const std::vector<uint8_t> saved = host.Bytes();
    window->DoCommand(Cmd::TrackRangeMode);
    PaneDrivers::Drag(Pane(), Point(0, 20), {Point(20, 60), Point(40, 100)});
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    EXPECT_EQ(selection.mask, (SelectionMask {0, 1, 0, 1, 0}));

    // Grabbed inside and moved 48 pixels (480 ticks) right and up: times move, values stay.
    PaneDrivers::Drag(Pane(), Point(15, 50), {Point(40, 30), Point(63, 10)});
    EXPECT_EQ(Controls(1, 7), (std::vector<std::pair<uint32_t, int>> {{580, 50}, {780, 70}}));
    EXPECT_EQ(Controls(1, 10), (std::vector<std::pair<uint32_t, int>> {{200, 60}}));
    UndoTo(saved);

    // Its right edge dragged: nothing changes, and no undo record is made.
    PaneDrivers::Drag(Pane(), Point(0, 20), {Point(20, 60), Point(40, 100)});
    ASSERT_TRUE(host.edit.Selection().IsActiveOnTrack(1));
    const int32_t depth = host.history.Depth();
    const int edge = Pane()->PositionToX(Pane()->shownEnd);
    PaneDrivers::Drag(Pane(), Point(edge, 50), {Point(edge + 20, 50), Point(edge + 60, 50)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_EQ(host.history.Depth(), depth);

    // Erasing a range removes the shown control alone.
    window->DoCommand(Cmd::TrackEraseMode);
    PaneDrivers::Drag(Pane(), Point(0, 20), {Point(40, 100)});
    EXPECT_TRUE(Controls(1, 7).empty());
    EXPECT_EQ(Controls(1, 10).size(), 1u);
    EXPECT_EQ(host.song.Events(1).Get(0)->kind, 60);
    UndoTo(saved);
}

TEST_F(ControlFixture, ARightClickInTheMarginSetsTheCurveInterval)
{
    host.SetEvents(1, {}, 3840);
    Open();
    Click(4);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TCCSetting*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->IntervalEdit()->text(), QStringLiteral("48"));
        dialog->IntervalEdit()->selectAll();
        QTest::keyClicks(dialog->IntervalEdit(), QStringLiteral("120"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mousePress(Pane(), Qt::RightButton, {}, Point(-50, 60));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Pane()->CurveInterval(), 120);
    Draw(Cmd::CurveLine, Point(0, 127), {Point(48, 0)});
    std::vector<uint32_t> times;
    for (const auto& [time, value] : Controls(1, 7))
        times.push_back(time);
    EXPECT_EQ(times, (std::vector<uint32_t> {0, 120, 240, 360, 480}));
}

TEST_F(ControlFixture, NarrowNotesSharingAColumnShowTheColoursOfDrawingThemInOrder)
{
    // Gates of 0 and 10 ticks are 0 and 1 pixel wide at zoom 48; the last note starts one pixel later.
    host.SetEvents(1,
        {Note(60, 960, 0, 50), Note(61, 960, 10, 100), Note(62, 960, 0, 30), Note(63, 960, 10, 70),
            Note(64, 970, 0, 80)},
        3840);
    Open();
    host.edit.SelectIndexRange(1, 1, 2);
    Broadcast(Notification::Selection, 1, 0);
    // Each note as its own drawing: the stick (2 pixels), then the gate line's end at x + width over it.
    std::map<std::pair<int, int>, QColor> expected;
    const EventList& list = host.song.Events(1);
    for (int32_t i = 0; i + 1 < list.Count(); ++i) {
        const Event& note = *list.Get(i);
        const int x = static_cast<int>(note.time - 960) / 10 + 96;
        const int width = note.gate * 48 / 480;
        const QColor stick = i == 1 || i == 2 ? QColor(Qt::black) : Magenta;
        for (int row = 127 - note.value; row <= 127; ++row) {
            expected[{x, row}] = stick;
            expected[{x + 1, row}] = stick;
            expected[{x + width, row}] = QColor(Qt::black);
        }
    }
    const QImage image = Picture();
    int magenta = 0;
    for (const auto& [at, colour] : expected) {
        EXPECT_EQ(At(image, at.first, at.second), colour) << at.first << "," << at.second;
        magenta += colour == Magenta;
    }
    EXPECT_GT(magenta, 20);
}
