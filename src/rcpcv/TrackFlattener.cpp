#include "rcpcv/TrackFlattener.h"

namespace rcpcv {
namespace {

bool ClosesMeasure(uint8_t cmd) { return cmd == kCmdMeasureEnd || cmd == kCmdSameMeasure; }

} // namespace

TrackFlattener::TrackFlattener(const std::vector<RcpRecord>& records, RecordLayout layout, int timebase,
    bool g18Pointers, const Settings& settings, int64_t* budget)
    : records_(records),
      layout_(layout),
      timebase_(timebase > 0 ? timebase : 48),
      g18Pointers_(g18Pointers),
      settings_(settings),
      budget_(budget)
{
    // Where each measure starts, for FCs whose pointer is unusable. An FC is a measure of
    // its own and also closes the measure before it.
    // A measure is open before an FC when the nearest earlier record that is not a loop
    // marker or continuation is music rather than a measure end.
    measureStarts_.push_back(0);
    openBefore_.assign(records_.size(), 0);
    bool open = false;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const uint8_t cmd = records_[i].cmd;
        openBefore_[i] = open;
        if (cmd == kCmdSameMeasure && open)
            measureStarts_.push_back(i);
        if (ClosesMeasure(cmd))
            measureStarts_.push_back(i + 1);
        if (cmd != kCmdLoopStart && cmd != kCmdLoopEnd && cmd != kCmdContinuation)
            open = !ClosesMeasure(cmd);
    }
}

int TrackFlattener::PointerTarget(const RcpRecord& r) const
{
    const std::size_t n = records_.size();
    if (layout_ == RecordLayout::Four) {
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
    if (g18Pointers_ && v >= 0x2E) {
        const std::size_t index = (v - 0x2E) / 6;
        if (index < n)
            return static_cast<int>(index);
    }
    return -1;
}

int TrackFlattener::MeasureTarget(const RcpRecord& r) const
{
    const std::size_t measure
        = layout_ == RecordLayout::Four ? static_cast<std::size_t>(r.raw[1] | ((r.raw[2] & 0x03) << 8)) : r.step;
    if (measure >= measureStarts_.size())
        return -1;
    const std::size_t index = measureStarts_[measure];
    return index < records_.size() ? static_cast<int>(index) : -1;
}

int TrackFlattener::ResolveSameMeasure(std::size_t index) const
{
    std::size_t current = index;
    for (int hops = 0; hops <= settings_.maxChainHops; ++hops) {
        int target = PointerTarget(records_[current]);
        if (target < 0)
            target = MeasureTarget(records_[current]);
        if (target < 0 || static_cast<std::size_t>(target) == current)
            return -1;
        if (records_[target].cmd != kCmdSameMeasure)
            return target;
        current = static_cast<std::size_t>(target); // follow chains: bar 21 -> bar 12 -> bar 8
    }
    return -1;
}

int TrackFlattener::LoopPasses(const RcpRecord& r, int64_t bodyTicks)
{
    const int count = layout_ == RecordLayout::Four ? (r.step & 0xFF) : r.step;
    const bool endless = count == 0 || count == 255 || (layout_ == RecordLayout::Six && count == 0xFFFF);
    if (endless)
        return settings_.endlessPasses;
    if (count > settings_.endlessPasses && bodyTicks > 0
        && bodyTicks * count >= static_cast<int64_t>(settings_.loopBombBeats) * timebase_) {
        ++guardedLoops_;
        return settings_.endlessPasses;
    }
    return count;
}

int TrackFlattener::Next()
{
    const std::size_t n = records_.size();
    for (;;) {
        if (finished_)
            return kEnd;
        if (*budget_ <= 0)
            return kBudgetExhausted;
        --*budget_;
        if (cursor_ >= n) {
            if (replaying_) { // a replay that ran off the end returns to its FC
                replaying_ = false;
                cursor_ = returnPos_;
                continue;
            }
            finished_ = true;
            return kEnd;
        }
        const std::size_t i = cursor_;
        const RcpRecord& r = records_[i];
        switch (r.cmd) {
        case kCmdContinuation: // consumed by its owner; a stray one does nothing
            ++cursor_;
            continue;
        case kCmdLoopStart:
            if (loops_.size() < static_cast<std::size_t>(settings_.maxLoopDepth))
                loops_.push_back(Frame {i + 1, -1, replaying_, returnPos_, tick_});
            else
                ++overflow_;
            ++cursor_;
            continue;
        case kCmdLoopEnd: {
            ++cursor_;
            if (overflow_ > 0) { // the F8 of an F9 that did not fit on the stack
                --overflow_;
                continue;
            }
            if (loops_.empty())
                continue; // dangling F8
            Frame& f = loops_.back();
            if (f.passesLeft < 0)
                f.passesLeft = LoopPasses(r, tick_ - f.startTick) - 1;
            if (f.passesLeft > 0) {
                --f.passesLeft;
                cursor_ = f.body;
                replaying_ = f.replaying;
                returnPos_ = f.returnPos;
            } else {
                loops_.pop_back();
            }
            continue;
        }
        case kCmdSameMeasure: {
            if (replaying_) { // replays do not nest: an FC ends the measure being replayed
                replaying_ = false;
                cursor_ = returnPos_;
                return kMeasureEnd;
            }
            const bool closesPrevious = openBefore_[i] != 0;
            const int target = ResolveSameMeasure(i);
            if (target < 0) {
                ++ignoredSameMeasures_;
                ++cursor_;
            } else {
                replaying_ = true;
                returnPos_ = i + 1;
                cursor_ = static_cast<std::size_t>(target);
            }
            if (closesPrevious)
                return kMeasureEnd;
            continue;
        }
        case kCmdMeasureEnd:
            ++cursor_;
            if (replaying_) {
                replaying_ = false;
                cursor_ = returnPos_;
            }
            return static_cast<int>(i);
        case kCmdTrackEnd:
            if (replaying_) { // only in damaged files: go back to the FC rather than lose the rest
                replaying_ = false;
                cursor_ = returnPos_;
                continue;
            }
            finished_ = true;
            return static_cast<int>(i);
        case kCmdTrackEndAlt:
            if (i + 1 == n && !replaying_) { // a few files end tracks with FF instead of FE
                finished_ = true;
                return static_cast<int>(i);
            }
            ++cursor_;
            return static_cast<int>(i);
        default:
            ++cursor_;
            if (AdvancesTime(r.cmd))
                tick_ += r.step;
            return static_cast<int>(i);
        }
    }
}

} // namespace rcpcv
