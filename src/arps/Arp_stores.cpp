// Stored chords on the rest boxes, their label and menu, "Prev" and the Mix window's undo path.
#include "arps/Arp.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <algorithm>

namespace {
// A stored chord holds notes 24..103 only.
noteset storable(const noteset &s)
{
    noteset t;
    for (int n = 24; n <= 103; ++n)
        if (s.has(n))
            t.add(n);
    return t;
}
}  // namespace

// Searches the ten slots for the one tied to a box and gives 0 when there is none. A free slot
// carries arpos 0, so asking for box 0 would match it; the box > 0 test turns that match into "no
// slot" as well.
int TArpBase::slotOf(int box) const
{
    for (int s = 1; s <= 10; ++s)
        if (storelist[s].arpos == box)
            return box > 0 ? s : 0;
    return 0;
}

// Steps through three modes: "/Rests/" to "/Store/" to "/Play/Rec" and back. After a click
// storesbool and playstoresbool are not both true, and rest1Click and rest1MouseDown read the pair
// to decide what a box means.
void TArpBase::FeelClick(TObject *)
{
    // Stays set while the boxes are rewritten below. If setChecked raises a click in "/Store/"
    // mode, rest1Click would otherwise take it for the user's and fill or clear a slot.
    FeelClk = true;
    recstore = false;
    Tmidiplayer &m = *midiplayer;
    int16_t &pos = m.*tr.storebox;
    if (playstoresbool) {
        storesbool = playstoresbool = false;
        pos = -2;
    } else if (storesbool) {
        storesbool = false;
        // The sequence joins the partners' where one of them plays.
        const int16_t p1 = m.*tr.partner1, p2 = m.*tr.partner2;
        // A partner at -1 or higher counts as playing, and partner1 is asked first: partner1 at 4
        // gives 3, partner1 at -2 with partner2 at 7 gives 6, and both at -2 give -2.
        pos = static_cast<int16_t>(p1 >= -1 ? p1 - 1 : p2 >= -1 ? p2 - 1 : -2);
        playstoresbool = true;
    } else {
        storesbool = true;
    }
    if (playstoresbool) {
        Feel->setCaption("/Play/Rec");
        recstore = true;
    } else if (storesbool) {
        Feel->setCaption("/Store/");
        for (int b = 1; b <= 30; ++b)
            rests[b]->setChecked(storeboxbool[b]);
    } else {
        Feel->setCaption("/Rests/");
        // rest1MouseDown may have left a box of this row standing 5 pixels high, so the row is
        // levelled on box 15.
        for (int b = 1; b <= 14; ++b)
            rests[b]->setTop(rests[15]->Top());
        for (int b = 1; b <= 30; ++b)
            rests[b]->setChecked(restsbool[b]);
    }
    FeelClk = false;
}

void TArpBase::FeelMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    recstoreact = false;
    if (Button == mbLeft)
        return;
    staypoptg = false;
    if (playstoresbool) {
        // In play mode a button other than the left one switches recording on and off without
        // leaving the mode; a left release has already returned above.
        recstore = !recstore;
        Feel->setCaption(recstore ? "/Play/Rec" : "/Play/");
    } else {
        recstore = false;
    }
}

void TArpBase::FeelMouseEnter(TObject *) { midiplayer->globhelpobj = Feel; }

void TArpBase::rest1Click(TObject *Sender)
{
    auto *box = dynamic_cast<TCheckBox *>(Sender);
    if (!box)
        return;
    const int b = box->Tag();
    if (b < 1 || b > 30)
        return;
    // In "/Rests/" mode a box is a plain rest flag, and no slot is touched.
    if (!storesbool && !playstoresbool) {
        restsbool[b] = box->Checked();
        return;
    }
    if (FeelClk)
        return;
    if (box->Checked()) {
        storeboxbool[b] = true;
        // storelistcnt is the number of the last box in use, not a count of chords: checking box
        // 12 alone makes it 12.
        if (b > storelistcnt)
            storelistcnt = b;
        int s = 1;
        while (s <= 10 && storelist[s].arpos != 0)
            ++s;
        if (s > 10)
            return;  // all ten taken: the box stays checked and stores nothing
        storelist[s].arpos = static_cast<int16_t>(b);
        // With no current set, chordset() supplies one, and it stays in curset after the store.
        if (curset.empty())
            curset = chordset();
        storelist[s].nos = storable(curset);
        storelist[s].cap = PianoGraph->Caption();
        return;
    }
    storeboxbool[b] = false;
    // Unchecking the last box moves the end down to the next one still checked: with 3, 7 and 12
    // stored, clearing 12 gives 7. If none is left, storelistcnt keeps its value.
    if (b == storelistcnt)
        for (int k = 30; k >= 1; --k)
            if (storeboxbool[k]) {
                storelistcnt = k;
                break;
            }
    // A box that was checked while all ten slots were taken has no slot, so there may be nothing
    // to free. Setting arpos to 0 is what makes the slot available again.
    if (const int s = slotOf(b)) {
        storelist[s].arpos = 0;
        storelist[s].nos.clear();
    }
}

void TArpBase::rest1MouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    auto *box = dynamic_cast<TCheckBox *>(Sender);
    if (!box)
        return;
    const int b = box->Tag();
    TMenuItem *const firstsix[6] = {setend, Fretboard1, Keyboard1, CopyMove1, Startat1, SetStartallat1};
    if (!storesbool && !playstoresbool) {
        for (TMenuItem *it : firstsix)
            it->setEnabled(false);
        return;
    }
    // Outside "/Rests/" the items that act on the pressed box are offered again.
    for (TMenuItem *it : {setend, CopyMove1, Startat1, SetStartallat1})
        it->setEnabled(true);
    // Both rows go back to their own height, the pressed box stands 5 pixels above its row.
    auto realign = [this, b] {
        for (int k = 1; k <= 14; ++k)
            rests[k]->setTop(rests[15]->Top());
        for (int k = 16; k <= 29; ++k)
            rests[k]->setTop(rests[30]->Top());
        const int base = b <= 15 ? rests[15]->Top() : rests[30]->Top();
        if (b == 15 || b == 30)
            rests[b == 15 ? 14 : 29]->setTop(base);
        rests[b]->setTop(base - 5);
    };
    // The right button picks the box the menu items will act on. In play mode it also toggles
    // staypoptg, and the box is raised while that is on.
    if (Button == mbRight) {
        poptg = b;
        if (playstoresbool)
            staypoptg = !staypoptg;
        if (staypoptg)
            realign();
        return;
    }
    if (Button != mbMiddle)
        return;
    poptg = b;
    realign();
    // tr.storebox is a pointer to member, so the same code writes the player field that belongs to
    // this arpeggiator.
    midiplayer->*tr.storebox = static_cast<int16_t>(b);
    istore = slotOf(b);
    if (istore <= 0)
        return;
    const storelisttype &st = storelist[istore];
    prevset = st.nos;
    setCaption(st.cap);
    // Puts the stored notes, lowest first, over the entries already in arprec without changing
    // their number. With four entries and a chord of three notes, the fourth entry keeps its old
    // note.
    size_t r = 0;
    for (int n = 25; n <= 90 && r < arprec.size() && int(r) < arparcnt; ++n)
        if (st.nos.has(n))
            arprec[r++].arpnotes = static_cast<int16_t>(n);
}

// Makes the box last pressed the end of the sequence; Play1Click goes to box 1 for anything beyond
// it.
void TArpBase::setendClick(TObject *) { storelistcnt = poptg; }

void TArpBase::CopyMove1Click(TObject *)
{
    if (const int s = slotOf(poptg))
        curset = storelist[s].nos;
}

void TArpBase::Startat1Click(TObject *) { midiplayer->*tr.storebox = static_cast<int16_t>(poptg - 1); }

// Writes one less than the pressed box to this arpeggiator and both partners, so box 5 leaves all
// three at 4.
void TArpBase::SetStartallat1Click(TObject *)
{
    Tmidiplayer &m = *midiplayer;
    const auto v = static_cast<int16_t>(poptg - 1);
    m.*tr.storebox = v;
    m.*tr.partner1 = v;
    m.*tr.partner2 = v;
}

// Overwrites the chord and label of a slot but leaves its arpos, so the slot stays on its box. A
// slot number outside 1..10 stores nothing, yet recstoreact is cleared all the same.
void TArpBase::recstorepro(int16_t istorevar)
{
    if (istorevar > 0 && istorevar <= 10) {
        if (curset.empty())
            curset = chordset();
        storelist[istorevar].nos = storable(curset);
        storelist[istorevar].cap = PianoGraph->Caption();
    }
    recstoreact = false;
}

void TArpBase::loadnotes(const noteset &set, bool voicing)
{
    arparcnt = 0;
    arprec.clear();
    if (voicing)
        for (int c = 1; c <= 12; ++c)
            arp1voicemrkd[c].fill(false);
    // An empty set leaves setloaded as it was, although the note list has already been emptied.
    if (!set.empty())
        setloaded = 0;
    const voicetable &t = Form1->Fretboard1->Checked() ? LayoutForm->lonums : LayoutForm->plonums;
    int row = 0, col = 0;
    for (int n = 25; n <= 100; ++n) {
        if (!set.has(n))
            continue;
        // The last cell holding the note; none keeps the cell of the note before.
        for (int c = 1; c <= 12; ++c)
            for (int l = 1; l <= 6; ++l)
                if (t[c][l].note == n) {
                    row = c;
                    col = l;
                }
        if (row >= 1 && row <= 12 && (!voicing || (col >= 1 && col <= 6))) {
            if (voicing)
                arp1voicemrkd[row][col] = true;
            pcAdd(setloaded, row);
        }
        // The note list stops at twelve entries; higher notes still reach setloaded and the
        // voicing marks.
        if (arprec.size() < 12) {
            arprectype r;
            r.arpnotes = static_cast<int16_t>(n);
            r.zz = static_cast<int16_t>(row);
            r.qq = static_cast<int16_t>(col);
            arprec.push_back(r);
        }
    }
    arparcnt = int32_t(arprec.size());
}

// "Prev" goes back to the chord before; the Mix window's "Undo" goes back to the first one.
// Either way the chord that was loaded becomes the one "Prev" returns to.
void TArpBase::recallchord(noteset to, bool swapnames, bool fromprev)
{
    offmidi();
    if (swapnames) {
        std::swap(Arp1str, Arp1strbu);
        std::swap(Arp1notestr, Arp1notestrbu);
    }
    // The order matters: muteButtClick passes prevset itself, and this line overwrites it. That
    // works because the parameter is a copy. With chord A current and B in prevset, the call
    // leaves B current and A in prevset, so a second call swaps them back.
    prevset = storable(curset);
    curset = to;
    loadnotes(curset, fromprev);
    // An empty chord stops here: nothing is sorted or played, but the names and prevset have
    // already changed.
    if (arparcnt == 0)
        return;
    getname = false;
    // previn is raised just for the sorting and playing of a recalled chord and must drop again
    // afterwards.
    previn = true;
    sortloaded();
    arpplay();
    previn = false;
}

void TArpBase::muteButtClick(TObject *) { recallchord(prevset, tr.captionAlways || !playstoresbool, true); }

void TArpBase::muteButt2() { recallchord(arporig, tr.undoSwapsNames && !playstoresbool, false); }

void TArpBase::Play1Click(TObject *)
{
    int16_t &box = midiplayer->*tr.storebox;
    box = static_cast<int16_t>(poptg);
    if (poptg <= 0)
        return;
    // A box past the end starts the sequence over: box 20 with the end at 8 gives box 1.
    if (poptg > storelistcnt)
        box = 1;
    const int s = slotOf(box);
    if (!s)
        return;
    // The stored chord goes through prevset because muteButtClick at the end loads and plays
    // whatever is there. The label goes to Arp1strbu for the same reason: recallchord swaps it
    // into Arp1str when names are swapped.
    prevset = storelist[s].nos;
    if (Form1->Fretboard1->Checked()) {
        Fretboard1Click(this);
        Arp1strbu = GuitarGraph->Caption();
    } else {
        Keyboard1Click(this);
        Arp1strbu = PianoGraph->Caption();
    }
    muteButtClick(this);
}

namespace {
// Shows box poptg's stored chord on one view: its shown and highlight flags cleared, then the
// voices of the last slot on that box highlighted.
bool showstored(TArpBase &w, Array1<keyposrec *, 12> &table, const voicetable &notes, int first,
                TForm *view)
{
    if (w.poptg < 1 || w.poptg > 30 || !w.rests[w.poptg]->Checked())
        return false;
    for (int c = 1; c <= 12; ++c)
        for (int l = first; l <= 6; ++l)
            if (table[c]) {
                table[c]->shown[l] = false;
                table[c]->marked[l] = false;
            }
    // A checked box without a slot leaves this at 0; the view is then shown with its flags cleared
    // and graphset becomes 0.
    int slot = 0;
    for (int s = 1; s <= 10; ++s)
        if (w.storelist[s].arpos == w.poptg)
            slot = s;
    pcset set = 0;
    if (slot)
        for (int n = 25; n <= 100; ++n) {
            if (!w.storelist[slot].nos.has(n))
                continue;
            // The break leaves only the inner loop, so a note is marked once in each c that holds
            // it. Its class is added to the set even where the table has no record to mark.
            for (int c = 1; c <= 12; ++c)
                for (int l = first; l <= 6; ++l)
                    if (notes[c][l].note == n) {
                        if (table[c])
                            table[c]->marked[l] = true;
                        pcAdd(set, c);
                        break;
                    }
        }
    graphset = set;
    view->Show();
    if (w.tr.number == 2)
        view->setWindowState(wsNormal);
    return true;
}
}  // namespace

void TArpBase::Fretboard1Click(TObject *)
{
    if (showstored(*this, fretpos, LayoutForm->lonums, 1, GuitarGraph))
        GuitarGraph->loaddriv(0);
}

void TArpBase::Keyboard1Click(TObject *)
{
    if (showstored(*this, keypos, LayoutForm->plonums, 3, PianoGraph))
        PianoGraph->loaddriv(0);
}
