// One Player 1 tick with a Main loop of 10,000 notes cut into 32 sections and sliced over
// eight of them (1, 3, .. 15: the slice order takes sections 1..16 only), with Chan Pulse on
// four channels, the on-point Trig series and Expand on.
// Aim: under 0.1 ms a tick.
#include "player_common.h"

#include "editors/pianorollUnit.h"
#include "keyboard/piangraph.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_SlicedTick(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    Tmidiplayer &p = *midiplayer;
    p.Timer1->setEnabled(false);  // the benchmark runs the ticks itself
    playerbench::sliceEightOf32(p, state);
    p.swv = true;
    p.ChanRepeat->setChecked(true);
    for (int c = 1; c <= 4; ++c)
        p.repeatvar[c] = 3;
    p.chanset = 0x3FE;
    p.trigtrig->setChecked(true);
    PianoGraph->onptchan->setChecked(true);
    p.sltdelayeco = true;
    p.reptrigspin->setValue(3);
    p.expand->setChecked(true);
    for (int n = 40; n <= 80; n += 3)
        pianoroll->orig.add(n);
    playerbench::tickCountingMessages(state, {}, true, 4096);
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
}
BENCHMARK(BM_SlicedTick)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
