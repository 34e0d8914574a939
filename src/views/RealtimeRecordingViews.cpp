/*
 * Connects the realtime recording dialog to the application through three hooks: create, set the
 * record track, and ports closing. The dialog talks to a host interface, and the adapter here
 * forwards those calls to the application.
 */
#include "views/RealtimeRecordingViews.h"

#include "app/DataManDispatcher.h"
#include "app/TVardelApplication.h"
#include "app/UserInterface.h"
#include "resources/CommandIds.h"
#include "views/RecordingHost.h"
#include "views/TRealTimeRecordingDialog.h"

namespace {
// The application as the dialog's host; the engine and the input are looked
// up on every use because reopening the ports makes new ones.
class ApplicationRecordingHost final : public RecordingHost {
public:
    explicit ApplicationRecordingHost(TVardelApplication& app) : app(app) {}
    VDLFile& Song() override { return app.Doc().song; }
    UndoHistory& History() override { return app.Doc().undo; }
    Player* Engine() override { return app.Engine(); }
    MidiIn2* Input() override { return app.MidiInput(); }
    InputRouting* Routing() override { return &app.Input(); }
    void Changed(int32_t code, int32_t a, int32_t b) override { Broadcast(code, a, b); }
    void Undo() override { app.DoCommand(Cmd::Undo); }
    // The message box takes a std::string, so the text goes over as UTF-8.
    void ReportError(const QString& text) override
    {
        app.Ui().Message(text.toStdString(), DefaultMessageCaption, MessageButtons::Ok);
    }

private:
    TVardelApplication& app;
};

// The dialog owns its host adapter.
class ApplicationRecordingDialog final : public TRealTimeRecordingDialog {
public:
    // The base class is initialised first and takes the reference while the parameter still owns
    // the adapter. The move afterwards changes the owner, not the object's address, so that
    // reference stays valid.
    ApplicationRecordingDialog(std::unique_ptr<ApplicationRecordingHost> adapter, QWidget* parent)
        : TRealTimeRecordingDialog(*adapter, parent), adapter(std::move(adapter))
    {}

private:
    std::unique_ptr<ApplicationRecordingHost> adapter;
};
} // namespace

void RegisterRealtimeRecordingDialog(TVardelApplication& app)
{
    TVardelApplication::RecordingDialogHooks hooks;
    // Captures the application by reference, so it must outlive the registered hooks.
    hooks.create = [&app](QWidget* parent) -> QWidget* {
        return new ApplicationRecordingDialog(std::make_unique<ApplicationRecordingHost>(app), parent);
    };
    // The hooks receive a plain QWidget; if it is null or another kind of widget, the cast yields
    // null and the call does nothing.
    hooks.setRecordTrack = [](QWidget* dialog, int track) {
        if (auto* recording = qobject_cast<TRealTimeRecordingDialog*>(dialog))
            recording->SetRecordTrack(track);
    };
    hooks.portsClosing = [](QWidget* dialog) {
        if (auto* recording = qobject_cast<TRealTimeRecordingDialog*>(dialog))
            recording->PortsClosing();
    };
    app.RegisterRealtimeRecording(std::move(hooks));
}
