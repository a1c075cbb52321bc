// Store slots and the export: a store of the playing mix (10,000 notes), and the MIDI text of a
// recording of n rows, with the keyboard's notes of no length looked for.
#include "player_common.h"

#include "keyboard/piangraph.h"
#include "player/RecordUnit.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <cstdio>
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

// A recording of n rows: notes on channels 1..9, each released one row later.
void recordRows(int n)
{
    Tmiditextform *rf = miditextform;
    rf->StartresetClick(nullptr);
    midiplayer->Timer1->setEnabled(false);
    for (int i = 0; i < n; ++i) {
        rf->timercnt = static_cast<uint16_t>(i / 2);
        posbar = 1 + i / 64;
        posbeat = 1 + (i / 16) % 4;
        postick = (i % 16) * 12;
        recordrow(80, 0, 0, 30 + (i / 2) % 60, i % 2 == 0, 1 + (i / 2) % 9);
    }
}

void BM_ExportText(benchmark::State &state)
{
    playerbench::startProgram();
    Tmiditextform *rf = miditextform;
    const int n = int(state.range(0));
    recordRows(n);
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

// The whole "Stop/Save" of a recording of n rows, as the user has it: the rows, the text and
// the file written beside its target and put in its place. The recording is made again
// outside the timing for each round.
void BM_ExportStopSave(benchmark::State &state)
{
    playerbench::startProgram();
    auto &dlg = static_cast<ScriptedDialogs &>(dialogs());
    const std::string path = QDir::tempPath().toStdString() + "/qv-bench-export-" +
                             std::to_string(QCoreApplication::applicationPid()) + ".txt";
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        recordRows(n);
        dlg.files.push_back(path);
        state.ResumeTiming();
        miditextform->Stoprecord->Click();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExportStopSave)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
