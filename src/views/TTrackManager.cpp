/*
 * Shows the song's tracks as lines of a tree widget and runs track commands on the selected line.
 * A line's index is its track number, and the closing end line stands for the place after the last
 * track. Menu, double click and application commands resolve the selection only when they run,
 * then act through the host. Inserting and deleting do not edit the table: they broadcast a
 * TrackHeader notice, and Notify answers such notices by rebuilding all lines from the song, which
 * is locked while it is read.
 */
#include "views/TTrackManager.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include "app/GuiGuard.h"
#include "app/TVardelApplication.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/TrackMenu.h"
#include "views/TrackWindowHost.h"
#include "views/TrackWindowViews.h"

namespace {
struct Column {
    const char* title;
    int width;
};
// The order must match the texts returned by TrackLine. The titles are only marked for translation
// here and are translated in the constructor, when the header is filled.
const Column Columns[] = {
    {QT_TRANSLATE_NOOP("TTrackManager", "Trk."), 40},
    {QT_TRANSLATE_NOOP("TTrackManager", "Title"), 240},
    {QT_TRANSLATE_NOOP("TTrackManager", "Mode"), 50},
    {QT_TRANSLATE_NOOP("TTrackManager", "KY+"), 30},
    {QT_TRANSLATE_NOOP("TTrackManager", "ST+"), 30},
    {QT_TRANSLATE_NOOP("TTrackManager", "CH"), 30},
};

// "%3d" of the byte, or "---" for 255 (no value).
QString ByteOrNone(uint8_t value) { return value == 255 ? QStringLiteral("---") : QString::asprintf("%3d", value); }
} // namespace

TTrackManager::TTrackManager(TrackWindowHost& host, QWidget* parent) : QWidget(parent), host(host)
{
    setWindowTitle(tr("Track Manager"));
    font = QFont(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    // Where the named face is not installed, the hint asks for a typewriter face, which keeps the
    // padded numbers aligned.
    font.setStyleHint(QFont::TypeWriter);
    list = new QTreeWidget(this);
    list->setObjectName(QString::number(ListId));
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // With this policy a right press arrives as an ordinary mouse event and is not deferred to the
    // parent. The filter sits on the viewport because a scroll area's mouse events go there, not
    // to the list itself.
    list->setContextMenuPolicy(Qt::PreventContextMenu);
    list->viewport()->installEventFilter(this);
    QStringList titles;
    for (const Column& column : Columns)
        titles << QCoreApplication::translate("TTrackManager", column.title);
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(false);
    for (int i = 0; i < static_cast<int>(std::size(Columns)); ++i)
        list->setColumnWidth(i, Columns[i].width);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem*, int) { GuiGuard::Run([&] { TrackProperties(); }); });
    // Comes after the list is created, since a notice leads to RebuildList, which uses it. The
    // destructor undoes this with Detach.
    Attach();
    RebuildList();
    list->setFont(font);
    setFocusProxy(list);
}

TTrackManager::~TTrackManager() { Detach(); }

// Port 0 with channel 0 reads "A01", port 1 with channel 9 reads "B10"; channel 255 means none.
// The name is stored in code page 932 and converted for display.
QStringList TTrackManager::TrackLine(const VDLTrack& track, int32_t t)
{
    const QString name = QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(track.Name())));
    // The shifts are signed bytes shown as they are stored (-12 reads 244).
    const QString channel = track.channel == 255 ? QStringLiteral("---")
                                                 : QString::asprintf("%c%02d", 'A' + track.port, track.channel + 1);
    return {QString::asprintf("#%02d", t), name, ByteOrNone(track.mode),
        ByteOrNone(static_cast<uint8_t>(track.keyShift)), ByteOrNone(static_cast<uint8_t>(track.stepShift)), channel};
}

void TTrackManager::RebuildList()
{
    VDLFile& song = host.Song();
    QList<QTreeWidgetItem*> lines;
    {
        // The lock covers only the reading of the song; the widget is changed after it is
        // released. The new items have no parent until addTopLevelItems hands them to the list.
        AutoLock lock(song);
        const int32_t count = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t t = 0; t < count; ++t)
            lines << new QTreeWidgetItem(TrackLine(song.Track(t), t));
    }
    lines << new QTreeWidgetItem(QStringList {tr("END"), tr("--- end of tracks ---")});
    // Clearing deletes the old items and with them the selection, so item pointers must not be
    // kept across a rebuild.
    list->clear();
    list->addTopLevelItems(lines);
}

int32_t TTrackManager::SelectedLine() const
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

bool TTrackManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            // The line under the pointer is selected first, as a left press would.
            if (QTreeWidgetItem* item = list->itemAt(press->position().toPoint()))
                list->setCurrentItem(item);
            const QPoint at = press->globalPosition().toPoint();
            GuiGuard::Run([&] { ShowTrackMenu(at); });
            // Consumes the press, so the list does not handle it a second time. A press below the
            // last line leaves the selection as it was.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::unique_ptr<QMenu> TTrackManager::BuildTrackMenu() const
{
    TrackMenu::Offer offer;
    // The end line is always present, so more than one line means at least one track.
    offer.insert = list->topLevelItemCount() > 1;
    return TrackMenu::Build(offer);
}

void TTrackManager::ShowTrackMenu(const QPoint& globalPosition)
{
    std::unique_ptr<QMenu> menu = BuildTrackMenu();
    // A command of 0 means that nothing was chosen.
    if (const int32_t command = TrackMenu::Choose(*menu, globalPosition))
        RunTrackCommand(command);
}

void TTrackManager::RunTrackCommand(int32_t command)
{
    const int32_t line = SelectedLine();
    const int32_t count = host.Song().TrackCount();
    const bool trackLine = line >= 0 && line < count;
    switch (command) {
    case Cmd::Properties:
        TrackProperties();
        return;
    case Cmd::TrackInsert:
        // With no line selected the new track goes to the end.
        if (TrackMenu::InsertTrack(host, line < 0 ? count : line))
            Broadcast(Notification::TrackHeader, -1, 0);
        return;
    case Cmd::TrackOpen:
        if (trackLine)
            host.OpenTrackWindow(line);
        return;
    case Cmd::Delete:
        if (trackLine)
            TrackMenu::DeleteTrack(host, line);
        // Also for the end line: the notice stops playback and marks the song changed.
        Broadcast(Notification::TrackHeader, -1, 0);
        return;
    default:
        return;
    }
}

void TTrackManager::TrackProperties()
{
    const int32_t line = SelectedLine();
    if (line >= 0 && line < host.Song().TrackCount())
        host.TrackProperties(line);
}

// The indexes in the notice are ignored: a full rebuild is right for whatever changed.
void TTrackManager::Notify(int code, int, int)
{
    if (code == Notification::Song || code == Notification::TrackHeader)
        GuiGuard::Run([&] { RebuildList(); });
}

bool TTrackManager::HandlesCommand(int id) const { return id == Cmd::Properties; }

void TTrackManager::DoCommand(int id)
{
    if (id == Cmd::Properties)
        GuiGuard::Run([&] { TrackProperties(); });
}

void TTrackManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    list->setGeometry(rect());
}

namespace {
// The manager owns the application's host adapter it works through.
class ApplicationTrackManager final : public TTrackManager {
public:
    // The base is constructed first and binds its reference while the parameter still owns the
    // adapter; the move then changes the owner, not the address. On destruction the adapter goes
    // before the base destructor runs, so ~TTrackManager must not use the host.
    explicit ApplicationTrackManager(std::unique_ptr<TrackWindowHost> adapter)
        : TTrackManager(*adapter), adapter(std::move(adapter))
    {}

private:
    std::unique_ptr<TrackWindowHost> adapter;
};
} // namespace

void RegisterTrackManager(TVardelApplication& app)
{
    // Each view made gets its own adapter. The factory keeps a reference to the application, which
    // must outlive the registration.
    app.RegisterView(Cmd::ViewTrackManager, QCoreApplication::translate("TTrackManager", "Track Manager"),
        [&app](int) { return new ApplicationTrackManager(MakeTrackWindowHost(app)); });
}
