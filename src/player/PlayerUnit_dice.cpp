// Player 1's Main rests and their shift arrows, "Insert Rest at  Paused", the dice modifiers
// and the clip length.
#include "player/PlayerOptions.h"
#include "player/PlayerChanNote.h"

#include "arps/Arp.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace playeroptions {
namespace {
// The rest place brought into 0..v-1 (v the "Main Rests" value, at least 1).
int16_t restplace(int ww, int v)
{
    // The floor of 1 keeps v - 1 from going negative. With v 4, a place of 4 gives 0 and -1 gives
    // 3; a place of 6 left over from a larger v also gives 0, not the remainder 2.
    v = std::max(1, v);
    if (ww >= v)
        return 0;
    if (ww < 0)
        return static_cast<int16_t>(v - 1);
    return static_cast<int16_t>(ww);
}
}  // namespace

// Lowering the spin can leave the rest place past the end, so it is brought back into range here.
// wwtmp is rewritten only when ww had to move; otherwise it keeps whatever value it had.
void JazzSpinChange(Tmidiplayer &m)
{
    const int v = m.jazzspin->Value();
    m.ploptions.restarUpD->setEnabled(v >= 3);
    const int16_t w = restplace(m.ww, v);
    if (w != m.ww) {
        m.ww = w;
        m.wwtmp = w;
    }
    m.fltr->SetFocus();
}

void restarUpDChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    if (Direction == updNone)
        return;
    // The step is added as an int, so restplace sees the -1 or v that makes it wrap: with a value
    // of 4, up from 3 gives 0 and down from 0 gives 3. ww, wwtmp and arpseqtim must then agree, so
    // they are set together.
    m.ww = restplace(m.ww + (Direction == updUp ? 1 : -1), m.jazzspin->Value());
    m.wwtmp = m.ww;
    m.arpseqtim = m.ww;
}

void addmodspinChange(Tmidiplayer &m)
{
    // While repeatbool is on, the played marks and time2max are kept; a new value then just
    // returns the focus.
    if (!m.repeatbool) {
        GuitarGraph->trigplayed2.clear();
        m.time2max = 0;
    }
    m.fltr->SetFocus();
}

void addmodspin2Change(Tmidiplayer &m) { m.fltr->SetFocus(); }

void cliplengthChange(Tmidiplayer &m)
{
    // The length takes effect only while clip is checked. A length that lengthok refuses returns
    // before mainloop, looptovar or numinloop is written, so the three stay in step with each
    // other.
    if (m.clip->Checked()) {
        const int v = m.cliplength->Value();
        if (!edits::lengthok(v))
            return;
        mainloop = v;
        m.looptovar = v;
        // The extra 1 keeps a note at the very end of the loop inside the last section. For 480
        // counts in 4 sections this gives 121, and 480 / 121 is 3, the last index from 0; a plain
        // 120 would give 4, one too many.
        m.numinloop = static_cast<uint16_t>(mainloop / std::max(1, m.samSpin->Value()) + 1);
    }
    m.fltr->SetFocus();
}

namespace {
// True when either number is a multiple of the other: 4 and 12 in either order, but not 4 and 6.
// Zero or negative input gives false before a remainder is taken, so there is no division by zero.
bool divides(int a, int b) { return a > 0 && b > 0 && (a % b == 0 || b % a == 0); }

void clearsteps(Tmidiplayer::stepflags &a, int upto)
{
    // The bound is inclusive and inRange drops steps beyond the array, which lets callers pass
    // mainloop + 5 without checking it.
    for (int i = 0; i <= upto; ++i)
        if (Tmidiplayer::stepflags::inRange(i))
            a[i] = false;
}

void clearfretmarks(Tmidiplayer &)
{
    if (!GuitarGraph->filterfrets)
        return;
    GuitarGraph->trigplayed2.clear();
}

void clearrevacc(Tmidiplayer &m)
{
    if (m.revacc || m.Accex)
        clearsteps(m.revaccnegar, mainloop + 5);
}

// Every Acc node within the Acc loop one tick later or earlier, wrapping over 0..L.
void shiftacc(Tmidiplayer &m, int d)
{
    // d is meant to be 1 or -1: a step past L lands on 0 and one below 0 lands on L, with no
    // excess carried over. Only miditime changes; the nodes keep their order in the list, even one
    // that wraps. The walk stops at the node whose link is null and leaves that node alone.
    const int32_t L = m.accLoopLength();
    for (midifpointer n = m.mfsustst; n && n->link; n = n->link) {
        if (n->miditime > L)
            continue;
        int32_t t = n->miditime + d;
        if (t > L)
            t = 0;
        else if (t < 0)
            t = L;
        n->miditime = t;
    }
}
}  // namespace

bool repeatfor(const Tmidiplayer &m) { return m.repeatforsection || m.repeatforacc || m.repeatforacc2; }

void taddspin2Change(Tmidiplayer &m)
{
    const int n = m.taddspin2->Value();
    clearrevacc(m);
    // When the dice count and durv3 are multiples of one another, durv3 goes up by one to break
    // the pattern: a count of 4 with durv3 8 makes it 9.
    if ((n > 1 || m.timein || PianoGraph->acctrig->Checked()) && divides(n, m.durv3))
        ++m.durv3;
    // This is the value a middle click in miditimevar2MouseUp stores, so a phase kept there by a
    // right click is dropped whenever the dice count changes.
    m.pos3 = -100;
    if (n <= 1) {
        m.addmodspin2->setValue(1);
        m.addmodspin2->setVisible(false);
        m.miditimevar2->setPosition(0);
        m.tmlab2->setCaption("0");
        m.miditimevarpos2 = 0;
        m.dubcnst = 0;
    } else {
        m.addmodspin2->setVisible(true);
    }
    m.tadd2 = static_cast<int16_t>(n);
    m.fltr->SetFocus();
}

void miditimevarChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    if (repeatfor(m) || Direction == updNone)
        return;
    if (m.taddspin->Value() > 1) {
        GuitarGraph->trigplayed2.clear();
        if (m.accneg || m.accharm)
            clearsteps(m.accnegar, mainloop + 5);
        PlayerOptionState &o = m.ploptions;
        o.accnegvar = o.accharmvar = false;
        // The Acc filter stands aside while the phase moves; the release brings it back.
        if (m.accneg) {
            m.accneg = false;
            o.accnegvar = true;
        } else if (m.accharm) {
            m.accharm = false;
            o.accharmvar = true;
        }
    }
    const int d = Direction == updUp ? 1 : -1;
    // Both counters move by the same step whatever the dice count is; only the Acc filter handling
    // above depends on the count being over 1.
    m.splr = static_cast<int16_t>(m.splr + d);
    m.splrarp = static_cast<int16_t>(m.splrarp + d);
    m.tvlab->setCaption(std::to_string(m.splr));
}

void miditimevarMouseUp(Tmidiplayer &m)
{
    if (m.repeatbool || repeatfor(m))
        return;
    PlayerOptionState &o = m.ploptions;
    if (o.accnegvar)
        m.accneg = true;
    else if (o.accharmvar)
        m.accharm = true;
    o.accnegvar = o.accharmvar = false;
    clearfretmarks(m);
}

void miditimevar2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    if (Direction == updNone)
        return;
    const int d = Direction == updUp ? 1 : -1;
    // The note shift and the phase count below are independent: one press can do both, either or
    // neither, depending on the repeat flags and the second dice count.
    if (m.repeatbooldub || m.repeatboolacc)
        shiftacc(m, d);
    if (m.taddspin2->Value() > 1) {
        m.miditimevarpos2 += d;
        m.tmlab2->setCaption(std::to_string(m.miditimevarpos2));
    }
    clearrevacc(m);
}

void miditimevar2MouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // The right button stores the current phase in pos3 and the middle one puts -100 back; a left
    // release leaves pos3 as it was.
    if (Button == mbRight)
        m.pos3 = static_cast<int16_t>(m.miditimevarpos2);
    else if (Button == mbMiddle)
        m.pos3 = -100;
}

void jazzspin2Change(Tmidiplayer &m)
{
    // Fewer than 3 counts leave no rest place worth moving.
    if (TUpDown *u = accrests::arrows(m).UpDown2)
        u->setEnabled(m.jazzspin2->Value() >= 3);
    const int16_t w = restplace(m.ww1, m.jazzspin2->Value());
    if (w != m.ww1) {
        m.ww1 = w;
        m.ww1tmp = w;
    }
    m.fltr->SetFocus();
}

}  // namespace playeroptions

namespace accrests {

Arrows &arrows(Tmidiplayer &m) { return m.accarrows; }

void UpDown1ChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    if (Direction == updNone)
        return;
    // shiftacc and clearrevacc sit in an unnamed namespace inside playeroptions, so this call
    // works only while both namespaces share a source file. Unlike miditimevar2, this arrow shifts
    // the notes whatever the repeat flags say.
    playeroptions::shiftacc(m, Direction == updUp ? 1 : -1);
    playeroptions::clearrevacc(m);
}

void UpDown2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction)
{
    if (Direction == updNone)
        return;
    const int v = std::max(1, m.jazzspin2->Value());
    int w = m.ww1 + (Direction == updUp ? 1 : -1);
    if (w >= v)
        w = 0;
    else if (w < 0)
        w = v - 1;
    m.ww1 = m.ww1tmp = static_cast<int16_t>(w);
    // acc1fltr follows the arrow but not the spin: jazzspin2Change corrects ww1 and ww1tmp and
    // leaves it alone.
    m.acc1fltr = w;
}

void GroupBox7Click(Tmidiplayer &m)
{
    if (!m.revacc)
        return;
    // The first step both Acc filters marked gets its reverse mark back.
    for (int i = 0; i <= mainloop; ++i)
        if (m.revaccnegar.test(i) && m.accnegar.test(i)) {
            m.revaccnegar[i] = false;
            return;
        }
}

void moveidClick(Tmidiplayer &m)
{
    TMenuItem *it = arrows(m).moveid;
    // The item's check is toggled by hand, and the new state decides the path. Switching off
    // clears just repeatsecdancemid; the section counters set by switching on stay as they are.
    it->setChecked(!it->Checked());
    if (!it->Checked()) {
        m.repeatsecdancemid = false;
        return;
    }
    m.sectionacc->setEnabled(true);
    m.sectionacc->setChecked(false);
    m.secdance = 0;
    m.secdancetmp = 1;
    m.secfilter = false;
    m.sect = 0;
    // holdacc keeps the Acc section where it is while the main section returns to 0.
    if (!PianoGraph->holdacc)
        m.asect = 0;
    m.sectadd = 1;
    m.secdancemid = false;
    m.repeatsecdancemid = true;
}

void build(Tmidiplayer &m)
{
    // The handlers keep this raw pointer, so the player must outlive the controls. Call this once:
    // a second call would create another pair of arrows and another menu item.
    Tmidiplayer *p = &m;
    Arrows &a = arrows(m);
    a.UpDown2 = new TUpDown(m.GroupBox12, "UpDown2");
    a.UpDown2->setBounds(62, 18, 18, 28);
    // The range has no bearing on the result, since the handlers ignore the arrow's position and
    // use only its direction.
    a.UpDown2->setMin(-100);
    a.UpDown2->setMax(100);
    a.UpDown2->setHint("Shifts the Acc rest location.");
    a.UpDown2->setEnabled(m.jazzspin2->Value() >= 3);
    a.UpDown2->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { UpDown2ChangingEx(*p, d); };
    a.UpDown1 = new TUpDown(m.GroupBox12, "UpDown1");
    a.UpDown1->setBounds(84, 18, 18, 28);
    a.UpDown1->setMin(-100);
    a.UpDown1->setMax(100);
    a.UpDown1->setHint("Shifts the Acc notes one count later or earlier.");
    a.UpDown1->OnChangingEx = [p](TObject *, bool &, int, TUpDownDirection d) { UpDown1ChangingEx(*p, d); };
    m.GroupBox7->OnClick = [p](TObject *) { GroupBox7Click(*p); };
    a.moveid = m.counterPop->Items()->AddNew("R.C. Run Kb Lp Indicator", [p](TObject *) { moveidClick(*p); });
}

}  // namespace accrests

void Tmidiplayer::taddspinChange(TObject *)
{
    // The repeat-for modes hold the dice count at 1. Testing for 1 before setting it ends the
    // round if setValue brings control back here.
    if (playeroptions::repeatfor(*this)) {
        if (taddspin->Value() != 1)
            taddspin->setValue(1);
        return;
    }
    const int n = taddspin->Value();
    time2max = 0;
    GuitarGraph->trigplayed2.clear();
    tadd = static_cast<int16_t>(n);
    if (n <= 1) {
        repcnst = 0;
        splr = 0;
        mtimercnt = static_cast<uint16_t>(mtimercntguit);
        miditimevar->setPosition(0);
        tvlab->setCaption("0");
        miditimevarpos = 0;
        timein = false;
        addmodspin->setValue(1);
        addmodspin->setVisible(false);
        mp = static_cast<int16_t>(std::abs(mp));
        // The caption loses its trailing space; the boxes keep their widths so none is clipped.
        Silence->setCaption("Mute");
    } else {
        if (ArpForm->Showing() && !storeplay && !repeatbool)
            mtimercnt = 0;
        // The note-length divisor never divides the dice count or is divided by it.
        if (timein && playeroptions::divides(tadd, durv2))
            ++durv2;
        if (accneg || accharm)
            playeroptions::clearsteps(accnegar, mainloop + 5);
        timein = true;
        addmodspin->setVisible(true);
    }
    if (GuitarGraph->filterfrets)
        playeroptions::clearfretmarks(*this);
    fltr->SetFocus();
}
