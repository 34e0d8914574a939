/*
 * Draws the small display elements of a monitor window: texts, numbers, level bars, instrument and
 * chord names, and a keyboard. Callers push new values through the setters, which compare them
 * with what is kept and call Invalidate only on a difference; the window later calls Paint, which
 * draws from the kept state. The text-based gadgets all end in SetText, and MGadgetString::Paint
 * lays out the cells before handing over to the virtual DrawText. A flash is separate from the
 * value: Flash starts it, Tick counts it down, and Background turns the counter into a colour.
 */
#include "views/MGadget.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "views/MonitorFont.h"
#include "views/TMGadgetWindow.h"

// ---- MGadget ----------------------------------------------------------------

MGadget::MGadget(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int frameStyle)
    : window(window),
      left(rect.left()),
      top(rect.top()),
      right(rect.left() + rect.width()),
      bottom(rect.top() + rect.height()),
      gadgetId(gadgetId),
      frameStyle(frameStyle)
{}

void MGadget::Paint(QPainter&) {}

void MGadget::Tick()
{
    // Covers a gadget that was marked live without a flash running: it drops out of ticking with
    // no repaint.
    if (flash <= 0) {
        live = false;
        return;
    }
    --flash;
    // The repaint is also requested on the step from 1 to 0, so that the last trace of magenta is
    // replaced by the plain background before ticking stops.
    Invalidate();
    if (flash == 0)
        live = false;
}

void MGadget::Flash()
{
    // A second call during a running flash starts again from the full count instead of adding to
    // it.
    flash = FlashSteps;
    live = true;
    Invalidate();
}

void MGadget::Invalidate()
{
    // A gadget without a window still keeps its values; it just has nobody to ask for a repaint.
    if (window)
        window->InvalidateGadget(*this);
}

// ---- MGadgetString ------------------------------------------------------------

const QColor MGadgetString::LightGrey(192, 192, 192);

MGadgetString::MGadgetString(
    TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, std::string_view text, int frameStyle)
    : MGadget(window, rect, gadgetId, frameStyle), text(text)
{}

bool MGadgetString::SetText(std::string_view bytes)
{
    // Setters may be called at a high rate with the same content, so equal bytes cost a comparison
    // and no repaint.
    if (bytes == text)
        return false;
    text.assign(bytes);
    Invalidate();
    return true;
}

QColor MGadgetString::Background() const
{
    // Only the green part moves: 16 steps left give 192 - 192 = 0, full magenta; 8 give 96; 1
    // gives 180, nearly the grey of 192. At 0 the gadget's own background returns, whatever colour
    // it has.
    if (flash > 0)
        return QColor(0xC0, (192 - 12 * flash) & 0xFF, 0xC0); // magenta fading to light grey
    return background;
}

void MGadgetString::Paint(QPainter& painter)
{
    painter.fillRect(Rect(), Background());
    // Two pixels are kept free for the margins, and a partly fitting cell is dropped: with 8-pixel
    // cells a width of 50 gives 48 / 8 = 6 cells, and so does 57.
    const int cells = std::max(0, (right - left - 2) / MonitorFont::CellWidth);
    const int y = top + std::max(0, (bottom - top - MonitorFont::CellHeight) / 2);
    painter.save();
    // The clip holds back glyphs that reach beyond the cell height, as in the instrument gadget;
    // save and restore keep it from affecting what is painted next with the same painter.
    painter.setClipRect(Rect());
    DrawText(painter, left + 1, y, cells);
    painter.restore();
}

void MGadgetString::DrawText(QPainter& painter, int x, int y, int cells)
{
    MonitorFont::Draw(painter, x, y, text, cells, textColour);
}

// ---- MGadgetText --------------------------------------------------------------

MGadgetText::MGadgetText(TMGadgetWindow* window, const QRect& rect, std::string_view caption, int32_t gadgetId)
    : MGadgetString(window, rect, gadgetId, caption, FrameNone)
{}

// ---- MGadgetNumber ------------------------------------------------------------

MGadgetNumber::MGadgetNumber(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int fieldWidth)
    : MGadgetString(window, rect, gadgetId), fieldWidth(fieldWidth)
{}

bool MGadgetNumber::SetValue(int32_t newValue)
{
    // The kept value starts at 0, so without the shown flag a first value of 0 would count as
    // unchanged and the field would stay blank.
    if (shown && newValue == value)
        return false;
    value = newValue;
    shown = true;
    char formatted[32];
    // The width is a minimum: with 3, the value 7 becomes two spaces and "7", while 1234 keeps its
    // four digits and is cut only by the cells available when painting.
    std::snprintf(formatted, sizeof formatted, "%*d", fieldWidth, static_cast<int>(newValue));
    return SetText(formatted);
}

// ---- MGadgetBar ---------------------------------------------------------------

MGadgetBar::MGadgetBar(
    TMGadgetWindow* window, const QRect& rect, int32_t gadgetId, int32_t minimum, int32_t maximum, QColor colour)
    : MGadget(window, rect, gadgetId), minimum(minimum), maximum(std::max(maximum, minimum)), colour(colour)
{}

// Scales a value to pixels, rounding down: in a range of 0 to 127 on 100 pixels, 64 gives 6400 /
// 127 = 50. Values outside the range stick to the ends. An empty range returns 0 early, as it
// would otherwise divide by zero.
int MGadgetBar::Offset(int32_t value) const
{
    const int width = right - left;
    if (maximum == minimum)
        return 0;
    value = std::clamp(value, minimum, maximum);
    return static_cast<int>(static_cast<int64_t>(value - minimum) * width / (static_cast<int64_t>(maximum) - minimum));
}

bool MGadgetBar::SetValue(int32_t value)
{
    // A range that spans zero grows from its zero point in both directions. With -64 to 63 on 127
    // pixels zero lies at 64, so the value 32 fills [64, 96) and -64 fills [0, 64).
    const int32_t zero = (minimum < 0 && maximum > 0) ? 0 : minimum;
    const int a = Offset(zero);
    const int b = Offset(value);
    const int start = std::min(a, b);
    const int end = std::max(a, b);
    // Pixels are compared, not values, so a change too small to move an edge returns false and
    // repaints nothing.
    if (start == segmentStart && end == segmentEnd)
        return false;
    segmentStart = start;
    segmentEnd = end;
    Invalidate();
    return true;
}

void MGadgetBar::Paint(QPainter& painter)
{
    painter.fillRect(Rect(), Qt::black);
    if (segmentEnd > segmentStart)
        painter.fillRect(QRect(left + segmentStart, top, segmentEnd - segmentStart, bottom - top), colour);
}

// ---- MGadgetInstrument ----------------------------------------------------------

MGadgetInstrument::MGadgetInstrument(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId)
    : MGadgetString(window, rect, gadgetId)
{}

// Both lookups take the low byte of their numbers, and -1 fills the positions that a lookup does
// not use. A null module gives both placeholders. The widths pad short names but do not cut long
// ones; only the buffer limits the line, to 127 bytes.
std::string MGadgetInstrument::Describe(const ModuleInformation* module, int32_t msb, int32_t lsb, int32_t program)
{
    const std::string* bank = nullptr;
    const std::string* name = nullptr;
    if (module) {
        // A bank map is named by its map byte alone: the MSB, or the LSB when the module says so.
        bank = module->mapislsb ? module->FindInstrumentName('P', lsb & 0xFF, -1, -1, -1)
                                : module->FindInstrumentName('P', -1, msb & 0xFF, -1, -1);
        name = module->FindInstrumentName('M', lsb & 0xFF, msb & 0xFF, program & 0xFF, -1);
    }
    char line[128];
    std::snprintf(
        line, sizeof line, "%-5s %-15s", bank ? bank->c_str() : "-----", name ? name->c_str() : "------------");
    return line;
}

bool MGadgetInstrument::SetInstrument(
    const ModuleInformation* newModule, int32_t newMsb, int32_t newLsb, int32_t newProgram)
{
    // The pointer is part of the key, but a reloaded table may sit at the same address with other
    // names, hence ResetCache. The known flag forces a lookup even when the arguments equal the
    // initial null and -1 values.
    if (known && newModule == module && newMsb == msb && newLsb == lsb && newProgram == program)
        return false;
    known = true;
    module = newModule;
    msb = newMsb;
    lsb = newLsb;
    program = newProgram;
    return SetText(Describe(module, msb, lsb, program));
}

void MGadgetInstrument::ResetCache()
{
    // The old text stays on display until the next SetInstrument, which then looks the names up
    // again even for the same numbers.
    known = false;
    module = nullptr;
}

// Walks bytes and cells separately, because a double-byte character takes two of each. The taller
// font gets two extra pixels above and below the cell.
void MGadgetInstrument::DrawText(QPainter& painter, int x, int y, int cells)
{
    // Names come from the module's CP932 lists: single-byte characters in the
    // monitor font, double-byte ones (two cells wide) in the system's Japanese font.
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(MonitorFont::CellHeight + 2);
    int cell = 0;
    size_t i = 0;
    while (i < text.size() && cell < cells) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end of the text has no partner and is handled as a single byte,
        // so the walk never reads past the end.
        if (TextCodec::IsLeadByte(c) && i + 1 < text.size()) {
            // A wide character that would need half a cell beyond the limit ends the drawing; it
            // is not split.
            if (cell + 2 > cells)
                break;
            const QString wide = QString::fromStdString(TextCodec::Cp932ToUtf8(std::string_view(text).substr(i, 2)));
            painter.setFont(font);
            painter.setPen(textColour);
            painter.drawText(QRect(x + cell * MonitorFont::CellWidth, y - 2, 2 * MonitorFont::CellWidth,
                                 MonitorFont::CellHeight + 4),
                Qt::AlignCenter, wide);
            cell += 2;
            i += 2;
        } else if (c >= 0xA1 && c <= 0xDF) {
            // Half-width katakana: one cell.
            const QString narrow = QString::fromStdString(TextCodec::Cp932ToUtf8(std::string_view(text).substr(i, 1)));
            painter.setFont(font);
            painter.setPen(textColour);
            painter.drawText(
                QRect(x + cell * MonitorFont::CellWidth, y - 2, MonitorFont::CellWidth, MonitorFont::CellHeight + 4),
                Qt::AlignCenter, narrow);
            ++cell;
            ++i;
        } else {
            MonitorFont::Draw(
                painter, x + cell * MonitorFont::CellWidth, y, std::string_view(text).substr(i, 1), 1, textColour);
            ++cell;
            ++i;
        }
    }
}

// ---- MGadgetChord ---------------------------------------------------------------

MGadgetChord::MGadgetChord(TMGadgetWindow* window, const QRect& rect, int32_t gadgetId)
    // The namer is made after the base: start from the text of no chord.
    : MGadgetString(window, rect, gadgetId, std::string_view("\x10", 1), FrameNone)
{}

bool MGadgetChord::SetValues(std::span<const int32_t, 128> values, uint32_t key)
{
    // Key changes that lead to the same names still pass through SetText, which then returns false
    // without a repaint.
    if (!namer.Update(values, key))
        return false;
    return SetText(namer.Text());
}

// ---- MGadgetKeyboard ------------------------------------------------------------

namespace {
// Left edges of the indicators inside a 28-pixel octave, by pitch class.
constexpr int KeyLeft[12] = {1, 3, 5, 7, 9, 13, 15, 17, 19, 21, 23, 25};
constexpr bool BlackPitch[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
} // namespace

// The grid is drawn once into the picture, and later changes only repaint single indicators on it.
// The width is 10 octaves of 28 pixels plus the closing line at x = 280.
MGadgetKeyboard::MGadgetKeyboard(TMGadgetWindow* window, const QPoint& topLeft, int32_t gadgetId)
    : MGadget(window, QRect(topLeft.x(), topLeft.y(), PictureWidth, PictureHeight), gadgetId, FrameNone),
      picture(PictureWidth, PictureHeight, QImage::Format_RGB32)
{
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::black);
    for (int x = 0; x < PictureWidth; x += 4)
        p.drawLine(x, 0, x, PictureHeight - 1);
    p.drawLine(0, 0, PictureWidth - 1, 0);
    p.drawLine(0, PictureHeight - 1, PictureWidth - 1, PictureHeight - 1);
    // An image takes one active painter at a time, and PaintKey opens its own, so this one must
    // end first.
    p.end();
    for (int key = 0; key < ShownKeys; ++key)
        PaintKey(key);
}

// The double modulo keeps the index in 0 to 11 for negative keys too: -2 becomes 10, a black key.
bool MGadgetKeyboard::IsBlackKey(int key) { return BlackPitch[((key % 12) + 12) % 12]; }

// Needs a key of 0 or more. Key 61 has pitch 1 in octave 5, so its left edge is 3 + 140 = 143, in
// the upper row; key 60 starts at 141 in the lower row.
QRect MGadgetKeyboard::KeyRect(int key)
{
    const int pitch = key % 12;
    const int left = KeyLeft[pitch] + 28 * (key / 12);
    return BlackPitch[pitch] ? QRect(left, 1, 3, 6) : QRect(left, 7, 3, 5);
}

QColor MGadgetKeyboard::KeyColour(int key, int32_t value)
{
    // Tested first, so a key that is both sounding and held by the pedal, such as 0x8064, shows
    // red.
    if (value & 0x7FFF)
        return QColor(255, 0, 0);
    if (value & 0x8000)
        return QColor(255, 255, 0);
    return IsBlackKey(key) ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

void MGadgetKeyboard::PaintKey(int key)
{
    QPainter p(&picture);
    p.fillRect(KeyRect(key), KeyColour(key, values[static_cast<size_t>(key)]));
}

// Keys 120 to 127 are ignored. The new value must be stored before PaintKey, which reads it from
// the array. Any difference counts, even one that leaves the colour as it was, and the window is
// asked once after the loop.
bool MGadgetKeyboard::SetValues(std::span<const int32_t, 128> newValues)
{
    bool changed = false;
    for (int key = 0; key < ShownKeys; ++key) {
        const int32_t value = newValues[static_cast<size_t>(key)];
        if (value == values[static_cast<size_t>(key)])
            continue;
        values[static_cast<size_t>(key)] = value;
        PaintKey(key);
        changed = true;
    }
    if (changed)
        Invalidate();
    return changed;
}

void MGadgetKeyboard::Paint(QPainter& painter) { painter.drawImage(left, top, picture); }
