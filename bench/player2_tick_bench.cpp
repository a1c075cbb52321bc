// One Player 2 tick (run by Player 1's timer event) with a Main list of 10,000 notes playing
// from a Player 2 slot.
#include "player_common.h"

#include "player2/ZPlayerUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_Player2Tick(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    Tzmidiplayer &z = *zmidiplayer;
    z.slotrecs[1].st = mainst;
    z.slotrecs[1].saved = true;
    z.loopnums[1] = 250;
    z.playbut[1]->Click();
    z.playstored1MouseUp(z.playbut[1], mbLeft, TShiftState{}, 0, 0);
    midiplayer->Timer1->setEnabled(false);  // the benchmark runs the ticks itself
    long n = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            for (auto &s : chanon)
                s.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
    p2active = false;
}
BENCHMARK(BM_Player2Tick)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
