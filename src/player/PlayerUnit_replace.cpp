// Player 1's replace group: the "Transpose" selector, "Replace" and its boxes, the mode step
// and the chromatic spread; and the two services every chord-showing window calls, fitting the
// loop into a chord (arange) and the chord-tone note set (setorig). The list work itself is in
// Transforms; these handlers gather the controls' state and hold the clock around it.
#include "player/PlayerUnit.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerLinks.h"
#include "player/Transforms.h"

namespace {
midifpointer terminal(midifpointer head)
{
    midifpointer n = head;
    while (n && n->link)
        n = n->link;
    return n;
}

// A list window counts as in front while it shows and is not minimised.
bool infront(TForm *f) { return f && f->Showing() && f->WindowState() != wsMinimized; }

// The list window whose replace step "Replace" runs, in the order of preference.
enum class Front { none, scales, extensions, variance, generator };
Front front()
{
    if (infront(KeyPickForm))
        return Front::scales;
    if (infront(extsubchords))
        return Front::extensions;
    if (infront(Varianceform))
        return Front::variance;
    if (infront(Generate))
        return Front::generator;
    return Front::none;
}
}  // namespace

void Tmidiplayer::transformoff(int note, int chan) { LayoutForm->NoteOff(note, 0, chan); }

// ------------------------------------------------------------------ controls

void Tmidiplayer::replacecontrols()
{
    // The replace group's selector row and buttons: one row under the song buttons, left of
    // "List/Transpose"'s group (which keeps only that box).
    setClientHeight(620);
    const int y = 594;
    Label22 = place(new TLabel(this, "Label22"), "Transpose", 8, y + 4, 60, 16);
    TransSpin = new TSpinEdit(this, "TransSpin");
    TransSpin->setBounds(70, y, 50, 22);
    TransSpin->setMinValue(-12);
    TransSpin->setMaxValue(12);
    TransSpin->setValue(0);
    TransSpin->setHint("Select from a list showing to replace with, or transpose if not checked - cycle "
                       "checked if moving more than an octave.");
    TransSpin->OnChange = [this](TObject *s) { TransSpinChange(s); };
    modeSpin = new TSpinEdit(this, "modeSpin");
    modeSpin->setBounds(124, y, 38, 22);
    modeSpin->setMinValue(0);
    modeSpin->setMaxValue(11);
    modeSpin->setValue(0);
    modeSpin->setVisible(false);
    modeSpin->setHint("Use by itself before replacing a subset with a larger chord or scale set. Can be used "
                      "also with Distribute or an arrow selected.");
    modeSpin->OnChange = [this](TObject *s) { modeSpinChange(s); };

    excute = place(new TButton(this, "excute"), "Replace", 166, y, 60, 22);
    excute->setEnabled(false);
    excute->OnClick = [this](TObject *s) { excuteClick(s); };
    excute->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseDown(s, b, sh, x, yy);
    };
    excute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseUp(s, b, sh, x, yy);
    };
    distribute = place(new TButton(this, "distribute"), "Chromatic Up", 230, y, 90, 22);
    distribute->OnClick = [this](TObject *s) { distributeClick(s); };
    distribute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        distributeMouseUp(s, b, sh, x, yy);
    };
    Distribut2 = place(new TButton(this, "Distribut2"), "Down", 324, y, 50, 22);
    Distribut2->OnClick = [this](TObject *s) { Distribut2Click(s); };
    Distribut2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        Distribut2MouseUp(s, b, sh, x, yy);
    };

    arrange = place(new TCheckBox(this, "arrange"), "Distribute/Mode", 380, y + 1, 120, 20);
    arrange->setEnabled(false);
    arrange->setHint("Uses selector. Unchecked for Mode, change selector with arrow before 'Replace'.");
    arrange->OnClick = [this](TObject *s) { arrangeClick(s); };
    downrepl = place(new TCheckBox(this, "downrepl"), "Lp Up/Down", 504, y + 1, 100, 20);
    downrepl->setEnabled(false);
    KeepVc = place(new TCheckBox(this, "KeepVc"), "Auto Undo", 608, y + 1, 94, 20);
    KeepVc->setHint("Undoes first so that original is replaced each time - removes check from 'Redo' so that "
                    "the original can be retrieved..");
    KeepVc->OnClick = [this](TObject *s) { KeepVcClick(s); };
    Usechans = place(new TCheckBox(this, "Usechans"), "Select All", 706, y + 1, 90, 20);
    Usechans->setHint("Overrides selected notes for Harmony Replace menu items.");
    Usechans->OnClick = [this](TObject *s) { UsechansClick(s); };
    IncludeAcc = place(new TCheckBox(this, "IncludeAcc"), "Include Acc", 800, y + 1, 94, 20);
    IncludeAcc->setVisible(false);
    IncludeAcc->setEnabled(false);
    if (dnn)
        dnn->OnClick = [this](TObject *s) { dnnClick(s); };
}

void Tmidiplayer::listspinClick(TObject *)
{
    chglb = false;
    if (listspin->Checked()) {
        TransSpin->setMinValue(0);
        TransSpin->setMaxValue(550);
        downrepl->setEnabled(true);
        arrange->setEnabled(true);
        translast = lastlist;
        Label22->setCaption("List");
        modeSpin->setVisible(true);
        atloopSpin->setVisible(true);
        if (loopLabe)
            loopLabe->setVisible(true);
        excute->setEnabled(true);
        transpused = false;
    } else {
        downrepl->setEnabled(false);
        arrange->setEnabled(false);
        transpused = false;
        lastlist = static_cast<int16_t>(TransSpin->Value());
        translast = 0;
        TransSpin->setMinValue(-12);
        TransSpin->setMaxValue(12);
        TransSpin->setValue(0);
        Label22->setCaption("Transpose");
        modeSpin->setVisible(false);
        excute->setEnabled(false);
    }
    chglb = true;
}

void Tmidiplayer::arrangeClick(TObject *) { PianoGraph->Arra = arrange->Checked(); }

void Tmidiplayer::KeepVcClick(TObject *)
{
    Generate->docopchan = true;
    if (KeepVc->Checked())
        redo->setChecked(false);
}

// "Select All" only has a state; the replace commands read it.
void Tmidiplayer::UsechansClick(TObject *) {}

// ------------------------------------------------------------------ fitting into a chord

void Tmidiplayer::arange(pcset val)
{
    ClockHold hold(Timer1, dotimer, onmidiclock());
    finishoffs();
    transforms::ArangeOpts o;
    o.chans = (PianoGraph->falled && PianoGraph->mr2setcnt > 7) ? ALLBUT10 : chanset;
    o.mode = modeSpin->Value();
    o.from = loopfromvar;
    o.to = looptovar;
    o.loop = mainloop;
    o.selfilter = selfilter;
    storeplay = false;
    transforms::arange(mainst, val, LayoutForm->plonums, o, [this](int n, int c) { transformoff(n, c); });
    mainc = terminal(mainst);
    storeplay = true;
}

void Tmidiplayer::setorig()
{
    transforms::ChordTones s;
    s.orig = pianoroll->orig;
    s.numsset = PianoGraph->numsset;
    s.allnumsset = PianoGraph->allnumsset;
    s.origtmp = origtmp;
    s.origtmp2 = origtmp2;
    s.revrow = SessionForm->revrow;
    transforms::ChordSource src;
    src.fretpath = (Form1 && Form1->Fretboard1 && Form1->Fretboard1->Checked()) || (GuitarGraph && GuitarGraph->fretorigtmp);
    src.fretpos = &fretpos;
    src.lonums = &LayoutForm->lonums;
    src.keypos = &keypos;
    src.plonums = &LayoutForm->plonums;
    src.showloop = Showloop && Showloop->Checked();
    transforms::setorig(s, src);
    pianoroll->orig = s.orig;
    PianoGraph->numsset = s.numsset;
    PianoGraph->allnumsset = s.allnumsset;
    origtmp = s.origtmp;
    origtmp2 = s.origtmp2;
    SessionForm->revrow = s.revrow;
    globrepset = s.globrepset;  // the lit keys' classes; empty on the fretboard path
}

// ------------------------------------------------------------------ mode step

void Tmidiplayer::modego2()
{
    if ((PianoGraph->arrow && downrepl->Checked()) || !chglb || !listspin->Checked())
        return;
    ClockHold hold(Timer1, dotimer, onmidiclock());
    Cop2chan();
    Distrib45 = false;
    transforms::ModeStepOpts o;
    o.d = (modeSpin->Value() % 2) ? 1 : -1;
    o.from = loopfromvar;
    o.to = looptovar;
    o.atloop = atloopSpin->Value();
    o.playchan = playchanspin->Value() != 0;
    o.chans = chanset;
    o.selfilter = selfilter;
    transforms::modestep(mainst, o, lpsets, [this](int n, int c) { transformoff(n, c); });
    mainc = terminal(mainst);
    modeused = atloopSpin->Value() > 0;
    listchanged = false;
}

void Tmidiplayer::modego(TObject *Sender)
{
    if (!chglb || !listspin->Checked())
        return;
    {
        ClockHold hold(Timer1, dotimer, onmidiclock());
        finishoffs();
        Cop2chan();
        Distrib45 = false;
        transforms::ModeStepOpts o;
        o.d = (modeSpin->Value() % 2) ? 1 : -1;
        o.from = loopfromvar;
        o.to = looptovar;
        o.atloop = atloopSpin->Value();
        o.playchan = playchanspin->Value() != 0;
        o.chans = chanset;
        o.selfilter = selfilter;
        o.withreplace = true;
        o.vconly = PianoGraph->playvconly->Checked();
        o.vcset = &kbtrigstandin.vconlyset;
        transforms::modestep(mainst, o, lpsets, [this](int n, int c) { transformoff(n, c); });
        mainc = terminal(mainst);
        modeused = atloopSpin->Value() > 0;
        listchanged = false;
    }
    switch (front()) {
    case Front::scales: KeyPickForm->N13Cl(Sender); break;
    case Front::extensions: extsubchords->N13Cl(Sender); break;
    case Front::variance: Varianceform->N13Cl(Sender); break;
    case Front::generator: Generate->N13Cl(Sender); break;
    case Front::none:
        if (PianoGraph->Showing()) {
            PianoGraph->keyclearClick(Sender);
            // PENDING(keyboard): TPianoGraph.AllChannelsClick ("Replace Chan Selected") rewrites the channels.
        }
        break;
    }
    ClockHold hold(Timer1, dotimer, onmidiclock());
    transforms::classesfromtable(mainst, LayoutForm->plonums);
}

void Tmidiplayer::modeSpinChange(TObject *)
{
    if (modeSpin->Value() < 0)
        modeSpin->setValue(0);
    if (!(PianoGraph->arrow && downrepl->Checked()) && !arrange->Checked() && atloopSpin->Value() >= 0) {
        modeSpined = true;
        modeSp = static_cast<int16_t>((modeSp + 1) % 12);
        if (modeSpin->Value() == 0) {
            modeSp = 0;
            modeSpined = false;
        }
    }
    modeused = false;
    fltr->SetFocus();
}

// ------------------------------------------------------------------ chromatic spread

namespace {
void spread(Tmidiplayer &p, bool up)
{
    if (!storeplay)
        return;
    ClockHold hold(p.Timer1, p.dotimer, p.onmidiclock());
    if (p.KeepVc->Checked())
        Generate->docopchan = false;
    p.Cop2chan();
    storeplay = false;
    transforms::SpreadOpts o;
    o.up = up;
    o.inner = p.Distrib45;
    midifpointer head = mainst;
    o.chans = p.chanset;
    if (!PianoGraph->setmain->Checked()) {
        if (PianoGraph->setacc->Checked()) {
            head = p.mfsustst;
            o.chans = p.chans2used;
        } else {
            head = p.ntrlst;
            o.chans = p.chanset3;
        }
    }
    o.selfilter = selfilter;
    o.vconly = PianoGraph->playvconly->Checked();
    o.vcset = &kbtrigstandin.vconlyset;
    o.section = p.atloopSpin->Value() > 0;
    o.from = p.loopfromvar;
    o.to = p.looptovar;
    o.loop = mainloop;
    transforms::chromaticspread(head, LayoutForm->plonums, o, [&p](int n, int c) { p.transformoff(n, c); });
    storeplay = true;
    p.Distrib45 = !p.Distrib45;
}
}  // namespace

void Tmidiplayer::distributeClick(TObject *) { spread(*this, true); }
void Tmidiplayer::Distribut2Click(TObject *) { spread(*this, false); }
void Tmidiplayer::distributeMouseUp(TObject *, TMouseButton, TShiftState, int, int) { resetoutput(); }
void Tmidiplayer::Distribut2MouseUp(TObject *, TMouseButton, TShiftState, int, int) { resetoutput(); }

void Tmidiplayer::dnnClick(TObject *)
{
    if (repeatbool)
        repeatpat = static_cast<int16_t>(repeatpat + 1 > 4 ? 1 : repeatpat + 1);
    upv = swv = swv2 = swv2bool = false;
    dnn->Font().setColor(clLime);
    for (TLabel *l : {zz, upp, swch})
        if (l)
            l->Font().setColor(labcolor);
}

// ------------------------------------------------------------------ selector and replace

void Tmidiplayer::TransSpinChange(TObject *)
{
    if (!storeplay && !playpause)
        return;
    modeSp = 0;
    undoBut->setVisible(true);
    const int value = TransSpin->Value();
    transchange = static_cast<int16_t>(value - translast);
    if (listspin->Checked()) {
        if (value < TransSpin->MaxValue() && (transchange != 0 || excutecliked)) {
            excutecliked = false;
            if (chglb) {
                translast = static_cast<int16_t>(value);
                Distrib45 = false;
                listchanged = true;
                // PENDING(player): the "Transpose" label names the chosen row of the list in front.
            }
        }
    } else if (chglb && transchange != 0) {
        translast = static_cast<int16_t>(value);
        resetoutput();
        ClockHold hold(Timer1, dotimer, onmidiclock());
        const int change = transchange;
        auto off = [this](int n, int c) { transformoff(n, c); };
        if (storeplay) {
            transpused = true;
            const bool section = atloopSpin->Value() > 0;
            const bool onechan = playchanspin->Value() != 0;
            auto pass = [&](const midiftype &n) {
                if (section && (n.miditime < loopfromvar || n.miditime > looptovar))
                    return false;
                if (selfilter && !n.proll)
                    return false;
                if (onechan)
                    return chanHas(chanset, n.midichan);
                return (allchn || chanHas(chanset, n.midichan)) && n.midichan != 10;
            };
            transforms::transpose(mainst, change, pass, off);
        }
        if (playbool) {
            const bool onechan = playchanspin->Value() != 0;
            const int ch = chanplay;
            transforms::transpose(mf1st, change,
                                  [&](const midiftype &n) { return onechan ? n.midichan == ch : n.midichan != 10; }, off);
        }
        resetoutput();
    }
    fltr->SetFocus();
}

void Tmidiplayer::excuteMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // PENDING(keyboard): the "Use Replace" menu item is unchecked (the item only, not its handler).
}

void Tmidiplayer::excuteMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        excuteClick(Sender);
        return;
    }
    midinrep = false;
    // PENDING(player): the middle-button replace from the notes received at MIDI input and the
    // left-button section-chord refresh.
}

void Tmidiplayer::excuteClick(TObject *Sender)
{
    pianoroll->linkm = true;
    if (buttnon >= 0 && buttnon <= 80)
        linkms[buttnon] = true;
    const bool all = Usechans->Checked();
    if (all) {
        chansetbu = chanset;
        chanset = ALLBUT10;
    }
    if (!Generate->docopchan && KeepVc->Checked())
        undoButClick(Sender);
    Generate->docopchan = false;
    excutecliked = false;
    downrepdn = !downrepdn;
    if ((storeplay || repeatbool) && listspin->Checked()) {
        if (arrange->Checked()) {
            excutecliked = true;
            replace(Sender);
        } else {
            if (PianoGraph->playvconly->Checked() || (PianoGraph->arrow && downrepl->Checked())) {
                replace(Sender);
            } else if (modeSpined) {
                sncrep->setEnabled(true);
                excutecliked = true;
                modego(Sender);
                excutecliked = false;
            } else {
                replace(Sender);
            }
            modeSpined = false;
        }
    }
    excutecliked = false;
    PianoGraph->playvconly->setChecked(false);
    // PENDING(player): the Grid's cells emptied and the keyboard view's Acc and Trig triggers re-seeded from globrepset.
    if (all)
        chanset = chansetbu;
    // PENDING(player): "Include Acc" copies the Main voicing into Acc (inclAcc) while the Repeat Count is off.
}

void Tmidiplayer::replace(TObject *Sender)
{
    midifpointer head = mainst;
    chanset32 m = 0;
    {
        ClockHold hold(Timer1, dotimer, onmidiclock());
        Cop2chan();
        sncrep->setEnabled(true);
        finishoffs();
        // PENDING(player): the Mix window's mixchns/mixchns2/mixchns3 as the replace's channel set.
        if (PianoGraph->setmain->Checked()) {
            m = chanset;
        } else if (PianoGraph->setacc->Checked()) {
            head = mfsustst;
            m = chans2used;
        } else {
            head = ntrlst;
            m = chanset3;
        }
        transforms::reclass(head, mainloop, true);
        if (!PianoGraph->playvconly->Checked() && arrange->Checked() && downrepl->Checked()) {
            const int32_t from = loopfromvar, to = looptovar;
            transforms::semitoneshift(head, downrepdn, [&](const midiftype &n) {
                return chanHas(m, n.midichan) && (!selfilter || n.proll) && n.miditime >= from && n.miditime <= to;
            });
        }
    }
    // The list window in front sets the selector's maximum; a value beyond it is pulled back
    // (its change handler runs) and nothing is replaced this time.
    auto pull = [this](int max) {
        TransSpin->setMaxValue(max);
        if (TransSpin->Value() > max) {
            TransSpin->setValue(max);
            return false;
        }
        return true;
    };
    switch (front()) {
    case Front::scales:
        if (pull(KeyPickForm->numscales))
            KeyPickForm->N13Cl(Sender);
        globrepset = KeyPickForm->mmmset;
        break;
    case Front::extensions:
        if (pull(extsubchords->rl.extsubnums + 1))
            extsubchords->N13Cl(Sender);
        globrepset = extsubchords->rs.mmmset;
        break;
    case Front::variance:
        if (pull(Varianceform->rl.extsubnums + 1))
            Varianceform->N13Cl(Sender);
        globrepset = Varianceform->rs.mmmset;
        break;
    case Front::generator:
        if (pull(genlistnum + 1))
            Generate->N13Cl(Sender);
        globrepset = Generate->mmmset;
        break;
    case Front::none:
        if (PianoGraph->Showing()) {
            PianoGraph->keyclearClick(Sender);
            // PENDING(keyboard): TPianoGraph.AllChannelsClick ("Replace Chan Selected") rewrites the channels.
        }
        break;
    }
    ClockHold hold(Timer1, dotimer, onmidiclock());
    transforms::reclass(head, mainloop, false);
}
