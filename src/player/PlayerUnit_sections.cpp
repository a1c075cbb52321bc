// Sections of the Main loop: the chooser, the length codes, the "End" trim, the boundary shifter,
// "Stay At/Slice" with the slice order, and the section labels L1..L32.
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerUnit.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include "editors/Slicers.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"

#include <algorithm>

namespace {
// Colour of a label whose section is in the slice order; slicetoggle sets it on insertion and goes
// back to labcolor on removal.
constexpr TColor kMember = clGreen;

// Bold and underline together mark a selected section label. Italic alone only marks the section
// being played, so both styles are tested. The mark lives in the font itself: code that resets a
// label's style also deselects it.
bool bolded(const TLabel *l)
{
    const TFontStyles s = l->Font().Style();
    return s.has(fsBold) && s.has(fsUnderline);
}

// The keyboard view's list radio: 0 Main, 1 Acc, 2 Acc2.
int listradio()
{
    // Acc is tested first, so it wins should both boxes be checked.
    if (PianoGraph->setacc->Checked())
        return 1;
    if (PianoGraph->setacc2->Checked())
        return 2;
    return 0;
}
}  // namespace

// Length in steps of a section under a length code; code 0 and unknown codes give the whole
// section. Codes 4 and 5 divide before they multiply, so the remainder is lost first: with
// numinloop 50, code 4 gives 2 * 16 = 32 and code 5 gives 3 * 12 = 36.
int32_t Tmidiplayer::sectionlength(int numinloop, int code)
{
    switch (code) {
    case 1: return numinloop / 2;
    case 2: return numinloop / 3;
    case 3: return numinloop / 4;
    case 4: return 2 * (numinloop / 3);
    case 5: return 3 * (numinloop / 4);
    default: return numinloop;
    }
}

// k counts from 1, so the start is k - 1 whole sections. With numinloop 48, k 3 and code 1 the end
// is 96 + 24 = 120.
int32_t Tmidiplayer::sectionend(int numinloop, int k, int code)
{
    return int32_t(numinloop) * (k - 1) + sectionlength(numinloop, code);
}

// Bit n of stayset stands for section n, and bit 0 for the silent slice. The range test comes
// first because a shift by a negative count or by the full width is undefined; a number without a
// bit counts as no member.
bool Tmidiplayer::slicemember(int n) const { return n >= 0 && n <= 31 && ((stayset >> n) & 1u); }

// Gives the clicked length code to one section. The section of a running repeat comes first, then
// the label selected by middle click, and last the chooser's value.
void Tmidiplayer::lengthClick(int code)
{
    int k;
    if (repeatbool)
        k = repslicenum;
    else if (labselnum > 0)
        k = labselnum;
    else
        k = atloopSpin->Value();
    // Only a member of the slicing takes a code, and only sections 1..16 have one.
    if (!slicemember(k) || k < 1 || k > 16)
        return;
    // slicewalk reads the code when it next reaches this section, so a slice already playing keeps
    // the bounds it was given.
    stayln[k] = static_cast<uint8_t>(code);
    for (int i = 0; i <= 5; ++i)
        lengths[i]->Font().setColor(i == code ? clLime : labcolor);
}

// Reacts to the user and to code alike: slicewalk, StayAtLpClick, StayAtLpMouseUp and
// labelwhileplaying set the spin and count on this handler to move the bounds, the labels and
// lspin with it.
void Tmidiplayer::atloopSpinChange(TObject *)
{
    // Static because setValue below enters this handler again before the outer call has returned;
    // the inner call must leave at once.
    static bool refusing = false;  // the spin going back to the section that plays
    if (refusing)
        return;
    int k = atloopSpin->Value();
    if (k < 0) {
        atloopSpin->setValue(0);
        return;  // the change event of the new value does the rest
    }
    if (k > samSpin->Value()) {
        // Refused: there is no such section. The spin shows the section that still plays.
        refusing = true;
        // lspin still holds the last accepted value, as it is written only after this test.
        atloopSpin->setValue(lspin);
        refusing = false;
        return;
    }
    if (replacegroup && !listspin->Checked()) {
        // Back to no transposition; with chglb clear the selector's change moves no note.
        chglb = false;
        replacegroup->TransSpin->setValue(0);
        translast = 0;
        chglb = true;
    }
    // Recorded before the p2active return, so a later refusal goes back to this section even when
    // the rest was skipped.
    firstmv = nfirstmv = true;
    lspin = static_cast<int16_t>(k);
    if (p2active)
        return;
    if (k > 0) {
        // While slicing, slicewalk sets the bounds itself right after it has moved this spin, with
        // the shift, the snap and the length code in them, so they are left alone here.
        if (!stayslice) {
            selfilter = false;
            if (stayshift)
                stayshift->setPosition(0);
            lftv = 0;
            // lftv is 0 at this point, so section 3 of 48 steps runs from 96 to 144.
            loopfromvar = int32_t(numinloop) * (k - 1) + lftv;
            looptovar = int32_t(numinloop) * k + lftv;
        }
        pianoroll->lastltmp = static_cast<int16_t>(k - 1);
        if (pianoroll->Showing() && pianoroll->StayAtLp->Checked() && pianoroll->RadioGroup1->ItemIndex() != 0) {
            pianoroll->gfromvar = int32_t(numinloop) * (k - 1);
            pianoroll->gtovar = int32_t(numinloop) * k;
        }
        if (keyplaying->Checked() || fretplaying->Checked())
            Showloop->setVisible(true);
        loopLabe->Font().setColor(clLime);
        if (TCheckBox *t = PianoGraph->toloopnum) {
            t->setChecked(false);
            t->setEnabled(false);
            t->setVisible(false);
        }
        // A jump can leave the note-offs of sounding notes outside the new bounds, so those notes
        // are ended here. While slicing, the step that ends a slice takes care of this.
        if (!stayslice) {
            PianoGraph->patloop->setChecked(true);
            finishoffs();
        }
        if (StayAtLp->Checked()) {
            // Plain holding shows one label, so the old one is hidden before lastl changes. While
            // slicing the labels stay visible, and only style and colour tell which section plays.
            if (!stayslice) {
                llabs[lastl]->setVisible(false);
                lastl = static_cast<uint16_t>(k);
                llabs[lastl]->setVisible(true);
            } else {
                TLabel *old = llabs[lastl];
                old->Font().setColor(labcolor);
                // The old label loses its italic but keeps bold and underline if it was selected.
                old->Font().setStyle(bolded(old) ? TFontStyles{fsBold, fsUnderline} : TFontStyles{});
                lastl = static_cast<uint16_t>(k);
                TLabel *now = llabs[lastl];
                // labselnum is the label selected by middle click; it keeps its selection mark and
                // gains the italic of the playing section.
                now->Font().setStyle(k == labselnum ? TFontStyles{fsBold, fsItalic, fsUnderline}
                                                    : TFontStyles{fsItalic});
                now->Font().setColor(clLime);
                now->setVisible(true);
                labcnt = mtimercnt;
                // Sections above 16 have no length code and show as whole, code 0.
                const int code = k <= 16 ? stayln[k] : 0;
                for (int i = 0; i <= 5; ++i)
                    lengths[i]->Font().setColor(i == code ? clLime : labcolor);
            }
            if (pianoroll->Showing() && !pianoroll->StayAtLp->Checked())
                pianoroll->Label2->setCaption(std::to_string(lastl));
        }
    } else {
        // Section 0 means no section: the hold is released and the bounds go back to the whole
        // loop.
        StayAtLp->setChecked(false);
        loopfromvar = 0;
        looptovar = mainloop;
        PianoGraph->patloop->setChecked(false);
        loopLabe->Font().setColor(labcolor);
    }
}

void Tmidiplayer::trimreset()
{
    // Back to 0 without trimming anything: the spin's change is no user's trim.
    trimming = true;
    startSpin->setValue(0);
    trimming = false;
    // startSpinChange returned early under the flag and did not record the value. Without this
    // line the next trim would take its direction from the old one.
    laststartspin = 0;
    // The caption is also a mode: startSpinChange trims the loop end only while it reads "End".
    Label11->setCaption("End");
    Label11->Font().setStyle(TFontStyles{});
}

// Clears the label selection and the slicing together. stayset, stayar, lpindex and curlp describe
// one order; a bit left in stayset would make the next click on that label remove a slice that
// stayar no longer holds.
void Tmidiplayer::sectionsreset()
{
    SelectFiltered->setChecked(false);
    // Tested before cycleslice is cleared below, since only the cycling modes change the caption.
    if (cycleslice)
        StayAtLp->setCaption("Stay At/Slice");
    cycleslice = false;
    labselnum = lastsel = labssel = 0;
    lastselset.reset();
    stayset = 0;
    stayar.fill(0);
    stayln.fill(0);
    lpindex = 0;
    curlp = 0;
    // Stop silences the port: the slicers' note lengths hold nothing more.
    sliceofs.fill(0);
    slice1ofs.fill(0);
}

void Tmidiplayer::startSpinChange(TObject *)
{
    const int v = startSpin->Value();
    if (trimming)
        return;
    // Under any other caption the spin belongs to the repeat unit, which gets the value itself and
    // not a direction.
    if (Label11->Caption() != "End") {
        rcunit(*this).rctrimspin(v);
        laststartspin = v;
        return;
    }
    // Only the direction counts: a change from 3 to 7 lengthens the loop by one step, as 3 to 4
    // does.
    const int d = v < laststartspin ? -1 : 1;
    const int radio = listradio();
    // A trim that would take the loop below 1 is refused: nothing changes.
    const bool refuse = d < 0 && ((radio == 0 && storeplay && mainloop <= 1) ||
                                  (radio == 1 && loopnums[17] <= 1) || (radio == 2 && acc2loop <= 1));
    if (!refuse) {
        // With a section held, its end and the Grid's bounds move along with the loop end.
        if (!stayslice && atloopSpin->Value() > 0 && v != 0) {
            looptovar += d;
            pianoroll->gtovar += d;
            pianoroll->gtovarls += d;
        }
        if (radio == 0) {
            if (storeplay) {
                mainloop += d;
                if (buttnon >= 1 && buttnon <= 80)
                    loopnums[buttnon] = mainloop;
                // The section length follows the new loop length: 191 steps with a divisor of 4
                // give 47. The lower limit of 1 keeps a very short loop from giving sections of no
                // length.
                numinloop = static_cast<uint16_t>(std::max(1, mainloop / sectionsdiv()));
                // mainloop is already shortened, so mainloop + 1 is the step just cut off.
                // Note-offs there would no longer be reached and are moved: going from 0 to -1
                // with a loop of 192 leaves 191, and the note-offs at 192 go to step 1. The walk
                // stops at the node without a link, which is not touched.
                if (d < 0 && !stayslice)
                    for (midifpointer p = mainst; p && p->link; p = p->link)
                        if (!p->midion && p->miditime == mainloop + 1)
                            p->miditime = -v;
            }
        } else if (radio == 1) {
            // The Acc list keeps its length in loopnums[17], and its section length comes from the
            // section count of its own slicer form.
            loopnums[17] += d;
            Form4->st.numinloop = slice::sectionlength(loopnums[17], Form4->samSpin->Value());
            if (d < 0)
                for (midifpointer p = mfsustst; p && p->link; p = p->link)
                    if (!p->midion && p->miditime == loopnums[17] + 1)
                        p->miditime = -v;
        } else {
            acc2loop += d;
            Form5->st.numinloop = slice::sectionlength(acc2loop, Form5->samSpin->Value());
            if (d < 0 && !Form5->st.stayslice)
                for (midifpointer p = ntrlst; p && p->link; p = p->link)
                    if (!p->midion && p->miditime == acc2loop + 1)
                        p->miditime = -v;
        }
    }
    // Recorded after a refusal too, so the next change is measured from the value the spin shows.
    laststartspin = v;
}

// Shifts what is being held. Plain holding and the repeats move both bounds by one step per click,
// so the length stays the same; slicing stores the position instead, for slicewalk to add to the
// next slice.
void Tmidiplayer::stayshiftChangingEx(TObject *, bool &, int NewValue, TUpDownDirection dir)
{
    selfilter = false;
    repeatcnt2 = 0;
    rcunit(*this).repeatkpslab.reset();
    if (!stayslice)
        for (int i = 1; i <= 32; ++i) {
            llabs[i]->setVisible(false);
            llabs[i]->Font().setStyle(TFontStyles{});
        }
    const bool stayat = StayAtLp->Checked() && !stayslice;
    // The repeats are tested before slicing, so a running repeat is shifted even while stayslice
    // is set.
    if (stayat || repeatbool || repeatbooldub2 || repeatboolacc) {
        const int d = dir == updUp ? 1 : -1;
        loopfromvar += d;
        looptovar += d;
        rcunit(*this).rcshiftpoints(d > 0);
    } else if (stayslice) {
        // The limits are those of the control and keep the value inside 16 bits. The playing slice
        // keeps its bounds; the next one starts with the new shift.
        lftv = static_cast<int16_t>(std::clamp(NewValue, -1000, 1000));
    }
}

// ---- "Stay At/Slice"

void Tmidiplayer::slicecontrols(bool shown)
{
    snapupdn->setVisible(shown);
    snaplab->setVisible(shown);
    // Reset on showing and on hiding, because slicewalk reads this caption: unless it says "Snap
    // On", the snap value also moves the start of the slice.
    snaplab->setCaption("Snap Off");
    for (TLabel *l : {upp, swch, zz, dnn})
        l->setVisible(shown);
    for (int i = 0; i <= 5; ++i)
        lengths[i]->setVisible(shown);
}

// Both ticking and unticking first drop all slicing, so a hold begins plain, without order, length
// codes, shift or snap. Only then does the new state of the box decide what is shown and where the
// loop runs.
void Tmidiplayer::StayAtLpClick(TObject *)
{
    lftv = 0;
    stayslice = mainpause = snaptovaronly = false;
    snapupdnv = 0;
    labselnum = splrsp = 0;
    snapofset = 0;
    stayshift->setPosition(0);
    slicecontrols(false);
    stayln.fill(0);
    stayar.fill(0);
    lpindex = 0;
    curlp = 0;
    if (cycleslice)
        StayAtLp->setCaption("Stay At/Slice");
    cycleslice = false;
    stayset = 0;
    // The slice order is walked with upv, so the lit direction label has to agree with it.
    upv = true;
    upp->Font().setColor(clLime);
    for (TLabel *l : {swch, zz, dnn})
        l->Font().setColor(labcolor);
    for (int i = 1; i <= 32; ++i) {
        llabs[i]->setVisible(false);
        if (i <= 16)
            llabs[i]->Font().setColor(labcolor);
    }
    if (StayAtLp->Checked()) {
        if (atloopSpin->Value() > 0) {
            snapupdnv = 0;
            stayzero = false;
            // The old label must be hidden while lastl still points to it.
            llabs[lastl]->setVisible(false);
            lastl = static_cast<uint16_t>(atloopSpin->Value());
            llabs[lastl]->setVisible(true);
        } else {
            // Held with no section chosen.
            stayzero = true;
        }
        PianoGraph->patloop->setChecked(true);
    } else {
        snapupdnv = 0;
        PianoGraph->patloop->setChecked(false);
        // The change to 0 also takes the bounds back to the whole loop, through atloopSpinChange.
        atloopSpin->setValue(0);
        miditimevar->setPosition(0);
    }
    if (miditimevar->Position() == 0) {
        timein = false;
        miditimevarpos = 0;
    }
    resetoutput();
}

// Left settles which section is held, right switches slicing on and off, and middle makes two
// slicers or two repeats take turns.
void Tmidiplayer::StayAtLpMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    splrsp = 0;
    if (Button == mbLeft) {
        if (StayAtLp->Checked()) {
            if (cycleslice)
                StayAtLp->setCaption("Stay At/Slice");
            cycleslice = false;
            labselnum = 0;
            // lastl is the section whose label is marked, so the hold takes the section now
            // playing; the spin's change sets its bounds.
            atloopSpin->setValue(lastl);
            pianoroll->chooseslice(true);
        } else {
            pianoroll->chooseslice(false);
        }
        return;
    }
    if (Button == mbRight) {
        if (!StayAtLp->Checked())
            return;
        stayslice = !stayslice;
        // Leaving slicing only puts the display away. The order in stayar and stayset stays until
        // StayAtLpClick or sectionsreset clears it.
        if (!stayslice) {
            slicecontrols(false);
            for (int i = 1; i <= 32; ++i) {
                llabs[i]->Font().setStyle(TFontStyles{});
                llabs[i]->setVisible(false);
            }
            return;
        }
        numinloopsr = numinloopsrtmp = static_cast<uint16_t>(numinloop / 4);
        repslicenum = 1;
        repslicecnt = 1;
        repslicego = useslicelnth = false;
        slicecontrols(true);
        accslice->setVisible(true);
        accpunchrestart(int32_t(mtimercnt));
        const int k = atloopSpin->Value();
        // The section held at this moment joins the order, unless it is already in it, so the
        // slicer has something to play before a label is clicked.
        if (!slicemember(lspin)) {
            ++lpindex;
            // No section chosen: a silent slice (0) takes the place.
            if (lpindex <= 16 && k <= 16)
                stayar[lpindex] = static_cast<uint8_t>(k);
        }
        PianoGraph->patloop->setChecked(false);
        pianoroll->LpRad = false;
        pianoroll->AllRad = true;
        // Set after the membership test above; set earlier, the section would look present and get
        // no place in stayar.
        if (lspin >= 0 && lspin <= 31)
            stayset |= 1u << lspin;
        // The labels are the buttons for building the order, so one is shown for each section, not
        // just for the one playing.
        const int shown = sectionsdiv();
        for (int i = 1; i <= 32; ++i) {
            llabs[i]->Font().setStyle(TFontStyles{});
            llabs[i]->setVisible(i <= shown);
        }
        return;
    }
    // Middle.
    mainpause = accpause = acc2pause = false;
    const bool accslicing = Form4->st.stayslice, acc2slicing = Form5->st.stayslice;
    // Taking turns needs two partners. Main with Acc comes first, then Acc with Acc2, then a pair
    // of repeats; a second middle click ends it.
    if (stayslice && accslicing) {
        cycleslice = !cycleslice;
        if (cycleslice) {
            StayAtLp->setCaption("Main<->Acc Slice");
            // Where each slicer stands now is its hand-over mark: when slicewalk brings Main back
            // to cycleslicecnt, it pauses Main and lets Acc play.
            cycleslicecnt = atloopSpin->Value();
            cyclesliceacc = Form4->atloopSpin->Value();
            if (acc2slicing)
                cyclesliceacc2 = Form5->atloopSpin->Value();
            // With both flags clear Main goes first; stayatstage walks Main's order only while
            // neither is set.
            accsliceon = acc2sliceon = false;
        } else {
            StayAtLp->setCaption("Stay At/Slice");
        }
    } else if (accslicing && acc2slicing) {
        cycleslice = !cycleslice;
        if (cycleslice) {
            StayAtLp->setCaption("Acc<->Acc2 Slice");
            cyclesliceacc = Form4->atloopSpin->Value();
            cyclesliceacc2 = Form5->atloopSpin->Value();
            // Main is not slicing here, so Acc begins.
            accsliceon = true;
            acc2sliceon = false;
        } else {
            StayAtLp->setCaption("Stay At/Slice");
        }
    } else if ((repeatbool && repeatboolacc) || (repeatboolacc && repeatbooldub2)) {
        if (stayslice)
            return;
        cycleslice = !cycleslice;
        if (cycleslice) {
            StayAtLp->setCaption("Main<->Acc Rep");
            // Repeats have no section number to come back to, so their step counters serve as the
            // marks.
            cycleslicecnt = arpseqtim;
            cyclesliceacc = accsftim;
            cyclesliceacc2 = arpseqtim2;
            // Acc begins only when Main is not one of the two repeats.
            accsliceon = !repeatbool;
            acc2sliceon = false;
        } else {
            StayAtLp->setCaption("Stay At/Slice");
        }
    } else {
        StayAtLp->setCaption("Stay At/Slice");
    }
}

// ---- the slice order

void Tmidiplayer::sliceremove(int n)
{
    if (n >= 0 && n <= 31)
        stayset &= ~(1u << n);
    // lpindex can count past the 16 places of stayar, so the search is limited to them.
    const int count = std::min<int>(lpindex, 16);
    int last = 0;
    for (int i = 1; i <= count; ++i)
        if (stayar[i] == n) {
            stayar[i] = 0;
            last = i;
        }
    // A section added again later starts with its whole length.
    if (n >= 1 && n <= 16)
        stayln[n] = 0;
    if (last > 0) {
        // The entries after the removed one move down one place.
        for (int i = last; i < 16; ++i)
            stayar[i] = stayar[i + 1];
        stayar[16] = 0;
    }
    // Lowered even when n had no place in stayar, because sliceinsert counts such sections too.
    if (lpindex > 0)
        --lpindex;
}

void Tmidiplayer::sliceinsert(int n)
{
    if (lpindex < 255)
        ++lpindex;
    // Only the first 16 places and sections 0 to 16 are stored; others get just their bit and the
    // count.
    if (lpindex <= 16 && n >= 0 && n <= 16) {
        // Before any slice has played (curlp 0), or with the slicer at or past the end of the
        // order, the new slice goes to the end.
        if (curlp <= 0 || curlp >= lpindex - 1 || lpindex <= 2) {
            stayar[lpindex] = static_cast<uint8_t>(n);
        } else {
            // The new slice goes right behind the playing one. With four slices, curlp 2 and
            // lpindex now 5, the entries at 3 and 4 move to 4 and 5 and n takes place 3. Copying
            // from the end downwards keeps an entry from being overwritten before it has moved.
            const int at = std::max(1, curlp + 1);
            for (int i = lpindex; i > at; --i)
                stayar[i] = stayar[i - 1];
            stayar[at] = static_cast<uint8_t>(n);
        }
    }
    if (n >= 0 && n <= 31)
        stayset |= 1u << n;
}

// Shared by click and drag, so that a label's colour changes together with its membership.
void Tmidiplayer::slicetoggle(int n)
{
    if (slicemember(n)) {
        sliceremove(n);
        llabs[n]->Font().setColor(labcolor);
    } else {
        sliceinsert(n);
        llabs[n]->Font().setColor(kMember);
    }
}

// ---- the section labels

void Tmidiplayer::L1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Starts a drag across the labels; L1MouseMove does the toggling and L1MouseUp ends it.
    if (Button == mbRight)
        Mousedn = true;
    selfilter = false;
}

void Tmidiplayer::L1MouseMove(TObject *Sender, TShiftState, int, int)
{
    auto *l = dynamic_cast<TLabel *>(Sender);
    if (!l || !Mousedn || !stayslice)
        return;
    const int n = l->Tag();
    // Many move events arrive over one label. lastag lets it toggle once, until the pointer
    // reaches another label.
    if (n == lastag || n < 1 || n > 32)
        return;
    lastag = static_cast<int16_t>(n);
    slicetoggle(n);
}

void Tmidiplayer::L1MouseUp(TObject *Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    auto *l = dynamic_cast<TLabel *>(Sender);
    Mousedn = false;
    // Cleared so that the next drag may begin on the label where this one ended.
    lastag = 0;
    repeatcnt2 = 0;
    if (!l)
        return;
    const int n = l->Tag();
    if (n < 1 || n > 32)
        return;
    // The modes are tried in a fixed order: slicing, then a running repeat, then playing. The
    // first that applies takes the click.
    if (stayslice) {
        if (Button == mbLeft) {
            slicetoggle(n);
        } else if (Button == mbMiddle && slicemember(n) && listradio() == 0) {
            // Cleared first, so it stays 0 if this click only removes the selection.
            labselnum = 0;
            if (bolded(l)) {
                l->Font().setStyle(TFontStyles{});
                repeatcnt2 = 0;
                selfilter = false;
            } else {
                for (int i = 1; i <= 16; ++i)
                    llabs[i]->Font().setStyle(TFontStyles{});
                l->Font().setStyle(TFontStyles{fsBold, fsUnderline});
                labselnum = static_cast<int16_t>(n);
                if (!playcnt2->Caption().empty())
                    repeatcnt2 = 1;
                const int32_t from = int32_t(numinloop) * (n - 1);
                // The range follows the length code: section 2 of 48 steps with code 1 covers 48
                // to 72, both ends included.
                const int32_t to = sectionend(numinloop, n, n <= 16 ? stayln[n] : 0);
                selfilter = true;
                // proll is assigned on every node visited, not just set on the matches, so the
                // marks of an earlier selection go away in the same walk.
                for (midifpointer p = mainst; p && p->link; p = p->link)
                    p->proll = chanHas(voiceinfo->mixchns, p->midichan) && from <= p->miditime && p->miditime <= to;
            }
        }
        return;
    }
    if (repeatbool || repeatboolacc || repeatbooldub2) {
        rcunit(*this).rclabelclick(l, n, Button);
        return;
    }
    if (storeplay) {
        labelwhileplaying(l, n);
        return;
    }
    if (X > 100 && X < 200 && Y > 370 && Y < 400)
        lprepeatmodes(Button);
}

// Toggles the selection of a section while the loop plays, and with it the notes marked in the
// list the radio chooses. In the kblp case only the section numbers are kept in lastselset, and
// sectiondance marks the notes as the sections come round.
void Tmidiplayer::labelwhileplaying(TLabel *l, int n)
{
    const int radio = listradio();
    midifpointer list = radio == 1 ? mfsustst : radio == 2 ? ntrlst : mainst;
    const bool kblp = secdancemid || kblpleft;
    loopfromvar = 0;
    looptovar = radio == 1 ? loopnums[17] : radio == 2 ? acc2loop : mainloop;
    if (kblp) {
        afromvar = 1;
        atovar = mainloop;
    }
    if (bolded(l)) {
        l->Font().setStyle(TFontStyles{});
        lastsel = 0;
        if (labssel > 0)
            --labssel;
        if (kblp) {
            if (n < 40)
                lastselset.reset(n);
            if (lastselset.none()) {
                lastsel = labssel = 0;
                selfilter = false;
            }
            PianoGraph->tmonlyset.reset();
        } else {
            // The filter stays on while another label is still selected.
            selfilter = labssel > 0;
            // The same window as in selecting, so exactly those notes lose their mark: with 48
            // steps, section 2 covers 48 to 94.
            const int32_t from = int32_t(numinloop) * (n - 1), to = int32_t(numinloop) * n - 1;
            for (midifpointer p = list; p && p->link; p = p->link)
                if (p->midion && from <= p->miditime && p->miditime < to)
                    p->proll = false;
        }
        return;
    }
    // Label selection works on the whole loop, so a held section is released first;
    // atloopSpinChange resets the bounds.
    if (atloopSpin->Value() > 0)
        atloopSpin->setValue(0);
    l->Font().setStyle(TFontStyles{fsBold, fsUnderline});
    if (kblp) {
        lastsel = static_cast<int16_t>(n);
        lastselset.set(n);
        PianoGraph->tmonlyset.reset();
        selfilter = false;
        if (lastselset.any())
            for (midifpointer p = list; p && p->link; p = p->link)
                p->proll = false;
        return;
    }
    selfilter = false;
    afromvar = int32_t(numinloop) * (n - 1);
    atovar = int32_t(numinloop) * n - 1;
    // Counted afresh from the fonts. The clicked label is already bold, so a count of 1 means it
    // is the only selection, and the marks left from before are cleared below.
    labssel = 0;
    for (int i = 1; i <= 32; ++i)
        if (bolded(llabs[i]))
            ++labssel;
    loopfromvar = 0;
    looptovar = mainloop;
    if (labssel == 1)
        for (midifpointer p = list; p && p->link; p = p->link)
            p->proll = false;
    for (midifpointer p = list; p && p->link; p = p->link)
        if (p->midion && afromvar <= p->miditime && p->miditime < atovar) {
            p->proll = true;
            // Reached only when a note lies in the window; an empty section leaves the filter off.
            selfilter = true;
        }
}

// Switches which part the repeat section drives. Left handles Main's flag; right and the remaining
// button do the same job for Acc and Acc2 with the roles swapped.
void Tmidiplayer::lprepeatmodes(TMouseButton Button)
{
    // Back to the plain repeat at the saved positions, with storeplay off.
    auto restore = [this] {
        repeatforsection = repeatforacc = repeatforacc2 = false;
        repeatbool = true;
        storeplay = false;
        playpause = true;
        mtimercnt = static_cast<uint16_t>(mtimercntrs);
        arpseqtim = arpseqtimrs;
        resetoutput();
    };
    if (Button == mbLeft) {
        if (repeatforsection)
            restore();
        else if ((repeatforacc || repeatforacc2) && PianoGraph->onptLp->Checked())
            repeatforsection = true;
    } else {
        // References, so one branch serves both buttons: a mode that is on is ended, the partner's
        // mode is handed over, and with neither on the click does nothing.
        bool &first = Button == mbRight ? repeatforacc : repeatforacc2;
        bool &second = Button == mbRight ? repeatforacc2 : repeatforacc;
        if (first) {
            restore();
        } else if (second) {
            first = true;
            second = false;
            resetoutput();
        }
    }
}

// ---- the controls

void Tmidiplayer::buildSectionControls()
{
    // atloopSpin, StayAtLp, startSpin, snaplab, lengths and llabs are used here without being
    // created, so they must exist before this call.
    TControl *g = GroupBox8;
    loopLabe = place(new TLabel(g, "loopLabe"), "Section-", 60, 65, 48, 16);
    atloopSpin->setBounds(110, 62, 46, 22);
    atloopSpin->OnChange = [this](TObject *s) { atloopSpinChange(s); };
    StayAtLp->setBounds(162, 62, 100, 20);
    StayAtLp->OnClick = [this](TObject *s) { StayAtLpClick(s); };
    StayAtLp->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        StayAtLpMouseUp(s, b, sh, x, y);
    };
    stayshift = new TUpDown(g, "stayshift");
    stayshift->setBounds(266, 60, 18, 26);
    // The same range to which stayshiftChangingEx clamps the shift.
    stayshift->setMin(-1000);
    stayshift->setMax(1000);
    stayshift->setHint("Shifts the section bounds.");
    stayshift->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { stayshiftChangingEx(s, a, v, d); };
    Label11 = place(new TLabel(g, "Label11"), "End", 292, 65, 30, 16);
    startSpin->setBounds(324, 62, 46, 22);
    startSpin->setVisible(true);
    startSpin->OnChange = [this](TObject *s) { startSpinChange(s); };
    // The snap and direction labels share the row of the length labels.
    snapupdn = new TUpDown(g, "snapupdn");
    snapupdn->setBounds(218, 86, 18, 26);
    // The snap and direction controls stay hidden until slicecontrols shows them for slicing.
    snapupdn->setVisible(false);
    snaplab->setBounds(240, 90, 56, 16);
    upp->setBounds(298, 90, 30, 16);
    dnn->setBounds(330, 90, 30, 16);
    swch->setBounds(362, 90, 36, 16);
    zz->setBounds(400, 90, 30, 16);
    for (int i = 0; i <= 5; ++i) {
        lengths[i]->setTag(i);
        // The index is captured by value and is the length code itself, so the order of lengths
        // must match the cases in sectionlength.
        lengths[i]->OnClick = [this, i](TObject *) { lengthClick(i); };
    }
    for (int i = 1; i <= 32; ++i) {
        // The mouse handlers are shared and learn the section from the tag alone. Numbering starts
        // at 1, and they reject tags outside 1 to 32.
        llabs[i]->setTag(i);
        llabs[i]->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            L1MouseDown(s, b, sh, x, y);
        };
        llabs[i]->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { L1MouseMove(s, sh, x, y); };
        llabs[i]->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            L1MouseUp(s, b, sh, x, y);
        };
        llabs[i]->setVisible(false);
    }
    playcnt2 = place(new TLabel(g, "playcnt2"), "", 372, 120, 60, 16);
    Showloop->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ShowloopMouseDown(s, b, sh, x, y);
    };
    Showloop->OnClick = [this](TObject *s) { ShowloopClick(s); };
    Showloop->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ShowloopMouseUp(s, b, sh, x, y);
    };
    lpspeed = new TUpDown(g, "lpspeed");
    lpspeed->setBounds(56, 144, 18, 26);
    lpspeed->setMin(-1000);
    lpspeed->setMax(1000);
    lpspeed->setVisible(false);
    lpspeed->setHint("Speed of the section display.");
    lpspeed->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { lpspeedChangingEx(s, a, v, d); };
    StayUpD = new TUpDown(g, "StayUpD");
    StayUpD->setBounds(80, 144, 18, 26);
    StayUpD->setMin(-1000);
    StayUpD->setMax(1000);
    StayUpD->setHint("Kb Lp slow / fast.");
    StayUpD->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { StayUpDChangingEx(s, a, v, d); };
    StayUpD->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        StayUpDMouseUp(s, b, sh, x, y);
    };
    Chans = place(new TButton(g, "Chans"), "Mix...", 104, 146, 56, 22);
    sectionacc = place(new TCheckBox(g, "sectionacc"), "Acc", 166, 148, 50, 20);
    sectionacc->setHint("Indicator will trigger On-Point Acc. Modify with 'Kb Lp', and right-click to invert. Use "
                        "'Incl' above to include more notes triggered.");
    sectionacc->OnClick = [this](TObject *s) { sectionaccClick(s); };
    sectionacc->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        sectionaccMouseDown(s, b, sh, x, y);
    };
    sectionacc->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        sectionaccMouseUp(s, b, sh, x, y);
    };
    Chans->OnClick = [this](TObject *s) { ChansClick(s); };
    Chans->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { ChansMouseUp(s, b, sh, x, y); };
    bylp->OnClick = [this](TObject *s) { bylpClick(s); };
    // The boxes the Main step reads for its hand-offs.
    const int y = 564;  // the row of the song buttons, right of them
    // These boxes are placed on the player itself and not in GroupBox8, so their coordinates do
    // not follow that group.
    trigArp1 = place(new TCheckBox(this, "trigArp1"), "Trig Arps", 220, y, 80, 20);
    trigArp1->setHint("Main notes step the arpeggiators.");
    lparps = place(new TCheckBox(this, "lparps"), "Lp", 302, y, 40, 20);
    lparps->setHint("Section moves step the arpeggiators.");
    trig = place(new TCheckBox(this, "trig"), "Trig", 344, y, 50, 20);
    trig->setHint("With the Distrib channels: Main notes trigger the arpeggiators.");
    trig->setChecked(true);
    range = place(new TCheckBox(this, "range"), "Range", 396, y, 64, 20);
    range->setHint("The stored notes' values go to the arpeggiators they trigger.");
    triggeracc = place(new TCheckBox(this, "triggeracc"), "Trigger Acc", 462, y, 90, 20);
    SelectFiltered = place(new TCheckBox(this, "SelectFiltered"), "Select Filtered", 554, y, 110, 20);
    Overlap = place(new TCheckBox(this, "Overlap"), "Overlap", 666, y, 74, 20);
    buildPulseControls();
}
