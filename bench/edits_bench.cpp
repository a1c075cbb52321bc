// Player 1's loop edits on a 10,000-node loop: an undo restore, Apply (length mode) and the
// pitch and time reversals with their note-off follow.
#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

namespace {

// Loop length handed to the edits. With 10,000 nodes the last note-off falls at 1 + 4999 * 6 + 3 =
// 29998, so the whole list lies inside it.
constexpr int32_t loop = 65000;

// n nodes: note-ons and their note-offs 3 ticks later, pitches 36..83 on channels 1..4.
midifpointer bigloop(int n)
{
    midifpointer head = newlist();
    for (int i = 0; i < n / 2; ++i) {
        midiftype v;
        // 7 shares no factor with 48, so all 48 pitches come up before one repeats: 36, 43, 50 and
        // so on.
        v.midinum = static_cast<int16_t>(36 + (i * 7) % 48);
        v.midichan = static_cast<uint8_t>(1 + i % 4);
        v.vol = 90;
        // Starts are 6 ticks apart and notes 3 long, so no two overlap: 1 to 4, then 7 to 10.
        v.miditime = 1 + i * 6;
        v.midion = true;
        appendnode(head, v);
        v.midion = false;
        v.miditime += 3;
        appendnode(head, v);
    }
    return head;
}

void BM_UndoRestore(benchmark::State &state)
{
    midifpointer target = bigloop(int(state.range(0)));
    midifpointer snap = edits::copyof(target, edits::Fields::Full);
    edits::RestoreOpts o;
    int offs = 0;
    // The callback only counts, so no MIDI sending enters the measured time.
    o.off = [&](int, int) { ++offs; };
    for (auto _ : state)
        benchmark::DoNotOptimize(edits::restore(target, snap, o).written);
    freelist(target);
    freelist(snap);
}
BENCHMARK(BM_UndoRestore)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ApplyLength(benchmark::State &state)
{
    midifpointer target = bigloop(int(state.range(0)));
    edits::ApplyOpts o;
    o.s.loop = loop;
    o.s.from = 0;
    o.s.to = loop;
    // Bits 1 to 16, one per channel, which takes in channels 1 to 4 of the test loop.
    o.s.chans = 0x1FFFE;
    o.dur = 4;
    for (auto _ : state) {
        // Both steps are timed. The list is not rebuilt between passes, so each pass edits what
        // the last one left.
        edits::applyprepare(target, o.s, 1);
        edits::applylength(target, o);
    }
    freelist(target);
}
BENCHMARK(BM_ApplyLength)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReversePitches(benchmark::State &state)
{
    midifpointer target = bigloop(int(state.range(0)));
    edits::ReverseOpts o;
    o.loop = loop;
    o.chans = 0x1FFFE;
    for (auto _ : state)
        edits::reversepitches(target, o, {});
    freelist(target);
}
BENCHMARK(BM_ReversePitches)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReverseTimes(benchmark::State &state)
{
    midifpointer target = bigloop(int(state.range(0)));
    edits::ReverseOpts o;
    o.loop = loop;
    o.chans = 0x1FFFE;
    // The same list is given as both arguments, and each pass works on the result of the one
    // before.
    for (auto _ : state)
        edits::reversetimes(target, target, o);
    freelist(target);
}
BENCHMARK(BM_ReverseTimes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
