// Player 1's replace group: the "Transpose" selector, "Replace" and its boxes, the mode step
// and the chromatic spread; and the two services every chord-showing window calls, fitting the
// loop into a chord (arange) and the chord-tone note set (setorig). The list work itself is in
// Transforms; these handlers gather the controls' state and hold the clock around it.
#include "player/PlayerReplace.h"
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

#include <algorithm>

namespace {
// All notes off at the port, then the keyboard view's sweep (the player's output reset).
void resetout()
{
    LayoutForm->midiOutReset();
    PianoGraph->newmidioutreset();
}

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

TReplaceGroup *replacegroup = nullptr;

void TReplaceGroup::transformoff(int note, int chan) { LayoutForm->NoteOff(note, 0, chan); }

// ------------------------------------------------------------------ controls

TReplaceGroup::TReplaceGroup(Tmidiplayer *player) : p(player)
{
    // The replace group's selector row and buttons: one row under the song buttons, left of
    // "List/Transpose"'s group (which keeps only that box).
    p->setClientHeight(646);
    const int y = 594;
    Label22 = place(new TLabel(p, "Label22"), "Transpose", 8, y + 4, 60, 16);
    TransSpin = new TSpinEdit(p, "TransSpin");
    TransSpin->setBounds(70, y, 50, 22);
    TransSpin->setMinValue(-12);
    TransSpin->setMaxValue(12);
    TransSpin->setValue(0);
    TransSpin->setHint("Select from a list showing to replace with, or transpose if not checked - cycle "
                       "checked if moving more than an octave.");
    TransSpin->OnChange = [this](TObject *s) { TransSpinChange(s); };
    modeSpin = new TSpinEdit(p, "modeSpin");
    modeSpin->setBounds(124, y, 38, 22);
    modeSpin->setMinValue(0);
    modeSpin->setMaxValue(11);
    modeSpin->setValue(0);
    modeSpin->setVisible(false);
    modeSpin->setHint("Use by itself before replacing a subset with a larger chord or scale set. Can be used "
                      "also with Distribute or an arrow selected.");
    modeSpin->OnChange = [this](TObject *s) { modeSpinChange(s); };

    excute = place(new TButton(p, "excute"), "Replace", 166, y, 60, 22);
    excute->setEnabled(false);
    excute->OnClick = [this](TObject *s) { excuteClick(s); };
    excute->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseDown(s, b, sh, x, yy);
    };
    excute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        excuteMouseUp(s, b, sh, x, yy);
    };
    distribute = place(new TButton(p, "distribute"), "Chromatic Up", 230, y, 93, 22);
    distribute->OnClick = [this](TObject *s) { distributeClick(s); };
    distribute->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        distributeMouseUp(s, b, sh, x, yy);
    };
    Distribut2 = place(new TButton(p, "Distribut2"), "Down", 324, y, 50, 22);
    Distribut2->OnClick = [this](TObject *s) { Distribut2Click(s); };
    Distribut2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        Distribut2MouseUp(s, b, sh, x, yy);
    };

    arrange = place(new TCheckBox(p, "arrange"), "Distribute/Mode", 380, y + 1, 120, 20);
    arrange->setEnabled(false);
    arrange->setHint("Uses selector. Unchecked for Mode, change selector with arrow before 'Replace'.");
    arrange->OnClick = [this](TObject *s) { arrangeClick(s); };
    downrepl = place(new TCheckBox(p, "downrepl"), "Lp Up/Down", 504, y + 1, 100, 20);
    downrepl->setEnabled(false);
    KeepVc = place(new TCheckBox(p, "KeepVc"), "Auto Undo", 608, y + 1, 94, 20);
    KeepVc->setHint("Undoes first so that original is replaced each time - removes check from 'Redo' so that "
                    "the original can be retrieved..");
    KeepVc->OnClick = [this](TObject *s) { KeepVcClick(s); };
    Usechans = place(new TCheckBox(p, "Usechans"), "Select All", 706, y + 1, 90, 20);
    Usechans->setHint("Overrides selected notes for Harmony Replace menu items.");
    Usechans->OnClick = [this](TObject *s) { UsechansClick(s); };
    IncludeAcc = place(new TCheckBox(p, "IncludeAcc"), "Include Acc", 800, y + 1, 94, 20);
    IncludeAcc->setVisible(false);
    IncludeAcc->setEnabled(false);

    // The flips: a second row.
    const int y2 = 620;
    neglab2 = place(new TLabel(p, "neglab2"), "N.Harmony    Invert", 8, y2 + 4, 116, 16);
    neglist2 = new TComboBox(p, "neglist2");
    for (const char *k : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"})
        neglist2->Items().Add(k);
    neglist2->setStyle(csDropDownList);
    neglist2->setItemIndex(0);
    neglist2->setBounds(126, y2, 50, 22);
    neglist2->OnChange = [this](TObject *s) { neglist2Change(s); };
    negharm = place(new TButton(p, "negharm"), "Flip 1", 180, y2, 50, 22);
    negharm->setHint("Uses the Key selected to apply Negative Harmony. Right-click uses partial change,.");
    negharm->OnClick = [this](TObject *s) { negharmClick(s); };
    negharm->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        negharmMouseUp(s, b, sh, x, yy);
    };
    invert = place(new TButton(p, "invert"), "Flip 2", 234, y2, 50, 22);
    invert->setHint("Right click invert - low note range becomes high...Left click inverse - octave range kept.");
    invert->OnClick = [this](TObject *s) { InvertClick(s); };
    invert->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int yy) {
        invertMouseUp(s, b, sh, x, yy);
    };
    if (p->dnn)
        p->dnn->OnClick = [this](TObject *s) { dnnClick(s); };
}

void Tmidiplayer::listspinClick(TObject *)
{
    TReplaceGroup &g = *replacegroup;
    chglb = false;
    if (listspin->Checked()) {
        g.TransSpin->setMinValue(0);
        g.TransSpin->setMaxValue(550);
        g.downrepl->setEnabled(true);
        g.arrange->setEnabled(true);
        translast = g.lastlist;
        g.Label22->setCaption("List");
        g.modeSpin->setVisible(true);
        atloopSpin->setVisible(true);
        g.excute->setEnabled(true);
        g.transpused = false;
    } else {
        g.downrepl->setEnabled(false);
        g.arrange->setEnabled(false);
        g.transpused = false;
        g.lastlist = static_cast<int16_t>(g.TransSpin->Value());
        translast = 0;
        g.TransSpin->setMinValue(-12);
        g.TransSpin->setMaxValue(12);
        g.TransSpin->setValue(0);
        g.Label22->setCaption("Transpose");
        g.modeSpin->setVisible(false);
        g.excute->setEnabled(false);
    }
    chglb = true;
}

void TReplaceGroup::arrangeClick(TObject *) { PianoGraph->Arra = arrange->Checked(); }

void TReplaceGroup::KeepVcClick(TObject *)
{
    Generate->docopchan = true;
    if (KeepVc->Checked())
        p->redo->setChecked(false);
}

// "Select All" only has a state; the replace commands read it.
void TReplaceGroup::UsechansClick(TObject *) {}

// ------------------------------------------------------------------ fitting into a chord

void TReplaceGroup::arange(pcset val)
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->finishoffs();
    transforms::ArangeOpts o;
    o.chans = (PianoGraph->falled && PianoGraph->mr2setcnt > 7) ? ALLBUT10 : p->chanset;
    o.mode = modeSpin->Value();
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.loop = mainloop;
    o.selfilter = selfilter;
    storeplay = false;
    transforms::arange(mainst, val, LayoutForm->plonums, o, transformoff);
    mainc = terminal(mainst);
    storeplay = true;
}

void Tmidiplayer::setorig()
{
    TReplaceGroup &g = *replacegroup;
    transforms::ChordTones s;
    s.orig = pianoroll->orig;
    s.numsset = PianoGraph->numsset;
    s.allnumsset = PianoGraph->allnumsset;
    s.origtmp = g.origtmp;
    s.origtmp2 = g.origtmp2;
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
    g.origtmp = s.origtmp;
    g.origtmp2 = s.origtmp2;
    SessionForm->revrow = s.revrow;
    g.globrepset = s.globrepset;  // the lit keys' classes; empty on the fretboard path
}

// ------------------------------------------------------------------ mode step

void TReplaceGroup::stepmode(bool withreplace)
{
    Distrib45 = false;
    transforms::ModeStepOpts o;
    o.d = (modeSpin->Value() % 2) ? 1 : -1;
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.atloop = p->atloopSpin->Value();
    o.playchan = p->playchanspin->Value() != 0;
    o.chans = p->chanset;
    o.selfilter = selfilter;
    o.withreplace = withreplace;
    o.vconly = withreplace && PianoGraph->playvconly->Checked();
    o.vcset = &kbtrigstandin.vconlyset;
    transforms::modestep(mainst, o, lpsets, transformoff);
    mainc = terminal(mainst);
    modeused = p->atloopSpin->Value() > 0;
    listchanged = false;
}

void TReplaceGroup::modego2()
{
    if ((PianoGraph->arrow && downrepl->Checked()) || !p->chglb || !p->listspin->Checked())
        return;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->Cop2chan();
    stepmode(false);
}

void TReplaceGroup::modego(TObject *Sender)
{
    if (!p->chglb || !p->listspin->Checked())
        return;
    {
        ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
        p->finishoffs();
        p->Cop2chan();
        stepmode(true);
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
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    transforms::classesfromtable(mainst, LayoutForm->plonums);
}

void TReplaceGroup::modeSpinChange(TObject *)
{
    if (modeSpin->Value() < 0)
        modeSpin->setValue(0);
    if (!(PianoGraph->arrow && downrepl->Checked()) && !arrange->Checked() && p->atloopSpin->Value() >= 0) {
        modeSpined = true;
        modeSp = static_cast<int16_t>((modeSp + 1) % 12);
        if (modeSpin->Value() == 0) {
            modeSp = 0;
            modeSpined = false;
        }
    }
    modeused = false;
    p->fltr->SetFocus();
}

// ------------------------------------------------------------------ chromatic spread

void TReplaceGroup::spread(bool up)
{
    if (!storeplay)
        return;
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    if (KeepVc->Checked())
        Generate->docopchan = false;
    p->Cop2chan();
    storeplay = false;
    transforms::SpreadOpts o;
    o.up = up;
    o.inner = Distrib45;
    midifpointer head = mainst;
    o.chans = p->chanset;
    if (!PianoGraph->setmain->Checked()) {
        if (PianoGraph->setacc->Checked()) {
            head = p->mfsustst;
            o.chans = p->chans2used;
        } else {
            head = p->ntrlst;
            o.chans = p->chanset3;
        }
    }
    o.selfilter = selfilter;
    o.vconly = PianoGraph->playvconly->Checked();
    o.vcset = &kbtrigstandin.vconlyset;
    o.section = p->atloopSpin->Value() > 0;
    o.from = p->loopfromvar;
    o.to = p->looptovar;
    o.loop = mainloop;
    transforms::chromaticspread(head, LayoutForm->plonums, o, transformoff);
    storeplay = true;
    Distrib45 = !Distrib45;
}

void TReplaceGroup::distributeClick(TObject *) { spread(true); }
void TReplaceGroup::Distribut2Click(TObject *) { spread(false); }
void TReplaceGroup::distributeMouseUp(TObject *, TMouseButton, TShiftState, int, int) { resetout(); }
void TReplaceGroup::Distribut2MouseUp(TObject *, TMouseButton, TShiftState, int, int) { resetout(); }

void TReplaceGroup::dnnClick(TObject *)
{
    if (p->repeatbool)
        p->repeatpat = static_cast<int16_t>(p->repeatpat + 1 > 4 ? 1 : p->repeatpat + 1);
    p->upv = p->swv = p->swv2 = p->swv2bool = false;
    p->dnn->Font().setColor(clLime);
    for (TLabel *l : {p->zz, p->upp, p->swch})
        if (l)
            l->Font().setColor(p->labcolor);
}

// ------------------------------------------------------------------ selector and replace

void TReplaceGroup::TransSpinChange(TObject *)
{
    if (!storeplay && !playpause)
        return;
    modeSp = 0;
    p->undoBut->setVisible(true);
    const int value = TransSpin->Value();
    transchange = static_cast<int16_t>(value - p->translast);
    if (p->listspin->Checked()) {
        if (value < TransSpin->MaxValue() && (transchange != 0 || excutecliked)) {
            excutecliked = false;
            if (p->chglb) {
                p->translast = static_cast<int16_t>(value);
                Distrib45 = false;
                listchanged = true;
                // PENDING(player): the "Transpose" label names the chosen row of the list in front.
            }
        }
    } else if (p->chglb && transchange != 0) {
        p->translast = static_cast<int16_t>(value);
        resetout();
        ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
        const int change = transchange;
        if (storeplay) {
            transpused = true;
            const bool section = p->atloopSpin->Value() > 0;
            const bool onechan = p->playchanspin->Value() != 0;
            const int32_t from = p->loopfromvar, to = p->looptovar;
            const chanset32 chans = p->chanset;
            const bool allchn = p->allchn;
            transforms::transpose(mainst, change, [&](const midiftype &n) {
                if (section && (n.miditime < from || n.miditime > to))
                    return false;
                if (selfilter && !n.proll)
                    return false;
                if (onechan)
                    return chanHas(chans, n.midichan);
                return (allchn || chanHas(chans, n.midichan)) && n.midichan != 10;
            }, transformoff);
        }
        if (p->playbool) {
            const bool onechan = p->playchanspin->Value() != 0;
            const int ch = p->chanplay;
            transforms::transpose(p->mf1st, change,
                                  [&](const midiftype &n) { return onechan ? n.midichan == ch : n.midichan != 10; },
                                  transformoff);
        }
        resetout();
    }
    p->fltr->SetFocus();
}

void TReplaceGroup::excuteMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // PENDING(keyboard): the "Use Replace" menu item is unchecked (the item only, not its handler).
}

void TReplaceGroup::excuteMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        excuteClick(Sender);
        return;
    }
    midinrep = false;
    // PENDING(player): the middle-button replace from the notes received at MIDI input and the
    // left-button section-chord refresh.
}

void TReplaceGroup::excuteClick(TObject *Sender)
{
    pianoroll->linkm = true;
    if (p->buttnon >= 0 && p->buttnon <= 80)
        p->linkms[p->buttnon] = true;
    const bool all = Usechans->Checked();
    if (all) {
        chansetbu = p->chanset;
        p->chanset = ALLBUT10;
    }
    if (!Generate->docopchan && KeepVc->Checked())
        p->undoButClick(Sender);
    Generate->docopchan = false;
    excutecliked = false;
    p->downrepdn = !p->downrepdn;
    if ((storeplay || p->repeatbool) && p->listspin->Checked()) {
        if (arrange->Checked()) {
            excutecliked = true;
            replace(Sender);
        } else {
            if (PianoGraph->playvconly->Checked() || (PianoGraph->arrow && downrepl->Checked())) {
                replace(Sender);
            } else if (modeSpined) {
                p->sncrep->setEnabled(true);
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
        p->chanset = chansetbu;
    // PENDING(player): "Include Acc" copies the Main voicing into Acc (inclAcc) while the Repeat Count is off.
}

void TReplaceGroup::replace(TObject *Sender)
{
    midifpointer head = mainst;
    chanset32 m = 0;
    {
        ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
        p->Cop2chan();
        p->sncrep->setEnabled(true);
        p->finishoffs();
        // PENDING(player): the Mix window's mixchns/mixchns2/mixchns3 as the replace's channel set.
        if (PianoGraph->setmain->Checked()) {
            m = p->chanset;
        } else if (PianoGraph->setacc->Checked()) {
            head = p->mfsustst;
            m = p->chans2used;
        } else {
            head = p->ntrlst;
            m = p->chanset3;
        }
        transforms::reclass(head, mainloop, true);
        if (!PianoGraph->playvconly->Checked() && arrange->Checked() && downrepl->Checked()) {
            const int32_t from = p->loopfromvar, to = p->looptovar;
            transforms::semitoneshift(head, p->downrepdn, [&](const midiftype &n) {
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
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    transforms::reclass(head, mainloop, false);
}

// ------------------------------------------------------------------ negative harmony and mirror

namespace {
// The list the keyboard view's radios choose, with its channel set.
midifpointer targetof(Tmidiplayer *p, chanset32 &chans, bool &main)
{
    main = PianoGraph->setmain->Checked();
    if (main) {
        chans = p->chanset;
        return mainst;
    }
    if (PianoGraph->setacc->Checked()) {
        chans = p->chans2used;
        return p->mfsustst;
    }
    chans = p->chanset3;
    return p->ntrlst;
}
}  // namespace

void TReplaceGroup::neglist2Change(TObject *)
{
    idd = std::max(0, neglist2->ItemIndex());
    const transforms::neghtable t = transforms::negh(idd);
    for (int k = 1; k <= 12; ++k)
        Form1->negh[k] = static_cast<uint8_t>(t[k]);
}

void TReplaceGroup::negflip(bool partial)
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->Cop2chan();
    chanset32 chans = 0;
    bool main = false;
    midifpointer head = targetof(p, chans, main);
    const int32_t from = p->loopfromvar, to = p->looptovar;
    auto pass = [&](const midiftype &n) {
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to && (!selfilter || n.proll);
    };
    transforms::neghtable map{};
    for (int k = 1; k <= 12; ++k)
        map[k] = Form1->negh[k];
    transforms::flipclasses(head, LayoutForm->plonums, pass);
    transforms::negflip(head, LayoutForm->plonums, map, partial, pass);
}

void TReplaceGroup::negharmClick(TObject *)
{
    negflip(false);
    resetout();
}

void TReplaceGroup::negharmMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        negflip(true);
    // PENDING(player): the section-chord refresh (Showloop with "Main": allnumsset from the first samSpin section sets).
}

void TReplaceGroup::mirror(bool keep)
{
    ClockHold hold(p->Timer1, p->dotimer, p->onmidiclock());
    p->Cop2chan();
    invertused = true;
    chanset32 chans = 0;
    bool main = false;
    midifpointer head = targetof(p, chans, main);
    const int axis = transforms::axisnote(LayoutForm->plonums, std::max(0, neglist2->ItemIndex()), PianoGraph->moct);
    const int32_t from = p->loopfromvar, to = p->looptovar;
    transforms::mirror(head, axis, keep, [&](const midiftype &n) {
        return chanHas(chans, n.midichan) && n.miditime >= from && n.miditime <= to && (!selfilter || n.proll) &&
               (!main || n.midinum > 20);
    });
}

void TReplaceGroup::InvertClick(TObject *)
{
    mirror(true);
    PianoGraph->newmidioutreset();
}

void TReplaceGroup::invertMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        mirror(false);
    PianoGraph->newmidioutreset();
    // PENDING(player): the section-chord refresh (Showloop with "Main": allnumsset from the first samSpin section sets).
}
