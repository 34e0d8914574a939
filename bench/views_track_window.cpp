// Track window speed on the offscreen platform at 1920 x 1080: following
// playback (notification 1280 within the page and with a page turn), a scroll
// step of the plain panes at zoom 1 and 96, and notification 1 over 63 tracks
// and 500 conductor entries. Goals: a 1280 without a page turn under 1 ms, a
// page turn or scroll step under 4 ms, notification 1 under 10 ms. Each
// iteration includes the repaint it causes.
#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/DataManDispatcher.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/TInputWindowBase.h"
#include "views/TTrackWindow.h"
#include "BenchTrackWindowHost.h"
#include "views/TrackWindowHost.h"
#include "ViewBenchMain.h"

namespace {
struct BenchHost : BenchTrackWindowHost {
    BenchHost() { playing = true; }
};

// 63 tracks of 4000 notes (an eighth note apart), 500 conductor entries.
std::unique_ptr<BenchHost> MakeHost()
{
    auto host = std::make_unique<BenchHost>();
    VDLFile& song = host->song;
    song.NewSong();
    song.header.trackCount = 63;
    for (int t = 0; t < 63; ++t) {
        EventList& list = song.Events(t);
        list.Clear();
        for (uint32_t i = 0; i < 4000; ++i)
            list.Append(Event(static_cast<uint8_t>(36 + (i * 7 + t) % 60), 0, i * 240, 200, 100));
        list.Append(Event(EVENT_END, 0, 4000 * 240, 0, 0));
        list.Normalize();
    }
    song.conductor.Clear();
    for (int i = 0; i < 500; ++i) {
        TimeSignature entry;
        entry.measure = static_cast<uint16_t>(i * 2);
        entry.numerator = i % 3 == 0 ? 3 : 4;
        entry.SetMark(i % 2 ? "Mark" : "");
        song.conductor.Set(entry);
    }
    return host;
}

struct Bench {
    std::unique_ptr<BenchHost> host = MakeHost();
    std::unique_ptr<TTrackWindow> window;
    explicit Bench(TTrackWindow::Mode mode = TTrackWindow::Mode::Editing)
    {
        window = std::make_unique<TTrackWindow>(*host, mode);
        window->resize(1920, 1080);
        window->show();
        window->ShowTrack(1);
        QApplication::processEvents();
    }
    // Delivers the posted events and paints what they made dirty.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

void FollowWithoutTurn(benchmark::State& state)
{
    Bench bench;
    const int32_t resolution = bench.host->song.Resolution();
    int step = 0;
    for (auto _ : state) {
        // Within the first 85 % of the width: the cursor bar moves, the page stays.
        const int64_t time = (step++ % 200) * resolution / 8;
        const Position at = bench.host->song.conductor.TicksToPosition(time);
        Broadcast(Notification::FollowPlay, at.measure, at.tick);
        Bench::Settle();
    }
}
BENCHMARK(FollowWithoutTurn)->Unit(benchmark::kMicrosecond);

void FollowWithTurn(benchmark::State& state)
{
    Bench bench;
    bench.window->SetZoom(static_cast<int>(state.range(0)));
    int measure = 0;
    for (auto _ : state) {
        measure = (measure + 37) % 900;
        Broadcast(Notification::FollowPlay, measure, 0);
        Bench::Settle();
    }
}
BENCHMARK(FollowWithTurn)->Arg(1)->Arg(96)->Unit(benchmark::kMicrosecond);

void ScrollStep(benchmark::State& state)
{
    Bench bench;
    bench.window->SetZoom(static_cast<int>(state.range(0)));
    QScrollBar* bar = bench.window->ScrollBar();
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() > 2000)
            direction = -1;
        else if (bar->value() == 0)
            direction = 1;
        bar->setValue(bar->value() + direction);
        Bench::Settle();
    }
}
BENCHMARK(ScrollStep)->Arg(1)->Arg(96)->Unit(benchmark::kMicrosecond);

void WholeSongNotification(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        Broadcast(Notification::Song, 0, 0);
        Bench::Settle();
    }
}
BENCHMARK(WholeSongNotification)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) { return RunViewBenchmarks(argc, argv); }
