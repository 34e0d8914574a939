#pragma once
#include <QPoint>
#include <QString>
#include <cstdint>

#include "model/Position.h"
#include "model/SelectionMask.h"

class Event;
class EventList;
class QWidget;

// The services a pane asks of the window that holds it: the settings the user
// changes with that window's tool buttons, its message bar and context menu,
// and keeping all its panes on one left edge and zoom.
class PaneOwner {
public:
    enum EditMode { RangeSelect = 0, Draw = 1, Erase = 2 };
    enum GridKind { PlacementGrid = 0, LengthGrid = 1 };

    virtual ~PaneOwner() = default;
    virtual int32_t EditModeOf() const = 0;
    // Grid step in ticks for the resolution, or -1 when that grid is switched off.
    virtual int32_t GridStep(int32_t resolution, int32_t kind) const = 0;
    virtual int32_t CurveShape() const = 0;
    virtual bool FilterShows(const Event& event) const = 0;
    // Clears the flags of the events the display filter hides.
    virtual void FilterMask(SelectionMask& mask, const EventList& list) const = 0;
    virtual void StatusText(const QString& text) = 0;
    virtual void ContextMenu(const QPoint& globalPosition) = 0;
    virtual void ScrollAllPanes(const Position& position, bool force) = 0;
    // The Delete command as erase mode sends it.
    virtual void DeleteCommand() = 0;
    // The wheel: zoom steps (positive: in) and sideways scrolling in quarter notes.
    virtual void WheelZoom(int32_t steps) = 0;
    virtual void WheelScroll(int32_t quarterNotes) = 0;
    // The window the keyboard focus goes to when a pane gets it.
    virtual QWidget* FocusWindow() = 0;
};
