#pragma once
#include <memory>

#include "views/TInputWindowBase.h"

class QMenu;
class TTrackWindow;
class TrackWindowHost;

// The main pane of the track list: one row per track and an end row. The
// margin names each track over its port and channel; the content shows a
// miniature of every track (notes as dashes at their pitch, control changes
// as bars). Ranges are made on one track's row and dragged onto another
// track; the margin's track menu opens, inserts, deletes and edits tracks.
// Every edit made here records the whole song and announces it as such.
class TAllTrackWindow : public TInputWindowBase {
    Q_OBJECT

public:
    static constexpr int32_t MarginWidth = 180;
    static constexpr int32_t StartRowHeight = 24;
    static constexpr int32_t MaxRowHeight = 48;
    static constexpr int32_t StartZoom = 192;
    // Row heights below this show the name line only.
    static constexpr int32_t TwoLineRowHeight = 24;

    TAllTrackWindow(TrackWindowHost& host, TTrackWindow* owner, QWidget* parent = nullptr);

    // The end row: the row after the last track.
    int32_t EndRow() const { return rowCount - 1; }

    void CreateHeader(bool twoRows) override;
    void PaintGrid(QPainter& painter) override;
    void PaintEvents(QPainter& painter) override;
    void Notify(int code, int a, int b) override;
    void SetTrack(int32_t track) override;
    void PrepareEdit() override;
    void CommitEdit() override;

    // A press on the end row starts no range; on a track row it first binds
    // the window (and so this pane) to that track.
    void BeginRange(const Position& position, int32_t x, int32_t row) override;
    void MoveSelection(const Position& newStart, int32_t oldFirstRow, int32_t newFirstRow) override;
    void MarginContextClick(int32_t row) override;

    // The track menu as the margin pops it up over row (which it highlights first).
    std::unique_ptr<QMenu> BuildTrackMenu(int32_t row);
    // Runs a command of the track menu on row.
    void RunTrackCommand(int32_t row, int32_t command);
    // The events of the selection's own track between from and to to newStart
    // on the track of row newRow (copy keeps the originals); the grabbed row
    // must be that track's, or nothing moves.
    void MoveBetweenTracks(int32_t oldRow, int32_t newRow, const Position& newStart, bool copy);

protected:
    // A left press on the end row is taken here with its drag and release:
    // the row holds nothing, so the gesture neither clears nor makes a range.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t TrackRowCount() const;
    bool endRowPress = false;
    QPoint pressGlobal; // where the last press was, for the track menu

    TrackWindowHost& host;
    TTrackWindow* window;
};
