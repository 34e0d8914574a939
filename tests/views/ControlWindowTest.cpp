// The control pane of the track window: its strip (control selector and quick
// buttons), the value scale and the graph, and drawing curves with the mouse in
// draw mode, each edit undone back to the saved bytes.
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "config/ModuleInformation.h"
#include "resources/CommandIds.h"
#include "views/TControlWindow.h"

namespace {
// A module whose tables name a few controls, one of them with an empty range.
struct ControlHost : FakeHost {
    ModuleInformation module;
    ControlHost()
    {
        auto define = [this](int number, const char* name, int minimum, int maximum, int offset) {
            VirtualControl& control = module.controls[static_cast<size_t>(number)];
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
    const ModuleInformation* FindModule(int32_t) const override { return &module; }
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
