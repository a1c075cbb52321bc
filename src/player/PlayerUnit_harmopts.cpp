// Player 1's harmony-replace options ("Trig/Acc/Lp", the direction arrows, "On List click/drag",
// "Lp", "KB/FB", "Drag Only"), the "Keybd" and "Fretbd" display links and "Undo Store".
// The list windows' replace commands read these states.
#include "player/PlayerLinkControls.h"
#include "keyboard/KbBlue.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"

#include <string>

namespace harmopts {
namespace {
// Binds only the button and drops the sender, shift state and position. The handler runs for
// whichever button is released, so f has to tell them apart itself. Assigning here replaces an
// OnMouseUp set earlier on the same control.
void mouseup(TControl *c, std::function<void(TMouseButton)> f)
{
    c->OnMouseUp = [f](TObject *, TMouseButton b, TShiftState, int, int) { f(b); };
}

// Only a minimized window is set back to normal, so a maximized one keeps its size when it is
// shown again.
void showrestored(TForm *f)
{
    if (f->WindowState() == wsMinimized)
        f->setWindowState(wsNormal);
    f->Show();
}

// The keyboard view's arpeggiator buttons leave their edit state.
void arpeditoff(Tmidiplayer &m)
{
    if (!m.arpedit)
        return;
    m.arpedit = false;
    for (TButton *b : {PianoGraph->arp1play, PianoGraph->arp2play, PianoGraph->playarp2})
        if (b)
            b->Font().setStyle({});
}

bool fileorloopplays(const Tmidiplayer &m) { return storeplay || m.Playfilemm; }
}  // namespace

// Fills the gap between the lowest and highest notes of s within 31 to 100; notes outside that
// range are ignored. For example 28, 40 and 47 give lo 40 and hi 47, so the result holds 40
// through 47. A single note, or none, gives an empty set, because hi must lie above lo.
noteset span31to100(const noteset &s)
{
    int lo = -1, hi = -1;
    for (int n = 31; n <= 100; ++n)
        if (s.has(n)) {
            if (lo < 0)
                lo = n;
            hi = n;
        }
    noteset r;
    if (lo >= 0 && hi > lo)
        for (int n = lo; n <= hi; ++n)
            r.add(n);
    return r;
}

// The handlers keep the pointer p, so m has to outlive the controls wired here. LpRep, KB2,
// dragonly and undostore are created in this function, while mmcrep, trigchange, RepClick,
// keyplaying and fretplaying must already exist.
void build(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    Tmidiplayer *p = &m;
    static const char *arrows[4] = {"", "===>", "<===>", "<==="};
    // Entry 0 of arrows is a filler, so that i is the label's index, its caption's index and the
    // number mmcrepClick expects.
    for (int i = 1; i <= 3; ++i) {
        m.mmcrep[i]->setCaption(arrows[i]);
        m.mmcrep[i]->setHint("If used with Lp Up/Down, the selector below will give amount of change per section.");
        m.mmcrep[i]->OnClick = [p, i](TObject *) { mmcrepClick(*p, i); };
    }
    // The keyboard view's on-point trigger boxes enable it.
    m.trigchange->setEnabled(false);
    m.trigchange->setHint("Modifies KB trigger (trig and Acc if not on hold) on chord click or drag. Also "
                          "applies to play button changes.");
    m.trigchange->OnClick = [p](TObject *) { trigchangeClick(*p); };

    m.RepClick->OnClick = [p](TObject *) { RepClickClick(*p); };
    mouseup(m.RepClick, [p](TMouseButton b) { RepClickMouseUp(*p, b); });
    // The list-click panel sits on the flips' row, beside the harmony replace it steers.
    const int y = 622;
    m.RepClick->setBounds(290, y, 150, 20);
    l.LpRep = place(new TCheckBox(&m, "LpRep"), "Lp", 442, y, 40, 20);
    l.LpRep->setHint("Replaces the current section playing if no section(s) are selected.");
    l.LpRep->OnClick = [p](TObject *) { LpRepClick(*p); };
    l.KB2 = place(new TCheckBox(&m, "KB2"), "KB/FB", 484, y, 62, 20);
    l.KB2->setHint("Replaces with voices formated by the KB or the FB.");
    l.KB2->OnClick = [p](TObject *) { KB2Click(*p); };
    l.dragonly = place(new TCheckBox(&m, "dragonly"), "Drag Only", 548, y, 88, 20);
    l.dragonly->setHint("Use Mix to select input channels and mute/delete those channels in the Player.");
    // These three stay disabled until RepClickClick sees RepClick ticked, and are disabled again
    // when it is unticked.
    for (TCheckBox *b : {l.LpRep, l.KB2, l.dragonly})
        b->setEnabled(false);

    m.keyplaying->setHint("Shows selected notes or channels playing on keyboard for drag editing. Middle-click "
                          "to show Midi-In notes only.  Uncheck displays what was playing. Right-click to show "
                          "all instead of just selected notes.");
    m.keyplaying->OnClick = [p](TObject *) { keyplayingClick(*p); };
    mouseup(m.keyplaying, [p](TMouseButton b) { keyplayingMouseUp(*p, b); });
    m.fretplaying->setHint("Shows channels playing. Uncheck looks up what was playing.");
    m.fretplaying->OnClick = [p](TObject *) { fretplayingClick(*p); };
    mouseup(m.fretplaying, [p](TMouseButton b) { fretplayingMouseUp(*p, b); });

    l.undostore = place(new TButton(&m, "undostore"), "Undo Store", 604, 354, 84, 24);
    l.undostore->setHint("Undo store, or can switch contents between locations if location is still playing "
                         "that stores.  ");
    l.undostore->OnClick = [p](TObject *) { undostoreClick(*p); };
    // The left button already arrives through OnClick; without the test for mbRight one left press
    // would run the undo twice and swap the contents back.
    mouseup(l.undostore, [p](TMouseButton b) {
        if (b == mbRight)
            undostoreClick(*p);
    });
}

// Ticking takes working copies of the trigger sets; unticking clears only the flag and leaves
// those copies as they were.
void trigchangeClick(Tmidiplayer &m)
{
    TPianoGraph &kb = *PianoGraph;
    if (!m.trigchange->Checked()) {
        kb.trigchange = false;
        return;
    }
    kb.trigchange = true;
    kb.trigacc = kb.trigacc2;
    kb.qtrigacc = kb.qtrigacc2;
    // The held option and the filled note span are refreshed only for a trigger box that is
    // ticked, each from its own source set: qtrigacc2 here, trigacc2 for onptchan.
    if (kb.acctrig->Checked()) {
        kb.chnopthold = kb.chnopt;
        kb.trigtmp22 = span31to100(kb.qtrigacc2);
    }
    if (kb.onptchan->Checked()) {
        kb.onpthold = kb.onpt;
        kb.trigtmp2 = span31to100(kb.trigacc2);
    }
}

// The three labels act as one choice whose state is the green colour. Label 1 gives mcrepup true
// and mcrepupdn false, label 2 the reverse, and label 3 both false. Clicking the green label again
// turns the choice off, which is stored as both true with arrow false.
void mmcrepClick(Tmidiplayer &m, int i)
{
    TLabel *lab = m.mmcrep[i];
    // Has to be read before the loop below, which resets the colour of all three labels.
    const bool wasgreen = lab->Font().Color() == clGreen;
    for (int k = 1; k <= 3; ++k)
        m.mmcrep[k]->Font().setColor(m.labcolor);
    if (wasgreen) {
        m.mcrepup = m.mcrepupdn = true;
        PianoGraph->arrow = false;
        return;
    }
    lab->Font().setColor(clGreen);
    m.mcrepup = i == 1;
    m.mcrepupdn = i == 2;
    PianoGraph->arrow = true;
}

// Ticking also enables KeepVc, but unticking does not disable it again; only the three boxes made
// in build go back to disabled.
void RepClickClick(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    if (m.RepClick->Checked()) {
        m.Cop2chan();
        PianoGraph->Cop2chan();
        PianoGraph->UseReplace->setChecked(false);
        for (TCheckBox *b : {m.replacegroup->KeepVc, l.LpRep, l.KB2, l.dragonly})
            b->setEnabled(true);
        return;
    }
    // The flag is tested before it is cleared below, so selfilter is dropped only when the stay
    // mode was on.
    if (l.repclickstay)
        selfilter = false;
    l.repclickstay = false;
    m.RepClick->setCaption("On List click/drag");
    l.LpRep->setChecked(false);
    l.KB2->setChecked(false);
    for (TCheckBox *b : {l.LpRep, l.KB2, l.dragonly})
        b->setEnabled(false);
}

// The right button toggles the stay mode, and the trailing 2 in the caption shows that it is on.
// Another button leaves the mode alone and only clears selfilter while it is on.
void RepClickMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    PlayerLinkControls &l = playerlinks(m);
    if (Button == mbRight) {
        l.repclickstay = !l.repclickstay;
        if (l.repclickstay) {
            m.RepClick->setCaption("On List click/drag 2");
        } else {
            m.RepClick->setCaption("On List click/drag");
            selfilter = false;
        }
    } else if (l.repclickstay) {
        selfilter = false;
    }
}

void LpRepClick(Tmidiplayer &m)
{
    // Ticking sets docopchan and unticking does not clear it; unticking only makes KeepVc
    // available again.
    if (playerlinks(m).LpRep->Checked()) {
        Generate->docopchan = true;
        m.replacegroup->KeepVc->setChecked(false);
    } else {
        m.replacegroup->KeepVc->setEnabled(true);
    }
}

// The null test lets this be asked before build has created the box; the answer is then false.
bool loopRep(const Tmidiplayer &m)
{
    const TCheckBox *b = playerlinks(m).LpRep;
    return b && b->Checked();
}

// kbfbon follows the box, while ArpOn is unticked whichever way the box went.
void KB2Click(Tmidiplayer &m)
{
    if (playerlinks(m).KB2->Checked()) {
        Generate->docopchan = true;
        kbfbon = true;
    } else {
        kbfbon = false;
    }
    ArpForm->ArpOn->setChecked(false);
}

// While showchanv is set the click changes nothing here, not even chanplay.
void keyplayingClick(Tmidiplayer &m)
{
    TPianoGraph &kb = *PianoGraph;
    if (kb.showchanv)
        return;
    if (m.keyplaying->Checked()) {
        arpeditoff(m);
        m.keybdovrd = false;
        kb.rec->setEnabled(true);
        kb.rec->setChecked(false);
        kb.firstmove = true;
        showrestored(&kb);
        // The collected set is handed to graphset before it is emptied; the other order would lose
        // it.
        graphset = m.accumset;
        m.accumset = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
        // The keyboard and fretboard links exclude each other: fretplayingClick unticks keyplaying
        // in the same way.
        m.fretplaying->setChecked(false);
        if (fileorloopplays(m) && m.atloopSpin->Value() > 0) {
            m.Showloop->setVisible(true);
            kb.patloop->setVisible(true);
        }
    } else {
        kb.rec->setChecked(false);
        selfilter = false;
        kb.firstmove = kb.keepplay = true;
        m.Showloop->setChecked(false);
        if (storeplay) {
            kbblue::enableedits(kb);
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s)
                    kb.pintptmp[pc][s] = keypos[pc]->marked[s];
        }
        // While fretplaying is ticked, graphset and accumset are left as they stand.
        if (!m.fretplaying->Checked() && !m.Showloop->Checked()) {
            graphset = m.accumset;
            m.accumset = 0;
            kb.loaddriv(0);
            kb.setformname(1);
        }
    }
    m.chanplay = static_cast<int16_t>(m.playchanspin->Value());
    kb.showchanv = false;
}

// Any button brings the keyboard window up, ticked or not. The caption itself holds the
// middle-click mode: a middle-click turns Keybd into Keybd3, and if the box is ticked keyplayingmi
// becomes true. Unticked, keyplayingmi is false whatever the caption says, but the caption stays
// for the next release with the box ticked.
void keyplayingMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    TPianoGraph &kb = *PianoGraph;
    showrestored(&kb);
    if (Button == mbRight) {
        if (selfilter)
            m.keybdovrd = !m.keybdovrd;
    } else if (Button == mbMiddle) {
        m.Showloop->setChecked(false);
        pianoroll->mutesel->setChecked(false);
        m.mutechan2->setCaption("Ch/Range Only");
        m.keyplaying->setCaption(m.keyplaying->Caption() == "Keybd" ? "Keybd3" : "Keybd");
    }
    if (m.keyplaying->Checked()) {
        if (Button == mbLeft)
            m.Showloop->setVisible(true);
        m.accumset = 0;
        m.keyplayingmi = m.keyplaying->Caption() == "Keybd3";
        return;
    }
    m.keyplayingmi = false;
    // Only a left release that leaves the box unticked goes on to hide Showloop and rebuild the
    // notes.
    if (Button != mbLeft)
        return;
    pianoroll->mutesel->setChecked(false);
    m.mutechan2->setCaption("Ch/Range Only");
    m.Showloop->setChecked(false);
    m.Showloop->setVisible(false);
    // The notes of the keys drawn, their octave copies and the Assembly rows.
    kb.numssetforarps();
}

// Unlike keyplayingClick, this empties accumset without passing it to graphset, and it clears
// positions 1 to 6 for each pc rather than 3 to 6.
void fretplayingClick(Tmidiplayer &m)
{
    if (m.fretplaying->Checked()) {
        arpeditoff(m);
        showrestored(GuitarGraph);
        m.accumset = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->shown[s] = fretpos[pc]->marked[s] = false;
        m.keyplaying->setChecked(false);
        if (fileorloopplays(m))
            PianoGraph->patloop->setChecked(false);
    } else {
        GuitarGraph->keepplay = true;
    }
    m.chanplay = static_cast<int16_t>(m.playchanspin->Value());
}

void fretplayingMouseUp(Tmidiplayer &m, TMouseButton Button)
{
    if (Button != mbLeft)
        return;
    if (m.fretplaying->Checked()) {
        m.Showloop->setVisible(true);
    } else {
        // Unticked before it is hidden, so that the loop display is not left on behind an
        // invisible box.
        m.Showloop->setChecked(false);
        m.Showloop->setVisible(false);
    }
}

void undostoreClick(Tmidiplayer &m)
{
    m.resetoutput();
    // The copy must be taken before the undo runs, since afterwards the contents being replaced
    // are no longer the current ones.
    m.scopymf();
    m.sUndo1Click();
    // The copy just saved becomes the next undo, so a second press swaps the two back.
    if (storeplay || playpause)
        edits::retake(m.smfcop2st, m.smfcopst, edits::Fields::Full);
}

}  // namespace harmopts
