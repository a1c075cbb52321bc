// One Player 1 clock tick with the Main, Acc and Acc2 loops playing, "Chan Pulse", "Acc Pulse"
// and the keyboard's Acc trigger on: 10,000 notes in all (Arg 0), and 10,000 in each list
// (Arg 1). Under 0.1 ms and 0.3 ms a tick.
#include "player_common.h"

#include "keyboard/piangraph.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_TickAllThreeLoops(benchmark::State &state)
{
    playerbench::startProgram();
    const int each = state.range(0) == 0 ? 10000 / 3 : 10000;
    Tmidiplayer &p = *midiplayer;
    playerbench::playBigLoop(each);
    p.mfsustst = newlist();
    playerbench::fillBigList(p.mfsustst, each, 40);
    p.ntrlst = newlist();
    playerbench::fillBigList(p.ntrlst, each, 40);
    p.loopnums[17] = 250;
    acc2loop = 250;
    p.msustinit = true;
    p.playsustClick();  // the Acc "On"
    p.accsfv = p.acc2sfv = 1;
    p.ntrlon = true;
    playerbench::pulsesOn(p, 2, 2);
    playerbench::memory().clearSent();
    long n = 0;
    for (auto _ : state) {
        p.Timer1Timer(p.Timer1);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    playerbench::memory().clearSent();
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
}
BENCHMARK(BM_TickAllThreeLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
