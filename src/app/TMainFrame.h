#pragma once
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "app/CommandTarget.h"

class FrameOwner;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;
class QToolBar;
class TLocationGadget;
class TBPMGadget;

// The MDI main window: menu 1, the accelerator table, the tool bar with the
// position and tempo gadgets, the status bar with command hints, and the MDI
// client the views live in. It routes every command from the focused window
// through its parents to the application, handles the MDI window commands
// itself, drives the position timer and forwards the MIDI threads' messages.
class TMainFrame : public QMainWindow, public CommandTarget {
public:
    explicit TMainFrame(FrameOwner& owner);
    ~TMainFrame() override;

    QMdiArea* Client() const { return client; }
    // Puts a view into a new MDI child with the program's icon and shows it at once.
    QMdiSubWindow* AddChild(QWidget* view, const QString& title);

    // Runs a command along the route of the focused window (or of `origin` when
    // given); false when nobody handles it or it is disabled there.
    bool ExecuteCommand(int id, QWidget* origin = nullptr);
    // Posts the command to run later along the route of `origin` (a command
    // message to the window a key was meant for).
    void PostCommand(int id, QWidget* origin);
    // Enabling and check mark of a command on the current route.
    CommandEnabler QueryCommand(int id, QWidget* origin = nullptr);
    // The route: the focused window and its parents up to this frame, then the application.
    std::vector<CommandTarget*> Route(QWidget* origin = nullptr);

    // Menu items and tool buttons follow the route's enabling.
    void UpdateMenu(QMenu* menu);
    void UpdateToolBar();
    // The File menu's history items 20000-20009 rebuilt from the history.
    void RebuildHistoryItems();
    // Idle processing: tool bar enabling, then the application's IdleAction.
    void OnIdle();

    // Position and size from "MainFrame", when stored; applied before showing.
    void RestoreFrameRect();
    void SaveFrameRect();

    QMenu* Popup(int index) const { return popups.at(index); }
    int PopupCount() const { return static_cast<int>(popups.size()); }
    // The caption, kept as given in every state: a maximised child does not add
    // its own title to it (Qt would append " - [child]").
    void SetTitle(const QString& title);
    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return toolBar; }
    TLocationGadget* LocationGadget() const { return locationGadget; }
    TBPMGadget* BPMGadget() const { return bpmGadget; }

    // Window commands of the MDI client.
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;
    void EnableCommand(int id, CommandEnabler& enabler) override;

    // Arranges the MDI children side by side (each full height) or one above the other.
    void TileSideBySide();
    void TileStacked();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void BuildAccelerators();
    void BuildToolBar();
    void BuildStatusBar();
    QAction* NewCommandAction(int id, QObject* parent);
    void TrackFocus(QWidget* now);

    FrameOwner& owner;
    QMdiArea* client = nullptr;
    QToolBar* toolBar = nullptr;
    TLocationGadget* locationGadget = nullptr;
    TBPMGadget* bpmGadget = nullptr;
    std::vector<QMenu*> popups;
    std::map<int, QAction*> actions;
    std::vector<QAction*> toolActions;
    std::vector<QAction*> historyActions;
    // The last window inside this frame that had the keyboard focus: menus and
    // tool buttons take the focus from nothing, so the route starts here.
    QPointer<QWidget> commandFocus;
    QMetaObject::Connection focusConnection;
    QMetaObject::Connection idleConnection;
    int positionTimer = 0;
    bool idleRunning = false;
    bool rectSaved = false;
    QString title; // the caption SetTitle gave
};
