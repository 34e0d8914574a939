/*
 * Ties the song document, the MIDI ports, the playback engine and the main window together.
 * InitMainWindow has to run before InitInstance, which opens the ports and loads the modules
 * before it shows the first views. Input, output and engine are rebuilt in a fixed order, because
 * the engine and the input routing hold plain pointers to the ports. Commands run through one
 * static table that also decides whether they are available. Edits come back as notifications that
 * mark the song modified, refresh the engine and update the caption, while position and tempo are
 * read from the engine through PlayerView.
 */
#include "app/TVardelApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>

#include "app/AppMessageFilter.h"
#include "app/AutosaveController.h"
#include "app/DataManDispatcher.h"
#include "app/GuiGuard.h"
#include "app/QtMessageTarget.h"
#include "app/QtUserInterface.h"
#include "app/TMainFrame.h"
#include "app/TOpeningDialog.h"
#include "app/UserInterface.h"
#include "app/WindowTitle.h"
#include "base/AutoLock.h"
#include "base/Paths.h"
#include "base/TextCodec.h"
#include "base/VardelError.h"
#include "config/MainFrameRect.h"
#include "config/SettingsStore.h"
#include "dialogs/TAboutDialog.h"
#include "app/THelpWindow.h"
#include "dialogs/TMIDIOUTDialog.h"
#include "dialogs/TMonitorDialog.h"
#include "dialogs/TPropertySheet.h"
#include "dialogs/TSetupSheet.h"
#include "midi/DeviceFailureReporter.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/MidiIn2.h"
#include "midi/MidiPorts.h"
#include "midi/Player.h"
#include "midi/PlayerView.h"
#include "qtsettings/InterfaceLanguage.h"
#include "resources/CommandIds.h"

namespace {
// Device failures shown as a message box with an OK button.
class MessageBoxReporter : public DeviceFailureReporter {
public:
    explicit MessageBoxReporter(UserInterface& ui) : ui(ui) {}
    void ReportDeviceFailure(const std::string& text) override
    {
        ui.Message(text, DefaultMessageCaption, MessageButtons::Ok);
    }

private:
    // Only a reference is kept, so the reporter must not outlive the interface it was built with.
    UserInterface& ui;
};
} // namespace

TVardelApplication::TVardelApplication(SettingsStore& store, UserInterface& ui) : store(store), ui(ui)
{
    // The stored settings are not loaded yet, so this uses the initial DefaultModule.
    document.song.NewSong(static_cast<uint8_t>(settings.DefaultModule));
    // Edits and undo steps share one path: both go out as broadcasts, so a change is announced
    // alike whether it was made, undone or redone.
    auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
    document.edit.SetNotify(tell);
    document.undo.SetNotify(tell);
    // What the user-interface thread's guard catches is shown as a message box.
    GuiGuard::SetReporter(
        [&ui](const std::string& text) { ui.Message(text, DefaultMessageCaption, MessageButtons::Ok); });
}

TVardelApplication::~TVardelApplication()
{
    // A clean end: the autosave goes first, while the main window still exists.
    autosave.reset();
    // The filter is null when InitMainWindow never ran. Otherwise it leaves the event chain before
    // the window it serves goes.
    if (messageFilter)
        qApp->removeEventFilter(messageFilter.get());
    DestroyMainWindow();
    // The handler captured this, so it must be gone before the object is. It stays until the
    // window is down: a notification during the teardown still finds HandleNotification, which
    // tests player, autosave and frame for null.
    DispatcherRegistry::Instance().SetApplicationHandler(nullptr);
    GuiGuard::SetReporter(nullptr);
}

// Also works on a partly built application, since each pointer is either tested or reset, and
// resetting a null one does nothing.
void TVardelApplication::DestroyMainWindow()
{
    // The engine and the input post to the main window from their threads: they
    // go first, then the output, then the window.
    RecordingPortsClosing();
    if (player)
        player->Pause();
    // The routing holds plain pointers to both ports, so it is emptied before they are destroyed.
    inputRouting.SetPorts(nullptr, nullptr);
    inputRouting.SetInputWindow(nullptr);
    player.reset();
    midiOut.reset();
    midiIn.reset();
    // The frame writes "MainFrame" while it is destroyed, so the store must still be alive.
    mainWindowTarget.reset();
    // The opening dialog is a child of the frame and is deleted with it, so here its pointer is
    // only dropped. The recording dialog's pointer is dropped in the same way, without a delete.
    openingDialog = nullptr;
    recordingDialog = nullptr;
    mainFrame.reset();
}

// Builds the window in a fixed order: the frame first, then the message target that wraps it, then
// the stored settings, and last the steps that depend on those settings. Ports and engine do not
// exist until InitInstance.
void TVardelApplication::InitMainWindow()
{
    document.modified = false;
    document.untitled = true;
    inputRouting.SetInputWindow(nullptr);
    inputRouting.SetSong(&document.song);
    thruTrack = -1;
    DispatcherRegistry::Instance().SetApplicationHandler(
        [this](int code, int a, int b) { HandleNotification(code, a, b); });

    document.song.NewSong(static_cast<uint8_t>(settings.DefaultModule));
    mainFrame = std::make_unique<TMainFrame>(*this);
    mainWindowTarget = std::make_unique<QtMessageTarget>(mainFrame.get());
    settings.LoadSettings(store, Config::DefaultIniPath());
    // The song above was made before the settings were loaded, so the stored default module is
    // handed to it here.
    document.song.SetDefaultModule(static_cast<uint8_t>(settings.DefaultModule));
    mainFrame->RestoreFrameRect();
    // Has to follow LoadSettings, which fills the history these items are built from.
    mainFrame->RebuildHistoryItems();
    messageFilter = std::make_unique<AppMessageFilter>(*this);
    qApp->installEventFilter(messageFilter.get());
}

// Returns false only when the opening steps fail. No view is open and no autosave is running at
// that point.
bool TVardelApplication::InitInstance(const std::vector<std::string>& arguments)
{
    if (!RunOpeningSteps())
        return false;
    document.undo.Clear();
    NewSong();
    // A command without a registered view is passed over without a message, since OpenView then
    // just returns null.
    OpenView(Cmd::ViewTrackWindow, 1);
    OpenView(Cmd::ViewTrackList, 0);
    autosave
        = std::make_unique<AutosaveController>(*this, autosaveDisabled ? std::string() : AutosaveFolder::DefaultPath());
    autosave->SetMinutes(settings.AutosaveMinutes);
    // A song taken back from an autosave is not replaced by the named file.
    const bool recovered = autosave->OfferRecovery();
    // Exactly one argument is taken as a song path. With none, or with two or more, the new song
    // stays.
    if (arguments.size() == 1 && !recovered)
        OpenFile(arguments.front(), document.song, false);
    mainFrame->setAcceptDrops(true);
    return true;
}

// Opens the ports and loads the modules, announcing each step before it runs. The port steps give
// back no result, so a device that fails to open does not stop the start. Only a VardelError from
// the plugin manager makes this return false, and the dialog's closing timer has then not been
// started.
bool TVardelApplication::RunOpeningSteps()
{
    openingDialog = new TOpeningDialog(mainFrame.get());
    openingDialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself when its timer closes it, so this clears the plain pointer at that
    // moment. With the frame as context, the connection ends with the frame.
    QObject::connect(openingDialog, &QObject::destroyed, mainFrame.get(), [this] { openingDialog = nullptr; });
    openingDialog->show();
    QtUserInterface overDialog(openingDialog);
    // Start-up messages appear over the opening dialog, but only if the application's interface is
    // the Qt one. Any other implementation keeps getting them itself.
    UserInterface& messages = dynamic_cast<QtUserInterface*>(&ui) ? static_cast<UserInterface&>(overDialog) : ui;
    openingDialog->Announce(QCoreApplication::translate("TOpeningDialog", "Initializing MIDI IN ports"));
    // On a first start there is no output yet, so the routing gets a null one here. UseMidiOut
    // sets both ports once the output is open.
    OpenMidiIn(messages);
    openingDialog->Announce(QCoreApplication::translate("TOpeningDialog", "Initializing MIDI Out ports"));
    OpenMidiOut(messages);
    openingDialog->Announce(QCoreApplication::translate("TOpeningDialog", "Loading Virtual control change table"));
    ReloadModules();
    openingDialog->Announce(QCoreApplication::translate("TOpeningDialog", "Loading Plugin Modules..."));
    try {
        pluginManager = std::make_unique<PluginManager>(Paths::ExecutableDir());
    } catch (const VardelError& error) {
        messages.Message(InterfaceLanguage::TranslatedError(error), DefaultMessageCaption, MessageButtons::Ok);
        return false;
    }
    openingDialog->Complete();
    if (mainFrame->isVisible())
        mainFrame->activateWindow();
    return true;
}

MessageTarget* TVardelApplication::MainWindowTarget() const { return mainWindowTarget.get(); }

// Must be called while the old ports and engine still exist, so that the recording dialog's hook
// runs before they are destroyed. Without a dialog or a hook it does nothing.
void TVardelApplication::RecordingPortsClosing()
{
    if (recordingDialog && recordingHooks.portsClosing)
        recordingHooks.portsClosing(recordingDialog);
}

// Replaces the input while the output stays attached to the routing. The old input is detached
// first, then destroyed, and only then is the new one opened, because a port that allows a single
// user could not be opened again while the old object held it.
void TVardelApplication::OpenMidiIn(UserInterface& messages)
{
    RecordingPortsClosing();
    inputRouting.SetPorts(midiOut.get(), nullptr);
    midiIn.reset();
    MidiInOptions options;
    options.api = settings.MidiApi;
    options.device = MidiDeviceChoice {settings.inport, settings.inportName};
    MessageBoxReporter reporter(messages);
    midiIn = MidiPorts::OpenMidiIn(mainWindowTarget.get(), options, settings.inch, &reporter);
    // A failed open still yields an object, with IsOpen false. The stored name is left alone in
    // that case, so a device missing for one session is not forgotten.
    if (midiIn->IsOpen())
        settings.inportName = midiIn->DeviceName();
    inputRouting.SetEchoBack(settings.inthru);
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
}

// Replaces the output and, with it, the engine. The reporter below lives only for this call, which
// is enough because UseMidiOut gives the output another one before it ends.
void TVardelApplication::OpenMidiOut(UserInterface& messages)
{
    // The engine goes first, and the input's echo leaves the old output before it is destroyed.
    RecordingPortsClosing();
    player.reset();
    inputRouting.SetPorts(nullptr, midiIn.get());
    midiOut.reset();
    MidiOutOptions options;
    options.api = settings.MidiApi;
    for (int port = 0; port < 4; ++port)
        options.ports.push_back(MidiDeviceChoice {settings.PortDevice(port), settings.PortName(port)});
    options.synth.soundFont = settings.SoundFontPath();
    options.synth.audioDriver = settings.AudioDriver;
    MessageBoxReporter reporter(messages);
    auto opened = MidiPorts::OpenMidiOut(options, &reporter);
    // Names are kept beside the numbers so the next start finds a device that moved.
    for (int port = 0; port < 4; ++port) {
        // PortName gives access to the stored setting itself, so this assignment changes it. Ports
        // that did not open keep their old name.
        if (opened->IsOpen(port))
            settings.PortName(port) = opened->DeviceName(port);
    }
    UseMidiOut(std::move(opened));
}

// Takes over an output, which must not be null, and builds a new engine on it. The engine holds a
// plain pointer to the output and so has to go before the old one is replaced. After OpenMidiOut
// the first two steps find nothing left to do, which is harmless.
void TVardelApplication::UseMidiOut(std::unique_ptr<MIDIOut> output)
{
    player.reset();
    inputRouting.SetPorts(nullptr, midiIn.get());
    midiOut = std::move(output);
    // From here on failures are noted in dropNotice and shown later by ShowOutputDrops.
    midiOut->SetFailureReporter(&dropNotice);
    NewPlayer();
    inputRouting.SetEchoBack(settings.inthru);
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
    // Sets the current choice again, so that it survives the change of output.
    SetThruTrack(thruTrack);
}

// Messages can be dropped on the engine's thread, where Qt allows no message box. The failure is
// therefore only noted there and shown here, with one box per call at the most.
void TVardelApplication::ShowOutputDrops()
{
    if (dropNotice.Take())
        ui.Message(DeviceMessages::MidiOutMessageDropped, DefaultMessageCaption, MessageButtons::Ok);
}

// Needs mainWindowTarget and midiOut in place, since the engine keeps plain pointers to them.
// Position and speed of an earlier engine are not carried over.
void TVardelApplication::NewPlayer()
{
    Player::Application services;
    services.mainWindow = mainWindowTarget.get();
    services.modules = &moduleManager;
    services.settings = &settings;
    player = std::make_unique<Player>(services, midiOut.get());
    // The engine runs ahead of the sound by this latency, which is why a view has both a position
    // and a heardPosition.
    player->SetOutputLatency(midiOut ? midiOut->LatencyUs() : 0);
    player->SetSong(&document.song);
}

void TVardelApplication::SetThruTrack(int track)
{
    // Kept here as well as in the routing, so that UseMidiOut and HandleNotification can apply the
    // same track again.
    thruTrack = track;
    inputRouting.SetThruTrack(track);
}

void TVardelApplication::ReloadModules()
{
    {
        // The engine looks modules up on the timer thread, inside each call that
        // holds the song lock; holding it here keeps it off the tables while they
        // are replaced.
        AutoLock lock(document.song);
        // The engine points to this same manager, so it needs no rebuilding after a reload.
        moduleManager.LoadModules(Paths::ExecutableDir());
    }
    // The block above has ended the lock, so receivers run without holding it.
    Broadcast(Notification::ModulesReloaded, 0, 0);
}

// Reopens both ports from the current settings, which is also the way back after ReleaseMidiPorts.
// OpenMidiOut builds a new engine, so playback does not go on by itself afterwards.
void TVardelApplication::ReinitMidiPorts()
{
    if (player)
        player->Pause();
    OpenMidiIn(ui);
    OpenMidiOut(ui);
}

void TVardelApplication::ReleaseMidiPorts()
{
    RecordingPortsClosing();
    if (player)
        player->Pause();
    player.reset();
    inputRouting.SetPorts(nullptr, nullptr);
    midiOut.reset();
    midiIn.reset();
    // An input without a device, never started, and an output without ports:
    // nothing reaches or leaves any device until the ports are reopened.
    MidiInOptions none;
    none.device = MidiDeviceChoice {-1, {}};
    midiIn = std::make_unique<MidiIn2>(mainWindowTarget.get(), none);
    midiOut = std::make_unique<MIDIOut>();
    midiOut->SetFailureReporter(&dropNotice);
    // An engine is built even now: the transport commands are available only while player is not
    // null.
    NewPlayer();
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
}

void TVardelApplication::RegisterView(int command, const QString& title, ViewFactory factory)
{
    // Registering a command a second time replaces its view. From here on the withView test finds
    // the command, which makes it available.
    views[command] = View {title, std::move(factory)};
}

// Does not look for a view that is already open: running the command twice asks the factory twice.
// Returns null when the command is not registered, the frame is missing or the factory makes
// nothing.
QWidget* TVardelApplication::OpenView(int command, int track)
{
    auto it = views.find(command);
    if (it == views.end() || !mainFrame)
        return nullptr;
    QWidget* view = it->second.factory(track);
    if (!view)
        return nullptr;
    mainFrame->AddChild(view, it->second.title.isEmpty() ? view->windowTitle() : it->second.title);
    return view;
}

bool TVardelApplication::ShowRealtimeRecording(int track)
{
    if (!recordingHooks.create || !mainFrame)
        return false;
    // Unlike the views, this dialog is created once and then reused. Later calls only give it the
    // new track and bring it to the front.
    if (!recordingDialog)
        recordingDialog = recordingHooks.create(mainFrame.get());
    if (!recordingDialog)
        return false;
    if (recordingHooks.setRecordTrack)
        recordingHooks.setRecordTrack(recordingDialog, track);
    recordingDialog->show();
    recordingDialog->raise();
    return true;
}

// The song header holds its title in code page 932, so it is converted to UTF-8 before it joins
// the other parts of the caption.
std::string TVardelApplication::TitleText() const
{
    return BuildWindowTitle(
        document.untitled, document.filePath, TextCodec::Cp932ToUtf8(document.song.header.Title()), document.modified);
}

void TVardelApplication::UpdateTitle()
{
    if (mainFrame)
        mainFrame->SetTitle(QString::fromStdString(TitleText()));
}

// Receives the broadcasts on behalf of the application. It broadcasts in turn, so it can be
// entered again before the first call has ended.
void TVardelApplication::HandleNotification(int code, int a, int b)
{
    if (Notification::IsContentChange(code)) {
        document.modified = true;
        if (autosave)
            autosave->SongChanged();
        // A change that undo or redo did not make leaves nothing to redo onto.
        if (!document.undo.Restoring())
            document.undo.ClearRedo();
        if (player)
            player->Refresh();
        // The change may have touched the properties of the thru track, so the routing is given
        // the track again.
        SetThruTrack(thruTrack);
        UpdateTitle();
        // The marks of a one-track selection no longer match the changed events.
        if (document.edit.DropTrackSelection())
            Broadcast(Notification::Selection, -1, 0);
    }
    // IdleAction sends PlayPosition while playback is stopped, too. The Playing test keeps those
    // from turning into FollowPlay.
    if (code == Notification::PlayPosition && Playing())
        Broadcast(Notification::FollowPlay, a, b);
    // A change of track properties (port, channel, shifts) stops and rewinds.
    if (code == Notification::TrackHeader && player) {
        player->Pause();
        player->Restart(true);
    }
}

// The application's commands: what each runs, whether the application takes it
// now (the transport needs an engine, a view command a registered view) and its
// enabling. Menus, accelerators and tool bars take the texts from CommandTable.
const std::vector<TVardelApplication::AppCommand>& TVardelApplication::Commands()
{
    using App = TVardelApplication;
    // Both tests take the application as a parameter and capture nothing, because the static table
    // is built once and must not be tied to one object.
    const auto withEngine = [](const App& app, int) { return app.player != nullptr; };
    const auto withView = [](const App& app, int id) { return app.views.count(id) != 0; };
    // A row holds the first and last id, the action, the availability test and the enabling hook.
    // The last two may be left out or null: the command is then taken at any time, or keeps the
    // enabling it was given. Undo uses a null test with a hook, so it stays handled but can be
    // greyed. For history ids, which start at 20000, id 20003 runs OpenHistory(3).
    static const std::vector<AppCommand> table = {
        {Cmd::HistoryFirst, Cmd::HistoryLast, [](App& app, int id) { app.OpenHistory(id - Cmd::HistoryFirst); }},
        {Cmd::FileNew, Cmd::FileNew,
            [](App& app, int) {
                if (app.AsksFirst())
                    app.NewSong();
            }},
        {Cmd::FileOpen, Cmd::FileOpen, [](App& app, int) { app.OpenCommand(); }},
        {Cmd::FileSave, Cmd::FileSave, [](App& app, int) { app.SaveSong(); }},
        {Cmd::FileSaveAs, Cmd::FileSaveAs, [](App& app, int) { app.SaveSongAs(); }},
        {Cmd::FileImportSmf, Cmd::FileImportSmf, [](App& app, int) { app.ImportSmf(); }},
        {Cmd::FileExportSmf, Cmd::FileExportSmf, [](App& app, int) { app.ExportSmf(); }},
        {Cmd::FileExportWrd, Cmd::FileExportWrd, [](App& app, int) { app.ExportWrd(); }},
        {Cmd::FileAddTracks, Cmd::FileAddTracks, [](App& app, int) { app.AddTracks(); }},
        {Cmd::FileInfo, Cmd::FileInfo, [](App& app, int) { app.SongProperties(); }},
        {Cmd::Conductor, Cmd::Conductor, [](App& app, int) { app.ConductorCommand(); }},
        {Cmd::Undo, Cmd::Undo, [](App& app, int) { app.document.undo.Undo(); }, nullptr,
            [](App& app, CommandEnabler& enabler) { enabler.Enable(app.document.undo.CanUndo()); }},
        {Cmd::Redo, Cmd::Redo, [](App& app, int) { app.document.undo.Redo(); }, nullptr,
            [](App& app, CommandEnabler& enabler) { enabler.Enable(app.document.undo.CanRedo()); }},
        {Cmd::Exit, Cmd::Exit, [](App& app, int) { app.ExitCommand(); }},
        {Cmd::Setup, Cmd::Setup, [](App& app, int) { app.SetupCommand(); }},
        {Cmd::ReloadModules, Cmd::ReloadModules, [](App& app, int) { app.ReloadModules(); }},
        {Cmd::ReleaseMidiPorts, Cmd::ReleaseMidiPorts, [](App& app, int) { app.ReleaseMidiPorts(); }},
        {Cmd::ReinitMidiPorts, Cmd::ReinitMidiPorts, [](App& app, int) { app.ReinitMidiPorts(); }},
        {Cmd::About, Cmd::About,
            [](App& app, int) {
                TAboutDialog about(app.mainFrame.get());
                about.exec();
            }},
        {Cmd::Help, Cmd::Help,
            [](App& app, int) {
                // An empty result means the manual was shown. Otherwise it is the text to tell the
                // user.
                if (const QString missing = ShowManual(app.mainFrame.get()); !missing.isEmpty())
                    app.ui.Message(missing.toStdString(), DefaultMessageCaption, MessageButtons::Ok);
            }},
        // Menu entries without a function of their own: taken, so they stay enabled.
        {Cmd::SetupNone2002, Cmd::SetupNone2002, [](App&, int) {}},
        {Cmd::SetupNone2003, Cmd::SetupNone2003, [](App&, int) {}},
        {Cmd::PlayNone5005, Cmd::PlayNone5005, [](App&, int) {}},
        {Cmd::ViewNone6004, Cmd::ViewNone6004, [](App&, int) {}},
        {Cmd::PlayStop, Cmd::PlayStop, [](App& app, int) { app.TogglePlayback(); }, withEngine,
            [](App& app, CommandEnabler& enabler) { enabler.SetCheck(app.player->TimerRunning()); }},
        {Cmd::PlayToggle, Cmd::PlayToggle, [](App& app, int) { app.TogglePlayback(); }, withEngine},
        {Cmd::Rewind, Cmd::Rewind, [](App& app, int) { app.player->PlayAtHS(0, 0); }, withEngine},
        {Cmd::MeasureStart, Cmd::MeasureStart, [](App& app, int) { app.LocateMeasure(app.EnginePosition().measure); },
            withEngine},
        {Cmd::MeasurePrevious, Cmd::MeasurePrevious,
            [](App& app, int) { app.LocateMeasure(app.EnginePosition().measure - 1); }, withEngine},
        {Cmd::MeasureNext, Cmd::MeasureNext, [](App& app, int) { app.LocateMeasure(app.EnginePosition().measure + 1); },
            withEngine},
        {Cmd::PlayFromTop, Cmd::PlayFromTop,
            [](App& app, int) {
                // Pause halts a running engine before it is rewound, and Resume then starts it
                // whether or not it was playing before.
                app.player->Pause();
                app.player->Restart(false);
                app.player->Resume();
            },
            withEngine},
        {Cmd::PlayResume, Cmd::PlayResume, [](App& app, int) { app.player->Resume(); }, withEngine},
        {Cmd::PlayPause, Cmd::PlayPause, [](App& app, int) { app.player->Pause(); }, withEngine},
        {Cmd::PlayLoop, Cmd::PlayLoop,
            [](App& app, int) {
                // The range is taken from the selection at the moment the command runs, so later
                // changes to the selection do not move a loop already set.
                app.player->SetLoopRange(app.document.edit.Selection().from, app.document.edit.Selection().to);
                app.player->PlayLoop();
            },
            withEngine,
            [](App& app, CommandEnabler& enabler) {
                // Needs a selection on one track, since a negative track names none. Without it
                // the command is greyed but still counts as handled.
                const EditSelection& selection = app.document.edit.Selection();
                enabler.Enable(selection.active && selection.track >= 0);
            }},
        {Cmd::ViewTrackManager, Cmd::ViewTrackManager, [](App& app, int id) { app.OpenView(id); }, withView},
        {Cmd::ViewMonitor, Cmd::ViewMonitor, [](App& app, int id) { app.OpenView(id); }, withView},
        {Cmd::ViewTrackWindow, Cmd::ViewTrackWindow, [](App& app, int id) { app.OpenView(id, 1); }, withView},
        {Cmd::ViewTrackList, Cmd::ViewTrackList, [](App& app, int id) { app.OpenView(id, 0); }, withView},
    };
    return table;
}

// The first row whose range holds the id decides: if its test refuses, the result is null and no
// later row is tried. Actions and hooks behind withEngine may use player without a test of their
// own, because they are reached only through here.
const TVardelApplication::AppCommand* TVardelApplication::FindCommand(int id) const
{
    for (const AppCommand& command : Commands())
        if (id >= command.first && id <= command.last)
            return command.available && !command.available(*this, id) ? nullptr : &command;
    return nullptr;
}

bool TVardelApplication::HandlesCommand(int id) const { return FindCommand(id) != nullptr; }

void TVardelApplication::EnableCommand(int id, CommandEnabler& enabler)
{
    if (const AppCommand* command = FindCommand(id); command && command->enable)
        command->enable(*this, enabler);
}

// Runs the action without asking the enabling hook, so a caller that cares about greyed commands
// has to check first. A VardelError becomes a message box, and other exceptions pass on to the
// caller.
void TVardelApplication::DoCommand(int id)
{
    const AppCommand* command = FindCommand(id);
    if (!command)
        return;
    try {
        command->run(*this, id);
    } catch (const VardelError& error) {
        ui.Message(InterfaceLanguage::TranslatedError(error), DefaultMessageCaption, MessageButtons::Ok);
    }
}

void TVardelApplication::ExitCommand()
{
    // Closing the main window asks first while the song has unsaved changes
    // (CanClose): quitting without the question would lose the user's work.
    // Settings are written on the way out as on every close.
    if (mainFrame)
        mainFrame->close();
    else
        QCoreApplication::quit();
}

void TVardelApplication::SetupCommand()
{
    TMIDIOUTDialog::Devices devices;
    devices.latencyUs = midiOut ? midiOut->LatencyUs() : 0;
    RtMidi::Api api = MidiDevices::ChooseApi(settings.MidiApi);
    for (const std::string& name : MidiDevices::OutputNames(api))
        devices.outputs << QString::fromStdString(name);
    for (const std::string& name : MidiDevices::InputNames(api))
        devices.inputs << QString::fromStdString(name);
    ModuleManager::ModuleList modules = moduleManager.FillModuleList(settings.DefaultModule);
    // Text and number are paired by index, so FillModuleList has to return its lines in the order
    // of Modules().
    for (size_t line = 0; line < modules.lines.size(); ++line)
        devices.modules.emplace_back(
            moduleManager.Modules()[line]->number, QString::fromStdString(TextCodec::Cp932ToUtf8(modules.lines[line])));
    QtUserInterface overFrame(mainFrame.get());
    // The callback reads the values the sheet has put into settings and reopens both ports with
    // them, input before output as at start-up. It refers to overFrame, which is declared before
    // the sheet and so outlives it.
    TSetupSheet sheet(settings, devices, [this, &overFrame] {
        document.song.SetDefaultModule(static_cast<uint8_t>(settings.DefaultModule));
        UserInterface& messages = dynamic_cast<QtUserInterface*>(&ui) ? static_cast<UserInterface&>(overFrame) : ui;
        OpenMidiIn(messages);
        OpenMidiOut(messages);
    });
    sheet.Exec(mainFrame.get());
    if (autosave)
        autosave->SetMinutes(settings.AutosaveMinutes);
    // Written however the sheet was closed.
    SaveSettings();
}

bool TVardelApplication::Playing() const { return player && player->Playing(); }

bool TVardelApplication::IsPlaying() const { return Playing(); }

void TVardelApplication::PlayPosition(int& measure, int& tick) const
{
    // The gadgets show what is heard (the engine runs the output's latency ahead).
    Position position;
    // Without an engine the default Position is reported.
    if (player) {
        PlayerView view;
        player->ReadView(view);
        position = view.heardPosition;
    }
    measure = position.measure;
    tick = position.tick;
}

// Gives 120 while there is no engine, so the tempo display still has a value.
int TVardelApplication::Tempo() const
{
    if (!player)
        return 120;
    PlayerView view;
    player->ReadView(view);
    return view.tempo;
}

// The engine's own position, which can be ahead of the heard one that PlayPosition gives. The
// measure commands count from this one.
Position TVardelApplication::EnginePosition() const
{
    if (!player)
        return Position();
    PlayerView view;
    player->ReadView(view);
    return view.position;
}

namespace {
// The index of the last event played on the track: next - 1, or 0 before the first.
int LastPlayed(const Player& player, int track)
{
    PlayerView view;
    player.ReadView(view);
    // The index is not checked here. OnPlayed calls this only for tracks from 0 to TrackSlots - 1.
    return view.tracks[static_cast<size_t>(track)].LastPlayed();
}
} // namespace

// Passes a played message on as a broadcast. A valid track goes out with its last played event,
// and a negative value goes out unchanged, so -2 stays -2. A track of TrackSlots or more, or any
// valid track without an engine, becomes -1.
void TVardelApplication::OnPlayed(intptr_t track)
{
    ShowOutputDrops();
    if (track >= 0 && track < Player::TrackSlots && player)
        Broadcast(Notification::Played, static_cast<int>(track), LastPlayed(*player, static_cast<int>(track)));
    else
        Broadcast(Notification::Played, track < 0 ? static_cast<int>(track) : -1, 0);
}

void TVardelApplication::IdleAction(int count)
{
    ShowOutputDrops();
    // Dropped messages are looked for on every pass, but the rest runs only on pass 0 and while
    // playback is stopped.
    if (count != 0 || !player || Playing())
        return;
    PlayerView view;
    player->ReadView(view);
    for (int track = 0; track < Player::TrackSlots; ++track) {
        // Only tracks marked as changed are announced, so an idle pass with nothing new sends no
        // Played at all.
        if (player->TakeChanged(track))
            Broadcast(Notification::Played, track, view.tracks[static_cast<size_t>(track)].LastPlayed());
    }
    Broadcast(Notification::PlayPosition, view.position.measure, view.position.tick);
}

void TVardelApplication::TogglePlayback()
{
    if (!player)
        return;
    // Tests TimerRunning, as the check mark of PlayStop does, so the mark and the action agree.
    if (player->TimerRunning())
        player->Pause();
    else
        player->Resume();
}

void TVardelApplication::LocateMeasure(int measure)
{
    // Keeps the target from going below the first measure: MeasurePrevious in measure 0 asks for
    // -1 and lands on 0.
    if (player)
        player->PlayAtHS(std::max(measure, 0), 0);
}

void TVardelApplication::ProcessAppKey(AppKey key, int modifiers, bool down, QWidget* target)
{
    if (!player)
        return;
    // These are bits of modifiers, compared for equality below, so an extra key rules a shortcut
    // out: Ctrl+F9 arrives as 2 and does not toggle playback.
    constexpr int shift = 1, ctrl = 2;
    if (down) {
        if (key == AppKey::F9 && modifiers == 0) {
            TogglePlayback();
        } else if (key == AppKey::F11 && modifiers == shift) {
            player->PlayAtHS(0, 0);
            player->Restart(true);
        } else if (key == AppKey::F12 && modifiers == 0) {
            player->SetSpeed(4);
        } else if (key == AppKey::A && modifiers == ctrl && mainFrame) {
            // Posted along the route of the window the key was meant for, so that window gets the
            // first chance to handle it. Without a target the route starts at the frame.
            mainFrame->PostCommand(Cmd::SelectAll, target ? target : mainFrame.get());
        }
    } else if (key == AppKey::F12) {
        // The modifiers are ignored on release. Otherwise pressing Shift while F12 is held would
        // leave the speed at 4.
        player->SetSpeed(1);
    }
}

// Port and channel come from the engine's view of the track, so the preview needs an engine as
// well as an output. The range test protects the index into view.tracks.
void TVardelApplication::PreviewNoteOn(int track, int note)
{
    if (!player || !midiOut || track < 0 || track >= Player::TrackSlots)
        return;
    PlayerView view;
    player->ReadView(view);
    const PlayerView::Track& state = view.tracks[static_cast<size_t>(track)];
    preview.Play(*midiOut, track, state.port, state.channel, note);
}

// Needs no engine, so a sounding note can be ended without one. Stop is not told which note it is,
// so preview has to remember it.
void TVardelApplication::PreviewNoteOff()
{
    if (midiOut)
        preview.Stop(*midiOut);
}

std::vector<std::string> TVardelApplication::HistoryEntries() const
{
    return std::vector<std::string>(settings.History.begin(), settings.History.end());
}

// The settings go into the store first, and Flush then writes the store out.
void TVardelApplication::SaveSettings()
{
    settings.SaveSettings(store);
    store.Flush();
}

// The four values are left, top, width and height, not two corners. When nothing is stored, rect
// is left untouched and the result is false.
bool TVardelApplication::ReadFrameRect(int32_t rect[4])
{
    std::optional<MainFrameRect> stored = MainFrameRect::Read(store);
    if (!stored)
        return false;
    rect[0] = stored->left;
    rect[1] = stored->top;
    rect[2] = stored->width;
    rect[3] = stored->height;
    return true;
}

// Takes the values in the order ReadFrameRect returns them. The flush is done here because the
// frame can call this while it is being destroyed, with no later save to rely on.
void TVardelApplication::WriteFrameRect(const int32_t rect[4])
{
    MainFrameRect {rect[0], rect[1], rect[2], rect[3]}.Write(store);
    store.Flush();
}
