#pragma once
#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/CommandTarget.h"
#include "app/DataManDispatcher.h"
#include "model/Position.h"
#include "model/SelectionMask.h"

class Event;
class EventList;
class PaneOwner;
class QPainter;
class QScrollBar;
class QTimer;
class TGadgetWindowToP;
class TLocationHeader;
class TimeSignatureList;
class VDLTrack;
class ViewDocument;

// A time-line pane: song time runs along x (zoom pixels per quarter note from
// leftEdge on), rows run down. Holds the pane state every pane shares, maps
// between ticks and pixels, paints the grid and the events of its track,
// draws the range overlay by inversion over the picture (never into it) and
// follows the change notifications. Piano roll, control pane and overview
// derive from it; a plain instance shows the grid of the bound track.
class TInputWindowBase : public QWidget, public DataManDispatcher, public CommandTarget {
    Q_OBJECT

public:
    static constexpr int CornerBarWidth = 49;
    static constexpr int CornerBarHeight = 25;
    static constexpr int RowHeightUp = 10210;
    static constexpr int RowHeightDown = 10211;

    TInputWindowBase(ViewDocument& document, PaneOwner* owner, QWidget* parent = nullptr, bool withCornerBar = true);
    ~TInputWindowBase() override;

    // Time and pixels (content x: 0 at the left edge of the content area).
    int32_t TimeToX(int64_t time) const;
    int32_t PositionToX(const Position& position) const;
    int64_t XToTime(int32_t x) const;
    Position XToPosition(int32_t x) const;
    // Row under a pointer y of the client area, limited to rowCount - 1.
    int32_t PointerRow(int32_t y) const;
    // Snap the tick within the measure to the nearest multiple of step (half a
    // step rounds up); reaching the measure's end gives tick 0 of the next.
    static Position SnapToGrid(const TimeSignatureList& conductor, const Position& position, int32_t step);

    // Pane operations.
    virtual void CreateHeader(bool twoRows);
    virtual void AttachHeader(TLocationHeader* ruler);
    virtual void UpdateVerticalRange();
    virtual void PaintGrid(QPainter& painter);
    virtual void PaintGridLine(QPainter& painter, const Position& position, int32_t x);
    virtual void PaintSelection(QPainter& painter);
    virtual void PaintEvents(QPainter& painter);
    virtual void PaintEvent(QPainter& painter, const Event& event, int32_t x, bool selected);
    virtual QString RowLabel(int32_t measure, int32_t row) const;
    void Notify(int code, int a, int b) override;
    virtual void InvalidateContent();
    virtual void InvalidateContentRect(const QRect& content);
    virtual void InvalidateMargin();
    virtual void SetCursorPosition(const Position& position);
    virtual void ScrollTo(const Position& position, bool force);
    virtual void SetLeftEdge(const Position& position, bool force);
    virtual void SetTrack(int32_t track);
    virtual void SetZoom(int32_t zoom);
    virtual void PrepareEdit();
    virtual void CommitEdit();

    // Pointer editing. The hooks the panes override; x is a content x, row a
    // row index. DrawPress returns the x offset between the pointer and the
    // point it grabbed, or -1 when it grabbed nothing.
    virtual void RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t first, int32_t last);
    virtual int32_t DrawPress(const Position& position, int32_t x, int32_t row, bool free, bool doubleClick);
    virtual void DrawDrag(const Position& position, int32_t x, int32_t row, bool buttonDown);
    virtual void DrawRelease(const Position& position, int32_t x, int32_t row);
    // Tick delta added when the live selection's right edge is dragged; true when an event changed.
    virtual bool ShiftSelectionTime(int32_t tickDelta, const SelectionMask& mask);
    // Moves (or with Ctrl at the release copies) the selected events to newStart, rows shifted.
    virtual void MoveSelection(const Position& newStart, int32_t oldFirstRow, int32_t newFirstRow);
    virtual bool ShiftClipRows(int32_t rowDelta, EventList& clip);
    // A right press in the content; false lets the owner show its context menu.
    virtual bool ContextClick(const Position& position, int32_t x, int32_t row);
    // Removes drag feedback before an automatic vertical scroll moves the pixels.
    virtual void HideDragFeedback();
    virtual bool CanAutoScroll() const;
    virtual void MarginContextClick(int32_t row);
    virtual void BeginRange(const Position& position, int32_t x, int32_t row);
    virtual void EndRange(const Position& position, int32_t x, int32_t row);
    // The status text after a pointer move or release.
    virtual QString StatusLine(const Position& pointer, int32_t row, bool buttonDown) const;
    // The repeat timer of the automatic scroll (250 ms, single shot).
    QTimer* AutoScrollTimer() const { return autoScrollTimer; }
    // The modifiers of the pointer event being handled (Shift, Ctrl).
    Qt::KeyboardModifiers PointerModifiers() const { return pointerModifiers; }
    // Client coordinates of the pointer event being handled.
    QPoint LastPointer() const { return lastPointer; }

    // Row height commands of the corner bar.
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;
    void EnableCommand(int id, CommandEnabler& enabler) override;

    void SetPaneFont(const QFont& font);
    // line: a line scroll (moves pixels); otherwise a page, thumb or end position.
    void SetVerticalPosition(int32_t rows, bool line = false);
    void ScrollLines(int32_t lines);

    // The client area left for painting: the widget less the vertical scroll bar.
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    TLocationHeader* Header() const { return header; }
    TGadgetWindowToP* CornerBar() const { return cornerBar; }
    QScrollBar* VerticalBar() const { return verticalBar; }
    PaneOwner* Owner() const { return owner; }
    ViewDocument& Document() const { return document; }
    const EventList* Events() const { return events; }
    int32_t VerticalPosition() const { return verticalPosition; }
    int32_t PageRows() const;
    // Rows a page up or down scrolls: the rows in view, unless a pane fixes its page.
    virtual int32_t PageStep() const { return PageRows(); }

    // Pane state (defaults of the base class).
    bool doubleBuffered = false;
    bool dirty = false;
    int32_t track = -1;
    Position leftEdge;
    int64_t leftEdgeTime = 0;
    Position rangeStart, rangeEnd;
    Position shownStart, shownEnd;
    Position cursor;
    int32_t firstRow = 0, lastRow = 0;
    int32_t rangeStartX = 0, rangeEndX = 0;
    bool selectionLive = false;
    bool draggingEdge = false;
    bool draggingSelection = false;
    int32_t grabbedX0 = 0, grabbedX1 = 0, grabbedRow0 = 0, grabbedRow1 = 0, grabbedWidth = 0, grabbedHeight = 0;
    bool captured = false;
    bool rangeShown = false;
    bool drawDragActive = false;
    bool autoScrolling = false;
    bool pressInMargin = false;
    bool rulerMode = false;
    bool invertOverlay = false;
    bool keepRows = false;
    int32_t contentWidth = 0, contentHeight = 0;
    int32_t marginWidth = 100;
    int32_t lineStep = 1;
    int32_t rowHeight = 1;
    int32_t maxRowHeight = 12;
    int32_t rowCount = 128;
    bool hasHeader = false;
    int32_t headerOffset = 0;
    bool allRowsOverlay = true;
    bool showCursor = true;
    bool freePlacement = false;
    int32_t pressOffset = 0;
    int32_t rowOffset = 0;
    bool wholeTrack = false;
    bool overEdge = false;
    int32_t zoom = 48;
    int32_t pressRow = 0;

    // How many times the back buffer was rebuilt (painting checks).
    int32_t BufferBuilds() const { return bufferBuilds; }

protected:
    // Point track, events and trackHeader at the song's track newTrack, or at
    // none (track -1) when the song has no such track.
    void BindTrack(int32_t newTrack);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    int32_t EditMode() const;
    // Row of a content y (the client y less headerOffset), 0 .. rowCount - 1.
    int32_t RowAt(int32_t contentY) const;
    // The placement grid's step, or -1 when it is off.
    int32_t PlacementStep() const;
    Position Snapped(const Position& position) const;
    // Repaints the overlay's old rectangle and its new one after a change of
    // shownStart, shownEnd or the rows.
    void RepaintOverlay(const QRect& before);
    void WriteStatus(int32_t x, int32_t row, bool buttonDown);

    // True when PaintGrid fills every pixel below the ruler, so a rebuild
    // needs no grey background first.
    virtual bool PictureCoversClient() const { return false; }
    // Steps 2 of a paint: the picture without the overlay.
    void PaintPicture(QPainter& painter);
    // The drawing origin of step 2: margin right, rows moved by the scroll position.
    QPoint ContentOrigin() const;
    const TimeSignatureList* Conductor() const;
    int32_t Resolution() const;
    bool EventSelected(int32_t index) const;
    // During PaintGrid: the conductor entry that starts at a measure, or -1.
    int32_t EntryStartingAt(uint32_t measure) const;
    // The client rectangle of content x from left to right (inclusive), all rows.
    QRect OverlayClientRect() const;

    ViewDocument& document;
    PaneOwner* owner;
    TLocationHeader* header = nullptr;
    QFont paneFont;
    TGadgetWindowToP* cornerBar = nullptr;
    QScrollBar* verticalBar = nullptr;
    QImage backBuffer;
    EventList* events = nullptr;
    const VDLTrack* trackHeader = nullptr;
    std::vector<std::pair<uint32_t, int32_t>> entryStarts; // (measure, entry index), by measure
    // Content x range the current paint must cover, and how far left of it a grid line may still draw.
    static constexpr int32_t ExposedSlack = 640;
    int32_t exposedLeft = INT32_MIN / 2;
    int32_t exposedRight = INT32_MAX / 2;

private:
    void Relayout();
    void PointerPress(const QPoint& point, const QPoint& global);
    void PointerMove(QPoint point, Qt::MouseButtons buttons);
    void PointerRelease(const QPoint& point);
    void PointerDoubleClick(const QPoint& point);
    void RightPress(const QPoint& point, const QPoint& global);
    void ClearEditSelection();
    QTimer* autoScrollTimer = nullptr;
    QPoint lastPointer;           // client coordinates of the last pointer event
    Qt::MouseButtons lastButtons; // buttons held at the last pointer event
    Qt::KeyboardModifiers pointerModifiers;
    int32_t verticalPosition = 0;
    bool lineAction = false; // the scroll bar's pending change comes from a line step
    int32_t bufferBuilds = 0;
};
