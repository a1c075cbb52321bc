// One Player 1 clock tick with a Main loop of 10,000 and of 100,000 notes playing; the
// counter `per_message` is the time per message sent, which must not grow with the list.
#include "player_common.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TickMainLoop(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    playerbench::memory().clearSent();
    long n = 0;
    double messages = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            messages += double(playerbench::memory().sentCount());
            playerbench::memory().clearSent();  // the record of sent messages grows otherwise
            state.ResumeTiming();
        }
    }
    messages += double(playerbench::memory().sentCount());
    playerbench::memory().clearSent();
    state.SetItemsProcessed(state.iterations());
    state.counters["messages_per_tick"] = messages / double(state.iterations());
    state.counters["per_message"] = benchmark::Counter(messages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    storeplay = false;
}
BENCHMARK(BM_TickMainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
