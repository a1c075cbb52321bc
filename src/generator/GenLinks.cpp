/*
 * Gives the generator's lists access to the players, the keyboard view and the recorder through
 * free functions. Many are one-line reads of a check box or calls of a player routine; those
 * returning a reference let the caller write the player's own field. Player 2's replace state is
 * handed out directly, whereas Player 1's is a refreshed copy with separate functions for writing
 * back. Apart from the replace functions and useflt, which test for what they use, the accessors
 * expect the windows they read to exist.
 */
#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "midi/PartNotes.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "arps/Arp.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"


namespace genlink {
void recordRelease(int note, int chan)
{
    if (!miditextform->recording())
        return;
    rectype row;
    // midion false marks the row as a release; the note and channel are narrowed to bytes for the
    // row.
    row.midinote = 1;
    row.midioct = 1;
    row.midinum = uint8_t(note);
    row.midion = false;
    row.midichan = uint8_t(chan);
    miditextform->appendrow(row);
}
void endDragChord(bool dist, const noteset &sounding, int chan)
{
    TPianoGraph *kb = PianoGraph;
    const auto end = [kb](int note, int c) {
        // A note held by neither record is left out of the recording too, so the recording gets no
        // release without a matching strike.
        if (!PartNotes::releaseby({&kb->chordnotes, &midiplayer->strumnotes}, note, c))
            return;
        recordRelease(note, c);
        kb->distoff[c].remove(note);
    };
    if (!dist) {
        sounding.each([&](int note) { end(note, chan); });
        return;
    }
    for (int c = 1; c <= 16; ++c) {
        // The set is copied because end removes notes from distoff[c] while the walk is under way.
        const noteset was = kb->distoff[c];
        was.each([&](int note) { end(note, c); });
    }
}
bool &swarp1() { return midiplayer->swarp1; }
// An i other than 1 or 2 reads the third flag.
bool tswarp(int i) { return i == 1 ? midiplayer->tswarp1 : i == 2 ? midiplayer->tswarp2 : midiplayer->tswarp3; }
bool sw3() { return ArpForm->swbox(3)->Checked(); }
bool &contstrum() { return midiplayer->contstrum; }
int8_t &strm1() { return midiplayer->strm1; }
int8_t &strm2() { return midiplayer->strm2; }
int16_t &itiontmp() { return midiplayer->itiontmp; }
int32_t &strumseq() { return midiplayer->strumseq; }
bool trigArp1() { return midiplayer->trigArp1->Checked(); }
void setTrigArp1(bool on) { midiplayer->trigArp1->setChecked(on); }
bool dragonly() { return playerlinks(*midiplayer).dragonly->Checked(); }
bool autoUndo() { return midiplayer->replacegroup->KeepVc->Checked(); }
bool expand() { return midiplayer->expand->Checked(); }
bool selectAll() { return midiplayer->replacegroup->Usechans->Checked(); }
bool includeAcc() { return midiplayer->replacegroup->IncludeAcc->Checked(); }
void enableSncrep() { midiplayer->sncrep->setEnabled(true); }
chanset32 &chansetbu() { return midiplayer->replacegroup->chansetbu; }
chanset32 &mixsetbu() { return playerlinks(*midiplayer).mixsetbu; }
void clearChanxnum() { midiplayer->chanxnum.fill(0); }
void Cop2chan() { midiplayer->Cop2chan(); }
// The click handlers called from here receive a null sender.
void undoButClick() { midiplayer->undoButClick(nullptr); }
void finishoffs() { midiplayer->finishoffs(); }
void ShowloopClick() { midiplayer->ShowloopClick(nullptr); }
void inclAcc() { midiplayer->replacegroup->inclAcc(); }
void modego2() { midiplayer->replacegroup->modego2(); }
// Player 1's replace group holds its controls: its copy is refreshed at each call, and what the
// callers write goes back through setLabel7 and clearMidinrep.
ReplaceCtl &replaceCtl(bool player2)
{
    // Both objects outlive the call, so the returned reference stays valid. `none` stands in while
    // Player 2 is absent, and what is written to it reaches no player. `c` is one shared copy: a
    // reference kept by a caller changes with the next call for Player 1.
    static ReplaceCtl none, c;
    if (player2)
        return zmidiplayer ? zmidiplayer->replace : none;
    // Without Player 1's controls the copy is returned as it was last filled.
    if (!midiplayer || !midiplayer->replacegroup)
        return c;
    const TReplaceGroup &g = *midiplayer->replacegroup;
    c.modeSpin = g.modeSpin->Value();
    c.downrepl = g.downrepl->Checked();
    c.arrange = g.arrange->Checked();
    c.modeused = g.modeused;
    for (int i = 1; i <= 16; ++i)
        c.lpsets[i] = g.lpsets[size_t(i)];
    c.Label7 = g.Label22->Caption();
    c.modeSpined = g.modeSpined;
    c.midinrep = g.midinrep;
    c.mcrepup = midiplayer->mcrepup;
    c.mcrepupdn = midiplayer->mcrepupdn;
    return c;
}
void setLabel7(bool player2, const std::string &text)
{
    if (player2) {
        // Player 2's record is written in place; Player 1 needs the label itself set, since a text
        // put into the copy would be lost at the next refresh.
        replaceCtl(true).Label7 = text;
        return;
    }
    if (midiplayer && midiplayer->replacegroup)
        midiplayer->replacegroup->Label22->setCaption(text);
}
void clearMidinrep()
{
    if (midiplayer && midiplayer->replacegroup)
        midiplayer->replacegroup->midinrep = false;
}
void arange(bool player2, pcset s)
{
    // Player 2's "Distribute/Mode" is hidden and never checked: only Player 1 arranges.
    if (!player2)
        midiplayer->replacegroup->arange(s);
}
// The player's "Kb Lp" filter box and "Lp2" are read where the player itself reads them.
bool useflt() { return midiplayer->ploptions.useflt && midiplayer->ploptions.useflt->Checked(); }
bool lpnew() { return onpointlinks::lpnew(*midiplayer); }
bool repclickstay() { return playerlinks(*midiplayer).repclickstay; }
pcset fallbackChord() { return kbonpoint::chan().mmm; }
// Player 1's flag comes from the group and not from replaceCtl, whose copy would swallow the
// caller's write.
bool &modeSpined(bool player2) { return player2 ? replaceCtl(true).modeSpined : midiplayer->replacegroup->modeSpined; }
void modego2(bool player2)
{
    if (player2)
        zmidiplayer->modego2();
    else
        modego2();
}
bool mixAll() { return voiceinfo->none->Checked(); }
// These two return the keyboard's live sets, so a kept reference follows later changes; orig below
// returns a copy.
const noteset &accAllowed() { return PianoGraph->trigtmp22; }
const noteset &trigAllowed() { return PianoGraph->trigtmp2; }
pcset globrepset() { return midiplayer->replacegroup->globrepset; }
// The Grid's chord-tone set as setorig last built it from the keys or frets drawn.
noteset orig() { return pianoroll->orig; }
}  // namespace genlink
