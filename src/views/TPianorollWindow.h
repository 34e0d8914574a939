#pragma once
#include <QRect>
#include <array>
#include <memory>
#include <vector>

#include "model/NoteDefaults.h"
#include "views/TInputWindowBase.h"

class PianorollServices;

// The main pane of the track window: one row per note number (row r shows
// note 127 - r), a keyboard or the drum names in the margin, notes as bars
// whose length is their gate and whose colour their velocity (circles on
// rhythm tracks), and the background coloured by the chord or scale assist.
// In draw mode a note is moved, moved in pitch only (Shift), re-velocitied
// (Ctrl) or stretched at its right end, and created by a double click; the
// note under the pointer sounds while the button is down.
class TPianorollWindow : public TInputWindowBase {
    Q_OBJECT

public:
    static constexpr int MaxNoteBoxes = 1024;
    static constexpr int PageStepRows = 12;
    static constexpr int InitialScrollRow = 50;
    static constexpr int CircleWidth = 12;
    enum AssistMode { ChordAssist = 0, ScaleAssist = 1, BlackAndWhite = 2 };
    enum TrackModeKind { Melody = 0, Rhythm = 1, Sfx = 2 };

    // A drawn note: its rectangle in content coordinates (right and bottom
    // exclusive, as drawn) and its event. An empty box cannot be grabbed.
    struct NoteBox {
        int32_t left, top, right, bottom;
        const Event* event;
        bool Empty() const { return right <= left; }
    };

    TPianorollWindow(ViewDocument& document, PaneOwner* owner, PianorollServices* services, QWidget* parent = nullptr);
    ~TPianorollWindow() override;

    void UpdateVerticalRange() override;
    int32_t PageStep() const override { return PageStepRows; }
    void PaintGrid(QPainter& painter) override;
    void PaintGridLine(QPainter& painter, const Position& position, int32_t x) override;
    void PaintEvents(QPainter& painter) override;
    void PaintEvent(QPainter& painter, const Event& event, int32_t x, bool selected) override;
    void RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t first, int32_t last) override;
    int32_t DrawPress(const Position& position, int32_t x, int32_t row, bool free, bool doubleClick) override;
    void DrawDrag(const Position& position, int32_t x, int32_t row, bool buttonDown) override;
    void DrawRelease(const Position& position, int32_t x, int32_t row) override;
    void HideDragFeedback() override;
    bool ShiftSelectionTime(int32_t tickDelta, const SelectionMask& mask) override;
    bool ShiftClipRows(int32_t rowDelta, EventList& clip) override;
    bool ContextClick(const Position& position, int32_t x, int32_t row) override;
    void MarginContextClick(int32_t row) override;
    QString RowLabel(int32_t measure, int32_t row) const override;
    void Notify(int code, int a, int b) override;
    void SetTrack(int32_t track) override;

    // Chord/scale assist settings.
    int32_t assistMode = BlackAndWhite;
    int32_t chordRoot = 0;
    int32_t chordType = 0;
    int32_t scaleKey = 0;

    int32_t TrackMode() const;
    const std::vector<NoteBox>& NoteBoxes() const { return noteBoxes; }
    bool Dragging() const { return dragNote != nullptr; }
    // Where the drag feedback shows, in content coordinates (empty when hidden).
    QRect FeedbackRect() const { return feedbackRect; }
    // The background colour of a content row by the assist mode (white when plain).
    QColor RowColour(int32_t row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Every row is filled, except the content of melody rows 3 pixels high.
    bool PictureCoversClient() const override { return rowHeight != 3 || TrackMode() != Melody; }

private:
    // The first box, in drawing order, of the row's note that spans x; -1 for none.
    int32_t HitBox(int32_t x, int32_t row) const;
    static bool InEndPart(const NoteBox& box, int32_t x);
    // The feedback note for the pointer at (x, row): rectangle and velocity.
    QRect FeedbackFor(int32_t x, int32_t row, int32_t& note, int32_t& velocity) const;
    int32_t DragVelocity() const;
    // Ends a drag without editing (the list changed under it).
    void AbandonDrag();
    void DrawNote(QPainter& painter, int32_t note, int32_t x, int32_t width, int32_t velocity, bool selected) const;
    const QString& DrumName(int32_t note) const;
    NoteDefaults Defaults() const;

    PianorollServices* services;
    NoteDefaults ownDefaults; // used without services
    std::vector<NoteBox> noteBoxes;
    const Event* dragNote = nullptr;    // the grabbed event, or createdNote
    std::unique_ptr<Event> createdNote; // a double-clicked note not yet in the list
    int32_t grabbedBox = -1;
    int32_t notePressOffset = 0;
    QRect feedbackRect;
    int32_t feedbackNote = 0;
    int32_t feedbackVelocity = 0;
    bool resizing = false;
    bool freeMove = false;
    bool velocityDrag = false;
    int32_t pressScreenY = 0;
    int32_t pointerScreenY = 0;
    int32_t previewNote = -1;
    // Drum names of the bound track's drum set, looked up once per set.
    mutable std::array<QString, 128> drumNames;
    mutable int32_t drumKey = -1;
};
