// What the Main loop step shows while it plays (the step label, the SRT blink, the key and fret
// marks, the chord of each section, the channel labels), and the small section controls: the
// "Lp" section display, its speed, the Kb Lp speed and "Mix...".
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerUnit.h"
#include "player/PlayerOptions.h"

#include "arps/Arp.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerMainReads.h"

#include <algorithm>

// ---- the step's displays

void Tmidiplayer::stepnumber(const MainReads &r)
{
    getv = true;
    ++nnumlps;
    if (r.setmain)
        mtimercntbu = mtimercnt;
    if (!repeatboolacc2 && !repeatsecdancemid && !repeatbooldub && !repeatbooldub2)
        playcnt2->setCaption(std::to_string(mtimercnt));
    // The roll copies the caption rather than mtimercnt, so it matches playcnt2 even in the modes
    // above, where this method does not write the count.
    if (pianoroll->Showing())
        pianoroll->Label1->setCaption(playcnt2->Caption());
    // nnumlps has just been raised, so 0 here means it stood at -1. That step sets
    // firstplaystored; the next one, at 1, clears it together with gooffs, so the flag lasts a
    // single step.
    if (gooffs) {
        if (nnumlps == 0) {
            firstplaystored = true;
        } else {
            gooffs = firstplaystored = false;
        }
    }
}

void Tmidiplayer::displayreset(const MainReads &r)
{
    if (realing && mtimercnt % 20 == 0)
        srtblink(StopStoring, Label3, Label14, labcolor);
    // The fretboard wins when both displays are on. It clears rows 1 to 6, while the keyboard
    // clears just 3 to 6, the rows buildlpsets also reads for it.
    if (r.fretbd) {
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->shown[s] = fretpos[pc]->marked[s] = false;
    } else if (r.keybd && !r.keybd3) {
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
    }
    sectionchord(r);
}

void Tmidiplayer::marknote(midifpointer n, const MainReads &r)
{
    // sectionchord needs Showloop checked and this needs it unchecked, so single notes and section
    // chords do not mix on the display.
    if (!r.setmain || Showloop->Checked())
        return;
    const bool fret = r.fretbd;
    if (!fret && !(r.keybd && !r.keybd3))
        return;
    const int chan = n->midichan;
    // Channel 10 must be in chanset2 like the others and needs chanplay as well.
    if (!chanHas(chanset2, chan) || (!chanplay && chan == 10))
        return;
    // Under selfilter, notes without proll are dropped. keybdovrd lets them through on the
    // keyboard, but the fretboard has no such exception.
    if (selfilter && !n->proll && (fret || !keybdovrd))
        return;
    // A channel outside chanset is still passed on while allvcchan is checked; only the last
    // argument turns false for it.
    markcells(n->midinum, chan, fret, !allvcchan->Checked() || chanHas(chanset, chan));
}

void Tmidiplayer::drawmarks(const MainReads &r)
{
    if (!r.setmain || Showloop->Checked() || !noteson)
        return;
    if (r.fretbd)
        gitgraph();
    else if (r.keybd && !r.keybd3)
        piangraph();
}

void Tmidiplayer::sectionchord(const MainReads &r)
{
    if (!Showloop->Checked() || r.stayAt || !(r.keybd || r.fretbd) || r.keybd3)
        return;
    // The chord changes only on a section boundary: with numinlooplp 121, at 0, 121, 242 and so
    // on. The test for less than 1 comes first because the remainder would otherwise divide by
    // zero.
    if (numinlooplp < 1 || mainsftim % numinlooplp != 0)
        return;
    const int shown = std::clamp<int>(samsp, 1, 32);
    // The section counts from 1 to shown and starts over: with 4 sections it runs 1, 2, 3, 4, 1.
    // It advances before the tests for an empty or unchanged chord, so a section that draws
    // nothing still takes its turn.
    repshowloop = static_cast<uint16_t>(repshowloop >= shown ? 1 : repshowloop + 1);
    const pcset set = lpsetsall[repshowloop];
    if (set == 0 || set == graphset)
        return;
    graphset = set;
    pianoroll->orig = lporig[repshowloop];
    // A section beyond the stored history (at most 20 chords) changes no caption.
    if (Showloop->Caption() == "Lp2" && repshowloop <= std::min<int>(PianoGraph->sthisi, 20))
        PianoGraph->setCaption(PianoGraph->hislistcap[repshowloop]);
    // arpwindow can return null, hence the test in the condition. These windows get lporig2, the
    // notes with their added octaves, while the piano roll above gets the plain lporig.
    for (int i = 1; i <= 6; ++i)
        if (TArpBase *a = arpwindow(i); a->expand->Checked() && !a->playstoresbool)
            a->vcset = lporig2[repshowloop];
    if (r.keybd) {
        PianoGraph->loaddriv(0);
    } else {
        GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
    }
    goshow = false;
}

void Tmidiplayer::channellabel(midifpointer n)
{
    const int chan = n->midichan;
    // The range test protects the clabs lookups below, which use the channel as an index.
    if (!showchns || chan == 10 || chan < 1 || chan > 12)
        return;
    chanchanged = false;
    // A group shows the label of the channel it played last. A slot start (or a song file)
    // hides the labels and leaves the group's last channel as it was: that channel's label
    // comes back with its next note, and the group's other labels, shown since the window
    // opened, give way.
    auto group = [&](int16_t &last, int lo, int hi) {
        // A repeated note of the same channel ends here with chanchanged still false, and no label
        // is touched.
        if (chan == last && clabs[chan]->Visible())
            return;
        for (int c = lo; c <= hi; ++c)
            if (c != chan && clabs[c])
                clabs[c]->setVisible(false);
        clabs[chan]->setVisible(true);
        // This must come before last is overwritten. A label that was merely hidden is shown again
        // without counting as a channel change.
        chanchanged = chan != last;
        last = static_cast<int16_t>(chan);
    };
    // Channel 4 belongs to no group: showing it hides no other label, and no group hides it.
    if (chan == 4)
        clabs[4]->setVisible(true);
    else if (chan >= 5 && chan <= 7)
        group(lastch2, 5, 7);
    else if (chan >= 8)
        group(lastch3, 8, 12);
    else
        group(lastch, 1, 3);
}

// ---- "Lp": the chord of each section

void Tmidiplayer::ShowloopMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    // The pace and the section count are taken on the press, because buildlpsets, run from
    // ShowloopClick, reads both. Under Lp2 the count is the length of the chord history of
    // whichever display is playing; with neither playing, samsp keeps its value.
    numinlooplp = numinloop;
    if (Showloop->Caption() == "Lp2")
        samsp = static_cast<int16_t>(keyplaying->Checked() ? PianoGraph->sthisi
                                     : fretplaying->Checked() ? GuitarGraph->sthisi : samsp);
    else
        samsp = static_cast<int16_t>(samSpin->Value());
}

void Tmidiplayer::ShowloopClick(TObject *)
{
    numinlooplp = numinloop;
    lpspeed->setPosition(0);
    PianoGraph->setCaption("");
    if (!Showloop->Checked()) {
        lpspeed->setVisible(false);
        return;
    }
    lpspeed->setVisible(true);
    // Zero makes the next section boundary in sectionchord show section 1.
    repshowloop = 0;
    buildlpsets();
}

namespace {
void addoctaves(noteset &s, int note)
{
    // Adds the note and two octaves either way, dropping what leaves 0 to 127: 60 gives 36, 48,
    // 60, 72 and 84, while 120 gives 96, 108 and 120.
    for (int d : {0, 12, -12, 24, -24})
        if (note + d >= 0 && note + d <= 127)
            s.add(note + d);
}
}  // namespace

void Tmidiplayer::buildlpsets()
{
    // The full 32 entries are emptied, not just those about to be filled, so that a shorter build
    // leaves no chords from a longer one.
    for (int i = 1; i <= 32; ++i) {
        lpsetsall[i] = 0;
        lporig[i].clear();
        lporig2[i].clear();
    }
    if (Showloop->Caption() == "Lp2") {
        const bool kb = keyplaying->Checked();
        if (!kb && !fretplaying->Checked())
            return;
        const int count = std::min<int>(kb ? PianoGraph->sthisi : GuitarGraph->sthisi, 20);
        for (int i = 1; i <= count; ++i) {
            const pcset set = kb ? PianoGraph->hislist[i] : GuitarGraph->hislist[i];
            lpsetsall[i] = set;
            for (int j = 1; j <= 12; ++j) {
                if (!pcHas(set, j))
                    continue;
                // The chord itself is already stored, so a history entry with no voiced rows still
                // has its pitch set but leaves both note sets empty.
                for (int k = 3; k <= 6; ++k) {
                    const bool voiced = kb ? PianoGraph->hislistint[i][j][k] : GuitarGraph->hislistint[i][j][k];
                    const int note = LayoutForm->plonums[j][k].note;
                    if (!voiced || note == 0)
                        continue;
                    lporig[i].add(note);
                    addoctaves(lporig2[i], note);
                }
            }
        }
        return;
    }
    chanxnum.fill(0);
    accchanxnum.fill(0);
    const int sections = std::clamp<int>(samsp, 0, 32);
    const int len = std::max<int>(1, numinlooplp);
    for (midifpointer p = mainst; p && p->link; p = p->link) {
        if (p->miditime > mainloop || p->midinum <= 20)
            continue;
        // midinote is refreshed before the tests below, so note-offs and channel 10 get it too.
        // When keyrow gives 0 the old value stays, and the later test for 1 to 12 decides on it.
        if (const int row = keyrow(p->midinum); row > 0)
            p->midinote = static_cast<int16_t>(row);
        if (!p->midion || p->midichan == 10 || p->miditime < 0)
            continue;
        // Sections count from 0 here and from 1 in the tables. With len 121, a note at 240 gives 1
        // and goes into entry 2; notes past the last section are skipped.
        const int b = p->miditime / len;
        if (b >= sections || p->midinote < 1 || p->midinote > 12)
            continue;
        pcAdd(lpsetsall[b + 1], p->midinote);
        lporig[b + 1].add(p->midinum);
        addoctaves(lporig2[b + 1], p->midinum);
    }
}

void Tmidiplayer::ShowloopMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        // The display is unchecked before its mode flips, so tables built for one mode are not
        // played under the other caption; it takes a new click to fill them.
        Showloop->setChecked(false);
        Showloop->setCaption(Showloop->Caption() == "Lp2" ? "Lp" : "Lp2");
        lp2bool = Showloop->Caption() == "Lp2";
        return;
    }
    if (!Showloop->Checked())
        return;
    const int n = std::clamp<int>(samsp, 0, 32);
    if (Button == mbLeft) {
        lp2bool = false;
        noteset all;
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k < 2; ++k)
                all.w[k] |= lporig[i].w[k];
        if (!all.empty())
            for (int note = 30; note <= 87; ++note)
                if (all.has(note)) {
                    for (int d : {12, 24})
                        if (note + d <= 127)
                            all.add(note + d);
                    for (int d : {12, 24})
                        if (note - d >= 0)
                            all.add(note - d);
                }
        PianoGraph->allnumsset = all;
        return;
    }
    // Middle: each section takes in the next one; the last takes in the first.
    for (int i = 1; i < n; ++i) {
        // Going upwards, entry i + 1 is still unmerged when it is read, so a section gains just
        // its direct neighbour. lporig2 is left as built.
        lpsetsall[i] = static_cast<pcset>(lpsetsall[i] | lpsetsall[i + 1]);
        for (int k = 0; k < 2; ++k)
            lporig[i].w[k] |= lporig[i + 1].w[k];
    }
    if (n >= 1) {
        // Section 1 has already taken in section 2 by now, so with three sections the last ends up
        // holding the notes of all three. With one section this changes nothing.
        lpsetsall[n] = static_cast<pcset>(lpsetsall[n] | lpsetsall[1]);
        for (int k = 0; k < 2; ++k)
            lporig[n].w[k] |= lporig[1].w[k];
    }
}

void Tmidiplayer::lpspeedChangingEx(TObject *, bool &, int, TUpDownDirection dir)
{
    // Up shortens the section and so speeds the display up. The floor of 2 keeps the remainder in
    // sectionchord valid, and the cap keeps the value within 16 bits. numinloop is untouched, so
    // the next ShowloopClick restores the normal pace.
    if (dir == updUp)
        numinlooplp = static_cast<uint16_t>(std::max(2, numinlooplp - 2));
    else
        numinlooplp = static_cast<uint16_t>(std::min(65535, numinlooplp + 2));
}

void Tmidiplayer::StayUpDChangingEx(TObject *, bool &, int, TUpDownDirection dir)
{
    if (ploptions.useflt && ploptions.useflt->Checked())
        playeroptions::usefltClick(*this);
    // Two reversals can apply: lparpsinvrs swaps the arrows and secdancemid swaps them again. With
    // both on, up raises the section once more.
    const bool f = lparpsinvrs ? dir == updDown : dir == updUp;
    const bool raise = secdancemid ? !f : f;
    secdance = static_cast<int16_t>(raise ? secdance + 1 : secdance - 1);
    // The arrows never take the section below 1; 0 is set elsewhere, as by moveidClick, and the
    // test for more than 0 in StayUpDMouseUp tells the two apart.
    if (secdance < 1)
        secdance = 1;
    if (!PianoGraph->holdacc)
        asecdance = secdance;
}

void Tmidiplayer::StayUpDMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The points outlive a pause of the count (the repeat-for modes hand control back to it
    // with its delay as set), so the delay toggles whenever the pattern has them.
    if (Button == mbRight && repeatkpscnt > 1)
        repcnst = repcnsttmp = static_cast<int16_t>(repcnst == 0 ? 1 : 0);
    if (secdance > 0 && !secdancemid) {
        if (PianoGraph->snapto->Checked()) {
            PianoGraph->tmonlyset.reset();
            PianoGraph->tmonlyset.set(1);
            PianoGraph->tm5onlyset.reset();
        }
        if (!PianoGraph->holdacc)
            asecdance = secdance;
    }
}

void Tmidiplayer::ChansClick(TObject *)
{
    voiceinfo->openfromplayer();
}

void Tmidiplayer::ChansMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        ChansClick(Sender);
}

void Tmidiplayer::bylpClick(TObject *)
{
    // The shift starts afresh from 0: the spin's change moves nothing.
    timesftlast = 0;
    timesftSpin->setValue(0);
    // Unchecking also resets the shift above, but the other boxes change and Cop2chan runs only
    // when bylp has been checked.
    if (!bylp->Checked())
        return;
    for (TCheckBox *b : {Stretch, swing, sto})
        b->setChecked(false);
    Cop2chan();
}
