// Event list speed on a track of 1,000,000 events (notes an eighth apart, so
// about 4 rows per measure plus a separator), offscreen, list 1000 pixels high.
// Goals: SetTrack to painted rows under 100 ms; Page Down (with its repaint)
// under 2 ms; GoToEvent while following playback under 0.1 ms (a binary
// search of the rows, no scan); one cell edit from the first typed key to
// the repainted row, the undo clone included, under 100 ms. The parts of a
// cell edit are measured on their own as well: the clone of the list, the
// Normalize after the change and the rebuild of the rows.
#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/DataManDispatcher.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/TEventList.h"
#include "views/TTrackWindow.h"
#include "BenchTrackWindowHost.h"
#include "views/TrackWindowHost.h"
#include "ViewBenchMain.h"

namespace {
constexpr int32_t EventCount = 1000000;

struct BenchHost : BenchTrackWindowHost {
    BenchHost() { playing = true; }
};

struct Bench {
    std::unique_ptr<BenchHost> host = std::make_unique<BenchHost>();
    std::unique_ptr<TTrackWindow> window;
    TEventList* list = nullptr;

    Bench()
    {
        VDLFile& song = host->song;
        song.NewSong();
        EventList& events = song.Events(1);
        events.Clear();
        events.Reserve(EventCount + 1);
        for (int32_t i = 0; i < EventCount - 1; ++i)
            events.Append(Event(static_cast<uint8_t>(36 + i % 60), 0, static_cast<uint32_t>(i) * 240, 200, 100));
        events.Append(Event(EVENT_END, 0, static_cast<uint32_t>(EventCount) * 240, 0, 0));
        events.Normalize();
        window = std::make_unique<TTrackWindow>(*host, TTrackWindow::Mode::Editing);
        window->resize(1200, 1100);
        window->show();
        window->ShowTrack(1);
        window->activateWindow();
        QApplication::processEvents();
        list = window->EventListPane();
        list->setFocus();
        QApplication::processEvents();
    }
    void Key(int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(list, &press);
    }
};

// One track for all benchmarks, made once (it outlives the benchmarks; the
// process ends without tearing the window down after the application).
Bench& Shared()
{
    static Bench* bench = new Bench;
    return *bench;
}

void SetTrackToPaintedRows(benchmark::State& state)
{
    Bench& bench = Shared();
    for (auto _ : state) {
        bench.list->SetTrack(1);
        bench.list->repaint();
    }
    state.counters["rows"] = bench.list->RowCount();
}
BENCHMARK(SetTrackToPaintedRows)->Unit(benchmark::kMillisecond);

void PageDown(benchmark::State& state)
{
    Bench& bench = Shared();
    bench.list->SetTrack(1);
    for (auto _ : state) {
        if (bench.list->TopRow() > bench.list->RowCount() - 2 * bench.list->VisibleRows())
            bench.list->SetTrack(1);
        bench.Key(Qt::Key_PageDown);
        bench.list->repaint();
    }
}
BENCHMARK(PageDown)->Unit(benchmark::kMicrosecond);

// Notification 256 as the engine's played events arrive, far apart in the list.
void GoToEventFollowingPlayback(benchmark::State& state)
{
    Shared(); // the list, bound and shown, that the notifications reach
    int32_t index = 0;
    for (auto _ : state) {
        index = (index + 7919) % (EventCount - 1);
        Broadcast(Notification::Played, 1, index);
    }
}
BENCHMARK(GoToEventFollowingPlayback)->Unit(benchmark::kMicrosecond);

void GoToEventWithRepaint(benchmark::State& state)
{
    Bench& bench = Shared();
    int32_t index = 0;
    for (auto _ : state) {
        index = (index + 7919) % (EventCount - 1);
        bench.list->GoToEvent(index, -1, true);
        bench.list->repaint();
    }
}
BENCHMARK(GoToEventWithRepaint)->Unit(benchmark::kMicrosecond);

// Typing "C4" and Enter into the event cell of a note in the middle of the
// track: the first key prepares the undo clone, Enter applies, normalizes,
// broadcasts, commits the record and repaints.
void CellEdit(benchmark::State& state)
{
    Bench& bench = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        bench.host->history.Clear();
        bench.list->GoToEvent(EventCount / 2, TEventList::EventColumn, true);
        state.ResumeTiming();
        bench.Key(Qt::Key_C, QStringLiteral("C"));
        bench.Key(Qt::Key_4, QStringLiteral("4"));
        bench.Key(Qt::Key_Return);
        bench.list->repaint();
    }
}
BENCHMARK(CellEdit)->Unit(benchmark::kMillisecond);

void CloneOfTheList(benchmark::State& state)
{
    Bench& bench = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.host->song.Events(1).Clone());
}
BENCHMARK(CloneOfTheList)->Unit(benchmark::kMillisecond);

void NormalizeOfTheList(benchmark::State& state)
{
    Bench& bench = Shared();
    for (auto _ : state)
        bench.host->song.Events(1).Normalize();
}
BENCHMARK(NormalizeOfTheList)->Unit(benchmark::kMillisecond);

void RebuildRows(benchmark::State& state)
{
    Bench& bench = Shared();
    for (auto _ : state)
        bench.list->RebuildRows();
}
BENCHMARK(RebuildRows)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return RunViewBenchmarks(argc, argv); }
