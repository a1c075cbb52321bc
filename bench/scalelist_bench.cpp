// The Scale List's work on the GUI thread: building the whole list (every transposition of every
// scale row, with its texts), and fitting a 10,000-note loop into a scale (the walk the players'
// "Replace", "Replace Chan Selected" and the chord list's channel replace share).
#include "generator/KeyPickModel.h"
#include "generator/ScaleFit.h"
#include "mainwindow/ChordLib.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

namespace {

void loadProgramState()
{
    resetSharedGlobals();
    fillNameTables();
    loaddefault();
    inscale = ALLCLASSES;
}

// range(0): 0 every transposition (modifykeypick of nothing); 1 around C major (NKeys).
void BM_BuildScaleList(benchmark::State &state)
{
    loadProgramState();
    keypick::KeyPickEnv env;
    env.cal = true;
    pcset cmajor = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(cmajor, pc);
    const bool all = state.range(0) == 0;
    size_t rows = 0;
    for (auto _ : state) {
        keypick::Built b = all ? keypick::build(keypick::Builder::Modify, 0, 0, env)
                               : keypick::build(keypick::Builder::NKeys, cmajor, 0, env);
        rows = b.entries.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BuildScaleList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A loop of n/2 notes over 15 channels, every note outside the scale, fitted per channel in
// both passes as the Scale List's fitting does.
void BM_FitLoop(benchmark::State &state)
{
    loadProgramState();
    const int n = int(state.range(0));
    pcset scale = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(scale, pc);
    for (auto _ : state) {
        state.PauseTiming();
        midifpointer head = newlist();
        for (int i = 0; i < n; ++i) {
            midiftype v;
            v.miditime = i / 2;
            v.midion = i % 2 == 0;
            v.midichan = uint8_t(i / 2 % 15 + 1 + (i / 2 % 15 + 1 >= 10 ? 1 : 0));
            v.midinum = int16_t(61 + 12 * (i / 2 % 3));  // C#, outside the scale
            v.midinote = 12;
            appendnode(head, v);
        }
        state.ResumeTiming();
        for (bool ons : {true, false}) {
            scalefit::WalkState st{scale, 0, scale, 1, 1};
            scalefit::PassRules r;
            r.chans = ALLBUT10;
            r.oneWayNeedsFree = true;
            r.lookedAt = [ons](const midiftype &x) { return x.midion == ons; };
            r.inWindow = [](const midiftype &) { return true; };
            r.move = scalefit::shiftNode;
            scalefit::mappingPass(head, st, scalefit::Arrow::Both, r);
        }
        state.PauseTiming();
        freelist(head);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FitLoop)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
