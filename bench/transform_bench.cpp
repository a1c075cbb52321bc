// The harmony transforms on a 10,000-note Main list: fitting into a chord, the class passes of a
// replace, a mode step, a transposition and the chromatic spread. Each must stay well inside
// one 22 ms tick (target: under 5 ms).
#include "player/Transforms.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

namespace {

// Loop length in ticks, beyond the end of the largest list here: 10,000 nodes make 5,000 pairs,
// the last one on at 1 + 4999 * 6 = 29995 and off at 29998.
constexpr int32_t loop = 65000;

// n nodes: note-ons and their note-offs 3 ticks later, pitches 36..83 on channels 1..4.
midifpointer bigloop(int n)
{
    // The caller owns the list and ends it with freelist. An odd n gives one node less, since n /
    // 2 pairs are made.
    midifpointer head = newlist();
    for (int i = 0; i < n / 2; ++i) {
        midiftype v;
        // 7 and 48 share no factor, so 48 pairs in a row visit all 48 pitches: 36, 43, 50 and so
        // on, with i = 7 giving 37.
        v.midinum = static_cast<int16_t>(36 + (i * 7) % 48);
        v.midinote = static_cast<int16_t>(transforms::pitchclass(v.midinum, 1));
        v.midichan = static_cast<uint8_t>(1 + i % 4);
        v.vol = 90;
        v.miditime = 1 + i * 6;
        v.midion = true;
        appendnode(head, v);
        v.midion = false;
        v.miditime += 3;
        appendnode(head, v);
    }
    return head;
}

// Rows are pitch classes 1..12 counted from D, columns 3..6 are octaves with 6 the lowest: t[1][6]
// is 41 + 9 = 50 and t[3][3] is 41 + 11 + 36 = 88.
voicetable keyboard()
{
    voicetable t;
    for (int p = 1; p <= 12; ++p)
        for (int c = 3; c <= 6; ++c)
            t[p][c].note = uint8_t(41 + (p + 8) % 12 + 12 * (6 - c));
    return t;
}

void BM_Arange(benchmark::State &state)
{
    const voicetable t = keyboard();
    transforms::ArangeOpts o;
    // Bits 1 to 16 are set and bit 0 is clear, because channel numbers start at 1.
    o.chans = 0x1FFFE;
    o.to = loop;
    o.loop = loop;
    pcset chords[2] = {0, 0};
    for (int p : {1, 5, 8})
        pcAdd(chords[0], p);  // D major
    for (int p : {3, 6, 10})
        pcAdd(chords[1], p);  // E minor
    int k = 0;
    for (auto _ : state) {
        // The call changes its list, so each round gets a fresh one, built and freed with the
        // clock stopped.
        state.PauseTiming();
        midifpointer head = bigloop(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(transforms::arange(head, chords[k++ & 1], t, o, {}).moved);
        state.PauseTiming();
        freelist(head);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Arange)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReplacePasses(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    auto pass = [](const midiftype &n) { return n.midichan != 10; };
    // All rounds share one list; turning the direction each time keeps its pitches from drifting
    // away.
    bool down = true;
    for (auto _ : state) {
        transforms::reclass(head, loop, false);
        transforms::semitoneshift(head, down, pass);
        transforms::reclass(head, loop, false);
        down = !down;
    }
    freelist(head);
}
BENCHMARK(BM_ReplacePasses)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ModeStep(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    transforms::ModeStepOpts o;
    o.to = loop;
    o.chans = 0x1FFFE;
    transforms::lpsettable lp{};
    for (auto _ : state) {
        transforms::modestep(head, o, lp, {});
        o.d = -o.d;
    }
    freelist(head);
}
BENCHMARK(BM_ModeStep)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Transpose(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    // Up 7, then down 7: pitches 36..83 go to 43..90 and come back, inside the MIDI range however
    // many rounds run.
    int change = 7;
    for (auto _ : state) {
        transforms::transpose(head, change, [](const midiftype &n) { return n.midichan != 10; }, {});
        change = -change;
    }
    freelist(head);
}
BENCHMARK(BM_Transpose)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChromaticSpread(benchmark::State &state)
{
    const voicetable t = keyboard();
    transforms::SpreadOpts o;
    o.chans = 0x1FFFE;
    o.loop = loop;
    for (auto _ : state) {
        state.PauseTiming();
        midifpointer head = bigloop(int(state.range(0)));
        state.ResumeTiming();
        transforms::chromaticspread(head, t, o, {});
        state.PauseTiming();
        freelist(head);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChromaticSpread)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
