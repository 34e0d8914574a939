#include "rcpcv/TrackFlattener.h"

namespace rcpcv {
namespace {

bool ClosesMeasure(uint8_t cmd) { return cmd == CmdMeasureEnd || cmd == CmdSameMeasure; }

} // namespace

TrackFlattener::TrackFlattener(const std::vector<RcpRecord>& records, RecordLayout layout, int timebase,
    bool g18Pointers, const Settings& settings, int64_t* budget)
    : records(records),
      layout(layout),
      timebase(timebase > 0 ? timebase : 48),
      g18Pointers(g18Pointers),
      settings(settings),
      budget(budget)
{
    // Where each measure starts, for FCs whose pointer is unusable. An FC is a measure of
    // its own and also closes the measure before it.
    // A measure is open before an FC when the nearest earlier record that is not a loop
    // marker or continuation is music rather than a measure end.
    measureStarts.push_back(0);
    openBefore.assign(records.size(), 0);
    bool open = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const uint8_t cmd = records[i].cmd;
        openBefore[i] = open;
        if (cmd == CmdSameMeasure && open)
            measureStarts.push_back(i);
        if (ClosesMeasure(cmd))
            measureStarts.push_back(i + 1);
        if (cmd != CmdLoopStart && cmd != CmdLoopEnd && cmd != CmdContinuation)
            open = !ClosesMeasure(cmd);
    }
}

int TrackFlattener::PointerTarget(const RcpRecord& r) const
{
    const std::size_t n = records.size();
    if (layout == RecordLayout::Four) {
        // Byte offset from the start of the track block; records start after the 44-byte header.
        const std::size_t offset = static_cast<std::size_t>((r.raw[2] & 0xFC) | (r.raw[3] << 8));
        if (offset < 0x2C)
            return -1;
        const std::size_t index = (offset - 0x2C) / 4;
        return index < n ? static_cast<int>(index) : -1;
    }
    // G36: record index + 0x30. G18 files may hold a byte offset instead.
    const std::size_t v = r.gate;
    if (v >= 0x30 && v - 0x30 < n)
        return static_cast<int>(v - 0x30);
    if (g18Pointers && v >= 0x2E) {
        const std::size_t index = (v - 0x2E) / 6;
        if (index < n)
            return static_cast<int>(index);
    }
    return -1;
}

int TrackFlattener::MeasureTarget(const RcpRecord& r) const
{
    const std::size_t measure
        = layout == RecordLayout::Four ? static_cast<std::size_t>(r.raw[1] | ((r.raw[2] & 0x03) << 8)) : r.step;
    if (measure >= measureStarts.size())
        return -1;
    const std::size_t index = measureStarts[measure];
    return index < records.size() ? static_cast<int>(index) : -1;
}

int TrackFlattener::ResolveSameMeasure(std::size_t index) const
{
    std::size_t current = index;
    for (int hops = 0; hops <= settings.maxChainHops; ++hops) {
        int target = PointerTarget(records[current]);
        if (target < 0)
            target = MeasureTarget(records[current]);
        if (target < 0 || static_cast<std::size_t>(target) == current)
            return -1;
        if (records[target].cmd != CmdSameMeasure)
            return target;
        current = static_cast<std::size_t>(target); // follow chains: bar 21 -> bar 12 -> bar 8
    }
    return -1;
}

int TrackFlattener::LoopPasses(const RcpRecord& r, int64_t bodyTicks)
{
    const int count = layout == RecordLayout::Four ? (r.step & 0xFF) : r.step;
    const bool endless = count == 0 || count == 255 || (layout == RecordLayout::Six && count == 0xFFFF);
    if (endless)
        return settings.endlessPasses;
    if (count > settings.endlessPasses && bodyTicks > 0
        && bodyTicks * count >= static_cast<int64_t>(settings.loopBombBeats) * timebase) {
        ++guardedLoops;
        return settings.endlessPasses;
    }
    return count;
}

int TrackFlattener::Next()
{
    const std::size_t n = records.size();
    for (;;) {
        if (finished)
            return End;
        if (*budget <= 0)
            return BudgetExhausted;
        --*budget;
        if (cursor >= n) {
            if (replaying) { // a replay that ran off the end returns to its FC
                replaying = false;
                cursor = returnPos;
                continue;
            }
            finished = true;
            return End;
        }
        const std::size_t i = cursor;
        const RcpRecord& r = records[i];
        switch (r.cmd) {
        case CmdContinuation: // consumed by its owner; a stray one does nothing
            ++cursor;
            continue;
        case CmdLoopStart:
            if (loops.size() < static_cast<std::size_t>(settings.maxLoopDepth))
                loops.push_back(Frame {i + 1, -1, replaying, returnPos, tick});
            else
                ++overflow;
            ++cursor;
            continue;
        case CmdLoopEnd: {
            ++cursor;
            if (overflow > 0) { // the F8 of an F9 that did not fit on the stack
                --overflow;
                continue;
            }
            if (loops.empty())
                continue; // dangling F8
            Frame& f = loops.back();
            if (f.passesLeft < 0)
                f.passesLeft = LoopPasses(r, tick - f.startTick) - 1;
            if (f.passesLeft > 0) {
                --f.passesLeft;
                cursor = f.body;
                replaying = f.replaying;
                returnPos = f.returnPos;
            } else {
                loops.pop_back();
            }
            continue;
        }
        case CmdSameMeasure: {
            if (replaying) { // replays do not nest: an FC ends the measure being replayed
                replaying = false;
                cursor = returnPos;
                return MeasureEnd;
            }
            const bool closesPrevious = openBefore[i] != 0;
            const int target = ResolveSameMeasure(i);
            if (target < 0) {
                ++ignoredSameMeasures;
                ++cursor;
            } else {
                replaying = true;
                returnPos = i + 1;
                cursor = static_cast<std::size_t>(target);
            }
            if (closesPrevious)
                return MeasureEnd;
            continue;
        }
        case CmdMeasureEnd:
            ++cursor;
            if (replaying) {
                replaying = false;
                cursor = returnPos;
            }
            return static_cast<int>(i);
        case CmdTrackEnd:
            if (replaying) { // only in damaged files: go back to the FC rather than lose the rest
                replaying = false;
                cursor = returnPos;
                continue;
            }
            finished = true;
            return static_cast<int>(i);
        case CmdTrackEndAlt:
            if (i + 1 == n && !replaying) { // a few files end tracks with FF instead of FE
                finished = true;
                return static_cast<int>(i);
            }
            ++cursor;
            return static_cast<int>(i);
        default:
            ++cursor;
            if (AdvancesTime(r.cmd))
                tick += r.step;
            return static_cast<int>(i);
        }
    }
}

} // namespace rcpcv
