#pragma once
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/ControlCurve.h"
#include "model/ControlScale.h"
#include "views/TInputWindowBase.h"

class ModuleInformation;
class QComboBox;
class QPushButton;

// The lower pane of a track window: one control of the track (or the note
// velocities, or the tempo on the conductor track) as a graph 128 rows of one
// pixel high over the time line it shares with the piano roll, a strip with
// the control selector and quick buttons instead of a ruler, the value scale
// in the margin, and drawing in draw mode: a freehand line, a straight line, a
// root curve or random steps, collected per tick of the visible width and
// written into the track at the release as one undoable edit.
class TControlWindow : public TInputWindowBase {
    Q_OBJECT

public:
    static constexpr int ControlSelectorId = 400;
    static constexpr int QuickButtonFirst = 500;
    static constexpr int QuickButtonCount = 10;
    static constexpr int StripHeight = 28;
    static constexpr int GraphRows = 128;
    static constexpr int Velocities = -1;
    static constexpr int DefaultCurveInterval = 48;
    // The module of a track by its module number; null when there is none.
    using ModuleLookup = std::function<const ModuleInformation*(int32_t module)>;

    TControlWindow(ViewDocument& document, PaneOwner* owner, ModuleLookup modules, QWidget* parent = nullptr);

    // The control a quick button (0-9) chooses.
    static int32_t QuickControl(int button);

    int32_t SelectedControl() const { return selectedControl; }
    // Chooses a control (-1 = velocities) in the selector; on the conductor track only the tempo exists.
    void SelectControl(int32_t control);
    int32_t CurveInterval() const { return curveInterval; }
    void SetCurveInterval(int32_t interval);
    ControlScale Scale() const;
    // Slots of the visible width: one per tick.
    int32_t SlotCount() const;
    ControlCurve& Curve() { return curve; }
    QComboBox* ControlSelector() const { return controlSelector; }
    QPushButton* QuickButton(int button) const { return quickButtons.at(static_cast<size_t>(button)); }

    // Pane operations.
    void PaintGrid(QPainter& painter) override;
    void PaintEvents(QPainter& painter) override;
    void PaintEvent(QPainter& painter, const Event& event, int32_t x, bool selected) override;
    void Notify(int code, int a, int b) override;
    void InvalidateContent() override;
    void SetTrack(int32_t track) override;
    bool HandlesCommand(int id) const override;
    void DoCommand(int id) override;
    void EnableCommand(int id, CommandEnabler& enabler) override;

    // Pointer editing.
    void RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t first, int32_t last) override;
    int32_t DrawPress(const Position& position, int32_t x, int32_t row, bool free, bool doubleClick) override;
    void DrawDrag(const Position& position, int32_t x, int32_t row, bool buttonDown) override;
    void DrawRelease(const Position& position, int32_t x, int32_t row) override;
    bool CanAutoScroll() const override;
    void MarginContextClick(int32_t row) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillSelector();
    void PlaceStrip();
    void LimitContentHeight();
    void PaintPreview(QPainter& painter);
    // Flushes the vertical run of the step graph gathered in one pixel column.
    void FlushColumn(QPainter& painter);
    // Draws the velocity sticks gathered in one pixel column.
    void FlushSticks(QPainter& painter);

    const ModuleInformation* Module() const;

    ModuleLookup modules;
    int32_t selectedControl = Velocities;
    ControlCurve curve;
    bool drawing = false; // a press was taken; the release writes the curve
    int32_t curveInterval = DefaultCurveInterval;
    QComboBox* controlSelector = nullptr;
    std::array<QPushButton*, QuickButtonCount> quickButtons {};
    // The step graph while painting: the last point, and the column being gathered.
    int32_t lastX = -1, lastY = -1;
    int32_t columnTop = 0, columnBottom = 0;
    bool columnOpen = false;
    ControlScale paintScale;
    // Notes no wider than one pixel at x = stickX, in paint order.
    struct Stick {
        int32_t velocity;
        QColor atX, atNextX;
    };
    std::vector<Stick> sticks;
    int32_t stickX = 0;
};
