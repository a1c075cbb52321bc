/*
 * Builds Player 1's window and gives the player its starting state. The constructor calls
 * buildControls, which makes the controls at fixed places, connects their handlers, lets the other
 * units add theirs and finally shifts the lower rows down. FormCreate then needs those controls:
 * it sets the start values, makes the empty note lists and points the Main list at slot 1's list.
 * That shared list is why both FormCreate and the destructor clear the Main pointers before
 * freeing. The clock is created stopped and is started through resumeClock.
 */
#include "player/PlayerUnit.h"
#include "player/PlayerChanNote.h"
#include "player/PlayerLinkControls.h"
#include "player/ChanMerge.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include "mainwindow/MainInputs.h"
#include "player/PlayerOptions.h"
#include "shared/NoteList.h"

FormSlot<Tmidiplayer> midiplayer;

namespace {
// Makes a 46 x 22 spin edit at l, t inside parent, with range lo..hi and start value v. Callers
// connect OnChange after this returns, so setting the start value runs no change handler; a field
// that must match it needs its own assignment in FormCreate.
TSpinEdit *spin(TControl *parent, const char *name, int l, int t, int lo, int hi, int v)
{
    auto *s = new TSpinEdit(parent, name);
    s->setBounds(l, t, 46, 22);
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(v);
    return s;
}

// The place l, t is relative to parent, and controls later put into the group are placed relative
// to the group, so they move along when the group moves.
TGroupBox *group(TControl *parent, const char *name, const std::string &caption, int l, int t,
                 int w, int h)
{
    return place(new TGroupBox(parent, name), caption, l, t, w, h);
}

// The section group's rows: section labels, the section row, the slice row (lengths, snap and
// walk arrows), the step row, the "Lp" row, and last the Kb Trig/Kb Acc repeat row. The slice row
// and the repeat row show together while slicing runs with the on-point links on, so they cannot
// share a row.
constexpr int sectionGroupTop = 28;
constexpr int repeatRowTop = 176;
// The repeat row starts at 176 and its spins are 22 high, so they end at 198 and a height of 202
// leaves 4 pixels under them.
constexpr int sectionGroupHeight = repeatRowTop + 26;
// The other groups were laid out under a section group of this height; what stands under it
// moves down by the rows added since.
constexpr int sectionGroupPlannedBottom = sectionGroupTop + 176;

// Moves what stands below the section group down by the group's extra height. With top 28 and
// height 202 the group ends at 230 against a planned 204, so grow is 26 and the group at 210 goes
// to 236. Nothing records that the shift was done: a second call would measure the same 26 and
// move everything again, so it must run once.
void makeroomundersections(Tmidiplayer &m)
{
    const int grow = m.GroupBox8->Top() + m.GroupBox8->Height() - sectionGroupPlannedBottom;
    if (grow <= 0)
        return;
    // Visits the window's direct children; controls inside a group follow their parent. A control
    // that starts above the planned bottom stays put even if it reaches past it, which is why the
    // three neighbouring groups are stretched separately below.
    for (TControl *c : m.Controls())
        if (c != m.GroupBox8 && c->Top() >= sectionGroupPlannedBottom)
            c->setTop(c->Top() + grow);
    // The groups beside the section group reach down to the rows that moved.
    for (TGroupBox *g : {m.GroupBox2, m.GroupBox3, m.sGroupBox2})
        g->setHeight(g->Height() + grow);
    // The window grows by the same amount, 590 to 616 in the example, or the lowest row would be
    // cut off by the shift.
    m.setClientHeight(m.ClientHeight() + grow);
}
}  // namespace

Tmidiplayer::Tmidiplayer()
{
    setName("midiplayer");
    // The caption holds the path of the song last opened or saved as into this player.
    setCaption("");
    buildControls();
}

Tmidiplayer::~Tmidiplayer()
{
    // Runs while the lists still exist, before any of them is freed below; FormCreate keeps the
    // same order.
    resetslots();
    // The lists made at start; slot 1's list may be the Main list, which nobody else frees.
    for (midifpointer *l : {&gmmf1st, &ntrlst, &stnmf1st, &mfsustst, &mfsust2st, &mfcopst,
                            &mfcop2st, &accmfcop2st, &smfcopst, &smfcop2st, &stmfcop2st,
                            &mfclipst, &mf12st}) {
        // Once FormCreate has run, mainst and mf12st are the same pointer, so the list is freed
        // once, through mf12st, and both Main pointers are cleared first so that neither is left
        // on freed nodes. The list pointer itself is nulled after the free.
        if (mainst == *l)
            mainst = mainc = nullptr;
        freelist(*l);
        *l = nullptr;
    }
}

// Order matters here: a group must exist before the controls placed in it, and the build and wire
// calls at the end work on controls made earlier. A new control belongs before those calls if it
// is to get their handlers.
void Tmidiplayer::buildControls()
{
    setClientWidth(901);
    setClientHeight(590);  // room for the store rows, the edit strip and the song buttons under them
    setBorderStyle(bsSingle);
    setColor(cl3DLight);
    Font().setName("MS Sans Serif");
    Font().setHeight(-11);
    // The key code here, and the handled flag of the wheel handlers below, are passed on by
    // reference, so what the handler writes goes back to the caller.
    OnKeyDown = [this](TObject *s, uint16_t &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, char &k) { undoButKeyPress(s, k); };
    OnKeyUp = [this](TObject *s, uint16_t &k, TShiftState sh) { undoButKeyUp(s, k, sh); };
    OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
    OnResize = [](TObject *) {};  // the controls keep their places
    OnCanResize = [this](TObject *s, int &w, int &h, bool &resize) { FormCanResize(s, w, h, resize); };
    OnClose = [this](TObject *s) { FormClose(s); };
    // Created stopped, so that no tick reaches Timer1Timer before FormCreate has made the lists.
    // FormCreate copies the interval from the timer into interv, so a change of the 22 here
    // carries over by itself.
    Timer1 = new TPlayerClock(this, "Timer1");
    Timer1->setInterval(22);
    Timer1->setEnabled(false);
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
    Openmiditext.defaultExt = "txt";
    Openmiditext.filter = "midi text file (*.txt);|*.txt;";

    Label17 = place(new TLabel(this, "Label17"), "Player 1", 8, 4, 60, 16);
    Store1 = place(new TButton(this, "Store1"), "1", 72, 2, 30, 20);
    playstored1 = place(new TButton(this, "playstored1"), ">", 104, 2, 26, 20);

    // Sections / Slicer / Repeater
    GroupBox8 = group(this, "GroupBox8", "Sections / Slicer / Repeater", 8, sectionGroupTop, 440,
                      sectionGroupHeight);
    // Labels are numbered from 1 and stand in two rows of 16. Label 16 has row 0 and column 15, so
    // it lands at 355, 20; label 17 has row 1 and column 0, so it lands at 10, 38.
    for (int i = 1; i <= 32; ++i) {
        const int row = (i - 1) / 16, col = (i - 1) % 16;
        llabs[i] = place(new TLabel(GroupBox8, "L" + std::to_string(i)), std::to_string(i),
                         10 + col * 23, 20 + row * 18, 21, 16);
    }
    // The range 1..32 matches the 32 section labels made above; raising it would name sections
    // that have no label.
    samSpin = spin(GroupBox8, "samSpin", 10, 62, 1, 32, 4);
    atloopSpin = spin(GroupBox8, "atloopSpin", 62, 62, 0, 4, 0);
    StayAtLp = place(new TCheckBox(GroupBox8, "StayAtLp"), "Stay At/Slice", 114, 62, 100, 20);
    snaplab = place(new TLabel(GroupBox8, "snaplab"), "Snap Off", 220, 64, 60, 16);
    snaplab->setVisible(false);
    upp = place(new TLabel(GroupBox8, "upp"), "--->", 284, 64, 30, 16);
    dnn = place(new TLabel(GroupBox8, "dnn"), "<---", 316, 64, 30, 16);
    swch = place(new TLabel(GroupBox8, "swch"), "<--->", 348, 64, 36, 16);
    zz = place(new TLabel(GroupBox8, "zz"), "<Z>", 388, 64, 30, 16);
    for (TLabel *l : {upp, dnn, swch, zz})
        l->setVisible(false);
    // The position in both tables is the length code that stayln holds per section, 0 for a whole
    // up to 5 for three quarters. Reordering the entries would change what a stored code means.
    static const char *lengthNames[6] = {"one", "onehalf", "one3rd", "one4th", "two3rd", "three4th"};
    static const char *lengthCaps[6] = {"1", "1/2", "1/3", "1/4", "2/3", "3/4"};
    for (int i = 0; i <= 5; ++i) {
        lengths[i] = place(new TLabel(GroupBox8, lengthNames[i]), lengthCaps[i], 10 + i * 34, 90, 30, 16);
        lengths[i]->setVisible(false);
    }
    // Connected to mouse-up because that event passes the button on; a click event does not tell
    // which button was used.
    pressoff = place(new TButton(GroupBox8, "pressoff"), "UP", 10, 116, 40, 24);
    pressoff->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        pressoffMouseUp(s, b, sh, x, y);
    };
    Label1 = place(new TLabel(GroupBox8, "Label1"), "Step Pause", 56, 120, 80, 16);
    slow = place(new TLabel(GroupBox8, "slow"), "Slow", 150, 120, 34, 16);
    slowfast = new TUpDown(GroupBox8, "slowfast");
    slowfast->setBounds(186, 114, 18, 28);
    slowfast->setMin(-1000);
    slowfast->setMax(1000);
    // Asked before the position moves. The direction tells which arrow was pressed, and allow is a
    // reference through which the handler can refuse the step.
    slowfast->OnChangingEx = [this](TObject *s, bool &allow, int v, TUpDownDirection d) {
        slowfastChangingEx(s, allow, v, d);
    };
    slowfast->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        slowfastMouseUp(s, b, sh, x, y);
    };
    fast = place(new TLabel(GroupBox8, "fast"), "Fast", 208, 120, 34, 16);
    fast->setEnabled(false);
    // "===>", "<===>", "<===" between "Fast" and the step label.
    static const int mmcrepLeft[4] = {0, 244, 284, 332}, mmcrepWidth[4] = {0, 38, 46, 38};
    // mmcrep is counted from 1, so entry 0 of the two tables is filler. The captions start empty,
    // and the widths keep the labels apart: the first ends at 282 and the second starts at 284.
    for (int i = 1; i <= 3; ++i)
        mmcrep[i] = place(new TLabel(GroupBox8, "mmcrep" + std::to_string(i)), "", mmcrepLeft[i], 120,
                          mmcrepWidth[i], 16);
    Showloop = place(new TCheckBox(GroupBox8, "Showloop"), "Lp", 10, 148, 44, 20);
    Showloop->setVisible(false);
    reptrigspin = spin(GroupBox8, "reptrigspin", 272, repeatRowTop, 1, 10, 1);
    repaccspin = spin(GroupBox8, "repaccspin", 366, repeatRowTop, 1, 10, 1);
    reptrigspin->setWidth(40);
    repaccspin->setWidth(40);
    reptrigspin->setVisible(false);
    repaccspin->setVisible(false);

    // Tempo
    GroupBox11 = group(this, "GroupBox11", "Tempo", 456, 28, 200, 64);
    timeintspin = spin(GroupBox11, "timeintspin", 10, 24, 0, 92, 55);
    timeintspin->setHint("Use when not receiving a Midi In Clock.");
    timeintspin->OnChange = [this](TObject *s) { timeintSpinChange(s); };
    tmpospin = spin(GroupBox11, "tmpospin", 100, 24, -20, 20, 0);
    tmpospin->setHint("Use ti fine tune Tempo selector.");
    tmpospin->OnChange = [this](TObject *s) { TmpoSpinChange(s); };

    // Acc and Acc2
    GroupBox7 = group(this, "GroupBox7", " Acc  Store / Play ", 664, 28, 229, 64);
    Sync = place(new TButton(GroupBox7, "Sync"), "Sync", 10, 24, 50, 24);
    Sync->OnClick = [this](TObject *s) { SyncClick(s); };
    sLabel1 = place(new TLabel(GroupBox7, "sLabel1"), "Counter Off", 70, 28, 80, 16);
    labfast = place(new TLabel(GroupBox7, "labfast"), "Fast", 170, 28, 40, 16);
    labfast->setEnabled(false);
    sGroupBox3 = group(this, "sGroupBox3", "Acc2", 664, 96, 229, 46);
    sLabel6 = place(new TLabel(sGroupBox3, "sLabel6"), "S      F", 10, 22, 60, 16);
    sLabel6->setEnabled(false);
    buildAccControls();

    // Dice and rests
    GroupBox2 = group(this, "GroupBox2", "Main Dice Time", 456, 98, 100, 106);
    taddspin = spin(GroupBox2, "taddspin", 8, 22, 1, 50, 1);
    taddspin->setHint("Plays only every 3rd,4th,5th... count given number selected.");
    taddspin->OnChange = [this](TObject *s) { taddspinChange(s); };
    addmodspin = spin(GroupBox2, "addmodspin", 8, 48, 1, 24, 1);
    addmodspin->setHint("Modifies dice results.");
    addmodspin->setVisible(false);
    tvlab = place(new TLabel(GroupBox2, "tvlab"), "0", 60, 26, 30, 16);
    miditimevar = new TUpDown(GroupBox2, "miditimevar");
    miditimevar->setBounds(60, 48, 18, 28);
    mlabfast = place(new TLabel(GroupBox2, "mlabfast"), "Fast", 8, 80, 40, 16);
    mlabfast->setEnabled(false);
    GroupBox3 = group(this, "GroupBox3", "Acc Dice Time", 560, 98, 98, 106);
    addmodspin2 = spin(GroupBox3, "addmodspin2", 8, 48, 1, 24, 1);
    addmodspin2->setVisible(false);
    tmlab2 = place(new TLabel(GroupBox3, "tmlab2"), "", 60, 26, 30, 16);
    miditimevar2 = new TUpDown(GroupBox3, "miditimevar2");
    miditimevar2->setBounds(60, 48, 18, 28);
    sGroupBox2 = group(this, "sGroupBox2", "Pulse", 664, 146, 229, 62);
    ChanRepeat = place(new TCheckBox(sGroupBox2, "ChanRepeat"), "Chan Pulse", 6, 16, 96, 20);
    chanrepeat2 = place(new TCheckBox(sGroupBox2, "chanrepeat2"), "Acc Pulse", 112, 16, 84, 20);

    GroupBox4 = group(this, "GroupBox4", "Main Rests", 8, 210, 110, 52);
    jazzspin = spin(GroupBox4, "jazzspin", 10, 22, 1, 50, 1);
    jazzspin->setHint("Places a rest after counts given number selected for main stored notes.");
    // The number can be changed with the arrows but not typed in.
    jazzspin->setEditorEnabled(false);
    GroupBox12 = group(this, "GroupBox12", "Acc Rests", 124, 210, 110, 52);
    jazzspin2 = spin(GroupBox12, "jazzspin2", 10, 22, 1, 50, 1);
    GroupBox1 = group(this, "GroupBox1", " Channel Note ", 240, 210, 208, 52);
    DurSpin = spin(GroupBox1, "DurSpin", 10, 22, 1, 50, 4);

    GroupBox6 = group(this, "GroupBox6", "Select / Mute / Move Channel", 456, 210, 437, 80);
    static const char *clabNames[12] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "C8", "C9", "", "C11", "C12"};
    for (int i = 1; i <= 12; ++i) {
        // No label is made here for channel 10, so clabs[10] must not be used on the strength of
        // this loop. The positions still count it: channel 9 stands at 186 and channel 11 at 230,
        // leaving a gap of one label.
        if (i == 10)
            continue;
        clabs[i] = place(new TLabel(GroupBox6, clabNames[i - 1]), std::to_string(i), 10 + (i - 1) * 22, 20, 20, 16);
    }
    thrubut = place(new TLabel(GroupBox6, "thrubut"), "thru", 280, 20, 40, 16);
    andbut = place(new TLabel(GroupBox6, "andbut"), "and", 324, 20, 30, 16);
    // The value 0 stands for all channels, as piangraph reads it; 1..16 pick a single one.
    playchanspin = spin(GroupBox6, "playchanspin", 370, 18, 0, 16, 0);
    Silence = place(new TCheckBox(GroupBox6, "Silence"), "Mute ", 10, 48, 60, 20);
    mutechan2 = place(new TCheckBox(GroupBox6, "mutechan2"), "Ch/Range Only", 76, 48, 110, 20);
    allvcchan = place(new TCheckBox(GroupBox6, "allvcchan"), "All+Chan Vc", 192, 48, 100, 20);

    GroupBox5 = group(this, "GroupBox5", "Replace Channel Harmony ", 8, 268, 220, 52);
    listspin = place(new TCheckBox(GroupBox5, "listspin"), "List/Transpose", 10, 22, 120, 20);
    listspin->OnClick = [this](TObject *s) { listspinClick(s); };
    sGroupBox1 = group(this, "sGroupBox1", "Filters", 234, 268, 214, 52);
    trigonly2 = place(new TCheckBox(sGroupBox1, "trigonly2"), "Kb Trig Only", 10, 22, 110, 20);
    GroupBox9 = group(this, "GroupBox9", "Time Shift ", 456, 296, 220, 52);
    GroupBox10 = group(this, "GroupBox10", "Sequence", 682, 296, 211, 52);
    fltr = place(new TButton(GroupBox10, "fltr"), "\\", 10, 20, 24, 22);

    // MIDI input
    miacc = place(new TCheckBox(this, "miacc"), "Midi In Trig", 8, 330, 110, 20);
    miacc->setHint("Select Mix midi-in channel. Given selector, trigger KB Trig Off-Beat from Midi-In. "
                   "Right-click to trigger On-Beat (No selector). 'Reset Midi In' if needed.");
    miacc->OnClick = [this](TObject *s) { miaccClick(s); };
    // A right or middle press raises no click event, so those buttons are served through mouse-up.
    // A left release arrives here as well, after which the handler has to go by the button it is
    // given.
    miacc->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        miaccMouseUp(s, b, sh, x, y);
    };
    miSpin2 = spin(this, "miSpin2", 120, 328, 1, 99, 10);
    miSpin2->setVisible(false);
    miSpin2->setHint("Increases off-beat distance from Midi-In notes, Use Reset Midi-In if needed.");
    miSpin2->OnChange = [this](TObject *s) { miSpin2Change(s); };
    miplyr = place(new TCheckBox(this, "miplyr"), "Midi In Plyr", 172, 330, 110, 20);
    miplyr->setHint("Select Mix midi-in channel. Default triggers Player at input notes only. "
                    "Right-click to use selector to vary amount of triggering between input notes - "
                    "middle click includes triggering at notes. Use with Slow/Fast or Stretch.");
    miplyr->OnClick = [this](TObject *s) { miplyrClick(s); };
    miplyr->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        miplyrMouseUp(s, b, sh, x, y);
    };
    mispin = spin(this, "mispin", 284, 328, 1, 99, 10);
    mispin->setVisible(false);
    mispin->setHint("Increases off-beat distance from Midi-In notes, Use Reset Midi-In if needed.");
    mispin->OnChange = [this](TObject *s) { mispinChange(s); };
    mispin3 = spin(this, "mispin3", 334, 328, 1, 40, 8);
    mispin3->setVisible(false);
    mispin3->OnChange = [this](TObject *s) { mispin3Change(s); };
    storemidiin = place(new TCheckBox(this, "storemidiin"), "Midi In", 8, 358, 80, 20);
    storemidiin->setEnabled(false);
    storemidiin->setHint("Check before clicking a [store] button to store Midi-In. Set Midi-in on main "
                         "menu first. Right-click to trigger KB's 'Trig'.");
    storemidiin->OnClick = [this](TObject *s) { storemidiinClick(s); };
    resetmi = place(new TButton(this, "resetmi"), "Reset Midi In", 94, 356, 100, 24);
    resetmi->setHint("Fixes Midi In Clock if becoming slow or unstable.");
    resetmi->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        resetmiMouseDown(s, b, sh, x, y);
    };
    midioffbut = place(new TButton(this, "midioffbut"), "Midi Off", 200, 356, 80, 24);
    midioffbut->setHint("Silences any missed note-off events.");
    midioffbut->OnClick = [this](TObject *s) { midioffbutClick(s); };
    // The button test keeps a left click from running midioffbutClick twice, since OnClick has
    // already served it. The right button raises no click and gets the same action here.
    midioffbut->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight)
            midioffbutClick(s);
    };

    keyplaying = place(new TCheckBox(this, "keyplaying"), "Keybd", 456, 356, 70, 20);
    fretplaying = place(new TCheckBox(this, "fretplaying"), "Fretbd", 530, 356, 70, 20);
    RepClick = place(new TCheckBox(this, "RepClick"), "On List click/drag", 604, 356, 150, 20);

    // The items are owned by the window and appear in the menu because the loop below adds them;
    // the order in that loop is the order shown.
    counterPop = new TPopupMenu(this, "counterPop");
    PauseRepeat1 = new TMenuItem(this, "PauseRepeat1");
    PauseRepeat1->setCaption("Main Repeat Count");
    kpandacc = new TMenuItem(this, "kpandacc");
    kpandacc->setCaption("____Add Acc R. C.");
    kpandacc->setEnabled(false);
    rtrn = new TMenuItem(this, "rtrn");
    rtrn->setCaption(".....Return Control To Main");
    rtrn->setVisible(false);
    trigtrig = new TMenuItem(this, "trigtrig");
    trigtrig->setCaption("On-Point Trig=/#");
    xtrigacc = new TMenuItem(this, "xtrigacc");
    xtrigacc->setCaption("On-Point Acc=/#");
    for (TMenuItem *m : {PauseRepeat1, kpandacc, rtrn, trigtrig, xtrigacc})
        counterPop->Items()->Add(m);
    buildSlotControls();
    editcontrols();
    replacegroup = new TReplaceGroup(this);
    buildTransportControls();
    buildSongButtons();
    buildSectionControls();
    rcunit(*this).rcbuildcontrols();
    playeroptions::build(*this);
    onpointlinks::build(*this);
    harmopts::build(*this);
    optionctl::build(*this);
    playerchans::build(*this);
    // Must follow the building calls, because it hands the window's key handlers to the buttons,
    // boxes and spins that exist by then.
    playerkeys::wire(*this);
    channote::wire(*this);
    // Stays last: a control added after it at a planned position would not be moved and could end
    // up under the shifted rows.
    makeroomundersections(*this);
}

// Needs the controls from buildControls. It can be run again, since old lists are freed before new
// ones are made. The assignment below goes through the base class, so it resets just the inherited
// fields to their declared defaults, such as numinlooplp to 2; the player's own fields are set one
// by one after it.
void Tmidiplayer::FormCreate()
{
    // The section, trigger and display state starts afresh.
    static_cast<PlayerSectionFields &>(*this) = PlayerSectionFields{};
    // 1. Start values.
    mainsftim = accsftim = acc2sftim = arpseqtim2 = 1;
    mtimercntrep = mtimercntaccrep = arpcntrep = 1;
    mainsfv = mainsfvtmp = accsfv = acc2sfv = 2;
    splr = splrarp = 2;
    trigslowplr = trigone = qtrigone = trigonelp = trigonegg = acctrigonegg = 1;
    divsn = sngdivsn = 192;
    fvar = sngfvar = 24;
    bpm = sngbpm = 4;
    // Half of the 24 given to fvar above; change the two together.
    fvardiv2 = 12;
    numinloop = 33;
    loopnums.fill(1);
    // Overrides the 1 that the fill gave this entry. It is the same 132 that mainloop gets below,
    // where slot 1's list becomes the Main list, so the two should stay equal.
    loopnums[1] = 132;
    tadd = tadd2 = 1;
    mp = srpt2num = tspin = en = ngp = ngp2 = sectadd = sectadd2 = secdancetmp = secdancetmp2 = 1;
    lastl = lastl7 = 1;
    repeat1dub2 = 1;
    repeatpat = repeatpatdub = repeatpatdub2 = 2;
    repeatv = repeatvdub = repeatv2 = repeatvcr = 2;
    repeatar.fill(2);
    repeatardub.fill(2);
    repeatardub2.fill(2);
    rcunit(*this).reset();
    timesftV2.fill(1);
    repeatvar.fill(1);
    qrepeatvar.fill(1);
    durlast = durv2 = durv3 = 4;
    gdurv3 = 4;
    volvar = volvarlp = volvartrig = volsetting = vollast = 80;
    velocityfade = 100;
    highnset = 87;
    xxt = accxxt = 0.59;
    exc = accexc = 2.7;
    arpfreq = tarpfreq = 3;
    swngmod = 3;
    ch = 4;
    vo = 124;
    chnmidiin = 20;
    // The same 10 that mispin and miSpin2 start with; their change handlers did not run for that
    // value.
    mispinvar = mispinvar2 = 10;
    lastch = 1;
    lastch2 = 5;
    lastch3 = 8;
    Lp2chan = 4;
    ArpFormchn = 1;
    ArpF3chn = 2;
    ArpF2chn = 3;
    storebox1 = storebox2 = storebox3 = storebox12 = storebox22 = storebox32 = -2;
    snapupdnv = -10;
    currentsect = -1;
    pos3 = -100;
    lasttSpin = 55;
    interv = static_cast<int16_t>(Timer1->Interval());
    // Has to be set before step 8, which paints the labels with it.
    labcolor = clSilver;
    chanset = ALLBUT10;
    chansused = 126;
    allmain = allmain2 = allacc = 62;
    linkms.fill(true);
    storesaved = true;
    seqbutt = Store1;
    // Evenly spaced by 20: entry 1 is 59, entry 2 is 79 and entry 16 is 359.
    for (int i = 1; i <= 16; ++i)
        leftar1[i] = static_cast<int16_t>(59 + 20 * (i - 1));
    mainrep = upv = togdice = uselesacc = uselesacc2 = sectionntrlonunison = followmtvar = true;
    midiinon = mcrepup = mcrepupdn = play10 = wwbool = ww1bool = downrepdn = firstmv = true;
    nfirstmv = pushpl2stoped = chnlength = allchn = chglb = onarpall = accpunch = true;
    repeatbool = storeflag = seqplay = false;
    repeatforsection = repeatforacc = repeatforacc2 = false;
    miditimevarpos = miditimevarpos2 = 0;
    buttnon = 0;
    timerinc = 0;
    arpseqtim = 0;
    // 2. The Acc counter runs from the start.
    sLabel1->setCaption("Counter On");
    resetslots();
    // 3. The lists: each starts empty; slot 1's list is the Main list.
    for (midifpointer *l : {&gmmf1st, &ntrlst, &stnmf1st, &mfsustst, &mfsust2st, &mfcopst,
                            &mfcop2st, &accmfcop2st, &smfcopst, &smfcop2st, &stmfcop2st,
                            &mfclipst, &mf12st}) {
        // On a repeated run mainst may still be the old list of slot 1. It is dropped before that
        // list is freed and set again to the new one after the loop.
        if (mainst == *l)
            mainst = mainc = nullptr;
        freelist(*l);
        *l = newlist();
    }
    // The working pointers go back to the heads of the new lists; left alone on a repeated run,
    // they would point into lists just freed.
    gmmf1c = gmmf1st;
    mfsustc = mfsustst;
    mfclipc = mfclipst;
    mf12c = mf12st;
    // An alias, not a copy: a change made through mainst is a change to slot 1's list.
    mainst = mainc = mf12st;
    mainloop = 132;
    storeplay = playpause = p2active = p2play = selfilter = false;
    cop2taken = false;
    editstopped = -1;
    inscale = 0;
    // 4. The channel-range mode shown by font style.
    thrubut->setCaption("THRU");
    thrubut->Font().setStyle(TFontStyles{fsBold});
    andbut->setCaption("and");
    andbut->Font().setStyle(TFontStyles{fsItalic});
    // 5. Note letters by pitch class (D = 1): '2'..';' then '0', '1'.
    for (int i = 1; i <= 10; ++i)
        nar[i] = static_cast<char>('2' + i - 1);
    // The characters rise by one per semitone from '0' at C. With D as class 1, C is class 11 and
    // C sharp class 12, so these two wrap round to '0' and '1', while class 10, B, gets ';'.
    nar[11] = '0';
    nar[12] = '1';
    // 6. The harmony selector starts in list mode.
    listspin->setChecked(true);
    // 7. Tags and help contexts of the section labels.
    lasTsButton = playstored1;
    // The first 16 labels get their section number as tag; labels 17..32 are given none here.
    for (int i = 1; i <= 16; ++i)
        llabs[i]->setTag(i);
    // Packs the label's place into one number: label 17 at 10, 38 gives 10038. Dividing by 1000
    // gives the left and the remainder the top, as long as the top stays below 1000. The place is
    // relative to the section group.
    for (int i = 1; i <= 32; ++i)
        llabshelp[i] = llabs[i]->Left() * 1000 + llabs[i]->Top();
    // 8. Label colours.
    for (int i = 1; i <= 3; ++i)
        mmcrep[i]->Font().setColor(labcolor);
    for (int i = 0; i <= 5; ++i)
        lengths[i]->Font().setColor(labcolor);
    for (int i = 1; i <= 32; ++i)
        llabs[i]->Font().setColor(labcolor);
    // 9. Offset arrows at 0.
    miditimevar->setPosition(0);
    miditimevar2->setPosition(0);
    // tmlab2 was made with an empty caption, unlike tvlab, which already reads 0.
    tmlab2->setCaption("0");
    atloopSpin->SetFocus();
}

// Starts the clock unless Defain is checked on Form1. In that case it leaves the timer as it is
// and does not stop a running one.
void Tmidiplayer::resumeClock()
{
    if (!Form1->Defain->Checked())
        Timer1->setEnabled(true);
}



