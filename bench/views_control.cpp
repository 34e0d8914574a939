// The control pane on the offscreen platform at 1920 x 1080 over a track of
// 100,000 notes and 100,000 events of the shown control (volume), all within
// the width shown at zoom 1: a repaint of the pane; one pointer move of a
// straight line or a root curve across the width at zoom 1 (about 870,000
// slots), with the repaint it causes; the release that writes such a curve
// (undo record, thinning, removal of the covered events, merge, repaint).
// Goals: repaint under 8 ms, a pointer move under 4 ms, the release under 50 ms.
//
// bench_views_control --screenshot DIR writes DIR/control-volume.png,
// control-pan.png and control-bend.png: a track window over a song with those
// curves, one control shown in each.
#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/DataManDispatcher.h"
#include "base/Paths.h"
#include "config/ModuleManager.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/TControlWindow.h"
#include "views/TTrackWindow.h"
#include "BenchTrackWindowHost.h"
#include "views/TrackWindowHost.h"

namespace {
struct BenchHost : BenchTrackWindowHost {
    ModuleManager modules;

    BenchHost()
    {
        song.NewSong();
        modules.LoadModules(Paths::ExecutableDir());
        auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
        history.SetNotify(tell);
    }
    ~BenchHost() override { history.SetNotify(nullptr); }
    const ModuleInformation* FindModule(int32_t module) const override { return modules.TryFindModule(module, true); }
};

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

struct Bench {
    std::unique_ptr<BenchHost> host = std::make_unique<BenchHost>();
    std::unique_ptr<TTrackWindow> window;
    TControlWindow* pane = nullptr;

    // 100,000 notes and 100,000 volume events, one of each every 8 ticks (800,000 ticks).
    Bench()
    {
        EventList& list = host->song.Events(1);
        list.Clear();
        for (uint32_t i = 0; i < 100000; ++i) {
            list.Append(Event(static_cast<uint8_t>(36 + i % 60), 0, i * 8, 6, static_cast<uint16_t>(1 + i % 127)));
            list.Append(Event(EVENT_CC, 7, i * 8 + 4, 0, static_cast<uint16_t>(64 + 63 * std::sin(i / 500.0))));
        }
        list.Append(Event(EVENT_END, 0, 800000, 0, 0));
        list.Normalize();
        Open();
        window->SetZoom(1);
        window->DoCommand(TControlWindow::QuickButtonFirst + 4); // 7:Vol.
        Settle();
    }
    void Open()
    {
        window = std::make_unique<TTrackWindow>(*host, TTrackWindow::Mode::Editing);
        window->resize(1920, 1080);
        window->show();
        window->ShowTrack(1);
        window->DoCommand(Cmd::TrackEventList); // the panes take the whole width
        pane = static_cast<TControlWindow*>(window->ControlPane());
        Settle();
    }
    QPoint Point(int x, int row) const { return QPoint(pane->marginWidth + x, pane->headerOffset + row); }
    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, pane->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane, &event);
    }
};

void Repaint(benchmark::State& state)
{
    Bench bench;
    bench.window->SetZoom(static_cast<int>(state.range(0)));
    Settle();
    for (auto _ : state) {
        bench.pane->InvalidateContent();
        bench.pane->repaint();
    }
    state.counters["slots"] = bench.pane->SlotCount();
}
BENCHMARK(Repaint)->Arg(1)->Arg(48)->Unit(benchmark::kMillisecond);

// The note velocities shown instead (no goal of their own; for comparison).
void RepaintVelocities(benchmark::State& state)
{
    Bench bench;
    bench.window->DoCommand(TControlWindow::QuickButtonFirst); // Velocity
    bench.window->SetZoom(static_cast<int>(state.range(0)));
    Settle();
    for (auto _ : state) {
        bench.pane->InvalidateContent();
        bench.pane->repaint();
    }
}
BENCHMARK(RepaintVelocities)->Arg(1)->Arg(48)->Unit(benchmark::kMillisecond);

// state.range(0): the shape command (10041 line, 10042 root curve).
void PointerMove(benchmark::State& state)
{
    Bench bench;
    bench.window->DoCommand(Cmd::TrackDrawMode);
    bench.window->DoCommand(static_cast<int>(state.range(0)));
    const int width = bench.pane->contentWidth;
    bench.Mouse(QEvent::MouseButtonPress, bench.Point(0, 120), Qt::LeftButton);
    Settle();
    int step = 0;
    for (auto _ : state) {
        // Back and forth across the whole width, the row changing too.
        const int x = width - 1 - (step * 37) % 200;
        bench.Mouse(QEvent::MouseMove, bench.Point(x, 10 + step % 50), Qt::LeftButton);
        ++step;
        Settle();
    }
    bench.Mouse(QEvent::MouseButtonRelease, bench.Point(width - 1, 10), Qt::NoButton);
    state.counters["slots"] = bench.pane->SlotCount();
}
BENCHMARK(PointerMove)->Arg(Cmd::CurveLine)->Arg(Cmd::CurveRoot)->Unit(benchmark::kMillisecond);

// A line over the whole width (points every 48 ticks, 18,000 after thinning
// at most), replacing the 100,000 volume events it covers; undone untimed.
void Release(benchmark::State& state)
{
    Bench bench;
    bench.window->DoCommand(Cmd::TrackDrawMode);
    bench.window->DoCommand(Cmd::CurveLine);
    const int width = bench.pane->contentWidth;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Mouse(QEvent::MouseButtonPress, bench.Point(0, 127), Qt::LeftButton);
        bench.Mouse(QEvent::MouseMove, bench.Point(width - 1, 0), Qt::LeftButton);
        Settle();
        state.ResumeTiming();
        bench.Mouse(QEvent::MouseButtonRelease, bench.Point(width - 1, 0), Qt::NoButton);
        Settle();
        state.PauseTiming();
        bench.host->history.Undo();
        Settle();
        state.ResumeTiming();
    }
    state.counters["events"] = bench.host->song.Events(1).Count();
}
BENCHMARK(Release)->Unit(benchmark::kMillisecond);

// A song for looking at: notes, a volume swell, a pan sweep and a pitch-bend wobble.
int Screenshots(const std::string& directory)
{
    BenchHost host;
    EventList& list = host.song.Events(1);
    list.Clear();
    std::vector<Event> events;
    for (uint32_t i = 0; i < 64; ++i)
        events.emplace_back(static_cast<uint8_t>(60 + i % 12), 0, i * 240, 180, static_cast<uint16_t>(40 + i * 5 % 80));
    for (uint32_t t = 0; t < 32 * 480; t += 60) {
        events.emplace_back(EVENT_CC, 7, t, 0, static_cast<uint16_t>(127 * std::sin(M_PI * t / (32 * 480.0))));
        events.emplace_back(
            EVENT_CC, 10, t + 20, 0, static_cast<uint16_t>(64 + 63 * std::sin(2 * M_PI * t / (8 * 480.0))));
        events.emplace_back(
            EVENT_CC, CC_PITCH_BEND, t + 40, 0, static_cast<uint16_t>(8192 + 6000 * std::sin(2 * M_PI * t / 960.0)));
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    for (const Event& e : events)
        list.Append(e);
    list.Append(Event(EVENT_END, 0, 32 * 480, 0, 0));
    list.Normalize();
    TTrackWindow window(host, TTrackWindow::Mode::Editing);
    window.resize(1920, 1080);
    window.show();
    window.ShowTrack(1);
    window.SetZoom(24);
    Settle();
    const std::pair<int, const char*> shots[] = {{504, "volume"}, {505, "pan"}, {501, "bend"}};
    for (const auto& [command, name] : shots) {
        window.DoCommand(command);
        Settle();
        const QString path = QString::fromStdString(directory + "/control-" + name + ".png");
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0)
        return Screenshots(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
