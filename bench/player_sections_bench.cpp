// One Player 1 tick with a Main loop of 10,000 notes cut into 32 sections and sliced over
// eight of them (1, 3, .. 15: the slice order takes sections 1..16 only), with Chan Pulse on
// four channels, the on-point Trig series and Expand on.
// Aim: under 0.1 ms a tick.
// Messages a tick (QV_TICK_CLASSIFY=1): 129.9 before the records, 128.0 with them (72 of them
// releases of a silent key: Expand's follow of a moved note-off released every note-on of the
// old pitch it passed over), 48.9 once those go through the loop that holds them. About 810k-850k
// instructions a tick throughout (callgrind; Expand rewrites the list each pass, so the figure
// drifts with the ticks run), some 13.5 Main ticks (62k).
#include "player_common.h"

#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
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

// One tick with the Acc (Arg 0) or the Acc2 (Arg 1) loop of 10,000 notes over 250 steps cut into
// 8 sections by its slicer and sliced over sections 1, 3, 5 and 7, beside a short Main loop: the
// slice jumps end the notes left sounding. Aim: under 0.1 ms a tick.
void BM_PartSlicedTick(benchmark::State &state)
{
    const bool acc2 = state.range(0) == 1;
    playerbench::startProgram();
    playerbench::playBigLoop(20);
    Tmidiplayer &p = *midiplayer;
    p.Timer1->setEnabled(false);
    TSliceForm &f = acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4);
    midifpointer &list = acc2 ? p.ntrlst : p.mfsustst;
    freelist(list);
    list = newlist();
    playerbench::fillBigList(list, 10000, 40);
    if (acc2) {
        acc2loop = 250;
        voiceinfo->mixchns3 = 0x3FE;
        p.acc2sfv = 1;
        p.ntrlon = true;
    } else {
        p.loopnums[17] = 250;
        voiceinfo->mixchns2 = 0x3FE;
        p.msustinit = true;
        if (!p.msustain)
            p.playsustClick();  // the Acc "On"
        p.accsfv = 1;
    }
    f.samSpin->setValue(8);
    f.atloopSpin->setValue(1);
    f.StayAtLp->setChecked(true);
    f.StayAtLpMouseUp(f.StayAtLp, mbRight, TShiftState{}, 0, 0);
    for (int k : {3, 5, 7})
        f.lMouseUp(f.llabs[k], mbLeft, TShiftState{}, 0, 0);
    if (f.st.lpindex != 4)
        state.SkipWithError(("the slice order holds " + std::to_string(f.st.lpindex) + " slices, not four").c_str());
    playerbench::tickCountingMessages(state, {}, true);
    state.SetItemsProcessed(state.iterations());
    f.FormClose(nullptr);
    f.StayAtLp->setChecked(false);
    p.ntrlon = false;
    if (p.msustain)
        p.playsustClick();  // the Acc "Off"
    storeplay = false;
}
BENCHMARK(BM_PartSlicedTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
