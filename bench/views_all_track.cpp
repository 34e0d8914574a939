// Track list speed on the offscreen platform at 1920 x 1080, over the 200,000
// note, 16 track song of the SMF benchmarks at zoom 12: rebuilding the
// overview's picture, a scroll step (one quarter note, which rebuilds the
// picture of the double-buffered pane), and a ruler move of 10 measures over
// all tracks with its whole-song undo snapshot, the notification and the
// repaint it causes. Goals: rebuild and scroll step under 16 ms, the ruler
// move under 200 ms.
#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

#include "SmfGenerator.h"
#include "app/DataManDispatcher.h"
#include "formats/TImportSMF.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/TAllTrackWindow.h"
#include "views/TLocationAllHeader.h"
#include "views/TTrackWindow.h"
#include "BenchTrackWindowHost.h"
#include "views/TrackWindowHost.h"
#include "ViewBenchMain.h"

namespace {
struct BenchHost : BenchTrackWindowHost {};

struct Bench {
    std::unique_ptr<BenchHost> host = std::make_unique<BenchHost>();
    std::unique_ptr<TTrackWindow> window;
    Bench()
    {
        host->song.NewSong();
        TImportSMF(host->song).ImportBuffer(SmfGenerator::Generate({200000, 16, 480, 1}));
        window = std::make_unique<TTrackWindow>(*host, TTrackWindow::Mode::List);
        window->resize(1920, 1080);
        window->show();
        window->ShowTrack(0);
        // Somewhere in the middle of the music, where every track plays.
        window->ScrollAll(Position(40, 0), true);
        Settle();
    }
    // Events of every track between the left and the right edge.
    double ShownEvents() const
    {
        const TAllTrackWindow* pane = Pane();
        const int64_t right = pane->leftEdgeTime + int64_t(pane->contentWidth) * host->song.Resolution() / pane->zoom;
        double shown = 0;
        for (int32_t t = 0; t < host->song.TrackCount(); ++t) {
            const EventList& events = host->song.Events(t);
            for (int32_t i = 0; i < events.Count(); ++i) {
                const int64_t time = events.At(i)->time;
                shown += time >= pane->leftEdgeTime && time < right;
            }
        }
        return shown;
    }
    TAllTrackWindow* Pane() const { return static_cast<TAllTrackWindow*>(window->MainPane()); }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

void OverviewPictureRebuild(benchmark::State& state)
{
    Bench bench;
    TAllTrackWindow* pane = bench.Pane();
    for (auto _ : state) {
        pane->dirty = true;
        pane->repaint();
    }
    state.counters["rows"] = pane->rowCount;
    state.counters["shownEvents"] = bench.ShownEvents();
}
BENCHMARK(OverviewPictureRebuild)->Unit(benchmark::kMillisecond);

void OverviewScrollStep(benchmark::State& state)
{
    Bench bench;
    QScrollBar* bar = bench.window->ScrollBar();
    const int start = bar->value();
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() > start + 400)
            direction = -1;
        else if (bar->value() <= start)
            direction = 1;
        bar->setValue(bar->value() + direction);
        bench.Pane()->repaint();
        Bench::Settle();
    }
}
BENCHMARK(OverviewScrollStep)->Unit(benchmark::kMillisecond);

// Measures 40-50 of every track to measure 60 and back, so the song stays the
// same size; the whole-song undo record is made each time (and the history
// keeps its 128 newest).
void RulerMoveOfTenMeasures(benchmark::State& state)
{
    Bench bench;
    auto* ruler = static_cast<TLocationAllHeader*>(bench.Pane()->Header());
    bool forth = true;
    for (auto _ : state) {
        if (forth)
            ruler->MoveAllTracks(Position(40, 0), Position(50, 0), Position(60, 0), false);
        else
            ruler->MoveAllTracks(Position(60, 0), Position(70, 0), Position(40, 0), false);
        forth = !forth;
        Bench::Settle();
    }
}
BENCHMARK(RulerMoveOfTenMeasures)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return RunViewBenchmarks(argc, argv); }
