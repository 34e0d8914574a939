/*
 * Starts the application object against a test store and a recording user interface, and checks
 * what start-up leaves behind. The main window is made first, then InitInstance sets up the MIDI
 * ports, the document, the opening dialog and the views, and opens a file argument. Settings such
 * as port numbers and the frame rectangle are written to the store beforehand, because start-up
 * reads them. Later tests release and reopen the ports and destroy the window to see what is kept
 * or written back.
 */
#include "ApplicationFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/TMainFrame.h"
#include "app/TOpeningDialog.h"
#include "config/MainFrameRect.h"
#include "midi/MIDIOut.h"
#include "midi/MidiIn2.h"
#include "midi/Player.h"
#include "resources/CommandIds.h"

namespace {
const std::string midiInFailed = "MIDI INデバイスがオープンできません。";
const std::string midiOutFailed = "MIDI OUTデバイスのオープンに失敗しました。";
// Compared as a whole list, so a missing, extra or reordered step fails. The same steps are
// expected when a device cannot be opened.
const QStringList openingSteps = {"Initializing MIDI IN ports", "Initializing MIDI Out ports",
    "Loading Virtual control change table", "Loading Plugin Modules...", "Complete."};
} // namespace

// Calls the two start-up stages by hand to look at the title between them: the bare program name
// first, the untitled document's caption after InitInstance.
TEST_F(ApplicationTest, StartsInOrderWithoutDevices)
{
    app = std::make_unique<TVardelApplication>(store, ui);
    app->InitMainWindow();
    EXPECT_EQ(app->MainWindow()->windowTitle(), QStringLiteral("Vardel"));
    ASSERT_TRUE(app->InitInstance({}));
    ASSERT_NE(app->OpeningDialog(), nullptr);
    EXPECT_EQ(app->OpeningDialog()->Steps(), openingSteps);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_NE(app->Engine(), nullptr);
    EXPECT_EQ(app->Engine()->Song(), &app->document.song);
    EXPECT_EQ(app->document.song.TrackCount(), 18);
    EXPECT_FALSE(app->document.modified);
    EXPECT_TRUE(app->document.untitled);
    EXPECT_EQ(app->MainWindow()->windowTitle(), QStringLiteral("新規ファイル [Untitled] - Vardel <新規> "));
    EXPECT_TRUE(app->MainWindow()->acceptDrops());
    EXPECT_FALSE(app->document.undo.CanUndo());
}

// Port 57 stands for a device that is not there. In the first two rows the other port has a value
// that draws no message (-1 for input, -2 for output), so one message is expected; the last row
// expects both, input first.
TEST_F(ApplicationTest, MissingDevicesAreReportedOnceEachAndStartUpGoesOn)
{
    struct Case {
        const char* name;
        int inport;
        int portA;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"input missing", 57, -2, {midiInFailed}},
        {"output missing", -1, 57, {midiOutFailed}},
        {"both missing", 57, 57, {midiInFailed, midiOutFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.WriteNumber("inport", c.inport);
        store.WriteNumber("PORTA", c.portA);
        // The ui object outlives each application, so the messages of the previous row would
        // otherwise be counted again.
        ui.messages.clear();
        app = std::make_unique<TVardelApplication>(store, ui);
        app->InitMainWindow();
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_EQ(ui.Texts(), c.messages);
        EXPECT_EQ(app->OpeningDialog()->Steps(), openingSteps);
        ASSERT_NE(app->Engine(), nullptr);
        // Ends the old application before the next row. Assigning over it would construct the new
        // one while the old one still lives.
        app.reset();
    }
}

// The opening dialog shows for a while after start-up; the keyboard belongs
// to the main window meanwhile.
TEST_F(ApplicationTest, OpeningDialogLeavesTheKeyboardToTheMainWindow)
{
    app = std::make_unique<TVardelApplication>(store, ui);
    app->InitMainWindow();
    app->MainWindow()->show();
    ASSERT_TRUE(app->InitInstance({}));
    ProcessFor(50);
    ASSERT_NE(app->OpeningDialog(), nullptr);
    EXPECT_TRUE(app->OpeningDialog()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), app->MainWindow());
    EXPECT_FALSE(app->OpeningDialog()->isActiveWindow());
}

TEST_F(ApplicationTest, OpeningDialogClosesItselfLater)
{
    Start();
    // A QPointer becomes null when the dialog is deleted, so the check after the delay is valid
    // whether the dialog was deleted or only hidden.
    QPointer<TOpeningDialog> opening = app->OpeningDialog();
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->isVisible());
    EXPECT_EQ(opening->StatusText(), QStringLiteral("Complete."));
    ProcessFor(TOpeningDialog::CloseDelayMs + 300);
    EXPECT_TRUE(!opening || !opening->isVisible());
}

// The view factories record when they are called. The track window's entry includes History[0],
// which is still empty at that moment and holds the path afterwards, so the file was opened after
// the view was made.
TEST_F(ApplicationTest, ExactlyOneArgumentIsOpenedAfterTheViews)
{
    std::string song = Path("start.mid");
    WriteFile(song, SmfBytes());
    std::vector<std::string> order;
    app = std::make_unique<TVardelApplication>(store, ui);
    app->InitMainWindow();
    app->RegisterView(Cmd::ViewTrackWindow, QStringLiteral("Track Window"), [&](int track) {
        order.push_back("track window " + std::to_string(track) + " history=" + app->settings.History[0]);
        return new QWidget;
    });
    app->RegisterView(Cmd::ViewTrackList, QStringLiteral("Track List"), [&](int track) {
        order.push_back("track list " + std::to_string(track));
        return new QWidget;
    });
    ASSERT_TRUE(app->InitInstance({song}));
    EXPECT_EQ(order, (std::vector<std::string> {"track window 1 history=", "track list 0"}));
    EXPECT_EQ(app->settings.History[0], song);
    EXPECT_EQ(app->MainWindow()->Client()->subWindowList().size(), 2);
    app.reset();

    app = std::make_unique<TVardelApplication>(store, ui);
    app->InitMainWindow();
    // With two arguments neither is opened: the document keeps no path and has the 18 tracks of a
    // fresh one.
    ASSERT_TRUE(app->InitInstance({song, song}));
    EXPECT_TRUE(app->document.filePath.empty());
    EXPECT_EQ(app->document.song.TrackCount(), 18);
}

TEST_F(ApplicationTest, ReleasedPortsReachNoDeviceUntilReinitialized)
{
    Start();
    // Releasing closes the ports but leaves the input, output and engine objects in place, so
    // callers still get non-null pointers, and the engine still points at the document's song.
    app->ReleaseMidiPorts();
    ASSERT_NE(app->MidiOutput(), nullptr);
    for (int port = 0; port < 4; ++port)
        EXPECT_FALSE(app->MidiOutput()->IsOpen(port));
    ASSERT_NE(app->MidiInput(), nullptr);
    EXPECT_FALSE(app->MidiInput()->Started());
    ASSERT_NE(app->Engine(), nullptr);
    EXPECT_EQ(app->Engine()->Song(), &app->document.song);
    app->ReinitMidiPorts();
    ASSERT_NE(app->Engine(), nullptr);
    EXPECT_EQ(app->Engine()->Song(), &app->document.song);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApplicationTest, FrameRectIsRestoredFromTheStoreAndWrittenBack)
{
    // Written before Start, since the window takes its place from the store during start-up.
    MainFrameRect {30, 40, 700, 520}.Write(store);
    Start();
    EXPECT_EQ(app->MainWindow()->geometry(), QRect(30, 40, 700, 520));
    // Differs from the stored rectangle, so the values read back below can only come from the
    // write made when the window is destroyed.
    app->MainWindow()->setGeometry(15, 25, 640, 480);
    app->DestroyMainWindow();
    std::optional<MainFrameRect> written = MainFrameRect::Read(store);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->left, 15);
    EXPECT_EQ(written->width, 640);
    EXPECT_EQ(written->height, 480);
}
