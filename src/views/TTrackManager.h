#pragma once
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/CommandTarget.h"
#include "app/DataManDispatcher.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TVardelApplication;
class TrackWindowHost;
class VDLTrack;

// The table of the song's tracks: number, title, mode, key and step shift,
// port and channel, and a closing end line. Its track menu opens track
// windows, inserts and deletes tracks and edits their properties; a double
// click or the properties command opens the property sheet of the line.
class TTrackManager : public QWidget, public DataManDispatcher, public CommandTarget {
    Q_OBJECT

public:
    static constexpr int ListId = 2;

    explicit TTrackManager(TrackWindowHost& host, QWidget* parent = nullptr);
    ~TTrackManager() override;

    // Every line again from the song: the tracks, then the end line.
    void RebuildList();
    // The texts of one line (the six columns) of track t.
    static QStringList TrackLine(const VDLTrack& track, int32_t t);

    // The selected line (trackCount is the end line), or -1 for none.
    int32_t SelectedLine() const;
    // The track menu as it is popped up over the current selection.
    std::unique_ptr<QMenu> BuildTrackMenu() const;
    // Runs a command of the track menu on the selected line.
    void RunTrackCommand(int32_t command);

    void Notify(int code, int a, int b) override;
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;

    QTreeWidget* List() const { return list; }
    QSize sizeHint() const override { return QSize(460, 300); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TrackProperties();
    void ShowTrackMenu(const QPoint& globalPosition);

    TrackWindowHost& host;
    QFont font;
    QTreeWidget* list = nullptr;
};

// Command 6001 opens a manager in an MDI child "Track Manager".
void RegisterTrackManager(TVardelApplication& app);
