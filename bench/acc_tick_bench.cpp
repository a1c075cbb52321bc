// One Player 1 clock tick with the Main, Acc and Acc2 loops playing, "Chan Pulse", "Acc Pulse"
// and the keyboard's Acc trigger on: 10,000 notes in all (Arg 0), and 10,000 in each list
// (Arg 1). Under 0.1 ms and 0.3 ms a tick. Then the on-point triggers at their counters.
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

// One tick with the Main and Acc loops playing and the keyboard's Fill held, so every Main step
// runs the on-point triggers at their counters over the Main and Acc lists: "On-Point Trig" and
// "On-Point Acc" (range(1) 0) or "Chan Pulse" and "Acc Pulse" (1). Each list holds 10,000 or
// 100,000 notes (range(0)) over notes / 40 steps, so a tick has as much to send: `per_message`
// must stay flat from 10,000 to 100,000 (the triggers find their nodes without walking the
// lists).
void BM_TickOnPointTriggers(benchmark::State &state)
{
    const int notes = int(state.range(0)), steps = notes / 40;
    playerbench::startProgram();
    Tmidiplayer &p = *midiplayer;
    playerbench::playBigLoop(notes, steps);
    p.mfsustst = newlist();
    playerbench::fillBigList(p.mfsustst, notes, 40, steps);
    p.loopnums[17] = steps;
    p.msustinit = true;
    p.playsustClick();  // the Acc "On"
    p.accsfv = 1;
    playerbench::pulsesOn(p, 2, 2);
    const bool pulses = state.range(1) == 1;
    p.ChanRepeat->setChecked(pulses);
    p.chanrepeat2->setChecked(pulses);
    TPianoGraph &kb = *PianoGraph;
    kb.trigchans = kb.acctrigchans = 0x3FE;  // channels 1..9
    p.filldown = true;
    playerbench::tickCountingMessages(state, {}, true);
    p.filldown = false;
    state.SetItemsProcessed(state.iterations());
    storeplay = false;
}
BENCHMARK(BM_TickOnPointTriggers)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
