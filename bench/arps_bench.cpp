// One clock tick's arpeggiator block with all six arpeggiators running twelve-note chords, each
// stepping on every tick (all twelve notes at one position: twelve note-ons and, every second
// step, twelve note-offs per window), on the memory MIDI backend.
#include "player_common.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
void loadTwelve(TArpBase *w, int base)
{
    w->pattern(1)->setChecked(true);
    w->arparcnt = 0;
    w->arprec.clear();
    for (int i = 0; i < 12; ++i) {
        arprectype r;
        r.arpnotes = static_cast<int16_t>(base + i * 2);
        r.zz = static_cast<int16_t>(noteClass(r.arpnotes));
        r.qq = 1;
        w->arprec.push_back(r);
        ++w->arparcnt;
    }
    w->arprectemp.resize(w->arprec.size());
    w->sortloaded();
    w->arpplay();
    w->arptempoval = 1;
}

void startSixWindows()
{
    playerbench::startProgram();
    ArpForm->Show();
    for (int i = 1; i <= 6; ++i)
        loadTwelve(arpwindow(i), 36 + 3 * i);
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = true;
    midiplayer->Timer1->setEnabled(false);
}

// The arpeggiator block alone.
void BM_ArpTickSixWindows(benchmark::State &state)
{
    startSixWindows();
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
    startSixWindows();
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

// One player tick with a 10,000-note Main loop and the three main windows on twelve-note
// chords in "1 . . 12", every effect code set (Tempo, merge, Mute, Overlay, Delay, Rests, Z),
// Expand walking over a scale, "Oct" cycling and "Arp1->Arp2->Arp3" handing over.
void BM_PlayerTickEffectsExpandOctSwitching(benchmark::State &state)
{
    playerbench::startProgram();
    ArpForm->Show();
    for (int i = 1; i <= 3; ++i) {
        TArpBase *w = arpwindow(i);
        w->pattern(112)->setChecked(true);
        w->arparcnt = 0;
        w->arprec.clear();
        for (int k = 0; k < 12; ++k) {
            arprectype r;
            r.arpnotes = static_cast<int16_t>(40 + 3 * i + k * 3);
            r.zz = static_cast<int16_t>(noteClass(r.arpnotes));
            r.qq = 1;
            w->arprec.push_back(r);
            ++w->arparcnt;
        }
        w->arprectemp.resize(w->arprec.size());
        w->sortloaded();
        w->arpplay();
        w->arptempoval = 1;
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
    ArpForm->swbox(1)->setChecked(true);
    playerbench::playBigLoop(10000);
    midiplayer->Timer1->setEnabled(false);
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
}
}  // namespace

BENCHMARK(BM_PlayerTickEffectsExpandOctSwitching)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArpTickSixWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerTickSixArps)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
