#pragma once
// The program started offscreen on the memory backend, with a Main loop of n notes playing:
// what the player's benchmarks measure against.
#include "controls/Controls.h"
#include "mainwindow/Startup.h"
#include "mididevice/MemoryBackend.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace playerbench {

inline void startProgram()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setMidiBackend(std::make_unique<MemoryBackend>());
    setDialogs(new ScriptedDialogs());
    setClipboard(new MemoryClipboard());
    createAllWindows();
    LayoutForm->NoteOn(60, 0, 1);  // opens the port
}

// `notes` events (half note-ons, half note-offs) over `steps` steps (250 unless given) on
// channels 1..9, the note numbers from `lowest` upward, into the list at `head`.
inline void fillBigList(midifpointer head, int notes, int lowest, int steps = 250)
{
    midifpointer end = lastnode(head);  // appended at the open end: linear in the list length
    const int pairs = notes / 2;
    for (int i = 0; i < pairs; ++i) {
        const int t = int((int64_t(i) * steps) / pairs);
        midiftype v;
        v.midinum = static_cast<int16_t>(lowest + i % 60);
        v.midichan = static_cast<uint8_t>(1 + i % 9);
        v.vol = 80;
        v.miditime = t;
        v.midion = true;
        end = appendnode(end, v)->link;
        v.miditime = t + 1;
        v.midion = false;
        end = appendnode(end, v)->link;
    }
}

// A Main loop of `notes` events over `steps` steps, playing from step 0.
inline void playBigLoop(int notes, int steps = 250)
{
    midifpointer l = newlist();
    fillBigList(l, notes, 30, steps);
    mainst = l;
    mainloop = steps;
    storeplay = true;
    midiplayer->mtimercnt = 0;
    midiplayer->lastsftim = 0;
}

inline MemoryBackend &memory() { return *memoryBackend(); }

// Runs Player 1's tick once per iteration and reports the messages it sent per tick and the time
// per message (the record of sent messages is emptied now and then, outside the timing).
inline void tickCountingMessages(benchmark::State &state)
{
    memory().clearSent();
    long n = 0;
    double messages = 0;
    for (auto _ : state) {
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % 1024 == 0) {
            state.PauseTiming();
            messages += double(memory().sentCount());
            memory().clearSent();
            state.ResumeTiming();
        }
    }
    messages += double(memory().sentCount());
    memory().clearSent();
    state.counters["messages_per_tick"] = messages / double(state.iterations());
    state.counters["per_message"] = benchmark::Counter(messages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The main of a player benchmark: an offscreen Qt application (unless a platform is chosen),
// then the registered benchmarks.
inline int runBenchmarks(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace playerbench
