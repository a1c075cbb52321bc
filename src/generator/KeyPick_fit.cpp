// The Scale List fits things into the selected scale: the players' loops (the players' "Replace"
// through N13Cl, and "Replace Chan Selected") and the relation lists ("Modify N.H. List").
#include "generator/KeyPick.h"
#include "editors/LoopNotes.h"

#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "generator/GenEngine.h"
#include "generator/GenLinks.h"
#include "generator/ScaleFit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <cstdlib>

using scalefit::Arrow;

namespace {

// Bit c stands for channel c, so bit 0 is unused. The range test comes first, which keeps the
// shift within 1 to 16.
bool inChans(chanset32 S, int c) { return c >= 1 && c <= 16 && (S & (chanset32{1} << c)); }

std::string trimmed(std::string t)
{
    // The cast to uint8_t keeps bytes from 128 up from comparing as negative, so only spaces and
    // control characters are cut from the end.
    while (!t.empty() && uint8_t(t.back()) <= ' ')
        t.pop_back();
    return t;
}

// What one player's fitting reads: its window, channels and controls.
struct FitScope {
    bool player2 = false;
    chanset32 chans = 0;
    int32_t from = 0, to = 0;
    // Held at 1 or more by scopeOf, because the section shift divides note times by it.
    int32_t numinloop = 1;
    int samSpin = 4;
    // Filled for Player 1 only; for Player 2 it stays false.
    bool sectionChosen = false;
    // Not read by scopeOf: StoreToChan1Click sets it afterwards, and under N13Cl it stays false.
    bool selectAll = false;
    int mtspv = 0;  // the channel Player 2 leaves out
    Arrow arrow = Arrow::None;
    ReplaceCtl *rc = nullptr;
};

// Copies the player's controls once, so one fitting works with the same window and arrow from
// start to end. Player 2's arrow flags come from its ReplaceCtl, Player 1's from the player
// itself.
FitScope scopeOf(bool player2)
{
    FitScope f;
    f.player2 = player2;
    f.rc = &genlink::replaceCtl(player2);
    if (player2) {
        Tzmidiplayer *z = zmidiplayer;
        f.chans = z->chanset;
        f.from = z->loopfromvar;
        f.to = z->looptovar;
        f.numinloop = std::max<int32_t>(z->numinloop, 1);
        f.samSpin = z->samSpin->Value();
        f.mtspv = z->mtspv;
        f.arrow = scalefit::arrowOf(f.rc->mcrepup, f.rc->mcrepupdn);
    } else {
        Tmidiplayer *mp = midiplayer;
        f.chans = mp->chanset;
        f.from = mp->loopfromvar;
        f.to = mp->looptovar;
        f.numinloop = std::max<int32_t>(mp->numinloop, 1);
        f.samSpin = mp->samSpin->Value();
        f.sectionChosen = mp->atloopSpin->Value() != 0;
        f.arrow = scalefit::arrowOf(mp->mcrepup, mp->mcrepupdn);
    }
    return f;
}

// Does a node take part in a player's fitting (step 2 of the stored-note fitting)?
bool takesPart(const FitScope &f, const midiftype &n)
{
    TPianoGraph *kb = PianoGraph;
    // The test uses the node's present pitch. A note moved to a pitch outside vconlyset would
    // therefore drop out of any later walk, which is why the move callbacks add the new pitch to
    // the set.
    if (kb->playvconly->Checked() && !PianoGraph->vconlyset.has(n.midinum))
        return false;
    if (f.player2)
        return n.midichan != f.mtspv && inChans(f.chans, n.midichan) && n.miditime >= f.from &&
               n.miditime <= f.to;
    if (kb->mixbset & (chanset32{1} << n.midichan))
        return false;
    if (!f.selectAll && selfilter && !n.proll)
        return false;
    // Select All lifts the time window and the selfilter test, but not the channel set or mixbset.
    // Both window ends are included.
    return inChans(f.chans, n.midichan) && (f.selectAll || (n.miditime >= f.from && n.miditime <= f.to));
}

// A note-on moves with its note-off, which the same search would otherwise send elsewhere.
bool moveOnWithOff(midiftype &n, int d)
{
    // This is the same range shiftNode accepts. Testing it here first means the note-off is not
    // touched for a move that would then be refused.
    const int to = n.midinum + d;
    if (to < 1 || to > 127)
        return false;
    // Has to come before shiftNode, since the search needs the old pitch that n.midinum still
    // holds.
    edits::findoff(mainst, n.midinum, to, n.midichan, n.miditime, mainloop,
                   loopnotes::off());
    return scalefit::shiftNode(n, d);
}

// The release of a note-off about to move, written to the recording while it records.
void releaseOff(midiftype &n, bool record)
{
    // Called while the node still holds its old pitch, which is the one that is sounding.
    loopnotes::release(n.midinum, n.midichan);
    if (!record || !miditextform->recording())
        return;
    rectype row;
    // The fields are narrowed to one byte, so values are clamped first instead of wrapping round.
    row.midinote = uint8_t(std::clamp<int>(n.midinote, 0, 255));
    row.midioct = n.midioct;
    row.midinum = uint8_t(std::clamp<int>(n.midinum, 0, 127));
    // The row gets the recording's present time and position, not the time stored in the loop
    // node.
    row.miditime = miditextform->timercnt;
    row.midii = uint16_t(posbar);
    row.midij = uint16_t(posbeat);
    row.midik = uint16_t(postick);
    row.midion = false;
    row.midichan = n.midichan;
    miditextform->appendrow(row);
}

}  // namespace

// The fitting of the stored notes into the scale T, shared by the players' "Replace" and
// "Replace Chan Selected". Returns where the calling command's own steps take over.
static void fitLoop(TKeyPickForm &w, const FitScope &f, pcset T, bool recordOffs, bool finish)
{
    TPianoGraph *kb = PianoGraph;
    const midifpointer head = mainst;
    ReplaceCtl &rc = *f.rc;
    // 3. section shift
    if (rc.downrepl && f.arrow != Arrow::None) {
        // In this mode the notes move by amounts taken from their section number and modeSpin; T
        // plays no part in the moves and only reaches AllChannel at the end.
        scalefit::SectionRules r;
        r.takesPart = [&](const midiftype &n) {
            if (!n.midion || !takesPart(f, n))
                return false;
            // Player 2 leaves the whole first section out of the first "<===>" pass.
            return true;
        };
        r.move = [&](midiftype &n, int d) {
            if (!moveOnWithOff(n, d))
                return false;
            // With the "<===>" arrow the list is walked twice. A note raised in the first walk
            // must still pass takesPart in the second, or it would miss its downward move.
            if (kb->playvconly->Checked() && n.midinum >= 16)
                PianoGraph->vconlyset.add(n.midinum);
            return true;
        };
        r.numinloop = f.numinloop;
        r.mainloop = mainloop;
        r.modeSpin = rc.modeSpin;
        r.samSpin = f.samSpin;
        r.sectionChosen = f.sectionChosen;
        // forsam1 is passed by reference: a "<===>" shift toggles it, so the next such shift
        // reverses other channels when samSpin is 1.
        scalefit::sectionShift(head, f.arrow, r, w.forsam1);
        kb->AllChannel(true, T);
        if (!f.player2 && f.samSpin != 1)
            midiplayer->fixoffsClick(nullptr);
        return;
    }
    // 4.
    if (rc.arrange) {
        // Arranging takes the place of the class-by-class walk below, so w.rep, w.m and w.aset
        // keep their values.
        genlink::arange(f.player2, T);
        return;
    }
    // N13Cl passes false when no list row is chosen. The section shift and the arranging above
    // still work in that case, but the mapping below does not start.
    if (!finish)
        return;
    // 5a. used
    w.rep = 0;
    // The condition on link ends the loop before the last node, which is not examined.
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!n->midion || !inChans(f.chans, n->midichan))
            continue;
        // "Vc Only" is not consulted here, so a note hidden by that filter still marks its class
        // as used.
        bool in;
        if (f.player2) {
            in = n->midichan != f.mtspv && n->miditime >= f.from && n->miditime <= f.to;
        } else {
            // The players' "Replace" counts the section only when one is chosen; "Replace Chan
            // Selected" always, unless "Select All".
            const bool win = n->miditime >= f.from && n->miditime <= f.to;
            in = !(kb->mixbset & (chanset32{1} << n->midichan)) && (f.selectAll || !selfilter || n->proll) &&
                 (f.selectAll || !(recordOffs || f.sectionChosen) || win);
        }
        if (in)
            pcAdd(w.rep, n->midinote);
    }
    // The sign flips at each fitting that gets this far, even when the arrow is None, so repeated
    // commands start their search on alternating sides.
    w.m = int16_t(-w.m);
    const int16_t m0 = w.m;
    if (f.arrow == Arrow::None) {
        kb->AllChannel(true, T);
        return;
    }
    // Done before either pass, while the nodes still hold their old pitches.
    if (!f.player2 && recordOffs)
        midiplayer->finishoffs();
    for (const bool ons : {true, false}) {
        // Both passes start from the same candidates and sign, so note-offs are searched under the
        // same conditions as note-ons. With T {1,3,5,6,8,10,12} and used classes {1,4,8}, the
        // candidates are {3,5,6,10,12}. The final 1 is a nonzero last result, so the first node
        // does not trigger a refill.
        scalefit::WalkState st{T, w.rep, scalefit::refill(T, w.rep), m0, 1};
        scalefit::PassRules r;
        r.chans = f.chans;
        r.oneWayNeedsFree = true;
        if (kb->playvconly->Checked())
            r.pitches = scalefit::PitchGate{&PianoGraph->vconlyset, 0};
        // The channel set is not tested here on purpose of the walk: nodes of unselected channels
        // also count, since a node of another channel can give a failed search its candidates
        // back.
        const auto lookedAt = [&](const midiftype &n) {
            if (n.midion != ons || n.miditime > mainloop)
                return false;
            if (f.player2)
                return n.midichan != f.mtspv;
            if (kb->mixbset & (chanset32{1} << n.midichan))
                return false;
            return f.selectAll || !selfilter || n.proll;
        };
        // A node outside the window is not moved, yet it stays part of the walk.
        const auto inWindow = [&](const midiftype &n) {
            return f.selectAll || (n.miditime >= f.from && n.miditime <= f.to);
        };
        // The release must precede the move, while the node still names the sounding pitch. Only
        // "Replace Chan Selected" passes recordOffs, so only it can write these releases to the
        // recording.
        if (!ons)
            r.before = [&](midiftype &n) { releaseOff(n, recordOffs); };
        // The note-offs get their own pass with the same walk, so a note-on moves alone here
        // (its sounding note is released); carrying its note-off along too would move that
        // note-off twice and leave the note sounding.
        // Under "Vc Only" a moved note stays one the filter passes.
        const bool vconly = kb->playvconly->Checked();
        const auto mark = [vconly](const midiftype &n) {
            if (vconly && n.midinum >= 16 && n.midinum <= 127)
                PianoGraph->vconlyset.add(n.midinum);
        };
        if (ons)
            r.move = [&mark](midiftype &n, int d) {
                // The range is tested before the release, so a note that cannot move is not cut
                // off.
                if (n.midinum + d < 1 || n.midinum + d > 127)
                    return false;
                loopnotes::release(n.midinum, n.midichan);
                if (!scalefit::shiftNode(n, d))
                    return false;
                mark(n);
                return true;
            };
        else
            r.move = [&mark](midiftype &n, int d) {
                if (!scalefit::shiftNode(n, d))
                    return false;
                mark(n);
                return true;
            };
        scalefit::mappingPass(head, st, f.arrow, r, lookedAt, inWindow);
        // The note-off pass runs second, so its remaining candidates are the ones kept.
        w.aset = st.free;
    }
    // The walks flip only their own copy of the sign in st. w.m ends with the value chosen above,
    // and the next fitting starts from its opposite.
    w.m = m0;
}

// Fits Player 1's stored loop to the list row given by TransValue, or to the set of the chosen
// section. With listspin off, l is 0 and fitLoop gets finish as false, which leaves just the
// section shift and the arranging.
void TKeyPickForm::N13Cl(TObject *)
{
    if (p2active || !storeplay)
        return;
    Tmidiplayer *mp = midiplayer;
    const ListSelector &ls = rellink::selector(false);
    FitScope f = scopeOf(false);
    const int l = ls.listspin ? ls.TransValue : 0;
    pcset T = 0;
    if (l > 0) {
        // Checked before l is used as an index into keysar.
        if (l > numscales || l > keypick::MAXROWS)
            return;
        T = rowScale(l);
        const int t = keysar[l].trans;
        const int code = GenEngine::transroot(t);
        const std::string root = letmode ? (useflats ? flatnames[code] : sharpnames[code]) : romannames[code];
        genlink::setLabel7(false, trimmed(root + chordlib[keysar[l].row].majorid));
    }
    // The section's own set replaces the row's scale, while label 7 keeps the name of the row. The
    // limits 1 to 16 guard the lpsets index.
    const int sec = mp->atloopSpin->Value();
    if (f.rc->modeused && sec != 0 && sec >= 1 && sec <= 16)
        T = f.rc->lpsets[sec];
    fitLoop(*this, f, T, false, l > 0);
}

// Prepares the active player, makes the selected row's scale current in mmmset, then runs fitLoop
// with release recording and the mapping walk allowed. Without a selected row nothing changes.
void TKeyPickForm::StoreToChan1Click(TObject *)
{
    const int row = selectedRow();
    if (!row)
        return;
    Tmidiplayer *mp = midiplayer;
    // 1. preparation
    if (storeplay) {
        if (p2active && !zmidiplayer->RepClick->Checked() && genlink::modeSpined(true))
            genlink::modego2(true);
        else if (!p2active && !mp->RepClick->Checked() && genlink::modeSpined(false))
            genlink::modego2(false);
    }
    if (Generate->docopchan) {
        if (p2active && !genlink::modeSpined(true))
            zmidiplayer->Cop2chan();
        else if (!p2active && !genlink::modeSpined(false) && !genlink::expand())
            mp->Cop2chan();
    }
    // Cleared only after both blocks above have read them: a set flag calls for modego2 and holds
    // back Cop2chan.
    genlink::modeSpined(false) = false;
    genlink::modeSpined(true) = false;
    // Set before the test below, so the scale is taken over even when no player has a loop to fit.
    mmmset = rowScale(row);
    // 2.
    const bool one = !p2active && (storeplay || mp->repeatbool);
    // Player 2 needs storeplay, while Player 1 also qualifies with repeatbool alone.
    const bool two = p2active && storeplay;
    if (!one && !two)
        return;
    FitScope f = scopeOf(two);
    f.selectAll = one && genlink::selectAll();
    // Unlike in N13Cl, the label gets the scale name without a root.
    const bool listOn = two ? zmidiplayer->listspin->Checked() : rellink::selector(false).listspin;
    if (listOn)
        genlink::setLabel7(two, trimmed(chordlib[keysar[row].row].majorid));
    fitLoop(*this, f, mmmset, true, true);
}

// ------------------------------------------------------------------ relation lists

namespace {

// Nearest class of `to` from b without wrapping, in the row's search order.
int nearest(int b, pcset to, bool downFirst)
{
    // Distance grows outward and downFirst settles ties: from 5 with classes 4 and 6 on offer, the
    // result is 4 when true and 6 when false. Eleven steps reach across the whole range 1 to 12,
    // and 0 means no class was found.
    for (int k = 1; k <= 11; ++k)
        for (int d : {downFirst ? -k : k, downFirst ? k : -k}) {
            const int t = b + d;
            if (t >= 1 && t <= 12 && pcHas(to, t))
                return t;
        }
    return 0;
}

// Moves every note of `row` outside S to the nearest class of `to`, preferring a neighbour in P.
pcset fitRow(pcset row, pcset S, pcset to, pcset P, bool downFirst, bool prefer)
{
    // Taken once before the loop, so a class added on the way is not itself treated as a note to
    // move.
    const pcset outside = pcset(row & ~S & ALLCLASSES);
    for (int b = 1; b <= 12; ++b) {
        if (!pcHas(outside, b))
            continue;
        const int t = nearest(b, to, downFirst);
        if (!t)
            continue;  // no class to go to: the note stays
        // Two notes may land on the same class, in which case the row ends up with fewer notes.
        row = pcset(row & ~(1u << b));
        int add = t;
        // A neighbour in P wins over the nearest class itself, the lower one first. Note 4 with
        // nearest class 5 and P {6} becomes 6.
        if (prefer && t - 1 >= 1 && pcHas(P, t - 1))
            add = t - 1;
        else if (prefer && t + 1 <= 12 && pcHas(P, t + 1))
            add = t + 1;
        pcAdd(row, add);
    }
    return row;
}

}  // namespace

// Fits each row of the list to S, then rebuilds the texts, names and colours from the changed
// rows. The work on win.rl lies between pull() and push().
void modifyRelList(TRelForm &win, pcset S, pcset shoset)
{
    win.pull();
    RelList &w = win.rl;
    if (!w.nhMode())
        return;
    const bool ext = w.kind == RelKind::Extensions;
    Array1<listrowtype, 200> &list = nhlistOf(w.kind);
    const RelEnv e = TRelForm::env();
    const int N = std::clamp(w.extsubnums, 0, 200);
    // Cleared only after N has been read; these lists are counted anew while their rows are
    // rebuilt.
    if (!ext)
        w.extsubnums = 0;
    // Without shoset, P starts empty and is filled by the first row that has a note outside S. It
    // then stays the same for the later rows, so row order affects the result.
    pcset P = shoset ? pcset(S & ~shoset & ALLCLASSES) : pcset(0);
    pcset prev = 0;
    for (int r = 1; r <= N; ++r) {
        listrowtype &row = list[r];
        const pcset O = row.rowset;
        // Odd rows look downward first and even rows upward, which gives neighbouring rows
        // different replacements.
        const bool odd = r % 2 == 1;
        if (r < 200 && (O & ~S & ALLCLASSES)) {
            // Offering only classes the row lacks avoids doubling its notes. With S
            // {1,3,5,6,8,10,12}, row {1,4,8} and no shoset, an odd row turns 4 into 3. An even row
            // finds 5 and, outside Extensions, takes its neighbour 6 from P.
            const pcset missing = pcset(S & ~O & ALLCLASSES);
            if (!P)
                P = missing;
            row.rowset = fitRow(O, S, missing, P, odd, !(ext && odd));
        }
        // A row equal to the one above is fitted again from its original notes, now upward first
        // and toward P. If the original already lies in S, it stays a duplicate.
        if (r >= 2 && row.rowset == prev) {
            row.rowset = O;
            if (O & ~S & ALLCLASSES) {
                if (!P)
                    P = pcset(S & ~O & ALLCLASSES);
                row.rowset = fitRow(O, S, P, P, false, !ext);
            }
        }
        prev = row.rowset;
    }
    // Rebuild the rows with their new names.
    w.alset = 0;
    w.items.clear();
    w.lrgint = uint8_t(e.LargeChordsFirst ? 93 : 0);
    int shown = 0;
    for (int r = 1; r <= N && r < 200; ++r) {
        const listrowtype &row = list[r];
        std::string temps = letterCells(row.rowset);
        w.alset = pcset(w.alset | row.rowset);
        RelPair pair{};
        bool named = false;
        for (int k = 6; k <= 87; ++k) {
            // The sign is dropped and the range checked before j serves as an index into chordlib.
            const int j = std::abs(libOrderRow(w.lrgint, k));
            if (j < 1 || j > 128 || chordlib[j].setnum != uint16_t(row.rownum))
                continue;
            // The break below leaves only this inner loop. A row that matches several library
            // entries collects all their names, and pair keeps the last match.
            for (int t = 1; t <= 12; ++t)
                if (chordlib[j].majorset[t] == row.rowset) {
                    int code = GenEngine::transroot(t);
                    // Brings the result into 1 to 12. In roman mode with romanindx 0, code 11
                    // gives 12 % 12 = 0, which the next step turns into 12.
                    code = romanon ? (code + (Generate ? Generate->engine.romanindx : 0) + 1) % 12 : code % 12;
                    if (code == 0)
                        code = 12;
                    const std::string root = romanon ? romannames[code] : useflats ? flatnames[code] : sharpnames[code];
                    temps += " - " + root + chordlib[j].majorid;
                    pair = {uint8_t(j), uint8_t(code)};
                    named = true;
                    break;
                }
        }
        if (temps.empty())
            continue;
        if (ext) {
            temps += std::string(23, ' ');
            w.items.push_back(temps);
            defextcolormod(w, e, P, row.rowset, r);
            // Every row's entry is refreshed, not only the last one's.
            if (named && r <= 160)
                w.modindx[r] = pair;
        } else {
            // Skipped rows take no number here, so colours and modindx follow the shown position.
            // Extensions rows are indexed by their own r instead.
            ++w.extsubnums;
            ++shown;
            temps += std::string(28, ' ');
            w.items.push_back(temps);
            defextcolormod(w, e, P, row.rowset, w.extsubnums);
            // Names are stored for the first 160 rows only; later rows are still listed.
            if (named && w.extsubnums <= 160)
                w.modindx[w.extsubnums] = pair;
        }
    }
    win.push();
}

void TKeyPickForm::modnhlistClick(TObject *)
{
    // A selectedRow of 0 means no selection, and the list is then left alone.
    if (const int r = selectedRow())
        modifyRelList(*extsubchords, rowScale(r), shoset);
}

void TKeyPickForm::ModNHList2Click(TObject *)
{
    if (const int r = selectedRow())
        modifyRelList(*Varianceform, rowScale(r), shoset);
}

void TKeyPickForm::M1Click(TObject *)
{
    if (const int r = selectedRow())
        modifyRelList(*var2form, rowScale(r), shoset);
}
