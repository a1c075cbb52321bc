// The Assembly window over a Main loop of 10,000 notes: one clock tick with "Show Notes" on
// (the "@" marks), a grid refresh (initbut, which also takes Player 2's snapshot) and one undo.
#include "player_common.h"

#include "editors/Session.h"

#include <benchmark/benchmark.h>

namespace {

void showing(int notes)
{
    playerbench::startProgram();
    playerbench::playBigLoop(notes);
    SessionForm->Show();
    SessionForm->main->setChecked(true);
}

// state.range(1): "Show Notes" off (0) or on (1), so the marks' own share shows.
void BM_TickWithShowNotes(benchmark::State &state)
{
    showing(int(state.range(0)));
    SessionForm->shownotes->setChecked(state.range(1) != 0);
    long n = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            playerbench::memory().clearSent();
            state.ResumeTiming();
        }
    }
    SessionForm->shownotes->setChecked(false);
    SessionForm->Hide();
    storeplay = false;
}
BENCHMARK(BM_TickWithShowNotes)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

void BM_Initbut(benchmark::State &state)
{
    showing(int(state.range(0)));
    for (auto _ : state)
        SessionForm->initbut();
    SessionForm->Hide();
    storeplay = false;
}
BENCHMARK(BM_Initbut)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Undo(benchmark::State &state)
{
    showing(int(state.range(0)));
    SessionForm->Cop2chan();
    for (auto _ : state) {
        SessionForm->undoClick(nullptr);  // the copy swaps with the list each time
        state.PauseTiming();
        playerbench::memory().clearSent();
        state.ResumeTiming();
    }
    SessionForm->Hide();
    storeplay = false;
}
BENCHMARK(BM_Undo)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
