// Channel sort and pairing of the Main list against a second list, and the repeat division.
#include "keyboard/OnPointSort.h"

#include <algorithm>
#include <array>
#include <optional>

namespace onpoint {

namespace {

// A list's note-ons by channel, in list order (a sort or pairing changes only the nodes of its
// own channel, so one walk serves all sixteen).
using ByChannel = std::array<std::vector<midifpointer>, 17>;
ByChannel bychannel(midifpointer head)
{
    ByChannel b;
    for (midifpointer p = head; p && p->link; p = p->link)
        if (p->midion && p->midichan >= 1 && p->midichan <= 16)
            b[p->midichan].push_back(p);
    return b;
}

// Collects channel ch's note-ons of a list (at most 500), sorts them and deals them out again
// over the same nodes; reverse deals them from the last entry.
void sortlist(std::vector<edits::sortentry> &table, const std::vector<midifpointer> &ons, int ch,
              const SortIn &in, bool reverse, chanset32 &set)
{
    std::vector<midifpointer> nodes;
    for (midifpointer p : ons) {
        if (nodes.size() >= 500)
            break;
        if (p->midichan == ch && p->miditime <= in.mainloop && p->midinum > 20 && p->midion) {
            set |= chanset32{1} << ch;
            nodes.push_back(p);
            table[nodes.size()] = {p->midinum, p->vol, static_cast<uint8_t>(p->midinote), p->midichan,
                                   p->miditime, p->midion};
        }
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

// Pairs the two lists' note-ons of channel ch in order; the time pairing's note-offs are
// looked up by pitch and channel (times change, pitches do not).
void pair(const SortIn &in, const std::vector<midifpointer> &fs, const std::vector<midifpointer> &ss,
          std::optional<edits::OffIndex> &offs)
{
    const size_t n = std::min(fs.size(), ss.size());
    for (size_t k = 0; k < n; ++k) {
        midiftype &F = *fs[k], &S = *ss[k];
        // A pair that fails uses up both its notes all the same.
        const bool used = !(in.mixtest && chanHas(in.mixbset, F.midichan)) && (!in.selfilter || F.proll) &&
                          F.miditime <= in.mainloop && S.miditime <= in.mainloop && F.midinum > 20 &&
                          S.midinum > 20;
        if (!used)
            continue;
        if (!in.syncnotes) {
            if (F.miditime != S.miditime) {
                if (!offs)
                    offs.emplace(in.main);
                offs->follow(F.midinum, F.midichan, F.miditime, S.miditime, in.mainloop);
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
    const ByChannel fs = bychannel(in.main), ss = bychannel(in.second);
    std::optional<edits::OffIndex> offs;
    for (int ch = 1; ch <= 16; ++ch) {
        if (!chanHas(in.chanset, ch) || !chanHas(in.chansused, ch))
            continue;
        sortlist(sortvar, fs[static_cast<size_t>(ch)], ch, in, false, mset);
        sortlist(sortvar, ss[static_cast<size_t>(ch)], ch, in, in.shiftsort, copset);
        if (chanHas(mset, ch) && chanHas(copset, ch))
            pair(in, fs[static_cast<size_t>(ch)], ss[static_cast<size_t>(ch)], offs);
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
