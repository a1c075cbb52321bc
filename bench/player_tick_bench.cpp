// One Player 1 clock tick with a Main loop of 10,000 notes playing.
#include "player_common.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TickMainLoop(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    long n = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();  // the record of sent messages grows otherwise
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
}
BENCHMARK(BM_TickMainLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
