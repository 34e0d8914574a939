/*
 * Connects the track windows to the running application. An adapter implements the host interface,
 * mostly by passing calls on to the application, its document, its engine or its main window;
 * where the engine or main window is missing, the call does nothing or returns a neutral value.
 * Each window opened here owns an adapter of its own, while the document, the MIDI input and the
 * note entry values behind it are shared. RegisterTrackWindows installs the dialogs and the view
 * openers, through which the application then creates windows with OpenTrackWindow.
 */
#include "views/TrackWindowViews.h"

#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "app/UserInterface.h"
#include "midi/MidiIn2.h"
#include "midi/MIDIOut.h"
#include "midi/Player.h"
#include "model/Event.h"
#include "midi/PlayerView.h"
#include "resources/CommandIds.h"
#include "views/ModalOperationDialogs.h"
#include "views/OperationDialogs.h"
#include "views/RealtimeRecordingViews.h"
#include "views/TTrackMonitor.h"
#include "views/TTrackWindow.h"
#include "views/TTrackManager.h"
#include "views/TrackWindowHost.h"

namespace {
// The application as the host of its track windows. The engine is looked up
// on every use because the application makes a new one when the ports reopen.
class ApplicationTrackWindowHost final : public TrackWindowHost {
public:
    explicit ApplicationTrackWindowHost(TVardelApplication& app) : app(app) {}

    VDLFile& Song() override { return app.Doc().song; }
    EditState& Edit() override { return app.Doc().edit; }
    UndoHistory& History() override { return app.Doc().undo; }
    bool IsPlaying() const override { return app.IsPlaying(); }
    void MoveStartPoint(const Position& position) override
    {
        // A playing engine keeps its position, so moving the edit cursor during playback does not
        // make it jump.
        if (Player* player = app.Engine(); player && !app.IsPlaying())
            player->PlayAtHS(position.measure, position.tick);
    }
    bool IsMuted(int32_t track) const override
    {
        Player* player = app.Engine();
        // The range is checked before the player is asked; without an engine, or for a track such
        // as -1, the answer is not muted.
        return player && track >= 0 && track < PlayerView::TrackSlots && player->Muted(track);
    }
    void SetMute(int32_t track, bool mute) override
    {
        if (Player* player = app.Engine())
            player->SetMute(track, mute);
    }
    void Solo(int32_t track) override
    {
        if (Player* player = app.Engine())
            player->Solo(track);
    }
    void Pause() override
    {
        if (Player* player = app.Engine())
            player->Pause();
    }
    void Resume() override
    {
        if (Player* player = app.Engine())
            player->Resume();
    }
    void PlayAtHS(int32_t measure, int32_t tick) override
    {
        if (Player* player = app.Engine())
            player->PlayAtHS(measure, tick);
    }
    void StepToNextEvent(int32_t track) override
    {
        if (Player* player = app.Engine())
            player->StepToNextEvent(track);
    }
    void PlayLoop(const Position& from, const Position& to) override
    {
        if (Player* player = app.Engine()) {
            // The range goes in first, so that the loop starts with this one and not with an
            // earlier one.
            player->SetLoopRange(from, to);
            player->PlayLoop();
        }
    }
    void SetThruTrack(int32_t track) override { app.SetThruTrack(track); }
    void TrackProperties(int32_t track) override { app.TrackProperties(track); }
    void OpenTrackWindow(int32_t track) override { app.OpenView(Cmd::ViewTrackWindow, track); }
    bool RealtimeRecording(int32_t track) override { return app.ShowRealtimeRecording(track); }
    MonitorSource Monitor() override { return MonitorSourceOf(app); }
    LumpChangeControlTable ControlTable(int32_t module) const override
    {
        LumpChangeControlTable table;
        const ModuleInformation::Controls& controls = app.Modules().ControlsOf(module);
        // Copies as many entries as both tables have; the remaining ones in the result keep their
        // default values.
        for (size_t i = 0; i < table.controls.size() && i < controls.size(); ++i)
            table.controls[i] = {controls[i].value_min, controls[i].value_max, controls[i].value_offset};
        return table;
    }
    const ModuleInformation* FindModule(int32_t module) const override
    {
        return app.Modules().TryFindModule(module, true);
    }
    OperationDialogs* Dialogs() override { return InstalledOperationDialogs(); }
    void RouteCommand(int32_t command, QWidget* origin) override
    {
        if (TMainFrame* frame = app.MainWindow())
            frame->ExecuteCommand(command, origin);
    }
    void ReportError(const QString& text) override
    {
        app.Ui().Message(text.toStdString(), DefaultMessageCaption, MessageButtons::Ok);
    }
    bool SetInputWindow(MessageTarget* window) override { return app.SetInputWindow(window); }
    MessageTarget* InputWindow() const override { return app.InputWindow(); }
    MidiIn2* ReceptionInput() override { return app.MidiInput(); }
    // The window is checked first; without one, the input still counts as held once something has
    // claimed it. With neither a window nor an input the answer is false.
    bool InputHeld() const override { return app.InputWindow() || (app.MidiInput() && app.MidiInput()->Claimed()); }
    const ModuleManager* Modules() const override { return &app.Modules(); }
    const PluginManager* Plugins() const override { return app.Plugins(); }
    MIDIOutBase* Output() override { return app.MidiOutput(); }
    void SendEventNow(int32_t track, const Event& event) override
    {
        Player* player = app.Engine();
        if (!player)
            return;
        // Both kinds pass their gate field on as an argument. An event of another kind is ignored
        // without an error.
        if (event.kind == EVENT_CC)
            player->SendControl(track, event.number, event.gate, event.value, true);
        else if (event.kind == EVENT_PC)
            player->SendProgram(track, event.value, event.gate);
    }
    // Kept in the application rather than in the base class's own copy, so a new track window can
    // start with the values last used in another.
    NoteEntryMemory NoteEntry() const override { return {app.lastStep, app.lastGate, app.lastVelocity}; }
    void SetNoteEntry(const NoteEntryMemory& memory) override
    {
        app.lastStep = memory.step;
        app.lastGate = memory.gate;
        app.lastVelocity = memory.velocity;
    }

private:
    TVardelApplication& app;
};

// The window owns its host adapter.
class ApplicationTrackWindow final : public TTrackWindow {
public:
    // The base class is built before the member and gets its reference through the parameter.
    // Moving the pointer afterwards does not move the object it owns, so that reference stays
    // valid.
    ApplicationTrackWindow(std::unique_ptr<ApplicationTrackWindowHost> adapter, Mode mode)
        : TTrackWindow(*adapter, mode), adapter(std::move(adapter))
    {}
    // The input goes back while the adapter still exists.
    ~ApplicationTrackWindow() override { EndStepRecording(); }

private:
    // Destroyed before the base class, so the destructor of TTrackWindow runs when the host is
    // already gone.
    std::unique_ptr<ApplicationTrackWindowHost> adapter;
};
} // namespace

QWidget* OpenTrackWindow(TVardelApplication& app, bool listMode, int track)
{
    auto adapter = std::make_unique<ApplicationTrackWindowHost>(app);
    auto* window = new ApplicationTrackWindow(
        std::move(adapter), listMode ? TTrackWindow::Mode::List : TTrackWindow::Mode::Editing);
    window->ShowTrack(track);
    return window;
}

std::unique_ptr<TrackWindowHost> MakeTrackWindowHost(TVardelApplication& app)
{
    return std::make_unique<ApplicationTrackWindowHost>(app);
}

void RegisterTrackWindows(TVardelApplication& app)
{
    RegisterTrackManager(app);
    InstallOperationDialogs(MakeModalOperationDialogs(app));
    // Both openers hold the application by reference and differ only in the mode: false gives an
    // editing window, true a list.
    app.RegisterView(Cmd::ViewTrackWindow, QString(), [&app](int track) { return OpenTrackWindow(app, false, track); });
    app.RegisterView(Cmd::ViewTrackList, QString(), [&app](int track) { return OpenTrackWindow(app, true, track); });
    RegisterRealtimeRecordingDialog(app);
}
