// The player's loop re-harmonised with the list chord (N13Cl, the channel replace), the list's
// store keys and the chord-tone arrows of the Roman numeral box.
#include "generator/Unit2.h"
#include "editors/LoopNotes.h"

#include "chordlists/RelLinks.h"
#include "chordlists/RelReplace.h"
#include "controls/HeldKeys.h"
#include "generator/GenLinks.h"
#include "generator/ScaleFit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using scalefit::Arrow;

namespace {

// Node tests of the replace.
struct Tests {
    // When false, the pitch test passes for all notes and vcset is not consulted.
    bool vconly = false;
    // Points at the keyboard's live set, not a copy. Pitches that replaceWalk adds while it moves
    // notes therefore count at once in later tests of the same walk.
    const noteset *vcset = nullptr;
    // Bit n stands for channel n, so channel 1 is bit 1 and bit 0 stays unused. A set bit means
    // muted.
    chanset32 mixb = 0;
    // Both ends belong to the window: a note exactly at from or at to passes.
    int32_t from = 0, to = 0;
    bool vc(const midiftype &n) const
    {
        return !vconly || (n.midinum >= 16 && n.midinum <= 127 && vcset->has(n.midinum));
    }
    // vc as the mapping walk asks it.
    scalefit::PitchGate gate() const { return vconly ? scalefit::PitchGate{vcset, 16} : scalefit::PitchGate{}; }
    bool unmuted(const midiftype &n) const { return !(mixb & (chanset32{1} << n.midichan)); }
    static bool selected(const midiftype &n) { return !selfilter || n.proll; }
    bool window(const midiftype &n) const { return n.miditime >= from && n.miditime <= to; }
};

// Copies the mute mask and loop bounds as they are now, so they hold steady for one command; take
// a new one for the next.
Tests testsNow()
{
    Tests t;
    TPianoGraph *kb = PianoGraph;
    t.vconly = kb->playvconly->Checked();
    t.vcset = &PianoGraph->vconlyset;
    t.mixb = kb->mixbset;
    t.from = midiplayer->loopfromvar;
    t.to = midiplayer->looptovar;
    return t;
}

// The keyboard's chosen list bucketed by pitch and channel for one walk: each moved note finds
// its note-off in its own bucket, with the result of the keyboard's findoff over the whole
// list, so a long loop is walked once and not once per note.
class OffFollower {
public:
    // The index is sorted by node address and holds for the nodes present now, so the object must
    // be made after anything that changes the list.
    explicit OffFollower(midifpointer head) : b_(head)
    {
        // Node -> bucket index by binary search: one sorted array, not a hash node per note.
        const auto &v = b_.nodes();
        at_.reserve(v.size());
        for (int i = 0; i < int(v.size()); ++i)
            at_.emplace_back(v[size_t(i)], i);
        std::sort(at_.begin(), at_.end());
        f_.off = loopnotes::off();
    }
    // Moves a note-on by d: its note-off follows, the sounding note ends.
    bool moveOn(midiftype &n, int d)
    {
        // Pitches outside 1 to 127 are refused before anything is touched, so a refused note keeps
        // both its pitch and its note-off.
        const int from = n.midinum, to = from + d;
        if (to < 1 || to > 127)
            return false;
        // The note-off is looked up from the old pitch, so this has to come before the note itself
        // is shifted.
        b_.findoff(from, to, n.midichan, n.miditime, mainloop, f_);
        if (!scalefit::shiftNode(n, d))
            return false;
        // Indexes start at 0, so the -1 sorts before a real entry and the search lands on this
        // node's own pair if there is one.
        const auto it = std::lower_bound(at_.begin(), at_.end(), std::pair<const midiftype *, int>(&n, -1));
        if (it != at_.end() && it->first == &n) {
            // The shift has already written the new pitch. The old one is put back so that
            // setpitch makes the change itself, from old to new, and its buckets stay in step with
            // the node.
            n.midinum = int16_t(from);
            b_.setpitch(it->second, to);
        }
        return true;
    }

private:
    edits::PitchBuckets b_;
    std::vector<std::pair<const midiftype *, int>> at_;
    edits::PitchFollow f_;
};

// The range test comes first, so channel 0 or a number above 16 is answered with false before it
// reaches the shift.
bool inS(chanset32 S, int c) { return c >= 1 && c <= 16 && (S & (chanset32{1} << c)); }

}  // namespace

// Takes one of three routes: a section shift, the arrange command, or a walk that maps notes to
// the chord. Callers set replaceChans, rep, mmmset and m0 first. selectAll lifts the selection and
// time-window tests but not those for mute and channel.
void TGenerate::replaceWalk(bool selectAll, bool finishArrange)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    ReplaceCtl &rc = genlink::replaceCtl(false);
    const Arrow a = scalefit::arrowOf(mp->mcrepup, mp->mcrepupdn);
    const Tests t = testsNow();
    const chanset32 S = replaceChans;
    const midifpointer head = mp->targetlist();
    const auto sel = [&](const midiftype &n) { return selectAll || Tests::selected(n); };
    const auto win = [&](const midiftype &n) { return selectAll || t.window(n); };
    if (rc.downrepl && a != Arrow::None) {
        OffFollower follow(kb->chosenlist());
        scalefit::SectionRules r;
        r.takesPart = [&](const midiftype &n) {
            if (!t.vc(n) || !n.midion || !t.unmuted(n) || !sel(n) || !inS(S, n.midichan) || !win(n))
                return false;
            return true;
        };
        r.move = [&](midiftype &n, int d) {
            if (!follow.moveOn(n, d))
                return false;
            // The note has its new pitch by now. Adding it to the set keeps the note inside "Vc
            // Only": 60 moved by 2 puts 62 in, and the next press still finds it.
            if (t.vconly && n.midinum >= 16 && n.midinum <= 127)
                PianoGraph->vconlyset.add(n.midinum);
            return true;
        };
        r.numinloop = mp->numinloop;
        r.mainloop = mainloop;
        r.modeSpin = rc.modeSpin;
        r.samSpin = mp->samSpin->Value();
        r.sectionChosen = mp->atloopSpin->Value() > 0;
        scalefit::sectionShift(head, a, r, forsam1);
        if (finishArrange && rc.arrange)
            genlink::arange(false, mmmset);
        else
            kb->AllChannel(true, mmmset);
        return;
    }
    if (rc.arrange) {
        genlink::arange(false, mmmset);
        return;
    }
    // True when the loop has a pitch class the chord lacks. With C, E and G in the loop and a
    // chord of C, E and A, the G makes it true; with C and E alone it is false.
    const bool outside = (rep & ~mmmset & ALLCLASSES) != 0;
    if (a == Arrow::None && outside)
        kb->AllChannel(true, mmmset);
    // With both arrows, or nothing outside the chord, the search goes both ways. A single arrow
    // gives its own direction. No arrow with notes outside leaves None, and the AllChannel call
    // above was the whole job.
    Arrow search = Arrow::None;
    if (a == Arrow::Both || !outside)
        search = Arrow::Both;
    else if (a == Arrow::Up)
        search = Arrow::Up;
    else if (a == Arrow::Down)
        search = Arrow::Down;
    if (search == Arrow::None)
        return;
    scalefit::WalkState st{mmmset, rep, 0, m0, 1};
    st.free = scalefit::refill(mmmset, rep);
    scalefit::PassRules r;
    r.chans = S;
    r.pitches = t.gate();
    OffFollower follow(kb->chosenlist());  // after AllChannel, which may have moved notes
    r.move = [&follow](midiftype &n, int d) { return follow.moveOn(n, d); };
    scalefit::mappingPass(
        head, st, search, r,
        [&](const midiftype &n) { return n.midion && t.unmuted(n) && sel(n) && n.miditime <= mainloop; }, win);
    // The walk's end state goes back into the members, so the next press starts from the sign m
    // has now, turned round by the caller.
    m = st.m;
    aset = st.free;
}

void TGenerate::N13Cl(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    // Works for the first player alone, while a store plays or the loop repeats.
    if (p2active || !(storeplay || mp->repeatbool))
        return;
    ReplaceCtl &rc = genlink::replaceCtl(false);
    ListSelector &ls = rellink::selector(false);
    const Tests t = testsNow();
    chanset32 S = mp->targetchans();
    const bool fallback = kb->falled && kb->mr2setcnt > 7;
    if (fallback && mp->playchanspin->Value() != 0)
        S = ALLBUT10;
    replaceChans = S;
    // Collects the pitch classes in use among the notes that pass the tests. Channel 10, the
    // General MIDI drum channel, is left out because its note numbers name drums, not harmony.
    rep = 0;
    for (midifpointer n = mp->targetlist(); n && n->link; n = n->link)
        if (t.vc(*n) && t.unmuted(*n) && n->midichan != 10 && Tests::selected(*n) && n->midion &&
            n->midinum > 20 && t.window(*n) && inS(S, n->midichan) && n->midinote <= 15)
            pcAdd(rep, n->midinote);
    mmmset = 0;
    // The sign turns on each press that gets here, so repeated presses start the mapping walk from
    // alternating values, such as 1 and then -1.
    m = int16_t(-m);
    m0 = m;
    int indx = 0;
    if (ls.listspin) {
        indx = ls.TransValue;
        if (indx >= 1 && indx <= 200) {
            std::string temps = genlist[indx].rowname;
            // Cuts trailing spaces and control characters from the row name. The cast keeps bytes
            // above 127 from counting as negative and being cut as well.
            while (!temps.empty() && uint8_t(temps.back()) < 33)
                temps.pop_back();
            genlink::setLabel7(false, temps);
        }
    } else {
        indx = selectedRow();
    }
    // The first source that applies wins: the fallback chord, the chord picked from a menu or MIDI
    // input, the scale when TransValue is 0, a section's stored set, and last the list row.
    if (fallback)
        mmmset = genlink::fallbackChord();
    else if (kb->repfrommenu || rc.midinrep)
        mmmset = graphset;
    else if (ls.TransValue == 0)
        mmmset = inscale;
    else if (rc.modeused && (mp->atloopSpin->Value() > 0 || indx == ls.TransMax)) {
        const int l = mp->atloopSpin->Value();
        if (l < 1 || l > 16)
            return;
        mmmset = rc.lpsets[l];
    } else {
        // A row outside the list names no chord: nothing changes.
        if (indx < 1 || indx > 200 || indx > genlistnum)
            return;
        mmmset = genlist[indx].rowset;
    }
    aset = scalefit::refill(mmmset, rep);
    // The MIDI input request has been read above and is used up here, so the next press chooses
    // its chord afresh.
    genlink::clearMidinrep();
    replaceWalk(false, true);
}

void TGenerate::AllChanns(bool scale)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    ReplaceCtl &rc1 = genlink::replaceCtl(false);
    // The copy to channels depends on modeSpined, so it comes before the two flags are cleared
    // below.
    if (docopchan) {
        if (p2active && !genlink::modeSpined(true))
            zmidiplayer->Cop2chan();
        else if (!p2active && !genlink::modeSpined(false) && !genlink::expand())
            mp->Cop2chan();
    }
    genlink::modeSpined(true) = false;
    genlink::modeSpined(false) = false;
    rep = 0;
    mmmset = 0;
    const int indx = selectedRow();
    if (scale)
        mmmset = ComboBox1->Visible() ? Form1->cvttoset(ComboBox1->Text().substr(0, 22)) : inscale;
    else if (labelrep)
        mmmset = graphset;
    else if (indx >= 1)
        mmmset = genlist[indx].rowset;
    else
        return;  // no row: nothing to replace with
    // With the second player active, the work ends with the copy and the chosen chord; the walks
    // below are for the first player's list.
    if (p2active)
        return;
    const chanset32 S = mp->targetchans();
    replaceChans = S;
    const bool all = genlink::selectAll();
    const Tests t = testsNow();
    const Arrow a = scalefit::arrowOf(mp->mcrepup, mp->mcrepupdn);
    // One semitone for every selected note when no arrow is chosen and "Lp Up/Down" is.
    if (a == Arrow::None && rc1.downrepl) {
        const int d = mp->downrepdn ? -1 : 1;
        // Note-ons and note-offs both move, as midion is not part of the test, so a pair that
        // passes stays on one pitch. A note at 127 with step 1 would reach 128 and is left alone.
        for (midifpointer n = mp->targetlist(); n && n->link; n = n->link) {
            if (!t.unmuted(*n) || !inS(S, n->midichan) || !(all || Tests::selected(*n)) || !(all || t.window(*n)))
                continue;
            if (n->midinum + d < 1 || n->midinum + d > 127)
                continue;
            // The sounding note is released under its old pitch; after the shift that number would
            // be lost and the note could hang.
            if (n->midion)
                loopnotes::release(n->midinum, n->midichan);
            scalefit::shiftNode(*n, d);
        }
    }
    // Gathered after the semitone step, so rep describes the pitches the mapping will really meet.
    for (midifpointer n = mp->targetlist(); n && n->link; n = n->link)
        if (t.unmuted(*n) && n->midichan != 10 && (all || Tests::selected(*n)) && n->midion &&
            n->midinum > 20 && n->midinote <= 15)
            pcAdd(rep, n->midinote);
    m = int16_t(-m);
    m0 = m;
    aset = scalefit::refill(mmmset, rep);
    replaceWalk(all, false);
    (void)kb;
}

void TGenerate::AllChannels1Click(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    TPianoGraph *kb = PianoGraph;
    if (storeplay || mp->repeatbool || mp->atplyr) {
        if (!p2active && !mp->RepClick->Checked() && genlink::modeSpined(false))
            genlink::modego2();
        AllChanns(false);
    }
    // Set after AllChanns, so it takes effect on the next replace, which then copies to the
    // channels first.
    docopchan = true;
    if (mp->Showloop->Checked() && kb->setmain->Checked()) {
        genlink::ShowloopClick();
        kb->allnumsset = relreplace::lpNotes(mp->lporig, mp->samsp);
        if (genlink::expand())
            genlink::clearChanxnum();
    }
}

void TGenerate::StoretoChanClick(TObject *)
{
    if (!storeplay)
        return;
    if (p2active) {
        if (genlink::modeSpined(true))
            genlink::modego2(true);
    } else if (genlink::modeSpined(false)) {
        genlink::modego2(false);
    }
    AllChanns(true);
}

// ------------------------------------------------------------------ keys

void TGenerate::outlistKeyPress(TObject *, char &Key)
{
    // A store key held a moment too long would stop the take it started and start another.
    if (keyPressRepeats())
        return;
    rellink::tickStoreRealTime();
    static const char *const row16 = "1234567890qwerty";
    // strchr also matches the closing zero of the string, hence the extra test of Key. The place
    // in the row plus one is the button: '1' gives 1, '0' gives 10, 'q' gives 11 and 'y' gives 16.
    if (const char *p = std::strchr(row16, Key); p && Key) {
        rellink::storeButton(std::to_string(p - row16 + 1));
        return;
    }
    static const std::pair<char, const char *> banks[] = {
        {'u', "21"}, {'o', "23"}, {'p', "24"}, {'a', "25"}, {'s', "26"}, {'d', "27"}, {'f', "28"},
        {'g', "29"}, {'j', "31"}, {'k', "32"}, {'l', "33"}, {'z', "34"}, {'x', "35"}, {'c', "36"}};
    for (const auto &[c, cap] : banks)
        if (c == Key) {
            rellink::storeButton(cap);
            return;
        }
    if (Key == 'i')
        rellink::gridInvertSelect();
}

void TGenerate::outlistKeyUp(TObject *, uint16_t &Key, TShiftState)
{
    // Escape, Space and End, as virtual key codes.
    if (Key == 27 || Key == 32 || Key == 35)
        rellink::stopStoring();
}

void TGenerate::chordarrow(int step)
{
    Tmidiplayer *mp = midiplayer;
    const midifpointer head = mp->targetlist();
    noteset &porig = mp->porig;
    // The targets are the loop's own pitches and their octaves. They are gathered in full before a
    // note moves, so the result does not depend on the order of the list.
    porig.clear();
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midinum > 0 && n->midion)
            for (int d : {0, 12, -12})
                if (n->midinum + d >= 0 && n->midinum + d <= 127)
                    porig.add(n->midinum + d);
    PianoGraph->newmidioutreset();
    for (midifpointer n = head; n && n->link; n = n->link) {
        // Note-offs take part too. The new pitch depends on the old pitch, the step and the set
        // alone, so an on and an off at the same pitch land together.
        if (n->midinum <= 0 || (selfilter && !n->proll))
            continue;
        // A note that finds no pitch of the loop keeps the pitch it had before this press.
        const int16_t before = n->midinum;
        const auto hit = [&](int p) { return p >= 0 && p <= 127 && porig.has(p); };
        // Takes at least one step, then goes on until it meets a target or leaves 20 to 100. With
        // 60 and 64 in the loop the set is 48, 52, 60, 64, 72 and 76, so one press up moves 60 to
        // 64 and 64 to 72.
        int p = before;
        do
            p += step;
        while (!hit(p) && p <= 100 && p >= 20);
        if (hit(p)) {
            scalefit::shiftNode(*n, p - before);
            n->tmpnum = n->midinum;
        }
    }
}
