// Piano roll speed on the offscreen platform at 1920 x 1080 over a track of
// 100,000 notes with about 8,000 in view (zoom 4, a note every 27 ticks over
// 78 rows). Goals: a frame that only moves the play cursor (the overlay over
// the kept picture) under 1 ms; a rebuild of the picture (page turn, scroll
// step, zoom) under 8 ms, so scrolling and following playback hold 60 frames a
// second; drag feedback per pointer move under 1 ms; a move or resize release,
// undo snapshot included, under 50 ms. Every iteration includes the repaint
// it causes. VARDEL_BENCH_PNG=file saves the picture once.
#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/DataManDispatcher.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/PaneOwner.h"
#include "views/TPianorollWindow.h"
#include "views/ViewDocument.h"
#include "ViewBenchMain.h"

namespace {
struct BenchDocument : ViewDocument {
    VDLFile song;
    EditState edit {song};
    UndoHistory history {song};

    BenchDocument()
    {
        song.NewSong();
        auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
        edit.SetNotify(tell);
        history.SetNotify(tell);
    }
    VDLFile& Song() override { return song; }
    EditState& Edit() override { return edit; }
    UndoHistory& History() override { return history; }
    bool IsPlaying() const override { return false; }
    void MoveStartPoint(const Position&) override {}
};

struct BenchOwner : PaneOwner {
    TInputWindowBase* pane = nullptr;
    int32_t EditModeOf() const override { return Draw; }
    int32_t GridStep(int32_t resolution, int32_t kind) const override
    {
        return kind == PlacementGrid ? resolution / 4 : -1;
    }
    int32_t CurveShape() const override { return 0; }
    bool FilterShows(const Event&) const override { return true; }
    void FilterMask(SelectionMask&, const EventList&) const override {}
    void StatusText(const QString&) override {}
    void ContextMenu(const QPoint&) override {}
    void ScrollAllPanes(const Position& position, bool force) override { pane->SetLeftEdge(position, force); }
    void DeleteCommand() override {}
    void WheelZoom(int32_t) override {}
    void WheelScroll(int32_t) override {}
    QWidget* FocusWindow() override { return nullptr; }
};

constexpr int NoteCount = 100000;
constexpr uint32_t Spacing = 27;
constexpr int Zoom = 4;

struct Bench {
    BenchDocument document;
    BenchOwner owner;
    std::unique_ptr<TPianorollWindow> pane;

    Bench()
    {
        EventList& list = document.song.Events(1);
        list.Clear();
        for (uint32_t i = 0; i < NoteCount; ++i)
            list.Append(Event(static_cast<uint8_t>(77 - (i * 7) % 78), 0, i * Spacing, 480, 20 + i % 100));
        list.Append(Event(EVENT_END, 0, NoteCount * Spacing, 0, 0));
        list.Normalize();
        pane = std::make_unique<TPianorollWindow>(document, &owner, nullptr);
        owner.pane = pane.get();
        pane->resize(1920, 1080);
        pane->SetZoom(Zoom);
        pane->show();
        pane->SetTrack(1);
        pane->SetLeftEdge(Position(100, 0), true);
        Settle();
        if (const QByteArray file = qgetenv("VARDEL_BENCH_PNG"); !file.isEmpty())
            pane->grab().save(QString::fromLocal8Bit(file));
    }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton)
    {
        QMouseEvent event(type, at, pane->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane.get(), &event);
    }
    // The client point of a note box's middle.
    QPoint BoxPoint(int index, int dx = 0) const
    {
        const TPianorollWindow::NoteBox& box = pane->NoteBoxes().at(static_cast<size_t>(index));
        return QPoint(pane->marginWidth + (box.left + box.right) / 2 + dx,
            pane->headerOffset + box.top - pane->VerticalPosition() * pane->rowHeight + pane->rowHeight / 2);
    }
};

void NotesInView(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.pane->NoteBoxes().size());
    state.counters["boxes"] = static_cast<double>(bench.pane->NoteBoxes().size());
    const int64_t span = static_cast<int64_t>(bench.pane->contentWidth) * 480 / Zoom;
    state.counters["notes_in_view"] = static_cast<double>(span / Spacing);
}
BENCHMARK(NotesInView)->Iterations(1);

void CursorOnlyFrame(benchmark::State& state)
{
    Bench bench;
    const int32_t builds = bench.pane->BufferBuilds();
    int step = 0;
    for (auto _ : state) {
        bench.pane->SetCursorPosition(Position(100, (step++ % 100) * 19));
        Bench::Settle();
    }
    state.counters["rebuilds"] = bench.pane->BufferBuilds() - builds;
}
BENCHMARK(CursorOnlyFrame)->Unit(benchmark::kMicrosecond);

void PageTurn(benchmark::State& state)
{
    Bench bench;
    int page = 0;
    for (auto _ : state) {
        bench.pane->SetLeftEdge(Position(static_cast<uint16_t>(100 + (page++ % 8) * 20), 0), false);
        Bench::Settle();
    }
}
BENCHMARK(PageTurn)->Unit(benchmark::kMicrosecond);

void VerticalScrollStep(benchmark::State& state)
{
    Bench bench;
    int direction = 1;
    for (auto _ : state) {
        bench.pane->ScrollLines(direction);
        direction = -direction;
        Bench::Settle();
    }
}
BENCHMARK(VerticalScrollStep)->Unit(benchmark::kMicrosecond);

void ZoomChange(benchmark::State& state)
{
    Bench bench;
    int zoom = Zoom;
    for (auto _ : state) {
        zoom = zoom == Zoom ? Zoom + 1 : Zoom;
        bench.pane->SetZoom(zoom);
        Bench::Settle();
    }
}
BENCHMARK(ZoomChange)->Unit(benchmark::kMicrosecond);

// A grabbed note follows the pointer: the old feedback rectangle repainted
// from the picture, the new one drawn.
void DragFeedback(benchmark::State& state)
{
    Bench bench;
    const QPoint start = bench.BoxPoint(400);
    bench.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Bench::Settle();
    if (!bench.pane->Dragging())
        state.SkipWithError("no note grabbed");
    const int32_t builds = bench.pane->BufferBuilds();
    int step = 0;
    for (auto _ : state) {
        const int offset = step++ % 40;
        bench.Mouse(QEvent::MouseMove, start + QPoint(offset * 3, offset * 2), Qt::LeftButton);
        Bench::Settle();
    }
    state.counters["rebuilds"] = bench.pane->BufferBuilds() - builds;
    bench.Mouse(QEvent::MouseButtonRelease, start, Qt::NoButton, Qt::LeftButton);
}
BENCHMARK(DragFeedback)->Unit(benchmark::kMicrosecond);

// Press, move and release on a note (range(0): 0 move, 1 stretch at its end);
// the release with its undo snapshot and repaint is timed, the undo is not.
void Release(benchmark::State& state)
{
    Bench bench;
    const bool stretch = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        const TPianorollWindow::NoteBox& box = bench.pane->NoteBoxes().at(500);
        const int dx = stretch ? (box.right - box.left) / 2 - 1 : 0;
        const QPoint start = bench.BoxPoint(500, dx);
        bench.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        bench.Mouse(QEvent::MouseMove, start + QPoint(20, 24), Qt::LeftButton);
        Bench::Settle();
        state.ResumeTiming();
        bench.Mouse(QEvent::MouseButtonRelease, start + QPoint(20, 24), Qt::NoButton, Qt::LeftButton);
        Bench::Settle();
        state.PauseTiming();
        bench.document.history.Undo();
        Bench::Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(Release)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return RunViewBenchmarks(argc, argv); }
