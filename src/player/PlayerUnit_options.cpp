// Player 1's list option controls: the section divider, the "Section-" label, the snap arrows,
// the walk direction label, the Syncop "=" and "Offset" buttons, "Delete Count at Paused", the
// Seq.Play "Clear" and the on-point delay labels.
#include "player/PlayerOptions.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <vector>

namespace playeroptions {
namespace {
void mouseup(TControl *c, std::function<void(TMouseButton)> f)
{
    c->OnMouseUp = [f](TObject *, TMouseButton b, TShiftState, int, int) { f(b); };
}
}  // namespace

// Creates the option controls and binds the existing ones. The handlers hold the player's pointer
// by value, so they work after this returns. Code elsewhere tests useflt for null before reading
// it, but modsyncplr, moffset and the delay labels are used without a test, so this must run
// before their handlers do.
void build(Tmidiplayer &m)
{
    PlayerOptionState &o = m.ploptions;
    Tmidiplayer *p = &m;
    m.samSpin->OnChange = [p](TObject *) { samSpinChange(*p); };
    o.useflt = place(new TCheckBox(m.GroupBox8, "useflt"), "Kb Lp Filter", 340, 148, 96, 20);
    o.useflt->setHint("Filters the Kb Lp pattern's times; clears the selection marks of the list "
                      "the keyboard's Main/Acc/Acc2 choose.");
    o.useflt->OnClick = [p](TObject *) { usefltClick(*p); };
    mouseup(m.loopLabe, [p](TMouseButton b) { loopLabeMouseUp(*p, b); });
    // The arrows are read by direction and not by position, so a step counts the same wherever the
    // control's own position stands.
    m.snapupdn->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { snapupdnChangingEx(*p, d); };
    mouseup(m.snapupdn, [p](TMouseButton b) { snapupdnMouseUp(*p, b); });
    m.upp->OnClick = [p](TObject *) { uppClick(*p); };

    o.modsyncplr = place(new TButton(m.sGroupBox1, "modsyncplr"), "=", 122, 20, 26, 22);
    o.modsyncplr->setHint("Syncop swing: also plays on counts whose remainder by 3 or 4 is 0 (/) or 1 (\\).");
    o.modsyncplr->OnClick = [p](TObject *) { modsyncplrClick(*p); };
    // A left click on "=" comes through OnClick and a right click through mouse-up. "Offset" below
    // has no OnClick: its mouse-up handler tells all the buttons apart.
    mouseup(o.modsyncplr, [p](TMouseButton b) { modsyncplrMouseUp(*p, b); });
    o.moffset = place(new TButton(m.sGroupBox1, "moffset"), "Offset", 150, 20, 58, 22);
    o.moffset->setHint("Shifts the Syncop counts. Right-click for Offset2, middle-click for a second shift.");
    mouseup(o.moffset, [p](TMouseButton b) { moffsetMouseUp(*p, b); });

    // Beside "Midi Off": the Sequence group has no room left beside "Seq.Play" and "Show Seq".
    o.clearsel = place(new TButton(&m, "clearsel"), "Clear", 290, 356, 56, 24);
    o.clearsel->setHint("Clears the play buttons chosen for Seq.Play.");
    o.clearsel->OnClick = [p](TObject *) { clearseq(*p); };
    // Beside the MIDI-in spins, above "Syncop." and "Shift".
    o.delaytrig = place(new TLabel(&m, "delaytrig"), "[Delay off]", 382, 322, 72, 14);
    o.delayacc = place(new TLabel(&m, "delayacc"), "[Delay off]", 382, 337, 72, 14);
    // "On-Point Trig=/#" and "On-Point Acc=/#" show them while checked.
    for (TLabel *l : {o.delaytrig, o.delayacc})
        l->setVisible(false);
    o.delaytrig->OnClick = [p](TObject *) { delaytrigClick(*p); };
    o.delayacc->OnClick = [p](TObject *) { delayaccClick(*p); };

    o.DeleteCountAt = m.counterPop->Items()->AddNew("Delete Count at Paused", [p](TObject *) { DeleteCountAtClick(*p); });
    o.InsertRestAt = m.counterPop->Items()->AddNew("Insert Rest at  Paused", [p](TObject *) { InsertRestAtClick(*p); });

    m.jazzspin->OnChange = [p](TObject *) { JazzSpinChange(*p); };
    m.jazzspin->setHint("Places a rest after counts given number selected for main stored notes. "
                        "May be used for Repeat Count features.");
    o.restarUpD = new TUpDown(m.GroupBox4, "restarUpD");
    o.restarUpD->setBounds(62, 18, 18, 28);
    o.restarUpD->setMin(-100);
    o.restarUpD->setMax(100);
    o.restarUpD->setHint("Shifts the rest locations.");
    o.restarUpD->setEnabled(false);
    o.restarUpD->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { restarUpDChangingEx(*p, d); };
    m.addmodspin->OnChange = [p](TObject *) { addmodspinChange(*p); };
    m.addmodspin2->OnChange = [p](TObject *) { addmodspin2Change(*p); };
    m.cliplength->setHint("Clip length.");
    m.cliplength->OnChange = [p](TObject *) { cliplengthChange(*p); };
    m.taddspin->OnChange = [p](TObject *s) { p->taddspinChange(s); };
    // This spin may be absent, here and in the wheel list below, so it is tested before use.
    if (m.taddspin2)
        m.taddspin2->OnChange = [p](TObject *) { taddspin2Change(*p); };
    m.miditimevar->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { miditimevarChangingEx(*p, d); };
    mouseup(m.miditimevar, [p](TMouseButton) { miditimevarMouseUp(*p); });
    m.miditimevar2->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { miditimevar2ChangingEx(*p, d); };
    mouseup(m.miditimevar2, [p](TMouseButton b) { miditimevar2MouseUp(*p, b); });
    m.jazzspin2->OnChange = [p](TObject *) { jazzspin2Change(*p); };

    // The wheel over a spin edit is the spin's; over the "Filters" area it shifts the Syncop phase.
    for (TSpinEdit *sp : {m.DurSpin, m.timeintspin, m.tmpospin, m.jazzspin, m.jazzspin2, m.taddspin,
                          m.addmodspin, m.addmodspin2, m.playchanspin, m.targetchan, m.atloopSpin,
                          m.samSpin, m.startSpin, m.cliplength, m.mispin, m.miSpin2, m.mispin3,
                          m.reptrigspin, m.repaccspin}) {
        if (!sp)
            continue;
        // While the pointer is over a spin edit, wheel() returns at once. Otherwise one turn would
        // change the spin's value and the section length together.
        sp->OnMouseEnter = [p](TObject *) { p->ploptions.spinused = true; };
        sp->OnMouseLeave = [p](TObject *) { p->ploptions.spinused = false; };
    }
    // Entering these controls sets entersec, and no leave handler is set here: the wheel keeps
    // shifting the phase after the pointer has left them, until it enters GroupBox8. "Select
    // Filtered" and "Trigger Acc" set the same flag.
    for (TControl *c : {static_cast<TControl *>(m.sGroupBox1), static_cast<TControl *>(o.modsyncplr),
                        static_cast<TControl *>(o.moffset)})
        c->OnMouseEnter = [p](TObject *) { p->ploptions.entersec = true; };
    m.GroupBox8->OnMouseEnter = [p](TObject *) { p->ploptions.entersec = false; };
    // A click on a group's free space gives the keys back to the window.
    for (TControl *g : {static_cast<TControl *>(m.GroupBox2), static_cast<TControl *>(m.GroupBox3),
                        static_cast<TControl *>(m.GroupBox5), static_cast<TControl *>(m.GroupBox6),
                        static_cast<TControl *>(m.GroupBox7), static_cast<TControl *>(m.GroupBox8),
                        static_cast<TControl *>(m.GroupBox9)})
        if (!g->OnMouseUp)
            mouseup(g, [p](TMouseButton) { p->fltr->SetFocus(); });
}

// Recomputes what depends on the number of sections: the section length, the chosen section's
// bounds and the section labels. With a loop of one tick or less just the labels and the focus
// change.
void samSpinChange(Tmidiplayer &m)
{
    const int s = m.samSpin->Value();
    if (s < 1)
        return;  // no section count to divide by
    if (!m.stayslice)
        for (int i = 1; i <= 32; ++i) {
            m.llabs[i]->setVisible(false);
            m.llabs[i]->Font().setStyle({});
            m.llabs[i]->Font().setColor(m.labcolor);
        }
    if (mainloop > 1) {
        pianoroll->linkm = true;
        m.firstmv = m.nfirstmv = true;
        m.time2max = 0;
        // Whole-number division, so a remainder belongs to no section: 100 ticks in 8 sections
        // give 12 each and leave ticks 96 to 99 over. More sections than ticks give 0.
        m.numinloop = m.numinloopsr = m.numinlooplp = static_cast<uint16_t>(mainloop / s);
        m.atloopSpin->setMaxValue(s);
        // Read after the new maximum is set. The bounds below are derived from it: with 12 ticks
        // per section, section 3 runs from 12 * 2 = 24 to 12 * 3 = 36. They stay untouched while
        // Player 2 is active or slices are held.
        const int k = m.atloopSpin->Value();
        if (!p2active && !m.stayslice && k > 0) {
            if (m.stayshift)
                m.stayshift->setPosition(0);
            m.lftv = 0;
            m.loopfromvar = int32_t(m.numinloop) * (k - 1);
            m.looptovar = int32_t(m.numinloop) * k;
        }
        // Kept at 1 or more, even where numinloop has become 0.
        m.ploptions.numin2 = std::max<uint16_t>(m.numinloop, 1);
        if (pianoroll->Showing())
            pianoroll->StringGridupdate();
        // During play at a held section the old label must be hidden before lastl takes the new
        // number, or it would stay lit. Both numbers are checked against 1 to 32, the labels that
        // exist.
        if (!m.stayslice && storeplay && m.StayAtLp->Checked()) {
            m.finishoffs();
            if (m.lastl >= 1 && m.lastl <= 32)
                m.llabs[m.lastl]->setVisible(false);
            if (k >= 1 && k <= 32) {
                m.lastl = static_cast<uint16_t>(k);
                m.llabs[m.lastl]->setVisible(true);
            }
        }
        // With slices held the labels were not hidden above, so here each one is shown or hidden
        // by the new count.
        if (m.stayslice)
            for (int i = 1; i <= 32; ++i)
                m.llabs[i]->setVisible(i <= s);
        // The sections have moved, so the marks made by the Kb Lp filter no longer fit and are
        // cleared through the box's own handler.
        if (m.ploptions.useflt && m.ploptions.useflt->Checked() && m.kblpleft)
            usefltClick(m);
    }
    // Takes the focus away from the spin edit after each valid change, so that later keys do not
    // land in it.
    m.fltr->SetFocus();
}

// Works from the box's present state and does not flip it, so fltrMouseUp and samSpinChange can
// call it to start the filter again. The marks are cleared both ways; only the checked state also
// empties tmonlyset and sets k1all.
void usefltClick(Tmidiplayer &m)
{
    voiceinfo->none->setChecked(true);
    for (midifpointer n = m.targetlist(); n && n->link; n = n->link)
        n->proll = false;
    selfilter = false;
    if (m.ploptions.useflt->Checked()) {
        PianoGraph->tmonlyset.reset();
        m.k1all = true;
    }
}

void dropkblpfilter(Tmidiplayer &m)
{
    // Unchecked without the box's own click, which would clear the selection being made.
    if (TCheckBox *b = m.ploptions.useflt) {
        // The handler is taken off during setChecked and put back afterwards. Without putting it
        // back, the box would stop working for later clicks.
        const TNotifyEvent click = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(false);
        b->OnClick = click;
    }
    // The labels carry the selection's style just in these modes, so they are reset when one is
    // on, humanz is off and something was selected. Null entries in llabs are skipped.
    if (!(m.secdancemid || m.kblpleft) || m.humanz || m.lastselset.none())
        return;
    for (TLabel *l : m.llabs)
        if (l) {
            l->Font().setStyle(TFontStyles{});
            l->Font().setSize(8);
        }
    m.lastselset.reset();
}

// A right click moves the held slices one section later and a left click one earlier, with the 16
// stayln values rotating along. Another button moves nothing, but the derived set is still
// rebuilt.
void loopLabeMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button == mbRight) {
        // There is no section 33: a slice already at 32 stays there.
        for (int i = 1; i <= 16; ++i)
            if (m.stayar[i] > 0 && m.stayar[i] < 32)
                ++m.stayar[i];
        // The end value is saved first, because the loop overwrites slot 16. The loop runs
        // downwards so that each value is copied before it is replaced; the left-click loop runs
        // upwards for the same reason.
        const uint8_t last = m.stayln[16];
        for (int i = 15; i >= 1; --i)
            m.stayln[i + 1] = m.stayln[i];
        m.stayln[1] = last;
    } else if (Button == mbLeft) {
        // Zero means an unused slot. A slice at section 1 drops to 0 and is gone: a later right
        // click skips it.
        for (int i = 1; i <= 16; ++i)
            if (m.stayar[i] > 0)
                --m.stayar[i];
        const uint8_t first = m.stayln[1];
        for (int i = 1; i <= 15; ++i)
            m.stayln[i] = m.stayln[i + 1];
        m.stayln[16] = first;
    }
    // Both are rebuilt from stayar. Slices 3 and 5 give lpindex 2 and stayset 8 + 32 = 40. Section
    // 32 is counted but gets no bit, since shifting a 32-bit value by 32 is undefined.
    m.stayset = 0;
    m.lpindex = 0;
    for (int i = 1; i <= 16; ++i)
        if (m.stayar[i] > 0) {
            ++m.lpindex;
            if (m.stayar[i] <= 31)
                m.stayset |= uint32_t{1} << m.stayar[i];
        }
}

void snapupdnChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    // One arrow step is two ticks, where the wheel moves one. Up shortens and down lengthens: 12
    // becomes 10 or 14. The length stops at 1, because it is unsigned and would wrap to a huge
    // value below 0; splrsp is signed and keeps moving.
    if (Direction == updUp) {
        ++m.snapupdnv;
        m.splrsp = static_cast<int16_t>(m.splrsp - 2);
        m.numinloopsr = static_cast<uint16_t>(std::max(1, int(m.numinloopsr) - 2));
    } else if (Direction == updDown) {
        --m.snapupdnv;
        m.splrsp = static_cast<int16_t>(m.splrsp + 2);
        m.numinloopsr = static_cast<uint16_t>(m.numinloopsr + 2);
    }
}

namespace {
// Steps 0, 1, -1 and back to 0; any other value also returns to 0.
int nextsnapofset(int v) { return v == 0 ? 1 : v == 1 ? -1 : 0; }
}  // namespace

void snapupdnMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button != mbRight && Button != mbMiddle)
        return;
    // One field has two states and the other three, so the pair takes six clicks to come round.
    // "Offset" makes the same step while slices are held.
    m.snaptovaronly = !m.snaptovaronly;
    m.snapofset = nextsnapofset(m.snapofset);
}

void uppClick(Tmidiplayer &m)
{
    if (m.repeatbool)
        m.repeatpat = static_cast<int16_t>(m.repeatpat % 4 + 1);
    m.upv = true;
    // The counterpart of zzClick: upv stays on alone and the three switch flags go off, so the
    // plain upward walk is left.
    m.swv = m.swv2 = m.swv2bool = false;
    m.upp->Font().setColor(clLime);
    for (TLabel *l : {m.dnn, m.swch, m.zz})
        l->Font().setColor(m.labcolor);
}

void modsyncplrClick(Tmidiplayer &m)
{
    m.swgbplr = !m.swgbplr;
    if (m.swgbplr) {
        m.ploptions.modsyncplr->setCaption("/");
        // Switching on always starts with remainder 0, whatever was chosen before, which matches
        // the "/" caption.
        m.remainplr = 0;
    } else {
        m.ploptions.modsyncplr->setCaption("=");
        m.swgplr = 0;
    }
}

void modsyncplrMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // Ignored while the swing is off, because the caption must stay "=" then.
    if (Button != mbRight || !m.swgbplr)
        return;
    m.remainplr = static_cast<int16_t>(m.remainplr == 0 ? 1 : 0);
    m.ploptions.modsyncplr->setCaption(m.remainplr == 0 ? "/" : "\\");
}

void moffsetMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // A right click starts over: the offsets return to their starting values before the button
    // changes between "Offset" and "Offset2". mtslowadd restarts at 1 while the others restart at
    // 0, and the arpeggiator's copy is reset with the player's.
    if (Button == mbRight) {
        m.mtslowadd = 1;
        m.mtrigslowt = 0;
        ArpForm->mtrigslowta = 0;
        m.mos = 0;
        m.splr = 0;
        m.srpt2plr = !m.srpt2plr;
        m.ploptions.moffset->setCaption(m.srpt2plr ? "Offset2" : "Offset");
    } else if (Button == mbMiddle) {
        ++m.mos;
    } else if (m.srpt2plr) {
        // In Offset2 a left click advances the count and flips the phase between 0 and 1. The
        // arpeggiator keeps its own copy, so it has to be written each time or the two would drift
        // apart. This case is tested before the held slices and so wins over them.
        ++m.mtslowadd;
        m.mtrigslowt = static_cast<int16_t>(m.mtrigslowt == 0 ? 1 : 0);
        ArpForm->mtrigslowta = m.mtrigslowt;
        // The steps already marked are forgotten because they belong to the old phase. The loop
        // goes a little beyond mainloop, so inRange guards the array's end.
        if (m.accneg || m.accharm)
            for (int i = 0; i <= mainloop + 5; ++i)
                if (Tmidiplayer::stepflags::inRange(i))
                    m.accnegar[i] = false;
    } else if (m.stayslice) {
        m.snaptovaronly = !m.snaptovaronly;
        m.snapofset = nextsnapofset(m.snapofset);
    } else if (m.trigslowplr > 1 || m.swgbplr || m.srpt2plr) {
        // A plain offset counts just when a slow division or the swing is active; otherwise the
        // click changes nothing.
        ++m.splr;
    }
}

namespace {
// The paused loop's notes after the play position move one tick (later for +1, earlier for -1),
// with an undo point first; the loop and its slot length follow unless only the chosen channels
// move.
void shiftafterposition(Tmidiplayer &m, int by, bool perchannel)
{
    // These steps come before any time is changed: the output is reset first, then the undo copy
    // is taken from the untouched list.
    m.resetoutput();
    m.Cop2chan();
    m.Undo1->setEnabled(true);
    edits::rewrites();
    // Strictly later than the play position: paused at 24 with by = -1, a note at 25 moves to 24
    // and joins one that is already there, which stays.
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime > m.mtimercnt && (!perchannel || chanHas(m.chanset, n->midichan)))
            n->miditime += by;
    if (!perchannel) {
        mainloop += by;
        // The slot's stored length must match mainloop, so both change together. The range test
        // covers a buttnon that names no slot.
        if (m.loopnums.inRange(m.buttnon))
            m.loopnums[m.buttnon] = mainloop;
    }
}
}  // namespace

void DeleteCountAtClick(Tmidiplayer &m)
{
    if (!storeplay && !playpause)
        return;
    // A nonzero channel spin limits the shift to the channels in chanset. The loop then keeps its
    // length, which is why the length test is skipped.
    const bool perchannel = m.playchanspin->Value() != 0;
    // The loop never gets shorter than one tick.
    if (!perchannel && !edits::lengthok(int64_t(mainloop) - 1))
        return;
    shiftafterposition(m, -1, perchannel);
    // Derived again from the new length: with 8 sections, 96 ticks gave 12 and 95 give 11. Both
    // the divisor and the result are held at 1 or more.
    m.numinloop = static_cast<uint16_t>(std::max(1, int(mainloop / std::max(1, m.samSpin->Value()))));
}

void InsertRestAtClick(Tmidiplayer &m)
{
    // The loop grows by one tick; it never outgrows what its length fields hold.
    if (!playpause || !edits::lengthok(int64_t(mainloop) + 1))
        return;
    // A rest is inserted for all channels, whatever the channel spin says, so the loop always
    // grows with it.
    shiftafterposition(m, +1, false);
}

void clearseq(Tmidiplayer &m)
{
    if (m.seqset.none())
        return;
    // The caption of the first store button tells which bank is on display, and with it the range
    // of button tags to look through.
    const bool low = m.Store1->Caption() == "1";
    const int from = low ? 1 : 41, to = low ? 16 : 56;
    // Collects the form's controls level by level while it is being read. It is walked by index
    // because push_back can move the vector's storage and would invalidate an iterator.
    std::vector<TControl *> all{&m};
    for (size_t i = 0; i < all.size(); ++i) {
        for (TControl *c : all[i]->Controls())
            all.push_back(c);
        auto *b = dynamic_cast<TButton *>(all[i]);
        if (!b)
            continue;
        // The range is tested before the cast, so a negative or unrelated tag never reaches
        // seqset. The set is emptied after the walk, which still needs it to find the chosen
        // buttons.
        const int t = static_cast<int>(b->Tag());
        if (t >= from && t <= to && m.seqset.test(static_cast<size_t>(t)))
            b->Font().setName("MS Sans Serif");
    }
    m.seqset.reset();
}

namespace {
// "[Delay off]" -> "[Delay on]" -> "[Delay echo]" (the delay stays on and echoes) -> "[Delay off]".
void stepdelay(TLabel *l, bool &delay, bool &echo)
{
    if (!delay && !echo) {
        delay = true;
        l->setCaption("[Delay on]");
    } else if (!echo) {
        echo = true;
        l->setCaption("[Delay echo]");
    } else {
        delay = echo = false;
        l->setCaption("[Delay off]");
    }
}
}  // namespace

void delaytrigClick(Tmidiplayer &m)
{
    // The label answers just while its check box is on, the state in which it is shown.
    if (m.trigtrig->Checked())
        stepdelay(m.ploptions.delaytrig, m.sltdelay, m.sltdelayeco);
}

void delayaccClick(Tmidiplayer &m)
{
    if (m.xtrigacc->Checked())
        stepdelay(m.ploptions.delayacc, m.sltdelayacc, m.sltdelayacceco);
}

// Down is true for a turn towards the user. The target is chosen in this order: a spin edit under
// the pointer, Shift for the window size, the Syncop phase, then the section length.
void wheel(Tmidiplayer &m, TShiftState Shift, bool down)
{
    if (m.ploptions.spinused)
        return;
    if (Shift.has(ssShift)) {
        // At most once per clock count, and not while the clock stands.
        if (m.arpseqtim != m.lastarpseqtim) {
            // Percentages of the current size with whole-number rounding, so a turn down and up
            // does not return exactly: 1000 becomes 950, then 997.
            const int pct = down ? 95 : 105;
            m.setClientWidth(m.ClientWidth() * pct / 100);
            m.setClientHeight(m.ClientHeight() * pct / 100);
        }
        m.lastarpseqtim = m.arpseqtim;
        return;
    }
    m.fltr->SetFocus();
    if (m.ploptions.entersec) {
        if (m.trigslowplr > 1 || m.swgbplr || m.srpt2plr)
            m.splr = static_cast<int16_t>(m.splr + (down ? -1 : 1));
    } else if (down) {
        // Length and splrsp move together by one tick, in the same sense as the snap arrows.
        // Turning up stops the length at 1, while splrsp still falls.
        m.numinloopsr = static_cast<uint16_t>(m.numinloopsr + 1);
        ++m.splrsp;
    } else {
        m.numinloopsr = static_cast<uint16_t>(std::max(1, int(m.numinloopsr) - 1));
        --m.splrsp;
    }
}

void setlabelcolor(Tmidiplayer &m)
{
    // Each index range starts where its array's labels start. The entries are not tested for null,
    // so the labels must exist before a colour change.
    for (int i = 1; i <= 3; ++i)
        m.mmcrep[i]->Font().setColor(m.labcolor);
    for (int i = 0; i <= 5; ++i)
        m.lengths[i]->Font().setColor(m.labcolor);
    for (int i = 1; i <= 32; ++i)
        m.llabs[i]->Font().setColor(m.labcolor);
    // The Mix window's channel chips are not painted here: a chip's ground is its channel's
    // state and its number keeps the text colour that reads on that ground (Tvoiceinfo::paint);
    // the label colour would put white on a yellow chip under a dark skin.
}

}  // namespace playeroptions

void Tmidiplayer::FormMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Mousedn = Button != mbLeft;
}

// The repeat-for zone: bare form on the row of the window buttons, right of "Grid", as wide as
// a column of store buttons' three and a little taller than the buttons.
namespace {
bool inrepeatzone(const Tmidiplayer &m, int x, int y)
{
    // Measured from the "Grid" button, so the zone moves with it. With its built place of left
    // 270, width 60 and top 648, it covers x from 342 to 440 and y from 645 to 673.
    const TControl *g = playerlinks(m).grid;
    const int left = g->Left() + g->Width() + 12, top = g->Top() - 3;
    return x >= left && x < left + 99 && y >= top && y < top + 29;
}
}  // namespace

// The zone beside the window buttons switches the on-point Lp repeat modes while the Repeat
// Count runs: left the section, right the Acc and middle the Acc2 repeat.
void Tmidiplayer::FormMouseUp(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    Mousedn = false;
    const bool inzone = inrepeatzone(*this, X, Y);
    if (inzone) {
        // The order matches b, so the button picks its mode by index: left 0, right 1 and any
        // other button 2.
        bool *modes[3] = {&repeatforsection, &repeatforacc, &repeatforacc2};
        const int b = Button == mbLeft ? 0 : Button == mbRight ? 1 : 2;
        // The check boxes are asked when a mode starts from the count. Going back to the count
        // needs no check, so a mode can be left after its box was unchecked.
        const bool allowed = b == 0 ? PianoGraph->onptLp->Checked() : PianoGraph->acctrig->Checked();
        auto start = [&](int k) {
            for (int i = 0; i < 3; ++i)
                *modes[i] = i == k;
            repeatbool = false;
            storeplay = true;
            playpause = false;
            // Remembers where the count stood before play leaves it; backtocount puts exactly
            // these two values back.
            mtimercntrs = mtimercnt;
            arpseqtimrs = arpseqtim;
        };
        auto backtocount = [&] {
            for (bool *f : modes)
                *f = false;
            // The reverse of start: the count runs again and play is paused. The position is
            // restored before the output is reset.
            repeatbool = true;
            storeplay = false;
            playpause = true;
            mtimercnt = static_cast<uint16_t>(mtimercntrs);
            arpseqtim = arpseqtimrs;
            resetoutput();
        };
        // Three cases: the count runs and a mode may start, this button's own mode runs and ends,
        // or another mode runs and is replaced. With neither count nor mode running, the click
        // does nothing.
        if (repeatbool) {
            if (allowed)
                start(b);
        } else if (*modes[b]) {
            backtocount();
        } else if (*modes[0] || *modes[1] || *modes[2]) {
            // Another mode runs: this button's mode takes over.
            if (b == 0) {
                if (allowed)
                    start(0);
            } else {
                // The output is reset before an Acc mode replaces the running one; start then
                // clears the old mode's flag as it sets the new one, so no two are on together.
                resetoutput();
                start(b);
            }
        }
    }
    // Runs for clicks inside and outside the zone, so the keys return to the window either way.
    fltr->SetFocus();
}

void Tmidiplayer::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &)
{
    playeroptions::wheel(*this, Shift, true);
}

void Tmidiplayer::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &)
{
    playeroptions::wheel(*this, Shift, false);
}
