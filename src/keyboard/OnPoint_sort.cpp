// Channel sort and pairing of the Main list against a second list, and the repeat division.
#include "keyboard/OnPointSort.h"

#include <algorithm>

namespace onpoint {

namespace {

// Collects channel ch's note-ons of a list (at most 500), sorts them and deals them out again
// over the same nodes; reverse deals them from the last entry.
void sortlist(std::vector<edits::sortentry> &table, midifpointer head, int ch, const SortIn &in,
              bool reverse, chanset32 &set)
{
    std::vector<midifpointer> nodes;
    for (midifpointer p = head; p && p->link && nodes.size() < 500; p = p->link)
        if (p->midichan == ch && p->miditime <= in.mainloop && p->midinum > 20 && p->midion) {
            set |= chanset32{1} << ch;
            nodes.push_back(p);
            table[nodes.size()] = {p->midinum, p->vol, static_cast<uint8_t>(p->midinote), p->midichan,
                                   p->miditime, p->midion};
        }
    const int n = static_cast<int>(nodes.size());
    if (n <= 1)
        return;
    edits::quicksort(table, 1, n, in.syncnotes);
    for (int k = 1; k <= n; ++k) {
        const edits::sortentry &e = table[static_cast<size_t>(reverse ? n + 1 - k : k)];
        midiftype &m = *nodes[static_cast<size_t>(k - 1)];
        m.vol = e.vol;
        m.midinum = e.midinum;
        m.midinote = e.midinote;
        m.midichan = e.midichan;
        m.miditime = e.miditime;
    }
}

midifpointer nexton(midifpointer p, int ch)
{
    for (; p && p->link; p = p->link)
        if (p->midion && p->midichan == ch)
            return p;
    return nullptr;
}

// The last pitch class whose keys (columns 3..6) hold the pitch or an octave of it; 0 for none.
int keyclass(const voicetable *plonums, int pitch)
{
    if (!plonums)
        return 0;
    int found = 0;
    for (int c = 1; c <= 12; ++c)
        for (int col = 3; col <= 6; ++col) {
            const int n = (*plonums)[c][col].note;
            if (n == pitch || n == pitch - 12 || n == pitch + 12)
                found = c;
        }
    return found;
}

void pair(const SortIn &in, int ch)
{
    midifpointer f = in.main, s = in.second;
    while (true) {
        f = nexton(f, ch);
        s = nexton(s, ch);
        if (!f || !s)
            return;
        midiftype &F = *f, &S = *s;
        // A pair that fails uses up both its notes all the same.
        const bool used = !(in.mixtest && chanHas(in.mixbset, F.midichan)) && (!in.selfilter || F.proll) &&
                          F.miditime <= in.mainloop && S.miditime <= in.mainloop && F.midinum > 20 &&
                          S.midinum > 20;
        if (used) {
            if (!in.syncnotes) {
                if (F.miditime != S.miditime) {
                    edits::findoffti(in.main, F.midinum, F.midichan, F.miditime, S.miditime, in.mainloop);
                    F.miditime = S.miditime;
                }
            } else {
                if (F.midinum != S.midinum) {
                    edits::findoff(in.main, F.midinum, S.midinum, F.midichan, F.miditime, in.mainloop, in.off);
                    F.midinum = S.midinum;
                }
                if (const int c = keyclass(in.plonums, F.midinum))
                    F.midinote = static_cast<int16_t>(c);
            }
        }
        f = f->link;
        s = s->link;
    }
}

}  // namespace

void channelsort(std::vector<edits::sortentry> &sortvar, const SortIn &in, chanset32 &mset,
                 chanset32 &copset)
{
    mset = copset = 0;
    if (in.p2active)
        return;
    if (sortvar.size() < 501)
        sortvar.resize(501);
    edits::rewrites();
    for (int ch = 1; ch <= 16; ++ch) {
        if (!chanHas(in.chanset, ch) || !chanHas(in.chansused, ch))
            continue;
        sortlist(sortvar, in.main, ch, in, false, mset);
        sortlist(sortvar, in.second, ch, in, in.shiftsort, copset);
        if (chanHas(mset, ch) && chanHas(copset, ch))
            pair(in, ch);
    }
}

void repeatdivide(const RepeatFields &f, uint8_t &repeatv2, bool playpause, bool repeatbool2)
{
    if (!f.kps || !f.ar || f.kps->none())
        return;
    for (int p = 0; p <= 250; ++p) {
        if (!(*f.kps)[static_cast<size_t>(p)] && p != f.cnt)
            continue;
        int c = std::max<int>((*f.ar)[p], 2);
        repeatv2 = static_cast<uint8_t>(c);
        if (!(playpause || repeatbool2))
            continue;
        int best = 0, bestcount = 0;
        for (int k = c + 1; k <= 50; ++k) {
            int count = 0;
            for (int t = k; t <= 250; t += k)
                if (f.nlyset && (*f.nlyset)[static_cast<size_t>(t)])
                    ++count;
            if (count > bestcount) {
                bestcount = count;
                best = k;
            }
        }
        if (bestcount > 0)
            c = best;
        repeatv2 = static_cast<uint8_t>(c);
        if (f.repeatv)
            *f.repeatv = static_cast<uint8_t>(c);
        if (f.repeatvv && (!f.kps2 || f.kps2->none()))
            *f.repeatvv = static_cast<uint8_t>(c);
        (*f.ar)[p] = static_cast<uint8_t>(c);
    }
}

}  // namespace onpoint
