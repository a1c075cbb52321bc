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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// What one tick's messages do on the wire, judged against what sounds there before them (a
// model of the wire fed with every message since the count began). A release of a note that
// does not sound, and a strike of a note already sounding or already struck in the same tick,
// are what a tick can send without need; a release followed by a strike of the same note in the
// same tick is the off-before-re-strike, which the wire needs.
struct WireCount {
    bool on[17][128] = {};
    double strikes = 0, strikesounding = 0, strikestwice = 0, releases = 0, restrikeoffs = 0,
           releasessilent = 0, others = 0;
    long ticks = 0;

    // `counting` false: the model only learns what sounds (the ticks before the count).
    void tick(const std::vector<MemoryBackend::Sent> &sent, bool print, bool counting = true)
    {
        const WireCount was = *this;
        ++ticks;
        bool struck[17][128] = {};
        bool offs[17][128] = {};  // released in this tick while sounding
        for (const auto &m : sent) {
            const int kind = m.bytes[0] & 0xF0, c = (m.bytes[0] & 0x0F) + 1, n = m.bytes[1] & 0x7F;
            const bool noteon = kind == 0x90 && m.bytes[2] > 0, noteoff = kind == 0x80 || (kind == 0x90 && !noteon);
            const char *what = "other";
            if (noteon) {
                what = "strike";
                if (struck[c][n]) {
                    ++strikestwice, what = "strike again in this tick";
                } else if (on[c][n]) {
                    ++strikesounding, what = "strike of a sounding note";
                } else {
                    ++strikes;
                    if (offs[c][n])
                        ++restrikeoffs, --releases, what = "strike after its release in this tick";
                }
                struck[c][n] = on[c][n] = true;
            } else if (noteoff) {
                if (on[c][n])
                    ++releases, what = "release", offs[c][n] = true;
                else
                    ++releasessilent, what = "release of a silent note";
                on[c][n] = false;
            } else {
                ++others;
            }
            if (print)
                std::fprintf(stderr, "  %02x %3d %3d  ch %2d  %s\n", m.bytes[0], m.bytes[1], m.bytes[2], c, what);
        }
        if (!counting) {
            auto learned = *this;
            *this = was;
            std::copy(&learned.on[0][0], &learned.on[0][0] + 17 * 128, &on[0][0]);
        }
    }

    void report(benchmark::State &state) const
    {
        const double t = ticks ? double(ticks) : 1.0;
        state.counters["wire_strikes"] = strikes / t;
        state.counters["wire_releases"] = releases / t;
        state.counters["wire_off_restrike"] = restrikeoffs / t;
        state.counters["wire_strike_sounding"] = strikesounding / t;
        state.counters["wire_strike_twice"] = strikestwice / t;
        state.counters["wire_off_silent"] = releasessilent / t;
        if (others > 0)
            state.counters["wire_others"] = others / t;
    }
};

// After the timed ticks, `ticks` more, untimed, whose messages a wire model classifies (see
// WireCount; the counters go beside the bench's own), after `warmup` ticks that only teach the
// model what sounds. QV_TICK_DUMP=k prints the messages of the k-th counted tick.
inline void classifyTicks(benchmark::State &state, const std::function<void()> &beforeTick, bool clearSounding,
                          long every, long ticks = 2048, long warmup = 512)
{
    WireCount count;
    const char *dump = std::getenv("QV_TICK_DUMP");
    static bool dumped = false;  // the bench's function runs several times: one dump
    const long dumpat = dump && !dumped ? std::max(1L, std::atol(dump)) : 0;
    memory().clearSent();
    for (long n = 1 - warmup; n <= ticks; ++n) {
        if (beforeTick)
            beforeTick();
        midiplayer->Timer1Timer(midiplayer->Timer1);
        const bool print = dumpat >= 1 && n == dumpat;
        if (print) {
            std::fprintf(stderr, "tick %ld counted:\n", n);
            dumped = true;
        }
        count.tick(memory().sent(), print, n >= 1);
        memory().clearSent();
        if (clearSounding && n % every == 0)
            for (auto &s : chanon)
                s.clear();
    }
    count.report(state);
}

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
    if (std::getenv("QV_TICK_CLASSIFY"))
        classifyTicks(state, beforeTick, clearSounding, every);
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
