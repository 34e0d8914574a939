/*
 * Builds the main window and turns menu items, tool buttons, shortcuts and posted events into
 * calls on command targets and the owner. Each command id goes through ExecuteCommand, which has
 * Route list the targets from the focused widget outwards, ending with this frame and its owner.
 * The same route decides how menu items and tool buttons are enabled and checked, before a menu
 * opens, after a command and when the event loop goes idle. A timer broadcasts the play position
 * during playback, and the frame's rectangle is handed to the owner once, at closing or
 * destruction.
 */
#include "app/TMainFrame.h"
#include "app/GuiGuard.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/DataManDispatcher.h"
#include "app/FrameOwner.h"
#include "app/QtMessageTarget.h"
#include "app/TBPMGadget.h"
#include "app/TLocationGadget.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"

namespace {
QString Utf8(const char* text) { return QString::fromUtf8(text); }

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Texts of the command table in the interface language.
QString CommandText(const char* text) { return QCoreApplication::translate("CommandTable", text); }

QIcon ProgramWindowIcon() { return QIcon(Utf8(IconPath(::ProgramIcon))); }
} // namespace

TMainFrame::TMainFrame(FrameOwner& owner) : owner(owner)
{
    setWindowTitle(QStringLiteral("Vardel"));
    setWindowIcon(ProgramWindowIcon());
    setAcceptDrops(true);
    client = new QMdiArea(this);
    client->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    client->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(client);
    // The menu comes before the tool bar because tool buttons reuse the actions made for menu
    // items.
    BuildMenu();
    BuildAccelerators();
    BuildToolBar();
    BuildStatusBar();
    resize(800, 600);
    focusConnection
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { TrackFocus(now); });
    // Only the first interval is 10 ms; timerEvent restarts the timer with 50 ms.
    positionTimer = startTimer(10, Qt::PreciseTimer);
    // Idle processing runs whenever the event loop is about to wait for input.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        idleConnection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnIdle(); });
}

TMainFrame::~TMainFrame()
{
    // The base classes' destructors move the focus and may run the event
    // dispatcher; by then this frame must no longer hear about it.
    disconnect(focusConnection);
    disconnect(idleConnection);
    // Covers a frame destroyed without an accepted close; after closeEvent has saved, this does
    // nothing.
    SaveFrameRect();
}

QAction* TMainFrame::NewCommandAction(int id, QObject* parent)
{
    auto* action = new QAction(parent);
    // UpdateMenu and UpdateToolBar read the id back from here to look up the command's state.
    action->setData(id);
    if (const CommandInfo* info = FindCommand(id)) {
        action->setText(CommandText(info->text));
        // The status bar part of a hint, then after a line break its tool tip.
        const QString hint = info->hint[0] ? CommandText(info->hint) : QString();
        action->setStatusTip(hint.section(QLatin1Char('\n'), 0, 0));
        const QString tip = hint.section(QLatin1Char('\n'), 1);
        if (!tip.isEmpty())
            action->setToolTip(tip);
    }
    // The route decides what a command does; Qt's own shortcut of the action
    // stays empty because the accelerator table is separate.
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    return action;
}

void TMainFrame::BuildMenu()
{
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(CommandText(popup.title));
        popups.push_back(menu);
        for (int id : popup.items) {
            if (id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = NewCommandAction(id, this);
            // Kept by id so that BuildToolBar can find it. If an id stands in two popups, the map
            // holds the later action.
            actions[id] = action;
            menu->addAction(action);
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // The exit item's enabling is the hook that refreshes the history.
            if (menu == popups.front())
                RebuildHistoryItems();
            UpdateMenu(menu);
        });
    }
    // Fills in the history at once, so the items exist before the menu is first opened.
    RebuildHistoryItems();
}

void TMainFrame::RebuildHistoryItems()
{
    QMenu* fileMenu = popups.front();
    // These actions belong to this list alone, not to the `actions` map, so deleting them leaves
    // no stale entry there.
    for (QAction* action : historyActions) {
        fileMenu->removeAction(action);
        delete action;
    }
    historyActions.clear();
    std::vector<std::string> entries = owner.HistoryEntries();
    for (int entry = 0; entry < static_cast<int>(entries.size()) && entry < 10; ++entry) {
        if (entries[entry].empty())
            continue;
        // The id follows the slot, not the visible position: with slots "a", "" and "c" the two
        // items get HistoryFirst and HistoryFirst + 2.
        int id = Cmd::HistoryFirst + entry;
        // An '&' in the path is shown as itself, not taken as a mnemonic.
        QString path = Utf8(entries[entry]).replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(Utf8(HistoryItemText(entry, path.toStdString())), fileMenu);
        action->setData(id);
        action->setStatusTip(Utf8(entries[entry]));
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        fileMenu->addAction(action);
        historyActions.push_back(action);
    }
}

void TMainFrame::BuildAccelerators()
{
    for (const Accelerator& accelerator : AcceleratorTable()) {
        if (accelerator.interceptedByApplication)
            continue;
        auto* shortcut = new QShortcut(QKeySequence(Utf8(accelerator.key), QKeySequence::PortableText), this);
        // The shortcut works while this window is active, whichever of its widgets has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        int id = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { ExecuteCommand(id); });
    }
}

void TMainFrame::BuildToolBar()
{
    toolBar = addToolBar(QCoreApplication::translate("TMainFrame", "Tool Bar"));
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setIconSize(QSize(20, 20));
    QFont gadgetFont = toolBar->font();
    gadgetFont.setPointSize(ToolBarFontSize);
    toolBar->setFont(gadgetFont);
    toolBar->setStyleSheet(QStringLiteral("QToolBar::separator { width: %1px; }").arg(ToolBarSeparatorWidth));
    for (const ToolItem& item : MainToolBar()) {
        switch (item.kind) {
        case ToolItemKind::Separator:
            toolBar->addSeparator();
            break;
        case ToolItemKind::LocationGadget:
            // Both gadgets ask the owner for their value through a callback each time they
            // refresh.
            locationGadget
                = new TLocationGadget([this](int& measure, int& tick) { owner.PlayPosition(measure, tick); });
            toolBar->addWidget(locationGadget);
            break;
        case ToolItemKind::BPMGadget:
            bpmGadget = new TBPMGadget([this] { return owner.Tempo(); });
            toolBar->addWidget(bpmGadget);
            break;
        case ToolItemKind::Button: {
            // Sharing the menu's action keeps state and text the same in both places; only
            // commands without a menu item get a new one.
            QAction* action = Action(item.command);
            if (!action) {
                action = NewCommandAction(item.command, this);
                actions[item.command] = action;
            }
            action->setIcon(QIcon(Utf8(IconPath(item.command))));
            if (action->toolTip().isEmpty() || action->toolTip() == action->text())
                action->setToolTip(action->text());
            toolBar->addAction(action);
            // UpdateToolBar walks this list, so a button left out of it would keep its initial
            // state.
            toolActions.push_back(action);
            break;
        }
        }
    }
}

void TMainFrame::BuildStatusBar()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    statusBar()->setFont(font);
    statusBar()->setSizeGripEnabled(true);
}

QAction* TMainFrame::Action(int id) const
{
    auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

QMdiSubWindow* TMainFrame::AddChild(QWidget* view, const QString& title)
{
    QMdiSubWindow* child = client->addSubWindow(view);
    // Closing the child window deletes it together with the view inside it.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(ProgramWindowIcon());
    child->setWindowTitle(title);
    child->show();
    // Focus on the view puts it at the start of the route for the next command.
    view->setFocus();
    return child;
}

// Remembers the last focused widget inside this frame. Focus moving to another window, or to
// nothing, leaves the memory alone, so Route can still find the view the user was working in.
void TMainFrame::TrackFocus(QWidget* now)
{
    if (now && (now == this || isAncestorOf(now)))
        commandFocus = now;
}

// Lists the command targets, innermost first. The start is the given origin, else the focused
// widget in this frame, else the remembered one; if none of these lies in the frame, the active
// child window's view is used.
std::vector<CommandTarget*> TMainFrame::Route(QWidget* origin)
{
    std::vector<CommandTarget*> route;
    QWidget* start = origin;
    if (!start) {
        QWidget* focus = QApplication::focusWidget();
        start = focus && isAncestorOf(focus) ? focus : commandFocus.data();
    }
    if (!start || !(start == this || isAncestorOf(start))) {
        QMdiSubWindow* active = client->activeSubWindow();
        start = active ? active->widget() : nullptr;
    }
    // Climbs the parents and keeps those that are command targets. It stops before this frame,
    // which is added below, so the frame appears only once.
    for (QWidget* window = start; window && window != this; window = window->parentWidget()) {
        if (auto* target = dynamic_cast<CommandTarget*>(window))
            route.push_back(target);
    }
    route.push_back(this);
    route.push_back(&owner);
    return route;
}

bool TMainFrame::ExecuteCommand(int id, QWidget* origin)
{
    bool done = false;
    GuiGuard::Run([&] { done = RouteCommand(Route(origin), id); });
    // Refreshed right away, since the command may have changed what is enabled or checked.
    UpdateToolBar();
    return done;
}

void TMainFrame::PostCommand(int id, QWidget* origin)
{
    // The guarded pointer turns null if the widget is destroyed before the timer fires, and the
    // command is then dropped.
    QPointer<QWidget> target(origin);
    QTimer::singleShot(0, this, [this, id, target] {
        if (target)
            ExecuteCommand(id, target);
    });
}

CommandEnabler TMainFrame::QueryCommand(int id, QWidget* origin) { return RouteEnable(Route(origin), id); }

void TMainFrame::UpdateMenu(QMenu* menu)
{
    // One route serves the whole menu, so its items are judged against the same targets.
    std::vector<CommandTarget*> route = Route();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        CommandEnabler enabler = RouteEnable(route, action->data().toInt());
        action->setEnabled(enabler.enabled);
        action->setCheckable(enabler.check != CommandEnabler::Check::None);
        // Setting the check emits toggled, not triggered, so updating the display does not run the
        // command.
        action->setChecked(enabler.check == CommandEnabler::Check::Checked);
    }
}

void TMainFrame::UpdateToolBar()
{
    std::vector<CommandTarget*> route = Route();
    for (QAction* action : toolActions) {
        CommandEnabler enabler = RouteEnable(route, action->data().toInt());
        action->setEnabled(enabler.enabled);
        action->setCheckable(enabler.check != CommandEnabler::Check::None);
        action->setChecked(enabler.check == CommandEnabler::Check::Checked);
    }
}

void TMainFrame::OnIdle()
{
    // Idle work may itself run an event loop, which would signal idle again; the flag stops that
    // nested call.
    if (idleRunning)
        return;
    idleRunning = true;
    UpdateToolBar();
    owner.IdleAction(0);
    idleRunning = false;
}

bool TMainFrame::HandlesCommand(int id) const
{
    return id == Cmd::WindowCascade || id == Cmd::WindowTileSideBySide || id == Cmd::WindowTileStacked
        || id == Cmd::WindowCloseAll;
}

// The id is ignored because the four window commands share one condition: at least one child
// window is open.
void TMainFrame::EnableCommand(int, CommandEnabler& enabler) { enabler.Enable(!client->subWindowList().isEmpty()); }

void TMainFrame::DoCommand(int id)
{
    switch (id) {
    case Cmd::WindowCascade:
        client->cascadeSubWindows();
        break;
    case Cmd::WindowTileSideBySide:
        TileSideBySide();
        break;
    case Cmd::WindowTileStacked:
        TileStacked();
        break;
    case Cmd::WindowCloseAll:
        client->closeAllSubWindows();
        break;
    }
}

namespace {
QList<QMdiSubWindow*> VisibleChildren(QMdiArea* client)
{
    QList<QMdiSubWindow*> children;
    // Creation order keeps each window's place when tiling is repeated, whichever one is active.
    // Minimised and hidden windows take no space.
    for (QMdiSubWindow* child : client->subWindowList(QMdiArea::CreationOrder)) {
        if (child->isVisible() && !child->isMinimized())
            children.push_back(child);
    }
    return children;
}
} // namespace

void TMainFrame::TileSideBySide()
{
    QList<QMdiSubWindow*> children = VisibleChildren(client);
    // Also keeps the division below from dividing by zero.
    if (children.isEmpty())
        return;
    QRect area = client->viewport()->rect();
    int width = area.width() / children.size();
    for (int i = 0; i < children.size(); ++i) {
        // Leaves the maximised state first, so that the geometry set next is the one shown.
        children[i]->showNormal();
        // The last window takes the rounding remainder: 1000 pixels for three windows gives 333,
        // 333 and 334.
        children[i]->setGeometry(
            i * width, 0, i + 1 == children.size() ? area.width() - i * width : width, area.height());
    }
}

void TMainFrame::TileStacked()
{
    QList<QMdiSubWindow*> children = VisibleChildren(client);
    if (children.isEmpty())
        return;
    QRect area = client->viewport()->rect();
    int height = area.height() / children.size();
    for (int i = 0; i < children.size(); ++i) {
        children[i]->showNormal();
        // As with columns, the last row absorbs the remainder: 700 pixels for three windows gives
        // 233, 233 and 234.
        children[i]->setGeometry(
            0, i * height, area.width(), i + 1 == children.size() ? area.height() - i * height : height);
    }
}

// Takes the two posted event types of this program and passes the rest to QMainWindow. Played
// tracks reach the owner's OnPlayed either way, as a batch drawn from the event's target or as a
// single UM_PLAYED message whose wParam is the track.
bool TMainFrame::event(QEvent* event)
{
    if (event->type() == PlayedBatchEvent::EventType()) {
        auto& target = static_cast<PlayedBatchEvent*>(event)->target;
        GuiGuard::Run([&] { target.TakePlayed([this](intptr_t track) { owner.OnPlayed(track); }); });
        return true;
    }
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        GuiGuard::Run([&] {
            if (message->message == UM_PLAYED) {
                owner.OnPlayed(static_cast<intptr_t>(message->wParam));
            } else if (message->message == UM_MIDI_INPUT) {
                // Input goes on to the window that registered for it; without one it is dropped.
                if (MessageTarget* input = owner.InputWindow())
                    input->Post(message->message, message->wParam, message->lParam);
            }
        });
        return true;
    }
    return QMainWindow::event(event);
}

void TMainFrame::SetTitle(const QString& text)
{
    // Stored before the caption is set: setWindowTitle triggers changeEvent, which would otherwise
    // put the previous title back.
    title = text;
    setWindowTitle(title);
}

// Restoring the caption sends a second title change, which finds both texts equal and so ends the
// recursion.
void TMainFrame::changeEvent(QEvent* event)
{
    // QMdiSubWindow rewrites the main window's caption while a child is
    // maximised; the caption stays the one the application built.
    if (event->type() == QEvent::WindowTitleChange && !title.isEmpty() && windowTitle() != title)
        setWindowTitle(title);
    QMainWindow::changeEvent(event);
}

void TMainFrame::closeEvent(QCloseEvent* event)
{
    if (owner.CanClose()) {
        // Saved while the window still has its final geometry; a refused close saves nothing, so a
        // later one still can.
        SaveFrameRect();
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != positionTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    // Stopped during the work and started again afterwards, so the 50 ms count from the end of a
    // broadcast and slow receivers do not cause a backlog.
    killTimer(positionTimer);
    if (owner.IsPlaying()) {
        int measure = 0, tick = 0;
        owner.PlayPosition(measure, tick);
        Broadcast(Notification::PlayPosition, measure, tick);
    }
    // Each start may return another id, so it must be stored for the comparison above to recognise
    // the next tick.
    positionTimer = startTimer(50, Qt::PreciseTimer);
}

void TMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainFrame::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    // Every dropped item counts, so two items (one of them not a local file) are still two.
    for (const QUrl& url : event->mimeData()->urls())
        paths.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
    event->acceptProposedAction();
    owner.FilesDropped(paths);
}

void TMainFrame::RestoreFrameRect()
{
    int32_t rect[4];
    // The values are x, y, width and height. With nothing stored, or an empty size, the frame
    // keeps the size it already has.
    if (!owner.ReadFrameRect(rect) || rect[2] <= 0 || rect[3] <= 0)
        return;
    QRect stored(rect[0], rect[1], rect[2], rect[3]);
    // A rectangle on a screen that is no longer there would hide the window.
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(stored);
    // Touching one screen is enough. With no screens listed there is nothing to test against, so
    // the stored rectangle is used.
    if (onScreen || QGuiApplication::screens().isEmpty())
        setGeometry(stored);
}

void TMainFrame::SaveFrameRect()
{
    // The rectangle is written once per frame, by whichever of closeEvent and the destructor comes
    // first.
    if (rectSaved)
        return;
    rectSaved = true;
    // For a maximised or minimised window the normal geometry is kept, so the next start gets the
    // ordinary size back.
    QRect last = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    int32_t rect[4] = {last.x(), last.y(), last.width(), last.height()};
    owner.WriteFrameRect(rect);
}
