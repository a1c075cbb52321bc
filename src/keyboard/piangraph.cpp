/*
 * Builds the main controls of the keyboard window, lays its rows out, sets the view's starting
 * state and handles a change of keyboard channel. The constructor only creates controls;
 * layoutRows places them later, and again at each show, while FormCreate separately resets the
 * drawing, channel, trigger and undo fields. KbdChanSpinChange ends what sounds on the old channel
 * before it hands the new one to the triggers, the player and the generator. Appending to a stored
 * list and closing it both go through chosenlist, so the source radios decide which list is
 * written, and xmmf1c and xmmf1n follow the last node added.
 */
#include "keyboard/piangraph.h"

#include "keyboard/KbBlue.h"
#include "keyboard/OnPointControls.h"

#include <algorithm>
#include <initializer_list>

#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "generator/Unit2.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <cstdlib>

FormSlot<TPianoGraph> PianoGraph;
bool kbdrawn = false;
bool hisready = true;

// The width a control takes for its caption under the skin in force: never less than it was
// made with, so every skin lays the same window out from the same start.
int TPianoGraph::fitWidth(TControl *c)
{
    // try_emplace stores the width only on the first call for a control, so that call has to come
    // before flowRow widens it. A button made 52 wide that needs 70 under one skin and 48 under
    // the next goes to 70 and then back to 52.
    const int made = madeWidths_.try_emplace(c, c->Width()).first->second;
    return std::max(made, c->CaptionFitWidth());
}

// Lays a row out from the left: each control keeps its top and height and is widened where the
// skin needs more room for its caption. Returns the right end of the row.
int TPianoGraph::flowRow(std::initializer_list<TControl *> row, int x)
{
    for (TControl *c : row) {
        // Controls built later are laid out when their builder has run.
        if (!c || !c->Visible())
            continue;
        const int w = fitWidth(c);
        c->setBounds(x, c->Top(), w, c->Height());
        // The gap of 2 follows every placed control, the last one too, so the result lies 2 past
        // the row's right edge. From x = 4, controls of 52 and 60 go to 4 and 58, and the row
        // returns 120.
        x += w + 2;
    }
    return x;
}

// Creates the controls and leaves the starting values of the working state to FormCreate. That
// method checks pkeepposition, so it can run only after buildControls has made the box.
TPianoGraph::TPianoGraph()
{
    setName("PianoGraph");
    setCaption("-");
    buildControls();
    buildArpControls();
    buildTrigControls();
    buildCommandControls();
    buildOnPointControls();
    // Fitting the captions dresses and polishes the window: it waits until the window or its
    // geometry is first needed.
    deferLayout();
}

// Does the fitting that the constructor puts off. OnShow runs the same layoutRows again, which can
// be repeated because each row is laid out afresh from x = 4.
void TPianoGraph::settleLayout()
{
    layoutRows();
}

TPianoGraph::~TPianoGraph()
{
    // The two undo copies belong to the view and end with it. mfcopstfrom and snaplist merely
    // point at the lists that snapshots came from, so they are not freed here.
    freelist(mfcopst);
    freelist(mfcop2st);
}

// Captions take the room the skin needs; the window grows to the widest row.
void TPianoGraph::layoutRows()
{
    // 704 is the width the window is built with and the least it gets. Starting from it on each
    // run, not from the current width, lets the window shrink again when another skin needs less
    // room.
    int right = 704;
    // The flowRow calls inside the list do the placing, one row after the other; the loop body
    // only gathers their ends. A row that returns 760 asks for a window 762 wide, and narrower
    // rows change nothing.
    for (int end : {flowRow({octRadio1, octRadio2, octRadio3, setmain, setacc, setacc2, showchans,
                             showchans10, pkeepposition, distlist, Distarp1}, 4),
                    flowRow({pplayButt, StoreButt, UpDownkeyboard, menuBut, Button1, Button2,
                             KbdChanLab, KbdChanSpin, Showchan, keyclear, MoveVoiced,
                             MoveVoicedupdn, frtbd, undo2, replacebut}, 4),
                    flowRow({rec, patloop, keepshow, sustain, keepbend, PitchBend, xtpb,
                             pplayonclick, Store, mvonpnt, show1, kbonpoint::cmdcontrols().MCCLab,
                             kbonpoint::cmdcontrols().MCCSpin}, 4),
                    flowRow({onptchan, acctrig, onptLp, holdlp, fillbut, playvconly, playtmonly,
                             hintskbd, allBut, Refresh, Show2, show3, kbonpoint::cmdcontrols().ReplaceT,
                             kbonpoint::cmdcontrols().Kp2}, 4)})
        right = std::max(right, end + 2);
    // "Chan" shows only while a filter box is checked: its place at the end of the filter row
    // stays free for it.
    if (TCheckBox *chan = kbblue::controls().ChanOnly) {
        // flowRow skips hidden controls, so ChanOnly is placed by hand, and its width counts even
        // while it is hidden. Kp2 has to be laid out first, since its right edge gives the
        // position: with Kp2 at 600 and 50 wide, ChanOnly starts at 654. Kp2 is read without a
        // null test, so it must exist whenever ChanOnly does.
        const TControl *last = kbonpoint::cmdcontrols().Kp2;
        const int x = last->Left() + last->Width() + 4;
        chan->setBounds(x, playtmonly->Top(), fitWidth(chan), chan->Height());
        right = std::max(right, x + chan->Width() + 2);
    }
    // reset59 stands for the whole trigger row here: while it is null the row is left out and adds
    // nothing to the width.
    if (reset59)  // the trigger row, once it is built
        right = std::max(right, flowRow({reset59, shifttrig, modsync, acclab3, Chano, invert1,
                                         offset, Dist}, 4) + 2);
    setClientWidth(right);
    layoutOnPoint();
}

void TPianoGraph::buildControls()
{
    setClientWidth(704);
    setClientHeight(286);
    kbbox = new TPaintBox(this, "kbbox");
    kbbox->setBounds(0, 0, 701, 111);
    kbbox->OnPaint = [this](TObject *s) { FormPaint(s); };
    OnResize = [this](TObject *s) { FormResize(s); };

    // Row 1: display octave, source list, channel labels.
    octRadio1 = place(new TRadioButton(this, "octRadio1"), "H", 4, 116, 34, 20);
    octRadio2 = place(new TRadioButton(this, "octRadio2"), "M", 40, 116, 34, 20);
    octRadio3 = place(new TRadioButton(this, "octRadio3"), "L", 76, 116, 34, 20);
    // The octave and source radios sit on the same window, so each set gets its own group name; in
    // one shared group, choosing a source would uncheck the octave.
    for (TRadioButton *r : {octRadio1, octRadio2, octRadio3})
        r->setGroupName("octave");
    // The box is checked before its OnClick is attached, so setting the start state cannot run
    // octRadio2Click on a half-built window.
    octRadio2->setChecked(true);
    octRadio1->OnClick = [this](TObject *s) { octRadio1Click(s); };
    octRadio2->OnClick = [this](TObject *s) { octRadio2Click(s); };
    octRadio3->OnClick = [this](TObject *s) { octRadio3Click(s); };
    octRadio1->OnMouseEnter = [this](TObject *s) { octRadio1MouseEnter(s); };
    octRadio2->OnMouseEnter = [this](TObject *s) { octRadio2MouseEnter(s); };
    setmain = place(new TRadioButton(this, "setmain"), "Main", 120, 116, 50, 20);
    setacc = place(new TRadioButton(this, "setacc"), "Acc", 172, 116, 44, 20);
    setacc2 = place(new TRadioButton(this, "setacc2"), "Acc2", 218, 116, 50, 20);
    for (TRadioButton *r : {setmain, setacc, setacc2})
        r->setGroupName("source");
    setmain->setChecked(true);
    showchans = place(new TCheckBox(this, "showchans"), "Show Chns<10", 274, 116, 112, 20);
    showchans->OnClick = [this](TObject *s) { showchansClick(s); };
    showchans10 = place(new TCheckBox(this, "showchans10"), ">=10", 388, 116, 58, 20);
    showchans10->OnClick = [this](TObject *s) { showchans10Click(s); };
    pkeepposition = place(new TCheckBox(this, "pkeepposition"), "Keep Pos", 448, 116, 82, 20);
    distlist = place(new TCheckBox(this, "distlist"), "R.C./List", 532, 116, 80, 20);
    distlist->setHint("For Repeat count and chords clicked. Uses Main chans selected in Mix.");
    Distarp1 = place(new TCheckBox(this, "Distarp1"), "Arp/On-Pnt", 612, 116, 92, 20);

    // Row 2: play and chord commands.
    pplayButt = place(new TButton(this, "pplayButt"), "Play", 4, 140, 52, 24);
    pplayButt->setHint("Plays the chord displayed. Notes marked  can be modified with the middle "
                       "mouse button. Can be inserted to each section if 'Rec' is checked. Can "
                       "use 'Distrib Chan'.");
    pplayButt->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        pplayButtMouseDown(s, b, sh, x, y);
    };
    pplayButt->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        pplayButtMouseUp(s, b, sh, x, y);
    };
    StoreButt = place(new TButton(this, "StoreButt"), "Store", 60, 140, 52, 24);
    StoreButt->OnClick = [this](TObject *s) { StoreButtClick(s); };
    UpDownkeyboard = new TUpDown(this, "UpDownkeyboard");
    UpDownkeyboard->setBounds(114, 140, 18, 24);
    UpDownkeyboard->setHint("Shows stored chords.");
    // The range is far wider than the 20 history slots, because the slot shown is kept in hisi and
    // not in the control's position. The click handler is given the button pressed, which tells it
    // the direction.
    UpDownkeyboard->setMin(-1000);
    UpDownkeyboard->setMax(1000);
    UpDownkeyboard->OnClick = [this](TObject *s, TUDBtnType b) { UpDownkeyboardClick(s, b); };
    UpDownkeyboard->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        UpDownkeyboardMouseUp(s, b, sh, x, y);
    };
    menuBut = place(new TButton(this, "menuBut"), "Menu", 136, 140, 52, 24);
    menuBut->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        menuButMouseDown(s, b, sh, x, y);
    };
    Button1 = place(new TButton(this, "Button1"), "Midi Off", 192, 140, 64, 24);
    Button1->setHint("Silences current midi");
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2 = place(new TButton(this, "Button2"), "Instr", 260, 140, 52, 24);
    Button2->setHint("Keyboard instrument and channel selection - see Distrib over Chans.");
    Button2->OnClick = [this](TObject *s) { Button2Click(s); };
    KbdChanLab = place(new TLabel(this, "KbdChanLab"), "KB Chan-", 318, 144, 56, 16);
    KbdChanSpin = new TSpinEdit(this, "KbdChanSpin");
    KbdChanSpin->setBounds(376, 140, 44, 24);
    // Limits and value are set before OnChange is attached. Otherwise the starting value could run
    // KbdChanSpinChange, which reaches into the player, the generator and controls of later rows
    // that are still null at this point. The value 4 has to agree with the initial pianochan.
    KbdChanSpin->setMinValue(1);
    KbdChanSpin->setMaxValue(16);
    KbdChanSpin->setValue(4);
    KbdChanSpin->OnChange = [this](TObject *s) { KbdChanSpinChange(s); };
    Showchan = place(new TButton(this, "Showchan"), "Show Chan Vc", 426, 140, 96, 24);
    keyclear = place(new TButton(this, "keyclear"), "Clear Vc", 526, 140, 64, 24);
    MoveVoiced = place(new TLabel(this, "MoveVoiced"), "Move Vc", 596, 144, 52, 16);
    MoveVoicedupdn = new TUpDown(this, "MoveVoicedupdn");
    MoveVoicedupdn->setBounds(650, 140, 18, 24);
    MoveVoicedupdn->setHint("moves notes marked in blue (Show Chan Vc and/or middle button) up "
                            "or down.");
    frtbd = place(new TButton(this, "frtbd"), "FB", 672, 140, 28, 24);
    undo2 = place(new TButton(this, "undo2"), "Undo", 702, 140, 44, 24);
    undo2->setHint("undo for boxes checked below (right-click to undo/redo only selected notes). Also undo "
                   "for Player box [On List click/drag] check. Will undo Arp changes if Player is off. ");
    undo2->OnClick = [this](TObject *s) { undo2Click(s); };
    undo2->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { undo2MouseDown(s, b, sh, x, y); };
    undo2->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { undo2MouseUp(s, b, sh, x, y); };
    replacebut = place(new TButton(this, "replacebut"), "Replace", 748, 140, 60, 24);
    replacebut->OnClick = [this](TObject *s) { AllChannelsClick(s); };

    // Row 3: recording and play options.
    rec = place(new TCheckBox(this, "rec"), "Rec", 4, 170, 48, 20);
    patloop = place(new TCheckBox(this, "patloop"), "At Lp", 54, 170, 56, 20);
    // Kept hidden and disabled: the players' "Repl Tm/Vc" run its click.
    Analyse = place(new TCheckBox(this, "Analyse"), "Single R/L Clk Edit", 0, 0, 140, 20);
    Analyse->setVisible(false);
    Analyse->setEnabled(false);
    Analyse->setHint("Lets you do single count edits without pausing - right-click selects count.");
    Analyse->OnClick = [this](TObject *) { kbblue::AnalyseClick(*this); };
    // Kept hidden: checked, the "At Lp" range runs on to the loop's end; choosing a section in
    // Player 1 unchecks and disables it.
    toloopnum = place(new TCheckBox(this, "toloopnum"), "", 0, 0, 20, 20);
    toloopnum->setVisible(false);
    toloopnum->setHint("Option that moves loop selected( or current loop) + following loops. Applys to any Keybd change.");
    keepshow = place(new TCheckBox(this, "keepshow"), "Combn", 112, 170, 64, 20);
    sustain = place(new TCheckBox(this, "sustain"), "Sustain", 178, 170, 68, 20);
    keepbend = place(new TCheckBox(this, "keepbend"), "KeepPB", 248, 170, 68, 20);
    keepbend->OnClick = [this](TObject *s) { keepbendClick(s); };
    PitchBend = place(new TCheckBox(this, "PitchBend"), "Pitch Bend", 318, 170, 84, 20);
    xtpb = place(new TCheckBox(this, "xtpb"), "", 404, 170, 20, 20);
    xtpb->setEnabled(false);
    pplayonclick = place(new TCheckBox(this, "pplayonclick"), "On Clk", 428, 170, 64, 20);
    pplayonclick->setHint("Lets you sound notes by clicking them. Enables Add/Rmv. ");
    Store = place(new TCheckBox(this, "Store"), "Add/Rmv", 494, 170, 76, 20);
    mvonpnt = place(new TCheckBox(this, "mvonpnt"), "Mv Vc", 572, 170, 60, 20);
    // Buttons are 24 high and check boxes 20, so a button sits 2 higher to share their centre
    // line: 168 + 12 and 170 + 10 both give 180. flowRow keeps the tops, so the alignment survives
    // a new layout.
    show1 = place(new TButton(this, "show1"), "Show Arp1", 634, 168, 66, 24);

    // Row 4: triggers.
    onptchan = place(new TCheckBox(this, "onptchan"), "Trig", 4, 198, 48, 20);
    acctrig = place(new TCheckBox(this, "acctrig"), "Acc", 54, 198, 48, 20);
    onptLp = place(new TCheckBox(this, "onptLp"), "Lp", 104, 198, 40, 20);
    holdlp = place(new TCheckBox(this, "holdlp"), "Hold", 146, 198, 52, 20);
    fillbut = place(new TButton(this, "fillbut"), "ST", 200, 196, 40, 24);
    playvconly = place(new TCheckBox(this, "playvconly"), "Vc Only", 246, 198, 70, 20);
    playtmonly = place(new TCheckBox(this, "playtmonly"), "Vc(Tm)", 318, 198, 70, 20);
    Show2 = place(new TButton(this, "Show2"), "2", 634, 196, 32, 24);
    show3 = place(new TButton(this, "show3"), "3", 668, 196, 32, 24);
    hintskbd = place(new TButton(this, "hintskbd"), "Hints Off", 392, 196, 70, 24);
    allBut = place(new TButton(this, "allBut"), "All", 466, 196, 40, 24);
    Refresh = place(new TButton(this, "Refresh"), "Refresh", 510, 196, 60, 24);
    // Refresh is listed in its row in layoutRows, but a hidden control takes no room there. If it
    // is ever shown, layoutRows has to run again to make a place for it.
    Refresh->setVisible(false);
    Refresh->setEnabled(false);

    // The skin may have changed since: captions get their room again whenever the view shows.
    OnShow = [this](TObject *) { layoutRows(); };

    pposPopup = new TPopupMenu(this, "pposPopup");
    TMenuItem *root = pposPopup->Items();
    // Hangs each new entry under the given parent and returns it, so that Variance1 and
    // VarianceModulate1 can serve as parents of their own submenus.
    auto item = [](TMenuItem *parent, const char *name, const char *caption) {
        auto *it = new TMenuItem(parent, name);
        it->setCaption(caption);
        parent->Add(it);
        return it;
    };
    posCopy = item(root, "posCopy", "Copy");
    posCopy->OnClick = [this](TObject *s) { posCopyClick(s); };
    pospaste = item(root, "pospaste", "Paste");
    pospaste->OnClick = [this](TObject *s) { pospasteClick(s); };
    ScaleList1 = item(root, "ScaleList1", "Scale List");
    Extensions1 = item(root, "Extensions1", "Extensions");
    ExtensionsModulate1 = item(root, "ExtensionsModulate1", "Extensions Modulate");
    Variance1 = item(root, "Variance1", "Variance");
    N11 = item(Variance1, "N11", "1");
    N21 = item(Variance1, "N21", "2");
    N31 = item(Variance1, "N31", "3");
    VarianceModulate1 = item(root, "VarianceModulate1", "Variance Modulate");
    N12 = item(VarianceModulate1, "N12", "1");
    N22 = item(VarianceModulate1, "N22", "2");
    N32 = item(VarianceModulate1, "N32", "3");
    StoreOnPointChan = item(root, "StoreOnPointChan", "Store On Point>Trig");
    StoretoChannelPlaying1 = item(root, "StoretoChannelPlaying1", "Replace Chan Selected");
    StoretoChannelPlaying1->OnClick = [this](TObject *s) { AllChannelsClick(s); };
}

// Puts the working state back to its start values by plain assignment, so it does not rely on the
// initialisers in the class and can follow earlier use. Order matters in the trigger part, where
// whole records are reset before single fields get other values.
void TPianoGraph::FormCreate()
{
    // program-wide
    std::srand(1);
    // drawing and chord
    pmr2set = 0;
    offplay = true;
    setnamev = true;
    spinused = numssetbool = showchanv = keepplay = false;
    numsset.clear();
    allnumsset.clear();
    // Both ends count, so allnumsset starts with the 71 notes from 30 to 100, while numsset starts
    // empty.
    for (int n = 30; n <= 100; ++n)
        allnumsset.add(n);
    mixbset = pchansused = 0;
    pchansusedv = false;
    // History positions count from 1, so position and length both start at 1 and not 0, with slot
    // 1 holding an empty chord.
    hisi = 1;
    sthisi = 1;
    hislist.fill(0);
    hisready = true;
    moct = moctac = mocttr = moctlp = 0;
    tmonlyset.reset();
    tm5onlyset.reset();
    tmonlyset2.reset();
    tm5onlyset2.reset();
    // keyboard channel
    pianochan = 4;
    pianochantmp = 4;
    // Bit n stands for channel n, with no shift down by one: channel 4 gives 16, and channel 16
    // gives 65536, which would not fit a 16-bit set. The bit has to match pianochan, as it does in
    // KbdChanSpinChange.
    pbendchans = chanset32{1} << 4;
    pbrange = bending = false;
    lastnnum = 0;
    pkeepposition->setChecked(true);
    keydis = 180;
    pdir = 1;
    lastneckpos = 180;
    // Together with lastneckpos this opens the key window from 180 to 360, exactly one keydis
    // wide, so the three values have to be changed together.
    neckpos = 360;
    woct = 0;
    kbfbon = false;
    withcnt = 1;
    mvinc = 0;
    withvar = 50;
    withvar2 = 100;
    cntrptvar = 25;
    cntrpt2var = 125;
    // trigger settings
    for (kbtrig::TrigFields *t : {&trT, &trA, &trL, &trL2})
        *t = kbtrig::TrigFields{};
    // The names used from here on, such as onpt and trigchans, are references into the four
    // records just reset. Assigning a record keeps those references valid but overwrites all its
    // fields, so that reset must stay ahead of every line that sets one of them.
    for (auto *p : {&onpt, &onptacc, &onptloop, &onptloop2, &onpthold, &onptacchold, &onptloophold})
        p->fill(kbtrig::EMPTY);
    holdchnlp2 = 0;
    trigslowsetarp.clear();
    replfortrig.clear();
    resetcnt = 0;
    playonpt = true;
    distonpt.fill(1);
    accdistonpt.fill(1);
    for (auto *p : {&distar, &distar3, &ptdistar, &ptdistar2, &accdistar, &ptaccdistar, &ptaccdistar2})
        for (int i = 1; i <= 5; ++i)
            (*p)[i] = static_cast<uint8_t>(i);
    // The ten entries run through 1 to 5 twice: i = 5 gives 5, i = 6 starts again at 1 and i = 10
    // gives 5.
    for (auto *p : {&distar2, &accdistar2})
        for (int i = 1; i <= 10; ++i)
            (*p)[i] = static_cast<uint8_t>((i - 1) % 5 + 1);
    // The Acc trigger keeps its walk note per channel in this table, so all 16 channels start from
    // the same note, 20.
    chnopt.fill(20);
    lstchnopt = 1;
    lastchnopti = 0;
    trigchans = acctrigchans = ALLBUT10;
    // These start on the same channel as pianochan. Later KbdChanSpinChange moves each one along,
    // but only while its trigger is checked and not on Hold.
    holdchn = accholdchn = holdchnlp = 4;
    lasttrigchan = 1;
    xt = lnxt = 0.59;
    accconst = accconstlp = 4.0;
    accint = accintlp = 0;
    trigslow = trigslowlp = trigslowacc = trigslowarp = 1;
    trigslowrem = trigslowremlp = trigslowremacc = trigslowremarp = trigslowt = trigslowacct = 0;
    tslowadd = tslowaccadd = 1;
    tstmp = 1;
    tsremtmp = 0;
    repttrigvar = 1;
    repttrigconst = lprepttrigconst = qrepttrigconst = -1;
    remain = remain2 = remain3 = 0;
    mr2setcnt = 1;
    ct = -1;
    p1 = p2 = p3 = p4 = p5 = true;
    nmset.clear();
    nmsetlp.clear();
    trigchano = accchano = true;
    accnegflag = true;
    sametime = true;
    mbelow = true;
    playtmonlyflg = playvconlyflg = true;
    // The address of a reference member is that of the field it refers to, so inverttrig or
    // holdonptlp is cleared inside its trigger record. A new flag that has to be false after every
    // FormCreate belongs in this list, since its initialiser in the class acts only at
    // construction.
    for (bool *f : {&invertlp, &inverttrig, &invertacc, &holdtrigarp, &distron, &accdistron,
                    &useaccdistr, &accuseaccdistr, &distrmid, &distrchans, &qonpointing,
                    &onpointing, &onpointinglp, &trigonly, &trigsectionset, &qtrigsectionset,
                    &mutetrig, &stoptrig, &mutelpf, &kplpf, &onpnt2, &repttrig, &holdacc,
                    &holdaccf, &holdonptchan, &holdonptlp, &markedpattern, &markedpatternlp,
                    &trigaccf, &gotrigaccf, &trigaccflp, &gotrigaccflp, &trigchange, &filled,
                    &falled, &counterpnt, &chanonlyplus, &accchanonlyplus, &onpntck, &accoffs,
                    &syncnotes, &skipreset, &shiftdn, &calcnearest, &Arra, &repfrommenu,
                    &addnearest, &copundoacc, &mutemain, &SelectMute, &midmute, &listmove,
                    &lstdn, &nochange, &keepvp1, &displayundo, &midiinq, &strtmidiinq,
                    &usevolsetting, &MouseD, &MouseD2})
        *f = false;
    // on-point editing
    rtclk = lftclk = recurse = arrow = moveplayed = ReplaceTing = false;
    chanoptcnt = movecnt = lastmovex = 0;
    // The old undo copies are freed before the pointers take new lists; the other way round they
    // would leak.
    freelist(mfcopst);
    freelist(mfcop2st);
    mfcopst = newlist();
    mfcop2st = newlist();
    // mfcopst has just been replaced, so the list its earlier content came from no longer applies.
    mfcopstfrom = nullptr;
    keyplayingchecked = false;
    poncnote = numglob = 0;
    xtmp = 0;
    // The cursor starts on the Main list, in line with the Main radio that buildControls checks.
    xmmf1c = mainst;
}

// ------------------------------------------------------------------ small commands

void TPianoGraph::showchansClick(TObject *)
{
    // Only checking a box clears the other one. If clearing it raises its click in turn, that
    // handler finds its box unchecked and stops, so the two cannot call each other endlessly, and
    // both may be off.
    if (showchans->Checked())
        showchans10->setChecked(false);
}

void TPianoGraph::showchans10Click(TObject *)
{
    if (showchans10->Checked())
        showchans->setChecked(false);
}

void TPianoGraph::menuButMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    // The item's state is worked out at each opening of the menu, so it need not be updated when
    // storeplay or repeatbool changes.
    StoretoChannelPlaying1->setEnabled(storeplay || midiplayer->repeatbool);
    // Popup takes screen coordinates, so the window's own position is added: with the window at
    // 100, 200 the menu opens at 150, 350.
    pposPopup->Popup(Left() + 50, Top() + 150);
}

void TPianoGraph::KbdChanSpinChange(TObject *)
{
    const int value = KbdChanSpin->Value();
    // Leaves before anything is released, so a value such as 0 or 17 changes neither the sounding
    // notes nor the channel in use.
    if (value < 1 || value > 16)
        return;  // a half-typed channel
    // What the keyboard sounds on its old channel ends through the records that struck it: the
    // pointers' notes there and every chord note.
    pointernotes.endwhere([old = int(pianochan)](int c, int) { return c == old; });
    // Both releases must come before pianochan is assigned, because the pointer filter takes the
    // old channel from it. Without an argument endchord covers every channel, since a chord may
    // have been spread over several.
    endchord();
    pianochan = static_cast<uint8_t>(value);
    if (onptLp->Checked() && !holdonptlp) {
        // When miplyr is checked and midiinchans already contains the new channel, the Lp trigger
        // keeps the channel it had. holdchnlp2 is copied from holdchnlp in either case, so both Lp
        // voices leave this block on one channel.
        if (!(midiplayer->miplyr->Checked() && chanHas(midiplayer->midiinchans, pianochan)))
            holdchnlp = pianochan;
        holdchnlp2 = holdchnlp;
    }
    // Acc follows the keyboard only while it is checked, off Hold and with accdistron false. Trig
    // below obeys the same rule with its own flags; otherwise the earlier channel stays.
    if (acctrig->Checked() && !holdacc && !accdistron)
        accholdchn = pianochan;
    if (onptchan->Checked() && !holdonptchan && !distron)
        holdchn = pianochan;
    // The new channel replaces the whole set and is not added to it: moving from 4 to 6 turns 16
    // into 64. While "Mv Vc" is checked the set is left as it was.
    if (!mvonpnt->Checked())
        pbendchans = chanset32{1} << pianochan;
    if (Form1->Keyboard1->Checked())
        Generate->outputchan = pianochan;
    if (midiplayer->lpKbChan)
        midiplayer->Lp2chan = pianochan;
    if (!midiplayer->sectionacc->Checked() && !midiplayer->gswgb13)
        midiplayer->mainlpchn = pianochan;
    if (!kblink::genPlayKp())
        midiplayer->ch = pianochan;
    // Takes the focus away from the spin edit, so that later keystrokes no longer change the
    // channel.
    Button1->SetFocus();
    // The sweep comes last: notes held in the records have by then ended through them, with their
    // recording rows, and the plain note-offs only catch what no record holds.
    newmidioutreset();
}

// ------------------------------------------------------------------ shared steps

midifpointer TPianoGraph::chosenlist() const
{
    // The radios are read anew on every call, so a run of appends and the closing after it reach
    // the same list only if the choice does not change in between. Acc2 is the fallback and is not
    // tested for.
    if (setmain->Checked())
        return mainst;
    if (setacc->Checked())
        return midiplayer->mfsustst;
    return midiplayer->ntrlst;
}

bool TPianoGraph::appendchosen(const midiftype &node)
{
    midifpointer head = chosenlist();
    if (!head)
        return false;
    // The list's end node takes the new values and a fresh end node follows, so a list never
    // carries an empty node in its middle.
    xmmf1c = appendnode(head, node);
    // After an append to A, B, end the list reads A, B, new node, end: xmmf1c is the new node and
    // xmmf1n the fresh end. If appendnode gives null, both become null.
    xmmf1n = xmmf1c ? xmmf1c->link : nullptr;
    return true;
}

void TPianoGraph::closechosen()
{
    // The time lies 5000 past the loop, so a mainloop of 1920 gives 6920. Each append leaves a
    // fresh end node and the loop length can change, so this has to run after the last append and
    // after any change of mainloop.
    closelist(chosenlist(), mainloop + 5000);
}
