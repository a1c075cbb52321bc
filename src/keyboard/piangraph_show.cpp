// What the keyboard shows of the stored lists and the arpeggiators ("Show Chan Vc", "Show
// Arp1/2/3", "Clear Vc", "Combn", "Refresh") and the note sets built from the drawing.
#include "keyboard/piangraph.h"
#include "editors/Session.h"

#include "arps/Arp.h"
#include "fretboard/FbLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace {
// Turns stored note-ons, strum notes and arpeggiator notes into lit keys and into sets of pitch
// classes (1 to 12). A MIDI number is looked up by scanning the layout table over classes and
// octave slots 3 to 6, so a note with no table cell leaves no trace. The list displays first
// settle a list, its channels and a time window, then walk the notes, flag keypos and gather
// classes. The gathered set passes through the player's accumset, which can carry over from one
// display to the next, or goes straight to graphset; the drawing calls come after that.
int tablenote(int pc, int s) { return LayoutForm->plonums[pc][s].note; }

// Spelling from the player's current chord: no two of its notes on one letter.
void spellfrom(pcset rep)
{
    // The table follows the current useflats. With useflats on and classes 2 and 3 both in rep,
    // the first pair matches and useflats goes off. The pairs {12, 1} wrap round the octave.
    static const int sharpPairs[5][2] = {{2, 3}, {5, 6}, {7, 8}, {9, 10}, {12, 1}};
    static const int flatPairs[5][2] = {{1, 2}, {4, 5}, {6, 7}, {8, 9}, {11, 12}};
    const auto &pairs = useflats ? sharpPairs : flatPairs;
    for (const auto &p : pairs)
        if (pcHas(rep, p[0]) && pcHas(rep, p[1])) {
            // One flip per call: a second matching pair in the same table would flip the spelling
            // back.
            useflats = !useflats;
            return;
        }
}
}  // namespace

// Clears keypos from slot lo up to 6. Callers pass 3 for the slots the note displays fill, and
// showarp passes 1.
void TPianoGraph::clearshownmarks(int lo)
{
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = lo; s <= 6; ++s)
            keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
}

// Returns the classes of the arpeggiators' notes and, on the way, tags each matched record with
// its class in zz.
pcset TPianoGraph::arpcollect()
{
    pcset a = 0;
    // Arp1, Arp2, Arp3, then the Alt. windows; the records are held from 0.
    for (int i = 1; i <= 6; ++i) {
        TArpBase *w = arpwindow(i);
        // The first window is not tested here, because both callers ask ArpForm->Showing() before
        // they call.
        if (i != 1 && !w->Showing())
            continue;
        // The count is capped by the vector's size, so a larger arparcnt cannot index past the
        // records.
        const int cnt = std::min<int>(w->arparcnt, static_cast<int>(w->arprec.size()));
        for (int r = 0; r < cnt; ++r)
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s)
                    if (tablenote(pc, s) + moct == w->arprec[r].arpnotes) {
                        w->arprec[r].zz = static_cast<int16_t>(pc);
                        pcAdd(a, pc);
                    }
    }
    return a;
}

void TPianoGraph::ShowchanMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Tmidiplayer *m = midiplayer;
    // Both boxes stay as they are only while paused with no repeat running.
    if (!playpause || m->repeatbool) {
        if (m->keyplaying->Checked())
            m->keyplaying->setChecked(false);
        m->Showloop->setChecked(false);
    }
    if (Form1->Cal->Checked())
        spellfrom(m->repmain);
    // The middle button rebuilds the set from midinset. All four slots of a matching class are
    // shown, but only the slot whose table note equals n is marked.
    if (Button == mbMiddle && !m->midinset.empty()) {
        graphset = 0;
        clearshownmarks(3);
        for (int n = 20; n <= 100; ++n) {
            if (!m->midinset.has(n))
                continue;
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s)
                    if (tablenote(pc, s) == n) {
                        pcAdd(graphset, pc);
                        for (int t = 3; t <= 6; ++t)
                            keypos[pc]->shown[t] = true;
                        keypos[pc]->marked[s] = true;
                    }
        }
        loaddriv(1);
    }
}

void TPianoGraph::ShowchanMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        numssetforarps();
        // keyclearClick puts this saved set back.
        pmr2set = graphset;
    } else if (Button == mbRight) {
        showchanv = keepplay = true;
        clearshownmarks(3);
        if (ArpForm->Showing()) {
            graphset = arpcollect();
            loaddriv(0);
        }
    }
    setformname(0);
}

// The play window of the display: the whole loop, the selected section with "Stay At/Slice"
// and "At Lp", or the last two counts while paused.
void TPianoGraph::showwindow(int16_t &from, int16_t &to) const
{
    const Tmidiplayer *m = midiplayer;
    to = static_cast<int16_t>(mainloop);
    from = 0;
    // The narrower window needs both boxes checked and no pause. Otherwise the window is the whole
    // loop.
    if (m->StayAtLp->Checked() && patloop->Checked() && !playpause) {
        if (m->atloopSpin->Value() > 0) {
            from = static_cast<int16_t>(m->loopfromvar);
            to = static_cast<int16_t>(m->looptovar);
        } else {
            // lastl counts from 1: with numinloop 96 and lastl 3 the window runs from 192 to 288.
            // ShowchanClick counts both ends as inside.
            from = static_cast<int16_t>(m->numinloop * (m->lastl - 1));
            to = static_cast<int16_t>(m->numinloop * m->lastl);
        }
    }
    if (playpause) {
        from = static_cast<int16_t>(m->mtimercnt - 2);
        to = static_cast<int16_t>(m->mtimercnt);
    }
}

// The list and channel set the displays walk: the radios' list, Main while Player 2 plays.
bool TPianoGraph::mr2range(midifpointer &head, chanset32 &chans) const
{
    const Tmidiplayer *m = midiplayer;
    // p2active wins over the radios, so Main is walked even with setacc checked.
    if (setmain->Checked() || p2active) {
        head = mainst;
        // While Player 2 owns the tick its own selected channels mark the keys.
        chans = p2active ? zmidiplayer->chanset
                         : (m->clip->Checked() && !selfilter ? ALLBUT10 : m->chanset);
    } else if (setacc->Checked()) {
        head = m->mfsustst;
        chans = m->chans2used;
    } else {
        head = m->ntrlst;
        chans = m->chanset3;
    }
    // A null head makes the callers skip the walk; the out parameters are written in either case.
    return head != nullptr;
}

void TPianoGraph::ShowchanClick(TObject *)
{
    Tmidiplayer *m = midiplayer;
    // 1.
    if (m->Showloop->Checked()) {
        m->expand->setChecked(false);
        m->accexpand->setChecked(false);
    }
    m->jazzarp18 = false;
    for (TButton *b : {arp1play, arp2play, playarp2})
        b->Font().setStyle(TFontStyles{});
    setnamev = true;
    // 2.
    if (rightmbdn > 0 && rightmbdn + 10 < rightmbup)
        selfilter = false;
    // Zeroed so that the next click does not judge the same press again. A down of 5 with an up of
    // 16 has just dropped selfilter, while an up of 15 would have kept it.
    rightmbdn = rightmbup = 0;
    kbselused = false;
    endselnum = 0;
    // 3.
    const bool rc = m->repeatbool;
    // The pause is lifted for the length of this method, so showwindow and the redraw below take
    // their running paths. It is set again near the end.
    if (rc)
        playpause = false;
    const bool idle = !storeplay && !rc;
    // 4.
    showchanv = keepplay = true;
    clearshownmarks(3);
    firstmove = true;
    // 5.
    if (idle)
        graphset = Generate->globmr2set;
    // 6. Strum.
    if (Generate->Strum->Checked() && !ArpForm->Showing() && idle) {
        graphset = 0;
        for (int n = 30; n <= 120; ++n) {
            if (!tsetstrum.has(n))
                continue;
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s) {
                    const int t = tablenote(pc, s);
                    // A strum note also counts one octave either side of the table note: 72
                    // matches a cell of 60.
                    if (n == t || n == t + 12 || n == t - 12) {
                        pcAdd(graphset, pc);
                        break;
                    }
                }
        }
    }
    // 7. Arpeggiators.
    pcset a = 0;
    if (ArpForm->Showing() && idle) {
        a = arpcollect();
        if (keepshow->Checked())
            m->accumset |= a;
    } else if (keepshow->Checked() || idle) {
        // Seeding with graphset lets the list walk below add its classes to those already
        // displayed.
        m->accumset = graphset;
    }
    // 8.-10. The list in the play window.
    int16_t from = 0, to = 0;
    showwindow(from, to);
    midifpointer head = nullptr;
    chanset32 chans = 0;
    const bool selonly = selfilter && !m->repeatbool && !m->repeatboolacc && !m->repeatbooldub2;
    if ((storeplay || rc) && mr2range(head, chans)) {
        const bool ten = m->playchanspin->Value() == 10;
        // The walk stops at the node without a link, which closes the list and is not looked at as
        // a note.
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!n->midion || n->miditime < from || n->miditime > to)
                continue;
            if (n->midichan == 10 && !ten)
                continue;
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s) {
                    if (tablenote(pc, s) + moct != n->midinum)
                        continue;
                    // Notes in the window light their key whatever their channel; the mark also
                    // needs a selected channel and, with selonly, the proll flag.
                    keypos[pc]->shown[s] = true;
                    if (chanHas(chans, n->midichan) && (!selonly || n->proll))
                        keypos[pc]->marked[s] = true;
                    pcAdd(m->accumset, pc);
                }
        }
    }
    // 11.
    if (a == 0 || storeplay || rc) {
        // The gathered classes move to graphset and accumset is emptied, so without keepshow the
        // next display starts afresh.
        graphset = m->accumset;
        m->accumset = 0;
    } else {
        graphset = keepshow->Checked() ? m->accumset : a;
    }
    // 12.
    if (playpause) {
        m->stpmove = true;
        m->piangraph();
    } else {
        loaddriv(0);
    }
    // 13.
    if (playvconly->Checked() && playvconly->OnClick)
        playvconly->OnClick(playvconly);
    showchanv = false;
    if (rc)
        playpause = true;
    setformname(0);
    m->setorig();
}

// Collects classes only and touches no key flags. The argument matters just while selfilter is on:
// notes whose proll equals it are kept.
void TPianoGraph::showmr2(bool selected)
{
    const Tmidiplayer *m = midiplayer;
    int32_t from = 0, to = mainloop;
    if (m->atloopSpin->Value() > 0) {
        from = static_cast<int16_t>(m->loopfromvar);
        to = static_cast<int16_t>(m->looptovar);
    }
    midifpointer head = nullptr;
    chanset32 chans = 0;
    pcset acc = 0;
    if (mr2range(head, chans))
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!n->midion || n->midichan == 10 || !chanHas(chans, n->midichan) ||
                n->miditime < from || n->miditime > to)
                continue;
            if (selfilter && n->proll != selected)
                continue;
            for (int pc = 1; pc <= 12; ++pc)
                for (int s = 3; s <= 6; ++s)
                    if (tablenote(pc, s) + moct == n->midinum)
                        pcAdd(acc, pc);
        }
    graphset = acc;
    midiplayer->accumset = 0;
}

void TPianoGraph::Showmr2set() { showmr2(true); }
void TPianoGraph::Showmr2setmid() { showmr2(false); }

// Builds numsset from the keys shown in keypos2, adds octave copies, then deals the notes out to
// the session's revrow.
void TPianoGraph::numssetforarps()
{
    numsset.clear();
    numssetbool = false;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            if (keypos2[pc]->shown[s])
                numsset.add(tablenote(pc, s) + moct);
    // From a single 60 the scan adds 72, 84, 48 and 36. On reaching 72 it adds 96, and on reaching
    // 84 it adds 108.
    if (!numsset.empty()) {
        // Copies added above the scan point are expanded again when the scan reaches them.
        for (int n = 30; n <= 87; ++n)
            if (numsset.has(n))
                for (int d : {12, 24, -12, -24})
                    numsset.add(n + d);
        allnumsset = numsset;
    }
    // Rows fill from 16 downwards as offsets from 60, so a 41 would land in row 16 as -19. Notes
    // 41 to 75 go first, and 76 to 90 follow only if at least two rows are left.
    int i = 16;
    for (int n = 30; n <= 87; ++n)
        if (numsset.has(n) && n > 40 && n < 76 && i >= 1)
            SessionForm->revrow[i--] = static_cast<int16_t>(n - 60);
    if (i > 1)
        for (int n = 76; n <= 90; ++n)
            if (numsset.has(n) && i >= 1)
                SessionForm->revrow[i--] = static_cast<int16_t>(n - 60);
    allnumsset = numsset;
    setformname(0);
}

// Show Arp1 / "2" / "3": Arp1, Arp2 (the "Arp2 " window) and Arp3.
void TPianoGraph::showarp(int member)
{
    TArpBase *w = member == 1 ? static_cast<TArpBase *>(ArpForm)
                  : member == 2 ? static_cast<TArpBase *>(ArpF3)
                                : static_cast<TArpBase *>(ArpF2);
    clearshownmarks(1);
    // The octave radios shift the comparison, not the table: with octRadio1 checked, a cell of 60
    // is marked for a 72 in curset.
    const int a = octRadio1->Checked() ? 12 : octRadio3->Checked() ? -12 : 0;
    for (int n = 25; n <= 100; ++n) {
        if (!w->curset.has(n))
            continue;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                if (tablenote(pc, s) + a == n) {
                    keypos[pc]->marked[s] = true;
                    break;
                }
    }
    // The marks come from curset, but the chord set comes from setloaded.
    graphset = w->setloaded;
    loaddriv(letmode ? 0 : 3);
    if (member == 1)
        setformname(0);
    Show();
    setWindowState(wsNormal);
}

void TPianoGraph::show1Click(TObject *) { showarp(1); }
void TPianoGraph::Show2Click(TObject *) { showarp(2); }
void TPianoGraph::show3Click(TObject *) { showarp(3); }

// Removes marks but leaves the shown flags, then returns to the set saved by the last left release
// on Show Chan.
void TPianoGraph::keyclearClick(TObject *)
{
    keepplay = false;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            pintptmp[pc][s] = false;
            keypos[pc]->marked[s] = false;
        }
    graphset = pmr2set;
    loaddriv(0);
}

// Starts the accumulation from what is on display now. Unchecking leaves accumset as it is.
void TPianoGraph::keepshowClick(TObject *)
{
    if (keepshow->Checked())
        midiplayer->accumset = graphset;
}

void TPianoGraph::RefreshClick(TObject *)
{
    kk = static_cast<int16_t>(std::min<int32_t>(mainloop, 250));
    tmonlyset.reset();
    // The set has been emptied by now, so with nothing playing it stays empty.
    if (!storeplay && !midiplayer->repeatbool)
        return;
    const chanset32 chans = midiplayer->chanset;
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        // Set on every node walked, before the note and channel tests.
        n->midimoveud = true;
        if (n->midion && chanHas(chans, n->midichan) && (!selfilter || n->proll) &&
            n->miditime >= 0 && n->miditime <= 250)
            tmonlyset.set(static_cast<size_t>(n->miditime));
    }
}
