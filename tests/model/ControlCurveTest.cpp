// The control pane's curve: the shapes drawn into the slot buffer, the thinned
// control steps and the velocities a release writes into a track.
#include "model/ControlCurve.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

namespace {
using Point = std::pair<int32_t, int32_t>; // slot, row

std::vector<Point> Points(const ControlCurve& curve)
{
    std::vector<Point> points;
    for (int32_t i = 0; i < curve.Slots(); ++i)
        if (curve.RowAt(i) != ControlCurve::NoPoint)
            points.emplace_back(i, curve.RowAt(i));
    return points;
}

// A curve of `slots` pressed at (start, startRow) and dragged to (end, endRow).
ControlCurve Drawn(int32_t shape, int32_t start, int32_t startRow, int32_t end, int32_t endRow, int32_t interval = 48,
    int32_t slots = 4800)
{
    ControlCurve curve;
    curve.Resize(slots);
    curve.Seed(7);
    curve.Press(0, start, startRow);
    curve.Drag(start, startRow, shape, interval);
    curve.Drag(end, endRow, shape, interval);
    return curve;
}

// The straight line through the ends at each point, as the integer formula gives it.
int32_t LineRow(const Point& p, int32_t L, int32_t yL, int32_t R, int32_t yR)
{
    return (p.first - L) * (yR - yL) / (R - L) + yL;
}
} // namespace

TEST(ControlCurve, LineHasAPointEveryIntervalAndAtItsEndAndThinsRepeatedValues)
{
    const ControlCurve falling = Drawn(ControlCurve::Line, 0, 127, 480, 0);
    std::vector<int32_t> slots;
    for (const Point& p : Points(falling))
        slots.push_back(p.first);
    EXPECT_EQ(slots, (std::vector<int32_t> {0, 48, 96, 144, 192, 240, 288, 336, 384, 432, 480}));
    std::vector<int32_t> values;
    for (const ControlCurve::Step& step : falling.Steps(ControlScale {}))
        values.push_back(step.value);
    EXPECT_EQ(values, (std::vector<int32_t> {0, 12, 25, 38, 50, 63, 76, 88, 101, 114, 127}));

    struct Case {
        int32_t start, startRow, end, endRow, interval;
        std::vector<std::pair<int32_t, int32_t>> steps; // slot, value
    };
    const Case cases[] = {
        // 11 points over 3 rows: a step only where the value changes.
        {0, 127, 480, 125, 48, {{0, 0}, {240, 1}, {480, 2}}},
        // The end is a point even off the interval.
        {100, 64, 200, 0, 48, {{100, 63}, {148, 93}, {196, 124}, {200, 127}}},
        // Drawn leftwards: the same line from the pointer to the press.
        {200, 0, 100, 64, 48, {{100, 63}, {148, 93}, {196, 124}, {200, 127}}},
        // No length: no points.
        {300, 0, 300, 100, 48, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.startRow << " -> " << c.end << "," << c.endRow);
        const ControlCurve curve = Drawn(ControlCurve::Line, c.start, c.startRow, c.end, c.endRow, c.interval);
        std::vector<std::pair<int32_t, int32_t>> steps;
        for (const ControlCurve::Step& step : curve.Steps(ControlScale {}))
            steps.emplace_back(step.slot, step.value);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(ControlCurve, RootCurveLiesAboveTheLineDrawnRightwardsAndBelowDrawnLeftwards)
{
    struct Case {
        int32_t start, startRow, end, endRow;
        bool above; // smaller rows (higher values) than the straight line
    };
    const Case cases[] = {
        {0, 120, 960, 10, true},  // rightwards, rising
        {0, 10, 960, 120, true},  // rightwards, falling
        {960, 10, 0, 120, false}, // leftwards, the left end lower
        {960, 120, 0, 10, false}, // leftwards, the left end higher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.startRow << " -> " << c.end << "," << c.endRow);
        const ControlCurve curve = Drawn(ControlCurve::RootCurve, c.start, c.startRow, c.end, c.endRow);
        const std::vector<Point> points = Points(curve);
        ASSERT_EQ(points.size(), 21u);
        const int32_t L = std::min(c.start, c.end), R = std::max(c.start, c.end);
        const int32_t yL = c.start < c.end ? c.startRow : c.endRow, yR = c.start < c.end ? c.endRow : c.startRow;
        EXPECT_EQ(points.front(), Point(L, yL));
        EXPECT_EQ(points.back(), Point(R, yR));
        int32_t strictly = 0;
        for (const Point& p : points) {
            const int32_t line = LineRow(p, L, yL, R, yR);
            EXPECT_TRUE(c.above ? p.second <= line : p.second >= line) << "slot " << p.first;
            strictly += p.second != line;
        }
        EXPECT_GT(strictly, 15);
    }
    // Drawn rightwards rising it rises steeply first and flattens towards its end;
    // falling it starts flat and falls steeply at its end.
    const std::vector<Point> rising = Points(Drawn(ControlCurve::RootCurve, 0, 127, 960, 0));
    EXPECT_GT(rising[0].second - rising[1].second, 20);
    EXPECT_LE(rising[19].second - rising[20].second, 1);
    const std::vector<Point> falling = Points(Drawn(ControlCurve::RootCurve, 0, 0, 960, 127));
    EXPECT_LE(falling[1].second - falling[0].second, 1);
    EXPECT_GT(falling[20].second - falling[19].second, 20);
    // A flat drag draws nothing.
    EXPECT_TRUE(Drawn(ControlCurve::RootCurve, 0, 50, 960, 50).Empty());
}

TEST(ControlCurve, RandomStepsStayInTheirBandOnTheIntervalAndFollowTheSeed)
{
    const ControlCurve curve = Drawn(ControlCurve::Random, 1000, 90, 5, 40, 30);
    const std::vector<Point> points = Points(curve);
    ASSERT_EQ(points.size(), 34u); // slots 5, 35, ... 995: the right end (1000) is not forced
    std::set<int32_t> seen;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].first, 5 + 30 * static_cast<int32_t>(i));
        EXPECT_GE(points[i].second, 40);
        EXPECT_LE(points[i].second, 90);
        seen.insert(points[i].second);
    }
    EXPECT_GT(seen.size(), 10u);
    EXPECT_EQ(Points(Drawn(ControlCurve::Random, 1000, 90, 5, 40, 30)), points);
    // Equal ends: every point on that row.
    for (const Point& p : Points(Drawn(ControlCurve::Random, 0, 70, 500, 70, 100)))
        EXPECT_EQ(p.second, 70);
}

TEST(ControlCurve, FreehandKeepsEarlierPointsAndTheOtherShapesReplaceThem)
{
    ControlCurve curve;
    curve.Resize(1000);
    curve.Press(0, 100, 20);
    for (const Point& p : std::vector<Point> {{100, 20}, {150, 30}, {90, 40}, {400, -5}, {5000, 200}})
        curve.Drag(p.first, p.second, ControlCurve::Freehand, 48);
    EXPECT_EQ(Points(curve), (std::vector<Point> {{90, 40}, {100, 20}, {150, 30}, {400, 0}, {999, 127}}));
    EXPECT_EQ(curve.EndSlot(), 999);

    // A drag that went left of the press ends the release at the press.
    curve.Press(0, 500, 60);
    curve.Drag(200, 10, ControlCurve::Line, 48);
    EXPECT_EQ(curve.StartSlot(), 500);
    EXPECT_EQ(curve.EndSlot(), 500);
    EXPECT_EQ(Points(curve).front(), Point(200, 10));
    // The quadratic shape draws nothing; a new press empties the buffer.
    curve.Drag(300, 10, ControlCurve::Quadratic, 48);
    EXPECT_FALSE(curve.Empty());
    curve.Press(0, 0, 0);
    curve.Drag(300, 10, ControlCurve::Quadratic, 48);
    EXPECT_TRUE(curve.Empty());
}

TEST(ControlCurve, WithoutSlotsOrWithAZeroIntervalNothingBreaks)
{
    ControlCurve none;
    none.Resize(-3);
    none.Press(0, -1, 50);
    for (int32_t shape = 0; shape <= 4; ++shape)
        none.Drag(-1, 50, shape, 48);
    EXPECT_EQ(none.Slots(), 0);
    EXPECT_TRUE(none.Steps(ControlScale {}).empty());

    // An interval below 1 counts as 1: a point in every slot.
    EXPECT_EQ(Points(Drawn(ControlCurve::Line, 0, 0, 9, 9, 0, 20)).size(), 10u);
}

namespace {
using Row = std::tuple<int, int, uint32_t, int>; // kind, number, time, value

struct CurveTrack : ::testing::Test {
    VDLFile song;
    void SetUp() override { song.NewSong(); }
    EventList& Track() { return song.Events(1); }
    void Fill(const std::vector<Row>& rows, uint32_t end)
    {
        EventList& list = Track();
        list.Clear();
        for (const auto& [kind, number, time, value] : rows)
            list.Append(Event(uint8_t(kind), uint8_t(number), time, kind < 128 ? 60 : 0, uint16_t(value)));
        list.Append(Event(EVENT_END, 0, end, 0, 0));
        list.Normalize();
    }
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        for (int32_t i = 0; i < Track().Count(); ++i) {
            const Event* e = Track().Get(i);
            rows.emplace_back(e->kind, e->number, e->time, e->value);
        }
        return rows;
    }
};
constexpr int CC = EVENT_CC;
constexpr int END = EVENT_END;
} // namespace

TEST_F(CurveTrack, ControlReplacesTheCoveredEventsOfItsNumberOnly)
{
    Fill({{CC, 7, 1900, 1}, {CC, 7, 2000, 2}, {CC, 10, 2100, 3}, {60, 0, 2200, 90}, {CC, 7, 2300, 4}, {CC, 7, 2500, 5},
             {CC, 7, 2501, 6}},
        4000);
    ControlCurve curve;
    curve.Resize(1000);
    curve.Press(1920, 80, 127);                  // slots count from 1:0
    curve.Drag(80, 127, ControlCurve::Line, 48); // a line from (80, 127) to (580, 0)
    curve.Drag(580, 0, ControlCurve::Line, 200);
    curve.Drag(500, 0, ControlCurve::Freehand, 48); // one more point; the furthest slot stays 580
    ControlScale volume;
    curve.ApplyControl(Track(), 7, volume);
    // Kept: before the first point (slot 80 = 2000 is covered), the other control, the note, after slot 580.
    EXPECT_EQ(Rows(),
        (std::vector<Row> {{CC, 7, 1900, 1}, {CC, 7, 2000, 0}, {CC, 10, 2100, 3}, {60, 0, 2200, 90}, {CC, 7, 2200, 50},
            {CC, 7, 2400, 101}, {CC, 7, 2420, 127}, {CC, 7, 2501, 6}, {END, 0, 4000, 0}}));
}

TEST_F(CurveTrack, ControlValuesFollowTheScaleAndAnUndrawableScaleChangesNothing)
{
    struct Case {
        ControlScale scale;
        std::vector<int> values; // of the events drawn at rows 127, 64, 0
    };
    const Case cases[] = {
        {{0, 127, 0}, {0, 63, 127}}, {{-8192, 8191, 8192}, {0, 8064, 16256}}, // pitch bend
        {{1, 999, 0}, {0, 491, 991}},                                         // tempo
        {{0, 1000000, 0}, {0, 65535}},                                        // beyond 16 bits: the largest value, once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.valueMax);
        Fill({}, 1000);
        ControlCurve curve;
        curve.Resize(100);
        curve.Press(0, 0, 127);
        for (const Point& p : std::vector<Point> {{0, 127}, {10, 64}, {20, 0}})
            curve.Drag(p.first, p.second, ControlCurve::Freehand, 48);
        curve.ApplyControl(Track(), 153, c.scale);
        std::vector<int> values;
        for (int32_t i = 0; i + 1 < Track().Count(); ++i)
            values.push_back(Track().Get(i)->value);
        EXPECT_EQ(values, c.values);
    }
    Fill({{CC, 7, 10, 5}}, 1000);
    ControlCurve curve;
    curve.Resize(100);
    curve.Press(0, 0, 50);
    curve.Drag(0, 50, ControlCurve::Freehand, 48);
    curve.ApplyControl(Track(), 7, ControlScale {10, 5, 0}); // range 5 - 10 + 1 = -4
    EXPECT_EQ(Rows(), (std::vector<Row> {{CC, 7, 10, 5}, {END, 0, 1000, 0}}));
}

TEST_F(CurveTrack, VelocitiesComeFromTheLatestPointAtOrBeforeEachShownNote)
{
    Fill({{60, 0, 100, 1}, {61, 0, 130, 2}, {62, 0, 150, 3}, {63, 0, 160, 4}, {CC, 7, 170, 5}, {64, 0, 199, 6},
             {65, 0, 250, 7}},
        1000);
    ControlCurve curve;
    curve.Resize(200);
    curve.Press(100, 20, 27);
    for (const Point& p : std::vector<Point> {{20, 27}, {50, 7}, {99, 0}})
        curve.Drag(p.first, p.second, ControlCurve::Freehand, 48);
    const int32_t changed = curve.ApplyVelocities(Track(), [](const Event& e) { return e.kind != 63; });
    EXPECT_EQ(changed, 3);
    // 100 is before the first point, 63 is hidden, the control keeps its value, 250 is past the end.
    EXPECT_EQ(Rows(),
        (std::vector<Row> {{60, 0, 100, 1}, {61, 0, 130, 100}, {62, 0, 150, 120}, {63, 0, 160, 4}, {CC, 7, 170, 5},
            {64, 0, 199, 127}, {65, 0, 250, 7}, {END, 0, 1000, 0}}));
}

TEST(ControlScale, RowsZeroLineAndLabelsFollowTheControlsRange)
{
    struct Case {
        const char* name;
        ControlScale scale;
        std::array<int64_t, 5> labels; // at 0, 32, 64, 96 rows up, then the top
        int32_t zeroRow;
        int32_t rowOfLargest; // row of the raw value value_max + value_offset
    };
    const Case cases[] = {
        {"velocity", {0, 127, 0}, {0, 32, 64, 96, 127}, 127, 0}, {"pan", {-64, 63, 64}, {-64, -32, 0, 32, 63}, 63, 0},
        {"pitch bend", {-8192, 8191, 8192}, {-8192, -4096, 0, 4096, 8191}, 63, 0},
        {"tempo", {1, 999, 0}, {0, 249, 499, 749, 999}, 127, -1}, // raw values start at 1: 999 is above the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int64_t, 5> labels {};
        std::array<int32_t, 5> tops {};
        for (size_t i = 0; i < 5; ++i) {
            labels[i] = c.scale.Labels()[i].value;
            tops[i] = c.scale.Labels()[i].top;
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(tops, (std::array<int32_t, 5> {114, 89, 57, 25, 1}));
        EXPECT_EQ(c.scale.ZeroRow(), c.zeroRow);
        EXPECT_EQ(c.scale.Row(c.scale.valueMax + c.scale.valueOffset), c.rowOfLargest);
        EXPECT_EQ(c.scale.Row(0), 127);
    }
    const ControlScale broken {10, 5, 0};
    EXPECT_FALSE(broken.Drawable());
    EXPECT_EQ(broken.Row(3), 127); // no division by the empty range
    EXPECT_EQ(broken.ValueOfRow(0), 0);
}
