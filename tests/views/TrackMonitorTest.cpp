/*
 * Checks the monitor from single glyphs up to the whole window inside the main frame. The font
 * tests draw into a small QImage and read pixels back. The fixture tests fill the song and
 * settings first, then call Attach, build the widget from Source(), advance the player and
 * broadcast Played, because the widgets take their values from the player when they are notified.
 * Colours are then read from the painted picture, with MGadgetKeyboard::KeyRect giving the
 * position of each key.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <set>

#include "../app/FakeUserInterface.h"
#include "MonitorFixture.h"
#include "../midi/PlayerWhiteBox.h"
#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "config/MemorySettingsStore.h"
#include "resources/CommandIds.h"
#include "views/MonitorFont.h"
#include "views/MonitorLayout.h"
#include "views/TPlayParameter.h"
#include "views/TTrackMonitor.h"

using EngineTest::Control;
using EngineTest::Note;
using MonitorTest::Program;

namespace {
struct TrackMonitorTest : ::testing::Test, MonitorFixture {
    // Four tracks of a short arrangement: piano chords under the pedal, a bass,
    // strings and a silent track.
    void BuildSong()
    {
        // C (60) lasts only 4 ticks while the pedal, controller 64, is down: after 3 ticks it
        // still sounds, after 8 only the pedal holds it. C (48) enters at tick 2, so a test needs
        // more than two ticks to hear the whole chord.
        EngineTest::SetEvents(song, 1,
            {Program(0, 0, 0, 0), Control(7, 0, 110), Control(10, 0, 40), Control(64, 0, 127), Note(60, 0, 4),
                Note(64, 0, 60), Note(67, 0, 60), Note(71, 0, 60), Note(48, 2, 60)},
            480);
        // Controller 153 carries the pitch bend as a raw value centred on 8192, so this one is
        // 2000 below the centre.
        EngineTest::SetEvents(song, 2,
            {Program(0, 4, 8, 0), Control(7, 0, 96), Control(11, 0, 80), Control(1, 0, 30),
                Control(153, 0, 8192 - 2000), Note(62, 0, 60), Note(66, 0, 60), Note(69, 0, 60), Note(72, 0, 60)},
            480);
        EngineTest::SetEvents(song, 3,
            {Program(0, 48, 0, 0), Control(7, 0, 64), Control(91, 0, 90), Control(93, 0, 70), Control(94, 0, 10),
                Note(36, 0, 60), Note(43, 0, 60)},
            480);
        song.tracks[3].port = 2;
        // Channel 255 marks a silent track; its row shows dashes instead of a port and channel.
        song.tracks[4].channel = 255;
        // The rhythm mode keeps this track's keys out of the header. Key 42 occurs in no other
        // track, which lets a test prove it by looking at that key alone.
        song.tracks[5].mode = TRACK_RHYTHM;
        EngineTest::SetEvents(song, 5, {Program(0, 0, 16, 0), Note(36, 0, 60), Note(42, 0, 60)}, 480);
    }
    // Runs the player first and notifies afterwards, so the views see the state after the last
    // tick. The loop covers tracks 0 to 5, which includes each track BuildSong fills.
    void PlayAndAnnounce(int ticks)
    {
        Ticks(ticks);
        for (int t = 0; t < 6; ++t)
            Broadcast(Notification::Played, t, 0);
    }
};

// Stops at the first set pixel. A code without a glyph gives false, just as a blank one does.
bool GlyphHasInk(int code)
{
    for (int y = 0; y < MonitorFont::CellHeight; ++y)
        for (int x = 0; x < MonitorFont::CellWidth; ++x)
            if (MonitorFont::Pixel(code, x, y))
                return true;
    return false;
}

// Flattens the cell row by row into a vector; vectors compare by content, so a set can find two
// codes with the same picture.
std::vector<bool> GlyphPicture(int code)
{
    std::vector<bool> picture;
    for (int y = 0; y < MonitorFont::CellHeight; ++y)
        for (int x = 0; x < MonitorFont::CellWidth; ++x)
            picture.push_back(MonitorFont::Pixel(code, x, y));
    return picture;
}
} // namespace

TEST(MonitorFontTest, EveryGlyphIsDrawnAndDistinct)
{
    std::set<std::vector<bool>> seen;
    // Starts at 33 because 32 is the space, the one glyph that has to stay blank. insert() returns
    // false in second when an equal picture is already in the set.
    for (int code = 33; code < 32 + MonitorFont::GlyphCount; ++code) {
        EXPECT_TRUE(GlyphHasInk(code)) << "code " << code;
        EXPECT_TRUE(seen.insert(GlyphPicture(code)).second) << "code " << code << " looks like another glyph";
    }
    EXPECT_FALSE(GlyphHasInk(32));
    EXPECT_FALSE(GlyphHasInk(31));  // colour codes have no glyph
    EXPECT_FALSE(GlyphHasInk(144)); // past the font
}

TEST(MonitorFontTest, ColourCodesSwitchTheColourAndTakeNoCell)
{
    QImage image(64, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // "I" in white, then red "I": two cells.
    const int cells = MonitorFont::Draw(painter, 0, 0, "\x10I\x12I", 8, Qt::black);
    // Painting is finished before the pixels are read.
    painter.end();
    EXPECT_EQ(cells, 2);
    // The I's stem is column 3 of its cell.
    EXPECT_TRUE(MonitorFont::Pixel('I', 3, 3));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(8 + 3, 3), QColor(255, 0, 0));
    // The third cell is untouched: the two colour codes in the string moved nothing to the right.
    EXPECT_EQ(image.pixelColor(16 + 3, 3), QColor(0, 0, 0));
    // rgb() puts the alpha value in the top byte, so it is masked off before the comparison.
    for (int code = 16; code <= 31; ++code)
        EXPECT_EQ(MonitorFont::CodeColour(code).rgb() & 0xFFFFFF, Chords::MonitorColour(code)) << code;
}

TEST(MonitorFontTest, CellsAreCutToTheField)
{
    QImage image(64, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Six letters go into a field of three cells. The third stem, at x = 16 + 3, must be there,
    // and the fourth, at 24 + 3, must not.
    EXPECT_EQ(MonitorFont::Draw(painter, 0, 0, "\x10IIIIII", 3, Qt::white), 3);
    painter.end();
    EXPECT_EQ(image.pixelColor(16 + 3, 3), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(24 + 3, 3), QColor(0, 0, 0));
}

TEST_F(TrackMonitorTest, HeaderShowsEveryMelodyTracksKeysAndTheirChords)
{
    BuildSong();
    Attach();
    TPlayParameter header(Source());
    PlayAndAnnounce(3);
    // Melody tracks 1-3 sound C E G B C(48) | D F# A C | C(36) G(43); the rhythm track does not count.
    const QImage& keys = header.Keyboard()->Picture();
    // D (62) comes from track 2 alone, so red here shows that the header merges tracks. Key 42 is
    // a black key and keeps its resting black.
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(62).topLeft()), QColor(255, 0, 0));
    EXPECT_EQ(keys.pixelColor(MGadgetKeyboard::KeyRect(42).topLeft()), QColor(0, 0, 0));
    // The expected name is computed from the player's own merged keys, so this checks what the
    // header shows and not how a chord is spelled.
    EXPECT_EQ(header.Chord()->Text(), NameChords(ViewOf(*player).keyCount, ViewOf(*player).key));
    EXPECT_EQ(header.Chord()->Background(), QColor(Qt::white));
}

TEST_F(TrackMonitorTest, ScreenshotWhileASongPlays)
{
    BuildSong();
    settings.UserGauges[0] = Config::UserGauge {"Exp.", 0, 127, 0, 11};
    // The offset is subtracted from the raw value: raw 0 to 127 on controller 10 reads as -64 to
    // 63.
    settings.UserGauges[1] = Config::UserGauge {"Pan", -64, 63, 64, 10};
    Attach();
    TTrackMonitor monitor(Source());
    monitor.resize(monitor.sizeHint());
    monitor.show();
    PlayAndAnnounce(8);
    // Track 2's values just changed: they flash; let them fade half way.
    for (int i = 0; i < 8; ++i)
        monitor.Rows()->TickGadgets();
    const QImage shot = monitor.grab().toImage();
    const QString path = QDir(QStringLiteral(VARDEL_BIN_DIR)).filePath(QStringLiteral("monitor-screenshot.png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    // The header and the first rows three times as large, to judge the glyphs.
    const QImage zoom = shot.copy(0, 0, 480, 120).scaled(1440, 360, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    zoom.save(QDir(QStringLiteral(VARDEL_BIN_DIR)).filePath(QStringLiteral("monitor-screenshot-zoom.png")));
    // The right-hand 330 pixels, enlarged three times. The fast transformation repeats pixels
    // without smoothing, so single dots stay visible.
    const QImage keys
        = shot.copy(shot.width() - 330, 0, 330, 120).scaled(990, 360, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    keys.save(QDir(QStringLiteral(VARDEL_BIN_DIR)).filePath(QStringLiteral("monitor-screenshot-keys.png")));

    // The rows start 30 pixels down inside a 2-pixel sunken edge; track 1's keyboard shows
    // its sounding E (red) and the pedal-held C (yellow).
    const TTrackParameter::RowGadgets* row = monitor.Rows()->Row(1);
    ASSERT_NE(row, nullptr);
    // Gadget positions count from the rows' own corner; this origin turns them into positions in
    // the picture of the whole window.
    const QPoint origin(2, TTrackMonitor::RowsTop + 2);
    const QPoint keyboard = origin + QPoint(row->keyboard->left, row->keyboard->top);
    EXPECT_EQ(shot.pixelColor(keyboard + MGadgetKeyboard::KeyRect(64).topLeft()), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(keyboard + MGadgetKeyboard::KeyRect(60).topLeft()), QColor(255, 255, 0));
    // The header's chord line is white.
    const QPoint chord(TTrackMonitor::HeaderLeft + monitor.Header()->Chord()->right - 2,
        TTrackMonitor::HeaderTop + monitor.Header()->Chord()->top + 1);
    EXPECT_EQ(shot.pixelColor(chord), QColor(255, 255, 255));
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Monitor"));
}

// A window narrower than the columns scrolls sideways (scroll bar, Shift+wheel
// over the rows) instead of cutting off the keyboards and chords; the plain
// wheel still scrolls the rows.
TEST_F(TrackMonitorTest, NarrowWindowScrollsSideways)
{
    Attach();
    TTrackMonitor monitor(Source());
    monitor.resize(400, 300);
    monitor.show();
    // The layout and the visibility of the scroll bar settle only once the pending events have
    // run.
    QApplication::processEvents();
    QScrollBar* bar = monitor.Scroll()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // A lower bound, because the frame and a vertical scroll bar can take part of the 400 pixels
    // and make the sideways range larger.
    EXPECT_GE(bar->maximum(), TTrackMonitor::MinimumContentWidth - 400);
    EXPECT_GE(monitor.Rows()->width(), MonitorLayout::ContentWidth);

    // One notch down, sent straight to the rows. sendEvent returns after the handling, so the
    // positions can be read at once.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 100);
        QWheelEvent event(at, monitor.Rows()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(monitor.Rows(), &event);
    };
    wheel(Qt::ShiftModifier);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(monitor.Rows()->FirstRow(), 0); // the rows stayed
    // Kept to show that the plain wheel moves the rows and leaves the sideways position alone.
    const int sideways = bar->value();
    wheel(Qt::NoModifier);
    EXPECT_EQ(bar->value(), sideways);
    EXPECT_GT(monitor.Rows()->FirstRow(), 0);

    // Wide enough: no scroll bar.
    monitor.resize(TTrackMonitor::MinimumContentWidth + 40, 300);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}

TEST(TrackMonitorAppTest, CommandOpensTheMonitorInTheMainWindow)
{
    MemorySettingsStore store;
    for (const char* port : {"PORTA", "PORTB", "PORTC", "PORTD"})
        store.WriteNumber(port, -2);
    store.WriteNumber("inport", -1);
    FakeUserInterface ui;
    TVardelApplication app(store, ui);
    app.InitMainWindow();
    RegisterTrackMonitor(app);
    app.MainWindow()->show();
    ASSERT_TRUE(app.InitInstance({}));
    // Other windows may be open after the start, so the test compares with this count instead of a
    // fixed number.
    const int before = static_cast<int>(app.MainWindow()->Client()->subWindowList().size());
    ASSERT_TRUE(app.MainWindow()->ExecuteCommand(Cmd::ViewMonitor));
    // subWindowList() is in creation order by default, so the window just opened is the last one.
    const auto windows = app.MainWindow()->Client()->subWindowList();
    ASSERT_EQ(static_cast<int>(windows.size()), before + 1);
    auto* monitor = dynamic_cast<TTrackMonitor*>(windows.back()->widget());
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(app.Engine(), nullptr);
    // The rows read the application's engine.
    PlayerWhiteBox::TrackStates(*app.Engine())[1].controls[7].store(77);
    // The volume was stored directly in the engine, so the row has to be told to read it again.
    // The text is padded to three places: 77 becomes " 77".
    Broadcast(Notification::Played, 1, 0);
    ASSERT_NE(monitor->Rows()->Row(1), nullptr);
    EXPECT_EQ(monitor->Rows()->Row(1)->values[0]->Text(), " 77");
    EXPECT_EQ(windows.back()->windowTitle(), QStringLiteral("Monitor"));
    app.MainWindow()->resize(1100, 600);
    windows.back()->showMaximized();
    QApplication::processEvents();
    app.MainWindow()->grab().save(
        QDir(QStringLiteral(VARDEL_BIN_DIR)).filePath(QStringLiteral("monitor-in-main-window.png")));
    // The views go with the main window, so the monitor and windows pointers must not be used
    // after this.
    app.DestroyMainWindow();
}
