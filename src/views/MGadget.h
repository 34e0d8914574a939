#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "midi/NameChords.h"

class QPainter;
class QPoint;
class ModuleInformation;
class TMGadgetWindow;

// The play monitor's light-weight drawing elements. A gadget is a rectangle of
// its window's content (right and bottom exclusive) that paints itself; the
// window paints its frame. Gadgets keep what they show and redraw only when it
// changes.
class MGadget {
public:
    enum FrameStyle : int { FrameNone = 0, FrameRaised = 1, FrameSunken = 2, FrameRectangle = 3 };
    static constexpr int32_t NotClickable = -1;
    static constexpr int32_t FlashSteps = 16; // 100 ms each

    MGadget(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int frameStyle = FrameSunken);
    virtual ~MGadget() = default;
    MGadget(const MGadget&) = delete;
    MGadget& operator=(const MGadget&) = delete;

    virtual void Paint(QPainter& painter);
    // Every 100 ms while live: the flash fades one step.
    virtual void Tick();
    // Mouse hooks; the monitor's gadgets take their clicks through the window's GadgetAction.
    virtual void LButtonDown(const QPoint&) {}
    virtual void LButtonUp(const QPoint&) {}
    virtual void LButtonDoubleClick(const QPoint&) {}
    virtual void RButtonDown(const QPoint&) {}
    virtual void RButtonUp(const QPoint&) {}
    virtual void RButtonDoubleClick(const QPoint&) {}
    virtual void MouseMove(const QPoint&) {}
    virtual void MouseLeave() {}

    // Starts the 1.6 s flash of a changed value.
    void Flash();
    // Asks the window to repaint this gadget.
    void Invalidate();
    QRect Rect() const { return QRect(left, top, right - left, bottom - top); }

    TMGadgetWindow* window;
    int left, top, right, bottom;
    int32_t gadgetId; // row << 16 | column code; -1 = not clickable
    int frameStyle;
    int32_t flash = 0;
    uint8_t hidden = 0;
    uint8_t live = 0;
};

// A text in the monitor font, as many 8-pixel cells as fit, on a background
// that flashes from magenta back to its colour.
class MGadgetString : public MGadget {
public:
    static const QColor LightGrey;

    MGadgetString(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, std::string_view text = {},
        int frameStyle = FrameSunken);
    // Stores and redraws a different text; true when it changed.
    bool SetText(std::string_view bytes);
    const std::string& Text() const { return text; }
    // The background in force: the flash colour while flashing.
    QColor Background() const;
    void Paint(QPainter& painter) override;

    QColor background = LightGrey;
    QColor textColour = Qt::black;

protected:
    // Draws the text inside the gadget; the instrument gadget adds CP932 names.
    virtual void DrawText(QPainter& painter, int x, int y, int cells);
    std::string text;
};

// A fixed caption without a frame.
class MGadgetText : public MGadgetString {
public:
    MGadgetText(TMGadgetWindow* window, const QRect& rect, std::string_view caption, int32_t gadgetId = NotClickable);
};

// A number formatted "%*d" with its field width (negative = left aligned).
class MGadgetNumber : public MGadgetString {
public:
    MGadgetNumber(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int fieldWidth = 3);
    bool SetValue(int32_t value);
    int32_t Value() const { return value; }
    int fieldWidth;

private:
    int32_t value = 0;
    bool shown = false;
};

// A level: a coloured segment on black from the zero point (the left end when
// the minimum is 0 or more) to the value.
class MGadgetBar : public MGadget {
public:
    MGadgetBar(
        TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int32_t minimum, int32_t maximum, QColor colour);
    // True when the segment moved.
    bool SetValue(int32_t value);
    // The segment as pixel offsets from the left edge [first, last).
    int SegmentStart() const { return segmentStart; }
    int SegmentEnd() const { return segmentEnd; }
    void Paint(QPainter& painter) override;

    int32_t minimum, maximum;
    QColor colour;

private:
    int Offset(int32_t value) const;
    int segmentStart = 0, segmentEnd = 0;
};

// "%-5s %-15s": the bank map name and the instrument name of (MSB, LSB,
// program) in the track's module, "-----" and "------------" when not found.
class MGadgetInstrument : public MGadgetString {
public:
    MGadgetInstrument(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId);
    bool SetInstrument(const ModuleInformation* module, int32_t msb, int32_t lsb, int32_t program);
    // Forgets the module: the module tables were reloaded and the pointer is stale.
    void ResetCache();
    static std::string Describe(const ModuleInformation* module, int32_t msb, int32_t lsb, int32_t program);

protected:
    void DrawText(QPainter& painter, int x, int y, int cells) override;

private:
    const ModuleInformation* module = nullptr;
    int32_t msb = -1, lsb = -1, program = -1;
    bool known = false;
};

// The chord names of the sounding keys (NameChords).
class MGadgetChord : public MGadgetString {
public:
    MGadgetChord(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId = NotClickable);
    bool SetValues(std::span<const int32_t, 128> values, uint32_t key);

private:
    ChordNamer namer;
};

// A small keyboard of keys 0-119 in 10 octaves of 28 pixels: sounding keys red,
// keys held only by the sustain pedal yellow.
class MGadgetKeyboard : public MGadget {
public:
    static constexpr int PictureWidth = 281;
    static constexpr int PictureHeight = 17;
    static constexpr int ShownKeys = 120;

    MGadgetKeyboard(TMGadgetWindow* window, const QPoint& topLeft, int32_t gadgetId = NotClickable);
    // Repaints the keys whose value changed; true when any did.
    bool SetValues(std::span<const int32_t, 128> values);
    const QImage& Picture() const { return picture; }
    void Paint(QPainter& painter) override;

    // The indicator of a key inside the picture (right and bottom exclusive).
    static QRect KeyRect(int key);
    static bool IsBlackKey(int key);
    // Bits 0-14 set: red; only bit 15 (held by the pedal): yellow; zero: the key's own colour.
    static QColor KeyColour(int key, int32_t value);

private:
    void PaintKey(int key);
    std::array<int32_t, 128> values {};
    QImage picture;
};
