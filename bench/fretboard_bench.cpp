// On-point play over the fretboard: one mouse-move event with every pitch class shown, so all
// seven pointers walk the 72 cells and most of them strike a note.
#include "controls/Controls.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Startup.h"
#include "midi/layout.h"
#include "mididevice/MemoryBackend.h"
#include "player/PlayerUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
void prepare()
{
    TGuitarGraph *gg = GuitarGraph;
    gg->playonmouse->setChecked(true);
    gg->gmr2set = ALLCLASSES;
    gg->loaddriv(0);
    LayoutForm->NoteOn(60, 0, 1);  // opens the port
}

// range(0) 0: the pointer moves inside the same cells (nothing sounds);
// 1: it crosses from one column of cells to the next on every event (every pointer strikes).
void BM_OnPointMove(benchmark::State &state)
{
    prepare();
    const bool crossing = state.range(0) == 1;
    int k = 0;
    for (auto _ : state) {
        const int X = crossing ? (k % 2 ? 230 : 280) : 250 + (k % 2);
        GuitarGraph->FormMouseMove(nullptr, TShiftState(), X, 25);
        if (++k % 4096 == 0) {
            state.PauseTiming();
            memoryBackend()->clearSent();
            state.ResumeTiming();
        }
    }
    memoryBackend()->clearSent();
}
BENCHMARK(BM_OnPointMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Leaving the board band: every pointer releases its note.
void BM_OnPointLeaveAndEnter(benchmark::State &state)
{
    prepare();
    int k = 0;
    for (auto _ : state) {
        GuitarGraph->FormMouseMove(nullptr, TShiftState(), 250 + (k % 3) * 50, k % 2 ? 25 : 140);
        if (++k % 4096 == 0) {
            state.PauseTiming();
            memoryBackend()->clearSent();
            state.ResumeTiming();
        }
    }
    memoryBackend()->clearSent();
}
BENCHMARK(BM_OnPointLeaveAndEnter)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setMidiBackend(std::make_unique<MemoryBackend>());
    setDialogs(new ScriptedDialogs());
    setClipboard(new MemoryClipboard());
    createAllWindows();
    midiplayer->Timer1->setEnabled(false);  // no clock ticks between the measured events
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
