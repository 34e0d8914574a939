// Recording speed in a track window on the offscreen platform at 1920 x 1080,
// the track holding 100,000 events: finishing a 10,000-event take (mix and
// replace) with the views repainted, and a chord's last release in step
// recording until the notes are in and the panes and the event list repainted.
// Goals: a take finished under 50 ms, a chord under 16 ms. Each iteration
// includes the repaint it causes; restoring the track between iterations is
// not timed.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "../tests/midi/RecordingOut.h"
#include "app/DataManDispatcher.h"
#include "base/MessageTarget.h"
#include "midi/MidiIn2.h"
#include "midi/RecordingTake.h"
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/TTrackWindow.h"
#include "BenchTrackWindowHost.h"
#include "views/TrackWindowHost.h"
#include "views/TrackWindowStepRecording.h"
#include "ViewBenchMain.h"

namespace {
constexpr uint32_t TrackEvents = 100000;
constexpr uint32_t TakeEvents = 10000;

struct BenchHost : BenchTrackWindowHost {
    MessageTarget* inputWindow = nullptr;

    BenchHost()
    {
        auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
        edit.SetNotify(tell);
        history.SetNotify(tell);
    }
    bool SetInputWindow(MessageTarget* window) override
    {
        inputWindow = window;
        return true;
    }
    MessageTarget* InputWindow() const override { return inputWindow; }
    bool InputHeld() const override { return inputWindow != nullptr; }
};

// Track 1: 100,000 notes a 16th apart (about 520 measures at 480).
struct Bench {
    BenchHost host;
    std::unique_ptr<TTrackWindow> window;
    Bench()
    {
        VDLFile& song = host.song;
        song.NewSong();
        EventList& list = song.Events(1);
        list.Clear();
        for (uint32_t i = 0; i < TrackEvents; ++i)
            list.Append(Event(static_cast<uint8_t>(36 + i * 7 % 60), 0, i * 120, 100, 100));
        list.Append(Event(EVENT_END, 0, TrackEvents * 120, 0, 0));
        list.Normalize();
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1920, 1080);
        window->show();
        window->ShowTrack(1);
        Settle();
    }
    // Delivers what was posted (and what that posted), then paints.
    static void Settle()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

void FinishTake(benchmark::State& state)
{
    Bench bench;
    RecordingOut out;
    ManualTimeSource clock;
    Player player(PlayerApplication {}, &out, &clock);
    player.SetSong(&bench.host.song);
    MidiIn2 input(nullptr, MidiInOptions {});
    RecordingTake take(bench.host.song, player, input, bench.host.history, nullptr, nullptr,
        [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); });
    RecordingTake::Settings settings;
    settings.track = 1;
    settings.replace = state.range(0) != 0;
    settings.hasStart = true;
    settings.start = Position(100, 0);
    for (auto _ : state) {
        state.PauseTiming();
        take.Begin(settings);
        // What the input recorded: 10,000 events over 100 measures from 100:0.
        EventList& recorded = input.Recorded();
        for (uint32_t i = 0; i < TakeEvents; ++i)
            recorded.Append(Event(static_cast<uint8_t>(40 + i % 50), 0, 100 * 1920 + i * 19, 60, 90));
        // The take ends at 200:0.
        player.Pause();
        player.PlayAtHS(200, 0);
        state.ResumeTiming();

        take.Finish();
        Bench::Settle();

        state.PauseTiming();
        bench.host.history.Undo();
        Bench::Settle();
        state.ResumeTiming();
    }
    state.counters["track events"] = static_cast<double>(bench.host.song.Events(1).Count());
}
BENCHMARK(FinishTake)->ArgName("replace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ChordLastRelease(benchmark::State& state)
{
    Bench bench;
    bench.host.edit.SetEditCursor(Position(10, 0));
    bench.window->DoCommand(Cmd::StepRecord);
    TrackWindowStepRecording& step = *bench.window->StepRecording();
    MessageTarget& target = step.Target();
    for (auto _ : state) {
        state.PauseTiming();
        // Four keys down, all but the last released.
        for (uint32_t key : {60u, 64u, 67u, 72u})
            target.Post(UM_MIDI_INPUT, 0, static_cast<intptr_t>(0x90u | key << 8 | 100u << 16));
        for (uint32_t key : {60u, 64u, 67u})
            target.Post(UM_MIDI_INPUT, 0, static_cast<intptr_t>(0x80u | key << 8));
        Bench::Settle();
        state.ResumeTiming();

        target.Post(UM_MIDI_INPUT, 0, static_cast<intptr_t>(0x80u | 72u << 8));
        Bench::Settle();
    }
    state.counters["track events"] = static_cast<double>(bench.host.song.Events(1).Count());
    state.counters["step open"] = step.IsOpen() ? 1 : 0;
}
BENCHMARK(ChordLastRelease)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return RunViewBenchmarks(argc, argv); }
