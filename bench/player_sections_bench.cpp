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
    p.samSpin->setValue(32);
    p.atloopSpin->setMaxValue(32);
    p.numinloop = static_cast<uint16_t>(mainloop / 32);
    p.atloopSpin->setValue(1);
    // Each run starts the slice order afresh: the click clears it, the right release slices.
    p.StayAtLp->setChecked(false);
    p.StayAtLp->setChecked(true);
    p.StayAtLpMouseUp(p.StayAtLp, mbRight, TShiftState{}, 0, 0);
    for (int k : {3, 5, 7, 9, 11, 13, 15})
        p.sliceinsert(k);
    if (p.lpindex != 8)
        state.SkipWithError(("the slice order holds " + std::to_string(p.lpindex) + " slices, not eight").c_str());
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
    long n = 0;
    for (auto _ : state) {
        p.Timer1Timer(p.Timer1);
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
}
BENCHMARK(BM_SlicedTick)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
