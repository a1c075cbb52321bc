// Run List speed: the slowest Run (every subset of 1 to 6 notes offered twice, every candidate
// filter on, 16 inputs fitted with the filter counts on) and a common Run beside it.
#include "generator/GenEngine.h"
#include "mainwindow/ChordLib.h"

#include <benchmark/benchmark.h>

namespace {

void loadProgramState()
{
    resetSharedGlobals();
    fillNameTables();
    loaddefault();
    inscale = ALLCLASSES;
}

void setInputs(const std::vector<pcset> &sets)
{
    inputnum = 0;
    for (pcset s : sets) {
        ++inputnum;
        inputrecs[inputnum] = llmusetrec{};
        inputrecs[inputnum].sixset = s;
        inputrecs[inputnum].normalsix = true;
    }
}

// Pitch-class set from semitones above D.
pcset notes(std::initializer_list<int> iv)
{
    pcset s = 0;
    for (int i : iv)
        pcAdd(s, i % 12 + 1);
    return s;
}

// range(0) 0: Multiple Scales XOR over twenty scales; 1: OR over one scale of all twelve
// notes, so that every candidate reaches the fitting.
void BM_RunSlowest(benchmark::State &state)
{
    loadProgramState();
    // Sixteen inputs of one to three notes spread over the octave: most candidates fit some and
    // fail others, and "Show # Filtered" visits every input of every candidate.
    std::vector<pcset> ins;
    for (int i = 0; i < 16; ++i)
        ins.push_back(i % 3 == 0 ? notes({i}) : i % 3 == 1 ? notes({i, i + 4}) : notes({i, i + 3, i + 7}));
    setInputs(ins);
    inputrecs[5].negatesix = true;
    inputrecs[9].modsix = true; // modulation on (its notes must be left)
    numelimon = true;
    havegiven = nothavegiven = true; // given but empty: they test every candidate, drop none
    havenotes = nothavenotes = 0;

    GenOptions o;
    o.ByNotes = o.ByNotes2 = true;
    o.Include12 = true;
    o.LargeChordsFirst1 = true;
    o.ExcludeLast = true;
    o.MultipleKeys = true;
    o.ANDv = false;
    if (state.range(0) == 0) {
        o.XORv = true;
        // Twenty input scales: the twelve major scales and eight harmonic minors.
        for (int k = 1; k <= 12; ++k)
            o.keyfield.push_back(chordlib[1].majorset[k]);
        for (int k = 1; k <= 8; ++k)
            o.keyfield.push_back(chordlib[2].majorset[k]);
    } else {
        o.ORv = true;
        o.keyfield.push_back(ALLCLASSES);
    }

    GenEngine g;
    int rows = 0;
    for (auto _ : state) {
        // A full previous list that matches nothing: every candidate is compared 200 times.
        lastlistnum = 200;
        for (int i = 1; i <= 200; ++i)
            g.lastrunsets[i] = 1; // bit 0 is no pitch class
        g.process(o);
        rows = genlistnum;
        benchmark::DoNotOptimize(g.outlistitems.data());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RunSlowest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunLibraryThreeInputs(benchmark::State &state)
{
    loadProgramState();
    setInputs({notes({10, 2, 5}), notes({3, 7, 10}), notes({5, 9})});
    GenOptions o;
    GenEngine g;
    for (auto _ : state) {
        g.process(o);
        benchmark::DoNotOptimize(g.outlistitems.data());
    }
    state.counters["rows"] = genlistnum;
}
BENCHMARK(BM_RunLibraryThreeInputs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
