// The keyboard triggers' shared routines applied to one trigger's own fields, for the player's
// steps (Main loop, Acc loops, section changes, MIDI input).
#include "keyboard/piangraph.h"

#include "player/PlayerUnit.h"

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
