// Store slots and the export: a store of the playing mix (10,000 notes), and the MIDI text of a
// recording of n rows, with the keyboard's notes of no length looked for.
#include "player_common.h"

#include "keyboard/piangraph.h"
#include "player/RecordUnit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_StorePlayingMix(benchmark::State &state)
{
    playerbench::startProgram();
    playerbench::playBigLoop(int(state.range(0)));
    midiplayer->buttnon = 0;
    for (auto _ : state)
        midiplayer->storebuts[2]->Click();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    storeplay = false;
}
BENCHMARK(BM_StorePlayingMix)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ExportText(benchmark::State &state)
{
    playerbench::startProgram();
    Tmiditextform *rf = miditextform;
    rf->StartresetClick(nullptr);
    midiplayer->Timer1->setEnabled(false);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        rf->timercnt = static_cast<uint16_t>(i / 2);
        posbar = 1 + i / 64;
        posbeat = 1 + (i / 16) % 4;
        postick = (i % 16) * 12;
        recordrow(80, 0, 0, 30 + (i / 2) % 60, i % 2 == 0, 1 + (i / 2) % 9);
    }
    PianoGraph->acctrig->setChecked(true);
    for (auto _ : state) {
        std::vector<int> chans;
        const auto rows = rf->exportrows(chans);
        benchmark::DoNotOptimize(rf->exporttext(rows, chans, nullptr));
    }
    PianoGraph->acctrig->setChecked(false);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExportText)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
