#pragma once
// Walks a track's records the way the sequencer plays them: loops (F9 ... F8) are
// expanded and same-measure records (FC) replay the measure they point to. The result
// is the linear order in which records execute; F7/F8/F9/FC themselves are not returned.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rcpcv/RcpRecord.h"

namespace rcpcv {

class TrackFlattener {
public:
    static constexpr int MeasureEnd = -1;      // a measure closed by an FC without an FD
    static constexpr int End = -2;             // track finished
    static constexpr int BudgetExhausted = -3; // the conversion's step budget ran out

    struct Settings {
        int maxLoopDepth = 16;    // deeper F9s and their F8s are ignored
        int endlessPasses = 2;    // passes played for an endless loop (count 0 or 255)
        int loopBombBeats = 4000; // a finite loop expanding beyond this many beats plays endlessPasses times
        int maxChainHops = 100;   // same-measure chains (FC pointing at FC) longer than this are ignored
    };

    // budget: shared count of records still allowed to be visited; decremented per visit.
    TrackFlattener(const std::vector<RcpRecord>& records, RecordLayout layout, int timebase, bool g18Pointers,
        const Settings& settings, int64_t* budget);

    // The next executed record index, MeasureEnd, End or BudgetExhausted.
    int Next();

    // Number of loops whose count was cut down by the loop-bomb guard, and FCs ignored.
    int GuardedLoops() const { return guardedLoops; }
    int IgnoredSameMeasures() const { return ignoredSameMeasures; }

private:
    struct Frame {
        std::size_t body; // first record after the F9
        int passesLeft;   // -1 until the F8 is first reached
        bool replaying;   // same-measure state when the F9 ran
        std::size_t returnPos;
        int64_t startTick;
    };

    int ResolveSameMeasure(std::size_t index) const;
    int PointerTarget(const RcpRecord& r) const;
    int MeasureTarget(const RcpRecord& r) const;
    int LoopPasses(const RcpRecord& r, int64_t bodyTicks);

    const std::vector<RcpRecord>& records;
    RecordLayout layout;
    int timebase;
    bool g18Pointers;
    Settings settings;
    int64_t* budget;
    std::vector<std::size_t> measureStarts;
    std::vector<uint8_t> openBefore; // per record: an FC here closes an open measure
    std::vector<Frame> loops;
    int overflow = 0;
    std::size_t cursor = 0;
    bool replaying = false;
    std::size_t returnPos = 0;
    int64_t tick = 0;
    bool finished = false;
    int guardedLoops = 0;
    int ignoredSameMeasures = 0;
};

} // namespace rcpcv
