// The Repeat Count's set-up: the "Step Pause" menu items that start, re-fit and end the patterns,
// the count arrows, the "[Slow | Fast]" label and the count indicator.
#include "player/PlayerUnit.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/RepeatCount.h"
#include "player/PlayerOptions.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

namespace {
// Label1MouseUp ignores clicks unless the label shows one of these two captions, so the "Step
// Pause" text that offrcClick sets also switches the slower and faster clicks off.
bool isslowfast(const std::string &c) { return c == "[Slow | Fast]" || c == "Slow | Fast"; }

// Compares whole captions, so "A.Incl" does not match "A.Incl2"; callers list both forms when the
// slice mode makes no difference to them.
bool captionis(const TLabel *l, std::initializer_list<const char *> caps)
{
    const std::string c = l->Caption();
    return std::any_of(caps.begin(), caps.end(), [&](const char *s) { return c == s; });
}

// The lowest and highest placed position 0..250; unchanged without a point.
void bounds(const std::bitset<256> &kps, int16_t &lo, int16_t &hi)
{
    // a keeps the first hit and b the latest, so points at 12, 40 and 96 give lo 12 and hi 96.
    // With no point a stays -1 and the caller's old bounds survive.
    int a = -1, b = -1;
    for (int i = 0; i <= 250; ++i)
        if (kps.test(size_t(i))) {
            if (a < 0)
                a = i;
            b = i;
        }
    if (a >= 0) {
        lo = static_cast<int16_t>(a);
        hi = static_cast<int16_t>(b);
    }
}

// Every point's count one slower (left half) or one faster, within 1..255; Acc counts rise only
// while below the Acc clock.
void slowfastpoints(const std::bitset<256> &kps, RcRow &row, bool slower, int32_t ceiling)
{
    for (int i = 0; i <= 250; ++i) {
        if (!kps.test(size_t(i)))
            continue;
        // Both limits hold on the way up: with a ceiling of 8 a count of 7 rises to 8 and then
        // stays there. Callers pass 256 where no clock applies, which leaves 255 as the only
        // limit. The faster way ignores the ceiling and stops at 1.
        if (slower) {
            if (row[i] < 255 && row[i] < ceiling)
                ++row[i];
        } else if (row[i] > 1) {
            --row[i];
        }
    }
}
}  // namespace

// Creates the menu items and the count arrows, and binds the handlers of controls the player
// already has. The handlers capture this as a plain pointer, so this RcUnit has to outlive any
// control that can still fire one.
void RcUnit::rcbuildcontrols()
{
    offrc = new TMenuItem(&p, "offrc");
    offrc->setCaption("Off");
    offrc->setRadioItem(true);
    offrc->setChecked(true);
    offrc->OnClick = [this](TObject *s) { offrcClick(s); };
    p.PauseRepeat1->OnClick = [this](TObject *s) { PauseRepeat1Click(s); };
    PauseRepeatAcc = new TMenuItem(&p, "PauseRepeatAcc");
    PauseRepeatAcc->setCaption("Acc Repeat Count");
    PauseRepeatAcc->OnClick = [this](TObject *s) { PauseRepeatAccClick(s); };
    PauseRepeatAcc2 = new TMenuItem(&p, "PauseRepeatAcc2");
    PauseRepeatAcc2->setCaption("____Add Acc2 R.C.");
    PauseRepeatAcc2->setEnabled(false);
    PauseRepeatAcc2->OnClick = [this](TObject *s) { PauseRepeatAcc2Click(s); };
    Acc2RC = new TMenuItem(&p, "Acc2RC");
    Acc2RC->setCaption("Acc2 Repeat Count");
    // Ticks itself before the call because PauseRepeatAcc2Click reads that tick: with it set, the
    // method leaves the "Add Acc2" item's tick alone and stops the other patterns. As this handler
    // sets the tick rather than toggling it, a second click starts the pattern afresh instead of
    // ending it.
    Acc2RC->OnClick = [this](TObject *s) {
        Acc2RC->setChecked(true);
        lastselaccset2.reset();
        lset3.reset();
        PauseRepeatAcc2Click(s);
    };
    p.kpandacc->OnClick = [this](TObject *s) { kpandaccClick(s); };
    kpandacc2 = new TMenuItem(&p, "kpandacc2");
    kpandacc2->setCaption("______Add Acc2 R.C.");
    kpandacc2->setEnabled(false);
    kpandacc2->OnClick = [this](TObject *s) { kpandacc2Click(s); };
    // Only the items created above are added, in this order; PauseRepeat1 and kpandacc belong to
    // the player already and just had their handlers set.
    for (TMenuItem *m : {offrc, PauseRepeatAcc, PauseRepeatAcc2, Acc2RC, kpandacc2})
        p.counterPop->Items()->Add(m);
    p.Label1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        Label1MouseUp(s, b, sh, x, y);
    };
    p.Label11->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        Label11MouseUp(s, b, sh, x, y);
    };
    p.playcnt2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        playcnt2MouseUp(s, b, sh, x, y);
    };
    // Shares the indicator's parent, so the bounds below, taken from the indicator's Top, are in
    // the same coordinates. The arrows span 372 to 390 and end 2 short of the indicator at 392.
    UpDnplaycnt = new TUpDown(p.playcnt2->Parent(), "UpDnplaycnt");
    // Beside the count indicator; the mode label takes the room up to the trim spin, so that
    // its longest caption shows whole (positions follow this window's layout).
    p.playcnt2->setBounds(392, p.playcnt2->Top(), 40, p.playcnt2->Height());
    UpDnplaycnt->setBounds(372, p.playcnt2->Top() - 6, 18, 28);
    // The label ends at 286 + 38 = 324. offrcClick puts the same left edge of 286 back, so change
    // both together.
    p.Label11->setBounds(286, p.Label11->Top(), 38, p.Label11->Height());
    UpDnplaycnt->setHint("Step-pause");
    // With a pattern running, the click handler only notes the direction in nxt and the release
    // handler makes the step from it, so the click has to arrive before the release.
    UpDnplaycnt->OnClick = [this](TObject *s, TUDBtnType b) { UpDnplaycntClick(s, b); };
    UpDnplaycnt->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        UpDnplaycntMouseDown(s, b, sh, x, y);
    };
    UpDnplaycnt->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        UpDnplaycntMouseUp(s, b, sh, x, y);
    };
}

// Writes a chosen value into a pattern's row: the whole row on a normal start, but only the one
// position given by single while shiftrepeat is set. With single 40 and value 6 a shifted call
// changes row[40] alone; a position outside 0..250 changes nothing.
void RcUnit::rcfill(RcRow &row, uint8_t value, int single)
{
    if (!shiftrepeat) {
        row.fill(value);
    } else if (single >= 0 && single <= 250) {
        row[single] = value;
    }
}

// Marks a point at the current count and gives it the pattern's value. A position that already has
// a point keeps its own count and is not counted twice in placed. Position 0 and anything above
// 250 are refused, and the range is tested first because bitset::test throws on an index past its
// size.
void RcUnit::rcplace(std::bitset<256> &kps, int16_t &placed, RcRow &row, uint16_t count, uint8_t value)
{
    if (count < 1 || count > 250 || kps.test(count))
        return;
    kps.set(count);
    ++placed;
    row[count] = value;
}

// Divisor choice: a fresh set-up takes 5..50 (5 when nothing divides), a re-fit looks above the
// value in force and keeps it when nothing divides.
void RcUnit::rcstart(bool refit, std::bitset<256> &times, uint8_t &value)
{
    times.reset(0);
    // A re-fit from 6 searches 7 to 50 and falls back to 6. A value of 0 or 1 is treated like a
    // fresh start, which is why the kpandacc handlers hold a re-fit at 1 back from coming here.
    if (refit && value >= 2)
        value = static_cast<uint8_t>(rcdivisor(times, value + 1, 50, value));
    else
        value = static_cast<uint8_t>(rcdivisor(times, 5, 50, 5));
}

// Gathers what rcfit needs for one pattern: its row, value and note-time set, the event list and
// channels to read, and the single position a shifted fill writes. Row, value and times are
// references, so writing through the result changes the pattern itself.
RcUnit::RcSetup RcUnit::rcsetup(RcSet which)
{
    switch (which) {
    case RcSet::Acc:
        return {p.repeatardub, p.repeatvdub, nlysetdub, p.mfsustst, PianoGraph->acctrigchans, false, repeatcntdub};
    case RcSet::Acc2:
        return {p.repeatardub2, repeatvdub2, nlysetdub2, p.ntrlst, p.chanset3, false, repeatcntdub2};
    // Differs from Acc2 only in its channels: every bit is set here instead of p.chanset3. Both
    // write the same row, value and times.
    case RcSet::AddedAcc2:
        return {p.repeatardub2, repeatvdub2, nlysetdub2, p.ntrlst, ~chanset32{0}, false, repeatcntdub2};
    // The standalone patterns use the Main's own row, value and note times, so they and the Main
    // cannot hold separate counts. Only the events read and the single position differ.
    case RcSet::StandAcc:
        return {p.repeatar, p.repeatv, p.nlyset, p.mfsustst, PianoGraph->acctrigchans, false, tcnttmpv};
    // Label1MouseUp re-fits either standalone pattern through this case, so repeatboolacc has to
    // tell them apart: set, the Acc events and channels are read; clear, the Acc2 ones.
    case RcSet::StandAcc2:
        if (p.repeatboolacc)
            return {p.repeatar, p.repeatv, p.nlyset, p.mfsustst, PianoGraph->acctrigchans, false, p.tcnttmp};
        return {p.repeatar, p.repeatv, p.nlyset, p.ntrlst, p.chanset3, false, p.mtimercntntrl};
    case RcSet::Main:
    default:
        return {p.repeatar, p.repeatv, p.nlyset, mainst, p.chanset, p.grdseltrig, repeatcnt};
    }
}

// The common last step of starting and re-fitting: reads the note times, picks a divisor of them
// as the new value, and spreads it over the row. With choose false the value stands and only the
// times and the row are renewed.
void RcUnit::rcfit(RcSet which, bool refit, bool choose)
{
    const RcSetup s = rcsetup(which);
    s.times = rcnotetimes(s.list, s.chans, s.prollonly);
    if (choose)
        rcstart(refit, s.times, s.value);
    // rcstart has already taken position 0 out when it ran; this covers the call that skipped it.
    s.times.reset(0);
    // A non-zero p.repeatcnt2 goes before the pattern's own position. It matters only while
    // shiftrepeat is set, as rcfill otherwise fills the whole row: with repeatcnt2 0, the count at
    // 48 and a new value of 8, just row[48] becomes 8.
    rcfill(s.row, s.value, p.repeatcnt2 != 0 ? p.repeatcnt2 : s.single);
}

// Sets the starting position from the player's step and copies it into the counters given. A step
// of 48 gives 48 and true; 250 or more gives 1 and false. Callers use the result to decide whether
// to do the rest of their set-up. The indicator is rewritten in both cases.
bool RcUnit::rcstartcount(uint16_t &count, std::initializer_list<int32_t *> starts)
{
    const bool fromstep = p.mtimercnt <= 249;
    count = fromstep ? p.mtimercnt : 1;
    for (int32_t *v : starts)
        *v = count;
    p.playcnt2->setCaption(std::to_string(count));
    return fromstep;
}

// Puts a pattern back to its empty state: no points, no delay, and 3 for the row, the value and
// the clock alike. Callers skip it while shiftrepeat is set, since a re-fit must keep the placed
// points.
void RcUnit::rcclear(std::bitset<256> &kps, int16_t &placed, int16_t &cnst, RcRow &row, uint8_t &value, int32_t &clock)
{
    kps.reset();
    placed = cnst = 0;
    row.fill(3);
    value = 3;
    clock = 3;
}

// Starts the Main pattern, or re-fits it when it already runs. refit takes p.repeatbool before the
// start branch sets it, and only a start resets captions, counters and points. The delay and the
// fade are cleared either way, so a caller that needs them must save them first.
void RcUnit::PauseRepeat1Click(TObject *)
{
    p.stayslice = false;
    p.repcnst = reperr = 0;
    p.lastsftim = -1;
    if (Acc2RC->Checked()) {
        Acc2RC->setChecked(false);
        p.dub2 = p.repeatbooldub2 = false;
    }
    p.PauseRepeat1->setChecked(true);
    offrc->setChecked(false);
    p.kpandacc->setEnabled(true);
    // rtrn is ticked when the mode label hands the controls back to the Main beside an added
    // pattern. In that state a Main re-fit leaves the added Acc pattern's tick alone.
    if (!p.rtrn->Checked())
        p.kpandacc->setChecked(false);
    p.trigtrig->setEnabled(true);
    p.velocityfade = 120;
    p.repeatfadebool = p.repeatforsection = false;
    // Has to be read before the next line clears the flag, because the last line uses it to decide
    // whether the value may be chosen anew.
    const bool standalone = p.repeatboolacc2;
    p.repeatboolacc2 = p.repeatboolacc = false;
    const bool refit = p.repeatbool;
    if (!refit) {
        p.Label1->setCaption("[Slow | Fast]");
        PianoGraph->onptchan->setChecked(false);
        p.reptrigplyr = p.reptrigplyrboth = p.trigplyrdub = false;
        p.Label11->setCaption("Incl");
        p.Label11->Font().setStyle(TFontStyles{fsUnderline});
        p.rcnumb = 1;
        p.mainrep = true;
        p.repup = p.repdn = repupsi = 0;
        p.startSpin->setValue(0);
        PauseRepeatAcc2->setChecked(false);
        PauseRepeatAcc2->setEnabled(false);
        p.rtrn->setChecked(false);
        p.rtrn->setEnabled(false);
        storeplay = false;
        playpause = true;
        resetoutput();
        p.repeatbool = true;
        notenumsel = 0;
        p.repcnt = 0;
        p.repeatkpstmp.reset();
        p.repeatkps.reset();
        p.repeatkps2.reset();
        p.repeatkpscnt = 0;
        // Positions end at 250, so a step at or past that starts again from 1. Otherwise the count
        // comes from the indicator, held to 1..250: "0" gives 1 and "300" gives 250. Text that is
        // not all digits leaves repeatcnt as it was.
        if (p.mtimercnt >= 250) {
            p.mtimercnt = 1;
            repeatcnt = 1;
        } else if (!p.playcnt2->Caption().empty()) {
            // The empty test above and the digit and length tests below are what keep std::stoi
            // from throwing; all_of alone would accept an empty string.
            const std::string c = p.playcnt2->Caption();
            if (std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) && c.size() <= 5)
                repeatcnt = static_cast<uint16_t>(std::clamp(std::stoi(c), 1, 250));
        }
        // Taken after the wrap above, so a step of 250 or more starts these counters at 1 too.
        rmtimercnt = sliceitv = sliceitvdub = p.mtimercnt;
        frepeatcnt = repeatcnt;
        p.durv2 = 3;
        zmidiplayer->repeatbool = true;
        resetoutput();
    }
    // A running standalone pattern keeps its value.
    rcfit(RcSet::Main, refit, refit || !standalone);
}

// Ends whatever pattern runs and gives the controls back to normal stepping. It clears the flags,
// ticks, captions and label selections but not the placed points in p.repeatkps, which
// PauseRepeatAccClick may find again later.
void RcUnit::offrcClick(TObject *)
{
    repeatkpslab.reset();
    PianoGraph->undonum = 0;
    for (TLabel *l : p.llabs)
        if (l) {
            l->setVisible(false);
            l->Font().setColor(p.labcolor);
        }
    p.rtrn->setChecked(false);
    p.rtrn->setEnabled(false);
    for (TMenuItem *m : {p.kpandacc, PauseRepeatAcc2, PauseRepeatAcc, Acc2RC, p.PauseRepeat1})
        m->setChecked(false);
    // The three "add" items are disabled, as they need a running pattern to join. PauseRepeat1,
    // PauseRepeatAcc and Acc2RC lose their ticks above but stay enabled, so a new pattern can be
    // started from them.
    for (TMenuItem *m : {p.kpandacc, kpandacc2, PauseRepeatAcc2})
        m->setEnabled(false);
    offrc->setChecked(true);
    p.repeatsecdancemid = false;
    p.repeatbool = p.repeatbooldub = p.repeatbooldub2 = p.dub2 = p.repeatboolacc2 = p.repeatboolacc = false;
    p.repeatforacc = p.repeatforacc2 = p.repeatforsection = p.repeatbool2 = false;
    p.Label11->setCaption("End");
    p.Label11->setLeft(286);  // its place in this window, whatever moved it
    p.Label11->Font().setStyle(TFontStyles{});
    p.rcnumb = 0;
    p.dubcnst = p.dubcnsttmp = 0;
    p.repup = p.repdn = 0;
    p.startSpin->setValue(0);
    p.Label1->setCaption("Step Pause");
    // Takes the spin's value as it stands, which drops a sign the back arrow may have put on tadd.
    p.tadd = static_cast<int16_t>(p.taddspin->Value());
    storeplay = true;
    playpause = false;
    p.lastselset.reset();
    lset1.reset();
    lastselaccset.reset();
    lset2.reset();
    lastselaccset2.reset();
    lset3.reset();
    // The notes the steps left sounding end with the Repeat Count.
    rcflush(p.mainofs, p.mainoffchn, p.mainoffnum);
    rcflush(p.repaccofs, p.mainoffchn, p.mainoffnum);
}

// Clears the running flags of all patterns before another one starts. Playback is handed back only
// if the Main was running. Points, ticks and captions are left to the caller.
void RcUnit::rcstopall()
{
    if (p.repeatbool) {
        p.repeatbool = false;
        playpause = false;
        storeplay = true;
    }
    p.repeatbooldub = p.repeatbooldub2 = p.repeatboolacc2 = p.repeatboolacc = p.dub2 = false;
}

// Toggles the standalone Acc pattern. Ticking it stops the other patterns and hands the controls
// to Acc; unticking clears its flags and puts the "End" and "Step Pause" captions back.
void RcUnit::PauseRepeatAccClick(TObject *)
{
    lastselaccset.reset();
    lset2.reset();
    p.msustain = false;
    PauseRepeatAcc->setChecked(!PauseRepeatAcc->Checked());
    if (PauseRepeatAcc->Checked()) {
        Acc2RC->setChecked(false);
        p.kpandacc->setChecked(false);
        p.kpandacc->setEnabled(false);
        p.lastsftim = -1;
        p.Label11->setCaption("A.Incl");
        p.rcnumb = 2;
        p.mainrep = false;
        PauseRepeatAcc2->setEnabled(true);
        PauseRepeatAcc2->setChecked(false);
        p.repup = p.repdn = reperr = repupsi = 0;
        p.startSpin->setValue(0);
        // Must come before PauseRepeatAccAcc: that method takes a set repeatboolacc for a running
        // pattern and would re-fit instead of start.
        rcstopall();
        p.xtrigacc->setEnabled(true);
        p.dubcnst = p.dubcnsttmp = 0;
        offrc->setChecked(false);
        // Points can outlive the pattern that placed them. With none, the pattern is fitted from
        // the note times; with some, the flags alone are set, so the old points, row and value
        // carry on unchanged.
        if (p.repeatkps.none()) {
            PauseRepeatAccAcc(RcSet::StandAcc);
        } else {
            p.repeatboolacc2 = p.repeatboolacc = true;
            p.repeatforacc = p.repeatforacc2 = false;
            p.Label1->setCaption("[Slow | Fast]");
        }
    } else {
        PauseRepeatAcc2->setEnabled(false);
        p.dub2 = p.repeatboolacc2 = p.repeatboolacc = p.repeatbooldub2 = false;
        p.Label11->setCaption("End");
        p.rcnumb = 0;
        p.Label1->setCaption("Step Pause");
    }
}

// Starts or re-fits a standalone pattern; anything but StandAcc takes the Acc2 way. It is reached
// from the menu, from the arrows' middle button and from the "[Slow | Fast]" label. It clears the
// fade each time, so Label1MouseUp saves and restores that around its call.
void RcUnit::PauseRepeatAccAcc(RcSet which)
{
    const bool acc = which == RcSet::StandAcc;
    p.velocityfade = 120;
    p.repeatfadebool = p.repeatforsection = false;
    // StandAcc sets both flags when it starts and the Acc2 way only repeatboolacc2. So
    // repeatboolacc2 says that a standalone pattern runs, and repeatboolacc that it is the Acc
    // one.
    const bool refit = acc ? p.repeatboolacc : p.repeatboolacc2;
    if (!refit) {
        p.Label1->setCaption("[Slow | Fast]");
        resetoutput();
        p.repeatboolacc2 = true;
        if (acc) {
            p.msustain = false;
            p.repeatboolacc = true;
            rcstartcount(repeatcnt, {&tcnttmpv});
            frepeatcnt = repeatcnt;
        } else {
            // The count follows the step only where the indicator shows one.
            p.ntrlon = false;
            const uint16_t keep = repeatcnt;
            // Read before rcstartcount, which writes a number into the indicator. With the
            // indicator empty, repeatcnt 30 and the step at 48, mtimercntntrl and the indicator
            // take 48 while repeatcnt goes back to 30.
            const bool shown = !p.playcnt2->Caption().empty();
            if (rcstartcount(repeatcnt, {&p.mtimercntntrl}) && !shown)
                repeatcnt = keep;
        }
        p.durv2 = 3;
    }
    rcfit(which, refit, true);
}

// Serves two menu items: Acc2 added to the standalone Acc, and Acc2 on its own through Acc2RC.
// Acc2RC's tick tells them apart, and with neither ticked the pattern ends here.
void RcUnit::PauseRepeatAcc2Click(TObject *)
{
    lset3.reset();
    lastselaccset2.reset();
    // A shifted call comes from a middle click or a shifted right click that re-fits, so it must
    // neither flip the tick nor wipe the points.
    if (!shiftrepeat) {
        if (!Acc2RC->Checked())
            PauseRepeatAcc2->setChecked(!PauseRepeatAcc2->Checked());
        rcclear(p.repeatkpsdub2, repeatkpscntdub2, dub2cnst, p.repeatardub2, repeatvdub2, p.acc2sftim);
    }
    if (!PauseRepeatAcc2->Checked() && !Acc2RC->Checked()) {
        p.repeatbooldub2 = p.dub2 = false;
        p.rcnumb = 0;
        p.Label11->setCaption("End");
        return;
    }
    // Acc2 on its own ends every other pattern. This also clears repeatbooldub2, so the test below
    // sees a fresh start and the divisor search begins at 5.
    if (Acc2RC->Checked()) {
        rcstopall();
    }
    p.xtrigacc->setEnabled(true);
    offrc->setChecked(false);
    const bool refit = p.repeatbooldub2;
    if (!refit) {
        resetoutput();
        p.repeatbooldub2 = p.dub2 = true;
        p.Label11->setCaption("A2.Incl");
        p.rcnumb = 3;
        p.mainrep = false;
        p.Label1->setCaption("[Slow | Fast]");
        if (rcstartcount(repeatcntdub2, {&mtimercntdub2, &sliceitvdub2}))
            sliceitdub2 = false;
        frepeatcntdub2 = repeatcntdub2;
    }
    rcfit(RcSet::Acc2, refit, true);
}

// "____Add Acc R. C." and "______Add Acc2 R.C.": an Acc or Acc2 pattern of its own (row default
// 3) beside a running Repeat Count.
void RcUnit::kpandaccClick(TObject *)
{
    lastselaccset.reset();
    lset2.reset();
    p.msustain = false;
    // Only a plain click toggles and empties the pattern; a shifted call goes past this to re-fit
    // it as it stands.
    if (!shiftrepeat) {
        p.kpandacc->setChecked(!p.kpandacc->Checked());
        rcclear(p.repeatkpsdub, p.repeatkpscntdub, p.dubcnst, p.repeatardub, p.repeatvdub, p.accsftim);
        p.repeatkpsdubtmp.reset();
        p.dubcnsttmp = 0;
    }
    if (!p.kpandacc->Checked()) {
        p.dub2 = false;
        // Removing the added pattern hands the controls back to the Main, and the label's "2"
        // again follows the Main's slice flag.
        p.rcnumb = 1;
        p.Label11->setCaption(sliceit ? "M.Incl2" : "M.Incl");
        p.repeatbooldub = p.repeatbooldub2 = false;
        p.rtrn->setChecked(false);
        p.rtrn->setEnabled(false);
        return;
    }
    p.rtrn->setEnabled(true);
    // With rtrn unticked and dub2 off, the arrows, the "[Slow | Fast]" label and rctrimspin all
    // act on this pattern instead of the Main or Acc2.
    p.rtrn->setChecked(false);
    p.dub2 = sliceitdub = false;
    p.xtrigacc->setEnabled(true);
    const bool refit = p.repeatbooldub;
    if (!refit) {
        resetoutput();
        p.repeatbooldub = true;
        // The controls move to the new pattern only when the step was within range. With the step
        // at 250 or more the pattern still starts, at 1, but the mode label and rcnumb stay where
        // they were and the Acc2 item is not enabled.
        if (rcstartcount(repeatcntdub, {&p.mtimercntdub, &sliceitvdub})) {
            p.Label11->setCaption("A.Incl");
            p.rcnumb = 2;
            p.mainrep = false;
            kpandacc2->setEnabled(true);
            sliceitdub = sliceitdub2 = false;
        }
        frepeatcntdub = repeatcntdub;
    }
    // A re-fit at value 1 keeps the 1, because rcstart would take it for a fresh start and search
    // from 5.
    rcfit(RcSet::Acc, refit, !refit || p.repeatvdub > 1);
    if (!refit)
        resetoutput();
}

// Adds an Acc2 pattern to a running Acc one in the same way as kpandaccClick adds the Acc: toggle
// and empty, then start or re-fit. It uses the same Acc2 row, points and value as
// PauseRepeatAcc2Click, but fits them to the note times of all channels.
void RcUnit::kpandacc2Click(TObject *)
{
    lastselaccset2.reset();
    lset3.reset();
    // With this at 0 a shifted re-fit writes the position in repeatcntdub2 and not the one a
    // section label chose.
    p.repeatcnt2 = 0;
    p.cyclesliceacc2 = -1;
    if (!shiftrepeat) {
        kpandacc2->setChecked(!kpandacc2->Checked());
        rcclear(p.repeatkpsdub2, repeatkpscntdub2, dub2cnst, p.repeatardub2, repeatvdub2, p.acc2sftim);
    }
    if (!kpandacc2->Checked()) {
        p.dub2 = false;
        p.rcnumb = 2;
        p.Label11->setCaption(sliceit ? "A.Incl2" : "A.Incl");
        p.repeatbooldub2 = false;
        return;
    }
    p.xtrigacc->setEnabled(true);
    const bool refit = p.repeatbooldub2;
    if (!refit) {
        resetoutput();
        p.repeatbooldub2 = p.dub2 = true;
        if (rcstartcount(repeatcntdub2, {&mtimercntdub2, &sliceitvdub2})) {
            p.repeatboolacc2 = true;
            p.repeatboolacc = false;
            p.Label11->setCaption("A2.Incl");
            p.rcnumb = 3;
            p.mainrep = false;
            sliceitdub2 = false;
        }
        frepeatcntdub2 = repeatcntdub2;
    }
    rcfit(RcSet::AddedAcc2, refit, !refit || repeatvdub2 > 1);
    if (!refit)
        resetoutput();
}

// ---- count arrows

void RcUnit::UpDnplaycntClick(TObject *, TUDBtnType Button)
{
    // Without a pattern the arrows set the playing direction of the Main and the Acc parts; with
    // one they only note which way the release should step.
    if (!p.repeatbool && !p.repeatboolacc2 && !p.dub2 && !p.ChanRepeat->Checked()) {
        const int a = p.taddspin->Value(), b = p.taddspin2->Value();
        const bool next = Button == btNext;
        // The Main and the Acc parts each have their own direction (a slot's play button sets
        // the Main's alone forwards again), and either may turn here.
        const bool mainturned = next != (p.tadd >= 0), accturned = next != (p.tadd2 >= 0);
        // The turned flags above compare with the old signs, so they have to be worked out before
        // these writes. With the spin at 4 and tadd at 4, the back arrow sets mainturned and tadd
        // becomes -4; pressed again, it turns nothing.
        p.tadd = static_cast<int16_t>(next ? a : -a);
        p.tadd2 = static_cast<int16_t>(next ? b : -b);
        // The other way round, a note's end comes before its start: what the old direction
        // struck would ring on and be struck again.
        if (mainturned) {
            p.endparts();
        } else if (accturned) {
            p.endnotes(p.accnotes);
            p.endnotes(p.acc2notes);
        }
    } else {
        nxt = Button == btNext;
    }
}

void RcUnit::UpDnplaycntMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (!p.repeatbool && !p.repeatboolacc2 && !p.dub2 && !p.ChanRepeat->Checked() && Button == mbLeft) {
        p.stepping = true;
        playpause = true;
        // The release tests storeplay to decide whether sounding notes must be ended, then clears
        // it, so each press has to set it again.
        storeplay = true;
    }
}

// Acts on the pattern that holds the controls: middle re-fits it, right places a point at the
// current count, left steps the count by one tadd. The branches are tried in the order Acc2, added
// Acc, standalone, Main. With no pattern running, right starts the Main and left pauses playback.
void RcUnit::UpDnplaycntMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    // Only the size of tadd counts here, as nxt gives the direction: -4 steps by 4, and 0 still
    // steps by 1.
    const int step = std::max<int>(1, std::abs(p.tadd));
    if (Button == mbMiddle) {
        // Turns the click handlers below into re-fits: they skip their toggling and emptying, and
        // rcfill writes a single position. It is cleared again at the end of the method, or sooner
        // in a pattern's own branch.
        shiftrepeat = true;
        if (p.mainrep && p.repeatbool)
            PauseRepeat1Click(Sender);
        else if (captionis(p.Label11, {"A.Incl", "A.Incl2"}) && !p.repeatbooldub && p.repeatboolacc)
            PauseRepeatAccAcc(RcSet::StandAcc);
        else if (captionis(p.Label11, {"A.Incl", "A.Incl2"}) && p.repeatbooldub)
            kpandaccClick(Sender);
        else if (captionis(p.Label11, {"A2.Incl", "A2.Incl2"}) && p.repeatbooldub2)
            PauseRepeatAcc2Click(Sender);
        // Keeps the value above the delay: with a delay of 1, a value of 1 becomes 2.
        if (p.repeatv <= p.repcnst)
            p.repeatv = static_cast<uint8_t>(p.repcnst + 1);
    } else if ((p.repeatbool || p.repeatbooldub2 || p.repeatboolacc) && !p.stayslice) {
        for (TLabel *l : p.llabs)
            if (l)
                l->setVisible(false);
    }
    if (p.repeatbooldub2 && p.dub2) {
        if (p.storesavedntrl) {
            shiftrepeat = false;
            // The pattern is switched off while its count and row change and on again at the end
            // of the block. Leaving the block early would leave the pattern stopped.
            p.repeatbooldub2 = false;
            if (Button == mbRight)
                rcplace(p.repeatkpsdub2, repeatkpscntdub2, p.repeatardub2, repeatcntdub2, repeatvdub2);
            else if (Button == mbLeft) {
                // A left step writes the pattern's value at the new position but sets no point
                // there; only the right button does that. The Acc2 count steps within its own loop
                // length, as the added Acc does below.
                repeatcntdub2 = rcstepcount(repeatcntdub2, step, nxt, acc2loop);
                p.repeatardub2[repeatcntdub2] = repeatvdub2;
            }
            p.repeatbooldub2 = true;
        }
    } else if (p.repeatbooldub && !p.rtrn->Checked()) {
        if (p.msustinit) {
            shiftrepeat = false;
            p.repeatbooldub = false;
            if (Button == mbRight) {
                rcplace(p.repeatkpsdub, p.repeatkpscntdub, p.repeatardub, repeatcntdub, p.repeatvdub);
            } else if (Button == mbLeft) {
                p.seqplay = false;
                p.seqlab->setCaption("off");
                repeatcntdub = rcstepcount(repeatcntdub, step, nxt, p.accLoopLength());
                p.repeatardub[repeatcntdub] = p.repeatvdub;
            }
            // Taken after the click has been handled, so a point just placed is already inside the
            // range.
            bounds(p.repeatkpsdub, p.repeatkpsdublow, p.repeatkpsdubhi);
            p.repeatbooldub = true;
        }
    } else if (p.repeatboolacc2) {
        if (p.msustinit) {
            shiftrepeat = false;
            if (Button == mbRight) {
                rcplace(p.repeatkps, p.repeatkpscnt, p.repeatar, repeatcnt, p.repeatv);
            } else if (Button == mbLeft) {
                PianoGraph->firstmove = true;
                // A main loop of 96 with the spin at 32 gives section 4. The max keeps a spin of 0
                // from dividing by zero.
                section = mainloop / std::max(1, p.samSpin->Value()) + 1;
                repeatcnt = rcstepcount(repeatcnt, step, nxt, mainloop);
                p.repeatar[repeatcnt] = p.repeatv;
            }
        }
    } else {
        // A middle click keeps the flag until the end of the method; any other button drops it
        // here, so a right click that starts the Main fills the whole row.
        if (Button != mbMiddle)
            shiftrepeat = false;
        if (Button == mbRight) {
            if (p.repeatbool) {
                rcplace(p.repeatkps, p.repeatkpscnt, p.repeatar, repeatcnt, p.repeatv);
            } else {
                PianoGraph->onptchan->setChecked(false);
                p.reptrigplyr = p.reptrigplyrboth = p.trigplyrdub = false;
                p.seqlab->setCaption("off");
                p.seqplay = false;
                PauseRepeat1Click(Sender);
            }
        } else if (Button == mbLeft) {
            // The release pauses the loops, Player 2's too: nothing would end what they hold
            // until they go on.
            if (storeplay) {
                p.endparts();
                zmidiplayer->endnotes();
            }
            playpause = true;
            PianoGraph->firstmove = true;
            storeplay = false;
            p.seqplay = false;
            p.seqlab->setCaption("off");
            section = mainloop / std::max(1, p.samSpin->Value()) + 1;
            if (p.repeatbool) {
                repeatcnt = rcstepcount(repeatcnt, step, nxt, mainloop);
                p.repeatar[repeatcnt] = p.repeatv;
                p.playcnt2->setCaption(std::to_string(repeatcnt));
            }
        }
    }
    // The standalone patterns place their points in this set too, so its range is renewed
    // whichever branch ran.
    bounds(p.repeatkps, p.repeatkpslow, p.repeatkpshi);
    if (Button == mbMiddle)
        shiftrepeat = false;
}

// ---- "[Slow | Fast]"

void RcUnit::Label1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int)
{
    // Left steps the count of every placed point, middle re-fits the pattern, and shift with right
    // adjusts the counts first and then re-fits. The branches need both the running flag and the
    // matching caption, so the click reaches the pattern shown.
    if (!isslowfast(p.Label1->Caption()))
        return;
    const bool slower = X <= 26;
    // Lowers the counts ahead of a re-fit when the faster half is clicked. The slower half needs
    // nothing here, since a re-fit already searches above the value in force.
    auto shiftrule = [&](std::bitset<256> &kps, RcRow &row, uint8_t &value, uint16_t count) {
        if (kps.none() && !slower)
            value = 2;
        if (slower)
            return;
        // Without points there are no counts to lower one by one, so the row and the value both
        // drop to 2 and a re-fit then searches from 3.
        if (kps.none()) {
            row.fill(2);
            return;
        }
        for (int i = 0; i <= 250; ++i)
            if (kps.test(size_t(i)) || i == count) {
                // A count of 10 becomes 7 and 5 becomes 2. 4 is set to 2 apart, as taking 3 off
                // would leave 1; counts of 3 and less stay.
                if (row[i] == 4)
                    row[i] = 2;
                else if (row[i] > 3)
                    row[i] = static_cast<uint8_t>(row[i] - 3);
            }
    };
    const bool shift = Shift.has(ssShift);
    if (p.repeatbooldub2 && p.dub2 && captionis(p.Label11, {"A2.Incl", "A2.Incl2"})) {
        if (Button == mbLeft) {
            // Placing the current position first makes sure it is among the points that change:
            // with the value at 6 and no point yet, a slower click can leave a single point with
            // count 7.
            rcplace(p.repeatkpsdub2, repeatkpscntdub2, p.repeatardub2, repeatcntdub2, repeatvdub2);
            slowfastpoints(p.repeatkpsdub2, p.repeatardub2, slower, p.accsftim);
        } else if (Button == mbMiddle || (Button == mbRight && shift)) {
            if (Button == mbRight)
                shiftrule(p.repeatkpsdub2, p.repeatardub2, repeatvdub2, repeatcntdub2);
            shiftrepeat = true;
            // The re-fit has to go through the item that started the pattern, because the two read
            // different channels: kpandacc2 all of them, the other those in p.chanset3.
            if (kpandacc2->Checked())
                kpandacc2Click(Sender);
            else
                PauseRepeatAcc2Click(Sender);
            shiftrepeat = false;
        }
    } else if (p.repeatbooldub && !p.rtrn->Checked() && captionis(p.Label11, {"A.Incl", "A.Incl2"})) {
        if (Button == mbLeft) {
            rcplace(p.repeatkpsdub, p.repeatkpscntdub, p.repeatardub, repeatcntdub, p.repeatvdub);
            // The Acc clock stands at 3 after rcclear, and until it moves on a count of 3 or more
            // cannot be made slower.
            slowfastpoints(p.repeatkpsdub, p.repeatardub, slower, p.accsftim);
        } else if (Button == mbMiddle || (Button == mbRight && shift)) {
            if (Button == mbRight)
                shiftrule(p.repeatkpsdub, p.repeatardub, p.repeatvdub, repeatcntdub);
            shiftrepeat = true;
            kpandaccClick(Sender);
            shiftrepeat = false;
        }
    } else if (p.repeatboolacc2 && captionis(p.Label11, {"A.Incl", "A.Incl2"})) {
        if (Button == mbLeft) {
            if (p.repeatbooldub) {
                slowfastpoints(p.repeatkpsdub, p.repeatardub, slower, 256);
            } else {
                rcplace(p.repeatkps, p.repeatkpscnt, p.repeatar, repeatcnt, p.repeatv);
                slowfastpoints(p.repeatkps, p.repeatar, slower, 256);
            }
        } else if (Button == mbMiddle || (Button == mbRight && shift)) {
            // PauseRepeatAccAcc clears the fade flag, so it is kept here and put back after the
            // re-fit.
            const bool fade = p.repeatfadebool;
            if (Button == mbRight)
                shiftrule(p.repeatkps, p.repeatar, p.repeatv, repeatcnt);
            shiftrepeat = true;
            PauseRepeatAccAcc(RcSet::StandAcc2);
            shiftrepeat = false;
            p.repeatfadebool = fade;
        }
    } else if (p.repeatbool) {
        if (Button == mbMiddle) {
            shiftrepeat = true;
            PauseRepeat1Click(Sender);
            shiftrepeat = false;
        } else if (Button == mbLeft) {
            rcplace(p.repeatkps, p.repeatkpscnt, p.repeatar, repeatcnt, p.repeatv);
            slowfastpoints(p.repeatkps, p.repeatar, slower, 256);
            // The click changed only the points' counts; the value itself moves just far enough to
            // pass the delay.
            if (p.repeatv <= p.repcnst)
                ++p.repeatv;
        }
    }
}

// ---- the count indicator

void RcUnit::playcnt2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    // With no pattern running, only the middle button does something here. Otherwise middle
    // removes a point, right stores or merges points, and left changes the order.
    if (!p.repeatbool && !p.repeatboolacc2 && !p.repeatbooldub && !p.repeatbooldub2) {
        if (Button == mbMiddle && (storeplay || playpause))
            DeleteCountAtClick(Sender);
        return;
    }
    // rtrn ticked means the Main holds the controls although an added Acc runs; the references
    // below then all point to the Main's sets.
    const bool main = !p.repeatbooldub || p.rtrn->Checked();
    std::bitset<256> &kps = main ? p.repeatkps : p.repeatkpsdub;
    std::bitset<256> &stored = main ? p.repeatkps2 : p.repeatkpsdubtmp;
    int16_t &placed = main ? p.repeatkpscnt : p.repeatkpscntdub;
    if (Button == mbMiddle) {
        repeatkpslab.reset();
        if (!p.stayslice)
            for (TLabel *l : p.llabs)
                if (l)
                    l->setVisible(false);
        const std::string c = p.playcnt2->Caption();
        if (!c.empty() && c.size() <= 5 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            const int shown = std::stoi(c);
            // For the Main, a position from a section label click goes before the number shown;
            // notenumsel is 0 when there is none.
            p.repcnt = static_cast<uint16_t>(main && notenumsel >= 1 && notenumsel <= 250 ? notenumsel : shown);
            // The last point is never removed.
            if (p.repcnt <= 255 && kps.test(p.repcnt) && kps.count() > 1) {
                kps.reset(p.repcnt);
                placed = static_cast<int16_t>(std::max(0, placed - 1));
            }
        }
    } else if (Button == mbRight) {
        if (Shift.has(ssShift)) {
            p.repeatkps2.reset();
            return;
        }
        // The first click stores the points; the next merges the stored ones back in.
        if (stored.none()) {
            stored = kps;
        } else {
            // With 16 and 48 stored and points now at 16 and 32, the merge gives 16, 32 and 48.
            // Since the two sets can overlap, placed is counted again below rather than added up.
            kps |= stored;
            stored.reset();
        }
        placed = static_cast<int16_t>(kps.count());
    } else if (Button == mbLeft) {
        int16_t &order = main ? p.repeatpat : p.repeatpatdub;
        // Steps 1, 2, 3, 4 and back to 1; a value outside that range also becomes 1.
        order = static_cast<int16_t>(order >= 4 || order < 1 ? 1 : order + 1);
    }
}

void RcUnit::DeleteCountAtClick(TObject *) { playeroptions::DeleteCountAtClick(p); }

// ---- the mode label, the trim spin and the boundary shifter in the Repeat Count modes

void RcUnit::Label11MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The caption itself is the state here: it names the pattern in control, and a closing "2"
    // shows its slice mode. Middle switches the delay, right the slice mode, and left moves on to
    // the next running pattern.
    const bool running = p.repeatbool || p.repeatboolacc || p.repeatboolacc2 || p.repeatbooldub || p.repeatbooldub2;
    if (Button == mbLeft && running) {
        repeatkpslab.reset();
        if (!p.stayslice)
            for (TLabel *l : p.llabs)
                l->setVisible(false);
    }
    const std::string c = p.Label11->Caption();
    const bool mainc = c == "Incl" || c == "Incl2" || c == "M.Incl" || c == "M.Incl2";
    const bool accc = c == "A.Incl" || c == "A.Incl2", acc2c = c == "A2.Incl" || c == "A2.Incl2";
    // Each move to another pattern's caption hands the controls to that pattern.
    auto to = [&](const std::string &cap) {
        p.Label11->setCaption(cap);
        // rfind(..., 0) == 0 tests how the caption begins, so "A.Incl" does not count as "Incl".
        const bool m = cap.rfind("M.", 0) == 0 || cap.rfind("Incl", 0) == 0;
        const bool a2 = cap.rfind("A2.", 0) == 0;
        p.rcnumb = m ? 1 : a2 ? 3 : 2;
        p.mainrep = m;
        p.rtrn->setChecked(m);
        p.dub2 = a2;
    };
    if (Button == mbMiddle) {
        int16_t *delay = nullptr, *copy = nullptr;
        // The delay can be switched only with more than one point placed. It goes between 0 and 1,
        // and its copy follows.
        if (mainc && p.repeatkpscnt > 1) {
            delay = &p.repcnst;
            copy = &p.repcnsttmp;
        } else if (accc && ((p.repeatbooldub && p.repeatkpscntdub > 1) || (p.repeatboolacc && p.repeatkpscnt > 1))) {
            delay = &p.dubcnst;
            copy = &p.dubcnsttmp;
        } else if (acc2c && p.repeatbooldub2 && repeatkpscntdub2 > 1) {
            delay = &dub2cnst;
            copy = &dub2cnsttmp;
        }
        if (delay) {
            *delay = static_cast<int16_t>(*delay == 0 ? 1 : 0);
            *copy = *delay;
        }
    } else if (Button == mbRight && Acc2RC->Checked() && acc2c) {
        if (c == "A2.Incl2") {
            p.Label11->setCaption("A2.Incl");
            sliceitdub2 = false;
            repupdub2 = repdndub2 = 0;
        } else {
            p.Label11->setCaption("A2.Incl2");
            sliceitdub2 = true;
        }
        p.dub2 = true;
        p.rtrn->setChecked(false);
        p.rcnumb = 3;
        p.mainrep = false;
    } else if (p.repeatbool) {
        if (Button == mbRight) {
            if (c == "Incl" || c == "M.Incl") {
                p.Label11->setCaption(c + "2");
                sliceit = true;
            } else if (c == "Incl2" || c == "M.Incl2") {
                p.Label11->setCaption(c.substr(0, c.size() - 1));
                sliceit = false;
                // Leaving the slice mode also drops the extras set for it, as in the other
                // patterns' branches.
                p.repup = p.repdn = 0;
            } else if (c == "A.Incl") {
                p.Label11->setCaption("A.Incl2");
                sliceitdub = true;
            } else if (c == "A.Incl2") {
                p.Label11->setCaption("A.Incl");
                sliceitdub = false;
                repupdub = repdndub = 0;
            } else if (c == "A2.Incl") {
                p.Label11->setCaption("A2.Incl2");
                sliceitdub2 = true;
            } else if (c == "A2.Incl2") {
                p.Label11->setCaption("A2.Incl");
                sliceitdub2 = false;
                repupdub2 = repdndub2 = 0;
            }
        } else if (Button == mbLeft) {
            // Left goes from the Main to the Acc, then to Acc2 if that runs, and back to the Main.
            // The new caption gets its "2" from the slice flag of the pattern it names.
            if ((c == "M.Incl" || c == "M.Incl2") && p.repeatbooldub)
                to(sliceitdub ? "A.Incl2" : "A.Incl");
            else if (accc)
                to(p.repeatbooldub2 ? (sliceitdub2 ? "A2.Incl2" : "A2.Incl") : (sliceit ? "M.Incl2" : "M.Incl"));
            else if (acc2c)
                to(sliceit ? "M.Incl2" : "M.Incl");
        }
    } else if (p.repeatboolacc) {
        if (Button == mbRight) {
            if (c == "A.Incl") {
                p.Label11->setCaption("A.Incl2");
                sliceit = true;
            } else if (c == "A.Incl2") {
                p.Label11->setCaption("A.Incl");
                sliceit = false;
                repupdub = repdndub = 0;
            } else if (acc2c) {
                p.Label11->setCaption(c == "A2.Incl" ? "A2.Incl2" : "A2.Incl");
                // c still holds the caption from before the click, so "A2.Incl" here means that
                // the slice mode has just been turned on.
                sliceitdub2 = c == "A2.Incl";
                if (!sliceitdub2)
                    repupdub2 = repdndub2 = 0;
                p.dub2 = true;
            }
        } else if (Button == mbLeft && p.repeatbooldub2) {
            p.rtrn->setChecked(false);
            if (accc) {
                p.Label11->setCaption(sliceitdub2 ? "A2.Incl2" : "A2.Incl");
                p.dub2 = true;
                p.rcnumb = 3;
            } else if (acc2c) {
                p.Label11->setCaption(sliceit ? "A.Incl2" : "A.Incl");
                p.dub2 = false;
                p.rcnumb = 2;
            }
        }
    }
    // Read again because the branches above may have changed it. The section labels then show the
    // selection of the pattern now in control.
    const std::string now = p.Label11->Caption();
    if (now == "End")
        return;
    const bool m = now == "Incl" || now == "Incl2" || now == "M.Incl" || now == "M.Incl2";
    const bool a = now == "A.Incl" || now == "A.Incl2";
    const std::bitset<40> &sel = m ? p.lastselset : a ? lastselaccset : lastselaccset2;
    for (int i = 1; i <= 32; ++i)
        p.llabs[i]->Font().setStyle(sel.test(size_t(i)) ? TFontStyles{fsBold, fsUnderline} : TFontStyles{});
}

// The trim spin in a Repeat Count mode sets the controlled pattern's extras; false with "End".
bool RcUnit::rctrimspin(int v)
{
    // The same value goes to different places by slice mode. Without it, 5 gives up 5 and dn 0,
    // and -5 gives up 0 and dn -5. With it, both give a size of 5 and leave up and dn alone. The
    // checks follow the order added Acc, Acc2, then Main or standalone.
    int16_t *up = nullptr, *dn = nullptr, *mag = nullptr;
    bool two = false;
    if (p.repeatbooldub && !p.rtrn->Checked() && !p.dub2) {
        up = &repupdub, dn = &repdndub, mag = &repupsidub, two = sliceitdub;
    } else if (p.repeatbooldub2 && p.dub2) {
        up = &repupdub2, dn = &repdndub2, mag = &repupsidub2, two = sliceitdub2;
    } else if (p.Label11->Caption() == "Incl" || (p.repeatbool && p.rtrn->Checked()) || p.repeatboolacc || p.repeatbool) {
        up = &p.repup, dn = &p.repdn, mag = &repupsi, two = sliceit;
    }
    if (!up)
        return false;
    // Outside the slice mode only one direction may be set, so both are cleared before one is
    // written.
    if (!two)
        *up = *dn = 0;
    p.startSpin->setMaxValue(99);
    if (v > 0) {
        if (two)
            *mag = static_cast<int16_t>(v);
        else
            *up = static_cast<int16_t>(v);
    } else if (two) {
        *mag = static_cast<int16_t>(-v);
    } else {
        *dn = static_cast<int16_t>(v);
    }
    if (!two)
        *mag = 0;
    return true;
}

// The boundary shifter moves the controlled pattern's points to the neighbouring note times.
void RcUnit::rcshiftpoints(bool up)
{
    // The caption chooses the points, the note times, the row and the count that move together. A
    // standalone Acc shows the same caption as an added one but keeps its points in the Main's
    // sets, so repeatbooldub decides between them.
    const std::string c = p.Label11->Caption();
    std::bitset<256> *kps = nullptr, *times = nullptr;
    RcRow *row = nullptr;
    uint16_t *count = nullptr;
    int32_t loop = mainloop;
    bool needtadd = false;
    if (c == "Incl" || c == "Incl2" || c == "M.Incl" || c == "M.Incl2") {
        kps = &p.repeatkps, times = &p.nlyset, row = &p.repeatar, count = &repeatcnt;
        p.lastselset.reset();
        lset1.reset();
        p.lastsel = 0;
    } else if ((c == "A.Incl" || c == "A.Incl2") && p.repeatbooldub) {
        kps = &p.repeatkpsdub, times = &nlysetdub, row = &p.repeatardub, count = &repeatcntdub;
        loop = p.accLoopLength();
        needtadd = true;
    } else if (c == "A.Incl" || c == "A.Incl2") {
        kps = &p.repeatkps, times = &p.nlyset, row = &p.repeatar, count = &repeatcnt;
        needtadd = true;
    } else if (c == "A2.Incl" || c == "A2.Incl2") {
        kps = &p.repeatkpsdub2, times = &nlysetdub2, row = &p.repeatardub2, count = &repeatcntdub2;
        loop = acc2loop;
        lastselaccset2.reset();
        lset3.reset();
        lastselacc2 = 0;
    }
    if (!kps)
        return;
    if (needtadd) {
        lastselaccset.reset();
        lset2.reset();
        lastselacc = 0;
    }
    const int L = std::min<int32_t>(loop, 250);
    // Nothing moves without note times or a loop; the Acc patterns also need forward playing.
    if (times->none() || L < 1 || (needtadd && p.tadd <= 0))
        return;
    // Collected apart from the old set, so a point already moved is not met again further on. Two
    // points that land on the same time become one.
    std::bitset<256> moved;
    for (int i = 0; i <= L; ++i) {
        if (!kps->test(size_t(i)))
            continue;
        int g = i;
        bool found = false;
        if (up) {
            // One pass over the loop at most: a point with no note time above it is dropped.
            for (int k = 0; k < L && !found; ++k) {
                // Wraps at the loop's end: with a loop of 96 and note times at 12 and 60, a point
                // at 90 moves on to 12.
                g = (g + 1) % L;
                found = times->test(size_t(g));
            }
        } else {
            // Going down there is no wrap: with note times at 12 and 60, a point at 60 moves to
            // 12, while one at 12 finds nothing below and is dropped.
            while (g > 0 && !found) {
                --g;
                found = times->test(size_t(g));
            }
        }
        if (found) {
            moved.set(size_t(g));
            (*row)[g] = (*row)[i];
            *count = static_cast<uint16_t>(g);
        }
    }
    // If no point found a new place, the old ones stay, so a shift never empties the pattern.
    if (moved.any())
        *kps = moved;
}

// A section label clicked while a Repeat Count runs chooses count positions of the pattern the
// mode label names: left chooses, right also makes it a rhythm interrupt, middle reverses the
// delay's step.
void RcUnit::rclabelclick(TLabel *l, int n, TMouseButton Button)
{
    const std::string c = p.Label11->Caption();
    const bool a = c == "A.Incl" || c == "A.Incl2", a2 = c == "A2.Incl" || c == "A2.Incl2";
    int16_t &step = p.mainrep ? p.ngp : p.ngp2;
    step = static_cast<int16_t>(Button == mbRight ? -1 : 1);
    if (Button == mbMiddle)
        step = static_cast<int16_t>(-step);
    // Cleared here and set again below only if a note is marked.
    selfilter = false;
    p.repeatcnt2 = 0;
    // The references pick one pattern's selection, interrupts and last label by caption, so the
    // rest of the method is the same for all three.
    std::bitset<40> &sel = a ? lastselaccset : a2 ? lastselaccset2 : p.lastselset;
    std::bitset<40> &inter = a ? lset2 : a2 ? lset3 : lset1;
    int16_t &last = a ? lastselacc : a2 ? lastselacc2 : p.lastsel;
    if (Button == mbMiddle)
        return;
    const TFontStyles s = l->Font().Style();
    // Bold with underline is how a chosen label is recognised, so a click on one takes the choice
    // back. Label11MouseUp draws the same style from the stored sets when another pattern takes
    // the controls.
    if (s.has(fsBold) && s.has(fsUnderline)) {
        l->Font().setStyle(TFontStyles{});
        sel.reset(size_t(n));
        if (sel.none())
            last = 0;
        if (Button == mbRight)
            inter.reset(size_t(n));
    } else {
        l->Font().setStyle(TFontStyles{fsBold, fsUnderline});
        last = static_cast<int16_t>(n);
        sel.set(size_t(n));
        if (Button == mbRight)
            inter.set(size_t(n));
        // Makes a shifted re-fit write position 1 instead of the pattern's current count, until
        // one of the places that clear it does so.
        p.repeatcnt2 = 1;
        notenumsel = 0;
    }
    midifpointer head = PianoGraph->setacc->Checked() ? p.mfsustst : PianoGraph->setacc2->Checked() ? p.ntrlst : mainst;
    // Marks from the previous choice have to go before the new ones are set. The walk stops at the
    // node without a link, so the closing node is not touched, and an empty list is passed over.
    for (midifpointer q = head; q && q->link; q = q->link)
        q->proll = false;
    if (seldelay && !seldelayacc)
        return;
    for (int k = 1; k <= 31; ++k) {
        if (!sel.test(size_t(k)))
            continue;
        // Label 5 marks the events at times 5, 37, 69 and so on; negative times are skipped.
        for (midifpointer q = head; q && q->link; q = q->link)
            if (q->miditime >= 0 && q->miditime % 32 == k) {
                q->proll = true;
                selfilter = true;
                // Each match overwrites the last, so the final marked note-on sets notenumsel,
                // which playcnt2MouseUp uses as the Main position to remove.
                if (q->midion)
                    notenumsel = q->midinum;
            }
    }
}
