// One Player 1 clock tick with a continuous strum: over a set of every note 20..120 (the whole
// sweep within the tick), and over a set whose notes all lie outside 20..120 (nothing to
// reach). Each must stay well under 0.1 ms.
#include "player_common.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TickContinuousStrum(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::continuousStrum();
    noteset s;
    if (state.range(0) == 0)
        for (int n = 20; n <= 120; ++n)
            s.add(n);
    else
        for (int n : {5, 10, 15, 121, 125, 127})
            s.add(n);
    long n = 0;
    for (auto _ : state) {
        PianoGraph->tsetstrum = s;
        midiplayer->strmvar = 21;
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 256 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    playerbench::memory().clearSent();
    state.SetLabel(state.range(0) == 0 ? "every note 20..120" : "all outside 20..120");
}
BENCHMARK(BM_TickContinuousStrum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
