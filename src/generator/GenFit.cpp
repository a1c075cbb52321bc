/*
 * Moves the pitches held by arpeggiator windows onto the tones of a chord. snap fits the eligible
 * windows and collects their fitted pitches with octaves in arpsetall; fill takes that set away
 * from the chord's tones and offers the rest to nearby notes of the main windows, so it relies on
 * an earlier snap. step walks notes to a neighbouring free tone during a drag and leaves arpsetall
 * alone. FitWork carries this state between calls, while arpsetindx is scratch space restarted per
 * window. The other functions are plain calculations on sets, flags and text.
 */
#include "generator/GenFit.h"

#include <algorithm>

namespace genfit {

namespace {

// Drops a pitch outside 0..135, because bitset::set throws on a position past its end; two octaves
// above 120 would be 144.
void addWork(workset &s, int n)
{
    if (n >= 0 && n < 136)
        s.set(size_t(n));
}

bool inWork(const workset &s, int n) { return n >= 0 && n < 136 && s.test(size_t(n)); }

void addOctaves(workset &s, int p)
{
    for (int d : {12, -12, 24, -24})
        addWork(s, p + d);
}

void addCur(FitWin &win, int p)
{
    if (p >= win.setLo && p <= win.setHi)
        win.curset.add(p);
}

// A free chord tone: in the chord and not yet taken by this window.
bool free(const noteset &C, const workset &taken, int p) { return C.has(p) && !inWork(taken, p); }

}  // namespace

bool eligible(const FitWin &w)
{
    return w.showing && w.listclk && !w.minimised && (!w.playstores || w.recstore);
}

noteset chordTones(pcset chord)
{
    noteset s;
    for (int n = 0; n < 128; ++n)
        if (pcHas(chord, noteClass(n)))
            s.add(n);
    return s;
}

Range trimmed(int bgn, int en, int cnt)
{
    // With bgn 2, en 3 and cnt 8 the range is 2..5, so en is one more than the records left out at
    // the end. en 0 would point past the last record, hence the cap; cnt 0 gives an empty range.
    return {std::max(bgn, 0), std::min(cnt - en, cnt - 1)};
}

void octaveClose(std::vector<int16_t> &notes, int i)
{
    const int n = int(notes.size());
    const int nb = i == 0 ? 1 : i - 1;
    if (i < 0 || i >= n || nb >= n)
        return;
    const int p = notes[size_t(nb)];
    int16_t &q = notes[size_t(i)];
    // Shifts by one octave at most: beside 60, 74 becomes 62, but 90 becomes 78 and is still more
    // than an octave away. A distance of exactly 12 stays.
    if (q > p + 12)
        q = int16_t(q - 12);
    else if (q < p - 12)
        q = int16_t(q + 12);
}

void snap(FitWork &w, const std::vector<FitWin *> &wins, const noteset &C, int bgn, int en,
          bool mixAll, bool press)
{
    // fill treats whatever is missing from arpsetall as uncovered, so the set must describe the
    // windows of this call alone.
    w.arpsetall.reset();
    for (FitWin *win : wins) {
        if (!win || !eligible(*win))
            continue;
        if (press) {
            w.listclked = true;
            // Has to be saved here, since curset is cleared just below.
            win->prevset = win->curset;
        }
        w.arpsetindx.reset();
        win->curset.clear();
        std::vector<int16_t> &nt = win->notes;
        const Range r = trimmed(bgn, en, int(nt.size()));
        for (int i = r.first; i <= r.last; ++i) {
            if (nt[size_t(i)] <= 0)
                continue;
            const int16_t was = nt[size_t(i)];
            // The search always moves first: a chord tone goes up to the next one and comes
            // back down on the second pass, so it keeps its pitch.
            int p = was;
            do
                ++p;
            while (!free(C, w.arpsetindx, p) && p <= 120);
            // Above 120 the search has failed, and the note keeps its pitch even if that is no
            // chord tone.
            nt[size_t(i)] = int16_t(p > 120 ? was : p);
            if (mixAll)
                octaveClose(nt, i);
            addWork(w.arpsetindx, nt[size_t(i)]);
        }
        // The upward pitches must not block the way down. On a C major chord 60 and 64 rise to 64
        // and 67 and return to 60 and 64; with the old entries kept, the second would fall through
        // to 55.
        w.arpsetindx.reset();
        for (int i = r.first; i <= r.last; ++i) {
            if (nt[size_t(i)] <= 0)
                continue;
            const int16_t was = nt[size_t(i)];
            int p = was;
            do
                --p;
            while (!free(C, w.arpsetindx, p) && p >= 20);
            nt[size_t(i)] = int16_t(p < 20 ? was : p);
            if (mixAll)
                octaveClose(nt, i);
            addCur(*win, nt[size_t(i)]);
            addWork(w.arpsetindx, nt[size_t(i)]);
        }
        // Octaves join after both searches; added earlier, they would bar a later note from a tone
        // an octave away from one already placed.
        for (int i = r.first; i <= r.last; ++i)
            if (nt[size_t(i)] > 0)
                addOctaves(w.arpsetindx, nt[size_t(i)]);
        w.arpsetall |= w.arpsetindx;
        if (press)
            win->vcset = vcsetFromWork(w.arpsetindx);
        win->recstoreact = true;
    }
}

void fill(FitWork &w, const std::vector<FitWin *> &mainWins, const noteset &C, const FillRules &r)
{
    w.arpsetdiff.reset();
    for (int n = 0; n < 128; ++n)
        if (C.has(n) && !w.arpsetall.test(size_t(n)))
            w.arpsetdiff.set(size_t(n));
    for (size_t k = 0; k < mainWins.size(); ++k) {
        FitWin *win = mainWins[k];
        // When nothing is left to hand out, the remaining windows keep their vcset and recstoreact
        // as they were.
        if (w.arpsetdiff.none())
            return;
        if (!win || !eligible(*win))
            continue;
        if (r.listclked)
            w.listclked = true;
        const bool far = (r.drop36 >> k) & 1u;
        for (int16_t &p : win->notes) {
            // A note rises by 4 semitones at most: 62 reaches an uncovered 64 at d = 2. With d = 0
            // a note already on such a tone claims it without moving.
            for (int d = 0; d <= 4; ++d) {
                if (!inWork(w.arpsetdiff, p + d))
                    continue;
                win->curset.remove(p);
                p = int16_t(p + d);
                addCur(*win, p);
                // Taking 64 also strikes out 40, 52, 76 and 88, and 28 and 100 if the window's
                // drop36 bit is set. The range test is needed because bitset::reset throws outside
                // the set.
                for (int o : {0, 12, -12, 24, -24, 36, -36})
                    if ((far || (o != 36 && o != -36)) && p + o >= 0 && p + o < 136)
                        w.arpsetdiff.reset(size_t(p + o));
                break;
            }
        }
        if (r.vcsetOf && ((r.vcsetWins >> k) & 1u))
            win->vcset = r.vcsetOf(win->notes);
        win->recstoreact = true;
    }
}

void fill(FitWork &w, const std::vector<FitWin *> &mainWins, const noteset &C, bool press)
{
    // 7 sets bits 0 to 2, one for each main window.
    fill(w, mainWins, C, FillRules{press, 0, press ? 7u : 0u, vcsetFill});
}

void step(FitWork &w, const std::vector<FitWin *> &wins, const noteset &C, int bgn, int en,
          bool mixAll, int dx, bool playOrStrum, bool skipRepeats, bool foldFirst)
{
    bool remembered = false;
    int16_t startpitch = 0;
    for (FitWin *win : wins) {
        if (!win || !win->showing || win->minimised || (win->playstores && !win->recstore))
            continue;
        // Once a press is marked as taken, windows without listclk sit out. Before that they move
        // too, unless Play or Strum is checked.
        if (!(win->listclk || !w.listclked) || (playOrStrum && !win->listclk))
            continue;
        w.arpsetindx.reset();
        win->curset.clear();
        std::vector<int16_t> &nt = win->notes;
        const Range r = trimmed(bgn, en, int(nt.size()));
        for (int i = r.first; i <= r.last; ++i) {
            const int16_t was = nt[size_t(i)];
            if (was < 0)
                continue;
            // startpitch is what the last handled record held before its move, carried over from
            // window to window. A skipped record also stays out of curset.
            if (skipRepeats && !win->firstWin && remembered && was == startpitch)
                continue;
            remembered = true;
            startpitch = was;
            int p = was;
            // A dx between -9 and 9 searches nothing, yet the fold and the sets below are still
            // brought up to date.
            if (dx >= 10)
                do
                    ++p;
                while (!free(C, w.arpsetindx, p) && p <= 120);
            else if (dx <= -10)
                do
                    --p;
                while (!free(C, w.arpsetindx, p) && p >= 20);
            nt[size_t(i)] = int16_t(p < 20 || p > 120 ? was : p);
            if (mixAll && (foldFirst || i > 0))
                octaveClose(nt, i);
            addCur(*win, nt[size_t(i)]);
            addWork(w.arpsetindx, nt[size_t(i)]);
            addOctaves(w.arpsetindx, nt[size_t(i)]);
        }
        win->recstoreact = true;
    }
}

noteset vcsetFromWork(const workset &indx)
{
    noteset s;
    for (int n = 0; n < 128; ++n)
        if (indx.test(size_t(n)))
            s.add(n);
    return s;
}

namespace {
void addFill(noteset &s, int p)
{
    // Of the added octaves none falls below 1 or rises above 111: 60 gives 24, 36, 48, 60, 72 and
    // 84, while 85 gives 49, 61, 73, 85 and 97.
    s.add(p);
    if (p > 12) s.add(p - 12);
    if (p > 24) s.add(p - 24);
    if (p > 36) s.add(p - 36);
    if (p < 100) s.add(p + 12);
    if (p < 80) s.add(p + 24);
}
}  // namespace

noteset vcsetFill(const std::vector<int16_t> &notes)
{
    noteset s;
    for (int p : notes)
        addFill(s, p);
    return s;
}

noteset vcsetFill36(const std::vector<int16_t> &notes)
{
    noteset s;
    for (int p : notes) {
        addFill(s, p);
        if (p < 70) s.add(p + 36);
    }
    return s;
}

noteset vcsetWide(const std::vector<int16_t> &notes)
{
    noteset s;
    for (int p : notes) {
        addFill(s, p);
        if (p > 48) s.add(p - 48);
        if (p < 70) s.add(p + 36);
        if (p < 60) s.add(p + 48);
    }
    return s;
}

unsigned listPartners(int item, bool sw1, bool sw2, bool sw3, int n1, int n2, int n3)
{
    unsigned f = 0;
    // A partner needs at least two notes. Item 2 with the three switches on and counts 3, 0, 2
    // gives RUN1 | RUN3, which is 10.
    switch (item) {
    case 1:
        if ((sw1 && n1 > 1) || (sw2 && sw3 && n3 > 1))
            f |= RUN1;
        break;
    case 2:
        if (sw1 && n1 > 1)
            f |= RUN1;
        if (sw2 && sw3 && n3 > 1)
            f |= RUN3;
        break;
    case 3:
        if (sw2 && n1 > 1)
            f |= RUN1;
        if (sw2 && sw3 && n2 > 1)
            f |= RUN2;
        break;
    default:
        break;
    }
    return f;
}

unsigned labelPartners(int item, bool sw1, bool sw2, int n1)
{
    if (item == 2 && sw1 && n1 > 1)
        return RUN1;
    if (item == 3 && sw2 && n1 > 1)
        return RUN1;
    return 0;
}

TrigPlace placeTrig(pcset classes, const noteset &allowed, const std::function<int(int, int)> &base,
                    bool evenTick)
{
    TrigPlace r;
    for (int pc = 1; pc <= 12; ++pc)
        r.onpt[pc] = 30;
    if (classes == 0)
        return r;
    const int o = evenTick ? 12 : 0;
    for (int pc = 1; pc <= 12; ++pc) {
        if (!pcHas(classes, pc))
            continue;
        for (int k = 3; k <= 6 && !pcHas(r.placed, pc); ++k) {
            const int b = base(pc, k);
            // For an entry at 48 the order is 48, 60, 36, 72, 24, 84, 12. On an even tick it
            // starts at 60, and 48 itself is not tried.
            for (int n : {b + o, b + 12, b - 12, b + 24, b - 24, b + 36, b - 36}) {
                if (!allowed.has(n))
                    continue;
                r.onpt[pc] = uint8_t(n);
                // An allowed note of 30 or less is noted in onpt but does not place the class, so
                // the next octave entry is tried.
                if (n > 30) {
                    pcAdd(r.placed, pc);
                    r.notes.add(n);
                }
                break;
            }
        }
    }
    return r;
}

Array1<uint8_t, 16> trigChannels(const TrigPlace &p, chanset32 chans, noteset *left)
{
    Array1<uint8_t, 16> chnopt;
    for (int ch = 1; ch <= 16; ++ch)
        chnopt[ch] = 30;
    noteset free = p.notes;
    for (int ch = 1; ch <= 16; ++ch) {
        if (!((chans >> ch) & 1u) || free.has(chnopt[ch]))
            continue;
        // With 60 and 64 placed and channels 1 to 3 in chans, channel 1 takes 60, channel 2 takes
        // 64 and channel 3 stays at 30.
        for (int pc = 1; pc <= 12; ++pc)
            if (free.has(p.onpt[pc])) {
                chnopt[ch] = p.onpt[pc];
                free.remove(p.onpt[pc]);
                break;
            }
    }
    if (left)
        *left = free;
    return chnopt;
}

std::string scaleListInput(const std::string &chordText)
{
    const std::string head = chordText.substr(0, 28);
    std::string r;
    for (std::size_t i = 0; i < head.size(); ++i) {
        r += head[i];
        // Blanks are paired from the left, so three in a row become two, and four also become two.
        if (head[i] == ' ' && i + 1 < head.size() && head[i + 1] == ' ')
            ++i;  // the pair's second blank goes
    }
    r.resize(29, ' ');
    return r;
}

}  // namespace genfit
