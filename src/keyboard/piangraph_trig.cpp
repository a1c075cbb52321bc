// The keyboard triggers' shared routines applied to one trigger's own fields, for the player's
// steps (Main loop, Acc loops, section changes, MIDI input).
#include "keyboard/piangraph.h"

#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>
#include <initializer_list>

using namespace kbtrig;

TrigFields &TPianoGraph::trigrec(Kind k)
{
    switch (k) {
    case Acc: return trA;
    case Lp: return trL;
    case Lp2: return trL2;
    default: return trT;
    }
}

walkstate TPianoGraph::trigwalker(Kind k, int chan)
{
    Tmidiplayer *m = midiplayer;
    TrigFields &own = trigrec(k);
    // The second Lp voice walks its own pattern and map with the first voice's settings.
    TrigFields &set = k == Lp2 ? trL : own;
    if (k == Acc) {
        uint8_t &slot = chan >= 1 && chan <= 16 ? chnopt[chan] : own.pat[own.fi];
        return walkstate{slot, own.num, own.lastnum, m->qtrigone, own.x, own.xo, set.r, set.rint,
                         set.allowed, walkbound(k),
                         skipstate{m->xtskipsw2, m->xtskipgo2, m->xtskip2, m->xtgrtr2}};
    }
    if (own.fi < 1 || own.fi > 12)
        own.fi = 1;
    if (k == Trig)
        return walkstate{own.pat[own.fi], own.num, own.lastnum, m->trigone, own.x, own.xo, set.r,
                         set.rint, set.allowed, walkbound(k),
                         skipstate{m->xtskipsw, m->xtskipgo, m->xtskip, m->xtgrtr}};
    return walkstate{own.pat[own.fi], own.num, own.lastnum, m->trigonelp, own.x, own.xo, set.r,
                     set.rint, set.allowed, walkbound(k),
                     skipstate{m->xtskipsw3, m->xtskipgo3, m->xtskip3, m->xtgrtr3}};
}

bool TPianoGraph::trigslotstep(Kind k)
{
    TrigFields &t = trigrec(k);
    TrigFields &set = k == Lp2 ? trL : t;
    if (!set.gotnotes || (set.rept && t.reptcnt > 0))
        return false;
    return slotstep(t.pat, t.fi);
}

uint8_t TPianoGraph::trigwalk(Kind k, int chan) { return walk(trigwalker(k, chan)); }

uint8_t TPianoGraph::trigexactstep(Kind k, int firingnote, int chan)
{
    TrigFields &t = trigrec(k);
    if (t.fi < 1 || t.fi > 12)
        t.fi = 1;
    uint8_t &slot = k == Acc && chan >= 1 && chan <= 16 ? chnopt[chan] : t.pat[t.fi];
    return exactstep(slot, firingnote, t.moct, t.inexactset, t.r, t.x, t.xo);
}

int TPianoGraph::trigeqterm(Kind k, long c)
{
    const Tmidiplayer *m = midiplayer;
    if (k == Trig)
        return eqterm(m->swgb, c, remain);
    if (k == Acc)
        return eqterm(m->swgb2, c, remain2);
    return 0;
}

bool TPianoGraph::trigsyncop(Kind k, long c)
{
    const Tmidiplayer *m = midiplayer;
    if (k == Trig)
        return syncop(c, m->trg, trigslow, trigslowt, m->swg, trigslowrem, trigslowset);
    if (k == Acc)
        return syncop(c, m->trg2, trigslowacc, trigslowacct, m->swg2, trigslowremacc,
                      trigslowsetacc);
    return syncop(c, 0, trigslowlp, 0, 0, trigslowremlp, trigslowsetlp);
}

bool TPianoGraph::trigstgate(Kind k)
{
    // Acc and Acc Pulse walk their own second map with the Acc r.
    if (k == Acc)
        return stgate(qaccconst, lnqxt, lnqxo);
    return stgate(accconst, lnxt, lnxo);
}

bool TPianoGraph::trigrepeat(Kind k)
{
    TrigFields &t = trigrec(k);
    const TrigFields &set = k == Lp2 ? trL : t;
    return repeatfire(set.rept, t.reptcnt, set.reptvar, set.reptconst);
}

void TPianoGraph::trigrepeatnew(Kind k)
{
    TrigFields &t = trigrec(k);
    repeatnew((k == Lp2 ? trL : t).rept, t.reptcnt);
}

bool &TPianoGraph::trigskippending(Kind k)
{
    Tmidiplayer *m = midiplayer;
    if (k == Acc)
        return m->xtskip2;
    if (k == Lp || k == Lp2)
        return m->xtskip3;
    return m->xtskip;
}

namespace {
// Releases `note` on each of `chans` the record holds it on (a channel once), with its
// recording row; the trigger then holds no last note.
void endlast(PartNotes &part, int16_t &note, std::initializer_list<int> chans)
{
    chanset32 done = 0;
    for (int c : chans) {
        if (!PartNotes::valid(c, note) || chanHas(done, c) || !part.holds(note, c))
            continue;
        done |= chanset32{1} << c;
        part.release(note, c);
        recordrow(0, 0, 0, note, false, c);
    }
    note = 0;
}

// Ends each held note whose release waits in queue q (the Acc loop's share of the Acc queue
// too: its releases go with the queue), then empties q.
void endqueue(Tmidiplayer &m, offqueue<90> &q)
{
    for (int i = 1; i <= 90; ++i) {
        const int v = q[i];
        if (v <= 0)
            break;
        const int chan = v / 1000, note = v % 1000;
        if (m.trignotes.holds(note, chan) || (&q == &m.accofs && m.accnotes.holds(note, chan))) {
            m.recordqueueoff(chan, note);
            m.queuedoff(&q, chan, note);
        }
    }
    q = {};
}
}  // namespace

void TPianoGraph::playedtrigend()
{
    Tmidiplayer *m = midiplayer;
    if (!m || uselength)
        return;
    for (int16_t *last : {&m->lasttrignum, &m->pulsetrignum})
        endlast(m->trignotes, *last, {lasttrigchan, chanonlyplus ? pianochan : lasttrigchan});
}

void TPianoGraph::trigqueueend(bool lp)
{
    if (midiplayer)
        endqueue(*midiplayer, lp ? midiplayer->lpofs : midiplayer->accofs);
}

void TPianoGraph::trigend(Kind k)
{
    Tmidiplayer *m = midiplayer;
    if (!m)
        return;
    PartNotes &part = m->trignotes;
    switch (k) {
    case Trig:
        // On-Point Trig, the Trig on played notes, its pulse form and Chan Pulse's Trig note.
        for (int16_t *last : {&m->xlasttrignum, &m->lasttrignum, &m->pulsetrignum, &m->chanpulsenum})
            endlast(part, *last, {lasttrigchan, holdchn, pianochan});
        // Its queued releases are sent only while it is on.
        if (uselength) {
            endqueue(*m, m->trigofs);
            endqueue(*m, m->accofs);
        }
        break;
    case Acc: {
        // The Acc step's own fire, which neither releases nor queues what it strikes, is shut
        // while its channel's note is the one sent last: the note ends, but stays the one sent
        // last, or that fire would strike it again with nothing left to end it.
        int16_t last = m->lastaccnum;
        endlast(part, last, {qlasttrigchan, accholdchn, pianochan});
        break;
    }
    case Lp:
    case Lp2: {
        int16_t &last = k == Lp ? m->lastlpnum : m->lastlpnum2;
        if (last > 30) {
            int16_t note = static_cast<int16_t>(std::clamp(last + moctlp, 0, 127));
            endlast(part, note, {holdchnlp, holdchnlp2, pianochan, m->mainlpchn});
        }
        last = 0;
        // Chord mode strikes the pattern's notes themselves.
        for (const pattern *pat : {&onptloop, &onptloophold})
            for (int i = 1; i <= 12; ++i) {
                int16_t note = (*pat)[i];
                if (note > EMPTY)
                    endlast(part, note, {holdchnlp});
            }
        trigqueueend(true);
        break;
    }
    }
}
