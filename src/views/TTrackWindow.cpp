/*
 * Runs a track window in one of two modes: an editor with piano roll, control pane, event list and
 * monitor row, or a single pane listing the tracks. ShowTrack binds a track and hands it to the
 * children, while ScrollAll, OnScrollBar and MakeVisible keep panes, scroll bar and left edge in
 * step. Buttons and menus go through RunChosen, which checks that a command is enabled and runs
 * it, or passes it to the host. Notifications refresh the selectors, marks, position and tool bar.
 * The event list, control pane, splitter and monitor row stay null in list mode, so shared code
 * tests for them.
 */
#include "views/TTrackWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <exception>

#include "app/GuiGuard.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "model/EditCommands.h"
#include "model/EditState.h"
#include "model/NoteLengthTable.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "midi/MIDIOutBase.h"
#include "views/OperationDialogs.h"
#include "views/TEventList.h"
#include "views/TControlWindow.h"
#include "views/TAllTrackWindow.h"
#include "views/TInputWindowBase.h"
#include "views/ElidedPushButton.h"
#include "views/TLocationHeader.h"
#include "views/TPianorollWindow.h"
#include "views/TTrackParameter.h"
#include "views/TrackWindowHost.h"
#include "views/TrackWindowStepRecording.h"
#include "views/TExclusiveReceiveDialog.h"
#include "midi/MidiIn2.h"

namespace {
// The box keeps its width in the window; its open list is as wide as its
// longest entry, so no entry is cut in any language.
void FitPopupToItems(QComboBox* box)
{
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    // The text width leaves no room for the list's frame and scroll bar, so two scroll bar widths
    // are added: a widest entry of 120 with a 16 pixel scroll bar gives 152.
    box->view()->setMinimumWidth(widest + 2 * box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The ids form one unbroken run, and the id just past the last button is outside it.
bool IsQuickButton(int id)
{
    return id >= TControlWindow::QuickButtonFirst
        && id < TControlWindow::QuickButtonFirst + TControlWindow::QuickButtonCount;
}

// Decides how BuildToolBar sets a button up: Command is a plain push, Exclusive joins a group in
// which one button is down, Toggle has a checked state of its own, and Separator ignores the
// command and label.
enum class ToolKind { Command, Exclusive, Toggle, Separator };
struct ToolEntry {
    int command;
    ToolKind kind;
    // Such entries are left out of the bar in a list window, so ToolAction gives null for them
    // there.
    bool editingOnly;
    const char* label; // shown when the command has no picture
};

// The tool bar, left to right.
const ToolEntry toolEntries[] = {
    {Cmd::TrackNext, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "▼")},
    {Cmd::TrackPrevious, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "▲")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::TrackEventList, ToolKind::Toggle, true, QT_TRANSLATE_NOOP("TTrackWindow", "List")},
    {Cmd::DisplayFilter, ToolKind::Command, true, QT_TRANSLATE_NOOP("TTrackWindow", "Filter")},
    {0, ToolKind::Separator, true, nullptr},
    {Cmd::TrackMute, ToolKind::Toggle, false, QT_TRANSLATE_NOOP("TTrackWindow", "Mute")},
    {Cmd::Solo, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "SOLO")},
    {Cmd::UnmuteAll, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "ALL")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::Record, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "Rec")},
    {Cmd::StepRecord, ToolKind::Toggle, false, QT_TRANSLATE_NOOP("TTrackWindow", "Step")},
    {Cmd::ExclusiveReceive, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "TV")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::TrackProperties, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "P")},
    {0, ToolKind::Separator, false, nullptr},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::TrackRangeMode, ToolKind::Exclusive, false, QT_TRANSLATE_NOOP("TTrackWindow", "Sel")},
    {Cmd::TrackDrawMode, ToolKind::Exclusive, true, QT_TRANSLATE_NOOP("TTrackWindow", "Draw")},
    {Cmd::TrackEraseMode, ToolKind::Exclusive, false, QT_TRANSLATE_NOOP("TTrackWindow", "Erase")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::TrackGrid, ToolKind::Toggle, false, QT_TRANSLATE_NOOP("TTrackWindow", "Grid")},
    {Cmd::TrackLengthGrid, ToolKind::Toggle, true, QT_TRANSLATE_NOOP("TTrackWindow", "Len")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::CurveFreehand, ToolKind::Exclusive, true, QT_TRANSLATE_NOOP("TTrackWindow", "Free")},
    {Cmd::CurveLine, ToolKind::Exclusive, true, QT_TRANSLATE_NOOP("TTrackWindow", "Line")},
    {Cmd::CurveRoot, ToolKind::Exclusive, true, QT_TRANSLATE_NOOP("TTrackWindow", "Root")},
    {Cmd::CurveRandom, ToolKind::Exclusive, true, QT_TRANSLATE_NOOP("TTrackWindow", "Rand")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::ZoomIn, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "+")},
    {Cmd::ZoomOut, ToolKind::Command, false, QT_TRANSLATE_NOOP("TTrackWindow", "-")},
    {0, ToolKind::Separator, false, nullptr},
    {Cmd::FollowPlayback, ToolKind::Toggle, false, QT_TRANSLATE_NOOP("TTrackWindow", "Follow")},
};

struct MenuEntry {
    int command; // 0: separator
    const char* text;
};
// The context menu, top to bottom. BuildContextMenu leaves the draw mode out in a list window.
// Undo is not among the commands this window handles, so choosing it goes to the host.
const MenuEntry contextEntries[] = {
    {Cmd::Undo, QT_TRANSLATE_NOOP("TTrackWindow", "元に戻す(&U)")},
    {0, nullptr},
    {Cmd::TrackRangeMode, QT_TRANSLATE_NOOP("TTrackWindow", "範囲選択モード(&S)")},
    {Cmd::TrackDrawMode, QT_TRANSLATE_NOOP("TTrackWindow", "描画モード(&D)")},
    {Cmd::TrackEraseMode, QT_TRANSLATE_NOOP("TTrackWindow", "削除モード(&E)")},
    {0, nullptr},
    {Cmd::Cut, QT_TRANSLATE_NOOP("TTrackWindow", "切り取り(&T)")},
    {Cmd::Copy, QT_TRANSLATE_NOOP("TTrackWindow", "コピー(&C)")},
    {Cmd::Paste, QT_TRANSLATE_NOOP("TTrackWindow", "貼り付け(&P)")},
    {Cmd::InsertPaste, QT_TRANSLATE_NOOP("TTrackWindow", "挿入貼り付け(&M)")},
    {Cmd::Delete, QT_TRANSLATE_NOOP("TTrackWindow", "削除(Delete)(&D)")},
    {Cmd::DeleteShift, QT_TRANSLATE_NOOP("TTrackWindow", "削除(Erase)(&E)")},
    {Cmd::InsertBlank, QT_TRANSLATE_NOOP("TTrackWindow", "空白挿入(&I)")},
    {0, nullptr},
    {Cmd::LumpChange, QT_TRANSLATE_NOOP("TTrackWindow", "一括変更(&L)")},
    {Cmd::Transpose, QT_TRANSLATE_NOOP("TTrackWindow", "トランスポーズ(&R)")},
    {Cmd::Quantize, QT_TRANSLATE_NOOP("TTrackWindow", "クォンタイズ(&Q)")},
    {Cmd::OctaveUp, QT_TRANSLATE_NOOP("TTrackWindow", "1 Octive Up")},
    {Cmd::OctaveDown, QT_TRANSLATE_NOOP("TTrackWindow", "1 Octove Down")},
    {0, nullptr},
    {Cmd::PlayLoop, QT_TRANSLATE_NOOP("TTrackWindow", "ループ演奏(&O)")},
    {Cmd::LocateCursor, QT_TRANSLATE_NOOP("TTrackWindow", "演奏位置セット(&L)")},
    {0, nullptr},
    {Cmd::SelectAll, QT_TRANSLATE_NOOP("TTrackWindow", "すべて選択(&A)")},
};

// The commands that work on a track's events. Membership here is enough for HandlesCommand to
// accept an id, for EnableCommand to ask EditCommands about it and for RunCommand to send it to
// EditCommand.
bool IsEditCommand(int id)
{
    switch (id) {
    case Cmd::Cut:
    case Cmd::Copy:
    case Cmd::Paste:
    case Cmd::InsertPaste:
    case Cmd::Delete:
    case Cmd::DeleteShift:
    case Cmd::InsertBlank:
    case Cmd::LumpChange:
    case Cmd::Transpose:
    case Cmd::Quantize:
    case Cmd::OctaveUp:
    case Cmd::OctaveDown:
    case Cmd::SelectAll:
        return true;
    default:
        return false;
    }
}

// Names are stored in code page 932 and have to be converted before Qt shows them. The track must
// exist; the callers check that first.
QString TrackName(const VDLFile& song, int32_t track)
{
    return QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(song.Track(track).Name())));
}
} // namespace

// Children come first, because the tool bar, the key filter and the notifications work with them.
// While setUp is false, ShowTrack just stores its number and OnScrollBar does nothing, so signals
// during construction touch no half-built state. A list window starts with range selection, since
// drawing belongs to the editor.
TTrackWindow::TTrackWindow(TrackWindowHost& host, Mode mode, QWidget* parent)
    : QWidget(parent),
      host(host),
      mode(mode),
      zoom(mode == Mode::Editing ? EditingZoom : ListZoom),
      editMode(mode == Mode::Editing ? Draw : RangeSelect)
{
    setWindowTitle(mode == Mode::Editing ? tr("Track Window") : tr("Track List"));
    setFocusPolicy(Qt::StrongFocus);
    resize(500, 300);
    proportionalFont = QFont(QStringLiteral("ＭＳ Ｐゴシック"));
    proportionalFont.setPixelSize(12);
    fixedFont = QFont(QStringLiteral("ＭＳ ゴシック"));
    fixedFont.setPixelSize(12);
    // Where the named font is missing, the hint makes Qt look for a monospaced one, which keeps
    // the list's columns aligned.
    fixedFont.setStyleHint(QFont::TypeWriter);
    BuildChildren();
    BuildToolBar();
    stepRecording = new TrackWindowStepRecording(*this, host);
    // Installed on the application, not on this widget, so that keys pressed in a child are seen
    // here before the child gets them. eventFilter narrows them down to this window.
    qApp->installEventFilter(this);
    Attach();

    // Set-up: zoom, left edge, split, fonts, grid, scroll bar, then the
    // notification that fills the selectors and binds the track.
    setUp = true;
    SetZoom(zoom);
    leftEdge = Position();
    leftEdgeTime = 0;
    if (splitter)
        splitter->setSizes({70, 30});
    // controlPane is null in a list window, hence the test in the loop.
    for (QWidget* child : std::initializer_list<QWidget*> {
             trackSelector, markerSelector, gridSelector, goButton, playButton, mainPane, controlPane})
        if (child)
            child->setFont(proportionalFont);
    for (QPushButton* button : markerButtons)
        button->setFont(proportionalFont);
    mainPane->SetPaneFont(proportionalFont);
    if (controlPane)
        controlPane->SetPaneFont(proportionalFont);
    if (eventList)
        eventList->SetListFont(fixedFont);
    for (const NoteLength& entry : NoteLengthTable::Entries)
        gridSelector->addItem(QCoreApplication::translate(NoteLengthTable::TranslationContext, entry.name));
    gridSelector->setCurrentIndex(mode == Mode::Editing ? NoteLengthTable::Sixteenth : 0);
    // Measured after the entries are in; earlier the widest would be 0.
    FitPopupToItems(gridSelector);
    // A first small range; ScrollAll widens it once Relayout knows how much fits in the pane.
    scrollBar->setRange(0, 1);
    Notify(Notification::Song, 0, 0);
    Relayout();
    UpdateToolBar();
}

TTrackWindow::~TTrackWindow()
{
    // Step recording is closed first, while the host link and the child widgets still exist; the
    // base class deletes the children after this body.
    EndStepRecording();
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
    Detach();
}

// Makes the child widgets without placing them; Relayout does that. Buttons pass their ids to
// RunChosen, so a click and a command with the same id take one path.
void TTrackWindow::BuildChildren()
{
    trackSelector = new QComboBox(this);
    trackSelector->setObjectName(QStringLiteral("101"));
    trackSelector->setEditable(false);
    trackSelector->resize(128, 128);
    markerSelector = new QComboBox(this);
    markerSelector->setObjectName(QStringLiteral("105"));
    gridSelector = new QComboBox(this);
    gridSelector->setObjectName(QStringLiteral("109"));
    gridSelector->resize(100, 150);
    goButton = new QPushButton(tr("Go!"), this);
    goButton->setObjectName(QStringLiteral("106"));
    playButton = new QPushButton(tr("Play!"), this);
    playButton->setObjectName(QStringLiteral("107"));
    for (int i = 0; i < MarkerButtonCount; ++i) {
        // 32 pixels wide: a longer mark is shortened, with the whole one as tooltip.
        auto* button = new ElidedPushButton(tr("Mark %1").arg(QChar('A' + i)), this);
        button->setObjectName(QString::number(MarkerButtonFirst + i));
        // Buttons take no focus, so the keyboard stays with the list or pane the user was working
        // in.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { RunChosen(MarkerButtonFirst + i); });
        markerButtons[static_cast<size_t>(i)] = button;
    }
    for (QWidget* child : std::initializer_list<QWidget*> {goButton, playButton})
        child->setFocusPolicy(Qt::NoFocus);
    connect(goButton, &QPushButton::clicked, this, [this] { RunChosen(GoId); });
    connect(playButton, &QPushButton::clicked, this, [this] { RunChosen(PlayId); });
    // activated comes from a choice by the user and not from setCurrentIndex, so ShowTrack can set
    // the index without being called again from here.
    connect(trackSelector, &QComboBox::activated, this, [this](int index) {
        ShowTrack(index);
        setFocus();
    });
    // The grid choice needs no handling of its own, because GridStep reads the box whenever it is
    // asked. Only the focus goes back.
    connect(gridSelector, &QComboBox::activated, this, [this](int) { FocusList(); });
    connect(markerSelector, &QComboBox::activated, this, [this](int) { FocusList(); });

    toolBar = new QToolBar(this);
    QFont toolFont = toolBar->font();
    toolFont.setPointSize(ToolBarFontSize);
    toolBar->setFont(toolFont);
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setFocusPolicy(Qt::NoFocus);

    if (mode == Mode::Editing) {
        monitorRow = new TTrackParameter(host.Monitor(), this);
        eventList = new TEventList(host, *this, this);
        eventList->setObjectName(QStringLiteral("eventList"));
        splitter = new QSplitter(Qt::Vertical, this);
        // Neither pane can be dragged down to nothing.
        splitter->setChildrenCollapsible(false);
        mainPane = new TPianorollWindow(host, this, host.Pianoroll(), splitter);
        // The control pane gets the module lookup as a function that asks the host at each call,
        // so it holds no module table of its own.
        controlPane = new TControlWindow(
            host, this, [this](int32_t module) { return host.FindModule(module); }, splitter);
        splitter->addWidget(mainPane);
        splitter->addWidget(controlPane);
        mainPane->CreateHeader(false);
    } else {
        mainPane = new TAllTrackWindow(host, this, this);
        mainPane->CreateHeader(true);
    }
    mainPane->setObjectName(QStringLiteral("mainPane"));
    if (controlPane)
        controlPane->setObjectName(QStringLiteral("controlPane"));

    messageBar = new QLabel(this);
    QFont messageFont(QStringLiteral("ＭＳ Ｐゴシック"));
    messageFont.setPixelSize(12);
    messageBar->setFont(messageFont);
    messageBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    scrollBar = new QScrollBar(Qt::Horizontal, this);
    scrollBar->setObjectName(QStringLiteral("104"));
    // One unit of the bar is a quarter note, so a line step moves by one quarter note and a page
    // step by ten.
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(10);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) { OnScrollBar(value); });
    // While the thumb is held, OnScrollBar does not lengthen the range. Letting go need not change
    // the value, so the check is run once more here.
    connect(scrollBar, &QScrollBar::sliderReleased, this, [this] { OnScrollBar(scrollBar->value()); });
    // A line or page step past the end is taken as asked: the bar makes room first.
    connect(scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        // Stays 0 for other actions, such as steps to the left or a drag, and these are left to
        // Qt.
        int step = 0;
        if (action == QAbstractSlider::SliderSingleStepAdd)
            step = scrollBar->singleStep();
        else if (action == QAbstractSlider::SliderPageStepAdd)
            step = scrollBar->pageStep();
        const int wanted = scrollBar->value() + step;
        if (step == 0 || wanted <= scrollBar->maximum())
            return;
        const int32_t resolution = std::max<int32_t>(1, host.Song().Resolution());
        // The furthest left edge is the start of measure 32768, converted to quarter notes like
        // the bar's other values.
        const int64_t limit = host.Song().conductor.PositionToTicks(Position(32768, 0)) / resolution;
        // With value 97, maximum 100 and a page step of 10, 107 is wanted; if the limit allows it,
        // the maximum becomes 107 and the thumb goes there instead of stopping at 100.
        const int room = static_cast<int>(std::min<int64_t>(wanted, limit));
        if (room > scrollBar->maximum()) {
            const QSignalBlocker block(scrollBar);
            scrollBar->setMaximum(room);
        }
        // Qt takes over the slider position after this signal, so the position set here becomes
        // the value. The signal block has ended by now, and the change reaches OnScrollBar.
        scrollBar->setSliderPosition(room);
    });
}

void TTrackWindow::BuildToolBar()
{
    // Two groups, so that choosing a curve shape does not release the edit mode button.
    QActionGroup* modes = new QActionGroup(this);
    QActionGroup* curves = new QActionGroup(this);
    for (const ToolEntry& entry : toolEntries) {
        if (entry.editingOnly && mode != Mode::Editing)
            continue;
        if (entry.kind == ToolKind::Separator) {
            toolBar->addSeparator();
            continue;
        }
        const QString icon = QString::fromStdString(IconPath(entry.command));
        // A missing picture file is no error: the button then shows its translated label.
        QAction* action = QFile::exists(icon)
            ? toolBar->addAction(QIcon(icon), QCoreApplication::translate("TTrackWindow", entry.label))
            : toolBar->addAction(QCoreApplication::translate("TTrackWindow", entry.label));
        action->setData(entry.command);
        // A hint holds two texts divided by a line break: "A\nB" gives status tip "A" and tooltip
        // "B". Without a break the tooltip stays empty, and Qt shows the action's text instead.
        if (const CommandInfo* info = FindCommand(entry.command); info && info->hint[0] != '\0') {
            const QString hint = QCoreApplication::translate("CommandTable", info->hint);
            action->setStatusTip(hint.section(QLatin1Char('\n'), 0, 0));
            action->setToolTip(hint.section(QLatin1Char('\n'), 1));
        }
        action->setCheckable(entry.kind != ToolKind::Command || entry.command == Cmd::StepRecord);
        // The group is chosen by the order of the ids: curve commands lie at CurveFreehand and
        // above, mode commands below it. A new exclusive command has to keep to that order.
        if (entry.kind == ToolKind::Exclusive)
            (entry.command >= Cmd::CurveFreehand ? curves : modes)->addAction(action);
        const int command = entry.command;
        // triggered is sent for clicks but not for setChecked, so UpdateToolBar can set the
        // buttons without running their commands.
        connect(action, &QAction::triggered, this, [this, command] { RunChosen(command); });
        toolActions[command] = action;
    }
    // Mute shows down while the track plays; it is a command, not a toggle of its own.
    if (QAction* mute = ToolAction(Cmd::TrackMute))
        mute->setCheckable(true);
}

// Null when the command has no button on this window's bar.
QAction* TTrackWindow::ToolAction(int command) const
{
    auto it = toolActions.find(command);
    return it == toolActions.end() ? nullptr : it->second;
}

// Asks EnableCommand for each button's state and copies it. A click has already flipped a
// checkable button by the time its command runs, so this also sets a button right whose command
// changed nothing.
void TTrackWindow::UpdateToolBar()
{
    for (auto& [command, action] : toolActions) {
        CommandEnabler enabler;
        enabler.id = command;
        EnableCommand(command, enabler);
        action->setEnabled(enabler.enabled);
        if (action->isCheckable())
            action->setChecked(enabler.check == CommandEnabler::Check::Checked);
    }
}

// In the editor this is the event list's width with the style's scroll bar, for example 294 + 16 =
// 310. In list mode no event list is shown, and the width serves to place the selectors at the
// top.
int32_t TTrackWindow::ListWidth() const
{
    if (mode == Mode::List)
        return 300;
    return 294 + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// `track` is -1 when nothing is bound and can be past the end after the song has shrunk, so it is
// tested against both the song's count and the slot limit. Code that reads the track's data asks
// this first.
bool TTrackWindow::HasTrack() const
{
    const VDLFile& song = host.Song();
    return track >= 0 && track < std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
}

// Runs the action on the control pane, then on the main pane, and skips a pane that does not
// exist.
void TTrackWindow::ForEachPane(const std::function<void(TInputWindowBase&)>& action)
{
    if (controlPane)
        action(*controlPane);
    if (mainPane)
        action(*mainPane);
}

// Binds a track to the window. An invalid number is allowed and empties it: `list` becomes null,
// the selector shows no entry, and the panes still get the number so that they let go of the
// former track.
void TTrackWindow::ShowTrack(int32_t t)
{
    track = t;
    if (!setUp)
        return;
    VDLFile& song = host.Song();
    const bool valid = HasTrack();
    // Points into the song's own event list, so it has to be set anew whenever the song or its
    // tracks change. The Song and TrackHeader notifications do this through RefreshTrackSelector.
    list = valid ? &song.Events(t) : nullptr;
    {
        const QSignalBlocker block(trackSelector);
        trackSelector->setCurrentIndex(valid ? t : -1);
    }
    if (mode == Mode::Editing) {
        const QString caption = valid ? tr("Track #%1 [%2]").arg(t).arg(TrackName(song, t)) : tr("Track Window");
        setWindowTitle(caption);
        if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
            child->setWindowTitle(caption);
        // The monitor is one row high here, so scrolling it to `t` shows just the bound track.
        if (monitorRow && valid)
            monitorRow->BuildRows(t);
    }
    ForEachPane([t](TInputWindowBase& pane) { pane.SetTrack(t); });
    if (eventList)
        eventList->SetTrack(t);
    // The thru track follows the shown track; with no valid track it stays as it was.
    if (valid)
        host.SetThruTrack(t);
    UpdateToolBar();
}

// Moves the left edge of the panes and then fits the scroll bar to it, the reverse of OnScrollBar.
// Without `force` an unchanged position costs nothing; Relayout forces it, because a new width
// changes the range even at the same place.
void TTrackWindow::ScrollAll(const Position& position, bool force)
{
    if (!force && position == leftEdge)
        return;
    const VDLFile& song = host.Song();
    leftEdge = position;
    leftEdgeTime = song.conductor.PositionToTicks(position);
    ForEachPane([&](TInputWindowBase& pane) { pane.SetLeftEdge(position, force); });
    // At least 1, since it is a divisor just below.
    const int32_t resolution = std::max<int32_t>(1, song.Resolution());
    const int quarters = static_cast<int>(leftEdgeTime / resolution);
    // Zoom is in pixels per quarter note: a pane of 480 pixels at zoom 24 shows 20 of them.
    const int inView = mainPaneWidth / std::max(1, zoom);
    // Unblocked, the new value would come back through OnScrollBar, which counts in whole quarter
    // notes: at resolution 480 a left edge at tick 4900 would jump back to 4800.
    const QSignalBlocker block(scrollBar);
    if (quarters + inView < scrollBar->maximum()) {
        scrollBar->setValue(quarters);
    } else {
        // The view reaches the end of the range, so the range is extended by a further view: left
        // edge 10 with 20 in view gives a maximum of 50.
        scrollBar->setRange(0, quarters + 2 * inView);
        scrollBar->setValue(quarters);
    }
}

// Turns a bar value, in quarter notes, into the left edge and passes it to the panes. The bar
// already stands where it should, so ScrollAll is not used.
void TTrackWindow::OnScrollBar(int position)
{
    if (!setUp)
        return;
    const VDLFile& song = host.Song();
    const int32_t resolution = song.Resolution();
    if (resolution <= 0)
        return;
    const int inView = mainPaneWidth / std::max(1, zoom);
    // Near the end the range grows by two views, which makes the bar practically endless. Not
    // while the thumb is held: a growing range would move the scale under the mouse.
    if (position + inView >= scrollBar->maximum() && !scrollBar->isSliderDown()) {
        const int64_t limit = song.conductor.PositionToTicks(Position(32768, 0)) / resolution;
        const int64_t grown = std::min<int64_t>(static_cast<int64_t>(scrollBar->maximum()) + 2 * inView, limit);
        const QSignalBlocker block(scrollBar);
        // The range never shrinks here, even when it already lies beyond the limit; a smaller
        // maximum could pull the value back.
        scrollBar->setMaximum(static_cast<int>(std::max<int64_t>(grown, scrollBar->maximum())));
    }
    leftEdgeTime = static_cast<int64_t>(position) * resolution;
    leftEdge = song.conductor.TicksToPosition(leftEdgeTime);
    ForEachPane([&](TInputWindowBase& pane) { pane.SetLeftEdge(leftEdge, false); });
}

// Sets the cursor in the panes, and scrolls only if the position lies outside the view.
void TTrackWindow::MakeVisible(const Position& position, bool follow)
{
    ForEachPane([&](TInputWindowBase& pane) { pane.SetCursorPosition(position); });
    const VDLFile& song = host.Song();
    const int32_t resolution = song.Resolution();
    if (resolution <= 0)
        return;
    // Pixels from the left edge. Multiplying before dividing keeps parts of a quarter note: 240
    // ticks at zoom 24 and resolution 480 give 12, where dividing first would give 0.
    const int64_t x = (song.conductor.PositionToTicks(position) - leftEdgeTime) * zoom / resolution;
    const int64_t width = mainPane->contentWidth;
    // During playback the view turns early, at 85 % of the width, so what comes next is already in
    // sight: 850 of 1000 pixels.
    const int64_t limit = follow ? width * 85 / 100 : width;
    if (x >= 0 && x <= limit)
        return;
    // The new left edge is the start of the measure, not the position itself, so the beginning of
    // the measure stays readable.
    ScrollAll(Position(position.measure, 0), false);
}

void TTrackWindow::SetZoom(int32_t newZoom)
{
    zoom = newZoom;
    ForEachPane([newZoom](TInputWindowBase& pane) { pane.SetZoom(newZoom); });
}

// Places the children in bands from the top: selectors and buttons, tool bar, monitor row in the
// editor, then event list and panes side by side, and a 16 pixel strip with message and scroll
// bar. Sizes are held at 0 or more, because a tiny window would make the differences negative.
void TTrackWindow::Relayout()
{
    const int W = width();
    const int H = height();
    const int E = ListWidth();
    const bool listShown = mode == Mode::Editing && eventListShown;
    trackSelector->setGeometry(8, 4, std::max(0, E - 106), trackSelector->sizeHint().height());
    // Limits the open list to about 400 pixels: at 20 pixels an entry, 20 entries show before it
    // scrolls.
    trackSelector->setMaxVisibleItems(400 / std::max(1, trackSelector->sizeHint().height()));
    gridSelector->setGeometry(E - 90, 4, 80, gridSelector->sizeHint().height());
    markerSelector->setGeometry(E - 2, 4, 60, markerSelector->sizeHint().height());
    goButton->setGeometry(E + 66, 4, 40, RowHeight);
    playButton->setGeometry(E + 106, 4, 40, RowHeight);
    for (int i = 0; i < MarkerButtonCount; ++i)
        markerButtons[static_cast<size_t>(i)]->setGeometry(E + 154 + 32 * i, 4, 32, RowHeight);
    toolBar->setGeometry(4, 28, W, 25);
    int y0 = 58;
    if (mode == Mode::Editing) {
        monitorRow->setGeometry(4, 58, std::max(0, W - 8), 26);
        y0 = 86;
        eventList->setGeometry(0, y0, listShown ? E : 0, std::max(0, H - y0 - 16));
        eventList->setVisible(listShown);
        // The list takes the focus only in a visible window, so laying out during construction
        // does not ask for it.
        if (listShown && isVisible())
            eventList->setFocus();
    }
    const int x0 = listShown ? E + 3 : 0;
    QWidget* area = splitter ? static_cast<QWidget*>(splitter) : mainPane;
    area->setGeometry(x0, y0, std::max(0, W - x0), std::max(0, H - y0 - 16));
    const int messageWidth = listShown ? E : 128;
    messageBar->setGeometry(0, H - 16, messageWidth, 16);
    scrollBar->setGeometry(messageWidth, H - 16, std::max(0, W - messageWidth), 16);
    if (splitter) {
        // The splitter places its panes when it lays out; the width is known now.
        mainPane->resize(std::max(0, W - x0), mainPane->height());
    }
    // Read after the panes have their new size, because ScrollAll computes the scroll range from
    // this width.
    mainPaneWidth = mainPane->ClientWidth();
    ScrollAll(leftEdge, true);
    if (area)
        area->update();
}

void TTrackWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// Rebuilds the track box from the song and binds a track that exists. It runs for a new song and
// for changed track headers, so names and count may both differ from before.
void TTrackWindow::RefreshTrackSelector()
{
    VDLFile& song = host.Song();
    const int32_t count = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
    // The bound track is gone, so the last one takes its place: track 9 in a song of 5 becomes 4,
    // and an empty song gives -1.
    if (track >= count)
        ShowTrack(count - 1);
    {
        const QSignalBlocker block(trackSelector);
        trackSelector->clear();
        // Track 0 is listed as the conductor and the others with number and name, so a line in the
        // box equals its track number.
        if (count > 0)
            trackSelector->addItem(tr("Conductor Track"));
        for (int32_t i = 1; i < count; ++i)
            trackSelector->addItem(tr("#%1: %2").arg(i).arg(TrackName(song, i)));
        // With nothing bound yet, -1 becomes 0, so a song that has tracks also has one of them
        // selected.
        trackSelector->setCurrentIndex(count > 0 ? std::max(0, track) : -1);
    }
    // With no track left nothing is bound: empty panes, edit commands off.
    ShowTrack(count > 0 ? trackSelector->currentIndex() : -1);
}

// Rebuilds the mark box and the mark buttons from the conductor list. Each conductor entry gets a
// line, also without a mark, because GoToMarker and PlayMarker use the line number as the index
// into that list.
void TTrackWindow::RefreshMarks()
{
    const TimeSignatureList& conductor = host.Song().conductor;
    const QSignalBlocker block(markerSelector);
    markerSelector->clear();
    const int32_t count = conductor.Count();
    for (int32_t i = 0; i < count; ++i) {
        const TimeSignature& entry = conductor[i];
        const QString mark = QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(entry.Mark())));
        // Only the first MarkerButtonCount entries have a button; later ones are reached through
        // the box.
        if (i < MarkerButtonCount) {
            QPushButton* button = markerButtons[static_cast<size_t>(i)];
            // An entry without a mark shows its measure on the button, such as "M12", and its time
            // signature and key in the box.
            button->setText(mark.isEmpty() ? tr("M%1").arg(entry.measure) : mark);
            button->show();
        }
        markerSelector->addItem(mark.isEmpty() ? tr("%1/%2 %3")
                                                     .arg(entry.numerator)
                                                     .arg(entry.denominator)
                                                     .arg(QString::fromLatin1(KeyName(entry.key)))
                                               : mark);
    }
    FitPopupToItems(markerSelector);
    // Buttons beyond the list may still carry marks from before: with 3 entries those from index 3
    // on are hidden.
    for (int32_t i = std::max(0, count); i < MarkerButtonCount; ++i)
        markerButtons[static_cast<size_t>(i)]->hide();
}

// Moves playback, the event list and the panes to the chosen mark's measure. Focus goes back
// first, so it returns to the list or window even when no mark is chosen.
void TTrackWindow::GoToMarker()
{
    FocusList();
    const int line = markerSelector->currentIndex();
    const TimeSignatureList& conductor = host.Song().conductor;
    // The box gives -1 when it is empty, and the conductor list may have changed since the box was
    // filled.
    if (line < 0 || line >= conductor.Count())
        return;
    const int measure = conductor[line].measure;
    host.PlayAtHS(measure, 0);
    if (eventList && list) {
        // A negative index means that there is no event to go to; the panes scroll to the measure
        // all the same.
        const int32_t first = list->FirstIndexOfMeasure(measure);
        if (first >= 0)
            eventList->GoToEvent(first, -1, false);
    }
    ScrollAll(Position(static_cast<uint16_t>(measure), 0), false);
}

// Like GoToMarker, but starts playing from the mark and leaves the panes and the event list where
// they are.
void TTrackWindow::PlayMarker()
{
    FocusList();
    const int line = markerSelector->currentIndex();
    const TimeSignatureList& conductor = host.Song().conductor;
    if (line < 0 || line >= conductor.Count())
        return;
    host.PlayAtHS(conductor[line].measure, 0);
    host.Resume();
}

// Makes the menu with each entry's state worked out at that moment. The actions are connected to
// nothing; they carry their command id as data, and the caller runs the one that was chosen.
std::unique_ptr<QMenu> TTrackWindow::BuildContextMenu(bool withProperties)
{
    // No parent: the caller owns the menu, which may outlive this window.
    auto menu = std::make_unique<QMenu>();
    auto add = [&](int command, const char* text) {
        QAction* action = menu->addAction(QCoreApplication::translate("TTrackWindow", text));
        action->setData(command);
        CommandEnabler enabler;
        enabler.id = command;
        if (HandlesCommand(command))
            EnableCommand(command, enabler);
        // Undo is not handled by this window, so EnableCommand is not asked and the state comes
        // straight from the history.
        if (command == Cmd::Undo)
            enabler.Enable(host.History().CanUndo());
        // Stricter than the Delete command itself, which can also delete the event at the event
        // list's cursor row: the menu entry needs a selection in this track.
        if (command == Cmd::Delete)
            enabler.Enable(host.Edit().Selection().IsActiveFor(track) && HasTrack());
        action->setEnabled(enabler.enabled);
        // Without a check state the entry is a plain command and gets no check box.
        if (enabler.check != CommandEnabler::Check::None) {
            action->setCheckable(true);
            action->setChecked(enabler.check == CommandEnabler::Check::Checked);
        }
        return action;
    };
    for (const MenuEntry& entry : contextEntries) {
        if (entry.command == 0) {
            menu->addSeparator();
            continue;
        }
        if (entry.command == Cmd::TrackDrawMode && mode != Mode::Editing)
            continue;
        add(entry.command, entry.text);
    }
    if (withProperties) {
        menu->addSeparator();
        add(Cmd::Properties, QT_TRANSLATE_NOOP("TTrackWindow", "プロパティ(&R)"))->setEnabled(true);
    }
    return menu;
}

// Waits until the menu closes; dismissing it gives null. The menu owns the chosen action, so the
// id is read before the menu goes at the end of the method.
void TTrackWindow::ShowContextMenu(bool withProperties, const QPoint& globalPosition)
{
    std::unique_ptr<QMenu> menu = BuildContextMenu(withProperties);
    QAction* chosen = menu->exec(globalPosition);
    if (chosen)
        RunChosen(chosen->data().toInt());
}

void TTrackWindow::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(false, event->globalPos()); }

// The common way in for buttons and menus. The enabled state is asked again here, because it may
// have changed since the button or entry was drawn. Commands this window does not handle go to the
// host, with this window as their origin.
void TTrackWindow::RunChosen(int id)
{
    if (HandlesCommand(id)) {
        CommandEnabler enabler;
        enabler.id = id;
        EnableCommand(id, enabler);
        if (enabler.enabled)
            DoCommand(id);
        UpdateToolBar();
        return;
    }
    host.RouteCommand(id, this);
    UpdateToolBar();
}

// Tells whether a command belongs to this window, not whether it can run now; that is for
// EnableCommand. The answer depends on the mode, since insert commands need the event list and
// quick buttons need the control pane.
bool TTrackWindow::HandlesCommand(int id) const
{
    switch (id) {
    case Cmd::TrackRangeMode:
    case Cmd::TrackDrawMode:
    case Cmd::TrackEraseMode:
    case Cmd::TrackGrid:
    case Cmd::TrackLengthGrid:
    case Cmd::CurveFreehand:
    case Cmd::CurveLine:
    case Cmd::CurveRoot:
    case Cmd::CurveSquare:
    case Cmd::CurveRandom:
    case Cmd::TrackEventList:
    case Cmd::TrackNext:
    case Cmd::TrackPrevious:
    case Cmd::TrackMute:
    case Cmd::Solo:
    case Cmd::UnmuteAll:
    case Cmd::TrackProperties:
    case Cmd::ZoomIn:
    case Cmd::ZoomOut:
    case Cmd::Zoom24:
    case Cmd::Zoom12:
    case Cmd::Zoom6:
    case Cmd::ExclusiveReceive:
    case Cmd::DisplayFilter:
    case Cmd::PageRight:
    case Cmd::PageLeft:
    case Cmd::PageUp:
    case Cmd::PageDown:
    case Cmd::Record:
    case Cmd::StepRecord:
    case Cmd::PlayLoop:
    case Cmd::LocateCursor:
    case Cmd::FollowPlayback:
    case GoId:
    case PlayId:
        return true;
    case Cmd::PlayAtRow:
        return eventList != nullptr;
    default:
        if (eventList && TEventList::IsInsertCommand(id))
            return true;
        return IsEditCommand(id) || (id >= MarkerButtonFirst && id < MarkerButtonFirst + MarkerButtonCount)
            || (controlPane && IsQuickButton(id));
    }
}

// Gives a command's enabled and checked state, read by tool bar, menu and RunChosen alike. Cases
// that set only a check, and ids that reach the end unmatched, leave the enabled state as the
// caller passed it.
void TTrackWindow::EnableCommand(int id, CommandEnabler& enabler)
{
    const EditSelection& selection = host.Edit().Selection();
    const bool valid = HasTrack();
    OperationDialogs* dialogs = host.Dialogs();
    switch (id) {
    case Cmd::TrackRangeMode:
    case Cmd::TrackDrawMode:
    case Cmd::TrackEraseMode:
        enabler.Enable(id != Cmd::TrackDrawMode || mode == Mode::Editing);
        // Edit modes are numbered by their distance from TrackRangeMode, so the three ids must
        // stay consecutive and in the order of the mode constants. RunCommand sets the mode by the
        // same subtraction.
        enabler.SetCheck(editMode == id - Cmd::TrackRangeMode);
        return;
    case Cmd::TrackGrid:
        enabler.SetCheck(gridOn);
        return;
    case Cmd::TrackLengthGrid:
        enabler.SetCheck(lengthGridOn);
        return;
    case Cmd::CurveFreehand:
    case Cmd::CurveLine:
    case Cmd::CurveRoot:
    case Cmd::CurveSquare:
    case Cmd::CurveRandom:
        enabler.Enable(mode == Mode::Editing);
        // Shapes are numbered from CurveFreehand in the same way. CurveSquare counts among them
        // although the tool bar has no button for it.
        enabler.SetCheck(curveShape == id - Cmd::CurveFreehand);
        return;
    case Cmd::TrackEventList:
        enabler.Enable(mode == Mode::Editing);
        enabler.SetCheck(eventListShown);
        return;
    case Cmd::FollowPlayback:
        enabler.SetCheck(followPlayback);
        return;
    case Cmd::TrackMute:
        enabler.Enable(valid);
        enabler.SetCheck(valid && !host.IsMuted(track));
        return;
    case Cmd::Solo:
    case Cmd::TrackProperties:
    case Cmd::Record:
        enabler.Enable(valid);
        return;
    case Cmd::ZoomIn:
        // The same limits as in RunCommand.
        enabler.Enable(zoom < 96);
        return;
    case Cmd::ZoomOut:
        enabler.Enable(zoom > 1);
        return;
    case Cmd::TrackNext:
        enabler.Enable(track + 1 < host.Song().TrackCount());
        return;
    case Cmd::TrackPrevious:
        enabler.Enable(track > 0);
        return;
    case Cmd::StepRecord:
        // Pressed while open; otherwise only when no window holds the input.
        enabler.Enable(stepRecording->IsOpen() || (valid && !host.InputHeld()));
        enabler.SetCheck(stepRecording->IsOpen());
        return;
    case Cmd::ExclusiveReceive:
        enabler.Enable(CanReceiveExclusive());
        return;
    case Cmd::DisplayFilter:
        enabler.Enable(dialogs != nullptr);
        return;
    case Cmd::PlayLoop:
        enabler.Enable(valid && selection.IsActiveFor(track));
        return;
    case Cmd::PlayAtRow:
        enabler.Enable(valid && eventList && eventList->CursorEventIndex() >= 0);
        return;
    default:
        if (eventList && TEventList::IsInsertCommand(id)) {
            // Inserting needs a cursor row in an event list the user can see; inserting a plugin
            // event also needs a plugin manager.
            enabler.Enable(valid && eventListShown && eventList->CursorEventIndex() >= 0
                && (id != Cmd::InsertPlugin || Plugins() != nullptr));
            return;
        }
        break;
    }
    if (!IsEditCommand(id))
        return;
    if (!valid) {
        enabler.Enable(false);
        return;
    }
    // These three ask for their values in a dialog first, so without dialogs they cannot run.
    if ((id == Cmd::Transpose || id == Cmd::Quantize || id == Cmd::LumpChange) && !dialogs) {
        enabler.Enable(false);
        return;
    }
    // EditCommands is made for the moment from the host's edit state and history; it decides about
    // the remaining edit commands.
    EditCommands commands(host.Edit(), host.History());
    enabler.Enable(commands.IsEnabled(id, EditTarget {track, mode == Mode::List}));
}

// Runs a command on the bound track's events. Those with a dialog change nothing when it is
// cancelled.
void TTrackWindow::EditCommand(int id)
{
    if (!HasTrack())
        return;
    EditCommands commands(host.Edit(), host.History());
    const EditTarget target {track, mode == Mode::List};
    OperationDialogs* dialogs = host.Dialogs();
    switch (id) {
    case Cmd::SelectAll:
        // The display filter goes along, so the selection can take account of which events are
        // shown.
        commands.SelectAll(target, &displayFilter);
        return;
    case Cmd::Transpose: {
        int32_t semitones = 0;
        if (dialogs && dialogs->Transpose(this, semitones))
            commands.Transpose(target, semitones);
        return;
    }
    case Cmd::Quantize: {
        QuantizeChoice choice;
        // The dialog starts from the grid chosen in this window and may replace it.
        choice.grid = NoteLengthTable::Ticks(gridSelector->currentIndex(), host.Song().Resolution());
        if (!dialogs || !dialogs->Quantize(this, host.Song().Resolution(), choice))
            return;
        // Outside 0-100 % a tick would move before its measure or far past it.
        if (choice.strength < 0 || choice.strength > 100) {
            host.ReportError(tr("クォンタイズの強さは0から100の範囲で指定してください。"));
            return;
        }
        commands.Quantize(target, choice.grid, choice.strength, choice.adjustGate);
        return;
    }
    case Cmd::LumpChange: {
        LumpChangeRequest request;
        const int32_t module = host.Song().Track(track).module;
        if (!dialogs || !dialogs->LumpChange(this, module, request))
            return;
        // Kept in a local because its address is passed on; it must last until LumpChange returns.
        const LumpChangeControlTable controls = host.ControlTable(module);
        commands.LumpChange(target, request, &controls);
        return;
    }
    default:
        // A Delete without a fitting selection deletes the event at the event list's cursor row.
        commands.Run(id, target, id == Cmd::Delete && eventList ? eventList->CursorEventIndex() : -1);
        return;
    }
}

// Keys and the mouse wheel come here directly, past the enabled check in RunChosen, so cases in
// RunCommand test their own conditions, such as the zoom limits or the next track.
void TTrackWindow::DoCommand(int id)
{
    GuiGuard::Run([&] { RunCommand(id); });
}

// Carries the command out. Ids that are recognised by range or by a helper are dealt with first,
// and single ids in the switch after them.
void TTrackWindow::RunCommand(int id)
{
    if (IsEditCommand(id)) {
        EditCommand(id);
        UpdateToolBar();
        return;
    }
    // The control pane's quick buttons, also when chosen by number.
    if (controlPane && IsQuickButton(id)) {
        controlPane->DoCommand(id);
        return;
    }
    if (id >= MarkerButtonFirst && id < MarkerButtonFirst + MarkerButtonCount) {
        // Button number, box line and conductor entry share one index, so choosing the line first
        // lets GoToMarker do the rest.
        markerSelector->setCurrentIndex(id - MarkerButtonFirst);
        GoToMarker();
        FocusList();
        return;
    }
    if (eventList && TEventList::IsInsertCommand(id)) {
        eventList->InsertCommand(id);
        UpdateToolBar();
        return;
    }
    switch (id) {
    case Cmd::TrackRangeMode:
    case Cmd::TrackDrawMode:
    case Cmd::TrackEraseMode:
        editMode = id - Cmd::TrackRangeMode;
        break;
    case Cmd::TrackGrid:
        gridOn = !gridOn;
        break;
    case Cmd::TrackLengthGrid:
        lengthGridOn = !lengthGridOn;
        break;
    case Cmd::CurveFreehand:
    case Cmd::CurveLine:
    case Cmd::CurveRoot:
    case Cmd::CurveSquare:
    case Cmd::CurveRandom:
        curveShape = id - Cmd::CurveFreehand;
        break;
    case Cmd::TrackEventList:
        eventListShown = !eventListShown;
        // The panes move when the list comes or goes, so the window is laid out again.
        Relayout();
        break;
    case Cmd::TrackNext:
        if (track + 1 < host.Song().TrackCount())
            ShowTrack(track + 1);
        break;
    case Cmd::TrackPrevious:
        if (track > 0)
            ShowTrack(track - 1);
        break;
    case Cmd::TrackMute:
        if (HasTrack())
            host.SetMute(track, !host.IsMuted(track));
        break;
    case Cmd::Solo:
        host.Solo(track);
        break;
    case Cmd::UnmuteAll:
        // No track has the number -1; the host takes it as the end of the solo, so the tracks
        // sound again.
        host.Solo(-1);
        break;
    case Cmd::TrackProperties:
        if (HasTrack())
            host.TrackProperties(track);
        break;
    case Cmd::ZoomIn:
        // Steps double or halve: from 24 up to 48 and 96, down to 12, 6, 3 and 1. Halving 3 drops
        // the rest, so zooming in again from 1 gives 2, not 3.
        if (zoom < 96)
            SetZoom(zoom * 2);
        break;
    case Cmd::ZoomOut:
        if (zoom > 1)
            SetZoom(zoom / 2);
        break;
    case Cmd::Zoom24:
        SetZoom(24);
        break;
    case Cmd::Zoom12:
        SetZoom(12);
        break;
    case Cmd::Zoom6:
        SetZoom(6);
        break;
    case Cmd::DisplayFilter:
        // The dialog edits displayFilter in place. After it is confirmed the panes redraw and the
        // event list makes its rows anew, since both depend on the filter.
        if (OperationDialogs* dialogs = host.Dialogs(); dialogs && dialogs->DisplayFilter(this, displayFilter, track)) {
            ForEachPane([](TInputWindowBase& pane) { pane.InvalidateContent(); });
            if (eventList)
                eventList->RebuildRows();
        }
        break;
    case Cmd::PlayAtRow:
        if (eventList && list) {
            // No event at the cursor row gives null, and playback stays where it is.
            if (const Event* event = list->Get(eventList->CursorEventIndex()))
                LocateAt(event->GetPosition());
        }
        break;
    case Cmd::PageRight:
        // Goes through the bar's own action, so at the end of the range the handler in
        // BuildChildren makes room first.
        scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Cmd::PageLeft:
        scrollBar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Cmd::PageUp:
        mainPane->ScrollLines(-mainPane->PageStep());
        break;
    case Cmd::PageDown:
        mainPane->ScrollLines(mainPane->PageStep());
        break;
    case Cmd::Record:
        // The thru track is set to this track again when RealtimeRecording reports success.
        if (HasTrack() && host.RealtimeRecording(track))
            host.SetThruTrack(track);
        break;
    case Cmd::ExclusiveReceive:
        // Also proves that the input and the event list exist, which are dereferenced next.
        if (CanReceiveExclusive())
            ReceiveExclusive(*host.ReceptionInput(), *eventList);
        break;
    case Cmd::StepRecord:
        if (stepRecording->IsOpen())
            stepRecording->Close();
        else if (HasTrack())
            stepRecording->Open();
        break;
    case Cmd::PlayLoop: {
        const EditSelection& selection = host.Edit().Selection();
        if (selection.IsActiveFor(track))
            host.PlayLoop(selection.from, selection.to);
        break;
    }
    case Cmd::LocateCursor: {
        // Playback is paused before its position moves to the edit cursor, so it does not run on
        // from there.
        host.Pause();
        const Position cursor = host.Edit().EditCursor();
        host.PlayAtHS(cursor.measure, cursor.tick);
        break;
    }
    case Cmd::FollowPlayback:
        followPlayback = !followPlayback;
        break;
    case GoId:
        GoToMarker();
        break;
    case PlayId:
        PlayMarker();
        break;
    default:
        break;
    }
    UpdateToolBar();
}

void TTrackWindow::Notify(int code, int a, int b)
{
    GuiGuard::Run([&] { HandleNotification(code, a, b); });
}

// Translates notifications into the smallest refresh that covers them.
void TTrackWindow::HandleNotification(int code, int a, int b)
{
    switch (code) {
    case Notification::Song:
        // RefreshTrackSelector ends in ShowTrack, which also replaces the pointer into the old
        // song's events.
        RefreshMarks();
        RefreshTrackSelector();
        break;
    case Notification::TrackHeader:
        RefreshTrackSelector();
        break;
    case Notification::ConductorList:
        RefreshMarks();
        break;
    case Notification::CurrentPosition:
        // `a` is the measure and `b` the tick. This is a jump and not running playback, so the
        // full width counts as visible.
        MakeVisible(Position(static_cast<uint16_t>(a), b), false);
        break;
    case Notification::FollowPlay:
        if (followPlayback)
            MakeVisible(Position(static_cast<uint16_t>(a), b), true);
        break;
    case Notification::Played:
        // `a` is the track and `b` the index of the event that played. The list follows only for
        // the track it shows.
        if (a == track && eventList && followPlayback)
            eventList->GoToEvent(b, -1, true);
        break;
    case Notification::Selection:
    case Notification::TrackEvents:
        // A changed selection or event list can switch edit commands and the loop button on or
        // off.
        UpdateToolBar();
        break;
    default:
        break;
    }
}

// Ticks between grid lines, or -1 when the grid of that kind is switched off. With a sixteenth
// chosen and 480 ticks to the quarter note the step is 120.
int32_t TTrackWindow::GridStep(int32_t resolution, int32_t kind) const
{
    if ((kind == PlacementGrid && !gridOn) || (kind == LengthGrid && !lengthGridOn))
        return -1;
    return NoteLengthTable::Ticks(gridSelector->currentIndex(), resolution);
}

bool TTrackWindow::FilterShows(const Event& event) const { return displayFilter.Shows(event); }

void TTrackWindow::FilterMask(SelectionMask& mask, const EventList& events) const
{
    displayFilter.ApplyToMask(mask, events);
}

void TTrackWindow::StatusText(const QString& text) { messageBar->setText(text); }

// Hands the keyboard to the event list if it can be seen, otherwise to the window itself, as a
// hidden list could not use the keys.
void TTrackWindow::FocusList()
{
    if (eventList && eventList->isVisible())
        eventList->setFocus();
    else
        setFocus();
}

const ModuleManager* TTrackWindow::Modules() const { return host.Modules(); }

const PluginManager* TTrackWindow::Plugins() const { return host.Plugins(); }

MIDIOutBase* TTrackWindow::Output() { return host.Output(); }

void TTrackWindow::SendEventNow(int32_t eventTrack, const Event& event) { host.SendEventNow(eventTrack, event); }

void TTrackWindow::LocateAt(const Position& position) { host.PlayAtHS(position.measure, position.tick); }

NoteEntryMemory TTrackWindow::NoteEntry() const { return host.NoteEntry(); }

void TTrackWindow::SetNoteEntry(const NoteEntryMemory& memory) { host.SetNoteEntry(memory); }

void TTrackWindow::ContextMenu(const QPoint& globalPosition) { ShowContextMenu(false, globalPosition); }

void TTrackWindow::ScrollAllPanes(const Position& position, bool force) { ScrollAll(position, force); }

// Takes the way through RunChosen, so a Delete that is not enabled does nothing and the buttons
// are brought up to date.
void TTrackWindow::DeleteCommand() { RunChosen(Cmd::Delete); }

// One zoom command for each step, inwards for positive counts: -2 at zoom 24 ends at 6. The limits
// are tested at each step, so a large count stops at the end of the range.
void TTrackWindow::WheelZoom(int32_t steps)
{
    for (int32_t i = 0; i < std::abs(steps); ++i)
        DoCommand(steps > 0 ? Cmd::ZoomIn : Cmd::ZoomOut);
}

// setValue keeps within the bar's range and reports the change to OnScrollBar, which moves the
// panes and lengthens the range near its end. Further turns can therefore go on past the former
// end.
void TTrackWindow::WheelScroll(int32_t quarterNotes) { scrollBar->setValue(scrollBar->value() + quarterNotes); }

// Runs the window's own keys and returns true for a key it has taken, even when there is no track
// to act on, so the child with the focus does not use it as well.
bool TTrackWindow::TakeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Drops the other modifiers, such as the keypad flag, which would spoil the exact comparisons
    // below.
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (relevant == Qt::ControlModifier && key == Qt::Key_PageDown) {
        DoCommand(Cmd::TrackNext);
        return true;
    }
    if (relevant == Qt::ControlModifier && key == Qt::Key_PageUp) {
        DoCommand(Cmd::TrackPrevious);
        return true;
    }
    if (relevant == Qt::ShiftModifier && (key == Qt::Key_F9 || key == Qt::Key_F8)) {
        if (HasTrack())
            host.Solo(track);
        return true;
    }
    if (relevant == Qt::NoModifier && key == Qt::Key_F8) {
        // Stepping plays from event to event by hand, so running playback is paused first.
        if (host.IsPlaying())
            host.Pause();
        if (HasTrack())
            host.StepToNextEvent(track);
        return true;
    }
    return false;
}

// Sees the events of the whole application, so it turns away the unrelated ones first. Returning
// true keeps a key press from the widget it was meant for.
bool TTrackWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf does not reach into separate windows, so dialogs opened from here keep their
    // keys.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool taken = false;
    GuiGuard::Run([&] {
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep these keys from the accelerators so that the press comes here.
            const int code = key->key();
            // These combinations have to match the ones TakeKey handles: a key taken there but
            // missing here would go to a menu accelerator that uses it.
            if (code == Qt::Key_PageDown || code == Qt::Key_PageUp || code == Qt::Key_F8 || code == Qt::Key_F9) {
                const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
                if ((mods == Qt::ControlModifier && (code == Qt::Key_PageDown || code == Qt::Key_PageUp))
                    || (mods == Qt::ShiftModifier && (code == Qt::Key_F8 || code == Qt::Key_F9))
                    || (mods == Qt::NoModifier && code == Qt::Key_F8))
                    event->accept();
            }
            return;
        }
        taken = TakeKey(key->key(), key->modifiers());
    });
    return taken;
}

// Closes step recording if its object has been made.
void TTrackWindow::EndStepRecording()
{
    if (stepRecording)
        stepRecording->Close();
}

// Brings the Step button up again, since its checked state comes from whether step recording is
// open.
void TTrackWindow::StepRecordingClosed() { UpdateToolBar(); }

bool TTrackWindow::CanReceiveExclusive() const
{
    // Into the event list's cursor row; not while a window holds the input or
    // a take records from it.
    MidiIn2* input = host.ReceptionInput();
    return HasTrack() && eventList && eventListShown && eventList->isVisible() && input && !input->Claimed()
        && !input->Recording();
}

// Lets the user receive in a modal dialog and then puts the exclusive events at the event list's
// cursor row. Cancelling inserts nothing.
void TTrackWindow::ReceiveExclusive(MidiIn2& input, TEventList& list)
{
    TExclusiveReceiveDialog dialog(input, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Holds pointers into the input's recording, not copies, so the recording must stay unchanged
    // until the events are inserted.
    std::vector<const Event*> received;
    const EventList& recorded = input.Recorded();
    for (int32_t i = 0; i < recorded.Count(); ++i)
        if (const Event* event = recorded.Get(i); event->kind == EVENT_EXCLUSIVE)
            received.push_back(event);
    // One undo step that removes them again, announced as a change of the track.
    if (!received.empty() && list.InsertEventsAtCursor(received) == 0)
        host.ReportError(tr("カーソル行にイベントがないため、受信したエクスクルーシブデータを挿入できませんでした。"));
}
