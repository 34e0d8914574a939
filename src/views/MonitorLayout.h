#pragma once
#include <QColor>

// Column positions shared by the track rows and the header strip above them,
// in pixels of the contents. A row is 28 pixels high with two lines of 10-pixel
// fields: the upper at 3, the lower at 16 (frames one pixel outside).
namespace MonitorLayout {
constexpr int RowHeight = 28;
constexpr int HeaderHeight = 26;
constexpr int UpperTop = 3;
constexpr int LowerTop = 16;
constexpr int FieldHeight = 10;
// A field of n monitor-font cells.
constexpr int FieldWidth(int cells) { return cells * 8 + 2; }

constexpr int TrackX = 4;
constexpr int ChannelX = 32;
constexpr int InstrumentX = 72;
// Wide enough for the bank map names of the shipped modules (up to 13 bytes of
// CP932) beside a 15-character instrument name.
constexpr int InstrumentCells = 29;
constexpr int MsbX = 72;
constexpr int LsbX = 104;
constexpr int ProgramX = 136;
constexpr int ControlsX = InstrumentX + InstrumentCells * 8 + 10;
constexpr int ControlWidth = 36;     // one controller column
constexpr int WideControlWidth = 48; // the pitch bend column (5 digits)
constexpr int ControlColumns = 10;   // 8 controllers and the 2 user gauges
// Column i of the controllers (Vol, Pan, Exp, PBend, Mod, Rev, Crs, Var, gauge 1, gauge 2).
constexpr int PitchBendColumn = 3;
constexpr int ControlX(int column)
{
    return ControlsX + column * ControlWidth + (column > PitchBendColumn ? WideControlWidth - ControlWidth : 0);
}
constexpr int ControlFieldWidth(int column)
{
    return column == PitchBendColumn ? WideControlWidth - 6 : ControlWidth - 6;
}
constexpr int KeyboardX = ControlX(ControlColumns) + 8;
constexpr int ChordX = KeyboardX + 28;
constexpr int ContentWidth = KeyboardX + 281 + 4;
} // namespace MonitorLayout
