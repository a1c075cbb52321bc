#include "fretboard/FbLinks.h"

#include "arps/Arp.h"
#include "player/PlayerUnit.h"

FbStandIns fbstandin;

namespace fblink {
// PENDING(player): midiplayer->chanset
chanset32 playerChanset() { return fbstandin.chanset; }
// PENDING(player): midiplayer->chansused
chanset32 playerChansUsed() { return fbstandin.chansused; }
// PENDING(player): midiplayer->kb1on
bool kb1on() { return fbstandin.kb1on; }
// PENDING(player): midiplayer->modeSpined
bool modeSpined() { return fbstandin.modeSpined; }
// PENDING(player): midiplayer->time2->Checked()
bool time2() { return fbstandin.time2; }
// PENDING(player): midiplayer->LpRep->Checked()
bool loopRep() { return fbstandin.LpRep; }
// PENDING(player): midiplayer->loopfromvar
int32_t &loopfromvar() { return fbstandin.loopfromvar; }
// PENDING(player): midiplayer->looptovar
int32_t &looptovar() { return fbstandin.looptovar; }
// PENDING(player): midiplayer->gmmf1st
midifpointer gmmf1st() { return fbstandin.gmmf1st; }
// PENDING(player): toreplace, totime, mtimercntbu, replacemidinotez, replacewith, cuthole of
// midiplayer, or of zmidiplayer while p2active.
FbPlayerPick &activePick() { return p2active ? fbstandin.p2 : fbstandin.p1; }
// PENDING(player2): zmidiplayer->fretplaying->Checked() while p2active.
bool activeFretbd() { return p2active ? fbstandin.p2fretplaying : midiplayer->fretplaying->Checked(); }
// PENDING(player): Tmidiplayer.Cop2chan (or Tzmidiplayer.Cop2chan while p2active) takes the undo snapshot.
void activeCop2chan() { ++activePick().undoSnapshots; }
// PENDING(player): Tmidiplayer.changemmf1c replaces the picked note in the playing list.
void changemmf1c() { ++fbstandin.p1.replaces; }
// PENDING(generator): Generate->globmr2set := s
void setGlobmr2set(pcset s) { fbstandin.globmr2set = s; }

bool kbPnt(TArpBase *w) { return w && w->KBPnt->Checked(); }

// PENDING(player): midiplayer->arpseqtim; the tick count steps alike, once per clock step.
uint32_t arpseqtim() { return midiplayer->tickcount; }
}  // namespace fblink
