#pragma once
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/FrameOwner.h"
#include "app/OutputDropNotice.h"
#include "config/Config.h"
#include "config/ModuleManager.h"
#include "config/PluginManager.h"
#include "midi/InputRouting.h"
#include "midi/NotePreview.h"

class SettingsStore;
class UserInterface;
class TMainFrame;
class TOpeningDialog;
class QWidget;
class MIDIOut;
class MidiIn2;
class Player;
class AppMessageFilter;
class QtMessageTarget;
class AutosaveController;

// The application object: owns the settings, the module tables, the one song,
// the MIDI devices and the engine, and drives start-up, the file commands and
// shut-down. It is the end of every command route (the application's command
// table) and runs first on every Broadcast.
class TVardelApplication : public FrameOwner {
public:
    // `store` takes the place of the per-user registry key; `ui` shows messages
    // and file choosers. Both must outlive the application object.
    TVardelApplication(SettingsStore& store, UserInterface& ui);
    ~TVardelApplication() override;
    TVardelApplication(const TVardelApplication&) = delete;
    TVardelApplication& operator=(const TVardelApplication&) = delete;

    // The document, the settings and the module tables live as long as the
    // application; views and dialogs are given references to what they use.
    Document& Doc() { return document; }
    Config& Settings() { return settings; }
    ModuleManager& Modules() { return moduleManager; }
    // Null until the opening steps have loaded the plug-ins.
    PluginManager* Plugins() const { return pluginManager.get(); }

    // Start-up: InitMainWindow builds the main window (not yet shown), the
    // platform shows it, InitInstance runs the opening steps and opens the song
    // named by the arguments (exactly one argument is opened).
    void InitMainWindow();
    // False when start-up cannot go on (a plug-in library that does not load).
    bool InitInstance(const std::vector<std::string>& arguments);
    TMainFrame* MainWindow() const { return mainFrame.get(); }
    TOpeningDialog* OpeningDialog() const { return openingDialog; }
    // Shut-down: destroys the engine, the MIDI output and input, then the main
    // window ("MainFrame" is written on the way).
    void DestroyMainWindow();

    // MIDI devices; messages go through `messages` (the window they belong to).
    void OpenMidiIn(UserInterface& messages);
    void OpenMidiOut(UserInterface& messages);
    void ReloadModules();
    void ReinitMidiPorts();
    void ReleaseMidiPorts();
    MIDIOut* MidiOutput() const { return midiOut.get(); }
    // Puts `output` in place of the output ports (tools and tests give one over
    // devices of their own): its drops are reported, the engine is made anew on it.
    void UseMidiOut(std::unique_ptr<MIDIOut> output);
    Player* Engine() const { return player.get(); }
    MidiIn2* MidiInput() const { return midiIn.get(); }
    InputRouting& Input() { return inputRouting; }
    // The main window as the target of the engine's and the input's messages.
    MessageTarget* MainWindowTarget() const;

    // Views opened by the View menu and at start-up are created by their own
    // modules; a command without a registered view is disabled.
    using ViewFactory = std::function<QWidget*(int track)>;
    void RegisterView(int command, const QString& title, ViewFactory factory);
    // Opens the view of the command (track for track windows); null when none is registered.
    QWidget* OpenView(int command, int track = 1);

    // The realtime recording dialog of the track windows: made by its module on
    // first use with the main window as parent, then kept for the whole run; each
    // use gives it the record track and shows it. False while no module registered it.
    struct RecordingDialogHooks {
        std::function<QWidget*(QWidget* parent)> create;
        std::function<void(QWidget* dialog, int track)> setRecordTrack;
        // Before the engine or the input is destroyed (a running take lets go of them).
        std::function<void(QWidget* dialog)> portsClosing;
    };
    void RegisterRealtimeRecording(RecordingDialogHooks hooks) { recordingHooks = std::move(hooks); }
    bool ShowRealtimeRecording(int track);
    QWidget* RealtimeRecordingDialog() const { return recordingDialog; }

    // The caption rule applied to the main window.
    void UpdateTitle();
    std::string TitleText() const;

    // The application-wide keys, looked at before any window gets them: F9 toggles
    // playback, Shift+F11 rewinds and resets, F12 held plays four times as fast,
    // Ctrl+A posts "select all" to the window the key was meant for. The key is
    // then dispatched as usual. Modifiers: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
    enum class AppKey { Other, F9, F11, F12, A };
    void ProcessAppKey(AppKey key, int modifiers, bool down, QWidget* target);

    // Note preview of the piano roll: a note-on with velocity 110 on the
    // track's current port and channel (nothing for a track that sends
    // nothing); off ends it where it started.
    void PreviewNoteOn(int track, int note);
    void PreviewNoteOff();

    // The handler every Broadcast runs first.
    void HandleNotification(int code, int a, int b);

    // Command table and the frame's needs.
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;
    void EnableCommand(int id, CommandEnabler& enabler) override;
    bool IsPlaying() const override;
    void PlayPosition(int& measure, int& tick) const override;
    int Tempo() const override;
    void OnPlayed(intptr_t track) override;
    MessageTarget* InputWindow() const override { return inputRouting.InputWindow(); }
    std::vector<std::string> HistoryEntries() const override;
    bool CanClose() override;
    void FilesDropped(const std::vector<std::string>& paths) override;
    void IdleAction(int count) override;
    bool ReadFrameRect(int32_t rect[4]) override;
    void WriteFrameRect(const int32_t rect[4]) override;

    // The window that receives forwarded MIDI input (null = none); false when
    // another window holds the input.
    bool SetInputWindow(MessageTarget* window) { return inputRouting.SetInputWindow(window); }
    void SetThruTrack(int track);

    // File commands. Those that replace the song ask first (CanClose) while it is modified.
    void NewSong();
    void OpenCommand();
    // Reads a file into target by its extension (.VDL native, .RCP/.R36/.G18/.G36
    // through the converter, anything else as a Standard MIDI File). When not
    // adding it starts and, on failure, ends with a new song.
    bool OpenFile(const std::string& path, VDLFile& target, bool adding);
    void SaveSong();
    void SaveSongAs();
    void AddTracks();
    void ImportSmf();
    void ExportSmf();
    void ExportWrd();
    void OpenHistory(int entry);
    void SongProperties();
    // The track property sheet ("Property of tracks", page "Track %d") for one
    // track, run modally; storing announces that this track's header changed.
    void TrackProperties(int track);
    // The current position (edit cursor); while the engine is stopped the views are told (1024).
    void SetCurrentPosition(const Position& position);
    void ConductorCommand();
    void SaveSettings();

    // The file chooser filters.
    static const char* const OpenFilter;
    static const char* const ImportFilter;
    static const char* const ExportFilter;
    static const char* const SaveFilter;
    static const char* const WrdFilter;

    // Members in the order of ownership.
    Config settings;
    ModuleManager moduleManager;
    // The song, its file, its modified flag, edit state and undo history.
    Document document;
    // Note-entry memory of the editing views.
    int lastStep = 0;
    int lastGate = 0;
    int lastVelocity = 100;
    int thruTrack = -1; // the echo-back track, set again whenever the ports change

    UserInterface& Ui() const { return ui; }
    // Null until start-up has made it (InitInstance).
    AutosaveController* Autosave() const { return autosave.get(); }
    // Before InitInstance: no autosaves and no recovery question (a screenshot
    // run must not touch the user's autosaves).
    void DisableAutosave() { autosaveDisabled = true; }
    SettingsStore& Store() const { return store; }

private:
    // One entry of the application's command table: the numbers first..last
    // run `run`; `available` (null = always) says whether the application takes
    // the command now; `enable` (null = enabled, no check) sets its enabling.
    struct AppCommand {
        int first;
        int last;
        void (*run)(TVardelApplication& app, int id);
        bool (*available)(const TVardelApplication& app, int id) = nullptr;
        void (*enable)(TVardelApplication& app, CommandEnabler& enabler) = nullptr;
    };
    static const std::vector<AppCommand>& Commands();
    // The entry that takes id now, or null.
    const AppCommand* FindCommand(int id) const;
    void ExitCommand();
    void SetupCommand();
    bool RunOpeningSteps();
    bool ImportBytes(const std::vector<uint8_t>& bytes, VDLFile& target);
    void AfterLoad(const std::string& path);
    void NewPlayer();
    void RecordingPortsClosing();
    void TogglePlayback();
    void LocateMeasure(int measure);
    bool Playing() const;
    // The engine's published position (0:0 without an engine).
    Position EnginePosition() const;
    bool AsksFirst();
    // Shows the output's drop message when a drop was reported since the last look.
    void ShowOutputDrops();
    struct View {
        QString title;
        ViewFactory factory;
    };

    SettingsStore& store;
    UserInterface& ui;
    std::unique_ptr<TMainFrame> mainFrame;
    std::unique_ptr<QtMessageTarget> mainWindowTarget;
    TOpeningDialog* openingDialog = nullptr;
    InputRouting inputRouting;
    // Told by the output about dropped messages (on the thread that sent them);
    // it outlives every output it is attached to.
    OutputDropNotice dropNotice;
    // Destroyed in this order: the engine, the output, the input.
    std::unique_ptr<MidiIn2> midiIn;
    std::unique_ptr<MIDIOut> midiOut;
    std::unique_ptr<Player> player;
    std::unique_ptr<AppMessageFilter> messageFilter;
    std::unique_ptr<PluginManager> pluginManager;
    NotePreview preview;
    std::map<int, View> views;
    RecordingDialogHooks recordingHooks;
    QWidget* recordingDialog = nullptr; // owned by the main window
    std::unique_ptr<AutosaveController> autosave;
    bool autosaveDisabled = false;
};
