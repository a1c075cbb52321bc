// The keyboard view's work that the clock tick and the commands do: the trigger routines of
// the four triggers as one tick calls them (exact and section modes on), "Show Chan Vc" and the
// main window's replace over a long Main list.
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/MainReplace.h"
#include "player_common.h"

namespace {

void armTriggers()
{
    TPianoGraph &pg = *PianoGraph;
    for (kbtrig::Kind k : {kbtrig::Trig, kbtrig::Acc, kbtrig::Lp, kbtrig::Lp2}) {
        kbtrig::TrigFields &t = pg.trigrec(k);
        for (int i = 1; i <= 12; ++i)
            t.pat[i] = static_cast<uint8_t>(i % 3 == 0 ? 48 + i : kbtrig::EMPTY);
        t.gotnotes = t.walk = true;
        t.r = 3.8;
        t.rint = 11;
        for (int n = 40; n <= 80; n += 3)
            t.allowed.add(n);
        t.exact = t.doexact = (k == kbtrig::Trig);
        t.sectmode = (k == kbtrig::Acc);
        t.rept = true;
        t.slow = 3;
    }
}

// One tick: for each trigger the gate, the repeat count, the slot step and the walk or the
// exact step, and the ST gate.
void BM_TriggerTick(benchmark::State &state)
{
    playerbench::startProgram();
    armTriggers();
    TPianoGraph &pg = *PianoGraph;
    midiplayer->staglngth = true;
    long c = 0;
    for (auto _ : state) {
        ++c;
        for (kbtrig::Kind k : {kbtrig::Trig, kbtrig::Acc, kbtrig::Lp, kbtrig::Lp2}) {
            const bool open = pg.trigsyncop(k == kbtrig::Lp2 ? kbtrig::Lp : k, c);
            benchmark::DoNotOptimize(pg.trigeqterm(k, c));
            if (!open || pg.trigrepeat(k))
                continue;
            pg.trigslotstep(k);
            if (k == kbtrig::Trig)
                pg.trigexactstep(k, 60 + static_cast<int>(c % 12));
            else
                pg.trigwalk(k, 1 + static_cast<int>(c % 16));
            pg.trigrepeatnew(k);
            benchmark::DoNotOptimize(pg.trigstgate(k));
        }
    }
}

void BM_ShowChanVc(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(static_cast<int>(state.range(0)));
    for (auto _ : state)
        PianoGraph->ShowchanClick(nullptr);
}

void BM_MainReplace(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(static_cast<int>(state.range(0)));
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midinote = static_cast<int16_t>(noteClass(n->midinum));
    mainrepl::Settings s;
    s.P = 1;
    s.C = 0;  // every channel, the heaviest form
    s.mainloop = s.loopto = 250;
    s.numinloop = 62;
    // Two chords without a common class in turn, so every call replaces every note.
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        s.W = static_cast<pcset>((odd ? 0x0A94 : 0x1522) & ALLCLASSES);
        mainrepl::replace(mainst, s, LayoutForm->plonums, [](const midiftype &) {});
    }
}

}  // namespace

BENCHMARK(BM_TriggerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowChanVc)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainReplace)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
