/*
 * Builds the two slicer windows from one shared form and turns their clicks, spins and wheel turns
 * into edits of the slicing state st. A traits record tells the form which part it serves, and
 * small accessors pick the matching fields of the player, so the handlers themselves are mostly
 * common to both. Control runs in stages: checking "Stay At" gives the part a section window and
 * starts it, a right click on the same box turns slicing on, and then the section, length and
 * direction labels take effect. Section windows are computed into the form's own loopfromvar and
 * looptovar first and reach the player through writerange().
 */
#include "editors/Slicers.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include "controls/Graphics.h"

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

FormSlot<TForm4> Form4;
FormSlot<TForm5> Form5;

namespace {
// The flag says whether the form serves Acc2 and decides which player fields it reads and writes.
// The last text is the caption of sButton1, whose action differs too: one twin opens the other
// window, the other copies a player counter.
const SliceTraits acctraits{false, "Acc Section Slice", "Acc2 Slice"};
const SliceTraits acc2traits{true, "Acc2 Section Slice", "Sync"};
// Below this a label's text is hard to read on what lies under it.
constexpr double readableContrast = 4.5;

// What a section, length or direction label is drawn on: the window's ground when its state
// colour reads there, else a chip behind it in the skin's text colour (or black or white, when
// that reads better), so the fixed state colours (lime on a light skin) read under every skin.
TColor chipFor(TColor text, const QWidget *window)
{
    const QPalette &p = window->palette();
    const QColor ink = toQColor(text);
    if (contrastRatio(ink, p.color(QPalette::Window)) >= readableContrast)
        return clBtnFace;  // no chip: the skin's ground
    // The skin's text colour is tried first. Black or white replaces it only while the chip so far
    // is below the limit and the candidate contrasts better, so a skin colour that reads well is
    // kept.
    QColor chip = p.color(QPalette::WindowText);
    for (const QColor c : {QColor(Qt::black), QColor(Qt::white)})
        if (contrastRatio(ink, c) > contrastRatio(ink, chip) && contrastRatio(ink, chip) < readableContrast)
            chip = c;
    return fromQColor(chip);
}

// Runs `restyled` when the window takes a skin: its chips follow the new ground.
class SkinWatch : public QObject {
public:
    // The watched window is also the QObject parent, so the watch is deleted together with the
    // window and needs no other owner.
    SkinWatch(QObject *window, std::function<void()> restyled) : QObject(window), restyled_(std::move(restyled)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == parent() && (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange))
            restyled_();
        // False lets the event go on to the window, which still has to restyle itself.
        return false;
    }

private:
    std::function<void()> restyled_;
};
// The position in this table is the length code stored in stayln, and lengthnames uses the same
// order. The direction tables follow the order of slice::Dir, so these entries can't be rearranged
// on their own.
const char *lengthcaps[6] = {"1", "1/2", "1/3", "1/4", "2/3", "3/4"};
const char *dircaps[4] = {"--->", "<---", "<--->", "<Z>"};
const char *dirnames[4] = {"upp", "dnn", "swch", "z"};
const char *lengthnames[6] = {"one", "onehalf", "one3rd", "one4th", "two3rd", "three4th"};

TFontStyles styleof(bool b, bool i, bool u)
{
    TFontStyles s;
    if (b)
        s.add(fsBold);
    if (i)
        s.add(fsItalic);
    if (u)
        s.add(fsUnderline);
    return s;
}
}  // namespace

TForm4::TForm4() : TSliceForm(acctraits) {}
TForm5::TForm5() : TSliceForm(acc2traits) {}

// Only the controls are made here. The starting state comes from FormCreate, which reads samSpin
// and colours the labels and therefore needs them built.
TSliceForm::TSliceForm(const SliceTraits &t) : traits(t)
{
    setCaption(t.caption);
    buildControls();
}

// Start values are set before the handlers are attached further down, so giving the spins their
// first values runs none of the form's handlers while other controls are still missing.
void TSliceForm::buildControls()
{
    setClientWidth(476);
    setClientHeight(178);
    OnClose = [this](TObject *s) { FormClose(s); };
    OnMouseDown = [this](TObject *, TMouseButton b, TShiftState, int, int) { FormMouseDown(b); };
    OnMouseUp = [this](TObject *, TMouseButton b, TShiftState, int, int) { FormMouseUp(b); };
    OnMouseWheelDown = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(true, s); h = true; };
    OnMouseWheelUp = [this](TObject *, TShiftState s, int, int, bool &h) { FormMouseWheel(false, s); h = true; };

    Label12 = new TLabel(this, "Label12");
    Label12->setCaption("Sections Div");
    Label12->setBounds(8, 10, 90, 16);
    samSpin = new TSpinEdit(this, "samSpin");
    samSpin->setBounds(102, 6, 52, 22);
    samSpin->setMinValue(1);
    samSpin->setMaxValue(32);
    samSpin->setValue(4);
    atloopSpin = new TSpinEdit(this, "atloopSpin");
    atloopSpin->setBounds(160, 6, 52, 22);
    atloopSpin->setMinValue(0);
    // The limit matches the 4 sections samSpin starts with, and samSpinChange moves it later. The
    // value 0 stands for the whole part loop.
    atloopSpin->setMaxValue(4);
    StayAtLp = new TCheckBox(this, "StayAtLp");
    StayAtLp->setCaption("Stay At / Slice");
    StayAtLp->setBounds(220, 8, 118, 20);
    lp = new TCheckBox(this, "lp");
    lp->setCaption("Lp");
    lp->setBounds(342, 8, 40, 20);
    sButton1 = new TButton(this, "sButton1");
    sButton1->setCaption(traits.buttonCaption);
    sButton1->setBounds(386, 6, 82, 24);

    loopLabe = new TLabel(this, "loopLabe");
    loopLabe->setCaption("Section");
    loopLabe->setBounds(8, 42, 50, 18);
    // llabs is indexed from 1 so that index, tag and caption agree on the section number. Clicks
    // read the number from the caption, while the drag uses the tag as index.
    for (int s = 1; s <= 16; ++s) {
        auto *l = new TLabel(this, "l" + std::to_string(s));
        l->setAutoSize(false);
        l->setAlignment(taCenter);
        l->setCaption(std::to_string(s));
        l->setTag(s);
        l->setBounds(62 + 24 * (s - 1), 42, 22, 18);
        l->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { lMouseUp(o, b, sh, x, y); };
        l->OnMouseDown = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { lMouseDown(o, b, sh, x, y); };
        l->OnMouseMove = [this, l](TObject *, TShiftState, int x, int y) {
            // The pressed label holds the pointer: find the label now under it.
            const int fx = l->Left() + x, fy = l->Top() + y;
            // The pointer position is now in window coordinates, the same as the label bounds.
            // Hidden labels are passed over, so a drag can't reach a section beyond those shown.
            // Whether a drag is on at all is checked in lMouseMove.
            for (int k = 1; k <= 16; ++k) {
                TLabel *o = llabs[k];
                if (o->Visible() && fx >= o->Left() && fx < o->Left() + o->Width() && fy >= o->Top() &&
                    fy < o->Top() + o->Height())
                    lMouseMove(o->Tag());
            }
        };
        llabs[s] = l;
    }
    for (int c = 0; c <= 5; ++c) {
        auto *l = new TLabel(this, lengthnames[c]);
        l->setAutoSize(false);
        l->setAlignment(taCenter);
        l->setCaption(lengthcaps[c]);
        l->setBounds(62 + 34 * c, 70, 30, 18);
        l->setVisible(false);
        // c is captured by value and is the length code itself, so clicking "1/3" passes 2.
        l->OnClick = [this, c](TObject *) { lengthClick(c); };
        lengths[c] = l;
    }
    for (int d = 1; d <= 4; ++d) {
        auto *l = new TLabel(this, dirnames[d - 1]);
        l->setAutoSize(false);
        l->setAlignment(taCenter);
        l->setCaption(dircaps[d - 1]);
        l->setBounds(272 + 44 * (d - 1), 70, 40, 18);
        l->setVisible(false);
        // dirs counts from 1 but slice::Dir from 0: "<--->" is label 3 and direction 2, bounce.
        l->OnClick = [this, d](TObject *) { directionClick(slice::Dir(d - 1)); };
        dirs[d] = l;
    }

    Arpslow = new TButton(this, "Arpslow");
    Arpslow->setCaption("Syncop.0");
    Arpslow->setBounds(8, 100, 76, 24);
    arpshift = new TButton(this, "arpshift");
    arpshift->setCaption("Shift");
    arpshift->setBounds(88, 100, 56, 24);
    arpshift->setEnabled(false);
    modsyncplr = new TButton(this, "modsyncplr");
    modsyncplr->setCaption("=");
    modsyncplr->setBounds(148, 100, 30, 24);
    moffset = new TButton(this, "moffset");
    moffset->setCaption("Offset");
    moffset->setBounds(182, 100, 64, 24);
    snapupdn = new TUpDown(this, "snapupdn");
    snapupdn->setMin(-100);
    snapupdn->setBounds(256, 100, 18, 26);
    snapupdn->setVisible(traits.acc2);  // hidden at start in the Acc twin only
    snaplab = new TLabel(this, "snaplab");
    snaplab->setCaption("Snap Off");
    snaplab->setBounds(278, 104, 56, 16);
    snaplab->setVisible(false);
    stayshift = new TUpDown(this, "stayshift");
    stayshift->setMin(-100);
    stayshift->setBounds(340, 100, 18, 26);
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("Note Length");
    Label1->setBounds(8, 142, 76, 16);
    slicenl = new TSpinEdit(this, "slicenl");
    slicenl->setMinValue(0);
    slicenl->setMaxValue(99);
    slicenl->setBounds(88, 138, 52, 22);

    StayAtLp->OnClick = [this](TObject *s) { StayAtLpClick(s); };
    StayAtLp->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { StayAtLpMouseUp(o, b, sh, x, y); };
    samSpin->OnChange = [this](TObject *s) { samSpinChange(s); };
    atloopSpin->OnChange = [this](TObject *s) { atloopSpinChange(s); };
    slicenl->OnChange = [this](TObject *s) { slicenlChange(s); };
    loopLabe->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { loopLabeMouseUp(o, b, sh, x, y); };
    Arpslow->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { ArpslowMouseUp(o, b, sh, x, y); };
    arpshift->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { arpshiftMouseUp(o, b, sh, x, y); };
    modsyncplr->OnClick = [this](TObject *s) { modsyncplrClick(s); };
    modsyncplr->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { modsyncplrMouseUp(o, b, sh, x, y); };
    moffset->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { moffsetMouseUp(o, b, sh, x, y); };
    lp->OnClick = [this](TObject *s) { lpClick(s); };
    sButton1->OnClick = [this](TObject *s) { sButton1Click(s); };
    // The shift is taken over only while slicing. The handlers that reset the shifter outside
    // slicing set lftv to 0 themselves, so the two stay equal there.
    stayshift->OnChangingEx = [this](TObject *, bool &, int v, TUpDownDirection) {
        if (st.stayslice)
            st.lftv = int16_t(v);
    };
    // Only the direction of the press is used; the amount is kept in st by snapstep, not in the
    // control's position.
    snapupdn->OnChangingEx = [this](TObject *, bool &, int, TUpDownDirection d) {
        if (d != updNone)
            slice::snapstep(st, d == updUp);
    };
    // A new skin: each label's chip follows the new ground.
    widget()->installEventFilter(new SkinWatch(widget(), [this] {
        std::vector<TLabel *> labels{loopLabe};
        for (int s = 1; s <= 16; ++s)
            labels.push_back(llabs[s]);
        for (int c = 0; c <= 5; ++c)
            labels.push_back(lengths[c]);
        for (int d = 1; d <= 4; ++d)
            labels.push_back(dirs[d]);
        // The font still holds the label's state colour, so only the chip behind it is worked out
        // anew.
        for (TLabel *l : labels)
            l->setColor(chipFor(l->Font().Color(), widget()));
    }));
    // While the pointer is over one of these spins, FormMouseWheel returns early. Otherwise a
    // wheel turn over a spin would also move the slicing offsets.
    for (TControl *c : {static_cast<TControl *>(samSpin), static_cast<TControl *>(atloopSpin), static_cast<TControl *>(slicenl)}) {
        c->OnMouseEnter = [this](TObject *) { spinused = true; };
        c->OnMouseLeave = [this](TObject *) { spinused = false; };
    }
}

// Text colour for a neutral label: light on the dark skin, black otherwise, and also black while
// the main window does not exist yet.
TColor TSliceForm::blacktext() const { return Form1 && Form1->drkskn ? cl3DLight : clBlack; }

// The chip depends on the text colour, so both are set together. Setting the font colour alone
// could leave the label unreadable on its old chip.
void TSliceForm::colorlabel(TLabel *l, TColor c)
{
    l->Font().setColor(c);
    l->setColor(chipFor(c, widget()));
}


int32_t TSliceForm::partloop() const
{
    return traits.acc2 ? acc2loop : midiplayer->accLoopLength();
}

midifpointer TSliceForm::partlist() const { return traits.acc2 ? midiplayer->ntrlst : midiplayer->mfsustst; }

bool TSliceForm::partplaying() const { return traits.acc2 ? midiplayer->ntrlon : midiplayer->msustain; }

bool TSliceForm::stayat() const { return StayAtLp->Checked(); }

// A middle click on a section label picks notes for editing only when this part is the one chosen
// there.
bool TSliceForm::pickradio() const
{
    return traits.acc2 ? PianoGraph->setacc2->Checked() : PianoGraph->setacc->Checked();
}

// Hands the form's window to the player. Changes to loopfromvar and looptovar stay inside the form
// until this is called.
void TSliceForm::writerange()
{
    if (traits.acc2) {
        midiplayer->acc2loopfromvar = loopfromvar;
        midiplayer->acc2looptovar = looptovar;
    } else {
        midiplayer->accloopfromvar = loopfromvar;
        midiplayer->acclooptovar = looptovar;
    }
}

// Works out the window for the section the spin shows, from st.numinloop, which must be up to
// date. Section 3 of 96 ticks gives 192 to 288; 0 gives the whole part loop. The caller follows it
// with writerange().
void TSliceForm::stayrange()
{
    const int v = atloopSpin->Value();
    if (v == 0) {
        loopfromvar = 0;
        looptovar = uint16_t(partloop());
    } else {
        loopfromvar = uint16_t(st.numinloop * (v - 1));
        looptovar = uint16_t(st.numinloop * v);
    }
}

void TSliceForm::showsections()
{
    // samSpin goes up to 32 but there are 16 labels, so from 16 sections on all of them are
    // visible.
    for (int s = 1; s <= 16; ++s)
        llabs[s]->setVisible(s <= samSpin->Value());
}

// Sets the playing flag, lifts the pause and updates the button caption together, so that what the
// player does and what it shows agree.
void TSliceForm::setplaying()
{
    if (traits.acc2) {
        midiplayer->ntrlon = true;
        midiplayer->acc2pause = false;
        midiplayer->ntrlplay->setCaption("On");
    } else {
        midiplayer->msustain = true;
        midiplayer->accpause = false;
        midiplayer->playsust->setCaption("On");
    }
}

void TSliceForm::FormCreate()
{
    st = slice::State{};
    lastl = 1;
    lspin = 1;
    // The check avoids dividing by zero should the spin hold 0.
    st.numinloop = uint16_t(partloop() / (samSpin->Value() < 1 ? 1 : samSpin->Value()));
    loopfromvar = 0;
    looptovar = st.numinloop;
    writerange();
    for (int c = 0; c <= 5; ++c)
        colorlabel(lengths[c], midiplayer->labcolor);
    for (int s = 1; s <= 16; ++s)
        colorlabel(llabs[s], midiplayer->labcolor);
    colorlabel(loopLabe, midiplayer->labcolor);
    // "--->" is lit because a fresh State has upv set and the other direction flags off.
    colorlabel(dirs[1], clLime);
    for (int d = 2; d <= 4; ++d)
        colorlabel(dirs[d], midiplayer->labcolor);
}

void TSliceForm::init()
{
    // The Acc window calls this whenever its button opens the Acc2 window. An Acc2 that is already
    // slicing keeps its order instead of being cleared by that.
    if (traits.acc2 && st.stayslice)
        return;
    StayAtLp->setChecked(false);
    slice::clearorder(st);
    colorlabel(dirs[1], clLime);
    for (int d = 2; d <= 4; ++d)
        colorlabel(dirs[d], blacktext());
    for (int s = 1; s <= 16; ++s) {
        llabs[s]->setVisible(false);
        colorlabel(llabs[s], blacktext());
        llabs[s]->setTag(s);
    }
    showsections();
}

void TSliceForm::FormClose(TObject *)
{
    // Closing ends slicing and takes the offsets, filter, loop box and note length back to
    // neutral, so none of them goes on working from a window that is no longer shown.
    StayAtLp->setChecked(false);
    st.stayslice = false;
    st.snapupdnv = 0;
    st.sync.splr = 0;
    st.splr2 = 0;
    resetsyncop();
    lp->setChecked(false);
    slicenl->setValue(0);
    if (traits.acc2)
        for (int s = 1; s <= 16; ++s)
            llabs[s]->Font().setStyle({});
}

// The filter, its button captions and the flag in voiceinfo are reset in one place, so the window
// can't show a filter that is off. The "=" caption is right because the reset also ends swing.
void TSliceForm::resetsyncop()
{
    st.sync.reset();
    Arpslow->setCaption("Syncop.0");
    voiceinfo->syncop = false;
    arpshift->setEnabled(false);
    moffset->setCaption("Offset");
    modsyncplr->setCaption("=");
}

// ------------------------------------------------------------------ section labels

void TSliceForm::lMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // A right press starts the drag that lMouseMove follows; the release on a label or on the
    // window ends it.
    if (Button == mbRight)
        Mousedn = true;
}

void TSliceForm::lMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    auto *l = static_cast<TLabel *>(Sender);
    if (Button == mbRight) {
        // The end of a right-drag: the picks stay (only a release on the window clears them).
        Mousedn = false;
        // With no last label remembered, the next drag may start on the label where this one
        // ended.
        lastag = 0;
        return;
    }
    // Left and middle clicks work only while slicing and while the part plays.
    if (!st.stayslice || !partplaying())
        return;
    Mousedn = false;
    // A caption that is no number gives 0, which is never in the order through add(), since that
    // refuses sections below 1.
    const int a = std::atoi(l->Caption().c_str());
    if (Button == mbLeft) {
        slice::toggle(st, a);
        return;
    }
    // Middle: the section's notes are picked for editing.
    if (!pickradio())
        return;
    labselnum = 0;
    // Bold marks the current pick, so a second middle click on it ends the pick; labselnum is
    // already 0 by then.
    if (l->Font().Style().has(fsBold)) {
        l->Font().setStyle({});
        selfilter = false;
        return;
    }
    if (!st.has(a))
        return;
    // One section is picked at a time, so the marks of an earlier pick go before this one is set.
    for (int s = 1; s <= 16; ++s)
        llabs[s]->Font().setStyle({});
    l->Font().setStyle(styleof(true, false, true));
    labselnum = int16_t(l->Tag());
    // The range follows the section's length code: section 2 of 96 ticks at one half gives 96 to
    // 144, not 192.
    const slice::Range r = slice::sectionrange(st.numinloop, a, a >= 1 && a <= 16 ? st.stayln[a] : 0);
    accfromvar = int16_t(r.from);
    acctovar = int16_t(r.to);
    const chanset32 chans = traits.acc2 ? voiceinfo->mixchns3 : voiceinfo->mixchns2;
    // For Acc2 the filter goes on even if no note falls in the section; for Acc it takes at least
    // one matching note.
    if (traits.acc2)
        selfilter = true;
    // The last node, the one without a link, ends the list and is not treated as a note.
    for (midifpointer n = partlist(); n && n->link; n = n->link) {
        // The flag is written for notes outside the range too, which clears what an earlier pick
        // left. Both ends count, so a note exactly on the end tick is picked.
        n->proll = chanHas(chans, n->midichan) && accfromvar <= n->miditime && n->miditime <= acctovar;
        if (n->proll)
            selfilter = true;
    }
}

void TSliceForm::lMouseMove(int tag)
{
    // The pointer sends many moves inside one label. Comparing with the last tag makes a label
    // switch once when it is entered, not on and off with each move.
    if (!Mousedn || !st.stayslice || tag == lastag)
        return;
    lastag = int16_t(tag);
    TLabel *l = llabs[tag];
    const int a = std::atoi(l->Caption().c_str());
    if (st.has(a)) {
        slice::remove(st, a);
        colorlabel(l, blacktext());
    } else if (slice::add(st, a)) {
        // A refused add, such as a 17th entry, leaves the label's colour alone.
        colorlabel(l, clGreen);
    }
}

// Pressing a button other than the left on the bare window also arms the drag, so it can begin
// beside the labels.
void TSliceForm::FormMouseDown(TMouseButton Button) { Mousedn = Button != mbLeft; }

void TSliceForm::FormMouseUp(TMouseButton Button)
{
    // A right release on the window itself drops the picks, unlike one on a label, which returns
    // before touching them.
    if (Button == mbRight) {
        for (int s = 1; s <= 16; ++s)
            llabs[s]->Font().setStyle({});
        selfilter = false;
    }
    Mousedn = false;
    lastag = 0;
}

// ------------------------------------------------------------------ Stay At and sections

void TSliceForm::StayAtLpClick(TObject *)
{
    // What the part plays changes either way: its pass goes on afresh and nothing it sounds is
    // left to a note-off the new window may never reach.
    if (midiplayer)
        midiplayer->accpartchanged(traits.acc2);
    // The old shift belonged to the previous window, so the value and the shifter go back to 0
    // together.
    st.lftv = 0;
    stayshift->setPosition(0);
    if (StayAtLp->Checked()) {
        lp->setChecked(false);
        st.snapupdnv = 0;
        labselnum = 0;
        st.sync.splr = 0;
        st.splr2 = 0;
        atloopSpin->setValue(1);
        // Length and direction labels act on the slice order, so they stay hidden until a right
        // click on the box starts slicing.
        for (int c = 0; c <= 5; ++c)
            lengths[c]->setVisible(false);
        for (int d = 1; d <= 4; ++d)
            dirs[d]->setVisible(false);
        if (traits.acc2)
            midiplayer->acc2pause = false;
        else
            midiplayer->accpause = false;
        // This also turns stayslice off, so checking the box begins with one fixed section and an
        // empty order.
        slice::clearorder(st);
        colorlabel(dirs[1], clLime);
        for (int d = 2; d <= 4; ++d)
            colorlabel(dirs[d], midiplayer->labcolor);
        for (int s = 1; s <= 16; ++s) {
            llabs[s]->setVisible(false);
            colorlabel(llabs[s], midiplayer->labcolor);
        }
        // The order matters from here: the section length comes first because stayrange()
        // multiplies by it, and writerange() passes on what stayrange() worked out.
        st.numinloop = slice::sectionlength(partloop(), samSpin->Value());
        if (atloopSpin->Value() == 0)
            atloopSpin->setValue(1);
        atloopSpin->setMaxValue(samSpin->Value());
        stayrange();
        writerange();
        setplaying();
        PianoGraph->newmidioutreset();
    } else {
        // Unchecking ends slicing along with "Stay At". The window last written to the player is
        // not changed by this branch.
        st.stayslice = false;
        lp->setChecked(false);
        st.snapupdnv = 0;
        snapupdn->setVisible(false);
        snaplab->setVisible(false);
        snaplab->setCaption("Snap Off");
    }
}

void TSliceForm::StayAtLpMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle) {
        // The cycling slice runs in Player 1 and its own Stay At box names it.
        if (midiplayer->cycleslice) {
            if (traits.acc2)
                midiplayer->cyclesliceacc2 = int16_t(atloopSpin->Value());
            else
                midiplayer->cyclesliceacc = int16_t(atloopSpin->Value());
        }
        return;
    }
    // The right click switches slicing on and off, and only has a meaning while "Stay At" is
    // checked.
    if (Button != mbRight || !StayAtLp->Checked())
        return;
    if (traits.acc2) {
        midiplayer->cyclesliceacc2 = 0;
        midiplayer->acc2sliceon = false;
    } else {
        labselnum = 0;
    }
    st.stayslice = !st.stayslice;
    if (!st.stayslice) {
        // The slice the part was in is left: its pass goes on afresh from where it is.
        midiplayer->accpartchanged(traits.acc2);
        // "Stay At" goes on in the window of the last slice, unless that lies wholly past the
        // part's loop end (a section the order kept when "Sections Div" was lowered): nothing
        // would strike there again, so it takes the section the spin shows, as checking it does.
        const int32_t from = traits.acc2 ? midiplayer->acc2loopfromvar : midiplayer->accloopfromvar;
        // With a part loop of 192, an old slice window starting at 288 could not be reached, so
        // the section in the spin is used. One starting at 96 is kept.
        if (from >= partloop()) {
            stayrange();
            writerange();
        }
        snapupdn->setVisible(false);
        snaplab->setVisible(false);
        for (int d = 1; d <= 4; ++d)
            dirs[d]->setVisible(false);
        for (int c = 0; c <= 5; ++c)
            lengths[c]->setVisible(false);
        colorlabel(loopLabe, midiplayer->labcolor);
        for (int s = 1; s <= 16; ++s) {
            // The marks for the playing and the picked section go as well, since the labels are
            // hidden until slicing starts again.
            llabs[s]->Font().setStyle({});
            llabs[s]->setVisible(false);
        }
        return;
    }
    slice::State &s = st;
    // A step span below 1 (a section shorter than 4 ticks) counts as 1.
    s.numinloopsr = s.numinloopsrtmp = uint16_t(std::max(1, s.numinloop / 4));
    if (!traits.acc2) {
        Tmidiplayer *mp = midiplayer;
        if (!mp->accpunch) {
            mp->accstim = 20;
            // The restart is given 0 when the player's own stayslice is set, otherwise its present
            // mtimercnt.
            if (mp->msustinit && (storeplay || mp->repeatbool))
                mp->accpunchrestart(mp->stayslice ? 0 : int32_t(mp->mtimercnt));
        }
    }
    snapupdn->setVisible(true);
    snaplab->setCaption("Snap Off");
    colorlabel(loopLabe, clLime);
    // The part loop or the number of sections may have changed since the box was checked, so the
    // length is worked out again before the order starts.
    s.numinloop = slice::sectionlength(partloop(), samSpin->Value());
    atloopSpin->setMaxValue(samSpin->Value());
    for (int k = 1; k <= 16; ++k)
        llabs[k]->Font().setStyle({});
    showsections();
    for (int d = 1; d <= 4; ++d)
        dirs[d]->setVisible(true);
    for (int c = 0; c <= 5; ++c)
        lengths[c]->setVisible(true);
    lspin = int16_t(atloopSpin->Value());
    // 0 means the whole loop and is no section: startslicing() would refuse it and the order would
    // begin empty.
    if (lspin == 0) {
        atloopSpin->setValue(1);
        lspin = 1;
    }
    // startslicing() derives the step from the new section length. If the length went from 96 to
    // 48 it would set 12, and the saved 24 is put back afterwards.
    const uint16_t keepsr = s.numinloopsr;
    slice::startslicing(s, lspin);
    // The step length was taken from the section length before the recomputation.
    s.numinloopsr = s.numinloopsrtmp = keepsr;
}

void TSliceForm::samSpinChange(TObject *)
{
    st.numinloop = slice::sectionlength(partloop(), samSpin->Value());
    st.numinloopsr = st.numinloopsrtmp = st.numinloop;
    // The section spin may not point past the last section, and its limit stays at least 1.
    atloopSpin->setMaxValue(samSpin->Value() < 1 ? 1 : samSpin->Value());
    if (!p2active && !st.stayslice && atloopSpin->Value() > 0) {
        stayshift->setPosition(0);
        st.lftv = 0;
    }
    // While slicing, the window is left alone and only the number of visible labels changes.
    // Otherwise the fixed window is worked out again at once.
    if (st.stayslice) {
        showsections();
    } else {
        // The old bounds are kept to see whether the window really moved. With a loop of 384 on
        // section 1, going from 4 to 8 sections turns 0 to 96 into 0 to 48, so the sounding notes
        // are ended.
        const uint16_t from = loopfromvar, to = looptovar;
        stayrange();
        writerange();
        // "Stay At" plays the moved window now: what the part holds may have its note-off
        // outside it and ends here (below 20 too, which no sweep reaches).
        if (StayAtLp->Checked() && midiplayer && (from != loopfromvar || to != looptovar))
            midiplayer->accpartchanged(traits.acc2);
    }
    StayAtLp->SetFocus();
}

void TSliceForm::atloopSpinChange(TObject *)
{
    if (atloopSpin->Value() < 0)
        atloopSpin->setValue(0);
    const int v = atloopSpin->Value();
    lspin = int16_t(v);
    // 0 selects no section, so there is no label to mark; only lspin takes the value.
    if (v == 0)
        return;
    if (!st.stayslice) {
        stayshift->setPosition(0);
        st.lftv = 0;
    }
    if (TCheckBox *t = PianoGraph->toloopnum) {
        t->setChecked(false);
        t->setEnabled(false);
        t->setVisible(false);
    }
    if (!StayAtLp->Checked())
        return;
    if (st.stayslice) {
        // The label left behind loses its lime colour and italics. If it was bold it is the
        // section picked for editing, so bold and underline stay.
        if (lastl >= 1 && lastl <= 16) {
            TLabel *old = llabs[lastl];
            colorlabel(old, midiplayer->labcolor);
            const bool wasbold = old->Font().Style().has(fsBold);
            old->Font().setStyle(styleof(wasbold, false, wasbold));
        }
        lastl = uint16_t(v);
        if (v <= 16) {
            TLabel *now = llabs[v];
            // Italic marks the current section; one that is also picked gets bold and underline on
            // top.
            now->Font().setStyle(now->Tag() == labselnum ? styleof(true, true, true) : styleof(false, true, false));
            colorlabel(now, clLime);
            // Lights the length of the section just entered. A code outside the table falls back
            // to the whole length, which keeps the index within the six labels.
            colorlabel(lengths[st.stayln[v] <= 5 ? st.stayln[v] : 0], clLime);
        }
    } else {
        // Without slicing, the current section's label replaces the previous one. Values above 16
        // have no label, hence the checks on both sides.
        if (lastl >= 1 && lastl <= 16)
            llabs[lastl]->setVisible(false);
        lastl = uint16_t(v);
        if (v <= 16)
            llabs[v]->setVisible(true);
    }
}

// The length goes to the section being repeated if repeatboolacc is set, else to the one picked
// for editing, else to the one in the spin. A section outside the order takes no length, and then
// no label is lit.
void TSliceForm::lengthClick(int code)
{
    int target;
    if (midiplayer->repeatboolacc)
        target = st.repslicenum;
    else if (labselnum < 1)
        target = atloopSpin->Value();
    else
        target = labselnum;
    if (target >= 1 && target <= 16 && st.has(target))
        st.stayln[target] = uint8_t(code);
    for (int c = 0; c <= 5; ++c)
        colorlabel(lengths[c], c == code && st.has(target) ? clLime : midiplayer->labcolor);
}

void TSliceForm::directionClick(slice::Dir d)
{
    Tmidiplayer *mp = midiplayer;
    if (traits.acc2 ? mp->repeatbooldub2 : mp->repeatbooldub) {
        int16_t &w = traits.acc2 ? mp->repeatpatdub2 : mp->repeatpatdub;
        // The counter runs from 1 to 4 and returns to 1 after 4. A click advances it whichever
        // direction was clicked.
        w = int16_t(w + 1 > 4 ? 1 : w + 1);
    }
    if (!traits.acc2)
        st.swv2bool = false;
    slice::direction(st, d);
    // The labels count from 1 and the direction from 0, so the clicked one is at d + 1.
    for (int k = 1; k <= 4; ++k)
        colorlabel(dirs[k], k == int(d) + 1 ? clLime : mp->labcolor);
}

// A right click turns an order of 2, 5 into 3, 6 and a left click takes it back. Another button
// changes no entry and just recounts the order.
void TSliceForm::loopLabeMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight || Button == mbLeft)
        slice::shift(st, Button == mbRight);
    else
        slice::rebuild(st);
}

// ------------------------------------------------------------------ Syncop

void TSliceForm::ArpslowMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The first left click sets divisor 2 and shows "Syncop.1", and the shift button becomes
    // usable. A right click returns the divisor to 1, and the middle button clears the phase
    // offset but keeps the divisor.
    if (Button == mbLeft) {
        const int n = slice::arpslowLeft(st.sync);
        Arpslow->setCaption("Syncop." + std::to_string(n));
        arpshift->setEnabled(true);
        voiceinfo->syncop = true;
    } else if (Button == mbRight) {
        slice::arpslowRight(st.sync);
        Arpslow->setCaption("Syncop.0");
        voiceinfo->syncop = false;
        arpshift->setEnabled(false);
    } else {
        st.sync.splr = 0;
    }
}

void TSliceForm::arpshiftMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Left moves the remainder that plays, right adds the present one to the extra set, and the
    // middle button empties that set. To let 0 and 2 both play, store 0 with a right click, then
    // step left twice.
    if (Button == mbLeft)
        slice::arpshiftLeft(st.sync);
    else if (Button == mbRight)
        slice::arpshiftRight(st.sync);
    else
        slice::arpshiftMiddle(st.sync);
}

void TSliceForm::modsyncplrClick(TObject *)
{
    slice::modsyncToggle(st.sync);
    // Turning swing on sets its remainder to 0, so "/" is the right caption whatever was chosen
    // the last time.
    modsyncplr->setCaption(st.sync.swgbplr ? "/" : "=");
}

void TSliceForm::modsyncplrMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Outside swing the remainder is not used, so the right button does nothing and "=" stays.
    if (Button == mbRight && st.sync.swgbplr) {
        slice::modsyncRight(st.sync);
        modsyncplr->setCaption(st.sync.remainplr == 0 ? "/" : "\\");
    }
}

void TSliceForm::moffsetMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        slice::moffsetRight(st.sync);
        // The caption is read after the switch, so it names the mode now in force.
        moffset->setCaption(st.sync.srpt2plr ? "Offset2" : "Offset");
    } else if (Button == mbLeft) {
        // Slicing is passed on because the plain phase offset does not move then, while the step
        // of "Offset2" still does.
        slice::moffsetLeft(st.sync, st.stayslice);
    } else {
        slice::moffsetMiddle(st.sync);
    }
}

// ------------------------------------------------------------------ small controls

void TSliceForm::lpClick(TObject *)
{
    // The link works one way: checking this box checks the other, but unchecking it leaves the
    // other as it is.
    if (lp->Checked() && PianoGraph->onptLp)
        PianoGraph->onptLp->setChecked(true);
}

void TSliceForm::slicenlChange(TObject *)
{
    if (slicenl->Value() < 0)
        slicenl->setValue(0);
    Tmidiplayer *mp = midiplayer;
    // A value can be set before the player exists, and the rest of the handler needs it.
    if (!mp)
        return;
    // The notes sounding were struck for the old length: they end now, whoever was to end them.
    mp->accpartchanged(traits.acc2);
    // The Acc length reaches durv3 straight away only for a positive value while one of these
    // repeat modes is on. Setting 0 leaves durv3 as it was.
    if (!traits.acc2 && slicenl->Value() > 0 && (mp->repeatboolacc || mp->dub2 || mp->repeatbooldub))
        mp->durv3 = int16_t(slicenl->Value());
    StayAtLp->SetFocus();
}

void TSliceForm::sButton1Click(TObject *)
{
    if (traits.acc2) {
        // Acc2 takes over the player's main counter, which puts both at the same position.
        midiplayer->mtimercntntrl = midiplayer->mtimercnt;
        return;
    }
    // init() comes before Show() so that the window opens with its labels already set, and a
    // minimized window is then brought back to normal size.
    Form5->init();
    Form5->Show();
    if (Form5->WindowState() == wsMinimized)
        Form5->setWindowState(wsNormal);
}

void TSliceForm::FormMouseWheel(bool down, TShiftState Shift)
{
    if (spinused)
        return;
    Tmidiplayer *mp = midiplayer;
    if (Shift.has(ssShift)) {
        // Resizing happens once per value of arpseqtim: further turns are ignored until it
        // changes, which keeps a fast wheel from scaling the window many times in a row. One turn
        // scales to 95 or 105 percent, so a width of 476 shrinks to about 452.
        if (mp->lastarpseqtim != mp->arpseqtim) {
            mp->lastarpseqtim = mp->arpseqtim;
            ScaleBy(down ? 95 : 105, 100);
        }
        return;
    }
    // A turn without Shift goes to the slicing state and moves the focus to the check box, away
    // from whichever control had it.
    StayAtLp->SetFocus();
    slice::wheel(st, down);
}
