// One Player 1 clock tick with a Main loop of 10,000 and of 100,000 notes playing; the
// counter `per_message` is the time per message sent, which must not grow with the list.
// state.range(2) is the loop's number of steps: 250, or 2,500 for 100,000 notes at the same
// messages per tick as 10,000 notes over 250.
// state.range(1): 0 the step as it runs (the index of the list by step time), 1 the walk that
// visits every node, 2 the walk node by node passing over the nodes of other steps (the step
// before the index), for comparison.
#include "player_common.h"

#include "player/MainIndex.h"
#include "player/PlayerMainReads.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TickMainLoop(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)), int(state.range(2)));
    mainwalkfull = state.range(1) == 1;
    mainindexoff = state.range(1) == 2;
    playerbench::tickCountingMessages(state);
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
    mainwalkfull = false;
    mainindexoff = false;
}
BENCHMARK(BM_TickMainLoop)
    ->Args({10000, 0, 250})
    ->Args({100000, 0, 250})
    ->Args({100000, 0, 2500})
    ->Args({10000, 1, 250})
    ->Args({100000, 1, 250})
    ->Args({100000, 1, 2500})
    ->Args({10000, 2, 250})
    ->Args({100000, 2, 250})
    ->Args({100000, 2, 2500})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
