#include "fretboard/FbLinks.h"

#include "arps/Arp.h"
#include "generator/Unit2.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

FbStandIns fbstandin;

namespace fblink {
chanset32 playerChanset() { return midiplayer->chanset; }
chanset32 playerChansUsed() { return midiplayer->chansused; }
// PENDING(player): midiplayer->kb1on
bool kb1on() { return fbstandin.kb1on; }
// PENDING(player): midiplayer->modeSpined
bool modeSpined() { return fbstandin.modeSpined; }
bool time2() { return midiplayer->time2->Checked(); }
// PENDING(player): midiplayer->LpRep->Checked()
bool loopRep() { return fbstandin.LpRep; }
int32_t &loopfromvar() { return midiplayer->loopfromvar; }
int32_t &looptovar() { return midiplayer->looptovar; }
midifpointer gmmf1st() { return midiplayer->gmmf1st; }
// PENDING(player): toreplace, totime, mtimercntbu, replacemidinotez, replacewith, cuthole of
// midiplayer, or of zmidiplayer while p2active.
FbPlayerPick &activePick() { return p2active ? fbstandin.p2 : fbstandin.p1; }
// PENDING(player2): zmidiplayer->fretplaying->Checked() while p2active.
bool activeFretbd() { return p2active ? fbstandin.p2fretplaying : midiplayer->fretplaying->Checked(); }
void activeCop2chan()
{
    if (p2active && zmidiplayer)
        zmidiplayer->Cop2chan();
    else
        midiplayer->Cop2chan();
}
// PENDING(player): Tmidiplayer.changemmf1c replaces the picked note in the playing list.
void changemmf1c() { ++fbstandin.p1.replaces; }
void setGlobmr2set(pcset s) { Generate->globmr2set = s; }

bool kbPnt(TArpBase *w) { return w && w->KBPnt->Checked(); }
}  // namespace fblink
