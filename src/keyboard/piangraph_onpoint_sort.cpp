// The keyboard view's channel sorts (Main against Acc, Main against the player's undo
// snapshot) and the repeat divisions of the three repeat counts (OnPoint_sort.cpp).
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "editors/LoopNotes.h"

#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"

namespace {

// Packs the globals, the view's switches and the Player's channel sets for one sort. Without a
// LayoutForm the note table is null, and without a Player the two channel sets keep the defaults
// of SortIn.
onpoint::SortIn sortin(const TPianoGraph &pg, midifpointer second, bool mixtest)
{
    onpoint::SortIn in;
    in.main = mainst;
    in.second = second;
    in.mainloop = mainloop;
    in.selfilter = selfilter;
    in.p2active = p2active;
    in.mixtest = mixtest;
    in.mixbset = pg.mixbset;
    in.syncnotes = pg.syncnotes;
    in.shiftsort = pg.shiftsort;
    in.plonums = LayoutForm ? &LayoutForm->plonums : nullptr;
    in.off = loopnotes::off();
    if (const Tmidiplayer *mp = midiplayer) {
        in.chanset = mp->chanset;
        in.chansused = mp->chansused;
    }
    return in;
}

}  // namespace

namespace kbonpoint {

// Sorts Main against the Acc list with mixtest on. Without a Player the second list is null. The
// results go to the same sortvar, mset and copset that Cop2chansort uses.
void Accchansort(TPianoGraph &pg)
{
    onpoint::channelsort(pg.sortvar, sortin(pg, midiplayer ? midiplayer->mfsustst : nullptr, true), pg.mset,
                         kbonpoint::chan().copset);
}

// The same sort against the Player's snapshot list, with mixtest off.
void Cop2chansort(TPianoGraph &pg)
{
    onpoint::channelsort(pg.sortvar, sortin(pg, midiplayer ? midiplayer->mfcop2st : nullptr, false), pg.mset,
                         kbonpoint::chan().copset);
}

// Hands repeatdivide pointers to the Player's own fields, so results land there directly and
// nothing is copied back. The two functions below do the same for the other counts.
void repdo()
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    onpoint::RepeatFields f;
    f.kps = &mp->repeatkps;
    f.kps2 = &mp->repeatkps2;
    f.cnt = rcunit(*mp).repeatcnt;
    f.ar = &mp->repeatar;
    f.nlyset = &mp->nlyset;
    f.repeatv = &mp->repeatv;
    f.repeatvv = &midiplayer->repeatvv;
    // repeatv2, playpause and repeatbool2 are common to the three divisions; the rest is separate.
    onpoint::repeatdivide(f, mp->repeatv2, playpause, mp->repeatbool2);
}

void repdodub()
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    onpoint::RepeatFields f;
    f.kps = &midiplayer->repeatkpsdub;
    f.kps2 = &midiplayer->repeatkps2dub;
    f.cnt = rcunit(*mp).repeatcntdub;
    f.ar = &mp->repeatardub;
    // The first division keeps this set in the Player, the other two in the repeat count unit.
    f.nlyset = &rcunit(*mp).nlysetdub;
    f.repeatv = &mp->repeatvdub;
    f.repeatvv = &midiplayer->repeatvvdub;
    onpoint::repeatdivide(f, mp->repeatv2, playpause, mp->repeatbool2);
}

void repdodub2()
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    onpoint::RepeatFields f;
    f.kps = &midiplayer->repeatkpsdub2;
    f.kps2 = &midiplayer->repeatkps2dub2;
    f.cnt = rcunit(*mp).repeatcntdub2;
    f.ar = &mp->repeatardub2;
    f.nlyset = &rcunit(*mp).nlysetdub2;
    // Unlike the two divisions above, this one has its repeatv in the repeat count unit too, while
    // repeatvv stays in the Player.
    f.repeatv = &rcunit(*mp).repeatvdub2;
    f.repeatvv = &midiplayer->repeatvvdub2;
    onpoint::repeatdivide(f, mp->repeatv2, playpause, mp->repeatbool2);
}

}  // namespace kbonpoint
