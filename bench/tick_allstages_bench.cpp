// One Player 1 clock tick with every stage of the tick on at once: the Main loop sliced over 8
// of 32 sections, the Acc and Acc2 loops, "Chan Pulse" and "Acc Pulse" with the keyboard's Acc
// trigger, the Acc2 Repeat Count, the six arpeggiators, the fretboard's trigger and a continuous
// strum. Each list holds 10,000 or 100,000 notes (range(0)); the 100,000-note loops have ten
// times the steps, so a tick has as much to send. `per_message` must stay flat (within 20%)
// from 10,000 to 100,000: a tick costs what it sends, not what the lists hold.
//
// What a tick sends, 10,000 notes (QV_TICK_CLASSIFY=1 sorts it, see WireCount; instructions per
// tick by callgrind over the classifier's untimed ticks):
//                         messages  strikes  again in  of a      releases  offs before  offs of a
//                                            the tick  sounding            a re-strike  silent key  instructions
//   before the records     414.5     82.5    117.2     61.3      64.6      34.5         54.4        615k
//   records (Dec 17)       521.9    126.1    117.1     17.7     163.9      78.3         18.7        674k
//   one strike an instant  340.0    126.0     26.2     17.9      73.5      77.6         18.9        549k
// The fretboard's copy-list trigger struck its chord again for every note-on at its counter
// (117 strikes a tick of keys struck at that instant); the records made each of those a release
// and a strike, now it strikes a key once an instant. The offs before a re-strike are the
// records' rule (the arpeggiators strike the chord they hold again each tick), the releases of a
// silent key those of a key another part (the strum) ended since.
#include "arps_common.h"
#include "player_common.h"

#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "player/RepeatCountUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

namespace {

void fretboardtrigger()
{
    TGuitarGraph &g = *GuitarGraph;
    g.onptchan->setChecked(true);
    g.onptchanClick(nullptr);  // copies the Main notes for the trigger
    g.onpointing = true;
    g.main10 = true;
    for (int i = 1; i <= 12; ++i)
        g.onpt[i] = static_cast<uint8_t>(47 + i);
}

void BM_TickEveryStage(benchmark::State &state)
{
    const int notes = int(state.range(0));
    const int steps = notes / 40;  // 250 steps for 10,000 notes
    playerbench::startSixWindows();
    Tmidiplayer &p = *midiplayer;
    playerbench::playBigLoop(notes, steps);
    p.mfsustst = newlist();
    playerbench::fillBigList(p.mfsustst, notes, 40, steps);
    p.ntrlst = newlist();
    playerbench::fillBigList(p.ntrlst, notes, 40, steps);
    p.loopnums[17] = steps;
    acc2loop = steps;
    p.msustinit = p.storesavedntrl = true;
    p.playsustClick();  // the Acc "On"
    p.accsfv = p.acc2sfv = 1;
    p.ntrlon = true;
    playerbench::sliceEightOf32(p, state);
    playerbench::pulsesOn(p, 3, 2);
    RcUnit &rc = rcunit(p);
    rc.kpandacc2Click(nullptr);
    for (int t = 10; t < steps; t += steps / 4)
        p.repeatkpsdub2.set(size_t(t % 256));
    rc.repeatkpscntdub2 = 4;
    fretboardtrigger();
    playerbench::continuousStrum();
    noteset strumset;
    for (int n = 40; n <= 90; ++n)
        strumset.add(n);
    playerbench::tickCountingMessages(
        state,
        [&] {
            PianoGraph->tsetstrum = strumset;
            p.strmvar = 41;
        },
        true);
    state.SetItemsProcessed(state.iterations());
    rc.kpandacc2Click(nullptr);
    storeplay = false;
}
BENCHMARK(BM_TickEveryStage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
