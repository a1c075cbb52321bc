// The Mix window over a Main loop of 10,000 notes: one clock tick with the window showing and
// its activity display on, a Main reset, and a channel turned blue.
#include "player_common.h"

#include "editors/voiceinfoUnit.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TickWithMixShowing(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    voiceinfo->Show();
    voiceinfo->voiceinfookClick(nullptr);
    voiceinfo->f1 = true;
    long n = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    voiceinfo->f1 = false;
    voiceinfo->Hide();
    storeplay = false;
}
BENCHMARK(BM_TickWithMixShowing)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MainReset(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    for (auto _ : state)
        voiceinfo->voiceinfookClick(nullptr);
    storeplay = false;
}
BENCHMARK(BM_MainReset)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChannelBlue(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    voiceinfo->voiceinfookClick(nullptr);
    for (auto _ : state) {
        voiceinfo->mainClick(1);  // yellow -> blue (note-offs of the channel, all notes off)
        state.PauseTiming();
        voiceinfo->mainClick(1);  // back to yellow
        playerbench::memory().clearSent();
        state.ResumeTiming();
    }
    storeplay = false;
}
BENCHMARK(BM_ChannelBlue)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
