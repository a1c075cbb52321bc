// "On Clk": a click sounds the keys it hits; with "Add/Rmv" it also adds the note to the chosen
// list (at every section or at one place) or silences it there.
#include "keyboard/piangraph.h"

#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>

void TPianoGraph::pplayonclickClick(TObject *)
{
    addnearest = false;
    if (!pplayonclick->Checked()) {
        // "Add/Rmv" works only through the clicks of "On Clk", so it is cleared and locked with
        // it.
        Store->setChecked(false);
        Store->setEnabled(false);
    } else {
        // Editing needs a stored loop playing or a pause, the same condition that
        // pplayonclikocmdown tests. Otherwise the box keeps its present state.
        if (storeplay || playpause)
            Store->setEnabled(true);
        rightleftmove->setChecked(false);
    }
}

namespace {
// The Repeat Count set "Add/R.C." edits for the radios, or null.
std::bitset<256> *rcset(const TPianoGraph &pg)
{
    const Tmidiplayer *m = midiplayer;
    const int rc = midiplayer->rcnumb;
    // repeatkps serves two radios: main uses it with rcnumb 1, Acc with rcnumb 2 while
    // repeatboolacc2 is on. The caller must take null as "no set to edit".
    if (pg.setmain->Checked() && m->repeatbool && rc == 1)
        return &midiplayer->repeatkps;
    if (pg.setacc->Checked()) {
        if (m->repeatbooldub && rc == 2)
            return &midiplayer->repeatkpsdub;
        if (m->repeatboolacc2 && rc == 2)
            return &midiplayer->repeatkps;
    }
    if (m->repeatbooldub2 && rc == 3 && !pg.setacc->Checked())
        return &midiplayer->repeatkpsdub2;
    return nullptr;
}

chanset32 chosenchans(const TPianoGraph &pg)
{
    const Tmidiplayer *m = midiplayer;
    return pg.setmain->Checked() ? m->chanset : pg.setacc->Checked() ? m->chans2used : m->chanset3;
}
}  // namespace

void TPianoGraph::clickremove(int pc, int note, bool atlp, int from, int to, int i)
{
    listedited();
    Tmidiplayer *m = midiplayer;
    const chanset32 chans = chosenchans(*this);
    const bool pausedonly = playpause && !m->repeatbool;
    const bool single = Analyse->Checked();
    const bool rc = Store->Caption() == "Add/R.C.";
    std::bitset<256> *set = rc ? rcset(*this) : nullptr;
    // Removing at one place keeps the last undo note; the wider removal starts with none and notes
    // the one it takes out of the set.
    if (!atlp)
        undonum = 0;
    for (midifpointer n = chosenlist(); n && n->link; n = n->link) {
        if (!chanHas(chans, n->midichan) || n->midinote != pc || n->midinum != note)
            continue;
        const int32_t t = n->miditime;
        if (atlp) {
            // Paused, the place is the counter with 3 steps to either side; while playing it is
            // the whole range from..to, both ends included.
            const bool in = pausedonly ? (t >= m->mtimercnt - 3 && t <= m->mtimercnt + 3)
                                       : (t >= from && t <= to);
            if (in) {
                n->midion = false;
                // The note is switched off and also moved past the loop's end: with mainloop 1920
                // it goes to 6920. Its node stays in the list, so pointers to it remain usable.
                n->miditime = mainloop + 5000;
            }
            continue;
        }
        bool in;
        if (pausedonly)
            in = t >= m->mtimercnt - 3 && t <= m->mtimercnt + 3;
        else if (single)
            in = t >= i - 1 && t <= i + 1;
        else
            in = true;
        if (!in)
            continue;
        // Only a note that still sounds changes the set, and the range test keeps the index inside
        // its 256 bits.
        if (n->midion && set && n->midinum >= 0 && n->midinum <= 255) {
            set->reset(static_cast<size_t>(n->midinum));
            // The set never becomes empty.
            if (set->none())
                set->set(static_cast<size_t>(n->midinum));
            undonum = n->midinum;
        }
        n->midion = false;
    }
}

void TPianoGraph::clickadd(int pc, int slot, int note)
{
    Tmidiplayer *m = midiplayer;
    // An empty loop has no step to add at.
    if (mainloop < 1)
        return;
    // At least 1, because it is the divisor of the remainders below.
    const int nil = std::max<int>(m->numinloop, 1);
    const int loop = mainloop;
    const bool rcrun = m->repeatbool;
    const bool pausedonly = playpause && !rcrun;
    const int dice = m->taddspin->Value();
    const int32_t cnt = m->mtimercnt;
    int off = static_cast<int>((addnearest ? PianoGraph->addnearestm : cnt) % nil);
    // A counter on a section's end means that end, not the start: with sections of 96, 250 gives
    // 58, 192 gives 96, and 0 stays 0.
    if (off == 0 && cnt >= nil)
        off = nil;
    // Paused, the counter is used whole, so the note lands exactly where the player stopped.
    if (playpause)
        off = cnt;
    midiftype node;
    node.vol = 97;
    node.midinote = static_cast<int16_t>(pc);
    node.midioct = static_cast<uint8_t>(slot);
    node.midinum = static_cast<int16_t>(note);
    node.midii = static_cast<uint16_t>(posbar);
    node.midij = static_cast<uint16_t>(posbeat);
    node.midik = static_cast<uint16_t>(postick);
    node.midichan = pianochan;
    // Adds a copy of the note at the given time. An off entry gets volume 0, and the shared node
    // stays unchanged for the next call.
    auto put = [&](int32_t time, bool on) {
        midiftype v = node;
        v.miditime = time;
        v.midion = on;
        if (!on)
            v.vol = 0;
        appendchosen(v);
    };
    // This part adds the note at one place. It can run together with the section part below when
    // dice is 2 or more.
    if (pausedonly || patloop->Checked() || dice >= 2) {
        int32_t &t2 = m->ttmp2;
        if (rcrun) {
            const bool acc = m->repeatbooldub;
            std::bitset<256> &pos = acc ? midiplayer->repeatkpsdub : m->repeatkps;
            std::bitset<256> &used = acc ? midiplayer->repeatkpsdubtmp : midiplayer->repeatkpstmp;
            const int lo = acc ? midiplayer->repeatkpsdublow : midiplayer->repeatkpslow;
            const int hi = acc ? midiplayer->repeatkpsdubhi : midiplayer->repeatkpshi;
            // When the used places equal the set, a round is complete and a new one begins.
            if (used == pos)
                used.reset();
            // A place already used is swapped for a free one. The loop has no break, so the
            // highest wins: with places 4, 8 and 12, 4 used and t2 at 4, it picks 12.
            if (t2 >= 0 && t2 <= 255 && used.test(static_cast<size_t>(t2)))
                for (int s = std::max(lo, 0); s <= std::min(hi, 255); ++s)
                    if (pos.test(static_cast<size_t>(s)) && !used.test(static_cast<size_t>(s)))
                        t2 = s;
            if (t2 >= 0 && t2 <= 255)
                used.set(static_cast<size_t>(t2));
            off = t2 % nil;
        }
        if (dice >= 2)
            off = static_cast<int>((t2 + m->miditimevarpos) % nil);
        else if (patloop->Checked())
            off = t2;
        put(off, true);
        // During Repeat Count the note also gets its off entry, 4 steps later.
        if (rcrun)
            put(off + 4, false);
    }
    if (!patloop->Checked()) {
        if (!playpause && !rcrun && dice < 2) {
            // One note for each section played. With sections of 96, a loop of 192 and two
            // sections, offset 58 gives 58 and 154, while offset 96 gives 96 and, wrapped, 0.
            for (int k = 0; k < std::max(m->samSpin->Value(), 1); ++k)
                put((nil * k + off) % loop, true);
        } else if (rcrun || dice >= 2) {
            // The offset is taken within a section: a counter on a section's end (off =
            // numinloop) or a paused counter past it adds at the matching steps.
            for (int s = nil; s <= loop; ++s)
                if (s % nil == off % nil) {
                    // With sections of 96, a loop of 288 and offset 58, this adds at 154 and 250;
                    // offset 96 adds at 96, 192 and 288.
                    put(s, true);
                    if (rcrun)
                        put(s + 4, false);
                }
        }
    }
    if (Store->Caption() == "Add/R.C.") {
        undonum = 0;
        if (std::bitset<256> *set = rcset(*this); set && note >= 0 && note <= 255) {
            set->set(static_cast<size_t>(note));
            undonum = static_cast<int16_t>(note);
        }
    }
    // List walks do not read the last node as a note, so a closing node past the loop must follow
    // the added ones, or the last of them would be missed.
    midiftype closing;
    closing.miditime = mainloop + 5000;
    appendchosen(closing);
    closechosen();
}

// Player 2 edits with its own step, sections and channels; no Repeat Count sets.
void TPianoGraph::clickp2(int pc, int slot, int note, bool atlp)
{
    Tzmidiplayer *z = zmidiplayer;
    if (mainloop < 1)
        return;
    const int nil = std::max<int>(z->numinloop, 1);
    const int loop = mainloop;
    const bool pausedonly = playpause && !z->repeatbool;
    const int32_t cnt = z->mtimercnt;
    z->ttmp2 = cnt;
    if (rmving) {
        listedited();
        // The section being played, both ends included: lastl 2 with sections of 96 gives 96..192.
        const int from = (z->lastl - 1) * nil, to = z->lastl * nil;
        const bool main = atlp;
        // Removing at one place works on the main list, otherwise on the chosen one.
        for (midifpointer n = main ? mainst : chosenlist(); n && n->link; n = n->link) {
            if (!chanHas(z->chanset, n->midichan) || n->midinote != pc || n->midinum != note)
                continue;
            const int32_t t = n->miditime;
            const bool near = t >= cnt - 3 && t <= cnt + 3;
            // At one place: near the counter when paused, else the current section. Otherwise all
            // matches go while playing, and only the near ones when paused. The times stay as they
            // are.
            if (atlp ? (pausedonly ? near : (t >= from && t <= to)) : (!pausedonly || near))
                n->midion = false;
        }
        return;
    }
    int off = cnt % nil;
    if (off == 0 && cnt >= nil)
        off = nil;
    midiftype node;
    node.vol = 97;
    node.midinote = static_cast<int16_t>(pc);
    node.midioct = static_cast<uint8_t>(slot);
    node.midinum = static_cast<int16_t>(note);
    node.midichan = pianochan;
    node.midion = true;
    // Paused, one note is added at the counter; while playing, the loop below adds it by sections,
    // wrapped at the loop's end as in clickadd.
    if (pausedonly) {
        node.miditime = z->ttmp2;
        appendchosen(node);
    }
    if (!atlp && !pausedonly)
        for (int k = 0; k < std::max(z->samSpin->Value(), 1); ++k) {
            node.miditime = (nil * k + off) % loop;
            appendchosen(node);
        }
    midiftype closing;
    closing.miditime = mainloop + 5000;
    appendchosen(closing);
    closechosen();
}

void TPianoGraph::pplayonclikocmdown(int x, int y)
{
    Tmidiplayer *m = midiplayer;
    const bool atlp = patloop->Checked();
    int from = 0, to = 0, i = 0;
    // The range is needed only when the edit is tied to a place; otherwise it stays 0 and
    // clickremove does not use it.
    if (atlp || (playpause && !m->repeatbool) || Analyse->Checked()) {
        if (m->atloopSpin->Value() > 0) {
            from = m->loopfromvar;
            to = m->looptovar;
        } else {
            // lastl counts from 1: section 3 of 96 steps gives 192..288. toloopnum stretches the
            // end to the whole loop.
            from = (m->lastl - 1) * m->numinloop;
            to = toloopnum->Checked() ? mainloop : m->lastl * m->numinloop;
        }
        if (Analyse->Checked())
            i = m->mtimercnt;
    }
    graphplay = true;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            const TPointS p = keypos[pc]->pos[s];
            // The hit area is taller than the drawn box: a key at 100, 50 takes x 100..117 and y
            // 40..80. The search goes on after a hit, so a click inside two areas sounds both
            // keys.
            if (x < p.x || x > p.x + 17 || y < p.y - 10 || y > p.y + 30)
                continue;
            zglob = static_cast<uint8_t>(pc);
            pglob = static_cast<uint8_t>(s);
            const int note = LayoutForm->plonums[pc][s].note + moct;
            if (note < 26 || note > 98)
                continue;
            // Channels in midiinchans are neither recorded nor sounded by the click, but the edit
            // below still takes place.
            const bool inchan = chanHas(m->midiinchans, pianochan);
            if (!inchan)
                recordrow(m->vollast, pc, s, note, true, pianochan);
            // clickadd takes its place from ttmp2, so this must be set before the edit.
            if (m->repeatbool)
                m->ttmp2 = m->repeatbooldub ? m->mtimercntdub : m->mtimercnt;
            else
                m->ttmp2 = addnearest ? PianoGraph->addnearestm : m->mtimercnt;
            if (Store->Checked() && !m->arpedit && (storeplay || playpause)) {
                // Player 2 is tested first, since clickp2 does both adding and removing.
                if (p2active)
                    clickp2(pc, s, note, atlp);
                else if (rmving)
                    clickremove(pc, note, atlp, from, to, i);
                else
                    clickadd(pc, s, note);
            }
            // MIDI velocity has 7 bits, so the volume is held to 0..127.
            if (!inchan)
                chordnotes.strike(note, std::clamp<int>(m->vollast, 0, 127), pianochan);
        }
}
