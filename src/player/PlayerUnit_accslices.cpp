// The Acc and Acc2 loops cut into slices: at the end of a slice window the slicer's order moves
// on, the next section's window is taken, and the Acc and Acc2 can hand the slicing over to each
// other.
#include "player/PlayerUnit.h"

#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/MainIndex.h"
#include "player/SliceStep.h"

// One move of the slicer's order and the window of the section it reaches; false when the
// slicer has no order to walk (the window stays).
bool Tmidiplayer::slicerwindow(TSliceForm &f, int32_t &from, int32_t &to)
{
    slice::State &s = f.st;
    if (!s.stayslice || s.stayset == 0 || s.lpindex <= 1)
        return false;
    if (!slicestep::next(s.stayar, s.lpindex, s.curlp, s.upv, s.swv, s.swv2, s.swv2bool))
        return false;
    const int k = s.stayar[s.curlp];
    for (int i = 0; i <= 5; ++i)
        f.lengths[i]->Font().setColor(Form1->drkskn ? cl3DLight : labcolor);
    f.atloopSpin->setValue(k);
    const int32_t n = s.numinloop;
    from = (k - 1) * n + s.lftv;
    if (f.snaplab->Caption() != "Snap On")
        from -= s.snapupdnv;
    to = k * n + s.lftv + s.snapupdnv;
    const int code = k >= 1 && k <= 16 ? s.stayln[k] : 0;
    // The start holds lftv already; the fraction's end adds it once more.
    switch (code) {
    case 1: to = from + n / 2 + s.lftv + s.snapupdnv; break;
    case 2: to = from + n / 3 + s.lftv + s.snapupdnv; break;
    case 3: to = from + n / 4 + s.lftv + s.snapupdnv; break;
    case 4: to = from + 2 * (n / 3) + s.lftv + s.snapupdnv; break;
    case 5: to = from + 3 * (n / 4) + s.lftv + s.snapupdnv; break;
    default: break;
    }
    return true;
}

namespace {
// An Acc (Acc2) note ended by the player rather than by its stored note-off.
void partnoteoff(Tmidiplayer &p, int chan, int note, bool acc)
{
    p.recordqueueoff(chan, note);
    if (acc && chan == 10) {
        LayoutForm->NoteOff10(note, 0, 10);
        return;
    }
    LayoutForm->NoteOff(note, 0, chan);
    if (acc ? voiceinfo->f2 : voiceinfo->f3)
        voiceinfo->markactive(acc ? 1 : 2, chan, false);
}
}  // namespace

// A slice jump ends the notes of the part it leaves that wait for a note-off: that note-off
// lies in the part left behind, and the part may not come round again.
void Tmidiplayer::endheldnotes(HeldNotes &h, bool acc)
{
    h.endall([&](int chan, int note) { partnoteoff(*this, chan, note, acc); });
}

// The notes of a step end together when their note length has run: a chord sounds whole.
void Tmidiplayer::slicelengthstep(bool acc)
{
    SliceNoteLengths &q = acc ? slicenotes : slice1notes;
    if (q.size() > 0)
        q.step([&](int chan, int note) { partnoteoff(*this, chan, note, acc); });
}

// Each strike has its own length: a note struck again while held ends first.
bool Tmidiplayer::slicelengthend(int chan, int note, bool acc)
{
    if (!(acc ? slicenotes : slice1notes).take(chan, note))
        return false;
    partnoteoff(*this, chan, note, acc);
    return true;
}

// The Acc counter back at step 0 plays a new pass: nothing of it counts as played, and the
// notes it was holding end now instead of where the old pass would have ended them.
void Tmidiplayer::accpunchrestart(int32_t punchvar)
{
    accpunch = true;
    sLabel1->setCaption("Counter On");
    mtimercnt2 = 0;
    accpunchvar = punchvar;
    accplayed.clear(mfsustst, true);
    endheldnotes(accheld, true);
}

void Tmidiplayer::accslicewalk()
{
    if (cycleslice && !(accsliceon && !acc2sliceon)) {
        frstslc = false;
        return;
    }
    TSliceForm &f = *Form4;
    // Played backwards (a negative step) a slice is left at its start and the next one taken from
    // its end; a slice walks the same steps either way.
    const bool back = tadd2 < 0;
    const int32_t first = accloopfromvar + miditimevarpos2 - 1;
    if (!back ? mtimercnt2 <= acclooptovar + f.st.splr2 : mtimercnt2 >= first)
        return;
    // 1.
    ++acc1fltr;
    ww1 = ww1tmp;
    ww1bool = true;
    // 2.
    if (f.lp->Checked() && PianoGraph->onptLp->Checked())
        sectionlprepeat();
    // 3.
    int32_t from = 0, to = 0;
    if (slicerwindow(f, from, to)) {
        endheldnotes(accheld, true);
        accloopfromvar = from;
        acclooptovar = to;
        if (accloopfromvar < int32_t(tcnttmp))
            acc1fltr = ww1tmp;
        mtimercnt2 = !back ? accloopfromvar + miditimevarpos2 - 1 : acclooptovar + f.st.splr2;
    }
    // 4. Cycle hand-over to the Acc2 (or back to the Main loop).
    if (cycleslice && f.atloopSpin->Value() == cyclesliceacc) {
        accsliceon = false;
        if (Form5->st.stayslice && cyclesliceacc2 > 0) {
            acc2sliceon = true;
            accpause = true;
            acc2pause = false;
            if (stayslice)
                mainpause = true;
        } else if (stayslice) {
            mainpause = false;
            accpause = true;
        }
        frstslc = true;
    }
}

void Tmidiplayer::acc2slicewalk()
{
    TSliceForm &f = *Form5;
    if (cycleslice && !(acc2sliceon && !accsliceon) && cyclesliceacc2 != 0)
        return;
    const bool back = tadd2 < 0;
    if (!back ? mtimercntntrl <= acc2looptovar + f.st.splr2 : mtimercntntrl >= acc2loopfromvar - 1)
        return;
    acc2fltr = 1;
    if (f.lp->Checked() && PianoGraph->onptLp->Checked())
        sectionlprepeat();
    int32_t from = 0, to = 0;
    if (slicerwindow(f, from, to)) {
        endheldnotes(acc2held, false);
        acc2loopfromvar = from;
        acc2looptovar = to;
        mtimercntntrl = !back ? acc2loopfromvar - 1 : acc2looptovar + f.st.splr2;
    }
    if (cycleslice && f.atloopSpin->Value() == cyclesliceacc2) {
        acc2sliceon = false;
        if (stayslice) {
            mainpause = false;
            accpause = acc2pause = true;
        } else {
            accsliceon = true;
            accpause = false;
            acc2pause = true;
        }
    }
}
