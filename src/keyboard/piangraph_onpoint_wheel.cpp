// The wheel over the keyboard view: the handlers gather the boxes, the Player's clock and
// trigger fields and the Assembly window's list choice, and run one notch (OnPoint_wheel.cpp).
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "shared/NoteList.h"

#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "editors/pianorollUnit.h"
#include "keyboard/KbLinks.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"

namespace {

// Gives the wheel edit its way to the Player's clock, the sounding notes and the view's size. It
// keeps references to both, and notch creates it for a single call.
struct WheelOut : onpoint::WheelSink {
    TPianoGraph &pg;
    Tmidiplayer &mp;
    explicit WheelOut(TPianoGraph &p, Tmidiplayer &m) : pg(p), mp(m) {}
    // Chooses which clock holdclock and resumeclock act on: the dotimer flag when the box is
    // checked, the Player's Timer1 otherwise. A form or box that is not there counts as unchecked.
    bool midiclock() const { return Form1 && Form1->Defain && Form1->Defain->Checked(); }
    void noteOff(int n, int ch) override { loopnotes::release(n, ch); }
    void alloff() override { pg.newmidioutreset(); }
    void zoom(int pct) override
    {
        // Whole-number arithmetic drops the fraction: a width of 805 at 110 percent becomes 885.
        // Repeated zooming in and out may therefore not return to the exact size.
        pg.setWidth(pg.Width() * pct / 100);
        pg.setHeight(pg.Height() * pct / 100);
    }
    void holdclock() override
    {
        listedited();  // every wheel edit holds the clock here, not through ClockHold
        if (midiclock())
            mp.dotimer = false;
        else if (mp.Timer1)
            mp.Timer1->setEnabled(false);
    }
    // The clock runs again after a notch even when it was stopped before it.
    void resumeclock() override
    {
        if (midiclock())
            mp.dotimer = true;
        else if (mp.Timer1)
            mp.Timer1->resumeOnGrid();
    }
    void repeatcommand(int which) override { kblink::repeatCommand(which); }
    void repdo() override { kbonpoint::repdo(); }
};

// Runs one wheel notch in either direction. The boxes and Player fields are read into in, the
// values the notch may change into v, and the results are stored once the call returns. Without a
// Player nothing happens.
void notch(TPianoGraph &pg, bool up, TShiftState Shift)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    onpoint::WheelIn in;
    in.up = up;
    in.shift = Shift.has(ssShift);
    in.spinused = pg.spinused;
    // A spin that does not exist counts as 0.
    in.atloop = mp->atloopSpin ? mp->atloopSpin->Value() : 0;
    in.numinloop = mp->numinloop;
    in.lastl = mp->lastl;
    in.stayslice = mp->stayslice;
    in.accsel = mp->accsel;
    in.patloop = pg.patloop->Checked();
    in.mainloop = mainloop;
    in.srpt2 = mp->srpt2;
    in.srpt3 = mp->srpt3;
    in.arpseqtim = mp->arpseqtim;
    // orig and origtmp are passed as pointers, null when their window or group does not exist.
    in.orig = pianoroll ? &pianoroll->orig : nullptr;
    in.origtmp = mp->replacegroup ? &mp->replacegroup->origtmp : nullptr;
    in.mbelow = pg.mbelow;
    in.moct = pg.moct;
    in.velo = pg.vol->Checked();
    in.select = pg.selectpnt->Checked();
    in.solosel = pianoroll && pianoroll->mutesel && pianoroll->mutesel->Checked();
    in.notelen = pg.NoteLength->Checked();
    in.mvtm = pg.tmonpnt->Checked();
    in.merge = pg.merget->Checked();
    in.tmneg = pg.tmneg->Checked();
    in.snapto = pg.snapto->Checked();
    in.acctm = pg.acctm->Checked();
    in.midiinq = pg.midiinq;
    in.mvvc = pg.mvonpnt->Checked();
    in.mute = pg.plussoff->Checked();
    in.mvchn = pg.Chnonpnt->Checked();
    in.contain = pg.contain->Checked();
    in.trig = pg.onptchan->Checked();
    in.acctrig = pg.acctrig->Checked();
    in.lp = pg.onptLp->Checked();
    in.accpulse = mp->chanrepeat2 && mp->chanrepeat2->Checked();
    in.holdonptchan = pg.holdonptchan;
    in.holdacc = pg.holdacc;
    in.holdonptlp = pg.holdonptlp;
    in.kbchan = pg.KbdChanSpin->Value();
    // Stops at the first checked box, counting from 1: with the second and fourth checked the
    // result is 2.
    for (int i = 0; i < 4 && !in.selective; ++i)
        if (pg.tmSelective[static_cast<size_t>(i)]->Checked())
            in.selective = i + 1;
    in.source = pg.setacc->Checked()    ? onpoint::Source::Acc
                : pg.setacc2->Checked() ? onpoint::Source::Acc2
                                        : onpoint::Source::Main;
    in.repeatbool = mp->repeatbool;
    in.repeatbooldub = mp->repeatbooldub;
    in.repeatboolacc2 = mp->repeatboolacc2;
    in.repeatbooldub2 = mp->repeatbooldub2;
    in.kpandacc2 = rcunit(*midiplayer).kpandacc2 && rcunit(*midiplayer).kpandacc2->Checked();
    in.rcnumb = midiplayer->rcnumb;
    // Keeps each list together with its own channel set: chans2used for Acc, chanset3 for Acc2 and
    // chanset for Main. Choosing both in one place prevents a list from being edited with another
    // list's channels.
    auto listof = [&](onpoint::Source s, midifpointer &head, chanset32 &chans) {
        switch (s) {
        case onpoint::Source::Acc: head = mp->mfsustst; chans = mp->chans2used; break;
        case onpoint::Source::Acc2: head = mp->ntrlst; chans = mp->chanset3; break;
        default: head = mainst; chans = mp->chanset; break;
        }
    };
    // The plain pair follows the view's own source boxes, whatever the Assembly window says.
    listof(in.source, in.plain, in.plainchans);
    // The Assembly window's "KB" with its button held picks the list by its own radios.
    onpoint::Source over = in.source;
    if (SessionForm && SessionForm->mvkb->Checked() && SessionForm->mdown) {
        // The second radio overrides any source, the first only Main: with Acc2 chosen on the view
        // and acc1 checked, the list stays Acc2.
        if (SessionForm->acc2->Checked())
            over = onpoint::Source::Acc2;
        else if (in.source == onpoint::Source::Main && SessionForm->acc1->Checked())
            over = onpoint::Source::Acc;
    }
    // Without an override this is the same list as the plain one, so both pairs are filled in
    // every case.
    listof(over, in.assembly, in.assemblychans);
    in.main = mainst;
    in.chanplay = mp->chanplay;
    in.playchanspin = mp->playchanspin ? mp->playchanspin->Value() : 0;
    in.distrchans = pg.distrchans;
    in.mixbset = pg.mixbset;
    in.sustar = &kbonpoint::chan().sustar;
    in.sustaroff = &kbonpoint::chan().sustaroff;
    // Passed by address, like cintime below, so the notch works on the same data as the pointer's
    // time edit and not on a copy.
    in.tmonlyset = &pg.tmonlyset;
    in.cintime = &kbonpoint::time().cintime;

    onpoint::WheelVars v;
    // The numbers are working copies, and a change to them reaches the Player or the view only
    // through the assignments after the call.
    v.lastarpseqtim = mp->lastarpseqtim;
    v.trg = mp->trg;
    v.usevol = mp->usevol;
    v.usevolacc = mp->usevolacc;
    v.usevollp = midiplayer->usevollp;
    v.volvartrig = mp->volvartrig;
    v.volvar = mp->volvar;
    v.volvarlp = mp->volvarlp;
    v.uselength = pg.uselength;
    v.uselengthacc = pg.uselengthacc;
    // These four are pointers to the view's own data, so changes made through them take effect at
    // once and need no copying back.
    v.onpt = &pg.onpt;
    v.onptacc = &pg.onptacc;
    v.onptloop = &pg.onptloop;
    v.chnopt = &pg.chnopt;
    v.selfilter = selfilter;
    WheelOut out(pg, *mp);
    onpoint::wheel(pg, v, in, out);
    // Stored after the whole notch, so anything the sink calls during it still finds the old
    // values in the Player and the view.
    mp->lastarpseqtim = v.lastarpseqtim;
    mp->trg = v.trg;
    mp->usevol = v.usevol;
    mp->usevolacc = v.usevolacc;
    midiplayer->usevollp = v.usevollp;
    mp->volvartrig = v.volvartrig;
    mp->volvar = v.volvar;
    mp->volvarlp = v.volvarlp;
    pg.uselength = v.uselength;
    pg.uselengthacc = v.uselengthacc;
}

}  // namespace

namespace kbonpoint {

void FormMouseWheelUp(TPianoGraph &pg, TShiftState Shift) { notch(pg, true, Shift); }
void FormMouseWheelDown(TPianoGraph &pg, TShiftState Shift) { notch(pg, false, Shift); }

// Connects both directions to the view. The handlers hold a reference to pg, not a copy, so the
// view must exist as long as they can be called; the pointer position they receive is ignored.
void wirewheel(TPianoGraph &pg)
{
    // Handled stays false: the wheel goes on to whatever else takes it.
    pg.OnMouseWheelUp = [&pg](TObject *, TShiftState sh, int, int, bool &) { FormMouseWheelUp(pg, sh); };
    pg.OnMouseWheelDown = [&pg](TObject *, TShiftState sh, int, int, bool &) { FormMouseWheelDown(pg, sh); };
}

}  // namespace kbonpoint
