// On-point editing over a 10,000-note loop: one pointer move with all five pointers and the
// pitch edit behind it, the "Select" capture walk, the fall-back chord search the Player's step
// runs (without the re-voicing), and a "Rec" note written into every section.
#include "keyboard/KbTrig.h"
#include "keyboard/OnPointEdits.h"
#include "keyboard/OnPointSort.h"
#include "keyboard/OnPointTime.h"
#include "keyboard/OnPointWheel.h"
#include "player_common.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int fromF[13] = {0, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int leftx[13] = {0, 130, 143, 155, 5, 18, 30, 43, 55, 68, 80, 105, 118};
constexpr bool black[13] = {false, false, true, false, false, true, false, true, false, true,
                            false, false, true};

// The drawn keyboard: four columns of twelve keys, every key shown, some marked.
struct Kb {
    std::array<keyposrec, 12> recs{};
    Array1<keyposrec *, 12> keys{};
    voicetable plonums{};
    Kb()
    {
        for (int c = 1; c <= 12; ++c) {
            keyposrec &r = recs[static_cast<size_t>(c - 1)];
            keys[c] = &r;
            for (int o = 3; o <= 6; ++o) {
                r.pos[o].x = static_cast<int16_t>(leftx[c] + 175 * (6 - o));
                r.pos[o].y = static_cast<int16_t>(black[c] ? 35 : 85);
                r.shown[o] = true;
                r.marked[o] = c % 3 == 0;
                plonums[c][o].note = static_cast<uint8_t>(41 + fromF[c] + 12 * (6 - o));
            }
        }
    }
};

// Each pointer step runs the pitch edit over the list.
struct EditSink : onpoint::Sink {
    OnPointState *s = nullptr;
    onpoint::PitchState ps;
    onpoint::PitchIn pin;
    void pitchedit(int k, int prev, int &Y, int note) override
    {
        onpoint::pitchmove(*s, ps, pin, *this, k, prev, Y, note);
    }
};

void BM_MoveFivePointers(benchmark::State &state)
{
    Kb kb;
    midifpointer head = newlist();
    playerbench::fillBigList(head, int(state.range(0)), 30);
    OnPointState s;
    kbtrig::TrigFields T, A, L, L2;
    for (auto *t : {&T, &A, &L, &L2})
        t->pat.fill(30);
    Array1<uint8_t, 16> chnopt{};
    chnopt.fill(20);
    onpoint::MoveIn in;
    in.keys = &kb.keys;
    in.plonums = &kb.plonums;
    in.b.onpoint = in.b.withint = in.b.withint2 = in.b.cntrpt = in.b.cntrpt2 = true;
    in.b.mvvc = true;
    in.T = &T;
    in.A = &A;
    in.L = &L;
    in.L2 = &L2;
    in.chnopt = &chnopt;
    in.head = head;
    in.chans = ALLBUT10;
    in.range.mainloop = 250;
    EditSink out;
    out.s = &s;
    out.pin.b = in.b;
    out.pin.head = head;
    out.pin.chans = ALLBUT10;
    out.pin.allm = 3418;
    out.pin.plonums = &kb.plonums;
    out.pin.storeplay = true;
    out.pin.range.mainloop = 250;
    s.lastyy = 80;
    s.withcnt = 5;
    // Sweep right and back over the keys so every move reaches a new key.
    int x = 200, dx = 25;
    for (auto _ : state) {
        onpoint::move(s, in, out, x, 80);
        x += dx;
        if (x > 650 || x < 200)
            dx = -dx;
    }
    freelist(head);
}
BENCHMARK(BM_MoveFivePointers)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SelectCapture(benchmark::State &state)
{
    midifpointer head = newlist();
    playerbench::fillBigList(head, int(state.range(0)), 30);
    OnPointState s;
    bool selfilter = false;
    for (auto _ : state) {
        selfilter = false;
        onpoint::selectcapture(s, {head, 250, false, 2, 6}, selfilter);
    }
    freelist(head);
}
BENCHMARK(BM_SelectCapture)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The Player's step: the library searched for a chord that fits the moved classes.
void BM_FallChord(benchmark::State &state)
{
    Array1<llmajorrec, 128> lib{};
    for (int j = 1; j <= 122; ++j) {
        const pcset base = static_cast<pcset>(((j * 2654435761u) >> 7) & 0x1FFE) | 2;
        for (int k = 1; k <= 12; ++k) {
            pcset r = 0;
            for (int p = 1; p <= 12; ++p)
                if (pcHas(base, p))
                    pcAdd(r, (p - 1 + k - 1) % 12 + 1);
            lib[j].majorset[k] = r;
        }
        lib[j].setnum = static_cast<uint16_t>(__builtin_popcount(base));
    }
    pcset last = 0;
    for (auto _ : state) {
        // A moved set no chord holds: the whole library is searched.
        last = onpoint::fallchord(lib, 122, 3418, 8190, last, false);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_FallChord)->Unit(benchmark::kMicrosecond);

// One "Rec" note written into every one of 32 sections of a 10,000-note loop.
void BM_RecAllSections(benchmark::State &state)
{
    midifpointer head = newlist();
    playerbench::fillBigList(head, int(state.range(0)), 30);
    int16_t lgnumall = 0;
    onpoint::RecIn in;
    in.running = true;
    in.samSpin = 32;
    in.numinloop = 8;
    in.mainloop = 256;
    int32_t gfrom = 0;
    for (auto _ : state) {
        state.PauseTiming();
        midifpointer h = copylist(head);
        state.ResumeTiming();
        onpoint::addchannop(lgnumall, h, in, 60, 4, true, gfrom);
        state.PauseTiming();
        freelist(h);
        state.ResumeTiming();
    }
    freelist(head);
}
BENCHMARK(BM_RecAllSections)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One time-move step: the touched pitch's notes of a 10,000-note loop move to the next captured
// time, each note-off following.
void BM_TimeMove(benchmark::State &state)
{
    midifpointer head = newlist();
    playerbench::fillBigList(head, int(state.range(0)), 30);
    for (midifpointer p = head; p->link; p = p->link) {
        p->midimove = p->midimoveud = true;
        p->tmpnum = p->midinum;
        p->onptgroup = 1;
    }
    OnPointState s;
    s.gnnumset.add(45);
    onpoint::TimeState ts;
    onpoint::TimeIn in;
    in.b.mvtm = true;
    in.storeplay = true;
    in.head = head;
    in.chans = ALLBUT10;
    in.range.mainloop = 250;
    in.butmvcnt = 1;
    std::bitset<256> tm, tm5;
    for (int t = 5; t <= 250; t += 10)
        tm[static_cast<size_t>(t)] = true;
    onpoint::TimeSets sets{&tm, &tm5};
    onpoint::TimeSink out;
    for (auto _ : state)
        onpoint::timemove(s, ts, in, sets, out, 1, 0, 80, 45);
    freelist(head);
}
BENCHMARK(BM_TimeMove)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One wheel notch of each rotation over every counted note of a 10,000-note loop (clock held):
// range(1) 0 time ("Mv Tm"), 1 pitch ("Mv Vc"), 2 channel ("Mv Chn"), 3 selection ("Select"
// with "Solo Select"), 4 mute by time ("Mv Tm" with "o" and merge).
void BM_WheelRotation(benchmark::State &state)
{
    midifpointer head = newlist();
    playerbench::fillBigList(head, int(state.range(0)), 30);
    OnPointState s;
    std::vector<onpoint::midicint> cintime;
    for (midifpointer p = head; p->link; p = p->link) {
        p->midimoveud = true;
        if (p->midion && p->midichan != 10) {
            cintime.push_back({p->midichan, static_cast<int16_t>(p->miditime)});
            s.cintar.push_back(static_cast<uint8_t>(state.range(1) == 2 ? p->midichan : p->midinum));
            s.cintsel.push_back(cintime.size() % 3 == 0);
        }
    }
    s.maxcint = static_cast<int16_t>(cintime.size() - 1);
    // The shown chord, C E G in every octave: captured pitches off it step to its tones.
    noteset orig;
    for (int n = 0; n < 128; ++n)
        if (n % 12 == 0 || n % 12 == 4 || n % 12 == 7)
            orig.add(n);
    onpoint::WheelIn in;
    switch (state.range(1)) {
    case 0: in.mvtm = true; break;
    case 1: in.mvvc = true; break;
    case 2: in.mvchn = true; break;
    case 3: in.select = in.solosel = true; break;
    default: in.mvtm = in.merge = in.tmneg = true; break;
    }
    in.orig = &orig;
    in.mainloop = 250;
    in.plain = in.assembly = in.main = head;
    in.plainchans = in.assemblychans = ALLBUT10;
    in.cintime = &cintime;
    onpoint::WheelVars v;
    onpoint::WheelSink out;
    onpoint::WheelEdit ran = onpoint::WheelEdit::none;
    for (auto _ : state) {
        ++in.arpseqtim;
        in.up = !in.up;
        ran = onpoint::wheel(s, v, in, out);
    }
    const onpoint::WheelEdit want[] = {onpoint::WheelEdit::time, onpoint::WheelEdit::pitch,
                                       onpoint::WheelEdit::channel, onpoint::WheelEdit::selection,
                                       onpoint::WheelEdit::mutetime};
    if (ran != want[state.range(1)])
        state.SkipWithError("the notch ran another edit");
    freelist(head);
}
BENCHMARK(BM_WheelRotation)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Args({10000, 3})
    ->Args({10000, 4})
    ->Unit(benchmark::kMicrosecond);

// "Acc Repl Tm": Main against Acc channel by channel, 10,000 notes each (the first run pairs
// every note; later runs find the times equal).
void BM_AccChanSort(benchmark::State &state)
{
    midifpointer main = newlist(), acc = newlist();
    playerbench::fillBigList(main, int(state.range(0)), 30);
    playerbench::fillBigList(acc, int(state.range(0)), 40);
    // Other times than Main's: every pair moves a note and its note-off.
    for (midifpointer p = acc; p->link; p = p->link)
        p->miditime = (p->miditime + 3) % 250;
    std::vector<edits::sortentry> table(501);
    onpoint::SortIn in;
    in.main = main;
    in.second = acc;
    in.mainloop = 250;
    in.chanset = in.chansused = ALLBUT10;
    chanset32 m = 0, c = 0;
    for (auto _ : state)
        onpoint::channelsort(table, in, m, c);
    freelist(main);
    freelist(acc);
}
BENCHMARK(BM_AccChanSort)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) { return playerbench::runBenchmarks(argc, argv); }
