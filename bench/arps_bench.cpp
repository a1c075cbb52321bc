// One clock tick's arpeggiator block with all six arpeggiators running twelve-note chords, each
// stepping on every tick (all twelve notes at one position: twelve note-ons and, every second
// step, twelve note-offs per window), on the memory MIDI backend.
#include "arps_common.h"
#include "player_common.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
void playLoopOf(int notes, int steps = 250);

// The arpeggiator block alone.
void BM_ArpTickSixWindows(benchmark::State &state)
{
    playerbench::startSixWindows();
    auto *mem = memoryBackend();
    int32_t t = 0;
    for (auto _ : state) {
        midiplayer->mainsftim = ++t;
        midiplayer->arpclockstage();
        if ((t & 1023) == 0) {
            state.PauseTiming();
            mem->clearSent();
            state.ResumeTiming();
        }
    }
    state.counters["steps_per_tick"] = 6;
}

// The player's whole tick, which runs the block after its counters move.
void BM_PlayerTickSixArps(benchmark::State &state)
{
    playerbench::startSixWindows();
    playLoopOf(10000);
    auto *mem = memoryBackend();
    int32_t t = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(nullptr);
        if ((++t & 1023) == 0) {
            state.PauseTiming();
            mem->clearSent();
            state.ResumeTiming();
        }
    }
    state.counters["steps_per_tick"] = 6;
}

// A Main loop of `notes` events as playerbench::fillBigList lays them (half note-ons, half
// note-offs over `steps` steps on channels 1..9), each node appended at the open end so that a
// 100,000-note loop is built in linear time.
void playLoopOf(int notes, int steps)
{
    midifpointer head = newlist();
    midifpointer end = head;
    const int pairs = notes / 2;
    for (int i = 0; i < pairs; ++i) {
        const int t = int((int64_t(i) * steps) / pairs);
        midiftype v;
        v.midinum = static_cast<int16_t>(30 + i % 60);
        v.midichan = static_cast<uint8_t>(1 + i % 9);
        v.vol = 80;
        v.miditime = t;
        v.midion = true;
        end = appendnode(end, v)->link;
        v.miditime = t + 1;
        v.midion = false;
        end = appendnode(end, v)->link;
    }
    mainst = head;  // the earlier run's loop is left as it is: the player may still point into it
    mainloop = steps;
    storeplay = true;
    midiplayer->mtimercnt = 0;
    midiplayer->lastsftim = 0;
}

// All six windows on twelve-note chords in "1 . . 12", every effect code set (Tempo, merge,
// Mute, Overlay, Delay, Rests, Z), Expand walking over a scale, "Oct" cycling and
// "Arp1->Arp2->Arp3" handing over in both families.
void startEffectsExpandOctSwitching()
{
    playerbench::startProgram();
    ArpForm->Show();
    for (int i = 1; i <= 6; ++i) {
        TArpBase *w = arpwindow(i);
        playerbench::loadTwelve(w, 40 + 3 * ((i - 1) % 3 + 1), 112, 3);
        // The Tempo code alternates the step length between 1 and 2 ticks (the chosen rate 2).
        w->arptempoval = 1;
        w->tempotmp = 2;
        for (int row = 1; row <= 5; ++row)
            w->effbox[row][row % 3 + 1]->setChecked(true);
        w->swrr = 2101;
        w->swzz = 2011;
        w->rests[4]->setChecked(true);
        for (int n = 36; n <= 96; n += 2)
            w->vcset.add(n);
        w->expand->setChecked(true);
        w->Octave->setChecked(true);
    }
    if (!ArpForm->swbox(1)->Checked())
        ArpForm->swbox(1)->setChecked(true);
    if (!ArpForm2->swbox(1)->Checked())
        ArpForm2->swbox(1)->setChecked(true);
    midiplayer->Timer1->setEnabled(false);
}

// One player tick with a Main loop of state.range(0) notes over state.range(1) steps and the six
// windows as above. The arpeggiators' share is the block alone (next benchmark); the rest is the
// player's own stages. 10,000 notes over 250 steps and 100,000 over 2,500 give the same events
// per step: the cost per tick should stay; 100,000 over 250 steps sends ten times as much.
void BM_PlayerTickEffectsExpandOctSwitching(benchmark::State &state)
{
    startEffectsExpandOctSwitching();
    playLoopOf(int(state.range(0)), int(state.range(1)));
    auto *mem = memoryBackend();
    mem->clearSent();
    int32_t t = 0;
    double sent = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(nullptr);
        if ((++t & 1023) == 0) {
            state.PauseTiming();
            sent += double(mem->sentCount());
            mem->clearSent();
            state.ResumeTiming();
        }
    }
    sent += double(mem->sentCount());
    state.counters["sent_per_tick"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}

// The arpeggiator block of that tick alone, on the player's clock counts: its cost must not
// depend on the Main loop's length (the Alt. Expand reads only the Main list's current node).
void BM_ArpBlockEffectsExpandOctSwitching(benchmark::State &state)
{
    startEffectsExpandOctSwitching();
    playLoopOf(int(state.range(0)));
    auto *mem = memoryBackend();
    mem->clearSent();
    int32_t t = 0;
    double sent = 0;
    Tmidiplayer *mp = midiplayer;
    for (auto _ : state) {
        mp->mainsftim = ++t;
        ++mp->arpseqtim;
        // The tick's own stage sets the phase flags before the block; a rhythm interrupt left
        // at 2 with one tick per step would otherwise stop the window for good.
        mp->f1md = mp->f2md = mp->f3mod = mp->tf1md = mp->tf2md = mp->tf3mod = 0;
        mp->arpclockstage();
        if ((t & 1023) == 0) {
            state.PauseTiming();
            sent += double(mem->sentCount());
            mem->clearSent();
            state.ResumeTiming();
        }
    }
    sent += double(mem->sentCount());
    state.counters["sent_per_tick"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}
}  // namespace

// The six plain windows first: the effects set-up leaves its codes and switching mode behind.
BENCHMARK(BM_ArpTickSixWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerTickSixArps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerTickEffectsExpandOctSwitching)
    ->Args({10000, 250})
    ->Args({100000, 2500})
    ->Args({100000, 250})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArpBlockEffectsExpandOctSwitching)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);


int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
