// Relation-list builds over library 1 and a 200-row main list: each Variance and Extensions
// builder, and the three negative-harmony lists.
#include "chordlists/RelList.h"
#include "mainwindow/ChordLib.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Library 1, a C major scale and 200 main-list rows taken from the library's chords.
void loadState()
{
    resetSharedGlobals();
    fillNameTables();
    loaddefault();
    letmode = true;
    // Bit 0 of a pitch-class set stays empty and bit 1 is D, one bit per semitone up, so C is bit
    // 11: 3418 = 2048 + 1024 + 256 + 64 + 16 + 8 + 2.
    inscale = 3418;  // C D E F G A B
    extscale = ALLCLASSES;
    graphset = 2120;  // C E G
    int j = 0;
    // Each library chord gives twelve rows and both loops stop at 200, so chords 6 to 21 fill 192
    // rows and chord 22 the last eight.
    for (int r = 6; r <= 87 && j < 200; ++r)
        for (int k = 1; k <= 12 && j < 200; ++k) {
            // Raised before the write, as the main list counts from 1; j ends as the number of
            // rows.
            ++j;
            genlist[j].rowset = chordlib[r].majorset[k];
            genlist[j].rownum = static_cast<int16_t>(chordlib[r].setnum);
            genlist[j].rowname = chordlib[r].majorid;
        }
    genlistnum = static_cast<int16_t>(j);
    inputnum = 2;
    inputrecs[1].sixset = 2120;
    inputrecs[1].varibool = true;
    inputrecs[2].sixset = 2312;  // A C E
    inputrecs[2].varibool = true;
}

// What one benchmark run works on, with the shared globals loaded before the lists are created. e
// points at s1 and s2 of this same object, so pass a Setup by reference: a copy's e would still
// point into the original.
struct Setup {
    RelEnv e;
    ListSelector s1, s2;
    RelList v{RelKind::Variance}, x{RelKind::Extensions}, v2{RelKind::Var2};
    Setup()
    {
        loadState();
        e.FilterOff = false;  // the main-list filter looks at every row
        e.outlistSel = 30;
        e.p1 = &s1;
        e.p2 = &s2;
        s1.listspin = true;
        v.create(false);
        x.create(false);
        v2.create(false);
    }
};

// Times f alone: the Setup and the optional `before` step are done ahead of the loop. All passes
// share one Setup, so each starts from what the last one left in the lists and globals.
void run(benchmark::State &state, const std::function<void(Setup &)> &f,
         const std::function<void(Setup &)> &before = {})
{
    Setup s;
    if (before)
        before(s);
    for (auto _ : state) {
        f(s);
        // One sum over the three lists serves every benchmark here, whichever list it fills.
        benchmark::DoNotOptimize(s.v.extsubnums + s.x.extsubnums + s.v2.extsubnums);
    }
}

void BM_VarFindext(benchmark::State &st) { run(st, [](Setup &s) { varFindext(s.v, s.x, s.e, 1, true); }); }
void BM_VarModfindext(benchmark::State &st) { run(st, [](Setup &s) { varModfindext(s.v, s.x, s.e, 1); }); }
void BM_VarFindvarrun(benchmark::State &st) { run(st, [](Setup &s) { varFindvarrun(s.v, s.e); }); }
void BM_VarFindlabext(benchmark::State &st) { run(st, [](Setup &s) { varFindlabext(s.v, s.e, 1); }); }
void BM_VarModfindlabext(benchmark::State &st)
{
    run(st, [](Setup &s) {
        // Set within the timed pass so that each call starts from the C major scale, whatever the
        // call before it did to the global.
        inscale = 3418;
        s.e.generatorShowing = true;
        varModfindlabext(s.v, s.e, 1);
    });
}
void BM_ExtFindext(benchmark::State &st) { run(st, [](Setup &s) { extFindext(s.x, s.e); }); }
void BM_ExtModfindext(benchmark::State &st) { run(st, [](Setup &s) { extModfindext(s.x, s.e); }); }
void BM_ExtFindlabext(benchmark::State &st) { run(st, [](Setup &s) { extFindlabext(s.x, s.e); }); }
void BM_ExtModfindlabext(benchmark::State &st) { run(st, [](Setup &s) { extModfindlabext(s.x, s.e); }); }

// The three negative-harmony lists, each from the one to its left, over 200 main-list rows.
void nh1(Setup &s);
void BM_NegativeHarmony1(benchmark::State &st) { run(st, nh1); }
void nh1(Setup &s)
{
    nhPrepare(s.x, s.e);
    nhRows(s.x, s.e, genlist, nhlist1, neghFor(0));
}
// Reads nhlist1, which nh1 writes, so nh1 has to run first.
void nh2(Setup &s)
{
    nhPrepare(s.v, s.e);
    nhRows(s.v, s.e, nhlist1, nhlist2, neghFor(0));
}
void BM_NegativeHarmony2(benchmark::State &st) { run(st, nh2, nh1); }
void BM_NegativeHarmony3(benchmark::State &st)
{
    // The second function runs untimed, nh1 before nh2, because nhlist2 is built from nhlist1.
    run(st, [](Setup &s) {
        nhPrepare(s.v2, s.e);
        nhRows(s.v2, s.e, nhlist2, nhlist3, neghFor(0));
    }, [](Setup &s) { nh1(s); nh2(s); });
}

}  // namespace

BENCHMARK(BM_VarFindext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarModfindext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarFindvarrun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarFindlabext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarModfindlabext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtFindext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtModfindext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtFindlabext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtModfindlabext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NegativeHarmony1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NegativeHarmony2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NegativeHarmony3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
