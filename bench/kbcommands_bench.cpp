// The keyboard view's list commands on a 10,000-node loop: the Acc note-off follow as the clock
// tick calls it, the channel replace by chord (whole list and section form), a snapshot with its
// undo, "Chan Arrange", "Move Vc", and a Player 1 tick filtered by "Vc Only" and "Vc(Tm)".
#include "keyboard/KbCommands.h"
#include "keyboard/piangraph.h"
#include "player_common.h"
#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t loop = 60000;

int row(int pc, int r)
{
    const int lo = 41 + 12 * (6 - r), sem = (pc + 1) % 12;
    return lo + ((sem - lo % 12) % 12 + 12) % 12;
}

// Note-on i of the loops below: a note every 6 ticks, pitches 36..83 on channels 1..4.
midiftype loopnote(int i)
{
    midiftype v;
    v.midinum = static_cast<int16_t>(36 + (i * 7) % 48);
    v.midinote = static_cast<int16_t>(kbcmd::label(v.midinum, row));
    v.midichan = static_cast<uint8_t>(1 + i % 4);
    v.vol = 90;
    v.miditime = 1 + i * 6;
    v.midion = true;
    v.midimoveud = true;
    return v;
}

// n nodes: note-ons each followed by its note-off 3 ticks later.
midifpointer bigloop(int n)
{
    midifpointer head = newlist();
    for (int i = 0; i < n / 2; ++i) {
        midiftype v = loopnote(i);
        appendnode(head, v);
        v.midion = false;
        v.miditime += 3;
        appendnode(head, v);
    }
    return head;
}

// n nodes in time order: the note-ons held 40 ticks, each note-off beyond the 20 ticks a
// note-off follow searches first.
midifpointer longloop(int n)
{
    std::vector<midiftype> ons, offs;
    for (int i = 0; i < n / 2; ++i) {
        midiftype v = loopnote(i);
        ons.push_back(v);
        v.midion = false;
        v.miditime += 40;
        offs.push_back(v);
    }
    std::vector<midiftype> all;
    std::merge(ons.begin(), ons.end(), offs.begin(), offs.end(), std::back_inserter(all),
               [](const midiftype &a, const midiftype &b) { return a.miditime < b.miditime; });
    midifpointer head = newlist();
    midifpointer end = head;
    for (const midiftype &v : all) {
        *end = v;
        end->link = newnode();
        end = end->link;
    }
    return head;
}

// One Acc note moved up and back: its note-off follows each time (a note near the list's end).
void BM_AccFindoff(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    midifpointer on = head;
    for (int i = 0; i < int(state.range(0)) - 2; ++i)
        on = on->link;
    const edits::ClassOf classof = [](int n) { return edits::relabelclass(n, row); };
    bool up = true;
    for (auto _ : state) {
        const int from = on->midinum, to = up ? from + 1 : from - 1;
        edits::accfindoff(head, from, to, on->midichan, on->miditime, loop, classof);
        on->midinum = static_cast<int16_t>(to);
        up = !up;
    }
    freelist(head);
}
BENCHMARK(BM_AccFindoff)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChordReplace(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    kbcmd::ChordOpts o;
    o.sel.chans = ALLBUT10;
    o.sel.from = 0;
    o.sel.to = loop;
    pcset chords[2] = {0, 0};
    for (int c : {11, 3, 6})
        pcAdd(chords[0], c);
    for (int c : {4, 8, 11})
        pcAdd(chords[1], c);
    int k = 0;
    for (auto _ : state) {
        kbcmd::labelpass(head, loop, row);
        kbcmd::chordreplace(head, chords[k ^= 1], o, row);
    }
    freelist(head);
}
BENCHMARK(BM_ChordReplace)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChordTime(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    kbcmd::TimeOpts o;
    o.to = loop;
    o.loop = loop;
    o.chans = ALLBUT10;
    pcset chords[2] = {0, 0};
    for (int c : {11, 3, 6})
        pcAdd(chords[0], c);
    for (int c : {4, 8, 11})
        pcAdd(chords[1], c);
    int k = 0;
    for (auto _ : state)
        kbcmd::chordtime(head, chords[k ^= 1], o, row, {});
    freelist(head);
}
BENCHMARK(BM_ChordTime)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SnapshotAndUndo(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    midifpointer snap = newlist();
    edits::RestoreOpts o;
    o.fields = edits::Fields::Note;
    o.setmove = false;
    for (auto _ : state) {
        edits::retake(snap, head, edits::Fields::Note);
        benchmark::DoNotOptimize(edits::restore(head, snap, o).written);
    }
    freelist(head);
    freelist(snap);
}
BENCHMARK(BM_SnapshotAndUndo)->Arg(10000)->Unit(benchmark::kMillisecond);

// "Chan Arrange" over the whole loop: the marked-pitch rotation, the channel ring and the
// spread over marked pitches, each with its note-offs following; 3: the spread over held notes.
void BM_ChanArrange(benchmark::State &state)
{
    midifpointer head = state.range(1) == 3 ? longloop(int(state.range(0))) : bigloop(int(state.range(0)));
    std::vector<int> rot;
    for (int n = 36; n < 84; n += 7)
        rot.push_back(n);
    kbcmd::Window w{0, loop, false, loop};
    std::vector<uint8_t> cintar(size_t(state.range(0)), 0);
    int16_t ct = -1;
    int step = 0;
    for (auto _ : state) {
        step = step % 8 + 1;
        switch (state.range(1)) {
        case 0: kbcmd::arrangepitches(head, rot, step, ALLBUT10, w, row, {}); break;
        case 1: kbcmd::arrangechans(head, step, w, {}, {}, &cintar, int(cintar.size()) - 1); break;
        default: kbcmd::distribute(head, rot, ALLBUT10, w, ct, [](int n) { return std::rand() % n; }, {}); break;
        }
    }
    freelist(head);
}
BENCHMARK(BM_ChanArrange)->Args({10000, 0})->Args({10000, 1})->Args({10000, 2})->Args({10000, 3})->Unit(benchmark::kMillisecond);

// One "Move Vc" step up and one down over every note of the loop.
void BM_MoveVcStep(benchmark::State &state)
{
    midifpointer head = bigloop(int(state.range(0)));
    for (midifpointer n : edits::ListRange{head})
        n->match = true;
    kbcmd::VcStep o;
    for (int n = 16; n <= 103; ++n)
        o.marked.add(n);
    o.shown = ALLCLASSES;
    o.chans = ALLBUT10;
    o.loop = loop;
    for (auto _ : state) {
        o.up = !o.up;
        benchmark::DoNotOptimize(kbcmd::vcstep(head, o, row, {}).moved);
    }
    freelist(head);
}
BENCHMARK(BM_MoveVcStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// One Player 1 tick over a 10,000-note Main loop with the blue keys filtering what plays:
// range(1) 0 "Vc Only", 1 "Vc(Tm)", 2 both.
void BM_TickVcFilter(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            keypos[p]->marked[r] = p % 3 == 0;
    TPianoGraph *pg = PianoGraph;
    pg->playvconly->setChecked(state.range(1) != 1);
    pg->playtmonly->setChecked(state.range(1) != 0);
    playerbench::tickCountingMessages(state);
    pg->playvconly->setChecked(false);
    pg->playtmonly->setChecked(false);
    storeplay = false;
}
BENCHMARK(BM_TickVcFilter)->Args({10000, 0})->Args({10000, 1})->Args({10000, 2})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
