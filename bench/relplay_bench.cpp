// Playing a relation list: a press's follow and fill over six arpeggiators with the trigger
// refit (target under 1 ms), a same-row drag step and the channel replacement over a
// 10,000-note Main list (drag step under 5 ms, N13Cl under one 22 ms tick).
#include "chordlists/RelPlay.h"
#include "chordlists/RelReplace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Owns its nodes through the vector while the link fields are plain pointers between them, so the
// chain is valid only while this object lives. Each node has its own allocation, so growth of the
// vector moves none of them.
struct BigList {
    std::vector<std::unique_ptr<midiftype>> nodes;
    explicit BigList(int notes)
    {
        for (int i = 0; i < notes; ++i) {
            auto n = std::make_unique<midiftype>();
            // 7 and 48 share no factor, so all 48 pitches from 40 to 87 come up before one
            // repeats: i = 7 gives 49 % 48 = 1, pitch 41.
            n->midinum = int16_t(40 + (i * 7) % 48);
            n->midinote = int16_t(noteClass(n->midinum));
            n->midichan = int16_t(1 + i % 4);
            // Four nodes share each time, one per channel; 10,000 notes end at time 2499.
            n->miditime = i / 4;
            n->midion = i % 2 == 0;
            n->midimoveud = true;
            nodes.push_back(std::move(n));
        }
        // A blank node closes the chain and keeps head() valid for a count of zero.
        nodes.push_back(std::make_unique<midiftype>());
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            nodes[i]->link = nodes[i + 1].get();
    }
    midifpointer head() { return nodes.front().get(); }
};

void PressFollowAndTrigrefit(benchmark::State &state)
{
    const noteset C = genfit::chordTones(2120);  // C E G
    for (auto _ : state) {
        std::vector<genfit::FitWin> wins(6);
        std::vector<genfit::FitWin *> order;
        for (auto &w : wins) {
            for (int n = 0; n < 12; ++n)
                w.notes.push_back(int16_t(37 + 5 * n));
            // These pointers reach into wins, which must not be resized after this.
            order.push_back(&w);
        }
        genfit::FitWork work;
        relplay::follow(work, order, C, 0, 1, true, RelKind::Variance, true);
        relplay::TrigRefit t;
        t.accOn = t.qtrigaccf = t.trigchange = t.trigOn = t.trigaccf = true;
        t.globrepset = 2120;
        t.chans2used = 0x1FFFE;
        for (int n = 30; n < 100; n += 3)
            t.trigtmp22.add(n), t.trigtmp2.add(n + 1);
        relplay::trigrefit(t, [](int pc, int k) { return 12 * k + pc + 1; });
        benchmark::DoNotOptimize(t.onpt);
    }
}
BENCHMARK(PressFollowAndTrigrefit)->Unit(benchmark::kMicrosecond);

void SameRowDragStep(benchmark::State &state)
{
    BigList l(10000);
    const noteset C = genfit::chordTones(2120);
    int dir = 1;
    for (auto _ : state) {
        relplay::ListStep r;
        r.dir = dir;
        r.chans = 0x1E;
        // Far above the last time in the list, so the length excludes no note.
        r.len = 1 << 30;
        r.noteOff = [](int, int) {};
        benchmark::DoNotOptimize(relplay::listStep(l.head(), C, r));
        // The list carries over between passes; alternating the direction keeps the pitches from
        // drifting one way.
        dir = -dir;
    }
}
BENCHMARK(SameRowDragStep)->Unit(benchmark::kMillisecond);

void N13ClOverTenThousandNotes(benchmark::State &state)
{
    BigList l(10000);
    relreplace::ReplaceState s;
    int round = 0;
    for (auto _ : state) {
        relreplace::ReplaceIn in;
        in.head = l.head();
        in.chans = 0x1E;
        in.to = in.mainloop = 1 << 30;
        in.arrow = scalefit::Arrow::Both;
        in.findoff = [](int16_t, int16_t, int, int32_t) {};
        // The first pass uses 3418, the next 2120, so a pass never repeats the chord just applied
        // to the same list.
        relreplace::n13cl(s, in, RelKind::Variance, 1, round++ % 2 ? 2120 : 3418);
    }
}
BENCHMARK(N13ClOverTenThousandNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
