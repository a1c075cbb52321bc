#pragma once
// The program started offscreen on the memory backend, with a Main loop of n notes playing:
// what the player's benchmarks measure against.
#include "controls/Controls.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Startup.h"
#include "mididevice/MemoryBackend.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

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
// per message (the record of sent messages is emptied now and then, outside the timing, and
// with `clearSounding` the record of the notes sounding per channel too). `beforeTick` runs
// before each tick, inside the timing.
inline void tickCountingMessages(benchmark::State &state, const std::function<void()> &beforeTick = {},
                                 bool clearSounding = false, long every = 1024)
{
    memory().clearSent();
    long n = 0;
    double messages = 0;
    for (auto _ : state) {
        if (beforeTick)
            beforeTick();
        midiplayer->Timer1Timer(midiplayer->Timer1);
        if (++n % every == 0) {
            state.PauseTiming();
            messages += double(memory().sentCount());
            memory().clearSent();
            if (clearSounding)
                for (auto &s : chanon)
                    s.clear();
            state.ResumeTiming();
        }
    }
    messages += double(memory().sentCount());
    memory().clearSent();
    state.counters["messages_per_tick"] = messages / double(state.iterations());
    state.counters["per_message"] = benchmark::Counter(messages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The Main loop (32 sections) sliced over eight of them: 1, 3, .. 15 (the slice order takes
// sections 1..16 only).
inline void sliceEightOf32(Tmidiplayer &p, benchmark::State &state)
{
    p.samSpin->setValue(32);
    p.atloopSpin->setMaxValue(32);
    p.numinloop = static_cast<uint16_t>(mainloop / 32);
    p.atloopSpin->setValue(1);
    // Each run starts the slice order afresh: the click clears it, the right release slices.
    p.StayAtLp->setChecked(false);
    p.StayAtLp->setChecked(true);
    p.StayAtLpMouseUp(p.StayAtLp, mbRight, TShiftState{}, 0, 0);
    for (int k : {3, 5, 7, 9, 11, 13, 15})
        p.sliceinsert(k);
    if (p.lpindex != 8)
        state.SkipWithError(("the slice order holds " + std::to_string(p.lpindex) + " slices, not eight").c_str());
}

// "Chan Pulse" and "Acc Pulse" on every channel (periods `main` and `acc`) with the keyboard's
// Trig and Acc triggers on their on-point patterns.
inline void pulsesOn(Tmidiplayer &p, int main, int acc)
{
    TPianoGraph &kb = *PianoGraph;
    p.ChanRepeat->setChecked(true);
    p.chanrepeat2->setChecked(true);
    kb.onptchan->setChecked(true);
    kb.acctrig->setChecked(true);
    for (int c = 1; c <= 16; ++c) {
        p.repeatvar[c] = static_cast<uint8_t>(main);
        p.qrepeatvar[c] = static_cast<uint8_t>(acc);
        kb.chnopt[c] = 60;
    }
    kb.onpointing = kb.qonpointing = kb.trigonly = true;
    for (int i = 1; i <= 12; ++i)
        kb.onpt[i] = kb.onptacc[i] = static_cast<uint8_t>(59 + i);
    kb.gotrigaccf = kb.qgotrigaccf = true;
}

// The generator's continuous strum on, one step a tick.
inline void continuousStrum()
{
    TGenerate *g = Generate;
    for (TCheckBox *b : {g->Strum, g->contstrumcb}) {
        TNotifyEvent h = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(true);
        b->OnClick = h;
    }
    g->spd->setPosition(1);
    g->poffvar = 0;
    g->sition = 1;
    g->updn = g->updn2 = g->updn3 = false;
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
