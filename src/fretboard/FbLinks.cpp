/*
 * Forwards fretboard requests to the player, generator and arpeggiator objects and keeps no state
 * of its own. The plain player accessors go to midiplayer, while those named active choose between
 * midiplayer and zmidiplayer by p2active.
 */
#include "fretboard/FbLinks.h"

#include "arps/Arp.h"
#include "generator/Unit2.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace fblink {
chanset32 playerChanset() { return midiplayer->chanset; }
chanset32 playerChansUsed() { return midiplayer->chansused; }
bool modeSpined() { return midiplayer->replacegroup->modeSpined; }
bool time2() { return midiplayer->time2->Checked(); }
bool loopRep() { return harmopts::loopRep(*midiplayer); }
int32_t &loopfromvar() { return midiplayer->loopfromvar; }
int32_t &looptovar() { return midiplayer->looptovar; }
midifpointer gmmf1st() { return midiplayer->gmmf1st; }
// Player 2 counts only while its object exists, otherwise Player 1's pick is returned. The result
// is a reference, so writes land in the player's own fields.
FbPlayerPick &activePick() { return p2active && zmidiplayer ? zmidiplayer->pick : midiplayer->replacegroup->pick; }
int32_t activeTimerBu() { return p2active && zmidiplayer ? zmidiplayer->mtimercntbu : midiplayer->mtimercntbu; }
bool activeFretbd() { return (p2active ? zmidiplayer->fretplaying : midiplayer->fretplaying)->Checked(); }
void activeCop2chan()
{
    if (p2active && zmidiplayer)
        zmidiplayer->Cop2chan();
    else
        midiplayer->Cop2chan();
}
void changemmf1c() { midiplayer->replacegroup->changemmf1c(); }
void setGlobmr2set(pcset s) { Generate->globmr2set = s; }

// A null window reads as unchecked.
bool kbPnt(TArpBase *w) { return w && w->KBPnt->Checked(); }
}  // namespace fblink
