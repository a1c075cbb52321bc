// Song files with every slot full, and the imported file's step over 10,000 notes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "player_common.h"
#include "songfile/SongFile.h"

namespace {

// The song has all chord and name cells filled and 64 sections of equal length, each with
// `eventsPerSlot` events; the write and read runs both start from it.
songfile::SongFile fullSong(int eventsPerSlot)
{
    songfile::SongFile s;
    for (int p = 0; p < songfile::kPages; ++p)
        for (int i = 0; i < songfile::kInputs; ++i) {
            s.chords[p][i] = "Cmaj7 add9";
            s.names[p][i] = "section name";
        }
    // Four blocks of 16 ids: 0-15, 17-32, 40-55 and 57-72. Ids 16, 33-39 and 56 get no section.
    for (int first : {0, 17, 40, 57})
        for (int id = first; id < first + 16; ++id) {
            songfile::SongSection sec;
            sec.id = id;
            sec.length = 768;
            // The values come from e alone, so every section holds the same events: e = 33 gives
            // 2, 1, 33, 3, 4, 73, 99, 2, false, 0.
            for (int e = 0; e < eventsPerSlot; ++e)
                sec.events.push_back({static_cast<uint16_t>(1 + e / 32), 1, static_cast<uint16_t>(e % 192),
                                      3, 4, 40 + e % 60, e * 3, 1 + e % 16, e % 2 == 0, e % 2 ? 0 : 90});
            s.sections.push_back(sec);
        }
    return s;
}

void BM_WriteFullSong(benchmark::State &state)
{
    const songfile::SongFile s = fullSong(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = songfile::write(s);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ReadFullSong(benchmark::State &state)
{
    // Built and written once before the loop, so only the parsing is timed.
    const std::string text = songfile::write(fullSong(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        songfile::ParseResult r = songfile::parse(text);
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r);
    }
}

// One tick's file step over an imported list of 10,000 notes spread over 100 bars; the argument
// shows the notes on no view (0), the keyboard (1) or the fretboard (2).
void BM_FileEventsTick(benchmark::State &state)
{
    playerbench::startProgram();
    Tmidiplayer &mp = *midiplayer;
    // Each argument runs in the same process, so the list of the run before is freed before the
    // pointer is replaced.
    freelist(mp.mf1st);
    mp.mf1st = newlist();
    for (int i = 0; i < 10000; ++i) {
        midiftype v;
        const int step = i / 2;
        // Bar, beat and tick packed in one number that rises with i: i = 75 gives step 37, so bar
        // 2, beat 1, tick 5 * 24 + 12 = 132, and 21132.
        v.miditime = (1 + step / 32) * 10000 + (1 + (step / 8) % 4) * 1000 + (step % 8) * 24 + (i % 2) * 12;
        v.midion = i % 2 == 0;
        v.midinum = static_cast<int16_t>(40 + i % 60);
        v.midichan = static_cast<uint8_t>(1 + i % 9);
        v.vol = 80;
        appendnode(mp.mf1st, v);
    }
    mp.keyplaying->setChecked(state.range(0) == 1);
    mp.fretplaying->setChecked(state.range(0) == 2);
    mp.playbool = true;
    mp.mainsfv = 1;
    mp.mainsftim = 0;
    posbar = posbeat = 1;
    postick = 0;
    for (auto _ : state) {
        mp.songstep();
        // Wrapping to bar 1 keeps the position among bars that hold notes, however many iterations
        // run.
        if (posbar > 100)
            posbar = 1;
        // Must be packed as `miditime` is above, or the two could not be compared.
        mp.timerinc = posbar * 10000 + posbeat * 1000 + postick;
        mp.fileevents();
        playerbench::memory().clearSent();
    }
    // The player outlives this run, so its state is put back for the next one.
    mp.playbool = false;
    mp.keyplaying->setChecked(false);
    mp.fretplaying->setChecked(false);
}

}  // namespace

// The argument is events per section: 6,400 and 64,000 in the whole song.
BENCHMARK(BM_WriteFullSong)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFullSong)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileEventsTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
