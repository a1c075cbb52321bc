// Player 1's option switches that the players, the tick and the trigger steps read: "Scales",
// the Repeat Count delay selects, "Select Filtered", "Player2...", "<Z>", the two Lp filter
// buttons, "followmt", "Trigger Acc" and "Kb Trig Only". Each only sets fields and controls.
// Also the buttons that open other windows ("Export...", "Assembly...", "Cursor Pl", "Grid").
#include "player/PlayerLinkControls.h"

#include "editors/Session.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>

namespace optionctl {
namespace {
const char *const backslash = "\\";

// Adapts a handler that needs just the button to the full mouse event. f is copied into the event,
// so it must not capture build's locals by reference: it runs long after build has returned.
void mouseup(TControl *c, std::function<void(TMouseButton)> f)
{
    c->OnMouseUp = [f](TObject *, TMouseButton b, TShiftState, int, int) { f(b); };
}

// The Kb Lp pattern memory forgets its steps 0..mainloop.
void clearlppattern(Tmidiplayer &m)
{
    // Counts entries, not the last index: a mainloop of 48 clears 49 entries, 0 to 48. A negative
    // mainloop counts as 0 and clears the first entry. The min with each size keeps the fill
    // inside arrays shorter than the loop.
    const size_t last = size_t(std::max(0, mainloop)) + 1;
    std::fill(m.lptimes.begin(), m.lptimes.begin() + long(std::min(last, m.lptimes.size())), false);
    std::fill(m.lpvalues.begin(), m.lpvalues.begin() + long(std::min(last, m.lpvalues.size())), 0);
}
}  // namespace

// Bevel8, kblp2 and stayupdn2 must exist before this runs, because the second filter button is put
// into Bevel8 and lp2controls sets all of them without a null test. It also has to run before
// stopreset and before the repeat zone is tested, which use followmt and grid.
void build(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    // The handlers capture this pointer by value, so they stay usable after build returns, as long
    // as the player outlives its controls.
    Tmidiplayer *p = &m;

    // Beside the song buttons.
    l.plscales = place(new TButton(&m, "plscales"), "Scales", 742, 564, 60, 22);
    l.plscales->setHint("Shows the chosen list's notes on the keyboard, then the Scale List. Right-click: "
                        "the selected notes' classes, middle-click: the others'.");
    l.plscales->OnClick = [p](TObject *) { plscalesClick(*p); };
    mouseup(l.plscales, [p](TMouseButton b) { plscalesMouseUp(*p, b); });
    l.plyr2 = place(new TButton(&m, "plyr2"), "Player2...", 806, 564, 80, 22);
    l.plyr2->OnClick = [p](TObject *) { plyr2Click(*p); };
    // A row of their own under the replace row: the window grows by it.
    m.setClientHeight(m.ClientHeight() + 28);
    const int wy = 648;
    // With right set, a right click runs the same function as a left click. The left click comes
    // through OnClick alone; the mouse-up handler tests for mbRight so that one left click does
    // not run f twice.
    const auto winbutton = [&](const char *name, const char *caption, int left, int width, void (*f)(Tmidiplayer &),
                               bool right) {
        auto *b = place(new TButton(&m, name), caption, left, wy, width, 22);
        b->OnClick = [p, f](TObject *) { f(*p); };
        if (right)
            mouseup(b, [p, f](TMouseButton bt) {
                if (bt == mbRight)
                    f(*p);
            });
        return b;
    };
    l.recordbut = winbutton("recordbut", "Export...", 8, 80, recordbutClick, false);
    l.session = winbutton("session", "Assembly...", 92, 90, sessionClick, true);
    l.cursorButt = winbutton("cursorButt", "Cursor Pl", 186, 80, cursorButtClick, true);
    l.grid = winbutton("grid", "Grid", 270, 60, gridClick, true);
    m.setHint("Right of \"Grid\", on bare window: while the Repeat Count runs, a left click repeats the "
              "section (keyboard's Lp checked), a right click the Acc and a middle click the Acc2 (keyboard's "
              "Acc checked); the same click again returns to the count.");

    l.seldelay = m.counterPop->Items()->AddNew("Main R.C. Delay Count select", [p](TObject *) { seldelayClick(*p); });
    l.seldelayacc = m.counterPop->Items()->AddNew("Acc R.C. Delay Count select", [p](TObject *) { seldelayaccClick(*p); });

    // The left click works through OnClick, which follows the check mark, while the mouse-up
    // handler takes the right click to change the variant without touching the mark.
    m.SelectFiltered->OnClick = [p](TObject *) { SelectFilteredClick(*p); };
    mouseup(m.SelectFiltered, [p](TMouseButton b) { SelectFilteredMouseUp(*p, b); });
    mouseup(m.triggeracc, [p](TMouseButton b) { triggeraccMouseUp(*p, b); });
    for (TControl *c : {static_cast<TControl *>(m.SelectFiltered), static_cast<TControl *>(m.triggeracc)})
        c->OnMouseEnter = [p](TObject *) { p->ploptions.entersec = true; };
    m.trigonly2->OnClick = [p](TObject *) { trigonly2Click(*p); };
    m.zz->OnClick = [p](TObject *) { zzClick(*p); };

    m.fltr->setHint("Left/right-click: the Kb Lp pattern plays every section but the chosen one (/). "
                    "Middle-click: its section filter.");
    mouseup(m.fltr, [p](TMouseButton b) { fltrMouseUp(*p, b); });

    // The second pattern's own filter sits in its frame, under its "Kb Lp".
    l.fltr2 = place(new TButton(l.Bevel8, "fltr2"), backslash, 4, 25, 24, 20);
    l.fltr2->setHint("Left/right-click: the second Kb Lp pattern plays every section but the chosen one (/). "
                     "Middle-click: its section filter off.");
    // The press and the release do separate work: the press may empty the keyboard's tmonlyset,
    // then the release changes the filter.
    l.fltr2->OnMouseDown = [p](TObject *, TMouseButton, TShiftState, int, int) { fltr2MouseDown(*p); };
    mouseup(l.fltr2, [p](TMouseButton b) { fltr2MouseUp(*p, b); });
    // Has to follow the creation of fltr2, since the call hides it together with the rest of the
    // second pattern's controls.
    lp2controls(m, false);

    // At the end of the replace row, right of "Select All".
    l.followmt = place(new TCheckBox(&m, "followmt"), "Follow MT", 800, 595, 92, 20);
    l.followmt->setHint("Adjusts Acc for option when 'Main Time' is adjusted.");
    // Bound to the mouse instead of OnClick, so setChecked from code, as in stopreset, does not
    // come back through followmtMouseUp and overwrite followmtvar.
    mouseup(l.followmt, [p](TMouseButton) { followmtMouseUp(*p); });
}

void lp2controls(Tmidiplayer &m, bool shown)
{
    PlayerLinkControls &l = playerlinks(m);
    for (TControl *c : {static_cast<TControl *>(l.Bevel8), static_cast<TControl *>(l.kblp2),
                        static_cast<TControl *>(l.fltr2), static_cast<TControl *>(l.stayupdn2)})
        c->setVisible(shown);
}

void plscalesClick(Tmidiplayer &)
{
    PianoGraph->ShowchanClick(nullptr);
    PianoGraph->ScaleList1Click(nullptr);
}

void plscalesMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // A left click already reaches plscalesClick through OnClick; without this return it would
    // open the Scale List a second time.
    if (Button != mbRight && Button != mbMiddle)
        return;
    m.keyplaying->setChecked(false);
    m.Showloop->setChecked(false);
    if (Button == mbRight)
        PianoGraph->Showmr2set();
    else
        PianoGraph->Showmr2setmid();
    PianoGraph->ScaleList1Click(nullptr);
}

void seldelayClick(Tmidiplayer &m)
{
    // The menu item holds the state and is flipped by hand; rc.seldelay is then copied from it, so
    // the two agree after each click.
    TMenuItem *it = playerlinks(m).seldelay;
    it->setChecked(!it->Checked());
    rcunit(m).seldelay = it->Checked();
    // Switching either way reloads the running copy from repcnst, so a partly used count does not
    // carry over into the new mode.
    m.repcnsttmp = m.repcnst;
    selfilter = false;
}

void seldelayaccClick(Tmidiplayer &m)
{
    TMenuItem *it = playerlinks(m).seldelayacc;
    it->setChecked(!it->Checked());
    RcUnit &rc = rcunit(m);
    rc.seldelayacc = it->Checked();
    m.dubcnsttmp = m.dubcnst;
    // The one Acc switch serves both the dub and the dub2 counts, so both running copies are
    // reloaded.
    rc.dub2cnsttmp = rc.dub2cnst;
    selfilter = false;
}

void SelectFilteredClick(Tmidiplayer &m)
{
    // The Grid's "Solo Select" owns the selection marks while it is on.
    if (pianoroll->mutesel && pianoroll->mutesel->Checked())
        return;
    selfilter = false;
    if (m.SelectFiltered->Checked()) {
        selfilter = true;
        m.grdseltrig = true;
        // Switching on starts from an empty selection. The walk stops at the node that has no link
        // and leaves that end node alone; a null mainst means nothing to clear. Switching off
        // keeps the marks as they are.
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->proll = false;
    } else {
        selfilter = false;
        m.grdseltrig = false;
    }
    m.resetoutput();
}

void SelectFilteredMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button != mbRight)
        return;
    // The variant flips whether or not the box is checked, and the caption is the visible sign of
    // it.
    m.selunfilt = !m.selunfilt;
    m.SelectFiltered->setCaption(m.selunfilt ? "Select Filtered 2" : "Select Filtered");
}

void plyr2Click(Tmidiplayer &)
{
    if (zmidiplayer->WindowState() == wsMinimized)
        zmidiplayer->setWindowState(wsNormal);
    zmidiplayer->Show();
}

void zzClick(Tmidiplayer &m)
{
    // While the Repeat Count runs, each click also steps the pattern through 1, 2, 3, 4 and back
    // to 1: 3 % 4 + 1 is 4, and 4 % 4 + 1 is 1. uppClick steps the same field.
    if (m.repeatbool)
        m.repeatpat = static_cast<int16_t>(m.repeatpat % 4 + 1);
    // These flags are set as a group, because swv, swv2 and upv together choose the walk; uppClick
    // sets the same group for its own mode. The lime label marks the active one, so the other
    // three go back to labcolor.
    m.swv = false;
    m.swv2 = true;
    m.upv = true;
    m.curlp = 1;
    m.swv2bool = false;
    m.zz->Font().setColor(clLime);
    for (TLabel *l : {m.dnn, m.swch, m.upp})
        l->Font().setColor(m.labcolor);
}

void fltrMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // The box is not flipped here; calling its handler while it is checked clears the selection
    // marks again and empties tmonlyset before the filter changes.
    if (m.ploptions.useflt && m.ploptions.useflt->Checked())
        playeroptions::usefltClick(m);
    // The recorded steps are kept when "sectionacc" is checked or keeplpright is set; otherwise
    // each click on this button, whichever the mouse button, starts the pattern memory afresh.
    if (!m.sectionacc->Checked() && !m.keeplpright)
        clearlppattern(m);
    // The middle click toggles the section filter. Both ways sect returns to 0, but sectadd
    // becomes 0 when the filter goes on and 1 when it goes off. Left and right clicks leave the
    // filter alone and switch the inverse pattern with both captions.
    if (Button == mbMiddle) {
        if (m.secdance > 0 && !m.secdancemid)
            m.secdanceall = !m.secdanceall;
        if (!m.secfilter) {
            m.sect = 0;
            m.sectadd = 0;
        }
        m.secfilter = !m.secfilter;
        if (!m.secfilter) {
            m.sect = 0;
            m.sectadd = 1;
        }
    } else if (!m.lparpsinvrs) {
        m.lparpsinvrs = true;
        m.lpmidiinarps = false;
        m.lparps->setCaption("Lp2");
        m.fltr->setCaption("/");
    } else {
        m.lparpsinvrs = m.lpmidiinarps = false;
        m.lparps->setCaption("Lp");
        m.fltr->setCaption(backslash);
    }
    // The accompaniment's section follows the main one after any click, unless the keyboard holds
    // it.
    if (!PianoGraph->holdacc)
        m.asect = m.sect;
}

void fltr2MouseDown(Tmidiplayer &m)
{
    if (m.k1all)
        PianoGraph->tmonlyset.reset();
}

void fltr2MouseUp(Tmidiplayer &m, TMouseButton Button)
{
    TButton *b = playerlinks(m).fltr2;
    // Unlike the first pattern's button, the middle click here does not toggle: it always ends
    // with the section filter off and sectadd2 at 1. The inverse state and its caption stay as
    // they were.
    if (Button == mbMiddle) {
        m.sect2 = 0;
        m.sectadd2 = 1;
        m.secfilter2 = m.secdanceall2 = false;
    } else if (!m.lparpsinvrs2) {
        m.lparpsinvrs2 = true;
        m.secdance2 = 3;
        b->setCaption("/");
    } else {
        m.lparpsinvrs2 = false;
        b->setCaption(backslash);
    }
}

void followmtMouseUp(Tmidiplayer &m)
{
    // With accneg off, a click changes just the box and followmtvar keeps its value.
    if (m.accneg)
        m.followmtvar = playerlinks(m).followmt->Checked();
}

void triggeraccMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    // While "Select Filtered" is checked, a right click changes the variant and other buttons do
    // nothing here. While it is unchecked, any button sets msustain.
    if (m.SelectFiltered->Checked()) {
        if (Button == mbRight) {
            m.triggacc = !m.triggacc;
            m.triggeracc->setCaption(m.triggacc ? "Trigger Acc 2" : "Trigger Acc");
        }
    } else {
        m.msustain = true;
    }
}

void trigonly2Click(Tmidiplayer &m)
{
    // The dependency runs one way: unchecking this box takes chanrepeat2 with it, while checking
    // it leaves chanrepeat2 alone.
    if (!m.trigonly2->Checked() && m.chanrepeat2->Checked())
        m.chanrepeat2->setChecked(false);
}

namespace {
void showrestored(TForm *f)
{
    if (f->WindowState() == wsMinimized)
        f->setWindowState(wsNormal);
    f->Show();
}
}  // namespace

void recordbutClick(Tmidiplayer &) { showrestored(miditextform); }

void sessionClick(Tmidiplayer &m)
{
    // Cop2chan comes before the window is shown, and initbut after it, once the form is up.
    m.Cop2chan();
    showrestored(SessionForm);
    SessionForm->initbut();
}

void cursorButtClick(Tmidiplayer &) { mmoves->Show(); }

void gridClick(Tmidiplayer &) { pianoroll->open(); }

void stopreset(Tmidiplayer &m)
{
    // The box and the field end up different on purpose of the reset: the box is unchecked while
    // followmtvar is true, until a click with accneg on copies the box again.
    playerlinks(m).followmt->setChecked(false);
    m.followmtvar = true;
}

}  // namespace optionctl
