#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"

#include "generator/GenFit.h"
#include "player/PlayerUnit.h"

GenStandIns genstandin;

namespace genlink {
// PENDING(player): Tmidiplayer.swarp1 (the "Arp1" switching mode)
bool &swarp1() { return genstandin.swarp1; }
// PENDING(player): Tmidiplayer.tswarp1..tswarp3 (the alternates' switching modes)
bool tswarp(int i) { return i == 1 ? genstandin.tswarp1 : i == 2 ? genstandin.tswarp2 : genstandin.tswarp3; }
// PENDING(arps): ArpForm->sw3->Checked()
bool sw3() { return genstandin.sw3; }
// PENDING(player): Tmidiplayer.arponn
bool &arponn() { return genstandin.arponn; }
// PENDING(player): Tmidiplayer.recing
bool &recing() { return genstandin.recing; }
// PENDING(player): Tmidiplayer.contstrum
bool &contstrum() { return genstandin.contstrum; }
// PENDING(player): Tmidiplayer.strm1, strm2, itiontmp, strumseq
int8_t &strm1() { return genstandin.strm1; }
int8_t &strm2() { return genstandin.strm2; }
int16_t &itiontmp() { return genstandin.itiontmp; }
int32_t &strumseq() { return genstandin.strumseq; }
// PENDING(player): midiplayer->trigArp1->Checked() / setChecked (runs its click handler)
bool trigArp1() { return genstandin.trigArp1; }
void setTrigArp1(bool on) { genstandin.trigArp1 = on; }
// PENDING(player): midiplayer->dragonly, KeepVc ("Auto Undo"), Usechans, IncludeAcc
bool dragonly() { return genstandin.dragonly; }
bool autoUndo() { return genstandin.autoUndo; }
bool expand() { return midiplayer->expand->Checked(); }
bool selectAll() { return genstandin.Usechans; }
bool includeAcc() { return genstandin.IncludeAcc; }
// PENDING(player): midiplayer->sncrep->setEnabled(true)
void enableSncrep() { genstandin.sncrepEnabled = true; }
// PENDING(player): Tmidiplayer.chansetbu, mixsetbu, chanxnum
chanset32 &chansetbu() { return genstandin.chansetbu; }
chanset32 &mixsetbu() { return genstandin.mixsetbu; }
void clearChanxnum() { genstandin.chanxnum = {}; }
void Cop2chan() { midiplayer->Cop2chan(); }
void undoButClick() { midiplayer->undoButClick(nullptr); }
// PENDING(player): Tmidiplayer.finishoffs (store slots: end the notes still sounding)
void finishoffs() { genstandin.calls.push_back("finishoffs"); }
// PENDING(player): Tmidiplayer.ShowloopClick (the section display)
void ShowloopClick() { genstandin.calls.push_back("ShowloopClick"); }
// PENDING(player): Tmidiplayer.inclAcc (the Acc loop follows the replaced chord)
void inclAcc() { genstandin.calls.push_back("inclAcc"); }
// PENDING(player): Tmidiplayer.modego2 (the pending mode step of the loop)
void modego2() { genstandin.calls.push_back("modego2"); }
// PENDING(player): TGenerate.AllChannels1Click with the player's channel replace (the chord into the selected channels of the loop)
void AllChannels1Click() { genstandin.calls.push_back("AllChannels1Click"); }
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
