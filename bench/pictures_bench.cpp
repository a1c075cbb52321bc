// Player 1's pictures of what it sounds: the work in the clock step (every key lit, the stepping
// display walking a Main list of n notes per lit key) and the paint of the views afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "player_common.h"

namespace {

void lightAll(int firstSlot, Array1<keyposrec *, 12> &table)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = firstSlot; s <= 6; ++s)
            table[pc]->shown[s] = true;
}

void unlightAll(Array1<keyposrec *, 12> &table)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            table[pc]->shown[s] = table[pc]->marked[s] = false;
}

// The argument is the Main list's length; 0 draws without the stepping display.
void BM_KeyboardPictureStep(benchmark::State &state)
{
    playerbench::startProgram();
    Tmidiplayer &mp = *midiplayer;
    const int notes = static_cast<int>(state.range(0));
    if (notes > 0)
        playerbench::playBigLoop(notes);
    mp.stepping = notes > 0;
    PianoGraph->showchans->setChecked(true);
    for (auto _ : state) {
        lightAll(3, keypos);
        mp.stpmove = true;
        mp.piangraph();
        benchmark::DoNotOptimize(PianoGraph->playerpic.count);
    }
    mp.stepping = false;
    PianoGraph->showchans->setChecked(false);
    unlightAll(keypos);
    freelist(mainst);
    mainst = nullptr;
    storeplay = false;
}

void BM_FretboardPictureStep(benchmark::State &state)
{
    playerbench::startProgram();
    lightAll(1, fretpos);
    for (auto _ : state) {
        midiplayer->gitgraph();
        benchmark::DoNotOptimize(GuitarGraph->playerpic.count);
    }
    unlightAll(fretpos);
}

// Painting the worked-out picture with every box (what the view does after the step).
void BM_KeyboardPicturePaint(benchmark::State &state)
{
    playerbench::startProgram();
    lightAll(3, keypos);
    midiplayer->stpmove = true;
    midiplayer->piangraph();
    for (auto _ : state)
        PianoGraph->drawplayerpic();
    unlightAll(keypos);
    PianoGraph->loaddriv(0);
}

void BM_FretboardPicturePaint(benchmark::State &state)
{
    playerbench::startProgram();
    lightAll(1, fretpos);
    midiplayer->gitgraph();
    for (auto _ : state)
        GuitarGraph->drawplayerpic();
    unlightAll(fretpos);
    GuitarGraph->loaddriv(0);
}

}  // namespace

BENCHMARK(BM_KeyboardPictureStep)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FretboardPictureStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyboardPicturePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FretboardPicturePaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
