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
    (acc ? p.accnotes : p.acc2notes).release(note, chan);
    if (chan != 10 || !acc)
        if (acc ? voiceinfo->f2 : voiceinfo->f3)
            voiceinfo->markactive(acc ? 1 : 2, chan, false);
}

// The slots of a slice queue in use: filled entries form one run from slot 1.
constexpr int sliceslots = 60;
}  // namespace

// A slice jump ends the notes of the part it leaves that wait for a note-off: that note-off
// lies in the part left behind, and the part may not come round again.
void Tmidiplayer::endheldnotes(HeldNotes &h, bool acc)
{
    h.endall([&](int chan, int note) { partnoteoff(*this, chan, note, acc); });
}

bool Tmidiplayer::queueholds(const offqueue<90> &q, int chan, int note)
{
    const int16_t e = static_cast<int16_t>(chan * 1000 + note);
    for (int i = 1; i <= sliceslots && q[i] > 0; ++i)
        if (q[i] == e)
            return true;
    return false;
}

bool Tmidiplayer::slicequeueholds(bool acc2, int chan, int note) const
{
    const TSliceForm &f = acc2 ? static_cast<const TSliceForm &>(*Form5) : static_cast<const TSliceForm &>(*Form4);
    return f.stayat() && f.slicenl->Value() != 0 && queueholds(acc2 ? slice1ofs : sliceofs, chan, note);
}

// Hands a struck note to the slice queue: true when the queue will end it (a note it holds
// already is not queued twice; a full queue leaves the note its own note-off).
bool Tmidiplayer::slicequeue(bool acc2, int chan, int note)
{
    offqueue<90> &q = acc2 ? slice1ofs : sliceofs;
    return queueholds(q, chan, note) || queueoff(q, sliceslots, chan, note);
}

// The part's note length: the notes its slice queue holds end together whenever the part's
// counter (acc1fltr for the Acc, acc2fltr for the Acc2) comes to a multiple of the length.
// A counter set back (a wrap, a new slice) starts a new count, which ends the queue too.
// Slicing holds acc1fltr (it moves only at a slice change), so the sliced Acc counts its steps
// since the slice began, as the Acc2's counter does: else a chord would ring on through slices
// that never strike it.
void Tmidiplayer::slicelengthstep(bool acc)
{
    const int nl = (acc ? static_cast<TSliceForm *>(Form4) : static_cast<TSliceForm *>(Form5))->slicenl->Value();
    const bool sliced = acc && Form4->st.stayslice;
    if (sliced && ++accslicesteps > 600000)
        accslicesteps = 1;
    const int32_t count = !acc ? acc2fltr : sliced ? accslicesteps : acc1fltr;
    int32_t &last = acc ? accslicecount : acc2slicecount;
    const bool due = nl > 0 && count != last && count % nl == 0;
    const bool back = count < last;
    last = count;
    if (due || back || nl <= 0)
        sliceflush(acc);
}

void Tmidiplayer::sliceflush(bool acc)
{
    offqueue<90> &q = acc ? sliceofs : slice1ofs;
    for (int i = 1; i <= sliceslots && q[i] > 0; ++i) {
        partnoteoff(*this, q[i] / 1000, q[i] % 1000, acc);
        (acc ? accheld : acc2held).released(q[i] / 1000, q[i] % 1000);
        q[i] = 0;
    }
}

// The Acc counter back at the start plays a new pass from its first step: nothing of it counts
// as played, and the notes it was holding end now instead of where the old pass would have
// ended them. The next advance lands on step 0, so step 0 is walked.
void Tmidiplayer::accpunchrestart(int32_t punchvar)
{
    accpunch = true;
    sLabel1->setCaption("Counter On");
    mtimercnt2 = tadd2 > 0 ? -tadd2 : 0;
    accpunchvar = punchvar;
    accplayed.clear(mfsustst, true);
    uselesacc = false;
    endheldnotes(accheld, true);
    sliceflush(true);
    endnotes(accnotes);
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
    const bool moved = slicerwindow(f, from, to);
    if (moved) {
        accloopfromvar = from;
        acclooptovar = to;
        if (accloopfromvar < int32_t(tcnttmp))
            acc1fltr = ww1tmp;
    }
    // A slice left takes the next one, or the same one again when the order has no other: the
    // position never runs on beyond the slice (below the loop's start backwards, past its end
    // forwards, where the part would be silent).
    endheldnotes(accheld, true);
    accslicesteps = 0;
    accplayed.clear(mfsustst, true);
    mtimercnt2 = !back ? accloopfromvar + miditimevarpos2 - 1 : acclooptovar + f.st.splr2;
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
        acc2loopfromvar = from;
        acc2looptovar = to;
    }
    // The next slice, or the same one again when the order has no other (see the Acc's).
    endheldnotes(acc2held, false);
    for (midifpointer p = ntrlst; p && p->link; p = p->link)
        p->pld3 = false;
    mtimercntntrl = !back ? acc2loopfromvar - 1 : acc2looptovar + f.st.splr2;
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

void Tmidiplayer::accpartchanged(bool acc2)
{
    if (acc2) {
        for (midifpointer p = ntrlst; p && p->link; p = p->link)
            p->pld3 = false;
        endheldnotes(acc2held, false);
        sliceflush(false);
        endnotes(acc2notes);
        return;
    }
    accplayed.clear(mfsustst, true);
    endheldnotes(accheld, true);
    sliceflush(true);
    endnotes(accnotes);
}
