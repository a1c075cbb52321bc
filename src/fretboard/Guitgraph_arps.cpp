// The fretboard's hand-off to the arpeggiators ("Arp1", "Arp2", "Arp3") and the Variance
// window: window loads that walk a fret window along the neck, the buttons that load the marked
// cells, the show routines of the arpeggiators' "FB" buttons and the Variance items.
#include "fretboard/Guitgraph.h"

#include "arps/Arp.h"
#include "chordlists/RelPlay.h"
#include "chordlists/VarUnit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
// Both ends are included. Cells outside 26 to 98 are neither loaded nor sounded, though their
// pitch class can still enter setloaded.
bool inrange(int note) { return note >= 26 && note <= 98; }

// Stores the note with its pitch class (zz) and string (qq), so a record can be traced back to its
// cell. It expects arparcnt to equal the length of arprec, which startchord establishes, and keeps
// arprectemp at the same length. Callers test hasroom first, because nothing here limits the list.
void appendrec(TArpBase *w, int note, int pc, int s)
{
    arprectype r;
    r.arpnotes = int16_t(note);
    r.zz = int16_t(pc);
    r.qq = int16_t(s);
    r.onn = false;
    ++w->arparcnt;
    w->arprec.resize(size_t(w->arparcnt));
    w->arprec.back() = r;
    w->arprectemp.resize(w->arprec.size());
}

// Allows twelve records: a count of 11 admits one more, 12 does not. A negative count is refused
// too, since appendrec would turn -1 into a size of 0 and then write to the back of an empty
// vector.
bool hasroom(const TArpBase *w) { return w->arparcnt >= 0 && w->arparcnt < 12; }

void startchord(TArpBase *w)
{
    w->arparcnt = 0;
    w->setloaded = 0;
    w->arprec.clear();
    w->arprectemp.clear();
}
}  // namespace

// Steps the window by 50 in the direction dir unless "Keep Pos" holds it. Going up with a width of
// 220, 350..570 becomes 400..620, which passes 600, so the window starts again at 0..220.
void TGuitarGraph::movefretwindow()
{
    if (!KeepPosition->Checked()) {
        fretwinlo += 50 * dir;
        fretwinhi = fretwinlo + fretdis;
    }
    if (fretwinhi > 600) {
        fretwinlo = 0;
        fretwinhi = fretdis;
    }
    if (fretwinlo < 0) {
        fretwinlo = 480;
        fretwinhi = 480 + fretdis;
    }
}

// "Arp3" with its "List" box unchecked takes no chord: the note sounds at once on `chn`, and
// goes into the recording while one runs.
void TGuitarGraph::soundnow(int pc, int s, int note, int chn)
{
    // The recording call comes before the channel test, so a note on a channel in midiinchans is
    // still offered to the recording although it is not struck here.
    appendRecEvent(fbVelocity(), pc, s, note, true, chn);
    if (!chanHas(midiplayer->midiinchans, chn))
        PianoGraph->chordnotes.strike(note, fbVelocity(), chn);
}

// Works in two passes: shown cells inside the window on strings enabled in stplay, then further
// shown cells until voicecnt reaches w->lastarpcnt. Cells taken are marked as it goes, and the
// second pass skips marked ones, so no cell is loaded twice.
void TGuitarGraph::windowload(TArpBase *w, bool arp3, int chn)
{
    if (arp3)
        graphplay = false;
    const bool list = !arp3 || w->ArpOn->Checked();
    movefretwindow();
    startchord(w);
    voicecnt = 0;
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 6; ++j) {
            keyposrec &c = *fretpos[i];
            const int x = c.pos[j].x;
            if (!stplay[j] || x < fretwinlo || x > fretwinhi || !c.shown[j])
                continue;
            pcAdd(w->setloaded, i);
            const int note = cellnote(i, j);
            // The modes count differently. With arp3 a cell is counted and marked before the range
            // and room tests, so one at note 100 uses a voice without being loaded; otherwise only
            // loaded cells count. The total decides how many cells the second pass may add.
            if (arp3) {
                ++voicecnt;
                c.marked[j] = c.shown[j];
                if (!inrange(note))
                    continue;
                if (!list)
                    soundnow(i, j, note, chn);
                else if (hasroom(w))
                    appendrec(w, note, i, j);
                continue;
            }
            if (inrange(note) && hasroom(w)) {
                ++voicecnt;
                c.marked[j] = c.shown[j];
                appendrec(w, note, i, j);
            }
        }
    // Too few cells in the window: shown cells outside it, string by string from the top class.
    if (list && voicecnt < w->lastarpcnt)
        for (int j = 1; j <= 6; ++j)
            for (int k = 12; k >= 1; --k) {
                keyposrec &c = *fretpos[k];
                // With lastarpcnt at 4 and two voices counted, two more are taken and the rest are
                // passed over. Neither the window nor stplay is tested in this pass.
                if (!c.shown[j] || c.marked[j] || voicecnt >= w->lastarpcnt)
                    continue;
                const int note = cellnote(k, j);
                // The order is the reverse of the first pass: arp3 rejects an unplayable cell
                // before counting it, while the other mode counts and marks it and then skips the
                // load.
                if (arp3 && !(inrange(note) && hasroom(w)))
                    continue;
                ++voicecnt;
                c.marked[j] = true;
                if (!arp3 && !(inrange(note) && hasroom(w)))
                    continue;
                appendrec(w, note, k, j);
            }
    loaddriv(0);
    if (!list)
        return;
    // Records stand in scan order, by pitch class and then the added cells, so sorting has to
    // precede play.
    w->sortloaded();
    w->arpplay();
}

// The names cross here: ArpF3 loads with arp3 false, and ArpF2 is the one that passes true. The
// channel 0 is never used, because chn is read only when notes sound at once, which needs arp3.
void TGuitarGraph::arp1notplayeddn() { windowload(ArpForm, false, 0); }
void TGuitarGraph::arp3notplayeddn() { windowload(ArpF3, false, 0); }
void TGuitarGraph::arp2notplayeddn(unsigned chn) { windowload(ArpF2, true, int(chn)); }

void TGuitarGraph::arpbuttondown(int which, TMouseButton Button, TShiftState Shift)
{
    Tmidiplayer &p = *midiplayer;
    if (p.miplyr->Checked() && p.miplyronly) {
        p.miplyronly = false;
        p.miplyr->setCaption("MI Plyr");
    }
    TGenerate &g = *Generate;
    // Shift sets the window walking down and a plain press sets it walking up, except that a set
    // vclick leaves dir alone. Shift clears vclick, so a later plain press turns upward again
    // unless vclick has been set meanwhile.
    if (Shift.has(ssShift)) {
        dir = -1;
        g.voiced->Font().setStyle({fsUnderline});
        g.KeepVc->Font().setStyle({fsBold});
        g.voiceup->Font().setStyle({fsBold});
        g.vclick = false;
    } else if (!g.vclick) {
        dir = 1;
        g.voiceup->Font().setStyle({fsUnderline});
        g.KeepVc->Font().setStyle({fsBold});
        g.voiced->Font().setStyle({fsBold});
    }
    // Direction and fonts have already changed for whichever button was pressed; only the left one
    // loads notes.
    if (Button != mbLeft)
        return;
    TArpBase *w = which == 1 ? static_cast<TArpBase *>(ArpForm)
                 : which == 2 ? static_cast<TArpBase *>(ArpF3) : static_cast<TArpBase *>(ArpF2);
    const bool soundonly = which == 3 && !w->ArpOn->Checked();
    loaddriv(1);
    startchord(w);
    // The old text has to be saved before the caption overwrites it.
    w->Arp1strbu = w->Arp1str;
    w->Arp1str = Caption();
    bool found = false;
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 6; ++j) {
            if (!fretpos[i]->marked[j])
                continue;
            pcAdd(w->setloaded, i);
            // Set ahead of the range test, so a marked cell at note 20 still prevents the fallback
            // below even though it adds no record.
            found = true;
            const int note = cellnote(i, j);
            if (!inrange(note))
                continue;
            if (soundonly)
                soundnow(i, j, note, guitarchan);
            else if (hasroom(w))
                appendrec(w, note, i, j);
        }
    if (!found) {
        if (which == 1)
            notplayeddn(guitarchan);
        else if (which == 2)
            arp3notplayeddn();
        else
            arp2notplayeddn(unsigned(guitarchan));
    }
    // Assigned after the fallback, which may itself change graphplay; it ends up true only when
    // marked cells were found.
    graphplay = found;
    // Without marked cells the fallback has done its own playing, so going on would start the
    // arpeggiator a second time.
    if (!found || soundonly)
        return;
    w->sortloaded();
    w->arpplay();
}

void TGuitarGraph::Arp1playMouseDown(TObject *, TMouseButton Button, TShiftState Shift, int, int)
{
    arpbuttondown(1, Button, Shift);
}
void TGuitarGraph::arp2playMouseDown(TObject *, TMouseButton Button, TShiftState Shift, int, int)
{
    arpbuttondown(2, Button, Shift);
}
void TGuitarGraph::playarp2MouseDown(TObject *, TMouseButton Button, TShiftState Shift, int, int)
{
    arpbuttondown(3, Button, Shift);
}
// What a press sounded itself (the chord with no cell marked, "3"'s notes played at once) ends
// when the button is let go.
void TGuitarGraph::Arp1playMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    PianoGraph->endchord();
    showRestored(ArpForm);
}
void TGuitarGraph::arp2playMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    PianoGraph->endchord();
    showRestored(ArpF3);
}
void TGuitarGraph::playarp2MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    PianoGraph->endchord();
    showRestored(ArpF2);
}

void TGuitarGraph::showarp(TArpBase *w)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            fretpos[pc]->shown[s] = fretpos[pc]->marked[s] = false;
    // Centred on "N", unlike moct, which is 24, 12 or 0 for the same buttons; cellnote therefore
    // cannot replace the sum below.
    const int shift = octRadio1->Checked() ? 12 : octRadio3->Checked() ? -12 : 0;
    for (int n = 25; n <= 100; ++n) {
        if (!w->curset.has(n))
            continue;
        for (int j = 1; j <= 12; ++j)
            for (int k = 1; k <= 6; ++k)
                if (LayoutForm->lonums[j][k].note + shift == n) {
                    // The break leaves only the string loop, so when two strings of a class hold
                    // the same note, the lower-numbered one is marked.
                    fretpos[j]->marked[k] = true;
                    break;
                }
    }
    gmr2set = w->setloaded;
    if (w == ArpForm)
        Generate->globmr2set = gmr2set;
    loaddriv(letmode ? 0 : 3);
    showRestored(this);
}

void TGuitarGraph::Showarp1Click(TObject *) { showarp(ArpForm); }
void TGuitarGraph::show2Click(TObject *) { showarp(ArpF3); }
void TGuitarGraph::show3Click(TObject *) { showarp(ArpF2); }

void TGuitarGraph::variance(int n)
{
    showRestored(Varianceform);
    Varianceform->rl.chainvar = Varianceform->rl.modvarbool = false;
    graphset = gmr2set;
    Varianceform->findlabext(n);
}

// Differs from variance in storing the running set in modarpset first and in leaving modvarbool as
// it was.
void TGuitarGraph::variancemodulate(int n)
{
    Generate->modarpset = relplay::runningSet();
    showRestored(Varianceform);
    Varianceform->rl.chainvar = false;
    graphset = gmr2set;
    Varianceform->modfindlabext(n);
}

// In these names the first digit is n and the second selects the routine: N31 runs variance(3),
// N32 runs variancemodulate(3).
void TGuitarGraph::N11Click(TObject *) { variance(1); }
void TGuitarGraph::N21Click(TObject *) { variance(2); }
void TGuitarGraph::N31Click(TObject *) { variance(3); }
void TGuitarGraph::N12Click(TObject *) { variancemodulate(1); }
void TGuitarGraph::N22Click(TObject *) { variancemodulate(2); }
void TGuitarGraph::N32Click(TObject *) { variancemodulate(3); }
