// The keyboard view's on-point controls and mouse-move handler: the handlers gather the
// controls' state and hand it to the pointer engine (OnPoint.cpp).
#include "keyboard/piangraph.h"

#include "arps/Arp.h"
#include "editors/LoopNotes.h"
#include "fretboard/KbPntHand.h"
#include "keyboard/KbBlue.h"
#include "keyboard/KbLinks.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/OnPointEdits.h"

#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// What a move sends: the keyboard window's output and the recording list.
struct KbSink : onpoint::Sink {
    // Borrowed, not owned: the handlers below build a sink on the stack for one engine call, so
    // the reference never has to outlive the window.
    TPianoGraph &pg;
    explicit KbSink(TPianoGraph &p) : pg(p) {}
    void noteOff(int n, int ch) override { pg.pointernotes.release(n, ch); }
    void loopOff(int n, int ch) override { loopnotes::release(n, ch); }
    void noteOn(int n, int v, int ch) override
    {
        // The engine may hand over a velocity outside the MIDI range, so it is held to 0..127
        // here: 140 goes out as 127 and -5 as 0.
        pg.pointernotes.strike(n, std::clamp(v, 0, 127), ch);
    }
    void record(int pc, int n, int ch, bool on, int v) override
    {
        // recordrow takes its arguments in another order than this method: the velocity first,
        // then pc, a fixed 0, the note, the on flag and the channel.
        recordrow(v, pc, 0, n, on, ch);
    }
    void alloff() override { pg.newmidioutreset(); }
    void pitchbend(int v, int ch) override { LayoutForm->pitchbend(v, v, ch); }
    void bendlist() override { pg.pitchbendclk(); }
    // Pitch edits come back into the window here: the engine calls this during a move, mvonpntro
    // gathers a fresh input of its own and calls onpoint::pitchmove. Y travels by reference all
    // the way, so a change made there reaches the move that is still running.
    void pitchedit(int k, int prev, int &Y, int note) override { pg.mvonpntro(k, prev, Y, note); }
    void timeedit(int k, int prev, int &Y, int note) override { pg.mvtmonpnt(k, prev, Y, note); }
    void fallchannelsec() override { pg.fallchannelsec(); }
    void storerid(int n) override { pg.storerid(n); }
    void addchannop(int note, int ch, bool on) override { pg.addchannop(note, ch, on); }
    void arpfeed(int k, int note, int pc, bool before) override { pg.arpfeed(k, note, pc, before); }
    // A pitch move marks its channel edited in the Mix window's row of the chosen list.
    void mixedited(int ch) override
    {
        // Row 1 stands for setacc, 2 for setacc2 and 0 for neither. The test order matches the one
        // in onpointinput, so the row marked belongs to the list whose head and channels the
        // engine was given.
        kblink::mixEdited(pg.setacc->Checked() ? 1 : pg.setacc2->Checked() ? 2 : 0, ch, true);
    }
    // The leading :: is needed: inside this method the plain name would find the method itself and
    // not the global flag.
    void graphplay() override { ::graphplay = true; }
    void endall() override { pg.pointernotes.endall(); }
};

}  // namespace

// True while one of the three melodic items is checked. Testing FollowOnPoint for null covers the
// other two, because buildOnPointControls creates all three in one go; before that the answer is
// false.
bool TPianoGraph::melodic() const
{
    return FollowOnPoint && (FollowOnPoint->Checked() || AccFollowOnPoint->Checked() ||
                             MainandAcc->Checked());
}

// Copies the check marks into plain flags, so the engine never touches a control. A control that
// does not exist yet counts as unchecked. A disabled box still counts as checked if its mark is
// set, since Enabled is not looked at.
onpoint::Boxes TPianoGraph::onpointboxes() const
{
    onpoint::Boxes b;
    auto on = [](const TCheckBox *c) { return c && c->Checked(); };
    b.onpoint = on(playonmouse);
    // Include1, like FollowOnPoint below, is a menu item and not a check box, so the helper above
    // cannot take it and the null test is written out.
    b.include = Include1 && Include1->Checked();
    b.withint = on(WithInt);
    b.withint2 = on(WithInt2);
    b.cntrpt = on(CntrPt);
    b.cntrpt2 = on(cntrpt2);
    // The caption is where the placing mode is stored. The right-button handler on CntrPt flips it
    // and both counter spins read it, so rewording "CntrPt" in one place would break the mode
    // everywhere else.
    b.countermode = CntrPt && CntrPt->Caption() == "CntrPt";
    b.pitchbend = on(PitchBend);
    b.xtpb = on(xtpb);
    b.mvvc = on(mvonpnt);
    b.oct = on(Oct);
    b.mute = on(plussoff);
    b.velo = on(vol);
    b.notelen = on(NoteLength);
    b.select = on(selectpnt);
    b.mvtm = on(tmonpnt);
    b.mvchn = on(Chnonpnt);
    b.chanopt = on(Chanopt);
    b.trig = on(onptchan);
    b.acctrig = on(acctrig);
    b.lp = on(onptLp);
    b.hold = on(holdlp);
    b.accmv = on(accmv);
    b.acctm = on(acctm);
    b.distarp = on(Distarp1);
    b.rec = on(rec);
    // The two flags differ: melodic is set by any of the three melodic items, followonpoint by the
    // first one alone.
    b.melodic = melodic();
    b.followonpoint = FollowOnPoint && FollowOnPoint->Checked();
    return b;
}

// Collects what the engine needs for one event. Settings are copied by value and stay as they were
// when the event began, while the key positions, trigger fields and channel options go as pointers
// to the window's live data. Build it anew for each event and do not keep it.
onpoint::MoveIn TPianoGraph::onpointinput() const
{
    onpoint::MoveIn in;
    in.b = onpointboxes();
    in.moct = moct;
    in.pianochan = pianochan;
    in.distar3 = distar3;
    in.keys = &keypos2;
    in.plonums = LayoutForm ? &LayoutForm->plonums : nullptr;
    // The engine may write through these pointers, although this method is const. That is valid
    // because the handlers that call it work on a window that is not const itself.
    in.T = const_cast<kbtrig::TrigFields *>(&trT);
    in.A = const_cast<kbtrig::TrigFields *>(&trA);
    in.L = const_cast<kbtrig::TrigFields *>(&trL);
    in.L2 = const_cast<kbtrig::TrigFields *>(&trL2);
    in.chnopt = const_cast<Array1<uint8_t, 16> *>(&chnopt);
    in.p2active = p2active;
    in.playpause = playpause;
    in.selfilter = selfilter;
    in.range.mainloop = mainloop;
    in.patterns = storeplay;
    in.shiftstorerid = shiftstorerid;
    // Without a player the fields set in this block keep the defaults of MoveIn, and patterns
    // depends on storeplay alone.
    if (const Tmidiplayer *mp = midiplayer) {
        in.vollast = mp->vollast;
        in.midiinchans = mp->midiinchans;
        in.mtimercnt = mp->mtimercnt;
        in.range.atloop = mp->atloopSpin ? mp->atloopSpin->Value() : 0;
        in.range.loopfromvar = mp->loopfromvar;
        in.range.looptovar = mp->looptovar;
        in.range.numinloop = mp->numinloop;
        in.range.lastl = mp->lastl;
        in.patterns = storeplay || mp->repeatbool;
        // Recording counts while the text window records, unless trigArp1 is checked; holdtrigarp
        // lifts that exception. With trigArp1 checked the flag is therefore false until arpfeed,
        // or other code, sets holdtrigarp. A missing trigArp1 counts as unchecked.
        in.recording = miditextform && miditextform->recording() &&
                       (!mp->trigArp1 || !mp->trigArp1->Checked() || holdtrigarp);
        // The list head and its channel set are chosen together and must stay a pair. If both
        // setacc and setacc2 were checked, setacc would win.
        if (setacc && setacc->Checked()) {
            in.head = mp->mfsustst;
            in.chans = mp->chans2used;
        } else if (setacc2 && setacc2->Checked()) {
            in.head = mp->ntrlst;
            in.chans = mp->chanset3;
        } else {
            in.head = mainst;
            in.chans = mp->chanset;
        }
    }
    // These two boxes belong to the window, so they are read whether or not there is a player.
    in.range.patloop = patloop && patloop->Checked();
    in.range.toloopnum = toloopnum && toloopnum->Checked();
    return in;
}

// Gather, then move. The input is taken before the engine runs, so a setting that a callback
// changes during the move, such as holdtrigarp in arpfeed, shows in the copied flags only at the
// next event.
void TPianoGraph::FormMouseMove(TObject *, TShiftState, int X, int Y)
{
    const onpoint::MoveIn in = onpointinput();
    KbSink out(*this);
    onpoint::move(*this, in, out, X, Y);
}

// Moves over the drawn keys arrive in the box's coordinates, which are the window's.
void TPianoGraph::kbboxMouseMove(TObject *s, TShiftState sh, int X, int Y)
{
    // With the box at Left 10 and Top 40, a move at (5, 6) inside it is handled as (15, 46).
    FormMouseMove(s, sh, X + kbbox->Left(), Y + kbbox->Top());
}

// Ends what the pointers sound and, for a click, then parks them at the given point. X and Y
// matter only when click is true. Both steps work from the same input, gathered before the
// release.
void TPianoGraph::pointersletgo(bool click, int X, int Y)
{
    const onpoint::MoveIn in = onpointinput();
    KbSink out(*this);
    onpoint::letgo(*this, in, out);
    if (click)
        onpoint::park(*this, in, X, Y);
}

namespace {
// Lives as long as the program, not for one call. mvonpntro reloads mvinc, fallset1 and selfilter
// before each pitch move; oc is not reloaded and carries over from the move before.
onpoint::PitchState kbpitch;
}  // namespace

// Reached from the engine through KbSink::pitchedit. It fills the input for a pitch edit, copies
// the shared counters into kbpitch, runs onpoint::pitchmove and copies the results back. Skipping
// the copy back would lose the progress of mvinc and selfilter between moves.
void TPianoGraph::mvonpntro(int k, int lastn, int &Y, int gn)
{
    onpoint::PitchIn in;
    // Reusing the move's input keeps the boxes, loop range, list head, channels and recording flag
    // worked out by one set of rules for moves and edits alike.
    const onpoint::MoveIn mv = onpointinput();
    in.b = mv.b;
    in.contain = contain->Checked();
    in.mutetime = mutetime->Checked();
    in.all = All1->Checked();
    in.unison = unison->Checked();
    // The choice is counted from 1: Selective[2] checked gives 3. With none checked, the field
    // keeps its default.
    for (int i = 0; i < 4; ++i)
        if (Selective[static_cast<size_t>(i)]->Checked())
            in.selective = i + 1;
    in.storeplay = storeplay;
    in.playpause = playpause;
    in.p2active = p2active;
    in.mutetrig = mutetrig;
    in.usevolsetting = usevolsetting;
    in.recording = mv.recording;
    in.moct = moct;
    in.butmvcnt = butmvcnt;
    in.range = mv.range;
    in.head = mv.head;
    in.midiinchans = mv.midiinchans;
    in.mixbset = mixbset;
    in.allm = graphset;
    in.plonums = mv.plonums;
    // Addresses, not copies, so pitchmove works on the channel state that kbonpoint holds.
    in.sustar = &kbonpoint::chan().sustar;
    in.sustaroff = &kbonpoint::chan().sustaroff;
    // Gives lo up to but not including hi: for 0 and 4 the results are 0 to 3. hi must be greater
    // than lo, as the remainder needs a divisor above zero.
    in.random = [](int lo, int hi) { return lo + std::rand() % (hi - lo); };
    chanset32 chans = mv.chans;
    if (const Tmidiplayer *mp = midiplayer) {
        in.repeatbool = mp->repeatbool;
        in.stayslice = mp->stayslice;
        in.volsetting = mp->volsetting;
        in.samSpin = mp->samSpin ? mp->samSpin->Value() : 1;
        in.numinloop = mp->numinloop;
        in.mtimercnt = mp->mtimercnt;
        // Bit 10 is taken out of the channels to edit unless playchanspin stands at 10. With bits
        // 10 and 11 set, 0xC00 becomes 0x800. A missing spin also removes the bit; with no player
        // at all the set stays as it was.
        if (!(mp->playchanspin && mp->playchanspin->Value() == 10))
            chans &= ~(1u << 10);
    }
    in.chans = chans;
    kbpitch.mvinc = mvinc;
    kbpitch.fallset1 = kbonpoint::chan().fallset1;
    kbpitch.selfilter = selfilter;
    KbSink out(*this);
    onpoint::pitchmove(*this, kbpitch, in, out, k, lastn, Y, gn);
    // The engine changed its own copies, so the window takes them back before the next move reads
    // them.
    mvinc = kbpitch.mvinc;
    selfilter = kbpitch.selfilter;
    if (midiplayer)
        midiplayer->oc = static_cast<int16_t>(kbpitch.oc);
}
// Pointer k's note goes to the arpeggiators that listen to the keyboard: "Arp1" and "Arp1 Alt."
// before the note sounds, the other four after it.
void TPianoGraph::arpfeed(int k, int note, int pc, bool beforesound)
{
    const Tmidiplayer *mp = midiplayer;
    // A window playing its stored chords takes notes only while it records them; "Arp3" under
    // pointer 3 never does, whatever its "Expand" box says.
    const auto idle = [k](const TArpBase &w) {
        if (k == 3 && &w == ArpF2)
            return !w.playstoresbool;
        // A checked "Expand" box refuses the note whatever the other flags are. With it unchecked,
        // a window that plays its stores still accepts when recstore is set.
        return !w.expand->Checked() && (!w.playstoresbool || w.recstore);
    };
    const auto takes = [&](const TArpBase &w) {
        // A hidden window takes nothing, even if its settings would allow it.
        if (!w.Showing() || !idle(w))
            return false;
        // With the filter on, k - 1 must lie from bgn to arparcnt - en. For bgn 1, en 1 and
        // arparcnt 4 that is 1 to 3, so pointers 2, 3 and 4 pass and pointer 1 is refused. Without
        // a player the filter is not applied.
        if (selfilter && mp && !(mp->bgn <= k - 1 && w.arparcnt - mp->en >= k - 1))
            return false;
        // Pointer 1 passes even when arparcnt is 0. With arparcnt 3, pointers 2 and 3 pass and
        // pointer 4 does not.
        return k == 1 || w.arparcnt > k - 1;  // a chord note for this pointer
    };
    const auto took = [](TArpBase &w) {
        w.curset.clear();
        w.recstoreact = true;
    };
    // One call serves one group and returns, so the engine has to call twice per note, with the
    // flag true and then false, to reach all six windows. The numbers in the window and run names
    // do not line up, ArpF2 going with arp3run, so keep the pairs as they stand.
    if (!beforesound) {
        kbpnt::hand({{ArpF2, &arp3run}, {ArpF3, &arp2run}, {ArpF22, &arp3altrun}, {ArpF32, &arp2altrun}}, k,
                    note, pc, takes, took);
        return;
    }
    // "Arp1" minimised with "KB Pnt" checked holds the trigger arpeggio instead.
    if (k == 1 && ArpForm && ArpForm->Showing() && idle(*ArpForm) && ArpForm->KBPnt->Checked() &&
        ArpForm->WindowState() == wsMinimized)
        holdtrigarp = true;
    // Setting holdtrigarp does not replace this step: the note is still offered to both windows,
    // and takes decides for each.
    kbpnt::hand({{ArpForm, &arp1run}, {ArpForm2, &arp1altrun}}, k, note, pc, takes, took);
}

// ------------------------------------------------------------------ menu items

void TPianoGraph::FollowOnPointClick(TObject *)
{
    // Clicking the item again leaves it checked; melodic mode ends by choosing another item of the
    // radio group.
    FollowOnPoint->setChecked(true);
}

// The flag and the menu mark have to change together. Neither of the two pass items has AutoCheck,
// so without setChecked here the menu would go on showing the old choice.
void TPianoGraph::Repeatonreversepass1Click(TObject *)
{
    onpnt2 = true;
    Repeatonreversepass1->setChecked(true);
}

void TPianoGraph::Norepeatonreversepass1Click(TObject *)
{
    onpnt2 = false;
    Norepeatonreversepass1->setChecked(true);
}

// These two items are not made radio items, so choosing one must clear the other by hand.
// calcnearest mirrors the choice and has to change with the marks.
void TPianoGraph::UsePointerdirection1Click(TObject *)
{
    CalculateNearest1->setChecked(false);
    UsePointerdirection1->setChecked(true);
    calcnearest = false;
}

// Checked gives mr2setcnt 10, unchecked gives 1. On checking, copymf runs only if exactly one of
// onptchan and acctrig is checked and mvonpnt is not: onptchan alone triggers it, both together do
// not.
void TPianoGraph::UseReplaceClick(TObject *)
{
    UseReplace->setChecked(!UseReplace->Checked());
    if (UseReplace->Checked()) {
        mr2setcnt = 10;
        if (onptchan->Checked() != acctrig->Checked() && !mvonpnt->Checked())
            copymf();
    } else {
        mr2setcnt = 1;
    }
}

// Toggles the item first, because the captions below depend on the new state. Then it clicks the
// checked Selective item again, so that its handler runs once more with the new setting.
void TPianoGraph::UseAccClick(TObject *)
{
    UseAcc->setChecked(!UseAcc->Checked());
    static const char *const withacc[4] = {
        "Selective1(Acc) Inside Harmony", "Selective2(Acc) Outside ' ",
        "Selective3(Acc) Inside Rhythm", "Selective4(Acc) Outside ' "};
    static const char *const plain[4] = {"Selective1 Inside Harmony", "Selective2 Outside ' ",
                                         "Selective3 Inside Rhythm", "Selective4 Outside '"};
    for (int i = 0; i < 4; ++i)
        Selective[i]->setCaption(UseAcc->Checked() ? withacc[i] : plain[i]);
    // With "All" chosen no Selective item is in force, so there is nothing to apply again.
    if (All1->Checked())
        return;
    for (TMenuItem *it : Selective)
        if (it->Checked()) {
            // Stops after one click: the items form a radio group, and the click may itself change
            // the marks this loop is reading.
            it->Click();
            break;
        }
}

void TPianoGraph::SRClick(TObject *)
{
    SR->setChecked(true);
}

// ------------------------------------------------------------------ the controls

void TPianoGraph::buildOnPointControls()
{
    // The rest of this method relies on controls it does not create: mvonpnt, rec, the three
    // source buttons and kbbox must exist before it is called. The group's top of 286 is the same
    // value layoutOnPoint uses.
    const int y = 290;
    OnPointGroup = new TGroupBox(this, "OnPointGroup");
    OnPointGroup->setCaption("On - Point");
    OnPointGroup->setBounds(2, y - 4, 700, 62);
    auto box = [this](TCheckBox *&b, const char *name, const char *caption) {
        b = new TCheckBox(OnPointGroup, name);
        b->setCaption(caption);
        // A placeholder position. layoutOnPoint sets the place and width later but keeps this
        // height of 20.
        b->setBounds(0, 0, 24, 20);
        // Boxes start disabled; playonmouse is enabled right after it is made, as it is the switch
        // that enables others.
        b->setEnabled(false);
    };
    box(playonmouse, "playonmouse", "On Point");
    playonmouse->setEnabled(true);
    playonmouse->OnClick = [this](TObject *s) { playonmouseClick(s); };
    box(Oct, "Oct", "Oct");
    box(plussoff, "plussoff", "Mute");
    box(vol, "vol", "Velo");
    box(NoteLength, "NoteLength", "Note Len");
    box(selectpnt, "selectpnt", "Select");
    box(tmonpnt, "tmonpnt", "Mv Tm");
    box(Chnonpnt, "Chnonpnt", "Mv Chn");
    box(contain, "contain", "Kp");
    box(accmv, "accmv", "Acc");
    box(tmneg, "tmneg", "o");
    box(merget, "merget", "m");
    box(acctm, "acctm", "Acc");
    box(snapto, "snapto", "Snap to");
    box(bylp, "bylp", "By Lp");
    box(mutetime, "mutetime", "m.t.");
    box(WithInt, "WithInt", "With-");
    box(WithInt2, "WithInt2", "");
    box(CntrPt, "CntrPt", "With-");
    box(cntrpt2, "cntrpt2", "");
    // No pointer state to reset here, only the count to refresh.
    for (TCheckBox *b : {WithInt, WithInt2})
        b->OnClick = [this](TObject *) { countpointers(); };
    // A counter pointer starts afresh: no last note, no followed group.
    CntrPt->OnClick = [this](TObject *) {
        // This pointer's state sits in lastnnum3 and slot 4 of fallowson; the second counter
        // pointer uses last2nnum3 and slot 5. gnnumset has no such split and is emptied as a whole
        // by either box.
        lastnnum3 = 0;
        fallowson[4] = false;
        countpointers();
        gnnumset.clear();
    };
    cntrpt2->OnClick = [this](TObject *) {
        last2nnum3 = 0;
        fallowson[5] = false;
        countpointers();
        gnnumset.clear();
    };
    // The right button switches both counter pointers between trailing ("With-") and mirrored
    // ("CntrPt") placing; the spins' handlers then place them by the new mode.
    CntrPt->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        if (b != mbRight)
            return;
        const bool tocounter = CntrPt->Caption() != "CntrPt";
        cntrptvar = tocounter ? 317 : 25;
        cntrpt2var = tocounter ? 391 : 125;
        // The caption must change before the spins do, because their OnChange reads it. Moving
        // CntrPt2Spin to 3 then gives 3 * 25 + 316 = 391; under the old caption it would give (3 -
        // 1) * 25 = 50.
        CntrPt->setCaption(tocounter ? "CntrPt" : "With-");
        CntrPtSpin->setValue(tocounter ? 0 : 2);
        CntrPt2Spin->setValue(tocounter ? 3 : 6);
    };
    auto spin = [this](TSpinEdit *&s, const char *name, int v) {
        s = new TSpinEdit(OnPointGroup, name);
        s->setMinValue(-9);
        s->setMaxValue(16);
        s->setValue(v);
        s->setBounds(0, 0, 44, 22);
    };
    // The first values are set before OnChange is assigned, so they do not run the handlers: the
    // offsets and woct are not derived from the spins until a later change.
    spin(intspin, "intspin", 3);
    spin(int2Spin, "int2Spin", 5);
    spin(CntrPtSpin, "CntrPtSpin", 2);
    spin(CntrPt2Spin, "CntrPt2Spin", 6);
    // One step of the spin is 25, counted from 1: 3 gives an offset of 50, 1 gives 0 and -9 gives
    // -250. From 5 upwards woct becomes 12. int2Spin writes the same woct, so the spin changed
    // last decides it.
    intspin->OnChange = [this](TObject *) {
        withvar = static_cast<int16_t>((intspin->Value() - 1) * 25);
        woct = intspin->Value() >= 5 ? 12 : 0;
    };
    int2Spin->OnChange = [this](TObject *) {
        withvar2 = static_cast<int16_t>((int2Spin->Value() - 1) * 25);
        woct = int2Spin->Value() >= 5 ? 12 : 0;
    };
    // At 2 the offset is 25 when trailing and 2 * 25 + 316 = 366 when mirrored. Over the spin's
    // range of -9 to 16 both forms fit in 16 bits.
    CntrPtSpin->OnChange = [this](TObject *) {
        cntrptvar = static_cast<int16_t>(CntrPt->Caption() == "CntrPt"
                                             ? CntrPtSpin->Value() * 25 + 316
                                             : (CntrPtSpin->Value() - 1) * 25);
    };
    // The mode comes from CntrPt's caption here too; cntrpt2 has no mode of its own.
    CntrPt2Spin->OnChange = [this](TObject *) {
        cntrpt2var = static_cast<int16_t>(CntrPt->Caption() == "CntrPt"
                                              ? CntrPt2Spin->Value() * 25 + 316
                                              : (CntrPt2Spin->Value() - 1) * 25);
    };
    // After a spin change the keys go back to "Midi Off", so the window's keys work again.
    for (TSpinEdit *sp : {intspin, int2Spin, CntrPtSpin, CntrPt2Spin}) {
        // Wraps the handler already there, so this loop has to come after the four assignments
        // above; earlier it would capture empty handlers. CanFocus is asked first because a hidden
        // or disabled control cannot take the focus.
        auto set = sp->OnChange;
        sp->OnChange = [this, set](TObject *s) {
            set(s);
            if (Button1 && Button1->CanFocus())
                Button1->SetFocus();
        };
    }

    // "On Point"'s popup.
    onpointMenu = new TPopupMenu(this, "onpointMenu");
    auto item = [](TMenuItem *parent, TMenuItem *&it, const char *name, const char *caption) {
        it = new TMenuItem(parent, name);
        it->setCaption(caption);
        parent->Add(it);
    };
    TMenuItem *root = onpointMenu->Items();
    item(root, Repeatonreversepass1, "Repeatonreversepass1", "Repeat on reverse pass");
    item(root, Norepeatonreversepass1, "Norepeatonreversepass1", "No repeat on reverse pass");
    item(root, Include1, "Include1", "Include");
    for (TMenuItem *it : {Repeatonreversepass1, Norepeatonreversepass1}) {
        it->setRadioItem(true);
        it->setGroupIndex(1);
    }
    // Sets the menu mark alone; onpnt2 is written by the two click handlers wired below.
    Norepeatonreversepass1->setChecked(true);
    Include1->setAutoCheck(true);
    Include1->setChecked(true);
    Repeatonreversepass1->OnClick = [this](TObject *s) { Repeatonreversepass1Click(s); };
    Norepeatonreversepass1->OnClick = [this](TObject *s) { Norepeatonreversepass1Click(s); };
    playonmouse->setPopupMenu(onpointMenu);

    // The move boxes' popup: one radio group, then three plain items.
    mvvcpopup = new TPopupMenu(this, "mvvcpopup");
    root = mvvcpopup->Items();
    item(root, All1, "All1", "All");
    static const char *const sel[4] = {"Selective1 - Inside Harmony", "Selective2 - Outside ' '",
                                       "Selective3 - Inside Rhythm", "Selective4 - Outside ' '"};
    static const char *const selname[4] = {"Selective1", "Selective21", "Selective31",
                                           "Selective41"};
    for (int i = 0; i < 4; ++i)
        item(root, Selective[i], selname[i], sel[i]);
    item(root, FollowOnPoint, "FollowOnPoint", "Melodic On-Point");
    FollowOnPoint->setHint("Given Main, Acc, or Acc2 setting, moves only notes initially captured.");
    item(root, AccFollowOnPoint, "AccFollowOnPoint", "Acc Melodic On-Point");
    item(root, MainandAcc, "MainandAcc", "Main and Acc Melodic On-Point");
    item(root, unison, "unison", "Roundabout");
    item(root, UseReplace, "UseReplace", "Use Replace");
    UseReplace->setHint("Any Player Replace options selected will apply.");
    item(root, UseAcc, "UseAcc", "Use Acc for Selective");
    TMenuItem *radios[] = {All1, Selective[0], Selective[1], Selective[2], Selective[3],
                           FollowOnPoint, AccFollowOnPoint, MainandAcc};
    const char keys[] = {'H', 'I', 'J', 'K', 'L', 'M', 'A', 'B'};
    // radios and keys run in parallel, so an item added to one needs its partner in the other and
    // a new loop limit.
    for (int i = 0; i < 8; ++i) {
        radios[i]->setRadioItem(true);
        radios[i]->setGroupIndex(2);
        radios[i]->setAutoCheck(true);
        radios[i]->setShortCut(ShortCut(keys[i], TShiftState(ssCtrl)));
    }
    All1->setChecked(true);
    // Hidden and disabled at the start, but they must exist, because melodic() reads both.
    for (TMenuItem *it : {AccFollowOnPoint, MainandAcc}) {
        it->setVisible(false);
        it->setEnabled(false);
    }
    // unison flips its own mark. UseReplace and UseAcc get no AutoCheck because their handlers
    // flip it; with both, a click would turn the mark twice and leave it unchanged.
    unison->setAutoCheck(true);
    UseReplace->setShortCut(ShortCut('U', TShiftState(ssCtrl)));
    UseAcc->setShortCut(ShortCut('S', TShiftState(ssCtrl)));
    FollowOnPoint->OnClick = [this](TObject *s) { FollowOnPointClick(s); };
    UseReplace->OnClick = [this](TObject *s) { UseReplaceClick(s); };
    UseAcc->OnClick = [this](TObject *s) { UseAccClick(s); };
    for (TCheckBox *b : {mvonpnt, tmonpnt, plussoff, mutetime})
        b->setPopupMenu(mvvcpopup);

    // "Mv Tm"'s own popup.
    mvtmPopup = new TPopupMenu(this, "mvtmPopup");
    root = mvtmPopup->Items();
    item(root, UsePointerdirection1, "UsePointerdirection1", "Use Pointer Direction");
    item(root, CalculateNearest1, "CalculateNearest1", "Calculate Nearest");
    // The separator is never needed again, so its pointer is a throwaway local; the menu keeps the
    // item.
    TMenuItem *line = nullptr;
    item(root, line, "N41", "-");
    item(root, tmAll, "tmAll", "All");
    for (int i = 0; i < 4; ++i)
        item(root, tmSelective[i], ("tmSelective" + std::to_string(i + 1)).c_str(),
             ("Selective" + std::to_string(i + 1)).c_str());
    UsePointerdirection1->setChecked(true);
    UsePointerdirection1->OnClick = [this](TObject *s) { UsePointerdirection1Click(s); };
    CalculateNearest1->OnClick = [this](TObject *) {
        UsePointerdirection1->setChecked(false);
        CalculateNearest1->setChecked(true);
        calcnearest = true;
    };
    TMenuItem *tmradios[] = {tmAll, tmSelective[0], tmSelective[1], tmSelective[2],
                             tmSelective[3]};
    // Takes the first five entries of the same key table, so Ctrl+H is the shortcut of both All1
    // and tmAll. Changing that table changes both popups.
    for (int i = 0; i < 5; ++i) {
        tmradios[i]->setRadioItem(true);
        tmradios[i]->setGroupIndex(3);
        tmradios[i]->setAutoCheck(true);
        tmradios[i]->setShortCut(ShortCut(keys[i], TShiftState(ssCtrl)));
    }
    tmAll->setChecked(true);

    // "Rec"'s popup: how the pointer's notes are written.
    recPopup = new TPopupMenu(this, "recPopup");
    root = recPopup->Items();
    item(root, SR, "SR", "Straight Repeat");
    item(root, Style1, "Style1", "Style 1");
    item(root, Style2, "Style2", "Style 2");
    item(root, Style3, "Style3", "Style 3 ");
    item(root, KbLpSnapto, "KbLpSnapto", "Kb Lp Snap to");
    // AutoCheck is given to the whole group here and taken back below from the three styles and
    // KbLpSnapto, whose handlers decide whether the mark may move. SR alone keeps it.
    for (TMenuItem *it : {SR, Style1, Style2, Style3, KbLpSnapto}) {
        it->setRadioItem(true);
        it->setGroupIndex(4);
        it->setAutoCheck(true);
    }
    SR->setChecked(true);
    SR->OnClick = [this](TObject *s) { SRClick(s); };
    // The styles are chosen only while "Rec" is checked.
    for (TMenuItem *it : {Style1, Style2, Style3}) {
        it->setAutoCheck(false);
        it->OnClick = [this, it](TObject *) {
            if (rec->Checked())
                it->setChecked(true);
        };
    }
    KbLpSnapto->setAutoCheck(false);
    KbLpSnapto->OnClick = [this](TObject *) {
        // Without a player the click does nothing and the mark stays on the item chosen before.
        if (!midiplayer)
            return;
        // With "Rec" unchecked the click only switches k1all off and leaves the menu mark where it
        // is.
        if (!rec->Checked()) {
            midiplayer->k1all = false;
            return;
        }
        KbLpSnapto->setChecked(true);
        midiplayer->k1all = true;
        // tmonlyset is kept when the player's useflt option is checked; a missing option counts as
        // unchecked.
        if (!(midiplayer->ploptions.useflt && midiplayer->ploptions.useflt->Checked()))
            tmonlyset.reset();
    };
    rec->setPopupMenu(recPopup);

    // The position in this array is the number the handlers receive: 0 main, 1 acc, 2 acc2, the
    // same numbering as the rows in KbSink::mixedited. The array may go out of scope, since the
    // handlers capture just the number.
    TRadioButton *sources[] = {setmain, setacc, setacc2};
    for (int i = 0; i < 3; ++i) {
        sources[i]->OnClick = [this, i](TObject *) { kbonpoint::sourceClick(*this, i); };
        sources[i]->OnMouseUp = [this, i](TObject *, TMouseButton, TShiftState, int, int) {
            kbonpoint::sourceMouseUp(*this, i);
        };
    }
    selectpnt->OnClick = [this](TObject *) { kbonpoint::selectpntClick(*this); };
    selectpnt->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        kbonpoint::selectpntMouseUp(*this, b);
    };
    rec->OnClick = [this](TObject *) { kbonpoint::recClick(*this); };
    rec->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) {
        kbonpoint::recMouseUp(*this);
    };
    MainandAcc->OnClick = [this](TObject *) { kbonpoint::MainandAccClick(*this); };
    Oct->OnClick = [this](TObject *) { kbonpoint::OctClick(*this); };
    Oct->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        kbonpoint::OctMouseUp(*this, b);
    };
    mutetime->OnClick = [this](TObject *) { kbonpoint::mutetimeClick(*this); };
    kbonpoint::wirewheel(*this);
    mvonpnt->OnClick = [this](TObject *) { kbonpoint::mvonpntClick(*this); };
    mvonpnt->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) {
        kbonpoint::mvonpntMouseUp(*this);
    };
    All1->OnClick = [this](TObject *) { kbonpoint::All1Click(*this); };
    for (int i = 0; i < 4; ++i) {
        // Both popups share one handler and pass it only the index, so the item picked in either
        // menu arrives as the same number from 0 to 3.
        Selective[i]->OnClick = [this, i](TObject *) { kbonpoint::SelectiveClick(*this, i); };
        tmSelective[i]->OnClick = [this, i](TObject *) { kbonpoint::SelectiveClick(*this, i); };
    }
    tmonpnt->OnClick = [this](TObject *) { kbonpoint::tmonpntClick(*this); };
    tmonpnt->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) {
        kbonpoint::tmonpntMouseUp(*this);
    };
    Chnonpnt->OnClick = [this](TObject *) { kbonpoint::ChnonpntClick(*this); };
    Chnonpnt->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        kbonpoint::ChnonpntMouseUp(*this, b);
    };
    plussoff->OnClick = [this](TObject *) { kbonpoint::plussoffClick(*this); };
    NoteLength->OnClick = [this](TObject *) { kbonpoint::NoteLengthClick(*this); };
    NoteLength->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) {
        kbonpoint::NoteLengthMouseUp(*this);
    };
    contain->OnClick = [this](TObject *) { kbonpoint::containClick(*this); };
    bylp->OnClick = [this](TObject *) { kbonpoint::bylpClick(*this); };
    acctm->OnClick = [this](TObject *) { kbonpoint::acctmClick(*this); };
    accmv->OnClick = [this](TObject *) { kbonpoint::accmvClick(*this); };
    acctm->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        kbonpoint::acctmMouseUp(*this, b);
    };

    kbbox->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int yy) {
        kbboxMouseMove(s, sh, x, yy);
    };
    // Out of the drawn keys, however fast the pointer went: its notes end.
    kbbox->OnMouseLeave = [this](TObject *) {
        pointersletgo(false);
        trigend(kbtrig::Acc);  // its next fire, which would release its note, may never come
    };
    // The window needs handlers of its own beside those of kbbox, because a mouse event goes to
    // the control under the pointer. Here the coordinates are the window's already and need no
    // shift.
    OnMouseMove = [this](TObject *s, TShiftState sh, int x, int yy) {
        FormMouseMove(s, sh, x, yy);
    };
    // Presses and releases on the keys arrive in window coordinates, like the moves.
    kbbox->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        FormMouseDown(s, b, sh, x + kbbox->Left(), yy + kbbox->Top());
    };
    kbbox->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        FormMouseUp(s, b, sh, x + kbbox->Left(), yy + kbbox->Top());
    };
    OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        FormMouseDown(s, b, sh, x, yy);
    };
    OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        FormMouseUp(s, b, sh, x, yy);
    };
    kbonpoint::buildcmdcontrols(*this);
    // Has to run before layoutOnPoint, which places four of the controls that kbblue holds.
    kbblue::build(*this);
    kbonpoint::wirekeys(*this);
}

// Places the controls in rows by their measured widths, then sizes the group around the longest
// row and enlarges the window if needed. It does nothing before buildOnPointControls has made the
// group.
void TPianoGraph::layoutOnPoint()
{
    if (!OnPointGroup)
        return;
    // The boxes sit inside the group: two rows under its caption.
    const int top = 286, y1 = 18, y2 = 42, y3 = 66;
    // A right click turns "With-" into "CntrPt": room for the longer caption from the start.
    const std::string was = CntrPt->Caption();
    CntrPt->setCaption("CntrPt");
    const int cntrPtWidth = fitWidth(CntrPt);
    // Putting the caption back is essential, because it also holds the placing mode: left at
    // "CntrPt", the pointers would be taken as mirrored.
    CntrPt->setCaption(was);
    auto row = [&](std::initializer_list<TControl *> cs, int x, int y) {
        for (TControl *c : cs) {
            // While the caption is "With-" the measured width is the shorter one, so the larger of
            // the two is used and the controls to the right do not shift when the mode flips.
            const int w = c == CntrPt ? std::max(cntrPtWidth, fitWidth(c)) : fitWidth(c);
            c->setBounds(x, y, w, c->Height());
            x += w + 2;
        }
        // Returns the next free x, 2 past the last control. Widths of 60 and 40 starting at 6 put
        // the second control at 68 and return 110.
        return x;
    };
    int end1 = row({playonmouse, Oct, plussoff, vol, NoteLength, selectpnt, tmonpnt, Chnonpnt,
                    contain, accmv},
                   6, y1);
    int end2 = row({tmneg, merget, acctm, snapto, bylp, mutetime, WithInt, intspin, WithInt2,
                    int2Spin, CntrPt, CntrPtSpin, cntrpt2, CntrPt2Spin},
                   6, y2);
    const KbBlueControls &bc = kbblue::controls();
    int end3 = row({bc.ArrangeVc, bc.AssignVc, bc.Vccopy, bc.UpDown1}, 6, y3);
    // The longest row sets the width, with 702 as the least. Row ends of 640, 730 and 300 give
    // 734.
    const int width = std::max({end1, end2, end3, 698}) + 4;
    const int height = 96;
    OnPointGroup->setBounds(2, top, width, height);
    // The window is only ever enlarged: one that is already wide or high enough keeps its size.
    // The least group of 702 by 96 asks for a client area of 706 by 384.
    if (ClientWidth() < width + 4)
        setClientWidth(width + 4);
    if (ClientHeight() < top + height + 2)
        setClientHeight(top + height + 2);
}

// On Point: the edit and pointer boxes work only while it is checked.
void TPianoGraph::playonmouseClick(TObject *)
{
    const OnPointHiddenBoxes &h = kbonpoint::hiddenboxes();
    // Whatever the pointers sound ends with the box, whichever way it turns.
    pointersletgo(false);
    // Cleared after the release above, so pointersletgo still runs with the old values and the
    // next pointer move starts without a last note.
    gnnumset.clear();
    lastnnum = 0;
    if (playonmouse->Checked()) {
        if (midiplayer)
            midiplayer->xtskip = midiplayer->xtskip2 = midiplayer->xtskip3 = false;
        // On Point plays by itself unless the ArpForm window is showing with its "KB Pnt" box
        // checked. A missing window or box counts as not checked.
        playonpt = !(ArpForm && ArpForm->Showing() && ArpForm->KBPnt && ArpForm->KBPnt->Checked());
        onpntck = false;
        fallowson[1] = false;
        // Bending starts with the piano channel alone, as a single bit: pianochan 3 gives 0x8.
        pbendchans = chanset32{1} << pianochan;
        for (TControl *c : std::initializer_list<TControl *>{
                 offset, modsync, invert1, reset59, CntrPt, selectpnt, cntrpt2, WithInt, WithInt2, h.voiceonly,
                 onptchan, acctrig, onptLp, mvonpnt, plussoff, h.mutet, Oct, tmonpnt, Chnonpnt, vol, NoteLength,
                 h.addpnt})
            c->setEnabled(true);
        return;
    }
    for (TControl *c : std::initializer_list<TControl *>{offset, modsync, reset59, h.mutet, selectpnt, CntrPt,
                                                         cntrpt2, WithInt, WithInt2, contain, invert1, h.voiceonly})
        c->setEnabled(false);
    // Disabling is not enough for these four: onpointboxes looks at the mark and not at Enabled,
    // so a box left checked would still act with On Point off.
    for (TCheckBox *b : {onptchan, acctrig, Chanopt, onptLp}) {
        b->setChecked(false);
        b->setEnabled(false);
    }
    // These two are disabled but keep their marks, so the earlier choice is there again when On
    // Point is next checked.
    for (TCheckBox *b : {plussoff, Oct})
        b->setEnabled(false);
    for (TCheckBox *b : {tmonpnt, h.mutet, Chnonpnt})
        b->setChecked(false);
    for (TCheckBox *b : {tmonpnt, Chnonpnt, vol, NoteLength, h.addpnt, holdlp})
        b->setEnabled(false);
}

// Counts the mouse pointer itself plus one for each checked companion box, so the result runs from
// 1 to 5: WithInt and cntrpt2 checked give 3. Counting afresh on each click keeps the number right
// whatever order the boxes were changed in.
void TPianoGraph::countpointers()
{
    withcnt = 1;
    for (TCheckBox *b : {WithInt, WithInt2, CntrPt, cntrpt2})
        withcnt = static_cast<int16_t>(withcnt + (b->Checked() ? 1 : 0));
}
