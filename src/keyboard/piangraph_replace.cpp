// The keyboard view's channel replace by chord: the engine the chord lists, the main window and
// the keyboard itself call, its section form, the menu command and the pattern rebuild.
#include "keyboard/piangraph.h"

#include "editors/LoopNotes.h"
#include "editors/pianorollUnit.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbCommands.h"
#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

namespace {
edits::NoteOff portoff() { return loopnotes::off(); }
// The notes of the marked keys (row r of class p plus moct), those up to 127.
std::vector<int> markednotes(int moct)
{
    // The result runs by class and then by row, so it is not sorted by pitch, and it is empty when
    // no key is marked.
    std::vector<int> v;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->marked[r]) {
                const int n = TPianoGraph::rownote(p, r) + moct;
                if (n <= 127)
                    v.push_back(n);
            }
    return v;
}
}  // namespace

// Gives the table's note without the display octave. Callers that need the sounding key add moct,
// while rebuildpatterns passes it on unshifted.
int TPianoGraph::rownote(int pc, int row) { return LayoutForm->plonums[pc][row].note; }

// Replaces notes of the chosen list. With usegiven the chord is newset. Otherwise the marked keys
// decide, or graphset when none is marked or selfilter is on.
void TPianoGraph::AllChannel(bool usegiven, pcset newset)
{
    if (!midiplayer)
        return;
    ReplaceCtl &ctl = genlink::replaceCtl(false);
    chanset32 k;
    if (falled && mr2setcnt > 7)
        k = ALLBUT10;
    else
        k = setmain->Checked() ? midiplayer->chanset : setacc->Checked() ? midiplayer->chans2used : midiplayer->chanset3;
    // Cleared ahead of the checks below, so a call that ends there without replacing anything
    // clears it too. A caller that needs the flag must read it first.
    genlink::modeSpined(false) = false;
    const bool marked = !usegiven && !selfilter && anymarked();
    if (p2active || (!storeplay && !midiplayer->repeatbool))
        return;
    midifpointer list = chosenlist();
    if (!list)
        return;
    const pcset a = kbcmd::labelpass(list, mainloop, rownote);
    // Goes on only if the labelled classes hold one that newset lacks. With labels 1, 5 and 8 and
    // a newset of 1, 5, 8 and 10 nothing is left to do. With newset 0 a single label is enough.
    if ((a & ~newset & ALLCLASSES) == 0)
        return;
    kbcmd::Select sel;
    sel.vconly = playvconly->Checked();
    sel.vcset = PianoGraph->vconlyset;
    sel.selfilter = selfilter;
    sel.selectall = genlink::selectAll();
    sel.chans = k;
    if (!marked) {
        midiplayer->finishoffs();
        const pcset l = usegiven ? newset : graphset;
        // Arranging takes over the whole job, so neither the loop window nor chordreplace is
        // reached.
        if (ctl.arrange) {
            genlink::arange(false, l);
            return;
        }
        if (genlink::repclickstay()) {
            // This sets the member, not a local: while it stays on, later calls find marked false
            // and take this branch again.
            selfilter = true;
            for (midifpointer n : edits::ListRange{list})
                n->proll = !pcHas(newset, n->midinote);
        }
        if (harmopts::loopRep(*midiplayer)) {
            // The window is one section, the one in atloopSpin or, at 0, the last one played. With
            // section 3 and numinloop 1000 it runs from 2000 to 3000. Without loopRep the window
            // already in the player is used.
            const int v = midiplayer->atloopSpin->Value() > 0 ? midiplayer->atloopSpin->Value() : midiplayer->lastl;
            midiplayer->loopfromvar = static_cast<uint16_t>((v - 1) * midiplayer->numinloop);
            midiplayer->looptovar = static_cast<uint16_t>(v * midiplayer->numinloop);
        }
        // Copied again because the repclickstay step may have switched selfilter on since sel was
        // filled.
        sel.selfilter = selfilter;
        sel.from = midiplayer->loopfromvar;
        sel.to = midiplayer->looptovar;
        kbcmd::ChordOpts o;
        o.sel = sel;
        o.mixbset = mixbset;
        o.down = ctl.downrepl && !arrow;
        kbcmd::chordreplace(list, l, o, rownote);
        return;
    }
    if (genlink::repclickstay()) {
        selfilter = true;
        for (midifpointer n : edits::ListRange{list})
            n->proll = !pcHas(graphset, n->midinote);
    }
    sel.selfilter = selfilter;
    sel.from = midiplayer->loopfromvar;
    sel.to = midiplayer->looptovar;
    // A note the list's loop sounds whose note-off now reads another note is ended here, through
    // the loop's record: nothing else would release it.
    Tmidiplayer &m = *midiplayer;
    // The record must belong to the same list as the replaced notes, so it is picked by comparing
    // list heads, with acc2notes for whatever is neither of the first two.
    PartNotes &part = list == mainst ? m.mainnotes : list == m.mfsustst ? m.accnotes : m.acc2notes;
    for (const auto &[chan, note] : kbcmd::markedreplace(list, markednotes(moct), sel))
        if (part.holds(note, chan)) {
            part.release(note, chan);
            // The loop's own table of sounding notes has to follow its record, or it would go on
            // listing a note that has ended.
            if (&part == &m.mainnotes)
                chanon[chan].remove(note);
            else
                (&part == &m.accnotes ? m.accheld : m.acc2held).released(chan, note);
        }
}

// Works on mainst and the main channel set whichever list is chosen, unlike AllChannel.
void TPianoGraph::AllChannelsTime(int32_t)
{
    if (!midiplayer || p2active || (!storeplay && !midiplayer->repeatbool))
        return;
    const bool marked = anymarked();
    Cop2chan();
    // recordkey and releasekeptnotes append only while storeplay is on, so they leave the list
    // alone until it is rewritten and mainc points to its end again.
    storeplay = false;
    kbcmd::TimeOpts o;
    if (midiplayer->atloopSpin->Value() > 0) {
        o.from = midiplayer->loopfromvar;
        o.to = midiplayer->looptovar;
    } else {
        // With no section chosen the last one played is used: lastl 2 and numinloop 1000 give 1000
        // to 2000.
        o.from = (midiplayer->lastl - 1) * midiplayer->numinloop;
        o.to = midiplayer->lastl * midiplayer->numinloop;
    }
    o.loop = mainloop;
    o.chans = midiplayer->chanset;
    o.mixbset = mixbset;
    o.selfilter = selfilter;
    o.down = genlink::replaceCtl(false).downrepl;
    if (!marked) {
        kbcmd::chordtime(mainst, graphset, o, rownote, portoff());
    } else {
        noteset marks;
        for (int n : markednotes(moct))
            if (n >= 16 && n <= 103)
                marks.add(n);
        const int mo = moct;
        // The label of a new note: its class in the voicing rows 1..6, each plus moct.
        kbcmd::markedtime(mainst, marks, o, [mo](int n) {
            // The first match wins, so a note found under two classes gets the lower one. 0 means
            // that no row gives this note.
            for (int p = 1; p <= 12; ++p)
                for (int r = 1; r <= 6; ++r)
                    if (rownote(p, r) + mo == n)
                        return p;
            return 0;
        }, portoff());
    }
    // The rewrite may have changed the end of the list, so mainc is looked up afresh.
    mainc = lastnode(mainst);
    storeplay = true;
}

void TPianoGraph::AllChannelsClick(TObject *)
{
    repfrommenu = true;
    // Read before Cop2chan and the replace calls run, so the choice rests on the marks as they
    // stood at the click.
    const bool marked = anymarked() && !genlink::replaceCtl(false).midinrep;
    if (!p2active) {
        Cop2chan();
        if (patloop->Checked()) {
            AllChannelsTime(midiplayer ? midiplayer->mtimercnt : 0);
        } else {
            // Has to come before AllChannel, which clears this flag.
            if (genlink::modeSpined(false))
                genlink::modego2(false);
            if (marked)
                AllChannel(false, 0);
            else if (Generate)
                Generate->N13Cl(nullptr);
        }
    }
    repfrommenu = false;
    if (pianoroll && pianoroll->Showing() && pianoroll->StringGrid1) {
        TStringGrid *g = pianoroll->StringGrid1;
        // Starts at 1 in both directions, so the heading row and column keep their text.
        for (int c = 1; c < g->ColCount(); ++c)
            for (int r = 1; r < g->RowCount(); ++r)
                g->setCells(c, r, "");
    }
    // Runs last, so the patterns are drawn from the list as the replace left it, and also when
    // p2active skipped the replace.
    rebuildpatterns();
}

void TPianoGraph::rebuildpatterns()
{
    if (!mainst)
        return;
    const int32_t clock = p2active && zmidiplayer ? zmidiplayer->mtimercnt : (midiplayer ? midiplayer->mtimercnt : 0);
    // The parity of the running player's clock picks the value handed to fitshift: 480 gives 12,
    // 481 gives 0.
    const int g = clock % 2 == 0 ? 12 : 0;
    // Labels are refreshed first because the onpt part below sorts notes by midinote. A note for
    // which rebuildclass gives 0 keeps its old label.
    for (midifpointer n : edits::ListRange{mainst})
        if (const int p = kbcmd::rebuildclass(n->midinum, rownote))
            n->midinote = static_cast<int16_t>(p);
    if (midiplayer)
        mainc = lastnode(mainst);
    if (trigtmp2.empty())
        return;
    if (acctrig->Checked() && !holdacc && qtrigaccf && trigchange) {
        // 30 stands for "no note yet" here and in onpt. Only values above it count as filled.
        for (int c = 1; c <= 16; ++c)
            chnopt[c] = 30;
        qtrigacc2.clear();
        trigtmp3.clear();
        for (midifpointer n : edits::ListRange{mainst}) {
            int s = 0;
            if (!n->midion || n->midinum <= 30 || n->midinum >= 120 || n->midichan < 1 || n->midichan > 16 ||
                trigtmp3.has(n->midichan) || !kbcmd::fitshift(n->midinum, trigtmp2, g, s))
                continue;
            // The first fitting note-on of a channel wins: note 60 with a shift of -12 stores 48.
            // A result of 30 or less leaves the channel open for a later note.
            chnopt[n->midichan] = static_cast<uint8_t>(n->midinum + s);
            if (n->midinum + s > 30)
                trigtmp3.add(n->midichan);
        }
        const chanset32 used = midiplayer ? midiplayer->chans2used : 0;
        for (int c = 1; c <= 16; ++c) {
            if (!chanHas(used, c) || chnopt[c] != 30)
                continue;
            // A used channel without a note takes one from an unused channel. The note is moved,
            // not copied, so it serves one channel only: if channel 5 holds 48, channel 2 gets 48
            // and 5 goes back to 30.
            for (int j = 1; j <= 16; ++j)
                if (!chanHas(used, j) && chnopt[j] > 30) {
                    chnopt[c] = chnopt[j];
                    chnopt[j] = 30;
                    break;
                }
        }
        for (int c = 1; c <= 16; ++c)
            if (chnopt[c] > 30)
                qtrigacc2.add(chnopt[c]);
        // When nothing fitted, the standing set is used instead of an empty one.
        if (qtrigacc2.empty())
            qtrigacc2 = qtrigacc;
    }
    if (onptchan->Checked() && !holdonptchan && trigaccf && trigchange) {
        for (int p = 1; p <= 12; ++p)
            onpt[p] = 30;
        trigacc2.clear();
        trigtmp3.clear();
        for (midifpointer n : edits::ListRange{mainst}) {
            // The same search by pitch class, without the borrowing step. The range test on p must
            // stay ahead of its use as an index into onpt.
            int s = 0;
            const int p = n->midinote;
            if (!n->midion || n->midinum <= 30 || n->midinum >= 120 || p < 1 || p > 12 || trigtmp3.has(p) ||
                !kbcmd::fitshift(n->midinum, trigtmp2, g, s))
                continue;
            onpt[p] = static_cast<uint8_t>(n->midinum + s);
            if (n->midinum + s > 30)
                trigtmp3.add(p);
        }
        for (int p = 1; p <= 12; ++p)
            if (onpt[p] > 30)
                trigacc2.add(onpt[p]);
        if (trigacc2.empty())
            trigacc2 = trigacc;
    }
}
