// The keyboard view's time and channel edit of a pointer step: the handler gathers the
// controls, the Player's and the Mix window's state and calls the edit (OnPoint_time.cpp).
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "editors/voiceinfoUnit.h"
#include "editors/LoopNotes.h"
#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "generator/GenLinks.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

namespace {

// Carries the edit's effects back to the program: sounding notes end, rows are recorded and the
// Mix window is marked, without the edit knowing these windows. It holds a reference to the view,
// so it must not outlive it.
struct TimeOut : onpoint::TimeSink {
    TPianoGraph &pg;
    explicit TimeOut(TPianoGraph &p) : pg(p) {}
    void noteOff(int n, int ch) override { loopnotes::release(n, ch); }
    void record(int pc, int n, int ch, bool on, int v) override
    {
        // Notes moved outside 0 to 127 are not recorded. recordrow takes the velocity first, and
        // the column is passed as 0.
        if (n >= 0 && n <= 127)
            recordrow(v, pc, 0, n, on, ch);
    }
    void alloff() override { pg.newmidioutreset(); }
    void mixmark(onpoint::Source list, int ch, bool bluetest) override
    {
        // The enum's numeric value is passed on as the list number, so changing the order of
        // Source would mark another list.
        kblink::mixEdited(static_cast<int>(list), ch, bluetest);
    }
};

}  // namespace

namespace kbonpoint {
OnPointTimeState &time()
{
    // One state for the whole program, created on first use and kept between pointer steps. The
    // wheel uses its cintime as well.
    static OnPointTimeState s;
    return s;
}
}  // namespace kbonpoint

// Runs one step: gather the input, load the state, call timemove, then store what it changed. Y
// goes through by reference, so timemove can alter the caller's value.
void TPianoGraph::mvtmonpnt(int k, int lastn, int &Y, int gn)
{
    const onpoint::MoveIn mv = onpointinput();
    onpoint::TimeIn in;
    in.b = mv.b;
    in.merge = merget->Checked();
    in.tmneg = tmneg->Checked();
    in.contain = contain->Checked();
    in.mutetime = mutetime->Checked();
    in.all = tmAll->Checked();
    // Stays at its default when none is checked; boxes count from 1.
    for (int i = 0; i < 4; ++i)
        if (tmSelective[static_cast<size_t>(i)]->Checked())
            in.selective = i + 1;
    in.calcnearest = calcnearest;
    in.storeplay = storeplay;
    in.playpause = playpause;
    in.p2active = p2active;
    in.recording = mv.recording;
    in.midiinq = midiinq;
    in.distrchans = distrchans;
    in.mutemain = mutemain;
    in.moct = moct;
    in.butmvcnt = butmvcnt;
    in.withcnt = withcnt;
    in.source = setacc->Checked()    ? onpoint::Source::Acc
                : setacc2->Checked() ? onpoint::Source::Acc2
                                     : onpoint::Source::Main;
    in.range = mv.range;
    in.head = mv.head;
    in.midiinchans = mv.midiinchans;
    in.mixbset = mixbset;
    in.chns = kbonpoint::time().chns;
    in.sustar = &kbonpoint::chan().sustar;
    in.sustaroff = &kbonpoint::chan().sustaroff;
    in.chanspin2 = midiplayer && playerlinks(*midiplayer).chanspin2 ? playerlinks(*midiplayer).chanspin2->Value() : 0;
    in.vmute = voiceinfo && voiceinfo->Vmute;
    chanset32 chans = mv.chans;
    if (const Tmidiplayer *mp = midiplayer) {
        in.bylp = mp->bylp && mp->bylp->Checked();
        in.repeatbool = mp->repeatbool;
        in.stayslice = mp->stayslice;
        in.repeatv = mp->repeatv;
        in.tmoffset = mp->tmoffset;
        in.playchanspin = mp->playchanspin ? mp->playchanspin->Value() : 0;
        in.chansused = mp->chansused;
        in.chans2used = mp->chans2used;
        in.chanset = mp->chanset;
        in.acc = mp->mfsustst;
        in.accloop = mp->accLoopLength();
        // Bit n stands for channel n, so channel 10 drops out unless the spin is set to it: a mask
        // of channels 1 and 10 (0x402) becomes 0x002.
        if (in.playchanspin != 10)
            chans &= ~(chanset32{1} << 10);
    }
    in.chans = chans;
    onpoint::TimeSets sets{&tmonlyset, &tm5onlyset};
    onpoint::TimeState &ts = kbonpoint::time().ts;
    // These values live elsewhere and may have changed since the last step, so they are loaded
    // afresh before the call and written back after it.
    ts.mvinc = mvinc;
    ts.selfilter = selfilter;
    ts.cint2 = midiplayer->cint2;
    nochange = false;
    TimeOut out(*this);
    onpoint::timemove(*this, ts, in, sets, out, k, lastn, Y, gn);
    mvinc = ts.mvinc;
    selfilter = ts.selfilter;
    midiplayer->cint2 = static_cast<int16_t>(ts.cint2);
    // The Player's flag is only ever raised here. The state's own flag is lowered afterwards,
    // because the state outlives this call and would raise it again at the next step.
    if (ts.recing)
        midiplayer->recing = true;
    ts.recing = false;
    if (midiplayer)
        midiplayer->oc = static_cast<int16_t>(ts.oc);
}
