// One Player 1 clock tick with every stage of the tick on at once: the Main loop sliced over 8
// of 32 sections, the Acc and Acc2 loops, "Chan Pulse" and "Acc Pulse" with the keyboard's Acc
// trigger, the Acc2 Repeat Count, the six arpeggiators, the fretboard's trigger and a continuous
// strum. Each list holds 10,000 or 100,000 notes (range(0)); the 100,000-note loops have ten
// times the steps, so a tick has as much to send. `per_message` must stay flat (within 20%)
// from 10,000 to 100,000: a tick costs what it sends, not what the lists hold.
#include "arps_common.h"
#include "player_common.h"

#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "player/PlayerLinks.h"
#include "player/RepeatCountUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

namespace {

void slicedmain(Tmidiplayer &p, benchmark::State &state)
{
    p.samSpin->setValue(32);
    p.atloopSpin->setMaxValue(32);
    p.numinloop = static_cast<uint16_t>(mainloop / 32);
    p.atloopSpin->setValue(1);
    // The click clears the slice order, the right release slices.
    p.StayAtLp->setChecked(false);
    p.StayAtLp->setChecked(true);
    p.StayAtLpMouseUp(p.StayAtLp, mbRight, TShiftState{}, 0, 0);
    for (int k : {3, 5, 7, 9, 11, 13, 15})
        p.sliceinsert(k);
    if (p.lpindex != 8)
        state.SkipWithError(("the slice order holds " + std::to_string(p.lpindex) + " slices, not eight").c_str());
}

void pulses(Tmidiplayer &p)
{
    TPianoGraph &kb = *PianoGraph;
    p.ChanRepeat->setChecked(true);
    p.chanrepeat2->setChecked(true);
    kb.onptchan->setChecked(true);
    kb.acctrig->setChecked(true);
    for (int c = 1; c <= 16; ++c) {
        p.repeatvar[c] = 3;
        p.qrepeatvar[c] = 2;
        kb.chnopt[c] = 60;
    }
    kb.onpointing = kb.qonpointing = kb.trigonly = true;
    for (int i = 1; i <= 12; ++i)
        kb.onpt[i] = kb.onptacc[i] = static_cast<uint8_t>(59 + i);
    kb.gotrigaccf = kb.qgotrigaccf = true;
}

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

void strum()
{
    TGenerate *g = Generate;
    for (TCheckBox *b : {g->Strum, g->contstrumcb}) {
        TNotifyEvent h = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(true);
        b->OnClick = h;
    }
    g->spd->setPosition(1);
    g->poffvar = 0;
    g->sition = 1;
    g->updn = g->updn2 = g->updn3 = false;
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
    slicedmain(p, state);
    pulses(p);
    RcUnit &rc = rcunit(p);
    rc.kpandacc2Click(nullptr);
    for (int t = 10; t < steps; t += steps / 4)
        p.repeatkpsdub2.set(size_t(t % 256));
    rc.repeatkpscntdub2 = 4;
    fretboardtrigger();
    strum();
    noteset strumset;
    for (int n = 40; n <= 90; ++n)
        strumset.add(n);
    playerbench::memory().clearSent();
    long n = 0;
    double messages = 0;
    for (auto _ : state) {
        PianoGraph->tsetstrum = strumset;
        p.strmvar = 41;
        p.Timer1Timer(p.Timer1);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            messages += double(playerbench::memory().sentCount());
            playerbench::memory().clearSent();
            for (auto &s : chanon)
                s.clear();
            state.ResumeTiming();
        }
    }
    messages += double(playerbench::memory().sentCount());
    playerbench::memory().clearSent();
    state.counters["messages_per_tick"] = messages / double(state.iterations());
    state.counters["per_message"] =
        benchmark::Counter(messages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
