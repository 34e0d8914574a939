#pragma once
#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DataManDispatcher.h"
#include "model/Position.h"

class Event;
class EventList;
class ModuleInformation;
class QScrollBar;
class ViewDocument;
class EventListOwner;
struct EventRowText;

// The text view of one track: one row per shown event in time order, with a
// separator row in front of each measure that has shown events (none for
// measure 0), in five columns (position, step, event, gate, value). It is
// edited from the keyboard (cell typing, single-key inserts, note lengths on
// the function keys, Ctrl+arrow steps) and the mouse (row ranges, double click
// for the edit dialog), and shows the rows the edit selection holds.
class TEventList : public QWidget, public DataManDispatcher {
    Q_OBJECT

public:
    enum Column { PositionColumn = 0, StepColumn = 1, EventColumn = 2, GateColumn = 3, ValueColumn = 4 };
    static constexpr int ColumnCount = 5;
    static constexpr int PreferredCharacters = 49;
    static constexpr int RepeatMilliseconds = 200;
    // First and last character of each column and its typed text limit.
    struct ColumnInfo {
        int start;
        int end;
        int limit;
        const char* header;
    };
    static const ColumnInfo Columns[ColumnCount];

    TEventList(ViewDocument& document, EventListOwner& owner, QWidget* parent = nullptr);
    ~TEventList() override;

    // Binding and rows.
    void SetTrack(int32_t track);
    void RebuildRows();
    // Scroll so that the event's row shows and put the cursor there (column -1:
    // keep); forceTop puts the row 4 rows below the top when it must scroll.
    void GoToEvent(int32_t index, int32_t column, bool forceTop);
    void SetCursor(int32_t row, int32_t column, bool redraw, bool setPosition);
    void ScrollToRow(int32_t top, bool forced);
    void SelectRows(int32_t firstRow, int32_t lastRow);
    void Notify(int code, int a, int b) override;

    // Editing brackets: every edit of this view ends with FinishListEdit.
    void PrepareListUndo();
    void PrepareInsertUndo(int32_t first, int32_t last);
    // index >= 0: the edited event (a control or program change is sent at once).
    void FinishListEdit(int32_t index);

    // The insert commands of the "挿入(&I)" menu and 4201 (the edit dialog).
    static bool IsInsertCommand(int id);
    void InsertCommand(int id);
    // Inserts copies of events in front of the cursor row's event (the first at
    // that row, each next one after the previous), as one undo step that
    // removes them again. Returns how many were inserted; nothing on a
    // separator row or without a track.
    int32_t InsertEventsAtCursor(const std::vector<const Event*>& events);

    // Cell editing.
    void BeginCellEdit(int32_t row, int32_t column, const QString& first = QString());
    void ApplyCellEdit();
    void CancelCellEdit();

    // State, for the track window and tests.
    int32_t Track() const { return track; }
    int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }
    // Event index of a row (>= 0) or -m for the separator in front of measure m.
    int32_t RowEntry(int32_t row) const { return rows.at(static_cast<size_t>(row)); }
    int32_t CursorRow() const { return cursorRow; }
    int32_t CursorColumn() const { return cursorColumn; }
    // Event index of the cursor row; -1 on a separator row or without rows.
    int32_t CursorEventIndex() const;
    // Row of an event index, -1 when it has none (binary search).
    int32_t RowOfEvent(int32_t index) const;
    int32_t TopRow() const { return topRow; }
    int32_t VisibleRows() const { return visibleRows; }
    int32_t AnchorRow() const { return anchorRow; }
    int32_t EndRow() const { return endRow; }
    int32_t EditColumn() const { return editColumn; }
    const QString& EditText() const { return editText; }
    int32_t RowHeight() const { return rowHeight; }
    int32_t CharacterWidth() const { return characterWidth; }
    QScrollBar* VerticalBar() const { return verticalBar; }
    // The five cell texts and colours of a row as it is painted.
    EventRowText RowText(int32_t row) const;
    // The event cell of a row as it is shown: fixed texts in the interface
    // language, data (text events, names from the module tables) as they are.
    QString NameText(int32_t row) const;
    static QString ShownName(const EventRowText& text);
    // The header line.
    static QString HeaderLine();
    // The column under a pointer x, or -1.
    int ColumnAt(int x) const;
    // Preferred width: 49 characters plus a vertical scroll bar.
    QSize sizeHint() const override;
    void SetListFont(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Keyboard (EventListKeys.cpp).
    void HandleKey(QKeyEvent* event);
    void HandleEditKey(QKeyEvent* event);
    bool HandleCommandKey(int key, bool shift, bool control);
    bool HandleCharacter(QChar character);
    void FunctionLength(int key, bool shift);
    void StepField(int delta, bool large);
    void MoveRowBy(int32_t delta, bool extend);
    void MoveColumn(int direction);
    void ExtendRange(int32_t oldRow);
    void ClearSelectionOnKey();
    void EditCursorEvent();
    void InsertOne(std::unique_ptr<Event> event, int editColumnAfter);
    void InsertTemplate(const std::vector<std::unique_ptr<Event>>& events);
    void InsertDrumTemplate();
    void InsertPluginData();
    void InsertNoteAtEnd(QChar first);
    bool ApplyCell(Event& event, int32_t index, const std::string& text, int32_t& finish);
    // The nearest note before index (-1 for none).
    int32_t NearestEarlierNote(int32_t index) const;
    bool KeyHasFlats(int32_t measure) const;

    // Rows and painting.
    void UpdateScrollRange();
    void PaintRow(QPainter& painter, int32_t row, int y, bool& alternate, uint32_t& previousTime);
    void PaintCursor(QPainter& painter);
    void PaintEditCell(QPainter& painter);
    bool RowSelected(int32_t row, const Event* event) const;
    const ModuleInformation* Module() const;
    bool IsEventRow(int32_t row) const;
    Event* EventAtRow(int32_t row) const;
    void RepaintRow(int32_t row);
    int32_t PointerRow(int y) const;
    void DragTo(const QPoint& position);
    void OnRepeat();
    void SetEditCursorAt(int32_t row);
    void DropEditSelection();
    void ApplyFilterToMask();

    ViewDocument& document;
    EventListOwner& owner;
    int32_t track = 0;
    EventList* events = nullptr;
    std::vector<int32_t> rows;
    int32_t cursorRow = 0;
    int32_t cursorColumn = EventColumn;
    int32_t cursorMeasure = 0;
    int32_t topRow = 0;
    int32_t visibleRows = 1;
    int32_t anchorRow = -1;
    int32_t endRow = -1;
    int32_t editColumn = -1;
    QString editText;
    int32_t editLimit = 0;
    int32_t editRow = -1;
    int32_t rowHeight = 15;
    int32_t characterWidth = 6;
    bool focused = false;
    bool dragging = false;
    bool autoScrolling = false;
    QFont font;
    QScrollBar* verticalBar = nullptr;
    QTimer repeatTimer;
    QPoint lastPointer;
};
