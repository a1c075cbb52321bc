// The Grid over a Main loop of 10,000 notes: one clock tick with Chop, two layers and the Grid
// shown and drawing (Arg 1: an Acc loop of 10,000 notes beside it, chopped by the Acc row and
// drawn); the worst bounded chop search (no mark reachable); a shape drag step, and a full undo
// of it.
#include "player_common.h"

#include "editors/GridChop.h"
#include "editors/pianorollUnit.h"

#include <benchmark/benchmark.h>

namespace {

void setupchop()
{
    Tpianoroll *g = pianoroll;
    midiplayer->numinloop = 63;
    g->open();
    if (g->hideshow->Caption() == "Show")
        g->hideshowClick(nullptr);
    g->marks.resize(g->StringGrid1->ColCount());
    for (int c : {2, 5, 9, 17, 33})
        g->marks.set(c, true);
    g->marks.rebuild();
    g->StayAt1->setChecked(true);
    g->gostat = true;
    g->Countblank = false;
    midiplayer->st2go = midiplayer->st3go = true;
    midiplayer->st2 = 1;
    midiplayer->st3 = 2;
}

// The Acc beside the Main: 10,000 notes, Chop on the Acc row with marks and a layer, the Grid
// showing and drawing the Acc.
void setupaccchop()
{
    Tpianoroll *g = pianoroll;
    Tmidiplayer &p = *midiplayer;
    p.mfsustst = newlist();
    playerbench::fillBigList(p.mfsustst, 10000, 40);
    p.loopnums[17] = 250;
    p.msustinit = true;
    p.playsustClick();
    p.accsfv = 1;
    p.tadd2 = 1;
    g->RadioGroup1->setItemIndex(1);
    p.chansetpr = 0x3FE;  // channels 1..9
    g->marks2.resize(g->StringGrid1->ColCount());
    for (int c : {1, 4, 8, 16, 32})
        g->marks2.set(c, true);
    g->marks2.rebuild();
    g->StayAt2->setChecked(true);
    g->Countblank2 = false;
    p.st2goacc = true;
    p.st2acc = 1;
}

void BM_TickWithChopLayersAndGrid(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(10000);
    setupchop();
    if (state.range(0) == 1)
        setupaccchop();
    long n = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    pianoroll->StayAt1->setChecked(false);
    pianoroll->StayAt2->setChecked(false);
    pianoroll->gostat = false;
    pianoroll->RadioGroup1->setItemIndex(0);
    midiplayer->st2goacc = false;
    pianoroll->Hide();
    playerbench::memory().clearSent();
    storeplay = false;
}
BENCHMARK(BM_TickWithChopLayersAndGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WorstChopSearch(benchmark::State &state)
{
    grid::Marks none;
    none.resize(80);
    grid::Chop c;
    c.marks = &none;
    c.count = false;
    c.numinloop = 16384;
    c.mainloop = 65535;
    for (auto _ : state)
        benchmark::DoNotOptimize(grid::chopadvance(0, c));
}
BENCHMARK(BM_WorstChopSearch)->Unit(benchmark::kMicrosecond);

void BM_ShapeDragStepAndUndo(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    Tpianoroll *g = pianoroll;
    midiplayer->numinloop = 63;
    g->open();
    g->harmv->setChecked(false);
    g->shape->setChecked(true);  // takes the undo copy
    int row = 80;
    const bool undo = state.range(1) == 1;
    for (auto _ : state) {
        g->ACol = 10;
        g->ARow = row;
        row = row == 80 ? 81 : 80;
        g->moveshape();
        if (undo)
            g->undoB(false);
        // What the test port records is not what a real port costs: dropped between steps.
        state.PauseTiming();
        playerbench::memory().clearSent();
        state.ResumeTiming();
    }
    g->shape->setChecked(false);
    g->Hide();
    storeplay = false;
}
BENCHMARK(BM_ShapeDragStepAndUndo)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
