#include "app/TVardelApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>

#include "app/AppMessageFilter.h"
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
#include "dialogs/TMIDIOUTDialog.h"
#include "dialogs/TMonitorDialog.h"
#include "dialogs/TPropertySheet.h"
#include "midi/DeviceFailureReporter.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/MidiIn2.h"
#include "midi/MidiPorts.h"
#include "midi/Player.h"
#include "midi/PlayerView.h"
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
    UserInterface& ui;
};
} // namespace

TVardelApplication::TVardelApplication(SettingsStore& store, UserInterface& ui) : store(store), ui(ui)
{
    document.song.NewSong(static_cast<uint8_t>(settings.DefaultModule));
    auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
    document.edit.SetNotify(tell);
    document.undo.SetNotify(tell);
    // What the user-interface thread's guard catches is shown as a message box.
    GuiGuard::SetReporter(
        [&ui](const std::string& text) { ui.Message(text, DefaultMessageCaption, MessageButtons::Ok); });
}

TVardelApplication::~TVardelApplication()
{
    if (messageFilter)
        qApp->removeEventFilter(messageFilter.get());
    DestroyMainWindow();
    DispatcherRegistry::Instance().SetApplicationHandler(nullptr);
    GuiGuard::SetReporter(nullptr);
}

void TVardelApplication::DestroyMainWindow()
{
    // The engine and the input post to the main window from their threads: they
    // go first, then the output, then the window.
    if (player)
        player->Pause();
    inputRouting.SetPorts(nullptr, nullptr);
    inputRouting.SetInputWindow(nullptr);
    player.reset();
    midiOut.reset();
    midiIn.reset();
    // The frame writes "MainFrame" while it is destroyed, so the store must still be alive.
    mainWindowTarget.reset();
    openingDialog = nullptr;
    recordingDialog = nullptr;
    mainFrame.reset();
}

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
    document.song.SetDefaultModule(static_cast<uint8_t>(settings.DefaultModule));
    mainFrame->RestoreFrameRect();
    mainFrame->RebuildHistoryItems();
    messageFilter = std::make_unique<AppMessageFilter>(*this);
    qApp->installEventFilter(messageFilter.get());
}

bool TVardelApplication::InitInstance(const std::vector<std::string>& arguments)
{
    previewNote = -1;
    if (!RunOpeningSteps())
        return false;
    document.undo.Clear();
    NewSong();
    OpenView(Cmd::ViewTrackWindow, 1);
    OpenView(Cmd::ViewTrackList, 0);
    if (arguments.size() == 1)
        OpenFile(arguments.front(), document.song, false);
    mainFrame->setAcceptDrops(true);
    return true;
}

bool TVardelApplication::RunOpeningSteps()
{
    openingDialog = new TOpeningDialog(mainFrame.get());
    openingDialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(openingDialog, &QObject::destroyed, mainFrame.get(), [this] { openingDialog = nullptr; });
    openingDialog->show();
    QtUserInterface overDialog(openingDialog);
    UserInterface& messages = dynamic_cast<QtUserInterface*>(&ui) ? static_cast<UserInterface&>(overDialog) : ui;
    openingDialog->Announce(QStringLiteral("Initializing MIDI IN ports"));
    OpenMidiIn(messages);
    openingDialog->Announce(QStringLiteral("Initializing MIDI Out ports"));
    OpenMidiOut(messages);
    openingDialog->Announce(QStringLiteral("Loading Virtual control change table"));
    ReloadModules();
    openingDialog->Announce(QStringLiteral("Loading Plugin Modules..."));
    try {
        pluginManager = std::make_unique<PluginManager>(Paths::ExecutableDir());
    } catch (const VardelError& error) {
        messages.Message(error.what(), DefaultMessageCaption, MessageButtons::Ok);
        return false;
    }
    openingDialog->Complete();
    return true;
}

MessageTarget* TVardelApplication::MainWindowTarget() const { return mainWindowTarget.get(); }

void TVardelApplication::OpenMidiIn(UserInterface& messages)
{
    inputRouting.SetPorts(midiOut.get(), nullptr);
    midiIn.reset();
    MidiInOptions options;
    options.api = settings.MidiApi;
    options.device = MidiDeviceChoice {settings.inport, settings.inportName};
    MessageBoxReporter reporter(messages);
    midiIn = MidiPorts::OpenMidiIn(mainWindowTarget.get(), options, settings.inch, &reporter);
    if (midiIn->IsOpen())
        settings.inportName = midiIn->DeviceName();
    inputRouting.SetEchoBack(settings.inthru);
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
}

void TVardelApplication::OpenMidiOut(UserInterface& messages)
{
    // The engine goes first, and the input's echo leaves the old output before it is destroyed.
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
    midiOut = MidiPorts::OpenMidiOut(options, &reporter);
    // Names are kept beside the numbers so the next start finds a device that moved.
    for (int port = 0; port < 4; ++port) {
        if (midiOut->IsOpen(port))
            settings.PortName(port) = midiOut->DeviceName(port);
    }
    NewPlayer();
    inputRouting.SetEchoBack(settings.inthru);
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
    SetThruTrack(thruTrack);
}

void TVardelApplication::NewPlayer()
{
    Player::Application services;
    services.mainWindow = mainWindowTarget.get();
    services.modules = &moduleManager;
    services.settings = &settings;
    player = std::make_unique<Player>(services, midiOut.get());
    player->SetSong(&document.song);
}

void TVardelApplication::SetThruTrack(int track)
{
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
        moduleManager.LoadModules(Paths::ExecutableDir());
    }
    Broadcast(Notification::ModulesReloaded, 0, 0);
}

void TVardelApplication::ReinitMidiPorts()
{
    if (player)
        player->Pause();
    OpenMidiIn(ui);
    OpenMidiOut(ui);
}

void TVardelApplication::ReleaseMidiPorts()
{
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
    NewPlayer();
    inputRouting.SetPorts(midiOut.get(), midiIn.get());
}

void TVardelApplication::RegisterView(int command, const QString& title, ViewFactory factory)
{
    views[command] = View {title, std::move(factory)};
}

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

std::string TVardelApplication::TitleText() const
{
    return BuildWindowTitle(
        document.untitled, document.filePath, TextCodec::Cp932ToUtf8(document.song.header.Title()), document.modified);
}

void TVardelApplication::UpdateTitle()
{
    if (mainFrame)
        mainFrame->setWindowTitle(QString::fromStdString(TitleText()));
}

void TVardelApplication::HandleNotification(int code, int a, int b)
{
    if (Notification::IsContentChange(code)) {
        document.modified = true;
        if (player)
            player->Refresh();
        SetThruTrack(thruTrack);
        UpdateTitle();
        // The marks of a one-track selection no longer match the changed events.
        if (document.edit.DropTrackSelection())
            Broadcast(Notification::Selection, -1, 0);
    }
    if (code == Notification::PlayPosition && Playing())
        Broadcast(Notification::FollowPlay, a, b);
    // A change of track properties (port, channel, shifts) stops and rewinds.
    if (code == Notification::TrackHeader && player) {
        player->Pause();
        player->Restart(true);
    }
}

bool TVardelApplication::HandlesCommand(int id) const
{
    if (id >= Cmd::HistoryFirst && id <= Cmd::HistoryLast)
        return true;
    switch (id) {
    case Cmd::FileNew:
    case Cmd::FileOpen:
    case Cmd::FileSave:
    case Cmd::FileSaveAs:
    case Cmd::FileImportSmf:
    case Cmd::FileExportSmf:
    case Cmd::FileExportWrd:
    case Cmd::FileAddTracks:
    case Cmd::FileInfo:
    case Cmd::Conductor:
    case Cmd::Undo:
    case Cmd::Exit:
    case Cmd::Setup:
    case Cmd::ReloadModules:
    case Cmd::ReleaseMidiPorts:
    case Cmd::ReinitMidiPorts:
    case Cmd::About:
    case Cmd::SetupNone2002:
    case Cmd::SetupNone2003:
    case Cmd::PlayNone5005:
    case Cmd::ViewNone6004:
        return true;
    case Cmd::PlayStop:
    case Cmd::PlayToggle:
    case Cmd::Rewind:
    case Cmd::MeasureStart:
    case Cmd::MeasurePrevious:
    case Cmd::MeasureNext:
    case Cmd::PlayFromTop:
    case Cmd::PlayResume:
    case Cmd::PlayPause:
    case Cmd::PlayLoop:
        return player != nullptr;
    case Cmd::ViewTrackManager:
    case Cmd::ViewTrackWindow:
    case Cmd::ViewMonitor:
    case Cmd::ViewTrackList:
        return views.count(id) != 0;
    default:
        return false;
    }
}

void TVardelApplication::EnableCommand(int id, CommandEnabler& enabler)
{
    if (id == Cmd::PlayStop && player)
        enabler.SetCheck(player->TimerRunning());
    if (id == Cmd::Undo)
        enabler.Enable(document.undo.CanUndo());
    if (id == Cmd::PlayLoop) {
        const EditSelection& selection = document.edit.Selection();
        enabler.Enable(selection.active && selection.track >= 0);
    }
}

void TVardelApplication::DoCommand(int id)
{
    try {
        if (id >= Cmd::HistoryFirst && id <= Cmd::HistoryLast) {
            OpenHistory(id - Cmd::HistoryFirst);
            return;
        }
        switch (id) {
        case Cmd::FileNew:
            if (AsksFirst())
                NewSong();
            break;
        case Cmd::FileOpen:
            OpenCommand();
            break;
        case Cmd::FileSave:
            SaveSong();
            break;
        case Cmd::FileSaveAs:
            SaveSongAs();
            break;
        case Cmd::FileImportSmf:
            ImportSmf();
            break;
        case Cmd::FileExportSmf:
            ExportSmf();
            break;
        case Cmd::FileExportWrd:
            ExportWrd();
            break;
        case Cmd::FileAddTracks:
            AddTracks();
            break;
        case Cmd::FileInfo:
            SongProperties();
            break;
        case Cmd::Conductor:
            ConductorCommand();
            break;
        case Cmd::Undo:
            document.undo.Undo();
            break;
        case Cmd::PlayLoop:
            player->SetLoopRange(document.edit.Selection().from, document.edit.Selection().to);
            player->PlayLoop();
            break;
        case Cmd::Exit:
            // Quits at once: no question about unsaved changes, no settings written.
            QCoreApplication::quit();
            break;
        case Cmd::Setup: {
            TPropertySheet sheet(QStringLiteral("Setup..."), mainFrame.get());
            TMIDIOUTDialog::TData midi;
            for (int port = 0; port < 4; ++port)
                midi.ports[port] = settings.PortDevice(port);
            midi.defaultModule = settings.DefaultModule;
            midi.inport = settings.inport;
            midi.inch = settings.inch;
            midi.inthru = settings.inthru;
            midi.metro1 = settings.metro1;
            midi.metro2 = settings.metro2;
            TMIDIOUTDialog::Devices devices;
            RtMidi::Api api = MidiDevices::ChooseApi(settings.MidiApi);
            for (const std::string& name : MidiDevices::OutputNames(api))
                devices.outputs << QString::fromStdString(name);
            for (const std::string& name : MidiDevices::InputNames(api))
                devices.inputs << QString::fromStdString(name);
            ModuleManager::ModuleList modules = moduleManager.FillModuleList(settings.DefaultModule);
            for (size_t line = 0; line < modules.lines.size(); ++line)
                devices.modules.emplace_back(moduleManager.Modules()[line]->number,
                    QString::fromStdString(TextCodec::Cp932ToUtf8(modules.lines[line])));
            auto* midiPage = new TMIDIOUTDialog(midi, devices);
            QtUserInterface overFrame(mainFrame.get());
            midiPage->SetReopenHandler([this, &midi, &devices, &overFrame] {
                for (int port = 0; port < 4; ++port) {
                    if (settings.PortDevice(port) != midi.ports[port]) {
                        settings.PortDevice(port) = midi.ports[port];
                        int index = midi.ports[port];
                        settings.PortName(port) = index >= 0 && index < devices.outputs.size()
                            ? devices.outputs[index].toStdString()
                            : std::string();
                    }
                }
                if (settings.inport != midi.inport) {
                    settings.inport = midi.inport;
                    settings.inportName = midi.inport >= 0 && midi.inport < devices.inputs.size()
                        ? devices.inputs[midi.inport].toStdString()
                        : std::string();
                }
                settings.inthru = midi.inthru;
                settings.inch = midi.inch;
                settings.DefaultModule = midi.defaultModule;
                document.song.SetDefaultModule(static_cast<uint8_t>(settings.DefaultModule));
                UserInterface& messages
                    = dynamic_cast<QtUserInterface*>(&ui) ? static_cast<UserInterface&>(overFrame) : ui;
                OpenMidiIn(messages);
                OpenMidiOut(messages);
            });
            TMonitorDialog::TData monitor {settings.noanime};
            auto* monitorPage = new TMonitorDialog(monitor);
            sheet.AddPage(midiPage, QStringLiteral("MIDI OUT"));
            sheet.AddPage(monitorPage, QStringLiteral("Monitor"));
            sheet.SetAppliedHandler([this, &midi, &monitor] {
                settings.metro1 = midi.metro1;
                settings.metro2 = midi.metro2;
                settings.noanime = monitor.noanime;
            });
            sheet.exec();
            // Written however the sheet was closed.
            SaveSettings();
            break;
        }
        case Cmd::ReloadModules:
            ReloadModules();
            break;
        case Cmd::ReleaseMidiPorts:
            ReleaseMidiPorts();
            break;
        case Cmd::ReinitMidiPorts:
            ReinitMidiPorts();
            break;
        case Cmd::About: {
            TAboutDialog about(mainFrame.get());
            about.exec();
            break;
        }
        case Cmd::ViewTrackManager:
        case Cmd::ViewMonitor:
            OpenView(id);
            break;
        case Cmd::PlayStop:
        case Cmd::PlayToggle:
            TogglePlayback();
            break;
        case Cmd::Rewind:
            player->PlayAtHS(0, 0);
            break;
        case Cmd::MeasureStart:
            LocateMeasure(EnginePosition().measure);
            break;
        case Cmd::MeasurePrevious:
            LocateMeasure(EnginePosition().measure - 1);
            break;
        case Cmd::MeasureNext:
            LocateMeasure(EnginePosition().measure + 1);
            break;
        case Cmd::PlayFromTop:
            player->Pause();
            player->Restart(false);
            player->Resume();
            break;
        case Cmd::PlayResume:
            player->Resume();
            break;
        case Cmd::PlayPause:
            player->Pause();
            break;
        case Cmd::ViewTrackWindow:
            OpenView(id, 1);
            break;
        case Cmd::ViewTrackList:
            OpenView(id, 0);
            break;
        default:
            break;
        }
    } catch (const VardelError& error) {
        ui.Message(error.what(), DefaultMessageCaption, MessageButtons::Ok);
    }
}

bool TVardelApplication::Playing() const { return player && player->Playing(); }

bool TVardelApplication::IsPlaying() const { return Playing(); }

void TVardelApplication::PlayPosition(int& measure, int& tick) const
{
    const Position position = EnginePosition();
    measure = position.measure;
    tick = position.tick;
}

int TVardelApplication::Tempo() const
{
    if (!player)
        return 120;
    PlayerView view;
    player->ReadView(view);
    return view.tempo;
}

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
    return view.tracks[static_cast<size_t>(track)].LastPlayed();
}
} // namespace

void TVardelApplication::OnPlayed(intptr_t track)
{
    if (track >= 0 && track < Player::TrackSlots && player)
        Broadcast(Notification::Played, static_cast<int>(track), LastPlayed(*player, static_cast<int>(track)));
    else
        Broadcast(Notification::Played, track < 0 ? static_cast<int>(track) : -1, 0);
}

void TVardelApplication::IdleAction(int count)
{
    if (count != 0 || !player || Playing())
        return;
    PlayerView view;
    player->ReadView(view);
    for (int track = 0; track < Player::TrackSlots; ++track) {
        if (player->TakeChanged(track))
            Broadcast(Notification::Played, track, view.tracks[static_cast<size_t>(track)].LastPlayed());
    }
    Broadcast(Notification::PlayPosition, view.position.measure, view.position.tick);
}

void TVardelApplication::TogglePlayback()
{
    if (!player)
        return;
    if (player->TimerRunning())
        player->Pause();
    else
        player->Resume();
}

void TVardelApplication::LocateMeasure(int measure)
{
    if (player)
        player->PlayAtHS(std::max(measure, 0), 0);
}

void TVardelApplication::ProcessAppKey(AppKey key, int modifiers, bool down, QWidget* target)
{
    if (!player)
        return;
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
            mainFrame->PostCommand(Cmd::SelectAll, target ? target : mainFrame.get());
        }
    } else if (key == AppKey::F12) {
        player->SetSpeed(1);
    }
}

void TVardelApplication::PreviewNoteOn(int track, int note)
{
    if (!player || !midiOut || track < 0 || track >= Player::TrackSlots)
        return;
    if (previewNote >= 0)
        PreviewNoteOff();
    PlayerView view;
    player->ReadView(view);
    const PlayerView::Track& state = view.tracks[static_cast<size_t>(track)];
    uint32_t message = (0x90u | (state.channel & 0x0Fu)) | (static_cast<uint32_t>(note & 0x7F) << 8) | (0x6Eu << 16);
    midiOut->ShortMsg(track, state.port, message);
    previewNote = note & 0x7F;
    previewTrack = track;
}

void TVardelApplication::PreviewNoteOff()
{
    if (previewNote < 0 || !player || !midiOut)
        return;
    PlayerView view;
    player->ReadView(view);
    const PlayerView::Track& state = view.tracks[static_cast<size_t>(previewTrack)];
    uint32_t message = (0x90u | (state.channel & 0x0Fu)) | (static_cast<uint32_t>(previewNote) << 8);
    midiOut->ShortMsg(previewTrack, state.port, message);
    previewNote = -1;
}

std::vector<std::string> TVardelApplication::HistoryEntries() const
{
    return std::vector<std::string>(settings.History.begin(), settings.History.end());
}

void TVardelApplication::SaveSettings()
{
    settings.SaveSettings(store);
    store.Flush();
}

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

void TVardelApplication::WriteFrameRect(const int32_t rect[4])
{
    MainFrameRect {rect[0], rect[1], rect[2], rect[3]}.Write(store);
    store.Flush();
}
