// Stored notes as triggers over 10,000 notes: one fretboard on-point step plus one arpeggiator
// step (under 0.1 ms together), and the channel merges on the GUI thread (under 10 ms each).
#include "player_common.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "fretboard/Guitgraph.h"
#include "player/ChanMerge.h"

namespace {

void BM_FretAndArpTriggerStep(benchmark::State &state)
{
    playerbench::startProgram();
    Tmidiplayer &p = *midiplayer;
    playerbench::playBigLoop(10000);
    p.gmmf1st = mainst;
    GuitarGraph->onpt.fill(0);
    GuitarGraph->onpt[1] = 64;
    GuitarGraph->onpt[2] = 67;
    ArpForm->Show();
    syncarps->arp1chan->setValue(1);
    p.jazzarp = true;
    long n = 0;
    for (auto _ : state) {
        p.repeatforguitar2();
        p.arpforrepeat();
        // The fretboard queue empties as the tick's flush would.
        p.guitofs.fill(0);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    ArpForm->Hide();
    p.jazzarp = false;
    p.gmmf1st = nullptr;
    storeplay = false;
}
BENCHMARK(BM_FretAndArpTriggerStep)->Unit(benchmark::kMicrosecond);

void BM_ChanMergeUpAndDown(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(10000);
    const auto all = [](const midiftype &n) { return n.midion; };
    for (auto _ : state) {
        // Up then down: the list stays near its start, so every round merges the same notes.
        chanmerge::merge(mainst, all, true, mainloop, nullptr);
        chanmerge::merge(mainst, all, false, mainloop, nullptr);
    }
    storeplay = false;
}
BENCHMARK(BM_ChanMergeUpAndDown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
