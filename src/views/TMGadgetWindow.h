#pragma once
#include <QFrame>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "views/MGadget.h"

class QScrollBar;

// The window the monitor's gadgets live in: light grey, the gadgets' frames
// painted under them, rows of a fixed height scrolled by whole rows (line ±1,
// page ±4), a 100 ms tick that fades flashes, and mouse input turned into
// GadgetAction (action code, gadgetId under the pointer). A button held on a
// gadget repeats its down action after 700 ms, then every 100 ms, and every
// 20 ms while the other button is held too. Gadget coordinates are relative to
// the frame's contents.
class TMGadgetWindow : public QFrame {
public:
    enum Action : int {
        LeftButtonUp = 1,
        RightButtonUp = 2,
        LeftDoubleClick = 3,
        LeftButtonDown = 5,
        RightButtonDown = 6,
    };
    static constexpr int TickMs = 100;
    static constexpr int FirstRepeatMs = 700;
    static constexpr int RepeatMs = 100;
    static constexpr int FastRepeatMs = 20;
    static constexpr int PageRows = 4;
    static const QColor Grey;

    explicit TMGadgetWindow(QWidget* parent = nullptr);
    ~TMGadgetWindow() override;

    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        auto gadget = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = gadget.get();
        gadgets.push_back(std::move(gadget));
        raw->Invalidate();
        return raw;
    }
    void ClearGadgets();
    const std::vector<std::unique_ptr<MGadget>>& Gadgets() const { return gadgets; }
    // The visible gadget at a point of the contents; null when none.
    MGadget* GadgetAt(const QPoint& contentPoint) const;
    MGadget* FindGadget(int32_t gadgetId) const;
    void InvalidateGadget(const MGadget& gadget);

    // Rows and vertical scrolling.
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight; }
    void SetRowCount(int count);
    int RowCount() const { return rowCount; }
    int FirstRow() const { return firstRow; }
    // Rows that show at least in part.
    int VisibleRows() const;
    void ScrollTo(int row);
    void ScrollLines(int delta);
    QScrollBar* ScrollBar() const { return scrollBar; }
    // The contents' width left of the scroll bar.
    int ContentWidth() const;

    // What a click does; the window itself does nothing.
    virtual void GadgetAction(int action, int32_t gadgetId);
    // After the window was scrolled or resized.
    virtual void RowsChanged() {}

    // The 100 ms tick and the repeat timer's call (public so tests can drive them).
    void TickGadgets();
    void RepeatHeld();
    const QTimer& RepeatTimer() const { return repeatTimer; }
    int32_t HeldGadget() const { return heldGadget; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Frames are drawn around the gadget's rectangle, outside it.
    void PaintFrame(QPainter& painter, const MGadget& gadget) const;

private:
    QPoint ContentPoint(const QPoint& widgetPoint) const;
    int32_t IdAt(const QPoint& contentPoint) const;
    void LayOutScrollBar();
    void EndHold();

    std::vector<std::unique_ptr<MGadget>> gadgets;
    QScrollBar* scrollBar = nullptr;
    QTimer tickTimer;
    QTimer repeatTimer;
    int rowHeight = 28;
    int rowCount = 0;
    int firstRow = 0;
    int32_t heldGadget = MGadget::NotClickable;
    int heldAction = 0;
    Qt::MouseButton heldButton = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::MouseButton accelerating = Qt::NoButton; // the other button, pressed while one is held
    bool leftUpAfterDoubleClick = false;         // the button-up that ends a double click does nothing
    MGadget* hovered = nullptr;
};
