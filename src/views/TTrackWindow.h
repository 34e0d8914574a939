#pragma once
#include <QFont>
#include <QWidget>
#include <array>
#include <map>
#include <memory>

#include "app/CommandTarget.h"
#include "app/DataManDispatcher.h"
#include "model/EditDisplayFilter.h"
#include "model/Position.h"
#include "views/EventListOwner.h"
#include "views/PaneOwner.h"

class EventList;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QSplitter;
class QToolBar;
class TEventList;
class TInputWindowBase;
class TTrackParameter;
class TrackWindowHost;
class TrackWindowStepRecording;
class MidiIn2;

// The editor of one track: selectors and marker buttons, a tool bar, the
// monitor row, the event list, the time-line panes over a shared left edge and
// zoom, a message bar and the horizontal scroll bar in quarter notes. It owns
// the settings the panes ask for and turns the edit commands into operations
// with one undo record each. Editing mode edits one track; list mode shows
// the overview of all tracks.
class TTrackWindow : public QWidget,
                     public CommandTarget,
                     public DataManDispatcher,
                     public PaneOwner,
                     public EventListOwner {
    Q_OBJECT

public:
    enum class Mode { Editing, List };
    static constexpr int TrackSelectorId = 101;
    static constexpr int ScrollBarId = 104;
    static constexpr int MarkerSelectorId = 105;
    static constexpr int GoId = 106;
    static constexpr int PlayId = 107;
    static constexpr int GridSelectorId = 109;
    static constexpr int MarkerButtonFirst = 300;
    static constexpr int MarkerButtonCount = 16;
    static constexpr int RowHeight = 18;
    static constexpr int EditingZoom = 48;
    static constexpr int ListZoom = 12;

    TTrackWindow(TrackWindowHost& host, Mode mode, QWidget* parent = nullptr);
    ~TTrackWindow() override;

    // Operations.
    void ShowTrack(int32_t track);
    void ScrollAll(const Position& position, bool force);
    void MakeVisible(const Position& position, bool follow);
    void SetZoom(int32_t zoom);
    void Relayout();
    void RefreshMarks();
    void RefreshTrackSelector();
    void ShowContextMenu(bool withProperties, const QPoint& globalPosition);
    // The context menu as ShowContextMenu pops it up (items with their states).
    std::unique_ptr<QMenu> BuildContextMenu(bool withProperties);

    // Command routing.
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;
    void EnableCommand(int id, CommandEnabler& enabler) override;
    void Notify(int code, int a, int b) override;
    // The window opens 500 x 300 pixels.
    QSize sizeHint() const override { return QSize(500, 300); }

    // Owner services of the panes.
    int32_t EditModeOf() const override { return editMode; }
    int32_t GridStep(int32_t resolution, int32_t kind) const override;
    int32_t CurveShape() const override { return curveShape; }
    bool FilterShows(const Event& event) const override;
    void FilterMask(SelectionMask& mask, const EventList& list) const override;
    void StatusText(const QString& text) override;
    void ContextMenu(const QPoint& globalPosition) override;
    void ScrollAllPanes(const Position& position, bool force) override;
    void DeleteCommand() override;
    void WheelZoom(int32_t steps) override;
    void WheelScroll(int32_t quarterNotes) override;
    QWidget* FocusWindow() override { return this; }

    // Owner services of the event list.
    void ListContextMenu(const QPoint& globalPosition) override { ShowContextMenu(true, globalPosition); }
    const ModuleManager* Modules() const override;
    const PluginManager* Plugins() const override;
    MIDIOutBase* Output() override;
    void SendEventNow(int32_t track, const Event& event) override;
    void LocateAt(const Position& position) override;
    NoteEntryMemory NoteEntry() const override;
    void SetNoteEntry(const NoteEntryMemory& memory) override;

    // State, for the panes' owner and for tests.
    Mode WindowMode() const { return mode; }
    int32_t Track() const { return track; }
    int32_t Zoom() const { return zoom; }
    int32_t MainPaneWidth() const { return mainPaneWidth; }
    const Position& LeftEdge() const { return leftEdge; }
    int64_t LeftEdgeTime() const { return leftEdgeTime; }
    bool GridOn() const { return gridOn; }
    bool LengthGridOn() const { return lengthGridOn; }
    bool FollowPlayback() const { return followPlayback; }
    EditDisplayFilter& DisplayFilter() { return displayFilter; }
    // The event list's preferred width E (editing) or 300 (list).
    int32_t ListWidth() const;

    // Children.
    QComboBox* TrackSelector() const { return trackSelector; }
    QComboBox* MarkerSelector() const { return markerSelector; }
    QComboBox* GridSelector() const { return gridSelector; }
    QPushButton* GoButton() const { return goButton; }
    QPushButton* PlayButton() const { return playButton; }
    QPushButton* MarkerButton(int i) const { return markerButtons.at(static_cast<size_t>(i)); }
    QToolBar* ToolBar() const { return toolBar; }
    QAction* ToolAction(int command) const;
    TTrackParameter* MonitorRow() const { return monitorRow; }
    TEventList* EventListPane() const { return eventList; }
    TInputWindowBase* MainPane() const { return mainPane; }
    TInputWindowBase* ControlPane() const { return controlPane; }
    QSplitter* Splitter() const { return splitter; }
    QLabel* MessageBar() const { return messageBar; }
    QScrollBar* ScrollBar() const { return scrollBar; }
    // Step recording (command 5200) with its step window.
    TrackWindowStepRecording* StepRecording() const { return stepRecording; }
    // Closes the step window and gives the input back; owners whose host goes
    // before this window call it first.
    void EndStepRecording();
    void StepRecordingClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildChildren();
    void BuildToolBar();
    void UpdateToolBar();
    // The keys taken before any child sees them; true when consumed.
    bool TakeKey(int key, Qt::KeyboardModifiers modifiers);
    void OnScrollBar(int position);
    void GoToMarker();
    void PlayMarker();
    void EditCommand(int id);
    // DoCommand and Notify inside the guard that keeps exceptions from the event loop.
    void RunCommand(int id);
    void HandleNotification(int code, int a, int b);
    bool HasTrack() const;
    // Runs a command chosen from a menu or button: handled here, else along the route.
    void RunChosen(int id);
    void ForEachPane(const std::function<void(TInputWindowBase&)>& action);
    // Exclusive reception (10220) into the event list's cursor row.
    bool CanReceiveExclusive() const;
    void ReceiveExclusive(MidiIn2& input, TEventList& list);
    // The keyboard focus to the event list when it shows, else to this window.
    void FocusList();

    TrackWindowHost& host;
    Mode mode;
    int32_t track = 0;
    EventList* list = nullptr;
    int32_t zoom;
    int32_t mainPaneWidth = 0;
    Position leftEdge;
    int64_t leftEdgeTime = 0;
    int32_t editMode;
    bool gridOn = true;
    bool lengthGridOn = false;
    int32_t curveShape = 0;
    bool followPlayback = true;
    bool eventListShown = true;
    bool setUp = false;
    EditDisplayFilter displayFilter;
    QFont proportionalFont;
    QFont fixedFont;

    QComboBox* trackSelector = nullptr;
    QComboBox* markerSelector = nullptr;
    QComboBox* gridSelector = nullptr;
    QPushButton* goButton = nullptr;
    QPushButton* playButton = nullptr;
    std::array<QPushButton*, MarkerButtonCount> markerButtons {};
    QToolBar* toolBar = nullptr;
    std::map<int, QAction*> toolActions;
    TTrackParameter* monitorRow = nullptr;
    TEventList* eventList = nullptr;
    TInputWindowBase* mainPane = nullptr;
    TInputWindowBase* controlPane = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* messageBar = nullptr;
    QScrollBar* scrollBar = nullptr;
    TrackWindowStepRecording* stepRecording = nullptr; // a child object
};
