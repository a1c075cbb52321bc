// Player 1's " Channel Note " selector, its "apply only where shorter" box and the swing options
// of the time-shift panel. The handlers only set fields; the tick, the triggers and the list
// edits act on them.
#include "player/PlayerChanNote.h"

#include "arps/Arp.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"

#include <vector>

namespace channote {
namespace {
// A length divisor that divides the dice count, or is divided by it, would play on the same
// counts as the dice: such pairs are kept apart.
bool divides(int a, int b) { return a > 0 && b > 0 && (a % b == 0 || b % a == 0); }

// A keyboard view trigger box that is checked and not held takes the chosen length or velocity.
bool takes(const TCheckBox *box, bool held) { return box && box->Checked() && !held; }
}  // namespace

void VolumeClick(Tmidiplayer &m)
{
    m.Volume->Font().setStyle(TFontStyles{fsBold});
    m.Length->Font().setStyle(TFontStyles{fsItalic});
    m.chnlength = false;
    m.DurSpin->setValue(m.vollast);
    // Showing the kept velocity is over; a spin already at that value sent no change to end it.
    m.lvclick = false;
}

void VolumeMouseDown(Tmidiplayer &m, TMouseButton Button)
{
    // The click's spin change that follows only shows the kept velocity.
    m.lvclick = true;
    if (Button != mbRight)
        return;
    TPianoGraph *pg = PianoGraph;
    if (takes(pg->onptchan, pg->holdonptchan))
        m.usevol = !m.usevol;
    if (takes(pg->acctrig, pg->holdacc))
        m.usevolacc = !m.usevolacc;
    if (takes(pg->onptLp, pg->holdonptlp))
        m.usevollp = !m.usevollp;
}

void DurSpinChange(Tmidiplayer &m)
{
    int v = m.DurSpin->Value();
    if (v < 0) {
        v = 1;
        m.DurSpin->setValue(1);
    }
    if (m.lvclick) {
        m.lvclick = false;
        m.fltr->SetFocus();
        return;
    }
    TPianoGraph *pg = PianoGraph;
    const bool trig = takes(pg->onptchan, pg->holdonptchan);
    const bool acc = takes(pg->acctrig, pg->holdacc);
    const bool lp = takes(pg->onptLp, pg->holdonptlp);
    if (!m.chnlength) {
        const auto vel = static_cast<int16_t>(v);
        m.volsetting = m.vollast = vel;
        if (acc)
            m.volvar = vel;
        if (trig)
            m.volvartrig = vel;
        if (lp)
            m.volvarlp = vel;
        for (TArpBase *a : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)})
            if (a && a->Showing())
                a->vcity = vel;
    } else {
        if (m.stayslice)
            m.useslicelnth = true;
        // A trigger path switching to fixed lengths first silences what it still holds: the
        // old note-offs would not come.
        auto uselen = [&](bool on, bool &mode, bool allowed) {
            if (!on)
                return;
            if (!mode) {
                LayoutForm->midiOutReset();
                pg->newmidioutreset();
            }
            if (allowed)
                mode = true;
        };
        uselen(acc, pg->uselengthacc, true);
        uselen(trig, pg->uselength, !m.combnt);
        uselen(lp, pg->uselengthlp, true);
        GuitarGraph->uselength = true;
        if (v > 0)
            m.durlast = static_cast<int16_t>(v);
        if (m.durlast != 0) {
            m.durv2 = m.durv3 = m.durlast;
            if (m.timein && divides(m.tadd, m.durv2))
                ++m.durv2;
            const int t2 = m.taddspin2->Value();
            if ((t2 > 1 || m.timein || pg->acctrig->Checked()) && divides(t2, m.durv3))
                ++m.durv3;
            const int cp = GuitarGraph->cntrptSpin ? GuitarGraph->cntrptSpin->Value() : 0;
            if (cp > 1 && divides(cp, m.durv3))
                ++m.durv3;
            // An outside clock plays on two more counts.
            if (Form1->Defain->Checked())
                m.durv3 = static_cast<int16_t>(m.durv3 + 2);
            m.gdurv3 = m.durv3;
        }
    }
    m.lvclick = false;
    m.fltr->SetFocus();
}

void morethanClick(Tmidiplayer &m) { m.onlylessthan = false; }

void morethanMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button == mbRight && m.morethan->Checked())
        m.onlylessthan = !m.onlylessthan;
    else
        m.onlylessthan = false;
}

void shiftmodeClick(Tmidiplayer &m, TCheckBox *clicked)
{
    // The shift starts afresh from 0: the spin's change moves nothing.
    m.timesftlast = 0;
    m.timesftSpin->setValue(0);
    if (!clicked->Checked())
        return;
    for (TCheckBox *b : {m.swing, m.sto, m.Stretch, m.bylp})
        if (b != clicked)
            b->setChecked(false);
    m.Cop2chan();
}

void swngitemClick(Tmidiplayer &m, int spacing)
{
    if (spacing < 3 || spacing > 6)
        return;
    m.swngmod = static_cast<uint8_t>(spacing);
    // The window's own menu: another player window made later has its own.
    if (TPopupMenu *menu = swngPopup(m))
        for (int i = 0; i < menu->Items()->Count(); ++i)
            menu->Items()->Items(i)->setChecked(i + 3 == spacing);
}

TPopupMenu *swngPopup(Tmidiplayer &m) { return m.swing->PopupMenu(); }

void wire(Tmidiplayer &m)
{
    Tmidiplayer *p = &m;
    m.Volume->OnClick = [p](TObject *) { VolumeClick(*p); };
    m.Volume->OnMouseDown = [p](TObject *, TMouseButton b, TShiftState, int, int) { VolumeMouseDown(*p, b); };
    m.DurSpin->OnChange = [p](TObject *) { DurSpinChange(*p); };
    m.morethan->OnClick = [p](TObject *) { morethanClick(*p); };
    m.morethan->OnMouseUp = [p](TObject *, TMouseButton b, TShiftState, int, int) { morethanMouseUp(*p, b); };
    m.swing->OnClick = [p](TObject *) { shiftmodeClick(*p, p->swing); };
    m.sto->OnClick = [p](TObject *) { shiftmodeClick(*p, p->sto); };

    accrests::build(m);

    auto *popup = new TPopupMenu(&m, "swngPopup");
    const char *names[] = {"3rd", "4th", "5th", "6th"};  // spacings 3 .. 6
    for (int i = 0; i < 4; ++i) {
        TMenuItem *it = popup->Items()->AddNew(names[i], [p, i](TObject *) { swngitemClick(*p, i + 3); });
        it->setRadioItem(true);
        it->setGroupIndex(1);
        it->setChecked(i == 0);
    }
    m.swing->setPopupMenu(popup);

    // The spins made after the window's other spins: the wheel over them is theirs too.
    for (TSpinEdit *sp : {m.taddspin2, m.replacegroup ? m.replacegroup->TransSpin : nullptr,
                          m.replacegroup ? m.replacegroup->modeSpin : nullptr, playerlinks(m).chanspin2,
                          m.timesftSpin, m.notesftSpin}) {
        if (!sp)
            continue;
        sp->OnMouseEnter = [p](TObject *) { p->ploptions.spinused = true; };
        sp->OnMouseLeave = [p](TObject *) { p->ploptions.spinused = false; };
    }
}

}  // namespace channote
