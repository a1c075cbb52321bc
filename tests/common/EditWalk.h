#pragma once
// The seeded edit walks' engine: a walk is a list of steps (ticks to wait, an action, its
// argument) drawn from a seed; a walk that fails is printed as its steps and, when asked
// (QV_WALK_REDUCE=1), reduced by delta reduction to a shorter walk showing the same fault.
// `play` runs a walk against the program and hears it through the wire model; each test file
// brings its start state, its actions and its judgement of the untouched passes.
#include "common/WireModel.h"
#include "controls/Control.h"
#include "editors/voiceinfoUnit.h"
#include "mididevice/MemoryBackend.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace walk {

struct Step {
    int wait;  // ticks before the action
    int action;
    int arg;
};

struct Outcome {
    std::vector<WireModel::Fault> faults;
    bool failed() const { return !faults.empty(); }
};

// An action of a walk: its name, how many arguments it draws from (0..args-1).
struct Named {
    const char *name;
    int args;
};

// The names of a test's actions (each has `name` and `args`).
template <class Action>
std::vector<Named> names(const std::vector<Action> &actions)
{
    std::vector<Named> v;
    for (const Action &a : actions)
        v.push_back({a.name, a.args});
    return v;
}

// A note of a walk's loops: note-on and note-off steps, channel, pitch.
struct Note {
    int on, off, chan, note;
};

// The list of the notes, note-ons and note-offs in time order; a note-off past the loop end
// wraps to the next pass, before the note-on it ends.
inline midifpointer makelist(const std::vector<Note> &notes, int loop)
{
    struct Ev {
        int t;
        bool on;
        const Note *n;
    };
    std::vector<Ev> ev;
    for (const Note &n : notes) {
        ev.push_back({n.on, true, &n});
        ev.push_back({n.off > loop ? n.off - loop : n.off, false, &n});
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Ev &a, const Ev &b) { return a.t < b.t; });
    midifpointer l = newlist();
    for (const Ev &e : ev) {
        midiftype v;
        v.miditime = e.t;
        v.midinum = static_cast<int16_t>(e.n->note);
        v.midion = e.on;
        v.midichan = static_cast<uint8_t>(e.n->chan);
        v.vol = e.on ? 90 : 0;
        v.midinote = static_cast<uint8_t>(e.n->note % 12 + 1);
        v.midioct = static_cast<uint8_t>(e.n->note / 12);
        appendnode(l, v);
    }
    return l;
}

// A user's click: the press, the click itself for the left button, the release.
inline void click(TControl *c, TMouseButton b = mbLeft)
{
    if (c->OnMouseDown)
        c->OnMouseDown(c, b, {}, 2, 2);
    if (b == mbLeft)
        c->Click();
    if (c->OnMouseUp)
        c->OnMouseUp(c, b, {}, 2, 2);
}

// Player 1's lists of a walk: the two slots of the Main, the Acc and the Acc2, each with its
// loop length and its channels' Mix row.
struct Player1Lists {
    std::vector<Note> slot1, slot2;
    int mainloop;
    std::vector<Note> acc;
    int accloop;
    chanset32 accchans;
    std::vector<Note> acc2;
    int acc2loop;
    chanset32 acc2chans;
};

// Player 1 stopped, the Acc and Acc2 off, the slots' lists freed.
inline void stopplayer1(Tmidiplayer &mp)
{
    voiceinfo->Hide();
    mp.stopstoreplayClick(nullptr);
    mp.loopnums[17] = 0;
    acc2loop = 0;
    mp.msustain = mp.ntrlon = mp.storesavedntrl = false;
    mp.playsust->setCaption("Off");
    mp.ntrlplay->setCaption("Off");
    voiceinfo->mixchns2 = voiceinfo->mixchns3 = 0;
    mp.stepping = false;
    playpause = storeplay = false;
    for (int s : {1, 2})
        if (mp.slothead(s) && mp.slothead(s) != mainst) {
            freelist(mp.slothead(s));
            mp.slothead(s) = nullptr;
        }
    mainst = nullptr;
}

// Both slots stored, slot 1 playing forwards, the Acc and Acc2 switched on; the test's ticks
// are the clock.
inline void startplayer1(Tmidiplayer &mp, const Player1Lists &l)
{
    for (int s : {1, 2}) {
        midifpointer h = makelist(s == 1 ? l.slot1 : l.slot2, l.mainloop);
        mp.slothead(s) = h;
        mp.slotcursor(s) = lastnode(h);
        mp.slotsaved(s) = true;
        mp.loopnums[s] = static_cast<uint16_t>(l.mainloop);
    }
    rcunit(mp).UpDnplaycntClick(rcunit(mp).UpDnplaycnt, btNext);  // forwards, as at start
    click(mp.playbuts[1]);
    mp.Timer1->setEnabled(false);
    freelist(mp.mfsustst);
    mp.mfsustst = makelist(l.acc, l.accloop);
    mp.loopnums[17] = static_cast<uint16_t>(l.accloop);
    voiceinfo->mixchns2 = l.accchans;
    mp.msustinit = true;
    mp.playsustClick();
    freelist(mp.ntrlst);
    mp.ntrlst = makelist(l.acc2, l.acc2loop);
    acc2loop = l.acc2loop;
    mp.storesavedntrl = true;
    voiceinfo->mixchns3 = l.acc2chans;
    mp.ntrlon = false;
    mp.ntrlplayClick(nullptr);
    mp.Timer1->setEnabled(false);
}

// What a walk is played with: the program's clock and output, the test's actions, and its
// judgement of each tick of the untouched passes.
struct Stage {
    std::function<void()> tick;                                   // one tick of the program's clock
    std::function<std::vector<std::vector<uint8_t>>()> take;      // the bytes sent since the last take
    std::function<void(const Step &)> fire;                       // does a step's action
    std::function<const char *(int)> name;                        // an action's name
    int lead = 0;         // ticks played before the first step
    std::function<void()> settle;  // the hands leave the controls after the last step (may be unset)
    long passes = 0;      // ticks of the untouched passes after the walk
    std::function<void(WireModel &, long)> hear;  // judges one tick of the untouched passes
};

// A stage's take from the port the program sends to: what it sent since the last take.
inline std::function<std::vector<std::vector<uint8_t>>()> takesent(MemoryBackend *port)
{
    return [port] {
        std::vector<std::vector<uint8_t>> b = port->sentBytes();
        port->clearSent();
        return b;
    };
}

// What a walk's listener heard: every byte sent, and the last tick played.
struct Heard {
    WireModel wire;
    long end = 0;
};

// Plays a walk on the stage: the steps at their ticks, then the untouched passes, with every
// byte sent fed to the model (strike counts start again with the untouched passes). `advance`
// ticks the clock inside an action. QV_WALK_TRACE=1 prints the notes and the actions.
inline Heard play(const std::vector<Step> &w, const Stage &st, std::function<void(int)> *advance = nullptr)
{
    Heard h;
    WireModel &wire = h.wire;
    long &t = h.end;
    const bool trace = std::getenv("QV_WALK_TRACE") != nullptr;
    auto take = [&] {
        for (const auto &b : st.take()) {
            if (trace && b.size() == 3 && (b[0] & 0xE0) == 0x80)
                std::printf("%ld %s ch%d %d\n", t, (b[0] & 0xF0) == 0x90 && b[2] ? "on " : "off", (b[0] & 15) + 1,
                            b[1]);
            wire.feed(b, t);
        }
    };
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++t;
            st.tick();
            take();
        }
    };
    if (advance)
        *advance = ticks;
    take();
    ticks(st.lead);
    for (const Step &s : w) {
        ticks(s.wait);
        if (trace)
            std::printf("%ld -- %s(%d)\n", t, st.name(s.action), s.arg);
        st.fire(s);
        take();
    }
    if (st.settle) {
        st.settle();
        take();
    }
    wire.countfromhere();
    for (long i = 0; i < st.passes; ++i) {
        ticks(1);
        st.hear(wire, t);
    }
    return h;
}

inline std::vector<Step> draw(unsigned seed, int length, const std::vector<Named> &actions)
{
    std::mt19937 rng(seed);
    std::vector<Step> w;
    for (int i = 0; i < length; ++i) {
        Step s;
        s.wait = int(rng() % 14);
        s.action = int(rng() % unsigned(actions.size()));
        s.arg = int(rng() % unsigned(actions[size_t(s.action)].args));
        w.push_back(s);
    }
    return w;
}

inline std::string text(const std::vector<Step> &w, const std::vector<Named> &actions)
{
    std::ostringstream o;
    for (const Step &s : w)
        o << "  +" << s.wait << " " << actions[size_t(s.action)].name << "(" << s.arg << ")\n";
    return o.str();
}

inline std::string text(const Outcome &o)
{
    std::ostringstream s;
    size_t k = 0;
    for (const auto &f : o.faults) {
        if (++k > 8) {
            s << "  ... " << o.faults.size() - 8 << " more\n";
            break;
        }
        s << "  tick " << f.tick << ": " << f.what << "\n";
    }
    return s.str();
}

// A shorter walk for which `fails` still holds (delta reduction over the steps).
inline std::vector<Step> reduce(std::vector<Step> w, const std::function<bool(const std::vector<Step> &)> &fails)
{
    size_t chunks = 2;
    while (w.size() >= 2) {
        const size_t size = (w.size() + chunks - 1) / chunks;
        bool smaller = false;
        for (size_t from = 0; from < w.size(); from += size) {
            std::vector<Step> rest(w.begin(), w.begin() + long(from));
            rest.insert(rest.end(), w.begin() + long(std::min(w.size(), from + size)), w.end());
            if (fails(rest)) {
                w = rest;
                chunks = std::max<size_t>(chunks - 1, 2);
                smaller = true;
                break;
            }
        }
        if (!smaller) {
            if (chunks >= w.size())
                break;
            chunks = std::min(w.size(), chunks * 2);
        }
    }
    return w;
}

// Walks seed `seed`; returns "" when the walk passes, else the report: the faults, the walk,
// and with QV_WALK_REDUCE=1 a shorter walk showing the same kind of fault in the same part
// (`part` maps a channel to its part).
inline std::string walkseed(unsigned seed, int length, const std::vector<Named> &actions,
                            const std::function<Outcome(const std::vector<Step> &)> &run,
                            const std::function<int(int)> &part)
{
    const std::vector<Step> w = draw(seed, length, actions);
    const Outcome o = run(w);
    if (!o.failed())
        return "";
    std::string msg = "seed " + std::to_string(seed) + ":\n" + text(o) + "the walk:\n" + text(w, actions);
    if (const char *r = std::getenv("QV_WALK_REDUCE"); r && *r == '1') {
        const WireModel::Fault f = o.faults.front();
        const std::vector<Step> small = reduce(w, [&](const std::vector<Step> &v) {
            for (const auto &g : run(v).faults)
                if (g.kind == f.kind && part(g.chan) == part(f.chan))
                    return true;
            return false;
        });
        msg += "reduced to:\n" + text(small, actions) + "which gives:\n" + text(run(small));
    }
    return msg;
}

// A walk written out (QV_WALK_LIST="wait action arg; wait action arg; ..."), to play one walk
// again as printed, the actions by their number in the test's list; empty when unset.
inline std::vector<Step> listfromenv()
{
    std::vector<Step> w;
    const char *l = std::getenv("QV_WALK_LIST");
    if (!l)
        return w;
    std::istringstream in(l);
    std::string one;
    while (std::getline(in, one, ';')) {
        std::istringstream f(one);
        Step s{};
        if (f >> s.wait >> s.action >> s.arg)
            w.push_back(s);
    }
    return w;
}

// The seeds of the longer run: QV_WALK_SEEDS=n seeds from QV_WALK_FIRST (1 when unset), but
// those QV_WALK_SKIP lists (comma-separated: walks that meet a fault still open); none without
// QV_WALK_SEEDS.
inline std::vector<unsigned> seedsfromenv()
{
    std::vector<unsigned> v;
    const char *n = std::getenv("QV_WALK_SEEDS");
    if (!n)
        return v;
    const char *first = std::getenv("QV_WALK_FIRST");
    const unsigned from = first ? unsigned(std::atoi(first)) : 1u;
    std::vector<unsigned> skip;
    if (const char *k = std::getenv("QV_WALK_SKIP"))
        for (const char *c = k; *c;) {
            skip.push_back(unsigned(std::strtoul(c, const_cast<char **>(&c), 10)));
            while (*c == ',' || *c == ' ')
                ++c;
            if (*c && (*c < '0' || *c > '9'))
                break;
        }
    for (unsigned s = from; s < from + unsigned(std::atoi(n)); ++s)
        if (std::find(skip.begin(), skip.end(), s) == skip.end())
            v.push_back(s);
    return v;
}

// The longer run beside the fuzz targets: the walk QV_WALK_LIST gives (`list` reports it), else
// the seeds QV_WALK_SEEDS gives (`seed` walks one); false when neither is set.
inline bool longrun(const std::function<void(unsigned)> &seed, const std::function<void(const std::vector<Step> &)> &list)
{
    if (const std::vector<Step> w = listfromenv(); !w.empty()) {
        list(w);
        return true;
    }
    const std::vector<unsigned> seeds = seedsfromenv();
    for (unsigned s : seeds)
        seed(s);
    return !seeds.empty();
}

// The report of one walk: "" when it passes, else its faults and the walk.
inline std::string report(const std::vector<Step> &w, const Outcome &o, const std::vector<Named> &actions)
{
    return o.failed() ? text(o) + "the walk:\n" + text(w, actions) : "";
}

// The longer run as a test: the walk QV_WALK_LIST gives, else the seeds QV_WALK_SEEDS gives
// (`seed` walks one, `run` plays a walk); false when neither is set.
inline bool manyseeds(const std::function<void(unsigned)> &seed, const std::function<Outcome(const std::vector<Step> &)> &run,
                      const std::vector<Named> &actions)
{
    return longrun(seed, [&](const std::vector<Step> &w) {
        const std::string r = report(w, run(w), actions);
        if (!r.empty())
            ADD_FAILURE() << r;
    });
}

}  // namespace walk
