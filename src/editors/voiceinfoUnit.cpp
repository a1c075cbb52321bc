/*
 * Drives the Mix window: rows of sixteen channel labels for Main, Acc, Acc2 and Midi In, with
 * buttons that reset, mute, transform and delete channels. A click or drag changes the label's
 * colour in the model m, then the matching channel sets, ends notes sounding on a channel turned
 * off, and calls paint to copy m to the labels. The colour must be set before the switch routines
 * run, because colourloop reads it back. A right click selects a channel for the next move or
 * pitch, time or velocity step. A move keeps the old labels so that an undo can restore them.
 */
#include "editors/voiceinfoUnit.h"

#include "arps/Arp.h"
#include "controls/HeldKeys.h"
#include "editors/AccArrows.h"
#include "editors/LoopNotes.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Help.h"
#include "mainwindow/MainInputs.h"
#include "midi/PartNotes.h"
#include "midi/layout.h"
#include "player/ChanMerge.h"
#include "player/ClockHold.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player/ListEdits.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QMetaObject>
#include <QWidget>

#include <string>

FormSlot<Tvoiceinfo> voiceinfo;

using mix::Colour;
using mix::RowId;
using mix::bit;

namespace {
// Index 0 is empty so that a channel number indexes the table directly. The words become control
// names, with "2" added for the Acc row and "3" for Acc2, as in "one2" and "one3"; a changed
// spelling renames the control.
const char *mainnames[17] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                             "ten", "eleven", "twelve", "thirteen", "fourteen", "fithteen", "sixteen"};

// The state of a channel is shown as the colour of its label's chip, with the number in a
// colour that reads on it, so every skin shows the rows alike.
TColor chipof(Colour c) { return c == Colour::yellow ? clYellow : c == Colour::blue ? clBlue : clGray; }
TColor textof(Colour c) { return c == Colour::yellow ? clBlack : clWhite; }

// The active player's channel fields.
struct PlayerSets {
    // The references write straight through to the player's own fields, while acclist and accloop
    // are copies taken when the struct was made.
    chanset32 &chanset, &chansused, &chansused2, &chans2used, &chans2used2;
    int16_t &chanplay;
    bool &play10;
    midifpointer acclist;
    int32_t accloop;
};
// The choice of player is made once per call. A struct kept across a change of p2active would
// still write to the earlier player, so the methods here fetch a new one each time they run.
PlayerSets activeplayer()
{
    if (p2active) {
        Tzmidiplayer *z = zmidiplayer;
        return {z->chanset, z->chansused, z->chansused2, z->chans2used, z->chans2used2, z->chanplay,
                z->play10, z->mfsustst, int32_t(z->loopnums[17])};
    }
    Tmidiplayer *p = midiplayer;
    return {p->chanset, p->chansused, p->chansused2, p->chans2used, p->chans2used2, p->chanplay,
            p->play10, p->mfsustst, p->accLoopLength()};
}

// The list edits' note-off (its velocity goes with the record's release).
void noteoff(int note, int, int chan) { loopnotes::release(note, chan); }

// The end of a loop note a muted channel will not release, written to a take.
void endlistnote(const midiftype &n)
{
    // The off row is written only when release answers true, so a take gets no off for a note that
    // was not ended here.
    if (loopnotes::release(n.midinum, n.midichan))
        recordrow(0, n.midinote, n.midioct, n.midinum, false, n.midichan);
}

// The bits are independent, so styles combine: bold with underline gives both fsBold and
// fsUnderline, and 0 gives a plain font.
TFontStyles styles(uint8_t s)
{
    TFontStyles f;
    if (s & mix::bold)
        f.add(fsBold);
    if (s & mix::italic)
        f.add(fsItalic);
    if (s & mix::underline)
        f.add(fsUnderline);
    return f;
}
}  // namespace

Tvoiceinfo::Tvoiceinfo()
{
    setCaption("Mix");
    buildControls();
}

Array1<TLabel *, 16> &Tvoiceinfo::labels(RowId r)
{
    switch (r) {
    case mix::mainrow: return main;
    case mix::accrow: return acc;
    case mix::acc2row: return acc2;
    default: return mi;
    }
}

// Controls are made first and most handlers are attached after them, so a handler that reads
// another control finds it built. The closing paint call gives the labels their colours from the
// model.
void Tvoiceinfo::buildControls()
{
    setClientWidth(588);
    setClientHeight(292);
    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseDown = [this](TObject *, TMouseButton b, TShiftState, int, int) { FormMouseDown(b); };
    OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { FormMouseUp(b); };
    // frst tells FormMouseWheel that the pointer is over the window; while it is set, wheel steps
    // that do not follow the keyboard take their pitches from the list again.
    OnMouseEnter = [this](TObject *) { frst = true; };
    OnMouseLeave = [this](TObject *) { frst = false; };
    OnMouseWheelDown = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(true, s); h = true; };
    OnMouseWheelUp = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(false, s); h = true; };
    setKeyPreview(true);
    OnKeyPress = [this](TObject *, char &k) { FormKeyPress(k); };
    OnKeyUp = [this](TObject *, uint16_t &k, TShiftState) { FormKeyUp(k); };

    voicelab = new TLabel(this, "voicelab");
    voicelab->setCaption("Click or Right-Drag Channels - Yellow(on), Blue(off), Grey(not used or reset)");
    voicelab->setBounds(8, 6, 500, 16);
    Label3 = new TLabel(this, "Label3");
    Label3->setCaption("Right click select/Left click move(reassign) Chan");
    Label3->setBounds(8, 24, 320, 16);

    struct RowDef {
        RowId id;
        const char *title, *titlename;
        int top;
    };
    // The top values place the rows and also tell them apart during a drag, where labelMouseMove
    // compares a label's top with the last one it changed.
    const RowDef rows[4] = {{mix::mainrow, "Main", "Label1", 48},
                            {mix::accrow, "Acc ", "Label2", 72},
                            {mix::acc2row, "Acc2", "acc2lab", 96},
                            {mix::mirow, "Midi In Channel Select", "sLabel5", 124}};
    for (const RowDef &d : rows) {
        auto *title = new TLabel(this, d.titlename);
        title->setCaption(d.title);
        if (d.id == mix::mirow) {
            title->setBounds(8, d.top + 20, 170, 16);
            title->setHint("Select channels being received.   Ensures no midi feedback.");
            sLabel5 = title;
        } else {
            title->setBounds(8, d.top + 2, 44, 16);
            const int row = int(d.id);
            title->OnMouseUp = [this, row](TObject *, TMouseButton, TShiftState, int, int) { rowtitleMouseUp(row); };
            (d.id == mix::mainrow ? Label1 : d.id == mix::accrow ? Label2 : acc2lab) = title;
        }
        for (int c = 1; c <= 16; ++c) {
            std::string name;
            switch (d.id) {
            case mix::mainrow: name = mainnames[c]; break;
            case mix::accrow: name = std::string(mainnames[c]) + "2"; break;
            case mix::acc2row: name = std::string(mainnames[c]) + "3"; break;
            default: name = "mi" + std::to_string(c);
            }
            auto *l = new TLabel(this, name);
            l->setAutoSize(false);
            l->setAlignment(taCenter);
            l->setLayout(tlCenter);
            l->setCaption(std::to_string(c));
            l->setTag(c);
            // Labels stand 30 pixels apart and are 27 wide: channel 1 covers 56 to 82, channel 2
            // starts at 86, and the gap of 3 belongs to no label.
            l->setBounds(56 + 30 * (c - 1), d.top, 27, 20);
            // The handlers outlive this loop and the rows array, so they capture a copy of the row
            // id and not the reference d.
            const RowId r = d.id;
            l->OnClick = [this, r, c](TObject *) {
                if (r == mix::mainrow)
                    mainClick(c);
                else if (r == mix::accrow)
                    accClick(c);
                else if (r == mix::acc2row)
                    acc2Click(c);
                else
                    miClick(c);
            };
            // Midi In labels get no mouse-down or mouse-up handler: that row cannot be selected
            // for a move, and it changes by click or by a drag that passes over it.
            if (r != mix::mirow)
                l->OnMouseDown = [this, r, c, l](TObject *, TMouseButton b, TShiftState, int, int) { labelMouseDown(r, c, b, l->Top()); };
            l->OnMouseMove = [this, r, l](TObject *, TShiftState, int x, int y) {
                // The pressed label holds the pointer: find the label now under it.
                const int fx = l->Left() + x, fy = l->Top() + y;
                // The position is turned into window coordinates and tested against the labels of
                // all four rows. With channel 3 pressed at left 116 and x at 40, fx is 156, which
                // lies in channel 4 (146 to 172), so that label gets the move.
                for (RowId rr : {mix::mainrow, mix::accrow, mix::acc2row, mix::mirow})
                    for (int k = 1; k <= 16; ++k) {
                        TLabel *o = labels(rr)[k];
                        if (fx >= o->Left() && fx < o->Left() + o->Width() && fy >= o->Top() && fy < o->Top() + o->Height())
                            labelMouseMove(rr, k, o->Top());
                    }
                (void)r;
            };
            if (r != mix::mirow)
                l->OnMouseUp = [this, r](TObject *, TMouseButton, TShiftState, int, int) { labelMouseUp(r); };
            labels(r)[c] = l;
        }
    }

    auto box = [this](const char *name, const char *cap, int x, int y, int w) {
        auto *b = new TCheckBox(this, name);
        b->setCaption(cap);
        b->setBounds(x, y, w, 20);
        return b;
    };
    mutev = box("mutev", "Mute Blue Channels", 8, 168, 160);
    mutev->setHint("Mutes any channels in blue. Also affects triggers and store.");
    selchans = box("selchans", "Select Yellow Channels", 170, 168, 166);
    selchans->setHint("Select only yellow channels, also for Acc. Overides Player selector.");
    selchans2 = box("selchans2", "KB Trig Blue Channels", 340, 168, 156);
    selchans2->setHint("Select only blue channels for Main to trigger the 'Trig' feature on keyboard.");
    kbacc = box("kbacc", "KB Acc Blue Channels", 8, 190, 160);
    setdistrib = box("setdistrib", "Set Dsitrib Chan", 170, 190, 126);
    setdistrib->setEnabled(false);
    usekb = box("usekb", "Harmonize Wheel with KB.", 300, 190, 192);
    rec = box("rec", "Rec", 500, 168, 52);
    rec->setHint("Records  mouse wheel changes given range, KB display and setting for Main,/Acc/Acc2. Also records chord "
                 "clicks (repeats per section) given KB or FB selection. Right-click for Undo - uses KB's Undo.");
    // Checked before OnClick is attached below, so mutevClick does not run while the window is
    // still being built. The same holds for the "All" radio.
    mutev->setChecked(true);

    auto radio = [this](const char *name, const char *cap, int x, int w) {
        auto *r = new TRadioButton(this, name);
        r->setCaption(cap);
        r->setBounds(x, 214, w, 20);
        // The shared group name makes All, High, Low and Mid exclude one another.
        r->setGroupName("range");
        return r;
    };
    none = radio("none", "All", 8, 44);
    high = radio("high", "High", 54, 58);
    low = radio("low", "Low", 114, 54);
    low->setHint("Selects a low range for Arps and Player contents to limit changes to.");
    mid = radio("mid", "Mid", 170, 64);
    mid->setHint("Right- click selects high and low notes and excludes middle notes.");
    none->setChecked(true);
    filterlab = new TLabel(this, "filterlab");
    filterlab->setCaption("Range1");
    filterlab->setBounds(238, 216, 52, 16);

    sGroupBox1 = new TGroupBox(this, "sGroupBox1");
    sGroupBox1->setCaption("Right-click chan");
    sGroupBox1->setHint("Adjust pitch or velocity for any channel right-clicked.");
    sGroupBox1->setBounds(296, 210, 196, 46);
    // The lambda returns the up/down and hands its label back through lab. The range of -1000 to
    // 1000 just leaves room to click: the handlers take the direction and ignore the value.
    auto updown = [this](const char *name, const char *lname, const char *cap, int x, TLabel *&lab) {
        lab = new TLabel(sGroupBox1, lname);
        lab->setCaption(cap);
        lab->setBounds(x, 20, 34, 16);
        auto *u = new TUpDown(sGroupBox1, name);
        u->setMin(-1000);
        u->setMax(1000);
        u->setBounds(x + 36, 14, 18, 26);
        return u;
    };
    VcUpDn = updown("VcUpDn", "sLabel1", "Vc", 8, sLabel1);
    VcUpDn->setHint("Moves harmony of channel right-clicked within overall scale or keyboard if checked.");
    sLabel1->setHint("Right-click to adjust velocity instead of pitch for the up/down control and the channel right-clicked.");
    TmUpDn = updown("TmUpDn", "sLabel3", "Tm", 68, sLabel3);
    sUpDown1 = updown("sUpDown1", "sLabel4", "Strch", 128, sLabel4);

    auto button = [this](const char *name, const char *cap, int x, int y, int w) {
        auto *b = new TButton(this, name);
        b->setCaption(cap);
        b->setBounds(x, y, w, 24);
        return b;
    };
    voiceinfook = button("voiceinfook", "Reset/Mute/Pause", 8, 262, 124);
    voiceinfook->setHint("Middle held down pauses. Left-click resets. Right-click to mute all. - right-drag over individual channels to unmute.");
    reset2 = button("reset2", "Reset/Mute/Pause", 136, 262, 124);
    reset3 = button("reset3", "Reset/Mute/Pause", 264, 262, 124);
    for (TButton *b : {reset2, reset3})
        b->setHint("Middle held down pauses. Left-click resets. Right-click to mute all. - drag over individual channels to unmute.");
    midioff = button("midioff", "Midi Off", 500, 262, 80);
    undov1 = button("undov1", "Undo", 500, 232, 80);
    undov1->setHint("Stores play button on click unless change is made to Mix or PR. Undo for move channel (select source before "
                    "move). Middle click stores Arps (Player off). Right-click to undo/redo only selected channels and sections. ");
    dellab = new TLabel(this, "dellab");
    dellab->setCaption("Delete Blue Channels:");
    dellab->setBounds(8, 240, 138, 16);
    maindelete = button("maindelete", "Main", 150, 236, 46);
    maindelete->setHint("Right-click to undo. Also deletes muted notes from using Solo Select on KB or Grid.");
    sButton1 = button("sButton1", "Acc ", 198, 236, 46);
    sButton3 = button("sButton3", "Acc2", 246, 236, 46);
    for (TButton *b : {sButton1, sButton3})
        b->setHint("Right-click to undo.");

    // Handlers
    mutev->OnClick = [this](TObject *s) { mutevClick(s); };
    // These boxes act on mouse-up and not on click, so code that sets them with setChecked, as
    // openfromplayer and FormClose do, changes the tick without running the handler.
    selchans->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { selchansMouseUp(); };
    selchans2->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { selchans2MouseUp(); };
    kbacc->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { kbaccMouseUp(); };
    setdistrib->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { setdistribMouseUp(); };
    none->OnClick = [this](TObject *s) { noneClick(s); };
    low->OnClick = [this](TObject *s) { lowClick(s); };
    mid->OnClick = [this](TObject *s) { midClick(s); };
    high->OnClick = [this](TObject *s) { highClick(s); };
    mid->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { midMouseUp(b); };
    filterlab->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { filterlabMouseUp(); };
    midioff->OnClick = [this](TObject *s) { midioffClick(s); };
    rec->OnClick = [this](TObject *s) { recClick(s); };
    rec->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { recMouseUp(b); };
    undov1->OnClick = [this](TObject *s) { undov1Click(s); };
    undov1->OnMouseDown = [this](TObject *, TMouseButton b, TShiftState, int, int) { undov1MouseDown(b); };
    undov1->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { undov1MouseUp(b); };
    sLabel1->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { sLabel1MouseUp(b); };
    // updNone carries no direction and is dropped; otherwise it would count as a step down.
    VcUpDn->OnChangingEx = [this](TObject *, bool &, int, TUpDownDirection d) { if (d != updNone) VcUpDnChangingEx(d == updUp); };
    TmUpDn->OnChangingEx = [this](TObject *, bool &, int, TUpDownDirection d) { if (d != updNone) TmUpDnChangingEx(d == updUp); };
    sUpDown1->OnChangingEx = [this](TObject *, bool &, int, TUpDownDirection d) { if (d != updNone) StretchCom(d == updUp); };
    // The position in this array is the row number that resetMouseDown uses to pick the part: 0
    // for Main, 1 for Acc, 2 for Acc2.
    const std::array<TButton *, 3> resets{voiceinfook, reset2, reset3};
    for (int row = 0; row < 3; ++row)
        resets[size_t(row)]->OnMouseDown = [this, row](TObject *, TMouseButton b, TShiftState, int, int) { resetMouseDown(row, b); };
    voiceinfook->OnClick = [this](TObject *s) { voiceinfookClick(s); };
    voiceinfook->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { voiceinfookMouseUp(b); };
    reset2->OnClick = [this](TObject *s) { reset2Click(s); };
    reset2->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { reset2MouseUp(b); };
    reset3->OnClick = [this](TObject *s) { reset3Click(s); };
    reset3->OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { reset3MouseUp(b); };
    // The index is cast to a RowId in deleteClick, so the buttons must stay in the order Main,
    // Acc, Acc2.
    const std::array<TButton *, 3> deletes{maindelete, sButton1, sButton3};
    for (int row = 0; row < 3; ++row) {
        deletes[size_t(row)]->OnClick = [this, row](TObject *) { deleteClick(row); };
        deletes[size_t(row)]->OnMouseUp = [this, row](TObject *, TMouseButton b, TShiftState, int, int) { deleteMouseUp(row, b); };
    }
    paint();
}

// Replaces the whole model, so colours, styles, selections and the stored delete set fall back to
// their defaults. vcrt starts true, which makes the Vc arrows step pitch until its label is
// clicked.
void Tvoiceinfo::FormCreate()
{
    f1 = f2 = f3 = chndrag = syncop = selectedkb = false;
    m = mix::Model{};
    vcrt = dleetsust = true;
    fc = clGray;
    oldwidth = 461;
    oldheight = 203;
    paint();
}

// The model holds the state and the labels merely show it. A method that changes a colour or style
// in m has to end in paint or paintlater, or the window keeps the old look.
void Tvoiceinfo::paint()
{
    for (RowId r : {mix::mainrow, mix::accrow, mix::acc2row, mix::mirow})
        for (int c = 1; c <= 16; ++c) {
            TLabel *l = labels(r)[c];
            const Colour col = m.row(r).colour[c];
            l->setColor(chipof(col));
            l->Font().setColor(textof(col));
            l->Font().setStyle(styles(m.row(r).style[c]));
        }
}

// Gathers many changes into one repaint: calls made while one is queued return at once, and the
// queued paint shows whatever the model holds by then.
void Tvoiceinfo::paintlater()
{
    if (paintqueued)
        return;
    paintqueued = true;
    // The queued connection runs the lambda later from the event loop of the widget's thread.
    // paintqueued is cleared before painting, so a change made after that point can queue another
    // paint.
    QMetaObject::invokeMethod(
        widget(),
        [this] {
            paintqueued = false;
            paint();
        },
        Qt::QueuedConnection);
}

// Only the underline bit changes, so bold and italic keep their meaning for the distribution. Rows
// outside 0 to 2 and channels outside 1 to 16 are ignored, and a repaint is asked for only if the
// style really changed.
void Tvoiceinfo::markactive(int row, int chan, bool on)
{
    if (row < 0 || row > 2 || chan < 1 || chan > 16)
        return;
    uint8_t &s = m.row(RowId(row)).style[chan];
    const uint8_t was = s;
    s = uint8_t(on ? (s | mix::underline) : (s & ~mix::underline));
    if (s != was)
        paintlater();
}

// Turns the label yellow and adds the channel to the row's mix set, even if it was blue. For Acc2
// the player's chanset3 gains it as well, as it does when acc2Click turns a label on.
void Tvoiceinfo::markrecorded(int row, int chan)
{
    if (row < 0 || row > 2 || chan < 1 || chan > 16)
        return;
    m.row(RowId(row)).colour[chan] = Colour::yellow;
    if (row == 0)
        mixchns |= bit(chan);
    else if (row == 1)
        mixchns2 |= bit(chan);
    else {
        mixchns3 |= bit(chan);
        midiplayer->chanset3 |= bit(chan);
    }
    paintlater();
}

// Closing takes the window's muting away and gives Player 1 back the channels of its own spins.
// The Acc set returns to all channels but 10.
void Tvoiceinfo::FormClose(TObject *)
{
    Vmute = Vmute2 = false;
    mutev->setChecked(false);
    selchans2->setChecked(false);
    kbacc->setChecked(false);
    PianoGraph->mixbset = 0;
    Tmidiplayer *p = midiplayer;
    p->chans2used = ALLBUT10;
    // Player 1's selection from its two channel spins, as its "THRU"/"and" mode reads them.
    const int a = p->playchanspin->Value();
    const PlayerLinkControls &l = playerlinks(*p);
    if (a == 0) {
        p->chanset = ALLBUT10;
    } else if (playerchans::rangemode(*p)) {
        p->chanset = playerchans::chanrange(a, l.chanspin2 ? l.chanspin2->Value() : a, false);
    } else {
        // The two spin values are added one by one, and a value outside 1 to 16 adds nothing.
        // Spins of 3 and 5 give a set with just those two channels.
        p->chanset = 0;
        for (int c : {int(l.cspin1), int(l.cspin2)})
            if (c >= 1 && c <= 16)
                p->chanset |= bit(c);
    }
    // Channel 10 stays only when the first spin names it: a range from 8 to 12 plays 8, 9, 11 and
    // 12, while a range that starts at 10 keeps it.
    if (a != 10)
        p->chanset &= ~bit(10);
}

// Rebuilds the rows from Player 1's lists and channel sets, then takes over its Silence or
// mutechan2 selection as blue and yellow labels.
void Tvoiceinfo::openfromplayer()
{
    setdistrib->setChecked(false);
    selected = false;
    if (WindowState() == wsMinimized)
        setWindowState(wsNormal);
    // A window already on screen just comes to the front. Its labels are not read again, so the
    // user's switches stay as they are.
    if (Showing()) {
        BringToFront();
        return;
    }
    Show();
    fc = clGray;
    // The two copies of the mix sets below must be made before reset3Click, because that call
    // overwrites mixchns3 with the channels of the stored list.
    Tmidiplayer *p = midiplayer;
    // Opening shows the Acc and Acc2 channels as they sound: a store leaves them off until the
    // user turns them on, and opening the window does not turn them on.
    const chanset32 accon = mixchns2, acc2on = mixchns3;
    // Only a stored Acc2 list has channels to show.
    if (p->ntrlst && p->ntrlst->link)
        reset3Click(nullptr);
    p->chansused = mix::usedchannels(mainst, mainloop, false).chans;
    p->chans2used = mix::usedchannels(p->mfsustst, p->accLoopLength(), false).chans;
    p->chansused2 = p->chansused;
    // Silence wins if both boxes are checked, so at most one of mute and only is true.
    const bool mute = p->Silence->Checked(), only = !mute && p->mutechan2->Checked();
    mix::Row &mainrow = m.row(mix::mainrow);
    // With channels 1, 2 and 3 used and only 2 in chanset, Silence shows 2 blue and the others
    // yellow, while mutechan2 shows 2 yellow and the others blue. With neither box checked the
    // three are yellow.
    for (int c = 1; c <= 16; ++c) {
        const bool used = chanHas(p->chansused, c), inset = chanHas(p->chanset, c);
        mainrow.colour[c] = !used                   ? Colour::gray
                            : mute ? (inset ? Colour::blue : Colour::yellow)
                            : only ? (inset ? Colour::yellow : Colour::blue)
                                   : Colour::yellow;
    }
    Vmute = Vmute2 = false;
    // The Acc row is muted by its set only while "Mute Blue Channels" is checked.
    const bool accgated = mute || only || mutev->Checked();
    mixchns2 = accgated ? p->chans2used & accon : p->chans2used;
    mixchns3 = p->chanset3 & acc2on;
    mix::Row &accrow = m.row(mix::accrow), &acc2row = m.row(mix::acc2row);
    for (int c = 1; c <= 16; ++c) {
        accrow.colour[c] = mix::shown(p->chans2used, mixchns2, c);
        acc2row.colour[c] = mix::shown(p->chanset3, mixchns3, c);
    }
    // The player's box is unchecked once its selection has moved into mixchns, and "Mute Blue
    // Channels" takes over. Under Silence the set named the channels to leave out, hence the
    // complement; under mutechan2 it named those to play.
    if (mute) {
        selchans->setChecked(false);
        mixchns = p->chansused & ~p->chanset;
        p->Silence->setChecked(false);
        mutev->setChecked(true);
    } else if (only) {
        mixchns = p->chanset;
        p->mutechan2->setChecked(false);
        mutev->setChecked(true);
        selchans->setChecked(true);
    } else {
        mixchns = p->chansused;
    }
    paint();
}

// Takes new played sets for Main and Acc, passed through keepswitched with the row as it stands.
// On the Main row a gray label whose channel is now on turns yellow, and blue ones are left alone.
void Tvoiceinfo::takeplayed(chanset32 mainplayed, chanset32 accplayed)
{
    mix::Row &mainrow = m.row(mix::mainrow);
    mixchns = mix::keepswitched(mainrow, mainplayed);
    for (int c = 1; c <= 16; ++c)
        if (chanHas(mixchns, c) && mainrow.colour[c] == Colour::gray)
            mainrow.colour[c] = Colour::yellow;
    // The Acc set may hold channels the list does not use (all but 10): their labels stay gray.
    mixchns2 = mix::keepswitched(m.row(mix::accrow), accplayed);
    paint();
}

void Tvoiceinfo::takeloop(chanset32 on)
{
    showMainOn(on);
    paint();
}

// The row is left with two states: channels in the set are yellow and the others gray. Blue labels
// are lost, so this suits a loop that starts without mutes.
void Tvoiceinfo::showMainOn(chanset32 on)
{
    mixchns = on;
    mix::Row &mainrow = m.row(mix::mainrow);
    for (int c = 1; c <= 16; ++c)
        mainrow.colour[c] = chanHas(on, c) ? Colour::yellow : Colour::gray;
}

// The source label turns gray only when the Main list has no note left on that channel within the
// loop. A blue target stays blue and out of mixchns, so notes moved onto a muted channel do not
// unmute it.
void Tvoiceinfo::channelmoved(int from, int to)
{
    mix::Row &mainrow = m.row(mix::mainrow);
    if (!chanHas(mix::usedchannels(mainst, mainloop, false).chans, from)) {
        mainrow.colour[from] = Colour::gray;
        mixchns &= ~bit(from);
    }
    if (mainrow.colour[to] == Colour::gray) {
        mainrow.colour[to] = Colour::yellow;
        mixchns |= bit(to);
    }
    paint();
}

// ------------------------------------------------------------------ switch routines

void Tvoiceinfo::colourloop()
{
    // Carries the Main row's colours into the sets. Gray labels change nothing, and the two boxes
    // work in opposite senses: with both checked, yellow 1 and blue 2 put 1 into chanset and 2
    // into trigchans and take out 2 and 1.
    PlayerSets A = activeplayer();
    for (int n = 1; n <= 16; ++n) {
        const Colour c = m.row(mix::mainrow).colour[n];
        // Channel 10 is not added here when yellow, because mainClick switches it through play10
        // instead.
        if (c == Colour::yellow && n != 10) {
            if (selchans->Checked())
                A.chanset |= bit(n);
            if (selchans2->Checked())
                PianoGraph->trigchans &= ~bit(n);
        } else if (c == Colour::blue) {
            if (selchans->Checked())
                A.chanset &= ~bit(n);
            if (selchans2->Checked())
                PianoGraph->trigchans |= bit(n);
        }
    }
}

// Brings the sets that depend on chanset up to date, so it has to run after colourloop.
void Tvoiceinfo::afterchange()
{
    PlayerSets A = activeplayer();
    if (!PianoGraph->holdtrigarp)
        midiplayer->tripchanset = midiplayer->chanset;
    // lowest gives 0 for an empty set; chanplay then keeps its last channel, since 0 names none.
    if (const int lo = mix::lowest(A.chanset))
        A.chanplay = int16_t(lo);
    // trigchans follows chanset unless "KB Trig Blue Channels" is checked, in which case
    // colourloop has already filled it from the blue labels.
    if (selchans->Checked() && !selchans2->Checked())
        PianoGraph->trigchans = midiplayer->chanset;
}

bool Tvoiceinfo::distributing() const
{
    // The keyboard window's "Distrib Chan" box may not exist: then nothing distributes.
    const TCheckBox *dist = PianoGraph ? PianoGraph->Dist : nullptr;
    return setdistrib->Checked() && dist && dist->Checked();
}

// The caller has already turned the label yellow. While a distribution is being set, the channel
// goes into the five slots instead and no set is touched.
void Tvoiceinfo::selchnsyellow(int ch)
{
    if (distributing()) {
        distinsert(false, ch);
        return;
    }
    PlayerSets A = activeplayer();
    mix::unmute(mainst, ch);
    if (mutev->Checked())
        midiplayer->Silence->setChecked(false);
    // chanset starts from the used channels, colourloop applies the row to it, and the result goes
    // back into chansused below. The copy back must come after colourloop, or the new switch would
    // be missing; syncop leaves out both copies.
    if (selchans->Checked() && !syncop)
        A.chanset = A.chansused;
    colourloop();
    if (!PianoGraph->holdtrigarp)
        midiplayer->tripchanset = midiplayer->chanset;
    if (selchans->Checked() && !syncop)
        A.chansused = A.chanset;
    if (const int lo = mix::lowest(A.chanset))
        A.chanplay = int16_t(lo);
    if (selchans->Checked() && !selchans2->Checked())
        PianoGraph->trigchans = midiplayer->chanset;
}

// Ends what the keyboard's captured notes sound on one channel, using the trigger and Acc records.
// An off row is written only for a note really released, and only if record is set.
void Tvoiceinfo::endtrignotes(int ch, bool record)
{
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *p = midiplayer;
    kb->nmset.each([&](int note) {
        // The class is looked up with moct taken off again, because nmset holds the notes with the
        // keyboard's shift and the layout table does not.
        if (PartNotes::releaseby({&p->trignotes, &p->accnotes}, note, ch) && record)
            recordrow(0, mix::classof(LayoutForm->plonums, note - kb->moct), 1, note, false, ch);
    });
}

// Ends what a row sounds on one channel. swept means that the caller runs the output sweep
// afterwards, so notes inside its window are left to it; keepswept also keeps those in the row's
// set.
void Tvoiceinfo::releasesounding(RowId row, int ch, bool swept, bool keepswept)
{
    if (ch < 1 || ch > 16)
        return;
    // While Player 2 owns the clock the Main row is its loop, and its own record ends the channel.
    if (row == mix::mainrow && p2active && zmidiplayer)
        zmidiplayer->endnotes([ch](int c, int) { return c == ch; });
    // What the row's loop has struck on the channel and waits to end at its stored note-off.
    Tmidiplayer *p = midiplayer;
    // The set and the record must belong to the same row: the set says which notes are due for an
    // off, and the record does the release.
    noteset &sounding = row == mix::mainrow ? chanon[ch] : row == mix::accrow ? p->accheld.on[ch] : p->acc2held.on[ch];
    PartNotes &record = row == mix::mainrow ? p->mainnotes : row == mix::accrow ? p->accnotes : p->acc2notes;
    // A muted channel's stored note-offs are skipped, so whatever it sounds ends now, through
    // the record of the row's loop (or of the part that struck a note the set also marks); the
    // output sweep ends its window (SweepWindow) through the same records.
    noteset left;
    sounding.each([&](int note) {
        if (swept && SweepWindow::covers(ch, note)) {
            left.add(note);
            return;
        }
        // The row's own record is tried first, and releaseany is asked only if it did not release
        // the note. One off row is written whichever of them answered.
        if (PartNotes::releaseby({&record}, note, ch) || PartNotes::releaseany(note, ch))
            recordrow(0, mix::classof(LayoutForm->plonums, note), 1, note, false, ch);
    });
    // With 60 and 64 sounding and 64 inside the sweep window, 60 has ended above and 64 is in
    // left. keepswept leaves the set as {64}; otherwise it is emptied.
    sounding = keepswept ? left : noteset{};
}

// Goes over the three playing rows and all sixteen channels, ends what lies outside the sweep
// window and keeps the rest marked as sounding.
void Tvoiceinfo::releaseunswept()
{
    for (RowId row : {mix::mainrow, mix::accrow, mix::acc2row})
        for (int ch = 1; ch <= 16; ++ch)
            releasesounding(row, ch, true, true);
}

// Ends the sound first and then changes the sets. The caller must have turned the label blue,
// since colourloop takes the channel out by reading that colour.
void Tvoiceinfo::selchnsblue(int ch)
{
    if (!distributing()) {
        releasesounding(mix::mainrow, ch, true);
        TPianoGraph *kb = PianoGraph;
        // When the keyboard supplies the notes, its captured set is released; otherwise the offs
        // come from the Main list, where endlistnote also writes them to a take.
        if (kb->trigaccf || (kb->Chanopt && kb->Chanopt->Checked())) {
            // The Melodic On-Point items follow the captured notes: their offs are not a take.
            bool melodic = false;
            for (TMenuItem *i : {kb->FollowOnPoint, kb->AccFollowOnPoint, kb->MainandAcc})
                melodic = melodic || (i && i->Checked());
            endtrignotes(ch, !melodic);
        } else {
            mix::channeloffs(mainst, ch, endlistnote);
        }
        colourloop();
        afterchange();
    } else {
        distremove(false, ch);
    }
    // Runs in both branches. releasesounding was told that a sweep follows and left the covered
    // notes sounding, so this call must not be dropped.
    PianoGraph->newmidioutreset();
}

void Tvoiceinfo::accgroove(int offch)
{
    // Only while Player 1's stored loop plays: the Grid keeps an undo copy before the time sets
    // are refilled, and a channel turned blue is ended (the channel itself, not the keyboard's).
    if (!pianoroll->accgroove->Checked() || p2active || !storeplay)
        return;
    // The copy has to come before accgrooveClick, so that Undo returns to the state before the
    // refill.
    pianoroll->Cop2chan();
    pianoroll->accgrooveClick(nullptr);
    // The default of 0 means that no channel was turned off. These releases are not written to a
    // take.
    if (offch > 0)
        mix::channeloffs(midiplayer->mfsustst, offch, [](const midiftype &n) { loopnotes::release(n.midinum, n.midichan); });
}

void Tvoiceinfo::selchnsyellow2(int ch)
{
    if (distributing()) {
        distinsert(true, ch);
        return;
    }
    PlayerSets A = activeplayer();
    mix::unmute(midiplayer->mfsustst, ch);
    // "KB Acc Blue Channels" turns the set round: chans2used then holds the blue channels, so
    // turning one yellow removes it. Without the box yellow adds it.
    if (kbacc->Checked())
        A.chans2used &= ~bit(ch);
    else
        A.chans2used |= bit(ch);
    accgroove();
    if (selchans->Checked() || kbacc->Checked())
        PianoGraph->acctrigchans = midiplayer->chans2used;
}

// The counterpart of selchnsyellow2: sound ends first, then the set changes, then accgroove
// refills its times from the changed set.
void Tvoiceinfo::selchnsblue2(int ch)
{
    if (!distributing()) {
        releasesounding(mix::accrow, ch, true);
        PlayerSets A = activeplayer();
        // Notes captured by the keyboard are released and recorded. Without them just Player 2's
        // Acc list needs extra offs, because Player 1's were ended by releasesounding.
        if (PianoGraph->trigaccf) {
            endtrignotes(ch, true);
        } else if (p2active) {
            mix::channeloffs(zmidiplayer->mfsustst, ch, [](const midiftype &n) { loopnotes::release(n.midinum, n.midichan); });
        }
        if (kbacc->Checked())
            A.chans2used |= bit(ch);
        else
            A.chans2used &= ~bit(ch);
        accgroove(ch);
        if (selchans->Checked() || kbacc->Checked())
            PianoGraph->acctrigchans = midiplayer->chans2used;
    } else {
        distremove(true, ch);
    }
    PianoGraph->newmidioutreset();
}

// Puts a channel into the five distribution slots of Main or Acc and copies the new list to the
// arrays that the keyboard and player read. The copies have to agree, since distremove and
// setdistribMouseUp start from them.
void Tvoiceinfo::distinsert(bool accrow, int ch)
{
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *p = midiplayer;
    Array1<uint8_t, 5> list;
    for (int k = 1; k <= 5; ++k)
        list[k] = accrow ? kb->accdistar2[k] : kb->distar2[k];
    // The work is done on a local list, and the return value is checked below as a channel that
    // may have lost its slot.
    const int d = mix::distinsert(list, ch);
    for (int k = 1; k <= 5; ++k) {
        (accrow ? kb->accdistar2[k] : kb->distar2[k]) = list[k];
        (accrow ? kb->ptaccdistar2[k] : kb->ptdistar2[k]) = list[k];
        (accrow ? kb->ptaccdistar[k] : kb->ptdistar[k]) = list[k];
    }
    (accrow ? p->allacc2 : p->allmain2) = mix::distset(list);
    // A channel pushed out of the list gets bold, the style of a label outside the distribution.
    // The test against the new list keeps a channel that still holds another slot in italic.
    if (d >= 1 && d <= 16 && !chanHas(mix::distset(list), d)) {
        uint8_t &s = m.row(accrow ? mix::accrow : mix::mainrow).style[d];
        s = mix::bold;
    }
    const std::string cap = kb->Dist ? kb->Dist->Caption() : std::string();
    if (cap == (accrow ? "Distrib Acc" : "Distrib Chan")) {
        (accrow ? p->allacc : p->allmain) |= bit(ch);
        // Each keyboard array takes the new list unless its hold flag is set, so a held part goes
        // on with the slots it had. The last two also need their own box checked.
        for (int k = 1; k <= 5; ++k) {
            if (!kb->holdtrigarp)
                kb->distar3[k] = list[k];
            if (!kb->holdonptchan && kb->onptchan->Checked())
                kb->distar[k] = list[k];
            if (!kb->holdacc && kb->acctrig->Checked())
                kb->accdistar[k] = list[k];
        }
    }
    if (!accrow && kblink::genPlayBend())
        kb->pbendchans = genlink::selectAll() ? p->allmain : mix::distset(list);
}

void Tvoiceinfo::distremove(bool accrow, int ch)
{
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *p = midiplayer;
    Array1<uint8_t, 5> list, prev;
    // prev must be read before the loop below writes the new list over the same pt arrays.
    for (int k = 1; k <= 5; ++k) {
        list[k] = accrow ? kb->accdistar2[k] : kb->distar2[k];
        prev[k] = accrow ? kb->ptaccdistar2[k] : kb->ptdistar2[k];
    }
    mix::distremove(list, prev, ch);
    for (int k = 1; k <= 5; ++k) {
        (accrow ? kb->accdistar2[k] : kb->distar2[k]) = list[k];
        (accrow ? kb->ptaccdistar2[k] : kb->ptdistar2[k]) = list[k];
        (accrow ? kb->ptaccdistar[k] : kb->ptdistar[k]) = list[k];
    }
    (accrow ? p->allacc2 : p->allmain2) = mix::distset(list);
    const std::string cap = kb->Dist ? kb->Dist->Caption() : std::string();
    // The wider set loses the channel only if the box's caption names this row, the same test
    // under which distinsert added it. allmain2 and allacc2 follow the slots in either case.
    if (cap == (accrow ? "Distrib Acc" : "Distrib Chan")) {
        (accrow ? p->allacc : p->allmain) &= ~bit(ch);
        for (int k = 1; k <= 5; ++k) {
            if (!kb->holdtrigarp)
                kb->distar3[k] = list[k];
            if (!kb->holdonptchan && kb->onptchan->Checked())
                kb->distar[k] = list[k];
            if (!kb->holdacc && kb->acctrig->Checked())
                kb->accdistar[k] = list[k];
        }
    }
}

// ------------------------------------------------------------------ row labels

void Tvoiceinfo::assemblycell(int c, const char *text)
{
    // The Session window shows a switch only while muting is on and the window is visible, and a
    // missing window is allowed.
    if (!mutev->Checked() || !SessionForm || !SessionForm->Showing())
        return;
    SessionForm->setplayingcell(c, text);
}

// One click has three meanings, tested in this order: it changes the distribution while that box
// is checked, moves a selected channel here, or else switches the channel on or off.
void Tvoiceinfo::mainClick(int c)
{
    uint8_t &style = m.row(mix::mainrow).style[c];
    Colour &col = m.row(mix::mainrow).colour[c];
    if (setdistrib->Checked()) {
        // A label counts as distributed when italic is its only style; the click then takes it out
        // and makes it bold. A label in another state is put in and made italic.
        if ((style & (mix::bold | mix::italic | mix::underline)) == mix::italic) {
            selchnsblue(c);
            style = mix::bold;
        } else {
            selchnsyellow(c);
            style = mix::italic;
        }
    } else if (m.selected) {
        mvchan(m.oneselected, c);
    } else {
        const Colour was = col;
        const bool toyellow = was != Colour::yellow;
        // Gray and blue both turn yellow, and yellow turns blue, so a click cannot bring gray
        // back. The colour is written before selchnsyellow or selchnsblue, which read it through
        // colourloop.
        col = toyellow ? Colour::yellow : Colour::blue;
        if (toyellow) {
            mixchns |= bit(c);
        } else {
            mixchns &= ~bit(c);
            Vmute = true;
        }
        // Channel 10 is kept out of the chanset logic and switched by play10. No sweep follows
        // here, so its sounding notes are released in full with swept false.
        if (c == 10) {
            if (selchans->Checked())
                activeplayer().play10 = toyellow;
            if (!toyellow)
                releasesounding(mix::mainrow, 10, false);
        } else if (toyellow) {
            selchnsyellow(c);
        } else {
            selchnsblue(c);
        }
        // The Session cell is left alone when a gray label turns yellow. From blue it gets "ON",
        // and from yellow "OFF".
        if (was == Colour::blue || !toyellow)
            assemblycell(c, toyellow ? "ON" : "OFF");
    }
    paint();
}

void Tvoiceinfo::accClick(int c)
{
    uint8_t &style = m.row(mix::accrow).style[c];
    Colour &col = m.row(mix::accrow).colour[c];
    if (setdistrib->Checked()) {
        if ((style & (mix::bold | mix::italic | mix::underline)) == mix::italic) {
            selchnsblue2(c);
            style = mix::bold;
        } else {
            selchnsyellow2(c);
            style = mix::italic;
        }
    } else if (m.selected2) {
        mvchan2(m.oneselected2, c);
    } else {
        // The switch works as in the Main row, but channel 10 gets no separate path here.
        const Colour was = col;
        if (was != Colour::yellow) {
            col = Colour::yellow;
            mixchns2 |= bit(c);
            selchnsyellow2(c);
        } else {
            col = Colour::blue;
            mixchns2 &= ~bit(c);
            Vmute2 = true;
            selchnsblue2(c);
        }
        // pchansused is refreshed after selchnsyellow2 or selchnsblue2 has changed the Acc set,
        // and only for a label that was not gray.
        if (was != Colour::gray)
            PianoGraph->pchansused = midiplayer->chans2used;
    }
    paint();
}

void Tvoiceinfo::acc2Click(int c)
{
    // The channel is remembered because this method does not touch mixchns3: labelMouseUp sets or
    // clears that bit from the label's colour.
    m.accs = int16_t(c);
    if (m.selected3) {
        mvchan3(m.oneselected3, c);
    } else {
        Colour &col = m.row(mix::acc2row).colour[c];
        if (col != Colour::yellow) {
            col = Colour::yellow;
            midiplayer->chanset3 |= bit(c);
        } else {
            col = Colour::blue;
            midiplayer->chanset3 &= ~bit(c);
            releasesounding(mix::acc2row, c, true);
            PianoGraph->newmidioutreset();
        }
    }
    paint();
}

// This row knows just gray and yellow. miset and midiinchans change together, and the row is
// locked while Defain is unchecked.
void Tvoiceinfo::miClick(int c)
{
    if (!Form1->Defain->Checked())
        return;
    Colour &col = m.row(mix::mirow).colour[c];
    Tmidiplayer *p = midiplayer;
    if (col == Colour::gray) {
        col = Colour::yellow;
        p->miset |= bit(c);
        p->midiinchans |= bit(c);
    } else {
        col = Colour::gray;
        p->miset &= ~bit(c);
        p->midiinchans &= ~bit(c);
    }
    paint();
}

void Tvoiceinfo::labelMouseDown(RowId r, int c, TMouseButton Button, int)
{
    m.lastag = int16_t(c);
    // A right-drag cannot start on Main "9"; Acc "3" starts one with the middle button too.
    if (Button == mbRight) {
        m.select(r, c);
        if (r == mix::mainrow && c == 9)
            m.Mousedn = false;
    } else if (Button == mbMiddle && r == mix::accrow && c == 3) {
        m.Mousedn = true;
    }
}

void Tvoiceinfo::labelMouseMove(RowId r, int c, int top)
{
    // A label changes once while the pointer stays on it. The top is compared as well as the
    // channel: going from Main 3 to Acc 3 keeps c at 3, but the top goes from 48 to 72, so Acc 3
    // changes too.
    if (!m.Mousedn || (c == m.lastag && top == m.lastop))
        return;
    m.lastag = int16_t(c);
    m.lastop = int16_t(top);
    Colour &col = m.row(r).colour[c];
    Tmidiplayer *p = midiplayer;
    if (r == mix::mirow) {
        if (!Form1->Defain->Checked())
            return;
        if (col == Colour::gray) {
            col = Colour::yellow;
            p->miset |= bit(c);
            p->midiinchans |= bit(c);
        } else {
            col = Colour::gray;
            p->miset &= ~bit(c);
            p->midiinchans &= ~bit(c);
        }
        paint();
        return;
    }
    // A gray label is skipped, so sweeping along a row cannot turn on channels that are not in
    // use.
    if (col == Colour::gray)
        return;
    const bool toyellow = col == Colour::blue;
    col = toyellow ? Colour::yellow : Colour::blue;
    auto flip = [toyellow, c](chanset32 &s) { s = toyellow ? (s | bit(c)) : (s & ~bit(c)); };
    if (r == mix::mainrow) {
        flip(mixchns);
        // The mix set follows the drag in every case, but the player's set changes only while
        // "Select Yellow Channels" is checked. The same rule holds for the two rows below.
        if (selchans->Checked()) {
            flip(p->chanset);
            // With "KB Trig Blue Channels" checked, trigchans takes the opposite of the colour:
            // blue sets the bit and yellow clears it. Otherwise it is a copy of chanset.
            if (selchans2->Checked())
                PianoGraph->trigchans = toyellow ? (PianoGraph->trigchans & ~bit(c)) : (PianoGraph->trigchans | bit(c));
            else
                PianoGraph->trigchans = p->chanset;
        }
    } else if (r == mix::accrow) {
        flip(mixchns2);
        if (selchans->Checked()) {
            flip(p->chans2used);
            PianoGraph->acctrigchans = p->chans2used;
        }
    } else {
        flip(mixchns3);
        if (selchans->Checked())
            flip(p->chanset3);
    }
    // A channel dragged off skips its stored note-offs like one clicked off, and no sweep
    // follows a drag: every note the row sounds on it ends here.
    if (!toyellow && !distributing())
        releasesounding(r, c, false);
    paint();
}

// Ends the drag, then settles mixchns3 for the Acc2 label clicked last. Reading the colour makes
// this safe to repeat: a second release gives the same bit.
void Tvoiceinfo::labelMouseUp(RowId r)
{
    m.lastag = 0;
    m.Mousedn = false;
    if (r == mix::accrow)
        return;
    const int a = m.accs;
    if (a >= 1 && a <= 16) {
        if (m.row(mix::acc2row).colour[a] == Colour::yellow)
            mixchns3 |= bit(a);
        else
            mixchns3 &= ~bit(a);
    }
}

void Tvoiceinfo::FormMouseDown(TMouseButton Button)
{
    if (Button != mbLeft)
        m.Mousedn = true;
}

// A drag may have changed the channel sets, so the keyboard's trigger sets are copied again,
// except where a blue-channel box or a hold flag keeps them separate.
void Tvoiceinfo::FormMouseUp(TMouseButton)
{
    m.lastag = 0;
    chndrag = false;
    m.Mousedn = false;
    TPianoGraph *kb = PianoGraph;
    if (!selchans2->Checked() && !kb->holdonptchan)
        kb->trigchans = midiplayer->chanset;
    if (!kbacc->Checked() && !kb->holdacc)
        kb->acctrigchans = midiplayer->chans2used;
}

// ------------------------------------------------------------------ moves and transforms

std::array<chanset32 *, 3> Tvoiceinfo::movesets(RowId r)
{
    // The pointers stay good after A is gone, because the address of a reference member is that of
    // the player's field. The list must name the sets that mvchan, mvchan2 and mvchan3 change, or
    // an undo would leave one behind.
    PlayerSets A = activeplayer();
    if (r == mix::mainrow)
        return {&mixchns, &A.chanset, &A.chansused2};
    if (r == mix::accrow)
        return {&mixchns2, &A.chans2used, nullptr};
    return {&midiplayer->chanset3, nullptr, nullptr};
}

// Stores only the colours and set bits of the two channels in the move. A null entry marks a row
// with fewer sets and is stored as 0.
void Tvoiceinfo::takemove(MoveLabels &into)
{
    const std::array<chanset32 *, 3> sets = movesets(into.row);
    const chanset32 mask = bit(into.chans[0]) | bit(into.chans[1]);
    for (int k = 0; k < 2; ++k)
        into.colour[k] = m.row(into.row).colour[into.chans[k]];
    for (size_t i = 0; i < sets.size(); ++i)
        into.bits[i] = sets[i] ? *sets[i] & mask : 0;
}

// Must run before the move changes any label or set, because it takes their present state. taken
// is compared before and after to learn whether Cop2chan really made a copy.
void Tvoiceinfo::keepmove(RowId r, int source, int target)
{
    const unsigned before = pianoroll->undo.taken;
    pianoroll->Cop2chan();
    // Cleared before the tests, so a move that takes no copy cannot leave an older record to be
    // restored. The tests below match those under which the move methods do nothing.
    moved = MoveLabels{};
    if (pianoroll->undo.taken == before || m.VcUpDnused || m.row(r).colour[source] == Colour::gray ||
        (r == mix::acc2row && p2active))
        return;  // no copy to go back to, or nothing moves
    moved.valid = true;
    moved.row = r;
    moved.chans[0] = source;
    moved.chans[1] = target;
    moved.taken = pianoroll->undo.taken;
    takemove(moved);
}

void Tvoiceinfo::mvchan(int source, int target)
{
    keepmove(mix::mainrow, source, target);
    // Once the pitch or velocity arrows have been used on the selection, VcUpDnused stops the
    // move. A gray source has nothing to move.
    if (!m.VcUpDnused && m.row(mix::mainrow).colour[source] != Colour::gray) {
        mix::movechannel(mainst, source, target, noteoff);
        m.row(mix::mainrow).colour[target] = Colour::yellow;
        m.row(mix::mainrow).colour[source] = Colour::gray;
        chanset32 &cs = p2active ? zmidiplayer->chanset : midiplayer->chanset;
        chanset32 &cu = p2active ? zmidiplayer->chansused2 : midiplayer->chansused2;
        // chanset follows the move only if the yellow labels select the channels; chansused2 and
        // mixchns follow it in any case. Moving 3 to 5 turns {1, 3} into {1, 5}.
        if (selchans->Checked())
            cs = (cs & ~bit(source)) | bit(target);
        cu = (cu & ~bit(source)) | bit(target);
        mixchns = (mixchns & ~bit(source)) | bit(target);
    }
    // The selection ends even if nothing moved, so the next left click switches a channel again.
    m.selected = m.selected2 = m.selected3 = false;
    PianoGraph->newmidioutreset();
    paint();
}

void Tvoiceinfo::mvchan2(int source, int target)
{
    keepmove(mix::accrow, source, target);
    TPianoGraph *kb = PianoGraph;
    if (!m.VcUpDnused && m.row(mix::accrow).colour[source] != Colour::gray) {
        // The target takes over the keyboard option of the source and its place in pchansused.
        // Both calls below may run in one move, and the second then gives the same result.
        auto keyboard = [&] {
            kb->chnopt[target] = kb->chnopt[source];
            kb->pchansused = (kb->pchansused & ~bit(source)) | bit(target);
        };
        if (kb->acctrig->Checked() && kb->trigaccf)
            keyboard();
        PlayerSets A = activeplayer();
        mix::movechannel(A.acclist, source, target, noteoff);
        m.row(mix::accrow).colour[target] = Colour::yellow;
        m.row(mix::accrow).colour[source] = Colour::gray;
        A.chans2used = (A.chans2used & ~bit(source)) | bit(target);
        mixchns2 = (mixchns2 & ~bit(source)) | bit(target);
        if (kb->acctrig->Checked() && !kb->holdonptchan)
            keyboard();
    }
    m.selected = m.selected2 = m.selected3 = false;
    kb->newmidioutreset();
    kb->acctrigchans = midiplayer->chans2used;
    paint();
}

void Tvoiceinfo::mvchan3(int source, int target)
{
    keepmove(mix::acc2row, source, target);
    // Acc2 belongs to Player 1 alone here, so nothing moves while Player 2 is active; the
    // selection is still cleared below.
    if (!p2active && !m.VcUpDnused && m.row(mix::acc2row).colour[source] != Colour::gray) {
        mix::movechannel(midiplayer->ntrlst, source, target, noteoff);
        m.row(mix::acc2row).colour[target] = Colour::yellow;
        m.row(mix::acc2row).colour[source] = Colour::gray;
        midiplayer->chanset3 = (midiplayer->chanset3 & ~bit(source)) | bit(target);
    }
    m.selected = m.selected2 = m.selected3 = false;
    PianoGraph->newmidioutreset();
    paint();
}

void Tvoiceinfo::TmUpDnChangingEx(bool up)
{
    Tmidiplayer *p = midiplayer;
    // hold lives to the end of the method and so covers whichever of the shifts run. The same
    // pattern guards the other list edits.
    ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
    if (m.selected)
        mix::timeshift(mainst, m.oneselected, mainloop, up);
    if (m.selected2)
        mix::timeshift(p->mfsustst, m.oneselected2, p->accLoopLength(), up);
    if (m.selected3)
        mix::timeshift(p->ntrlst, m.oneselected3, acc2loop, up);
}

// Steps the selected channel by pitch or, with vcrt off, by velocity. The first selected row wins
// in the order Main, Acc, Acc2, and without a selection nothing happens.
void Tvoiceinfo::VcUpDnChangingEx(bool up)
{
    Tmidiplayer *p = midiplayer;
    midifpointer list = nullptr;
    int ch = 0;
    if (m.selected) {
        list = mainst;
        ch = m.oneselected;
    } else if (m.selected2) {
        list = p->mfsustst;
        ch = m.oneselected2;
    } else if (m.selected3) {
        list = p->ntrlst;
        ch = m.oneselected3;
    } else {
        return;
    }
    // Set for both kinds of step; from here on the move methods refuse to move this selection.
    m.VcUpDnused = true;
    TPianoGraph *kb = PianoGraph;
    const bool vconly = kb->playvconly->Checked();
    ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
    if (!vcrt) {
        mix::velstep(list, ch, up, vconly, &PianoGraph->vconlyset);
        return;
    }
    noteset scale;
    // The steps follow the notes of the channel itself when the keyboard gives no scale: it has no
    // notes, is hidden, or is in keyplaying mode. Otherwise the keys shown on it in columns 3 to 6
    // give the scale, in all octaves.
    if (kb->numsset.empty() || !kb->Showing() || p->keyplaying->Checked()) {
        scale = mix::scalefromlist(list, ch);
    } else {
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 3; o <= 6; ++o)
                if (keypos[pc] && keypos[pc]->shown[o])
                    mix::addoctaves(scale, LayoutForm->plonums[pc][o].note);
    }
    mix::StepOpts o;
    o.up = up;
    o.vconly = vconly;
    o.vcset = &PianoGraph->vconlyset;
    // Only a step on the Main row sets addvc; the other options are the same for the three rows.
    o.addvc = m.selected;
    o.table = &LayoutForm->plonums;
    o.off = noteoff;
    // The order of arguments changes here: pitchstep passes the time before the channel, and
    // findoff wants the channel before the time.
    o.pair = [kb](int oldnum, int newnum, int32_t tim, int chan) {
        kb->findoff(int16_t(oldnum), int16_t(newnum), int16_t(chan), tim);
    };
    mix::pitchstep(list, ch, scale, o);
}

void Tvoiceinfo::sLabel1MouseUp(TMouseButton)
{
    // The window's own flag and the model's copy are changed together and must stay equal. The
    // caption shows which kind of step the arrows make.
    vcrt = !vcrt;
    m.vcrt = vcrt;
    sLabel1->setCaption(vcrt ? "Vc" : "Vel");
}

void Tvoiceinfo::recClick(TObject *)
{
    midiplayer->recing = false;
    Tmidiplayer *p = midiplayer;
    // Every note of the three lists gets the mark again, whether the box was just checked or
    // unchecked.
    for (midifpointer l : {mainst, p->mfsustst, p->ntrlst})
        for (midifpointer n = l; n && n->link; n = n->link)
            n->midimoveud = true;
    // The undo copy is taken when recording is switched on, so that one Undo goes back to the
    // notes before the wheel changed them.
    if (rec->Checked())
        pianoroll->Cop2chan();
}

// A button other than the left one undoes the recording through the keyboard window and switches
// it off. A left click that turned Rec on unchecks the recorders of the Grid, the keyboard and the
// Session window, so one records at a time.
void Tvoiceinfo::recMouseUp(TMouseButton Button)
{
    if (Button != mbLeft) {
        PianoGraph->undo2Click(PianoGraph->undo2);
        rec->setChecked(false);
    } else if (rec->Checked()) {
        pianoroll->keep->setChecked(false);
        PianoGraph->rec->setChecked(false);
        if (SessionForm)
            SessionForm->uncheckrec();
    }
}

static void uncheckexpand()
{
    Tmidiplayer *p = midiplayer;
    for (TCheckBox *b : {p->expand, p->accexpand})
        if (b)
            b->setChecked(false);
}

void Tvoiceinfo::undov1Click(TObject *)
{
    uncheckexpand();
    // While a loop is playing or paused, Undo belongs to the Grid. Otherwise it goes to the Arp
    // windows that are visible and not minimized; arpwindow may give null for the others.
    if (storeplay || playpause) {
        pianoroll->undoButClick();
        return;
    }
    for (int i = 1; i <= 6; ++i) {
        TArpBase *w = arpwindow(i);
        if (w && w->Showing() && w->WindowState() == wsNormal)
            w->muteButt2();  // the chord the window held before the last list chord
    }
}

void Tvoiceinfo::copyrestored()
{
    // Only the copy the move took: a later copy holds notes the labels already show.
    if (!moved.valid || pianoroll->undo.taken != moved.taken)
        return;
    // With "Redo" the copy now holds the moved notes, and the next Undo moves the labels again.
    MoveLabels now = moved;
    // The present state has to be read before the lines below put the old one back, or the redo
    // record would hold the same labels as the undo.
    takemove(now);
    const std::array<chanset32 *, 3> sets = movesets(moved.row);
    // Only the bits of the two moved channels are replaced. After moving 3 to 5, a switch of
    // channel 7 made since then survives the undo.
    const chanset32 mask = bit(moved.chans[0]) | bit(moved.chans[1]);
    for (int k = 0; k < 2; ++k)
        m.row(moved.row).colour[moved.chans[k]] = moved.colour[k];
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i])
            *sets[i] = (*sets[i] & ~mask) | moved.bits[i];
    if (midiplayer->redo->Checked())
        moved = now;
    paint();
}

// Runs at the press of whichever button, so the middle and right buttons, whose work is done in
// undov1MouseUp, find the Expand boxes unchecked too.
void Tvoiceinfo::undov1MouseDown(TMouseButton) { uncheckexpand(); }

void Tvoiceinfo::undov1MouseUp(TMouseButton Button)
{
    // The middle button stores instead of undoing: a Grid copy while a loop plays or is paused,
    // otherwise the current set of each visible Arp window as its arporig.
    if (Button == mbMiddle) {
        if (storeplay || playpause) {
            pianoroll->Cop2chan();
        } else {
            for (int i = 1; i <= 6; ++i) {
                TArpBase *w = arpwindow(i);
                if (w && w->Showing() && w->WindowState() == wsNormal)
                    w->arporig = w->curset;
            }
        }
        return;
    }
    pianoroll->undoButMouseUp(Button);
}

// ------------------------------------------------------------------ resets, pause, delete

void Tvoiceinfo::voiceinfookClick(TObject *)
{
    // Reads the Main list again and rebuilds the used channels, the pitches in porig, the colours
    // and the mix set. deleteClick and deleteMouseUp also call it to show a changed list.
    PianoGraph->mixbset = 0;
    mix::Row &mainrow = m.row(mix::mainrow);
    if (p2active) {
        Tzmidiplayer *z = zmidiplayer;
        const mix::Used u = mix::usedchannels(mainst, mainloop, false);
        z->chansused = u.chans;
        // The loop's mute reads the used channels as the Mix last set them: without them no
        // blue channel but 10 would be left out.
        z->chansused2 = u.chans;
        mix::p2porig(mainst, mainloop, midiplayer->porig);
        z->chanset = u.chans & ~bit(10);
        showMainOn(z->chansused);
        Vmute = false;
    } else {
        Tmidiplayer *p = midiplayer;
        const bool solo = pianoroll->mutesel->Checked();
        // With mutesel checked, the channels used so far turn blue first, read from the old
        // chansused before it is replaced. Those that the new reading finds get their colour
        // below, and those it leaves out stay blue.
        if (solo)
            for (int c = 1; c <= 16; ++c)
                if (chanHas(p->chansused, c))
                    mainrow.colour[c] = Colour::blue;
        const mix::Used u = mix::usedchannels(mainst, mainloop, solo);
        p->chansused = u.chans;
        mix::mainporig(mainst, mainloop, solo, p->porig, p->repmain);
        for (int c = 1; c <= 16; ++c)
            if (chanHas(u.chans, c))
                mainrow.colour[c] = chanHas(u.lastmuted, c) ? Colour::blue : Colour::yellow;
        p->chansused2 = p->chansused;
        // The set follows the list only while the spin is 0; a channel picked there by the user
        // survives the reset.
        if (p->playchanspin->Value() == 0)
            p->chanset = p->chansused & ~bit(10);
        // Unused channels go gray only without mutesel, since otherwise this would wipe out the
        // blue labels made above.
        if (!solo)
            for (int c = 1; c <= 16; ++c)
                if (!chanHas(p->chansused, c))
                    mainrow.colour[c] = Colour::gray;
        Vmute = false;
        mixchns = p->chansused;
    }
    // Comes last because it reads the finished colours: the keyboard triggers on the yellow
    // channels, without 10.
    PianoGraph->trigchans = mainrow.yellow() & ~bit(10);
    paint();
}

void Tvoiceinfo::resetMouseDown(int row, TMouseButton Button)
{
    if (Button != mbMiddle)
        return;
    // The flag stays set while the button is held, and the mouse-up handler of the same button
    // clears it. It is set before the notes are ended.
    Tmidiplayer *p = midiplayer;
    (row == 0 ? p->mainpause : row == 1 ? p->accpause : p->acc2pause) = true;
    // A paused part plays no releases until it goes on: what it sounds ends now.
    if (row == 0 && p2active)
        zmidiplayer->endnotes();
    else
        p->endnotes(row == 0 ? p->mainnotes : row == 1 ? p->accnotes : p->acc2notes);
}

void Tvoiceinfo::voiceinfookMouseUp(TMouseButton Button)
{
    // A release of any button lifts the pause. The rest of the method, which mutes the whole row,
    // is for the right button.
    midiplayer->mainpause = false;
    if (SessionForm && SessionForm->Showing())
        SessionForm->initbut();
    if (Button != mbRight)
        return;
    PianoGraph->mixbset = 0;
    mix::Row &mainrow = m.row(mix::mainrow);
    const chanset32 used = mix::usedchannels(mainst, mainloop, false).chans;
    if (p2active) {
        Tzmidiplayer *z = zmidiplayer;
        z->chansused = z->chansused2 = used;
        z->chanset = used & ~bit(10);
    } else {
        Tmidiplayer *p = midiplayer;
        p->chansused = used;
        p->chansused2 = used;
        if (p->playchanspin->Value() == 0)
            p->chanset = used & ~bit(10);
    }
    // Used channels become blue and stay in chansused while mixchns is emptied. That lets a drag
    // unmute them one by one, since labelMouseMove skips gray labels.
    for (int c = 1; c <= 16; ++c)
        mainrow.colour[c] = chanHas(used, c) ? Colour::blue : Colour::gray;
    Vmute = true;
    mixchns = 0;
    if (!p2active) {
        LayoutForm->midiOutReset();
        PianoGraph->newmidioutreset();
    }
    paint();
}

// Reads the active player's Acc list again. Channels reported in lastmuted come back blue and the
// other used ones yellow.
void Tvoiceinfo::reset2Click(TObject *)
{
    PlayerSets A = activeplayer();
    mix::Row &row = m.row(mix::accrow);
    const mix::Used u = mix::usedchannels(A.acclist, A.accloop, false);
    A.chans2used = u.chans;
    for (int c = 1; c <= 16; ++c)
        row.colour[c] = !chanHas(u.chans, c) ? Colour::gray : chanHas(u.lastmuted, c) ? Colour::blue : Colour::yellow;
    A.chans2used2 = A.chans2used;
    Vmute2 = false;
    mixchns2 = A.chans2used;
    PianoGraph->acctrigchans = midiplayer->chans2used;
    // Must follow the line that sets mixchns2, which decides what accmuted ends.
    accmuted();
    paint();
}

void Tvoiceinfo::accmuted()
{
    // The Acc strikes nothing on a channel the row leaves muted: what it sounds there ends now.
    Tmidiplayer *p = midiplayer;
    // With "Mute Blue Channels" off, nothing is held back, so no note has to end.
    if (mutev->Checked())
        p->endnotes(p->accnotes, [this](int c, int) { return !chanHas(mixchns2, c); });
}

void Tvoiceinfo::reset2MouseUp(TMouseButton Button)
{
    midiplayer->accpause = false;
    if (Button != mbRight)
        return;
    PlayerSets A = activeplayer();
    const chanset32 used = mix::usedchannels(A.acclist, A.accloop, false).chans;
    A.chans2used = used;
    A.chans2used2 = used;
    for (int c = 1; c <= 16; ++c)
        m.row(mix::accrow).colour[c] = chanHas(used, c) ? Colour::blue : Colour::gray;
    // mixchns2 is emptied before accmuted runs, so with muting on each sounding Acc note fails the
    // test there and is ended.
    Vmute2 = true;
    mixchns2 = 0;
    accmuted();
    if (!p2active) {
        LayoutForm->midiOutReset();
        PianoGraph->newmidioutreset();
    }
    paint();
}

void Tvoiceinfo::reset3Click(TObject *)
{
    if (p2active)
        return;
    Tmidiplayer *p = midiplayer;
    const mix::Used u = mix::usedchannels(p->ntrlst, acc2loop, false);
    // chanset3 and mixchns3 start out equal after a reset. Player 2 has no Acc2 row here, so the
    // method returns early while it is active.
    p->chanset3 = u.chans;
    for (int c = 1; c <= 16; ++c)
        m.row(mix::acc2row).colour[c] = !chanHas(u.chans, c) ? Colour::gray : chanHas(u.lastmuted, c) ? Colour::blue : Colour::yellow;
    mixchns3 = p->chanset3;
    paint();
}

// Bold alone marks a channel outside the distribution, so this shows both rows with no slots
// taken. Underlines are overwritten too.
void Tvoiceinfo::boldrows()
{
    for (mix::RowId r : {mix::mainrow, mix::accrow})
        for (int c = 1; c <= 16; ++c)
            m.row(r).style[c] = mix::bold;
    paint();
}

// Shows a newly stored Acc or Acc2 list without playing it: the reset finds the channels in use,
// then the yellow ones turn blue and the mix set is emptied. The reset must come first, since it
// fills that set. Rows other than 1 count as Acc2.
void Tvoiceinfo::storedblue(int row)
{
    if (row == 1)
        reset2Click(nullptr);
    else
        reset3Click(nullptr);
    mix::Row &r = m.row(row == 1 ? mix::accrow : mix::acc2row);
    for (int c = 1; c <= 16; ++c)
        if (r.colour[c] == Colour::yellow)
            r.colour[c] = Colour::blue;
    (row == 1 ? mixchns2 : mixchns3) = 0;
    paint();
}

void Tvoiceinfo::reset3MouseUp(TMouseButton Button)
{
    // The pause is lifted before the test for Player 2, so it cannot stay set if that player
    // became active while the button was held.
    midiplayer->acc2pause = false;
    if (Button != mbRight || p2active)
        return;
    Tmidiplayer *p = midiplayer;
    p->chanset3 = mix::usedchannels(p->ntrlst, acc2loop, false).chans;
    for (int c = 1; c <= 16; ++c)
        m.row(mix::acc2row).colour[c] = chanHas(p->chanset3, c) ? Colour::blue : Colour::gray;
    mixchns3 = 0;
    LayoutForm->midiOutReset();
    PianoGraph->newmidioutreset();
    paint();
}

// Deletes the notes of the row's blue channels softly, so deleteMouseUp can bring them back. The
// blue set is kept in m.dset, because the labels turn gray straight away.
void Tvoiceinfo::deleteClick(int row)
{
    Tmidiplayer *p = midiplayer;
    const RowId r = RowId(row);
    midifpointer list = row == 0 ? mainst : row == 1 ? p->mfsustst : p->ntrlst;
    const int32_t loop = row == 0 ? mainloop : row == 1 ? p->accLoopLength() : acc2loop;
    m.dset = m.row(r).blue();
    for (int c = 1; c <= 16; ++c)
        if (chanHas(m.dset, c))
            m.row(r).colour[c] = Colour::gray;
    // Acc2 needs no line here: if something was deleted, reset3Click below builds mixchns3 again.
    if (row == 0)
        mixchns &= ~m.dset;
    else if (row == 1)
        mixchns2 &= ~m.dset;
    const bool solo = row == 0 && pianoroll->mutesel->Checked();
    {
        // The inner block ends the hold as soon as the list is changed, before the resets read it.
        ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
        mix::softdelete(list, m.dset, loop, solo, noteoff);
    }
    // Nothing blue means nothing deleted, and the row is left alone. A Main delete with mutesel
    // checked also skips the reset, so its labels stay gray.
    if (m.dset != 0) {
        if (row == 0 && !solo)
            voiceinfookClick(nullptr);
        else if (row == 1)
            reset2Click(nullptr);
        else if (row == 2)
            reset3Click(nullptr);
    }
    if (row == 0 && SessionForm && SessionForm->Showing() && SessionForm->mainchecked())
        SessionForm->initbut();
    paint();
}

void Tvoiceinfo::deleteMouseUp(int row, TMouseButton Button)
{
    if (Button != mbRight)
        return;
    Tmidiplayer *p = midiplayer;
    midifpointer list = row == 0 ? mainst : row == 1 ? p->mfsustst : p->ntrlst;
    const int32_t loop = row == 0 ? mainloop : row == 1 ? p->accLoopLength() : acc2loop;
    {
        ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
        // Uses the channels that deleteClick left in m.dset; an empty set skips the resets below.
        mix::undelete(list, m.dset, loop);
    }
    if (m.dset != 0) {
        if (row == 0)
            voiceinfookClick(nullptr);
        else if (row == 1)
            reset2Click(nullptr);
        else
            reset3Click(nullptr);
    }
    paint();
}

// ------------------------------------------------------------------ boxes and radios

void Tvoiceinfo::mutevClick(TObject *)
{
    // A pending Main selection ends here, so the next click on a label switches it and does not
    // move a channel.
    m.selected = false;
    if (mutev->Checked()) {
        Vmute = Vmute2 = true;
        // The mix set is taken from the row, so channels that are blue or gray at this moment stop
        // when muting goes on. Turning it off clears the flags and leaves mixchns as it was.
        mixchns = m.row(mix::mainrow).yellow();
        midiplayer->mutechan2->setChecked(false);
        PianoGraph->newmidioutreset();
    } else {
        Vmute = Vmute2 = false;
    }
}

// Makes the yellow labels the player's channel selection, or gives back all channels but 10.
// Player 2 gets that wide set only if its own spin is 0.
void Tvoiceinfo::selchansMouseUp()
{
    m.selected = false;
    TPianoGraph *kb = PianoGraph;
    const chanset32 yellowmain = m.row(mix::mainrow).yellow() & ~bit(10);
    if (p2active) {
        Tzmidiplayer *z = zmidiplayer;
        if (selchans->Checked())
            z->chanset = yellowmain;
        else if (z->playchanSpin->Value() == 0)
            z->chanset = ALLBUT10;
    } else {
        Tmidiplayer *p = midiplayer;
        if (selchans->Checked()) {
            // While the player's own mutechan2 or Silence box is checked, chanset has a meaning of
            // its own there and is left alone. The Acc set below is taken over regardless.
            if (!p->mutechan2->Checked() && !p->Silence->Checked()) {
                p->playchanspin->setValue(0);
                p->chanset = yellowmain;
                if (playerlinks(*p).del)
                    playerlinks(*p).del->setEnabled(true);
                if (!selchans2->Checked() && !kb->holdonptchan)
                    kb->trigchans = p->chanset;
            }
            p->chans2used = m.row(mix::accrow).yellow() & ~bit(10);
            if (!kbacc->Checked() && !kb->holdacc)
                kb->acctrigchans = p->chans2used;
        } else {
            p->playchanspin->setValue(0);
            p->chanset = ALLBUT10;
            p->chans2used = ALLBUT10;
            if (!kbacc->Checked() && !kb->holdacc)
                kb->acctrigchans = 131070;
            if (!selchans2->Checked() && !kb->holdonptchan)
                kb->trigchans = ALLBUT10;
        }
    }
    PlayerSets A = activeplayer();
    if (PianoGraph)
        PianoGraph->chansetglob = A.chanset;
    // As in afterchange, an empty set leaves chanplay on its last channel.
    if (const int lo = mix::lowest(A.chanset))
        A.chanplay = int16_t(lo);
}

void Tvoiceinfo::selchans2MouseUp()
{
    TPianoGraph *kb = PianoGraph;
    if (!p2active) {
        Tmidiplayer *p = midiplayer;
        // A held on-point channel set comes first, and the box is then not consulted. Unchecking
        // the box resets chanset as well as trigchans.
        if (kb->holdonptchan) {
            kb->trigchans = p->chanset;
        } else if (selchans2->Checked()) {
            kb->trigchans = m.row(mix::mainrow).blue() & ~bit(10);
        } else {
            p->chanset = ALLBUT10;
            kb->trigchans = ALLBUT10;
        }
    }
    kb->newmidioutreset();
}

void Tvoiceinfo::kbaccMouseUp()
{
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *p = midiplayer;
    if (!p2active && !kb->holdacc) {
        // The blue channels become the Acc set itself, which is why selchnsyellow2 and
        // selchnsblue2 add and remove bits the other way round while this box is checked.
        if (kbacc->Checked()) {
            p->chans2used = m.row(mix::accrow).blue();
            kb->acctrigchans = p->chans2used;
        } else {
            p->chans2used = ALLBUT10;
            kb->acctrigchans = 131070;
        }
    }
    kb->pchansused = p->chansused;
    kb->newmidioutreset();
}

void Tvoiceinfo::setdistribMouseUp()
{
    m.selected = false;
    // All labels of both rows go to bold first, then the channels found in the five slots turn
    // italic, the style that mainClick and accClick test for. A slot outside 1 to 16 is empty and
    // is skipped.
    for (RowId r : {mix::mainrow, mix::accrow})
        for (int c = 1; c <= 16; ++c)
            m.row(r).style[c] = mix::bold;
    if (setdistrib->Checked()) {
        TPianoGraph *kb = PianoGraph;
        for (int k = 1; k <= 5; ++k) {
            if (const int c = kb->distar2[k]; c >= 1 && c <= 16)
                m.row(mix::mainrow).style[c] = mix::italic;
            if (const int c = kb->ptaccdistar[k]; c >= 1 && c <= 16)
                m.row(mix::accrow).style[c] = mix::italic;
        }
    }
    paint();
}

void Tvoiceinfo::noneClick(TObject *)
{
    // The handler acts only if this radio is the one now chosen. It drops the range filter, so the
    // wheel reaches all notes again.
    if (!none->Checked())
        return;
    selfilter = false;
    midiplayer->bgn = 0;
    midiplayer->en = 1;
}

// The range radios call this before they test Checked, so the player's filter is dropped in either
// case.
void Tvoiceinfo::rangeprelude() { playeroptions::dropkblpfilter(*midiplayer); }

void Tvoiceinfo::lowClick(TObject *)
{
    rangeprelude();
    if (!low->Checked())
        return;
    const std::string r = rangecaption();
    midiplayer->bgn = 0;
    // A low range starts at 0 and its end grows with the caption: Range1 gives 2, Range2 gives 3
    // and Range3 gives 4.
    midiplayer->en = r == "Range1" ? 2 : r == "Range2" ? 3 : 4;
    highlowmid(255);
}

void Tvoiceinfo::midClick(TObject *)
{
    rangeprelude();
    if (!mid->Checked())
        return;
    midiplayer->en = 1;
    midiplayer->bgn = 0;
    highlowmid(0);
}

void Tvoiceinfo::midMouseUp(TMouseButton Button)
{
    if (Button != mbRight)
        return;
    // The caption itself is the state: highlowmid compares it with "Mid", so a new wording has to
    // be changed in both places. The range is worked out again at once if Mid is chosen.
    mid->setCaption(mid->Caption() == "Mid" ? "MidEx" : "Mid");
    if (mid->Checked())
        highlowmid(0);
}

void Tvoiceinfo::highClick(TObject *)
{
    rangeprelude();
    if (!high->Checked())
        return;
    const std::string r = rangecaption();
    midiplayer->en = 1;
    // The high range keeps en at 1 and moves bgn instead: 1, 2 or 3 for Range1, Range2 or Range3.
    midiplayer->bgn = r == "Range1" ? 1 : r == "Range2" ? 2 : 3;
    highlowmid(1);
}

void Tvoiceinfo::filterlabMouseUp()
{
    const std::string r = rangecaption();
    filterlab->setCaption(r == "Range1" ? "Range2" : r == "Range2" ? "Range3" : "Range1");
    // With All chosen only the caption moves on; the new range counts from the next choice of Low,
    // Mid or High.
    if (none->Checked())
        return;
    const std::string n = rangecaption();
    if (high->Checked()) {
        midiplayer->en = 1;
        midiplayer->bgn = n == "Range1" ? 1 : n == "Range2" ? 2 : 3;
        highlowmid(1);
    } else if (low->Checked()) {
        midiplayer->bgn = 0;
        midiplayer->en = n == "Range1" ? 2 : n == "Range2" ? 3 : 4;
        highlowmid(255);
    } else if (mid->Checked()) {
        highlowmid(0);
    }
}

// Marks the notes of one range in the list that the keyboard window edits: Main, Acc, or Acc2 if
// neither box is checked. hlm is 1 for high, 0 for mid and 255 for low.
void Tvoiceinfo::highlowmid(int hlm)
{
    TPianoGraph *kb = PianoGraph;
    midifpointer list = kb->setmain->Checked() ? mainst : kb->setacc->Checked() ? midiplayer->mfsustst : midiplayer->ntrlst;
    // Stored in a signed byte, 255 reads back as -1, so hlmvar holds -1, 0 or 1, while
    // mix::highlowmid still gets 255.
    hlmvar = int8_t(hlm);
    const std::string r = rangecaption();
    thrd = r == "Range1" ? 6 : r == "Range2" ? 12 : 18;
    // Tells the wheel and the stretch to keep to the marked notes until All is chosen.
    selfilter = true;
    mix::highlowmid(list, mainloop, hlm, thrd, mid->Caption() != "Mid");
}

void Tvoiceinfo::midioffClick(TObject *)
{
    LayoutForm->midiOutReset();
    PianoGraph->newmidioutreset();
}

void Tvoiceinfo::rowtitleMouseUp(int row)
{
    Tmidiplayer *p = midiplayer;
    if (row == 0 && !p->repeatbool) {
        // Bold is added to the style, so an italic or underlined label keeps that mark. The flags
        // flip only while the row's repeat flag is off.
        for (int c = 1; c <= 16; ++c)
            m.row(mix::mainrow).style[c] |= mix::bold;
        f1 = !f1;
    } else if (row == 1 && !p->repeatboolacc) {
        f2 = !f2;
    } else if (row == 2 && !p->repeatboolacc2) {
        f3 = !f3;
    }
    paint();
}

// ------------------------------------------------------------------ keys, wheel, stretch

void Tvoiceinfo::FormKeyPress(char Key)
{
    // A held key strikes, stores or switches once, not again at each of its repeats.
    if (keyPressRepeats())
        return;
    // The keys store with S2 checked, play with P1 and select a channel with S1, tested in that
    // order. The first two return, so the modes do not mix.
    Tmidiplayer *p = midiplayer;
    if (Form1->S2->Checked()) {
        if (Key == 'h') {
            HelpForm->prevform = 1;
            p->contxthelp(p->globhelpobj);
            return;
        }
        p->LinearStore->setChecked(true);
        if (Key == 'i') {
            pianoroll->invrtClick();
            return;
        }
        if (const int slot = mix::storekey(Key))
            p->storekeyclick(slot);
        return;
    }
    if (Form1->P1->Checked()) {
        // Cleared for every key, so a key that sets the channel, vo or oc leaves nm at 0 and
        // strikes nothing.
        p->nm = 0;
        if (Key >= '1' && Key <= '9')
            p->ch = int16_t(Key - '0');
        else if (Key == 'c') {
            if (p->vo > 20)
                p->vo = int16_t(p->vo - 20);
        } else if (Key == 'v') {
            if (p->vo <= 107)
                p->vo = int16_t(p->vo + 20);
        } else if (Key == 'x') {
            if (p->oc <= 24)
                p->oc = int16_t(p->oc + 12);
        } else if (Key == 'z') {
            if (p->oc >= 0)
                p->oc = int16_t(p->oc - 12);
        } else {
            p->nm = int16_t(mix::playkey(Key));
        }
        p->mnote = 0;
        p->nm2 = p->nm;
        // nm still holds the key's own note here; harmonizing comes after the test, and lastnm
        // below stores the unchanged nm2.
        if (p->nm > 0 && p->nm != p->lastnm) {
            p->vplayed = true;
            if (p->keyboardharmonize())
                p->nm = p->harmckeyb(p->nm);
            const int note = p->nm + p->oc;
            if (!chanHas(p->midiinchans, PianoGraph->pianochan))
                recordrow(p->vo, noteClass(note), 1, note, true, p->ch);
            playerkeys::playkeynotes.strike(note, p->vo, p->ch);
            p->sentnm = int16_t(note);
            p->lastnm = p->nm2;
        }
        return;
    }
    if (Form1->S1->Checked()) {
        // A key that selects no channel leaves the set empty, and FormKeyUp turns an empty set
        // into all channels but 10.
        p->chanset = 0;
        if (const int c = mix::selectkey(Key))
            p->chanset = bit(c);
    }
}

void Tvoiceinfo::FormKeyUp(uint16_t Key)
{
    Tmidiplayer *p = midiplayer;
    if (Form1->S1->Checked()) {
        if (p->chanset == 0)
            p->chanset = ALLBUT10;
        return;
    }
    if (Form1->S2->Checked()) {
        if (Key == VK_ESCAPE || Key == VK_SPACE || Key == VK_END) {
            p->StopStoringClick(nullptr);
            return;
        }
        accarrows::keyup(Key);
        return;
    }
    if (p->nm > 0) {
        p->vplayed = false;
        // One off row, for the note the key actually sent (harmonizing may have moved it).
        const int sent = p->sentnm > 0 ? p->sentnm : p->nm + p->oc;
        if (!chanHas(p->midiinchans, PianoGraph->pianochan))
            recordrow(0, noteClass(sent), 1, sent, false, p->ch);
        // The band moves with the octave: with oc at 12 it runs from 72 to 88. A harmonized note
        // of 90 lies outside and is released on its own below.
        for (int n = 60; n <= 76; ++n)
            playerkeys::playkeynotes.release(n + p->oc, p->ch);
        // The note the harmonizing sent may lie outside the band.
        if (sent > 0 && (sent < 60 + p->oc || sent > 76 + p->oc))
            playerkeys::playkeynotes.release(sent, p->ch);
        p->sentnm = 0;
        p->lastnm = 0;
    }
    // What the keys struck on another channel or octave, or before a settings key left nm at 0.
    playerkeys::playkeynotes.endall();
}

// Steps the pitches of the list that the keyboard window edits, or resizes the window while Shift
// is held.
void Tvoiceinfo::FormMouseWheel(bool down, TShiftState Shift)
{
    Tmidiplayer *p = midiplayer;
    if (Shift.has(ssShift)) {
        // arpseqtim works as a brake here and further down: a second wheel event at the same value
        // does nothing, so a fast wheel makes one change per value.
        if (p->lastarpseqtim != p->arpseqtim) {
            p->lastarpseqtim = p->arpseqtim;
            ScaleBy(down ? 95 : 105, 100);
        }
        return;
    }
    TPianoGraph *kb = PianoGraph;
    midifpointer list;
    bool slicing;
    chanset32 chans;
    int32_t pos;
    // List, slicing flag, channel set and play position must come from the same part, or the steps
    // would land on the wrong channels or times.
    if (kb->setmain->Checked()) {
        list = mainst;
        slicing = p->stayslice;
        chans = p->chanset;
        pos = p->mtimercnt;
    } else if (kb->setacc->Checked()) {
        list = p->mfsustst;
        slicing = Form4->st.stayslice;
        chans = p->chans2used;
        pos = p->mtimercnt2;
    } else {
        list = p->ntrlst;
        slicing = kb->setacc2->Checked() && Form5->st.stayslice;
        chans = p->chanset3;
        pos = p->mtimercntntrl;
    }
    if (rec->Checked())
        midiplayer->recing = true;
    mix::WheelOpts o;
    o.up = !down;
    o.chans = chans;
    // Slicing or accsel takes the whole main loop, otherwise the range set by loopfromvar and
    // looptovar applies.
    if (slicing || p->accsel) {
        o.from = 0;
        o.to = mainloop;
    } else {
        // While recording with atloopSpin at 0, the start moves up to the play position, so notes
        // already passed in this round keep their pitch.
        o.from = p->loopfromvar;
        o.to = p->looptovar;
        if (p->atloopSpin->Value() == 0 && rec->Checked())
            o.from = uint16_t(pos);
    }
    // Only a step up with accsel set skips the range; a step down does not.
    o.skiprange = !down && p->accsel;
    // The range chosen by Low, Mid or High limits the steps unless SelectFiltered is checked.
    o.selonly = selfilter && !(p->SelectFiltered && p->SelectFiltered->Checked());
    if (p->arpseqtim == p->lastarpseqtim)
        return;
    p->lastarpseqtim = p->arpseqtim;
    // With no pitches in porig the list is left alone, even when the steps would follow the
    // keyboard.
    if (!p->porig.empty()) {
        const bool harm = usekb->Checked();
        // While the pointer is over the window the pitches are read from the list again before
        // each step, or from the clip list if clip is checked. Harmonizing uses the keyboard's set
        // instead and needs no refresh.
        if (frst && !harm)
            p->porig = mix::wheelporig(p->clip->Checked() ? p->mfclipst : list, mainloop);
        kb->newmidioutreset();
        ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
        if (!harm)
            mix::wheelstep(list, p->porig, o);
        else if (!kb->allnumsset.empty())
            mix::wheelstep(list, kb->allnumsset, o);
    }
    // The notes have changed, so the loop display is drawn again and the pitches kept by the
    // Expand boxes are cleared.
    if (p->Showloop->Checked())
        genlink::ShowloopClick();
    if (p->expand && p->expand->Checked())
        genlink::clearChanxnum();
    if (p->accexpand && p->accexpand->Checked())
        p->accchanxnum.fill(0);
}

// Comp is true for the up arrow. The channel comes from m.oneselected, the list from the keyboard
// window's boxes, and selfilter passes on whether a range is chosen.
void Tvoiceinfo::StretchCom(bool Comp)
{
    TPianoGraph *kb = PianoGraph;
    midifpointer list = kb->setmain->Checked() ? mainst : kb->setacc->Checked() ? midiplayer->mfsustst : midiplayer->ntrlst;
    ClockHold hold(midiplayer->Timer1, midiplayer->dotimer, midiplayer->onmidiclock());
    mix::stretchchannel(list, m.oneselected, kb->mixbset, selfilter, midiplayer->samSpin->Value(), Comp);
}
