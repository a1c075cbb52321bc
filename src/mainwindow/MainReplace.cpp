/*
 * Rewrites the linked note list in place, either moving notes by semitones according to the time
 * section they fall in, or replacing classes outside the chord W by classes of it. replace() takes
 * its mode from modeof(); modes 1 to 3 work through shift() and never call off. Mode 4 collects
 * the classes in use first, then walks the list for each old class, with target() choosing the new
 * class, column() the octave and replaceone() writing the note. The walks stop at the node whose
 * link is null, so that end node is never changed.
 */
#include "mainwindow/MainReplace.h"

#include <algorithm>
#include <cstdlib>

namespace mainrepl {
namespace {
int wrap12(int c)
{
    // The remainder keeps the sign of c, so one test covers zero and negatives: 0 gives 12, 13
    // gives 1 and -1 gives 11.
    c %= 12;
    return c <= 0 ? c + 12 : c;
}

// A note moved by d semitones with its class; a move that would leave 0..127 leaves it.
void shift(midiftype &n, int d)
{
    const int num = n.midinum + d;
    if (num < 0 || num > 127)
        return;
    n.midinum = static_cast<int16_t>(num);
    n.midinote = static_cast<int16_t>(wrap12(n.midinote + d));
}

bool intime(const midiftype &n, const Settings &s)
{
    return n.miditime >= s.loopfrom && n.miditime <= s.loopto;
}

bool passes(const midiftype &n, const Settings &s, bool chans, bool timetest)
{
    // Channels in mixbset are refused whatever the flags say; chans and timetest switch on the
    // other two tests.
    if (chanHas(s.mixbset, n.midichan))
        return false;
    if (chans && !chanHas(s.chanset, n.midichan))
        return false;
    return !timetest || intime(n, s);
}

// The next class of New from t on (upward, or downward with "Lp Up/Down"), wrapping once.
bool target(int &t, pcset New, bool down)
{
    // 24 steps go round the classes twice at most, so an empty New ends in false. With New holding
    // 3 and 7, an upward search from 8 passes 12 and 1 and stops at 3.
    for (int k = 0; k < 24; ++k) {
        if (t > 12)
            t = 1;
        if (t < 1)
            t = 12;
        if (pcHas(New, t))
            return true;
        t += down ? -1 : 1;
    }
    return false;
}

// Replaces node n (and its on/off partner right after it) by class t; returns the node the
// walk goes on from.
midifpointer replaceone(midifpointer n, int &t, pcset New, bool down, const voicetable &pl,
                        const OffFn &off)
{
    if (!target(t, New, down))
        return n;
    int oct = 0;
    const int k = column(pl, t, n->midinum, oct);
    const int num = pl[t][k].note + oct;
    midifpointer partner = n->link;
    // Tested before midinum changes, since equal numbers are part of what marks a pair. The test
    // of partner->link keeps the end node from being taken as a partner.
    const bool paired = partner && partner->link && partner->midinum == n->midinum &&
                        partner->miditime == n->miditime && partner->midion != n->midion;
    // Runs once for a pair, while the old values are still in place, and also when the new number
    // is out of range and the note stays as it was.
    off(*n);
    if (num < 0 || num > 127)
        return paired ? partner : n;
    n->midinum = static_cast<int16_t>(num);
    n->midinote = static_cast<int16_t>(t);
    if (paired) {
        partner->midinum = static_cast<int16_t>(num);
        partner->midinote = static_cast<int16_t>(t);
        return partner;
    }
    return n;
}
}  // namespace

int column(const voicetable &pl, int t, int note, int &octaveshift)
{
    octaveshift = 0;
    // Starting at 7 accepts distances up to 6, and the strict comparison below gives a tie to the
    // lower column. best stays 0 when no column is that near.
    int best = 0, bestd = 7;
    for (int k = 3; k <= 6; ++k) {
        const int d = std::abs(pl[t][k].note - note);
        if (d < bestd) {
            bestd = d;
            best = k;
        }
    }
    if (best)
        return best;
    if (note > 88) {
        octaveshift = 12;
        return 3;
    }
    if (note < 41) {
        octaveshift = -12;
        return 6;
    }
    return 5;
}

int modeof(const Settings &s)
{
    if (!s.downrepl)
        return 4;
    if (!s.mcrepup)
        return s.mcrepupdn ? 1 : 2;
    return s.mcrepupdn ? 4 : 3;
}

int replace(midifpointer head, const Settings &s, const voicetable &pl, const OffFn &off)
{
    const int mode = modeof(s);
    // At least 1, because it divides the times below.
    const int nil = s.numinloop > 0 ? s.numinloop : 1;
    auto firstsection = [&](const midiftype &n) { return n.miditime < nil; };
    if (mode == 1) {
        const int32_t half = s.mainloop / 2;
        int max = 0;
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!passes(*n, s, true, true) || (firstsection(*n) && s.atloopSpin <= 0))
                continue;
            int sh;
            if (n->miditime < half) {
                const int q = n->miditime / nil;
                max = std::max(max, q);
                sh = q;
            } else {
                // In a list ordered by time, max is complete by the first note at or after half.
                sh = max;
            }
            shift(*n, sh + s.modeSpin);
        }
        // With nil 100, half 400, max 3 and modeSpin 0, a note at 450 went up 3 in the first pass
        // and comes down 4 - 3 = 1 here, a net rise of 2.
        for (midifpointer n = head; n && n->link; n = n->link)
            if (passes(*n, s, true, true) && n->miditime >= half)
                shift(*n, -(n->miditime / nil - max + s.modeSpin));
        return 1;
    }
    if (mode == 2 || mode == 3) {
        for (midifpointer n = head; n && n->link; n = n->link) {
            if (!passes(*n, s, true, true))
                continue;
            if (firstsection(*n) && !(s.atloopSpin > 0 || s.samSpin == 1))
                continue;
            // With nil 100 and modeSpin 1, a note at 250 moves by 2 + 1 = 3, or by 1 + 1 = 2 when
            // either spin makes the step the same for all sections.
            const int sh = (s.atloopSpin > 0 || s.samSpin == 1 ? 1 : n->miditime / nil) + s.modeSpin;
            shift(*n, mode == 2 ? -sh : sh);
        }
        return mode;
    }
    if (s.arrange)
        return 5;
    if (s.P <= 0)
        return 4;
    const bool timetest = s.atloopSpin > 0;
    const bool down = s.downrepl;
    // modeSp rotates the order in which classes are visited: 3 gives 4 up to 12, then 1, 2, 3.
    auto order = [&](int j) { return wrap12(j + s.modeSp); };
    if (s.C > 0) {
        pcset X = 0;
        for (midifpointer n = head; n && n->link; n = n->link)
            if (passes(*n, s, true, timetest))
                pcAdd(X, n->midinote);
        // Old shares no class with W, so a replaced note is not picked up again in a later round.
        // With X = 1, 5, 8 and W = 1, 4, 9, New is 4, 9 and Old is 5, 8; searching upward from 1,
        // class 5 becomes 4 and class 8 becomes 9.
        pcset New = static_cast<pcset>(s.W & ~X), Old = static_cast<pcset>(X & ~s.W);
        if (New == 0)
            New = s.W;
        int t = 1;
        for (int j = 1; j <= 12; ++j) {
            const int c = order(j);
            if (!pcHas(Old, c))
                continue;
            for (midifpointer n = head; n && n->link; n = n->link)
                if (passes(*n, s, true, timetest) && n->midinote == c)
                    n = replaceone(n, t, New, down, pl, off);
            ++t;
        }
        return 4;
    }
    pcset X = 0;
    // Here only note-on nodes add their class, and allchn can override chanset.
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midion && !chanHas(s.mixbset, n->midichan) &&
            (s.allchn || chanHas(s.chanset, n->midichan)) && (!timetest || intime(*n, s)))
            pcAdd(X, n->midinote);
    pcset New = static_cast<pcset>(s.W & ~X), Old = static_cast<pcset>(X & ~s.W);
    if (New == 0)
        New = s.W;
    // Channels 1..12 only, as the replace always did.
    for (int ch = 1; ch <= 12; ++ch) {
        if (ch == 10 || chanHas(s.mixbset, ch) || !(s.allchn || chanHas(s.chanset, ch)))
            continue;
        // Channels 1, 2 and 3 start their search at classes 1, 2 and 3, and channel 4 at 1 again;
        // listchanged replaces this by the first New class in rotated order.
        int t = ch % 3 == 0 ? 3 : ch % 3;
        if (s.listchanged)
            for (int j = 1; j <= 12; ++j)
                if (pcHas(New, order(j))) {
                    t = order(j);
                    break;
                }
        for (int j = 1; j <= 12; ++j) {
            const int c = order(j);
            if (!pcHas(Old, c))
                continue;
            for (midifpointer n = head; n && n->link; n = n->link)
                if (n->midichan == ch && n->midinote == c && !chanHas(s.mixbset, ch) &&
                    (!timetest || intime(*n, s)))
                    n = replaceone(n, t, New, down, pl, off);
            // This may leave t at 0 or 13, which target() wraps.
            t += down ? -1 : 1;
        }
    }
    return 4;
}
}  // namespace mainrepl
