// The keyboard view's octave, mute-time, fall-back chord, "Rec" and Acc-trigger edits: the
// handlers gather the controls and the Player's state and call the edits (OnPoint_channels.cpp).
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "editors/pianorollUnit.h"
#include "generator/Unit2.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace kbonpoint {

// One state object, built on the first call and kept for the rest of the run. The octave capture,
// the selective capture and the fall-back chord read and write it between clicks, and mvonpntClick
// zeroes its fallset1 before arming.
OnPointChanState &chan()
{
    static OnPointChanState s;
    return s;
}

void OctClick(TPianoGraph &pg)
{
    pg.gnnumset.clear();
    pg.resetcnt = 0;
    // While one of the four move modes is on, that mode has already done this setup, so a click
    // here leaves the other boxes alone and goes straight to the capture below.
    if (!pg.mvonpnt->Checked() && !pg.plussoff->Checked() && !pg.tmonpnt->Checked() &&
        !pg.Chnonpnt->Checked()) {
        if (pg.Oct->Checked()) {
            pg.selectpnt->setChecked(false);
            pg.nochange = false;
            pg.Cop2chan();
            pg.vol->setChecked(false);
            pg.NoteLength->setChecked(false);
            hiddenboxes().addpnt->setChecked(false);
            // With Hold on, both trigger boxes checked means both get held, while one alone is not
            // enough and both are cleared. With Hold off this click leaves them as they are,
            // unlike holdrule.
            if (pg.holdlp->Checked()) {
                if (pg.onptchan->Checked() && pg.onptLp->Checked())
                    pg.holdonptchan = pg.holdonptlp = true;
                else {
                    pg.onptchan->setChecked(false);
                    pg.onptLp->setChecked(false);
                }
            }
            muteoctalone(pg);
        } else {
            pg.onpntck = false;
        }
    }
    // Outside the mode test on purpose: the capture also runs when Oct is checked during a move
    // mode.
    if (pg.Oct->Checked() && midiplayer)
        onpoint::octcapture(chan().sustar, pg.chosenlist(), midiplayer->chansused);
}

void OctMouseUp(TPianoGraph &pg, TMouseButton button)
{
    if (button != mbRight || !midiplayer)
        return;
    onpoint::octflip(pg.chosenlist(), midiplayer->chanset);
    pg.newmidioutreset();
}

void muteoctalone(TPianoGraph &pg)
{
    if (!pg.plussoff->Checked() && !pg.Oct->Checked() && !pg.vol->Checked() &&
        !pg.NoteLength->Checked())
        return;
    if (pg.plussoff->Checked() || pg.Oct->Checked())
        pg.FollowOnPoint->setChecked(false);
    // Emptied before the playback test, so a click while stopped leaves no groups from an earlier
    // list.
    pg.mvset.clear();
    const Tmidiplayer *mp = midiplayer;
    if (p2active || !(storeplay || playpause) || !mp || !LayoutForm ||
        (mp->keyplaying && mp->keyplaying->Checked()))
        return;
    onpoint::groupbykeys(pg, pg.chosenlist(), keypos, LayoutForm->plonums,
                         onpoint::editgrouprule(mp->chanset));
}

void SelectiveClick(TPianoGraph &pg, int i)
{
    // Both arrays take the same index, so i must be valid in each. From 2 upwards the capture gets
    // its flag as true.
    pg.Selective[static_cast<size_t>(i)]->setChecked(true);
    pg.tmSelective[static_cast<size_t>(i)]->setChecked(true);
    const bool fromacc = pg.UseAcc->Checked();
    // UseAcc picks the source here, not the list radios. The head is null when Acc is wanted and
    // there is no player.
    midifpointer head = fromacc ? (midiplayer ? midiplayer->mfsustst : nullptr) : mainst;
    onpoint::selectivecapture(chan().sustar, chan().sustaroff, head, i >= 2, fromacc);
}

void mutetimeClick(TPianoGraph &pg)
{
    if (!pg.mutetime->Checked())
        pg.All1->setChecked(true);
}

void fallback(TPianoGraph &pg, bool sec)
{
    // This return leaves falled as it was; the other path clears it at the end.
    if (pg.mbelow)
        return;
    OnPointChanState &c = chan();
    const pcset t = onpoint::fallchord(chordlib, libnum2, graphset, pg.fallowset, c.stmp, sec);
    // A zero result means no chord was found: mmm and stmp keep their values and neither the
    // output nor the generator is touched. A found chord goes into stmp, which is handed back in
    // on the next call.
    if (t) {
        c.mmm = c.stmp = t;
        pg.newmidioutreset();
        if (Generate)
            Generate->N13Cl(Generate);
    }
    pg.falled = false;
}

void fallchannel(TPianoGraph &pg) { fallback(pg, false); }

}  // namespace kbonpoint

void TPianoGraph::fallchannelsec() { kbonpoint::fallback(*this, true); }

void TPianoGraph::storerid(int n)
{
    // Works on Main's list whichever source radio is set.
    if (midiplayer && LayoutForm)
        onpoint::storerid(mainst, midiplayer->chanset, graphset, LayoutForm->plonums, n);
}

void TPianoGraph::addchannop(int note, int ch, bool on)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    // With "Acc2" chosen the note goes into the Acc2 list.
    midifpointer head = chosenlist();
    // Acc is marked as started, and loop entry 17 takes the current loop count, before the note is
    // added.
    if (setacc->Checked() && (storeplay || playpause)) {
        mp->msustinit = true;
        mp->loopnums[17] = mainloop;
    }
    onpoint::RecIn in;
    in.running = storeplay || playpause;
    in.playpause = playpause;
    in.repeatbool = mp->repeatbool;
    in.time2 = mp->time2 && mp->time2->Checked();
    in.snapto = KbLpSnapto->Checked();
    in.stayslice = mp->stayslice;
    in.secdancemid = mp->secdancemid;
    in.labcnt = mp->labcnt;
    in.mtimercnt = mp->mtimercnt;
    in.ttmp2 = mp->ttmp2;
    // A missing control gets a neutral value: 0 to add, 1 for samSpin, 0 for the loop.
    in.taddspin = mp->taddspin ? mp->taddspin->Value() : 0;
    in.samSpin = mp->samSpin ? mp->samSpin->Value() : 1;
    in.atloop = mp->atloopSpin ? mp->atloopSpin->Value() : 0;
    in.numinloop = mp->numinloop;
    in.mainloop = mainloop;
    in.moct = moct;
    in.vollast = mp->vollast;
    // The first checked radio wins: SR gives 0, Style2 gives 2, and none checked gives -1.
    in.style = SR->Checked() ? 0 : Style1->Checked() ? 1 : Style2->Checked() ? 2
             : Style3->Checked() ? 3 : -1;
    in.posbar = posbar;
    in.posbeat = posbeat;
    in.postick = postick;
    in.tmonlyset = &tmonlyset;
    // Takes the place of gfromvar when there is no piano roll, so the call still has a variable to
    // work with.
    int32_t keep = 0;
    onpoint::addchannop(kbonpoint::chan().lgnumall, head, in, note, ch, on,
                        pianoroll ? pianoroll->gfromvar : keep);
}
