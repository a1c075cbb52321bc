// The fretboard's trigger settings: "Trig" copies the playing loop into the player's trigger
// list, and the strip beside it sets how the player walks that list (logistic r, syncopation,
// phase, time offset, swing, speed) and shifts the copy's channels and times.
#include "fretboard/Guitgraph.h"

#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <array>
#include <string>

namespace {
// The r table of the logistic walk: caption, r and what a step landing on the row does to
// logistic mode, forward and backward (-1 leaves it).
struct RRow {
    const char *caption;
    double r;
    // Stepping forward onto 3.8 leaves trigaccf as it is, while stepping back onto it turns it on.
    int8_t fwd, back;
};
constexpr std::array<RRow, 13> rtable{{
    {"0", 0.0, 0, 0},
    {"2.7", 2.7, 1, 1},
    {"2.8", 2.8, 0, 0},
    {"2.9", 2.9, -1, -1},
    {"3.0", 3.0, 1, 1},
    {"3.2", 3.2, -1, -1},
    {"3.3", 3.3, -1, -1},
    {"3.4", 3.4, -1, -1},
    {"3.5", 3.5, -1, -1},
    {"3.6", 3.6, -1, -1},
    {"3.7", 3.7, -1, -1},
    {"3.8", 3.8, -1, 1},
    {"4.0", 4.0, 0, 0},
}};
}  // namespace

// Builds the strip and wires it up. onptchan must exist already, as it only gets its hint and
// handlers here. acck, reset59 and Tm start disabled and acclab hidden until onptchanClick turns
// them on.
void TGuitarGraph::buildTrigControls()
{
    const auto up = [](TUpDown *u, int lo, int hi) {
        u->setOrientation(udHorizontal);
        u->setMin(lo);
        u->setMax(hi);
        u->setWrap(true);  // only the direction of a click counts
    };
    // Row 3: the trigger's pattern controls.
    acck = place(new TCheckBox(this, "acck"), "Trig Acc", 4, 202, 82, 20);
    acck->setEnabled(false);
    acck->setHint("Copies Acc  contents for on point triggering. Uses the Player's note length and "
                  "velocity selector. Mousewheel shifts pitch.  Right-click changes type.");
    acck->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        onptchanMouseDown(s, b, sh, x, y);
    };
    acck->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        acckMouseUp(s, b, sh, x, y);
    };
    acclab = place(new TLabel(this, "acclab"), "0", 88, 204, 30, 16);
    acclab->setVisible(false);
    acclab->setHint("Left-click sets to Player's Channel Select. Right-click decreases Trig constant.");
    acclab->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        acclabMouseUp(s, b, sh, x, y);
    };
    reset59 = place(new TButton(this, "reset59"), "Syncop.0", 120, 200, 84, 24);
    reset59->setEnabled(false);
    reset59->setHint("Left-clicks syncopates. Use with Shift. Right-click resets.");
    reset59->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        reset59MouseUp(s, b, sh, x, y);
    };
    reset59->OnMouseEnter = [this](TObject *) { midiplayer->globhelpobj = reset59; };
    Tm = place(new TButton(this, "Tm"), "Shift", 206, 200, 56, 24);
    Tm->setEnabled(false);
    Tm->setHint("Left-click changes the pattern. Right-clicks keep the changes. Middle button resets keep.");
    Tm->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        TmMouseUp(s, b, sh, x, y);
    };
    TrigUpD = new TUpDown(this, "TrigUpD");
    TrigUpD->setBounds(266, 200, 36, 24);
    up(TrigUpD, -1000, 1000);
    TrigUpD->setHint("Shift for Trig and Acc. Right clicks add to triggered.");
    TrigUpD->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) {
        TrigUpDChangingEx(s, a, v, d);
    };
    TrigUpD->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        TrigUpDMouseUp(s, b, sh, x, y);
    };
    trigupdlab = place(new TLabel(this, "trigupdlab"), "0", 306, 204, 28, 16);
    gmodsync = place(new TButton(this, "gmodsync"), "==", 338, 200, 36, 24);
    gmodsync->OnClick = [this](TObject *s) { gmodsyncClick(s); };
    gmodsync->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        gmodsyncMouseUp(s, b, sh, x, y);
    };
    slowUpDown = new TUpDown(this, "slowUpDown");
    slowUpDown->setBounds(380, 200, 36, 24);
    up(slowUpDown, -1000, 1000);
    slowUpDown->setHint("Slow/fast for trig and Acc.");
    slowUpDown->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) {
        slowUpDownChangingEx(s, a, v, d);
    };
    slowUpDown->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        slowUpDownMouseUp(s, b, sh, x, y);
    };
    slowlab = place(new TLabel(this, "slowlab"), "  S      F", 418, 204, 64, 16);

    // Row 4: walking speed and the copy's channel and time shifts.
    cntrptlab = place(new TLabel(this, "cntrptlab"), "Trig Dice Time", 4, 232, 100, 16);
    cntrptSpin = new TSpinEdit(this, "cntrptSpin");
    cntrptSpin->setBounds(106, 228, 56, 24);
    cntrptSpin->setMinValue(1);
    cntrptSpin->setMaxValue(50);
    cntrptSpin->setValue(1);
    cntrptSpin->OnChange = [this](TObject *s) { cntrptSpinChange(s); };
    chnlab = place(new TLabel(this, "chnlab"), "Chn", 170, 232, 30, 16);
    chnUpDown1 = new TUpDown(this, "chnUpDown1");
    chnUpDown1->setBounds(202, 228, 36, 24);
    up(chnUpDown1, -150, 150);
    chnUpDown1->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) {
        chnUpDown1ChangingEx(s, a, v, d);
    };
    chnUpDown1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        chnUpDown1MouseUp(s, b, sh, x, y);
    };
    slab = place(new TLabel(this, "slab"), "Tm Shift", 244, 232, 62, 16);
    sUpDown1 = new TUpDown(this, "sUpDown1");
    sUpDown1->setBounds(308, 228, 36, 24);
    up(sUpDown1, -100, 100);
    sUpDown1->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) {
        sUpDown1ChangingEx(s, a, v, d);
    };

    onptchan->setHint("Copies main contents for on point triggering. Uses the Player's note length and "
                      "velocity selector. Mousewheel shifts pitch.  Right/left-click number at right "
                      "changes type.");
    onptchan->OnClick = [this](TObject *s) { onptchanClick(s); };
    onptchan->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        onptchanMouseDown(s, b, sh, x, y);
    };
}

bool TGuitarGraph::trigOn() const { return onptchan->Checked() || acck->Checked(); }

// Replaces the player's trigger list with copies of the nodes that keep accepts. The source list
// is left alone, so later channel and time shifts on the copy do not reach it.
template <typename Keep>
void TGuitarGraph::copytriglist(midifpointer src, Keep keep)
{
    Tmidiplayer &p = *midiplayer;
    freelist(p.gmmf1st);
    p.gmmf1st = newlist();
    midifpointer end = p.gmmf1st;  // appended at the open end: linear in the list length
    for (midifpointer n = src; n && n->link; n = n->link) {
        if (!keep(*n))
            continue;
        midiftype v;
        copynotefields(v, *n);
        v.but = n->but;
        v.match = false;
        end = appendnode(end, v)->link;
    }
    // The cursor may still point into the list just freed, so it must go to the new head.
    p.gmmf1c = p.gmmf1st;
}

void TGuitarGraph::onptchanClick(TObject *)
{
    // The resets down to trigslowrem run whether the box goes on or off, so no syncopation, kept
    // step or r value carries over into the next trigger run.
    Tmidiplayer &p = *midiplayer;
    PianoGraph->newmidioutreset();
    trigaccf = gotrigaccf = false;
    gt2 = 0;
    trigaccfi = 1;
    acclab->setCaption("0");
    accconst = 0.0;
    accint = 0;
    trigacc2.clear();
    nmset.clear();
    trigslowset.reset();
    trigslow = 1;
    reset59->setCaption("Syncop.0");
    trigslowrem = 0;
    if (onptchan->Checked()) {
        p.trigchange->setEnabled(true);
        slowUpDown->setPosition(0);
        gtmoffset = 0;
        trigupdlab->setCaption("0");
        p.gdurv3 = 24;
        mainsfv = 4;
        acck->setEnabled(true);
        trigaccf = true;
        acclab->setCaption("2.7");
        accconst = 2.7;
        accint = 1;
        for (int i = 1; i <= 60; ++i)
            p.guitofs[i] = 0;
        acc10 = true;
        reset59->setEnabled(true);
        Tm->setEnabled(true);
        acclab->setVisible(true);
        // When nothing runs, the settings above still apply, but the old trigger list and lpnm
        // stay as they were.
        if (storeplay || playpause) {
            const chanset32 sel = p.chanset;
            copytriglist(mainst, [sel](const midiftype &n) {
                return n.midinum > 30 && chanHas(sel, n.midichan) && n.miditime <= mainloop;
            });
            p.mtimercntguit = p.mtimercnt;
            // A value of 1 is below the 2 that cntrptSpinChange asks for, so this does not move
            // durv3.
            cntrptSpin->setValue(1);
            // This is the length at which sUpDown1ChangingEx wraps; the 0 set when the box goes
            // off makes that handler do nothing.
            lpnm = mainloop;
        }
        return;
    }
    lpnm = 0;
    acck->setChecked(false);
    acck->setEnabled(false);
    acc10 = false;
    reset59->setEnabled(false);
    Tm->setEnabled(false);
    acclab->setVisible(false);
    trigaccf = false;
    onpt.fill(30);
    gotrigaccf = false;
    PianoGraph->newmidioutreset();
}

void TGuitarGraph::steprtable(bool forward)
{
    // Thirteen rows give last = 12: forward from 12 reaches 13 and wraps to 0, back from 0 reaches
    // -1 and wraps to 12.
    const int last = int(rtable.size()) - 1;
    int i = accint + (forward ? 1 : -1);
    if (i > last)
        i = 0;
    if (i < 0)
        i = last;
    const RRow &row = rtable[size_t(i)];
    accint = int16_t(i);
    accconst = row.r;
    acclab->setCaption(row.caption);
    const int f = forward ? row.fwd : row.back;
    if (f >= 0)
        trigaccf = f == 1;
    // A new r starts the walk again from 0.59; row 0 leaves xt where it was.
    if (i != 0)
        xt = 0.59;
}

void TGuitarGraph::onptchanMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight && onptchan->Checked())
        steprtable(true);
}

void TGuitarGraph::acclabMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // A right-click steps back through the table and the other buttons step forward; with the
    // trigger off nothing moves.
    if (onptchan->Checked())
        steprtable(Button != mbRight);
}

// Switches the trigger's source. Checked, it copies mfsustst without channel 10 and takes its
// length from accLoopLength; unchecked, it copies mainst back if the trigger is still on. Neither
// copy looks at the player's channel set, unlike the one in onptchanClick.
void TGuitarGraph::acckMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    Tmidiplayer &p = *midiplayer;
    PianoGraph->newmidioutreset();
    const bool running = storeplay || playpause;
    if (acck->Checked()) {
        if (running)
            copytriglist(p.mfsustst, [](const midiftype &n) {
                return n.midichan != 10 && n.midinum > 30 && n.miditime <= mainloop;
            });
        lpnm = p.accLoopLength();
        return;
    }
    if (onptchan->Checked() && running) {
        copytriglist(mainst, [](const midiftype &n) { return n.midinum > 30 && n.miditime <= mainloop; });
        lpnm = mainloop;
    }
}

void TGuitarGraph::reset59MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        // The resting value is 1 and the caption shows one less: the first left-click makes
        // trigslow 2 and reads Syncop.1. trigslowrem returns to 0 as well, because it has to stay
        // below trigslow.
        trigslow = 1;
        reset59->setCaption("Syncop.0");
        trigslowrem = 0;
        return;
    }
    ++trigslow;
    reset59->setCaption("Syncop." + std::to_string(trigslow - 1));
    xt = 0.59;
}

void TGuitarGraph::TmMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        // Cycles through 0 to trigslow - 1: with trigslow 3, clicks from 0 give 1, 2, 0. With
        // trigslow 1 the value goes to 1 and straight back to 0.
        if (trigslowrem < trigslow)
            ++trigslowrem;
        if (trigslowrem == trigslow)
            trigslowrem = 0;
    } else if (Button == mbRight) {
        // Right-clicks gather the present trigslowrem into a set, so several can be kept at once;
        // the range test guards the index.
        if (trigslowrem >= 0 && trigslowrem <= 20)
            trigslowset.set(size_t(trigslowrem));
    } else if (Button == mbMiddle) {
        trigslowset.reset();
    }
}

void TGuitarGraph::TrigUpDChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    // gtmoffset is counted apart from the control's own position and stops at 49 and -49.
    if (Direction == updUp && gtmoffset < 49)
        ++gtmoffset;
    else if (Direction == updDown && gtmoffset > -49)
        --gtmoffset;
    trigupdlab->setCaption(std::to_string(gtmoffset));
}

void TGuitarGraph::TrigUpDMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Consecutive right-clicks count up; any other button drops the count to 0.
    gt2 = Button == mbRight ? int16_t(gt2 + 1) : int16_t(0);
}

void TGuitarGraph::gmodsyncClick(TObject *)
{
    if (!onptchan->Checked())
        return;
    Tmidiplayer &p = *midiplayer;
    // The caption tells three states apart: off, on with gremain 0, and on with gremain 1, which
    // gmodsyncMouseUp sets. Turning on starts at gremain 0; turning off clears gswg.
    p.gswgb = !p.gswgb;
    if (p.gswgb) {
        gmodsync->setCaption("//");
        gremain = 0;
    } else {
        gmodsync->setCaption("==");
        p.gswg = 0;
    }
}

void TGuitarGraph::gmodsyncMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbRight || !onptchan->Checked() || !midiplayer->gswgb)
        return;
    if (gremain == 0) {
        gremain = 1;
        gmodsync->setCaption("\\\\");
    } else {
        gremain = 0;
        gmodsync->setCaption("//");
    }
}

void TGuitarGraph::slowUpDownChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    // Only the direction is noted here, and slowUpDownMouseUp acts on it. dupp is shared with
    // chnUpDown1, so each control relies on its changing event coming before its mouse-up.
    dupp = Direction == updUp;
}

void TGuitarGraph::slowUpDownMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    // Down raises mainsfv and up lowers it, but not below 1: from the 4 set by onptchanClick,
    // three ups reach 1 and a fourth does nothing.
    if (!dupp)
        ++mainsfv;
    else if (mainsfv > 1)
        --mainsfv;
}

void TGuitarGraph::cntrptSpinChange(TObject *)
{
    const int v = cntrptSpin->Value();
    int16_t &d = midiplayer->durv3;
    // Moves durv3 on by one when it divides v or v divides it: with v 2, 24 becomes 25; with v 7,
    // 24 stays. The tests on v and d come first because both serve as divisors.
    if (v >= 2 && d != 0 && (v % d == 0 || d % v == 0))
        ++d;
}

void TGuitarGraph::chnUpDown1ChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    dupp = Direction == updUp;
}

void TGuitarGraph::chnUpDown1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    for (midifpointer n = midiplayer->gmmf1st; n && n->link; n = n->link) {
        int c = n->midichan;
        // Notes on channel 10 stay there, and no other note may land on it: going up, 9 becomes 11
        // and 16 becomes 1; going down, 11 becomes 9 and 1 becomes 16.
        if (c == 10)
            continue;
        if (dupp) {
            c = c >= 16 ? 1 : c + 1;
            if (c == 10)
                c = 11;
        } else {
            c = c <= 1 ? 16 : c - 1;
            if (c == 10)
                c = 9;
        }
        n->midichan = uint8_t(c);
    }
}

void TGuitarGraph::sUpDown1ChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    if (lpnm <= 0)
        return;
    for (midifpointer n = midiplayer->gmmf1st; n && n->link; n = n->link) {
        // Notes past lpnm are left where they are, which matters when the copy reaches beyond a
        // shorter length.
        if (n->miditime > lpnm)
            continue;
        if (Direction == updUp) {
            // Both 0 and lpnm are valid times: with lpnm 96, up takes 96 to 0 and down takes 0 to
            // 96. A wrapped node keeps its place in the list, so the list may no longer run in
            // time order.
            if (++n->miditime > lpnm)
                n->miditime = 0;
        } else if (Direction == updDown) {
            if (--n->miditime < 0)
                n->miditime = lpnm;
        }
    }
}
