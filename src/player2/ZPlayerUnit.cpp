// Player 2's window: its controls, creation defaults, close and the Shift-wheel scaling.
#include "player2/ZPlayerUnit.h"

#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>

// Builds Player 2's window and decides how long its note lists live. The constructor only creates
// controls and wires their handlers; FormCreate then sets the playing state, makes the empty work
// lists and installs an empty Main list, so it has to run before code that expects those lists.
// The Main list is shared through mainst, which may point at a list a slot owns, so each place
// here that frees a list compares it with mainst first. A replaced slot list that is still playing
// waits in retired until setmain moves the Main list on.
FormSlot<Tzmidiplayer> zmidiplayer;

namespace {
// The value is set before the caller attaches OnChange, so building the window can't run handlers
// that reach into other windows or Player 1's timer. Keep that order when adding a spin.
TSpinEdit *hiddenspin(TControl *parent, const char *name, int lo, int hi, int v)
{
    auto *s = new TSpinEdit(parent, name);
    s->setBounds(0, 0, 40, 22);
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(v);
    s->setVisible(false);
    return s;
}

TCheckBox *hiddenbox(TControl *parent, const char *name, const std::string &caption, bool checked = false)
{
    auto *b = place(new TCheckBox(parent, name), caption, 0, 0, 80, 20);
    b->setChecked(checked);
    b->setVisible(false);
    return b;
}

// Sixteen columns fit the client width of 592: the last one starts at 74 + 15 * 32 = 554 and its
// 30-pixel button ends at 584.
constexpr int ButtonLeft = 74, ButtonStep = 32;
}  // namespace

Tzmidiplayer::Tzmidiplayer()
{
    setName("zmidiplayer");
    setCaption("");
    buildControls();
}

Tzmidiplayer::~Tzmidiplayer()
{
    // Skips the list that is playing, because mainst is shared and still points at it, and clears
    // the member either way.
    auto drop = [](midifpointer &l) {
        if (l && l != mainst)
            freelist(l);
        l = nullptr;
    };
    // The table has 73 entries, but tags 17, 34 to 40 and 57 name no slot and are passed over.
    for (int t = 1; t <= 73; ++t)
        if (p2slot::valid(t))
            drop(slotrecs[t].st);
    // stmfcop2st is left out on purpose: it points at a list some slot owns, which the loop above
    // has dealt with, so freeing it here would free the same nodes twice.
    for (midifpointer *l : {&mmf1coffs, &stnmf1st, &mfsustst, &mfsust2st, &mfcopst, &mfcop2st,
                            &smfcopst, &smfcop2st, &startmain})
        drop(*l);
    for (midifpointer &l : retired)
        drop(l);
}

void Tzmidiplayer::buildControls()
{
    setClientWidth(592);
    setClientHeight(160);
    setBorderStyle(bsSingle);
    setColor(cl3DLight);
    Font().setName("MS Sans Serif");
    Font().setHeight(-11);
    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
    OnKeyDown = [this](TObject *s, uint16_t &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject *s, uint16_t &k, TShiftState sh) { FormKeyUp(s, k, sh); };

    Label17 = place(new TLabel(this, "Label17"), "Player 2", 8, 4, 60, 16);
    Label17->Font().setStyle(TFontStyles{fsBold});
    Label3 = place(new TLabel(this, "Label3"), "Store1-", 4, 30, 52, 16);
    Label4 = place(new TLabel(this, "Label4"), "Play1-", 4, 52, 52, 16);
    Label14 = place(new TLabel(this, "Label14"), "Store2-", 4, 80, 52, 16);
    Label15 = place(new TLabel(this, "Label15"), "Play2-", 4, 102, 52, 16);
    row1 = new TUpDown(this, "row1");
    row1->setBounds(56, 28, 16, 36);
    row1->setMin(-100);
    row1->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { row1ChangingEx(s, a, v, d); };
    rrow2 = new TUpDown(this, "rrow2");
    rrow2->setBounds(56, 78, 16, 36);
    rrow2->setMin(-100);
    rrow2->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { rrow2ChangingEx(s, a, v, d); };

    // One family of 32 store and 32 play buttons; the tag names the slot.
    for (int tag = 1; tag <= 33; ++tag) {
        // The bottom row starts at tag 18, so there is no button for 17 and storebut[17] and
        // playbut[17] stay null. Code that walks these arrays has to skip that entry.
        if (tag == 17)
            continue;
        const bool top = tag <= 16;
        // Both rows map to columns 0 to 15. Tag 20 gives column 2, so its store button sits at x =
        // 74 + 2 * 32 = 138, y = 78, and shows 23; tag 3 sits right above it at y = 28 and shows
        // 3.
        const int col = top ? tag - 1 : tag - 18;
        const int y = top ? 28 : 78;
        const std::string sname = top ? (tag == 1 ? "Store1" : "store" + std::to_string(tag)) : "Store" + std::to_string(tag);
        const std::string pname = top ? "playstored" + std::to_string(tag) : "Bp" + std::to_string(tag);
        auto *s = place(new TButton(this, sname), std::to_string(p2slot::shown(tag)), ButtonLeft + col * ButtonStep, y, 30, 20);
        s->setTag(tag);
        s->OnClick = top ? TNotifyEvent([this](TObject *o) { storeClick(o); }) : TNotifyEvent([this](TObject *o) { store1732Click(o); });
        auto *p = place(new TButton(this, pname), "", ButtonLeft + col * ButtonStep, y + 22, 30, 16);
        p->setTag(tag);
        p->OnClick = top ? TNotifyEvent([this](TObject *o) { playstoredClick(o); }) : TNotifyEvent([this](TObject *o) { playstored1732Click(o); });
        p->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int yy) { playstored1MouseUp(o, b, sh, x, yy); };
        storebut[tag] = s;
        playbut[tag] = p;
    }
    playbut[1]->setHint("Play buttons");
    Store1 = storebut[1];
    Store18 = storebut[18];

    stopstoreplay = place(new TButton(this, "stopstoreplay"), "Stop", ButtonLeft, 126, 56, 24);
    stopstoreplay->OnClick = [this](TObject *s) { stopstoreplayClick(s); };
    stopstoreplay->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { stopstoreplayMouseUp(s, b, sh, x, y); };
    LinearStore = place(new TCheckBox(this, "LinearStore"), "Store Real Time", 140, 128, 120, 20);
    LinearStore->setHint("Allows storing real time from Player 1 as well when you click any stored button, otherwise it just copies stored content playing.");
    LinearStore->OnClick = [this](TObject *s) { LinearStoreClick(s); };
    StopStoring = place(new TButton(this, "StopStoring"), "StopSRT", 266, 126, 70, 24);
    StopStoring->setHint("Click to stop storing real time.");
    StopStoring->setEnabled(false);
    StopStoring->Font().setStyle(TFontStyles{fsBold});
    StopStoring->OnClick = [this](TObject *s) { StopStoringClick(s); };
    undostore = place(new TButton(this, "undostore"), "Store Undo", 342, 126, 84, 24);
    undostore->setHint("Undo store, or can switch contents between locations if location is still playing that stores.  ");
    undostore->OnClick = [this](TObject *s) { undostoreClick(s); };

    // Hidden controls: fixed settings, and the live "Stay At Lp" and play-channel spin.
    StayAtLp = hiddenbox(this, "StayAtLp", "Stay At Lp");
    StayAtLp->OnClick = [this](TObject *s) { StayAtLpClick(s); };
    playchanSpin = hiddenspin(this, "playchanSpin", 0, 16, 0);
    playchanSpin->setText("");
    playchanSpin->OnChange = [this](TObject *s) { playchanSpinChange(s); };
    ChanSpin2 = hiddenspin(this, "ChanSpin2", 0, 16, 0);
    ChanSpin2->OnChange = [this](TObject *s) { ChanSpin2Change(s); };
    // undostoreClick divides the loop length by this value to get numinloop: a length of 144 with
    // the default 4 gives 144 / 4 + 1 = 37.
    samSpin = hiddenspin(this, "samSpin", 1, 32, 4);
    TransSpin = hiddenspin(this, "TransSpin", -12, 12, 0);
    taddSpin = hiddenspin(this, "taddSpin", 1, 32, 1);
    startSpin = hiddenspin(this, "startSpin", 0, 100, 0);
    time2 = hiddenbox(this, "time2", "time2");
    resetplay = hiddenbox(this, "resetplay", "Restart", true);
    listspin = hiddenbox(this, "listspin", "List/Transpose");
    combchans = hiddenbox(this, "combchans", "Comb Chans");
    keyplaying = hiddenbox(this, "keyplaying", "Keybd ");
    RepClick = hiddenbox(this, "RepClick", "Chan Replace on Click");
    ChanRepeat = hiddenbox(this, "ChanRepeat", "Chan Repeat");
    fretplaying = hiddenbox(this, "fretplaying", "Fretbd ");
    Button1 = place(new TButton(this, "Button1"), "Instr", 0, 0, 40, 20);
    Button1->setVisible(false);
    // The start value has to match lasttSpin, which timeintSpinChange compares with to tell the
    // direction of a change.
    timeintSpin = hiddenspin(this, "timeintSpin", 0, 80, 46);
    timeintSpin->OnChange = [this](TObject *s) { timeintSpinChange(s); };
    Playing = place(new TLabel(this, "Playing"), "", 0, 0, 60, 16);
    Playing->setVisible(false);
    Playfile = place(new TButton(this, "Playfile"), "Play", 0, 0, 40, 20);
    Playfile->setVisible(false);
    thrubut = place(new TLabel(this, "thrubut"), "", 0, 0, 40, 16);
    andbut = place(new TLabel(this, "andbut"), "", 0, 0, 40, 16);
    mcrep1 = place(new TLabel(this, "mcrep1"), "==>>", 0, 0, 30, 16);
    mcrep2 = place(new TLabel(this, "mcrep2"), "<==>", 0, 0, 30, 16);
    mcrep3 = place(new TLabel(this, "mcrep3"), "<<==", 0, 0, 30, 16);
    for (TLabel *l : {thrubut, andbut, mcrep1, mcrep2, mcrep3})
        l->setVisible(false);
    for (int i = 1; i <= 32; ++i) {
        llabs[i] = place(new TLabel(this, "L" + std::to_string(i)), std::to_string(i), 0, 0, 20, 16);
        llabs[i]->setVisible(false);
    }
    // The empty name only keeps the index in step with the number; the loop skips 10, so clabs[10]
    // stays null.
    static const char *cnames[12] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "C8", "C9", "", "C11", "C12"};
    for (int i = 1; i <= 12; ++i) {
        if (i == 10)
            continue;
        clabs[i] = place(new TLabel(this, cnames[i - 1]), std::to_string(i), 0, 0, 20, 16);
        clabs[i]->setVisible(false);
    }
    buildFileButtons();
}

void Tzmidiplayer::FormCreate()
{
    mtimercnt = lastsftim = ttmp2 = 0;
    mtimercntbu = 0;
    numinloop = 37;
    lastl = 1;
    loopfromvar = looptovar = 0;
    time2max = 0;
    loopnums.fill(0);
    arpseqtim = mainsftim = 0;
    f1md = f2md = f3mod = 0;
    repeatbool = realing = false;
    repeatv = 10;
    repeatcnt = 0;
    divsn = sngdivsn = 192;
    bpm = sngbpm = 4;
    fvar = sngfvar = 24;
    // ALLBUT10, allchn set and chanplay 0 together match a play-channel spin of 0.
    // playchanSpinChange compares the spin with chanplay to see whether the channel really
    // changed, so these defaults have to agree.
    chanset = ALLBUT10;
    chansused = chansused2 = 0;
    play10 = allchn = true;
    chanplay = 0;
    accumset = 0;
    stpmove = false;
    // The twelve consecutive notes 48 to 59, rotated by two: nar[1] is 50, nar[10] is 59, then
    // nar[11] wraps to 48 and nar[12] is 49. Each pitch class occurs once.
    static const uint8_t notes[12] = {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 48, 49};
    for (int i = 1; i <= 12; ++i)
        nar[i] = notes[i - 1];
    for (int t = 1; t <= 73; ++t)
        slotrecs[t].saved = false;
    buttnon = 0;
    lstore = 0;
    loopnumarp = -1;
    curtime = 1;
    mtime = 1;
    linearbool = false;
    linearstorebut = nullptr;
    // Running this again replaces the earlier lists instead of leaking them. A list that is
    // currently the Main list is not freed; only the member moves on to a new empty list.
    for (midifpointer *l : {&mmf1coffs, &stnmf1st, &mfsustst, &mfsust2st, &mfcopst, &mfcop2st,
                            &smfcopst, &smfcop2st}) {
        if (*l && *l != mainst)
            freelist(*l);
        *l = newlist();
    }
    // Only ever points at a slot's list, which the slot owns.
    stmfcop2st = nullptr;
    sloopnumbu = 0;
    lasttSpin = 46;
    // timeintSpinChange writes interv back to the timer before it steps, so interv must start from
    // the timer's real interval or the first change would jump. With 22 ms, moving the spin from
    // 46 to 47 gives 21 ms. Player 1 may not exist yet, in which case interv keeps its default.
    if (midiplayer)
        interv = uint16_t(midiplayer->Timer1->Interval());
    seq1732 = false;
    thrubut->setCaption("THRU");
    thrubut->Font().setStyle(TFontStyles{fsBold});
    andbut->setCaption("and");
    andbut->Font().setStyle(TFontStyles{fsItalic});
    for (TLabel *l : {mcrep1, mcrep2, mcrep3})
        l->Font().setColor(clBlack);
    p2active = p2play = playpause = storeplay = false;
    mainloop = -1;
    // A fresh empty Main list; Player 1's slot 1 keeps its own list.
    if (!startmain)
        startmain = newlist();
    else if (startmain != mainst) {
        // Freed only because mainst points elsewhere; when startmain is itself the Main list, it
        // is kept and used again.
        freelist(startmain);
        startmain = newlist();
    }
    // The cursor moves together with the head, so it can't be left standing in the list that was
    // playing before.
    mainst = mainc = startmain;
}

// Stops playback only while Player 2 owns the clock. When storeplay is set without p2active the
// loop is Player 1's, and closing this window leaves it running.
void Tzmidiplayer::FormClose(TObject *)
{
    if (storeplay && p2active)
        stopstoreplayClick(this);
}

namespace {
// num is a percentage of the current size. Without Shift, or before Player 1 exists, nothing
// happens and the stamp is left alone. While the clock counter stands still, only the first wheel
// step scales; later ones find the stamp equal and are ignored.
void wheelscale(TForm *f, TShiftState Shift, int num)
{
    if (!Shift.has(ssShift) || !midiplayer)
        return;
    // At most once per value of Player 1's clock counter; the stamp is Player 1's, shared by all windows.
    if (midiplayer->lastarpseqtim != midiplayer->arpseqtim)
        f->ScaleBy(num, 100);
    midiplayer->lastarpseqtim = midiplayer->arpseqtim;
}
}  // namespace

// The two steps are not exact opposites: a width of 400 goes down to 380, and one step up from
// there gives 399.
void Tzmidiplayer::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &) { wheelscale(this, Shift, 95); }
void Tzmidiplayer::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &) { wheelscale(this, Shift, 105); }

// The window has no key preview: the store keys belong to "Store Undo" and "StopSRT".
void Tzmidiplayer::FormKeyDown(TObject *, uint16_t &, TShiftState) {}
void Tzmidiplayer::FormKeyUp(TObject *, uint16_t &, TShiftState) {}

// Call this once the slot no longer refers to the old list, and don't use the pointer afterwards,
// since its nodes may be gone. Null, the state of a slot before its first store, is accepted.
void Tzmidiplayer::releaseslot(midifpointer old)
{
    if (!old)
        return;
    // Still the playing list: kept until the Main list moves on.
    if (old == mainst) {
        // Freeing here would leave mainst, and a cursor walking the list, on dead nodes. Ownership
        // passes to retired, so the list must not be freed anywhere else.
        retired.push_back(old);
        return;
    }
    freelist(old);
}

void Tzmidiplayer::setmain(midifpointer head)
{
    // mainst has to change before the sweep below, which spares whatever it points at. Swept
    // first, the list just being left would be kept, and a head that was itself waiting in retired
    // would be freed as it starts to play.
    mainst = mainc = head;
    // Lists kept alive only because they were playing can go now.
    std::erase_if(retired, [](midifpointer &l) {
        if (l == mainst)
            return false;
        // Returning true drops the entry along with the list, so a later sweep or the destructor
        // can't free it again. The list tails that undostoreClick cuts off also end here: they are
        // never the head of the Main list, so the next call frees them.
        freelist(l);
        return true;
    });
}
