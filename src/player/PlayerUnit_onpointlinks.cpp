// Player 1's links to the keyboard view's on-point patterns: the repeat items and labels, the
// "Kb Trig Only" limit, the Syncop filter ("Syncop.", "Shift", "Store Syncop.") and the two
// "Kb Lp" section patterns with "Lp2" and its channel menu. The engine fires; these set fields.
#include "player/PlayerLinkControls.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <memory>
#include <string>

// Creates the control set on first use, so the handlers and the stop reset can call this before
// build has run; in that case the pointers inside may still be unset.
PlayerLinkControls &playerlinks(const Tmidiplayer &m)
{
    if (!m.linksof)
        m.linksof = std::make_shared<PlayerLinkControls>();
    return *m.linksof;
}

namespace onpointlinks {
namespace {
void mouseup(TControl *c, std::function<void(TMouseButton, TShiftState)> f)
{
    c->OnMouseUp = [f](TObject *, TMouseButton b, TShiftState s, int, int) { f(b, s); };
}

void outputreset() { midiplayer->resetoutput(); }

// Player 2 plays at its own speed: a Syncop change there must not leave notes hanging.
void player2speedreset()
{
    if (p2active && zmidiplayer && zmidiplayer->time2 && zmidiplayer->time2->Checked())
        outputreset();
}

bool holdacc() { return PianoGraph->holdacc; }

// Copies the section count to the accompaniment's own count. While holdacc is set the copy is
// skipped, so the accompaniment keeps the count it had when the hold began.
void setasecdance(Tmidiplayer &m)
{
    if (!holdacc())
        m.asecdance = m.secdance;
}

void labelon(Tmidiplayer &m)
{
    playerlinks(m).kblplab->setCaption("On");
    playerlinks(m).kblplab->setVisible(true);
}

// "Snap to" or the filter's "all" mode: the pattern starts from the first time again.
void snapreset(Tmidiplayer &m)
{
    // Clearing first and then setting bit 1 leaves that as the only time in tmonlyset, whatever
    // the pattern held before; tm5onlyset is left empty.
    if ((PianoGraph->snapto && PianoGraph->snapto->Checked()) || m.k1all) {
        PianoGraph->tmonlyset.reset();
        PianoGraph->tmonlyset.set(1);
        PianoGraph->tm5onlyset.reset();
    }
}
}  // namespace

// Makes the controls and wires their events. The spins, menus, group box and check boxes of the
// window that are used here must already exist, since they are read or hooked without a null
// check.
void build(Tmidiplayer &m)
{
    // A window made anew starts afresh.
    m.linksof = std::make_shared<PlayerLinkControls>();
    // Taken only after the fresh set is in place; a reference from before the assignment would
    // point into the old set.
    PlayerLinkControls &l = playerlinks(m);
    // The handlers hold this plain pointer, so the player must stay at the same address for as
    // long as its controls can fire.
    Tmidiplayer *p = &m;

    m.trigtrig->OnClick = [p](TObject *) { trigtrigClick(*p); };
    m.xtrigacc->OnClick = [p](TObject *) { xtrigaccClick(*p); };
    l.rctrigacc = m.counterPop->Items()->AddNew("Main R.C. Trigger Acc select", [p](TObject *) { rctrigaccClick(*p); });

    // The repeat labels sit in front of their spins, on the group's last row under "Kb Lp".
    const int y = m.reptrigspin->Top() + 4;
    // Both labels take their height from the trigger spin, 4 pixels below its top, so moving that
    // spin before this call moves them along.
    l.reptriglab = place(new TLabel(m.GroupBox8, "reptriglab"), "Kb Trig=", 218, y, 52, 16);
    l.repacclab = place(new TLabel(m.GroupBox8, "repacclab"), "Kb Acc=", 314, y, 50, 16);
    mouseup(l.reptriglab, [p](TMouseButton b, TShiftState) { reptriglabMouseUp(*p, b); });
    mouseup(l.repacclab, [p](TMouseButton b, TShiftState) { repacclabMouseUp(*p, b); });

    mouseup(m.trigonly2, [p](TMouseButton, TShiftState) { TrigOnlyMouseUp(*p); });

    // The Filters group is full: the Syncop buttons sit under it, beside "Clear".
    l.Arpslow = place(new TButton(&m, "Arpslow"), "Syncop.0", 347, 354, 67, 24);
    l.Arpslow->setHint("Left-click: plays the Main notes on every n-th count only. Right-click: off.");
    mouseup(l.Arpslow, [p](TMouseButton b, TShiftState) { arpslowMouseUp(*p, b); });
    l.arpshift = place(new TButton(&m, "arpshift"), "Shift", 414, 354, 41, 24);
    l.arpshift->setEnabled(false);
    l.arpshift->setHint("Shifts the Syncop count. Right-click keeps this count too, middle-click forgets the kept ones.");
    mouseup(l.arpshift, [p](TMouseButton b, TShiftState) { arpshiftMouseUp(*p, b); });
    // Entering either button raises the same entersec flag as a signal that the mouse is over
    // these controls.
    for (TControl *c : {static_cast<TControl *>(l.Arpslow), static_cast<TControl *>(l.arpshift)})
        c->OnMouseEnter = [p](TObject *) { p->ploptions.entersec = true; };

    // The store buttons' menu (their channel menu) takes "Store Syncop.".
    l.storePopup = m.copyPopup;
    // The item goes into a menu the window already owns, so storePopup is only a second pointer to
    // copyPopup and not a menu of its own.
    l.StoreSyncop1 = l.storePopup->Items()->AddNew("Store Syncop.", [p](TObject *) { StoreSyncop1Click(*p); });

    l.kblp = place(new TButton(m.GroupBox8, "kblp"), "Kb Lp", 218, 146, 48, 22);
    l.kblp->setHint("Left-click: the Lp pattern paced by Sections Div. Right-click: paced by the speed. "
                    "Middle-click: off. Shift-click: section filter.");
    l.kblp->OnMouseDown = [p](TObject *, TMouseButton b, TShiftState, int, int) { kblpMouseDown(*p, b); };
    mouseup(l.kblp, [p](TMouseButton b, TShiftState s) { kblpMouseUp(*p, b, s); });
    l.kblplab = place(new TLabel(m.GroupBox8, "kblplab"), "Off", 267, 150, 22, 16);
    l.kblplab->setVisible(false);
    l.kblplab->OnClick = [p](TObject *) { kblplabClick(*p); };

    l.lpnew = place(new TCheckBox(m.GroupBox8, "lpnew"), "Lp2", 290, 148, 48, 20);
    l.lpnew->setHint("A second Kb Lp pattern. Middle-click: its filter. Right-click: its channel.");
    l.lpnew->OnClick = [p](TObject *) { lpnewClick(*p); };
    mouseup(l.lpnew, [p](TMouseButton b, TShiftState) { lpnewMouseUp(*p, b); });
    l.lp2Popup = new TPopupMenu(&m, "lp2Popup");
    // Tag 0 stands for the keyboard's channel and tags 1 to 16 for fixed channels; K111Click
    // relies on that split.
    l.lp2Popup->Items()->AddNew("KB Chan", [p](TObject *) { K111Click(*p, 0); })->setTag(0);
    for (int c = 1; c <= 16; ++c)
        l.lp2Popup->Items()->AddNew(std::to_string(c), [p, c](TObject *) { K111Click(*p, c); })->setTag(c);
    l.lpnew->setPopupMenu(l.lp2Popup);
    // The second pattern's frame stands beside the second label row, which it drives: its "Kb Lp",
    // its filter (added with the option controls) and its speed arrows. Shown with "Lp2".
    l.Bevel8 = new TBevel(m.GroupBox8, "Bevel8");
    l.Bevel8->setBounds(380, 16, 56, 48);
    l.Bevel8->setVisible(false);
    // The button and arrows have the bevel as their parent, so their positions count from its
    // corner and they show and hide with it.
    l.kblp2 = place(new TButton(l.Bevel8, "kblp2"), "Kb Lp", 4, 3, 48, 20);
    l.stayupdn2 = new TUpDown(l.Bevel8, "stayupdn2");
    l.stayupdn2->setBounds(32, 24, 18, 22);
    // The position itself is not read by the handler, only the direction of each press; the wide
    // range merely leaves room to keep pressing.
    l.stayupdn2->setMin(-1000);
    l.stayupdn2->setMax(1000);
    l.stayupdn2->setHint("Second Kb Lp slow / fast.");
    l.stayupdn2->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { stayupdn2ChangingEx(*p, d); };
    l.kblp2->OnMouseDown = [p](TObject *, TMouseButton, TShiftState, int, int) { kblp2MouseDown(*p); };
    mouseup(l.kblp2, [p](TMouseButton b, TShiftState) { kblp2MouseUp(*p, b); });
}

// The check box is tested for null first, so asking before the controls are built answers false.
bool lpnew(const Tmidiplayer &m) { return playerlinks(m).lpnew && playerlinks(m).lpnew->Checked(); }

// The menu item does not toggle itself, so the check is flipped here and the spin and delay follow
// it. Switching off leaves the label visible, which keeps its left-click available to switch the
// item on again.
void trigtrigClick(Tmidiplayer &m)
{
    m.trigtrig->setChecked(!m.trigtrig->Checked());
    if (m.trigtrig->Checked()) {
        m.trigformidiinplyd = true;
        playerlinks(m).reptriglab->setVisible(true);
        m.reptrigspin->setVisible(true);
        m.ploptions.delaytrig->setVisible(true);
    } else {
        m.ploptions.delaytrig->setVisible(false);
        m.reptrigspin->setVisible(false);
    }
}

// Works like trigtrigClick for the accompaniment, but switching on also drops Accex2 and accexr2.
// Here too the label stays visible when the item goes off.
void xtrigaccClick(Tmidiplayer &m)
{
    m.xtrigacc->setChecked(!m.xtrigacc->Checked());
    if (m.xtrigacc->Checked()) {
        m.Accex2 = false;
        m.accexr2 = false;
        m.accformidiinplyd = true;
        playerlinks(m).repacclab->setVisible(true);
        m.repaccspin->setVisible(true);
        m.ploptions.delayacc->setVisible(true);
    } else {
        m.ploptions.delayacc->setVisible(false);
        m.repaccspin->setVisible(false);
    }
}

namespace {
// "Kb Trig=" / "Kb Acc=": left is the menu item, right arms the repeats at every Main step.
void replabel(Tmidiplayer &m, TMouseButton Button, TMenuItem *item, void (*click)(Tmidiplayer &),
              bool &armed, TLabel *label, const std::string &base)
{
    // A left-click runs the same handler as the menu item, so both ways stay in step. A
    // right-click counts only while the item is checked; the caption's last sign shows the state,
    // for example "Kb Trig#" when armed and "Kb Trig=" when not.
    if (Button == mbLeft)
        click(m);
    else if (Button == mbRight && item->Checked()) {
        armed = !armed;
        label->setCaption(base + (armed ? "#" : "="));
    }
}
}  // namespace

void reptriglabMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    replabel(m, Button, m.trigtrig, trigtrigClick, m.playdbool, playerlinks(m).reptriglab, "Kb Trig");
}

void repacclabMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    replabel(m, Button, m.xtrigacc, xtrigaccClick, m.playdaccbool, playerlinks(m).repacclab, "Kb Acc");
}

void rctrigaccClick(Tmidiplayer &m)
{
    TMenuItem *it = playerlinks(m).rctrigacc;
    it->setChecked(!it->Checked());
    // The repeat count unit keeps its own copy of the flag, which has to follow the menu check on
    // every click.
    rcunit(m).rctrigacc = it->Checked();
    selfilter = false;
}

void TrigOnlyMouseUp(Tmidiplayer &m)
{
    m.swgplr = 0;
    // When "Kb Trig Only" and the voice window's selected channels are both on, the channel repeat
    // is switched off; with either one off it is left alone.
    if (m.ChanRepeat->Checked() && m.trigonly2->Checked() && voiceinfo->selchans2->Checked())
        m.ChanRepeat->setChecked(false);
}

void arpslowMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    m.splr = 0;
    PlayerLinkControls &l = playerlinks(m);
    if (Button == mbLeft) {
        // The caption shows one less than the count: a count of 3 reads "Syncop.2". A count of 1
        // means no filtering, which is why the right-click goes back to 1 and not to 0.
        ++m.trigslowplr;
        voiceinfo->syncop = true;
        l.Arpslow->setCaption("Syncop." + std::to_string(m.trigslowplr - 1));
        l.arpshift->setEnabled(true);
        player2speedreset();
    } else if (Button == mbRight) {
        m.trigslowplr = 1;
        m.trigslowrem = 0;
        l.Arpslow->setCaption("Syncop.0");
        voiceinfo->syncop = false;
        l.arpshift->setEnabled(false);
    }
}

void arpshiftMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button == mbLeft) {
        // The shift runs through 0 to trigslowplr - 1 and wraps: with a count of 3 it goes 0, 1,
        // 2, 0.
        if (m.trigslowrem < m.trigslowplr) {
            ++m.trigslowrem;
            if (m.trigslowrem == m.trigslowplr)
                m.trigslowrem = 0;
        }
        player2speedreset();
    } else if (Button == mbRight) {
        // Each kept count is one bit of trigslowset, so only shifts 0 to 20 are stored; a shift
        // beyond that is ignored.
        if (m.trigslowrem >= 0 && m.trigslowrem < 21)
            m.trigslowset |= uint32_t{1} << m.trigslowrem;
    } else if (Button == mbMiddle) {
        m.trigslowset = 0;
    }
}

// Tells whether a note at time t passes the Syncop filter, and hands back the swing it used. With
// trigslowplr 3, trigslowrem 1, trigslowt 0 and no swing, t = 7 leaves 1 and stays, while t = 8
// leaves 2 and goes unless bit 2 of trigslowset is set.
bool syncopkeeps(const Tmidiplayer &m, int32_t t, int16_t &swg)
{
    swg = 0;
    // Swing lengthens the period by one for times whose remainder by 3 or by 4 equals remainplr.
    // With remainplr 0, t = 8 gets it through 8 % 4, and t = 7 does not.
    if (m.swgbplr)
        swg = (t % 3 == m.remainplr || t % 4 == m.remainplr) ? 1 : 0;
    const int32_t period = m.trigslowplr + PianoGraph->trigslowt + swg;
    if (period < 1)
        return true;  // no period to divide by: the note stays where it is
    const int32_t r = t % period;
    // trigslowt is added to the period and to the wanted remainder alike: with trigslowplr 3,
    // trigslowt 2 and shift 0 the period is 5 and remainder 2 is kept.
    if (r == m.trigslowrem + PianoGraph->trigslowt)
        return true;
    // The range test comes before the shift, because a negative time gives a negative remainder
    // and shifting a 32-bit value by 32 or more is undefined.
    return r >= 0 && r <= 31 && ((m.trigslowset >> r) & 1u);
}

void StoreSyncop1Click(Tmidiplayer &m)
{
    // Runs ahead of the early return, so it takes effect even when there is no filter to store.
    m.Cop2chan();
    if (m.trigslowplr <= 1 && !m.swgbplr && !m.srpt2plr)
        return;
    listedited();
    // The walk stops at the node without a link, so the last node of the list is never changed.
    // Only note-ons on the channels in chanset are tested.
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        if (!n->midion || !chanHas(m.chanset, n->midichan))
            continue;
        if (!syncopkeeps(m, n->miditime, m.swgplr))
            n->miditime = mainloop + 5000;  // beyond the loop: it no longer plays
    }
}

void kblpMouseDown(Tmidiplayer &m, TMouseButton Button)
{
    // Remembers, before the release is handled, whether the press was a left one. Without a
    // checked sectionacc the flag keeps its earlier value, and kblpMouseUp still reads it.
    if (m.sectionacc && m.sectionacc->Checked())
        m.keeplpright = Button == mbLeft;
}

// Puts the first pattern back to its off state. The accompaniment's own counts are cleared only
// when holdacc is off, so a held accompaniment goes on unchanged.
void kblpoff(Tmidiplayer &m)
{
    m.kblpleft = false;
    m.secdance = 0;
    m.secdancetmp = 1;
    m.secfilter = false;
    m.sect = 0;
    if (!holdacc()) {
        m.asecdance = 0;
        m.asect = 0;
    }
    m.sectadd = 1;
    m.secdancemid = false;
    playerlinks(m).kblplab->setCaption("Off");
}

void kblpMouseUp(Tmidiplayer &m, TMouseButton Button, TShiftState Shift)
{
    const bool acc = m.sectionacc && m.sectionacc->Checked();
    if (!acc && !m.keeplpright) {
        // Covers times 0 to mainloop inclusive, cut to the size of the vector: a mainloop of 480
        // clears 481 entries, or fewer if lptimes is shorter. A negative mainloop is taken as 0.
        // lpvalues gets its own limit as it may be shorter still.
        const size_t last = std::min(m.lptimes.size(), size_t(std::max(0, mainloop)) + 1);
        std::fill(m.lptimes.begin(), m.lptimes.begin() + long(last), false);
        std::fill(m.lpvalues.begin(), m.lpvalues.begin() + long(std::min(last, m.lpvalues.size())), 0);
    }
    // Shift-clicks touch only the section filter and its step; the pattern's count and pace stay
    // as they are.
    if (Shift.has(ssShift)) {
        m.secfilter = !m.secfilter;
        if (!m.secfilter) {
            m.sect = 0;
            m.sectadd = 1;
            if (!holdacc())
                m.asect = 0;
        }
        if (Button == mbMiddle) {
            m.sect = 0;
            if (!holdacc())
                m.asect = 0;
            m.sectadd = 1;
            m.secfilter = false;
        } else {
            ++m.sectadd;
        }
    } else if (Button == mbMiddle) {
        kblpoff(m);
    } else if (Button == mbLeft) {
        // Coming from the speed pace, a left-click only changes the pace. A count of 5 stays 5 and
        // is noted in secdancetmp; the next left-click makes it 6.
        if (m.secdancemid) {
            m.kblpleft = true;
            m.secdanceall = false;
            m.secdancemid = false;
            m.sectionntrlon = false;
            m.sectionntrlonunison = true;
            if (m.sectionacc)
                m.sectionacc->setEnabled(true);
            m.secdancetmp = m.secdance;
        } else {
            m.kblpleft = true;
            labelon(m);
            ++m.secdance;
            setasecdance(m);
            if (m.sectionacc) {
                if (!m.sectionntrlon)
                    m.sectionacc->setCaption("Acc");
                m.sectionacc->setEnabled(true);
            }
            snapreset(m);
        }
    } else if (Button == mbRight) {
        m.kblpleft = false;
        m.secdanceall = false;
        snapreset(m);
        // The first right-click enters the speed pace at a count of 3, whatever the count was;
        // further ones add one each.
        if (m.secdancemid) {
            ++m.secdance;
        } else {
            m.secdancemid = true;
            m.secdance = 3;
            if (m.sectionacc)
                m.sectionacc->setEnabled(true);
            labelon(m);
        }
        setasecdance(m);
    }
    if (m.secdance == 1)
        m.secdancebool = false;
    // Done last, so that the filter's handler works with the counts set above. A middle-click
    // skips it.
    if (Button != mbMiddle && m.ploptions.useflt && m.ploptions.useflt->Checked())
        playeroptions::usefltClick(m);
}

void kblplabClick(Tmidiplayer &m)
{
    TLabel *lab = playerlinks(m).kblplab;
    if (!lab->Visible())
        return;
    // The caption serves as the on/off state here, so labelon and kblpoff must keep writing
    // exactly "On" and "Off".
    if (lab->Caption() == "On") {
        kblpoff(m);
        if (m.ploptions.useflt)
            m.ploptions.useflt->setChecked(false);
    } else if (storeplay || m.repeatbool) {
        // Switching on again works only during store play or repeat, and comes back in the speed
        // pace with the count from secdancetmp, which is 1 after kblpoff.
        m.secdancemid = true;
        if (m.sectionacc)
            m.sectionacc->setEnabled(true);
        m.secdance = m.secdancetmp;
        lab->setCaption("On");
        setasecdance(m);
    }
}

void lpnewClick(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    if (l.lpnew->Checked()) {
        m.lpnewfltr = false;
        // The value is brought down before the maximum is, so the spin never holds more than its
        // limit allows. Switching "Lp2" off restores 32 as the maximum but not the earlier value.
        if (m.samSpin->Value() > 16)
            m.samSpin->setValue(16);
        m.samSpin->setMaxValue(16);
        m.secdance2 = 3;
        optionctl::lp2controls(m, true);
    } else {
        m.kblpleft2 = false;
        m.samSpin->setMaxValue(32);
        optionctl::lp2controls(m, false);
    }
}

void lpnewMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    PlayerLinkControls &l = playerlinks(m);
    if (Button == mbMiddle && l.lpnew->Checked()) {
        m.lpnewfltr = !m.lpnewfltr;
        l.lpnew->Font().setStyle(m.lpnewfltr ? TFontStyles{fsBold, fsUnderline} : TFontStyles{fsUnderline});
    }
}

void K111Click(Tmidiplayer &m, int tag)
{
    // The keyboard's channel is read at the moment of the click; a later change of pianochan does
    // not reach Lp2chan until the item is picked again.
    m.Lp2chan = static_cast<int16_t>(tag == 0 ? PianoGraph->pianochan : tag);
}

void stayupdn2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    // Two flags can each turn the arrows round, and together they cancel out: with both
    // lparpsinvrs2 and secdancemid2 set, the up arrow raises the count just as with neither.
    const bool up = m.lparpsinvrs2 ? Direction == updDown : Direction == updUp;
    const bool raise = m.secdancemid2 ? !up : up;
    if (raise)
        ++m.secdance2;
    else if (m.secdance2 > 1)
        --m.secdance2;
    // Lowering stops at 1, and a count of 0 left by a middle-click becomes 1 at the first press
    // down.
    if (m.secdance2 == 0)
        m.secdance2 = 1;
}

void kblp2MouseDown(Tmidiplayer &m)
{
    if (m.k1all)
        PianoGraph->tmonlyset.reset();
}

// The second pattern's counterpart of kblpMouseUp, without a Shift filter or label. Left and right
// choose the pace, and a click in the pace already active adds one to the count.
void kblp2MouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button == mbMiddle) {
        m.secdance2 = 0;
        m.kblpleft2 = false;
        m.secdancetmp2 = 1;
        m.secfilter2 = false;
        m.sect2 = 0;
        m.sectadd2 = 1;
        m.secdancemid2 = false;
    } else if (Button == mbLeft) {
        m.kblpleft2 = true;
        if (m.secdancemid2) {
            m.secdanceall2 = false;
            m.secdancemid2 = false;
            m.secdancetmp2 = static_cast<int16_t>(m.secdance2);
        } else {
            ++m.secdance2;
        }
    } else if (Button == mbRight) {
        m.secdanceall2 = false;
        m.kblpleft2 = false;
        if (m.secdancemid2) {
            ++m.secdance2;
        } else {
            m.secdancemid2 = true;
            // Unlike the first pattern's fixed 3, this returns to the count noted when the speed
            // pace was left. The floor of 0 matters because a negative value would wrap in the
            // unsigned type, -1 becoming 65535.
            m.secdance2 = static_cast<uint16_t>(std::max<int16_t>(m.secdancetmp2, 0));
        }
    }
    if (m.secdance2 == 1)
        playerlinks(m).secdancebool2 = false;
}

void stopreset(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    l.kblplab->setVisible(false);
    m.k1all = m.kblpleft2 = false;
    m.secdanceall = m.secdanceall2 = false;
    m.trigslowrem = 0;
    l.Arpslow->setCaption("Syncop.0");
    l.arpshift->setEnabled(false);
    if (m.ploptions.useflt)
        m.ploptions.useflt->setChecked(false);
    l.lpnew->setChecked(false);
    if (l.dragonly)
        l.dragonly->setChecked(false);
    // The check box is cleared and greyed; a left or right click on "Kb Lp" enables it again.
    if (m.sectionacc) {
        m.sectionacc->setChecked(false);
        m.sectionacc->setEnabled(false);
    }
}

}  // namespace onpointlinks
