#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/OnPointControls.h"

#include "fretboard/FbLinks.h"
#include "generator/GenFit.h"
#include "arps/Arp.h"
#include "player/PlayerLinks.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

GenStandIns genstandin;

namespace genlink {
void recordRelease(int note, int chan)
{
    if (!miditextform->recording())
        return;
    rectype row;
    row.midinote = 1;
    row.midioct = 1;
    row.midinum = uint8_t(note);
    row.miditime = miditextform->timercnt;
    row.midii = uint16_t(posbar);
    row.midij = uint16_t(posbeat);
    row.midik = uint16_t(postick);
    row.midion = false;
    row.midichan = uint8_t(chan);
    miditextform->appendrow(row);
}
bool &swarp1() { return midiplayer->swarp1; }
bool tswarp(int i) { return i == 1 ? midiplayer->tswarp1 : i == 2 ? midiplayer->tswarp2 : midiplayer->tswarp3; }
bool sw3() { return ArpForm->swbox(3)->Checked(); }
// PENDING(player): Tmidiplayer.arponn
bool &arponn() { return genstandin.arponn; }
// PENDING(player): Tmidiplayer.recing
bool &recing() { return genstandin.recing; }
bool &contstrum() { return midiplayer->contstrum; }
int8_t &strm1() { return midiplayer->strm1; }
int8_t &strm2() { return midiplayer->strm2; }
int16_t &itiontmp() { return midiplayer->itiontmp; }
int32_t &strumseq() { return midiplayer->strumseq; }
bool trigArp1() { return midiplayer->trigArp1->Checked(); }
void setTrigArp1(bool on) { midiplayer->trigArp1->setChecked(on); }
// PENDING(player): midiplayer->dragonly, KeepVc ("Auto Undo"), Usechans, IncludeAcc
bool dragonly() { return genstandin.dragonly; }
bool autoUndo() { return genstandin.autoUndo; }
bool expand() { return midiplayer->expand->Checked(); }
bool selectAll() { return genstandin.Usechans; }
bool includeAcc() { return genstandin.IncludeAcc; }
void enableSncrep() { midiplayer->sncrep->setEnabled(true); }
// PENDING(player): Tmidiplayer.chansetbu, mixsetbu
chanset32 &chansetbu() { return genstandin.chansetbu; }
chanset32 &mixsetbu() { return genstandin.mixsetbu; }
void clearChanxnum() { midiplayer->chanxnum.fill(0); }
void Cop2chan() { midiplayer->Cop2chan(); }
void undoButClick() { midiplayer->undoButClick(nullptr); }
void finishoffs() { midiplayer->finishoffs(); }
void ShowloopClick() { midiplayer->ShowloopClick(nullptr); }
// PENDING(player): Tmidiplayer.inclAcc (the Acc loop follows the replaced chord)
void inclAcc() { genstandin.calls.push_back("inclAcc"); }
// PENDING(player): Tmidiplayer.modego2 (the pending mode step of the loop)
void modego2() { genstandin.calls.push_back("modego2"); }
// PENDING(player): Tmidiplayer/Tzmidiplayer modeSpin, downrepl, arrange, modeused, lpsets, Label7, midinrep (Player 2: modespined, mcrepup, mcrepupdn)
ReplaceCtl &replaceCtl(bool player2) { return player2 ? genstandin.rep2 : genstandin.rep1; }
// PENDING(player): Tmidiplayer.arange / Tzmidiplayer.arange distribute the loop over the set
void arange(bool player2, pcset s)
{
    replaceCtl(player2).aranged.push_back(s);
    genstandin.calls.push_back(player2 ? "arange2" : "arange");
}
// The player's "Kb Lp" filter box and "Lp2" are read where the player itself reads them.
// PENDING(player): midiplayer->useflt->Checked() and lpnew->Checked() once the boxes exist.
bool useflt() { return plstandin.useflt; }
bool lpnew() { return plstandin.lpnew; }
// PENDING(player): midiplayer->repclickstay
bool repclickstay() { return genstandin.repclickstay; }
pcset fallbackChord() { return kbonpoint::chan().mmm; }
bool &modeSpined(bool player2) { return player2 ? genstandin.rep2.modeSpined : fbstandin.modeSpined; }
void modego2(bool player2)
{
    if (player2)
        zmidiplayer->modego2();
    else
        modego2();
}
bool mixAll() { return voiceinfo->none->Checked(); }
// PENDING(keyboard): TPianoGraph.trigtmp22, the Acc pattern's allowed notes as its marked keys give them
const noteset &accAllowed() { return genstandin.trigtmp22; }
// PENDING(keyboard): TPianoGraph.trigtmp2, the Trig pattern's allowed notes as its marked keys give them
const noteset &trigAllowed() { return genstandin.trigtmp2; }
// PENDING(player): Tmidiplayer.globrepset, the classes of the chord the loop was last replaced with
pcset globrepset() { return genstandin.globrepset; }
// PENDING(player): Tmidiplayer.orig as setorig builds it from the keys drawn; until then the
// chord's classes over the whole range.
noteset orig() { return genfit::chordTones(graphset); }
}  // namespace genlink
