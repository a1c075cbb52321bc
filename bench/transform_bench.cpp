// The harmony transforms on a 10,000-note Main list: fitting into a chord, the class passes of a
// replace, a mode step, a transposition, the chromatic spread, both flips, the click replace and
// the Acc voicing copy. Each must stay well inside one 22 ms tick (target: under 5 ms).
#include "player/Transforms.h"
#include "player_common.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

constexpr int32_t loop = 250;

// The bench's big loop: n events over 250 steps on channels 1..9, each note with its class.
midifpointer bigloop(int n)
{
    midifpointer head = newlist();
    playerbench::fillBigList(head, n, 30);
    for (midifpointer p = head; p->link; p = p->link)
        p->midinote = static_cast<int16_t>(transforms::pitchclass(p->midinum, 1));
    return head;
}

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

void BM_FlipOne(benchmark::State &state)
{
    const voicetable t = keyboard();
    midifpointer head = bigloop(int(state.range(0)));
    auto pass = [](const midiftype &n) { return n.midichan != 10; };
    const transforms::neghtable map = transforms::negh(0);
    bool partial = false;
    for (auto _ : state) {
        transforms::flipclasses(head, t, pass);
        transforms::negflip(head, t, map, partial, pass);
        partial = !partial;
    }
    freelist(head);
}
BENCHMARK(BM_FlipOne)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FlipTwo(benchmark::State &state)
{
    const voicetable t = keyboard();
    midifpointer head = bigloop(int(state.range(0)));
    const int axis = transforms::axisnote(t, 0, 0);
    bool keep = true;
    for (auto _ : state) {
        transforms::mirror(head, axis, keep, [](const midiftype &n) { return n.midinum > 20; });
        keep = !keep;
    }
    freelist(head);
}
BENCHMARK(BM_FlipTwo)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClickReplace(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    transforms::PickOpts o;
    o.path = transforms::PickPath::section;
    o.chans = 0x1FFFE;
    o.lo = 0;
    o.hi = loop;
    o.loop = loop;
    transforms::PickReplace r{40, 41, 4, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(transforms::pickreplace(head, r, o, {}).changed);
        std::swap(r.toreplace, r.replacewith);
    }
    freelist(head);
}
BENCHMARK(BM_ClickReplace)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_InclAcc(benchmark::State &state)
{
    midifpointer main = bigloop(int(state.range(0)));
    midifpointer acc = bigloop(int(state.range(0)) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(transforms::inclacc(main, acc));
    freelist(main);
    freelist(acc);
}
BENCHMARK(BM_InclAcc)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
