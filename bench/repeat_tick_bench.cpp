// One Player 1 clock tick with the Main Repeat Count, the added Acc pattern and the Acc2 pattern
// running over 10,000 notes in all; every step of the Main walker is a 501-move walk (a point it
// cannot reach). Under 0.1 ms a tick.
#include "player_common.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "player/RepeatCountUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_TickThreeRepeatCounts(benchmark::State &state)
{
    playerbench::startProgram();
    Tmidiplayer &p = *midiplayer;
    RcUnit &r = rcunit(p);
    const int each = 10000 / 3;
    playerbench::playBigLoop(each);
    p.mfsustst = newlist();
    playerbench::fillBigList(p.mfsustst, each, 40);
    p.ntrlst = newlist();
    playerbench::fillBigList(p.ntrlst, each, 40);
    p.loopnums[17] = 250;
    acc2loop = 250;
    p.msustinit = p.storesavedntrl = true;
    p.mtimercnt = 10;
    p.playcnt2->setCaption("10");
    r.PauseRepeat1Click(nullptr);
    r.kpandaccClick(nullptr);
    r.kpandacc2Click(nullptr);
    // Main: points the up walk never reaches (above 250) and a count position outside the loop.
    p.repeatkps.set(253);
    p.repeatkpscnt = 1;
    r.repeatcnt = 0;
    p.repeatpat = 3;
    p.repeatv = 2;
    p.repeatar.fill(2);
    for (int t : {10, 60, 120, 200})
        midiplayer->repeatkpsdub.set(size_t(t)), midiplayer->repeatkpsdub2.set(size_t(t));
    p.repeatkpscntdub = r.repeatkpscntdub2 = 4;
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
    r.offrcClick(nullptr);
    storeplay = false;
}
BENCHMARK(BM_TickThreeRepeatCounts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
