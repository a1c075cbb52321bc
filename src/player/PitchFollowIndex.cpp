#include "player/PitchFollowIndex.h"

#include <algorithm>

namespace edits {

namespace {
// A run is split beyond this many entries; runs are built half full.
constexpr size_t runmax = 64, runfill = 32;

// The first of the n items from base whose key is not below pos. Without branches on the
// comparisons: the runs are short and searched for every note.
template <class T, class Key>
size_t lowerbound(const T *base, size_t n, int pos, Key key)
{
    const T *b = base;
    while (n > 1) {
        const size_t half = n / 2;
        b += size_t(key(b[half - 1]) < pos) * half;
        n -= half;
    }
    return size_t(b - base) + (n == 1 && key(*b) < pos);
}
}  // namespace

inline void PitchFollowIndex::Run::add(const Entry &x)
{
    if (x.on) {
        ++ons;
        laston = std::max(laston, x.pos);
    } else {
        minoff = offs == 0 ? x.time : std::min(minoff, x.time);
        maxoff = offs == 0 ? x.time : std::max(maxoff, x.time);
        ++offs;
    }
}

inline void PitchFollowIndex::Run::sum()
{
    ons = offs = 0;
    laston = -1;
    for (const Entry &x : e)
        add(x);
    first = e.empty() ? 0 : e.front().pos;
}

PitchFollowIndex::PitchFollowIndex(midifpointer head, int32_t loop) : loop_(loop)
{
    size_t count = 0;
    for (midifpointer n : ListRange{head}) {
        (void)n;
        ++count;
    }
    nodes_.reserve(count);
    for (midifpointer n : ListRange{head})
        nodes_.push_back(n);
    for (int i = 0; i < int(nodes_.size()); ++i) {
        const midiftype &n = *nodes_[size_t(i)];
        if (n.miditime > loop_)
            continue;
        Runs &r = get(n.midinum, n.midichan);
        if (r.empty() || r.back().e.size() >= runfill) {
            r.emplace_back();
            r.back().e.reserve(runmax + 1);
        }
        r.back().e.push_back({i, n.miditime, n.midion});
    }
    for (Runs &r : buckets_)
        for (Run &u : r)
            u.sum();
}

inline PitchFollowIndex::Runs *PitchFollowIndex::find(int num, int ch)
{
    // Node fields hold a 16-bit pitch and an 8-bit channel: other values match no node.
    if (num < INT16_MIN || num > INT16_MAX || ch < 0 || ch > UINT8_MAX)
        return nullptr;
    int s = -1;
    if (num >= 0 && num < FlatNotes && ch < FlatChans) {
        s = flat_[size_t(ch * FlatNotes + num)];
    } else {
        const auto it = other_.find(int64_t(ch) * 65536 + (num & 0xFFFF));
        if (it != other_.end())
            s = it->second;
    }
    return s < 0 ? nullptr : &buckets_[size_t(s)];
}

inline PitchFollowIndex::Runs &PitchFollowIndex::get(int num, int ch)
{
    int *s = nullptr;
    if (num >= 0 && num < FlatNotes && ch >= 0 && ch < FlatChans)
        s = &flat_[size_t(ch * FlatNotes + num)];
    else
        s = &other_.try_emplace(int64_t(ch) * 65536 + (num & 0xFFFF), -1).first->second;
    if (*s < 0) {
        *s = int(buckets_.size());
        buckets_.emplace_back();
    }
    return buckets_[size_t(*s)];
}

inline std::pair<size_t, size_t> PitchFollowIndex::locate(const Runs &r, int pos) const
{
    // The last run starting at or before pos (the first when none does).
    size_t k = lowerbound(r.data(), r.size(), pos + 1, [](const Run &u) { return u.first; });
    if (k > 0)
        --k;
    const std::vector<Entry> &e = r[k].e;
    return {k, lowerbound(e.data(), e.size(), pos, [](const Entry &x) { return x.pos; })};
}

inline void PitchFollowIndex::insert(Runs &r, const Entry &x)
{
    if (r.empty()) {
        r.emplace_back();
        r.back().e.reserve(runmax + 1);
        r.back().e.push_back(x);
        r.back().sum();
        return;
    }
    const auto [k, j] = locate(r, x.pos);
    Run &u = r[k];
    u.e.insert(u.e.begin() + std::ptrdiff_t(j), x);
    if (u.e.size() <= runmax) {
        u.add(x);
        u.first = u.e.front().pos;
        return;
    }
    Run rest;
    rest.e.reserve(runmax + 1);
    rest.e.assign(u.e.begin() + std::ptrdiff_t(runmax / 2), u.e.end());
    u.e.resize(runmax / 2);
    u.sum();
    rest.sum();
    r.insert(r.begin() + std::ptrdiff_t(k + 1), std::move(rest));
}

inline void PitchFollowIndex::erase(Runs &r, size_t run, size_t at)
{
    Run &u = r[run];
    const Entry x = u.e[at];
    u.e.erase(u.e.begin() + std::ptrdiff_t(at));
    if (u.e.empty()) {
        r.erase(r.begin() + std::ptrdiff_t(run));
        return;
    }
    u.first = u.e.front().pos;
    // The summary is counted again only when the entry leaving bounded it.
    if (x.on ? x.pos == u.laston : (x.time == u.minoff || x.time == u.maxoff))
        u.sum();
    else if (x.on)
        --u.ons;
    else
        --u.offs;
}

// The nodes of one bucket in list order, as the followers' fallbacks walk them.
struct PitchFollowIndex::Bucket {
    const PitchFollowIndex *x;
    const Runs *r;
    struct iterator {
        const PitchFollowIndex *x;
        const Runs *r;
        size_t k, j;
        midifpointer operator*() const { return x->nodes_[size_t((*r)[k].e[j].pos)]; }
        iterator &operator++()
        {
            if (++j == (*r)[k].e.size()) {
                ++k;
                j = 0;
            }
            return *this;
        }
        bool operator!=(const iterator &o) const { return k != o.k || j != o.j; }
    };
    iterator begin() const { return {x, r, 0, 0}; }
    iterator end() const { return {x, r, r->size(), 0}; }
};

Sought PitchFollowIndex::passes(Runs &r, int oldnum, int ch, int32_t tim, const NoteOff &off, size_t &run,
                                size_t &at) const
{
    Sought s;
    const int32_t hi = tim + 20;
    // First pass: the note-ons before the first note-off within tim < time <= tim + 20 are met;
    // a run without such a note-off is passed over whole.
    int met = 0, last = -1;
    size_t far = r.size();  // the first run with a note-off beyond tim + 20
    bool found = false;
    for (size_t k = 0; k < r.size() && !found; ++k) {
        const Run &u = r[k];
        if (far == r.size() && u.offs > 0 && u.maxoff > hi)
            far = k;
        if (u.offs == 0 || u.maxoff <= tim || u.minoff > hi) {
            met += u.ons;
            if (u.ons > 0)
                last = u.laston;
            continue;
        }
        for (size_t j = 0; j < u.e.size(); ++j) {
            const Entry &x = u.e[j];
            if (x.on) {
                ++met;
                last = x.pos;
            } else if (x.time > tim && x.time <= hi) {
                found = s.firstpass = true;
                run = k;
                at = j;
                break;
            }
        }
    }
    // Every note-on met is one of (oldnum, ch): each sends that note-off.
    if (off)
        for (int k = 0; k < met; ++k)
            off(oldnum, ch);
    s.met = met > 0;
    if (s.met)
        s.proll = nodes_[size_t(last)]->proll;
    // Second pass: the first note-off within tim + 20 < time <= loop (every entry is at or
    // before the loop end).
    for (size_t k = far; k < r.size() && !found; ++k) {
        const Run &u = r[k];
        if (u.offs == 0 || u.maxoff <= hi)
            continue;
        for (size_t j = 0; j < u.e.size(); ++j)
            if (!u.e[j].on && u.e[j].time > hi) {
                found = true;
                run = k;
                at = j;
                break;
            }
    }
    if (found)
        s.off = nodes_[size_t(r[run].e[at].pos)];
    return s;
}

midifpointer PitchFollowIndex::findoff(int oldnum, int newnum, int ch, int32_t tim, const NoteOff &off)
{
    Runs *r = find(oldnum, ch);
    if (!r)
        return nullptr;
    size_t run = 0, at = 0;
    bool passed = false;
    const Sought s = follow(Bucket{this, r}, oldnum, ch, tim, loop_, true, [&] {
        Sought p = passes(*r, oldnum, ch, tim, off, run, at);
        passed = p.off != nullptr;
        return p;
    });
    midifpointer n = repitched(s, newnum, false, nullptr);
    if (!n || n->midinum == oldnum)
        return n;
    // A fallback's note-off: its place in the bucket.
    if (!passed)
        for (run = 0; run < r->size(); ++run) {
            const std::vector<Entry> &e = (*r)[run].e;
            at = size_t(std::find_if(e.begin(), e.end(), [&](const Entry &x) { return nodes_[size_t(x.pos)] == n; }) -
                        e.begin());
            if (at < e.size())
                break;
        }
    const Entry x = (*r)[run].e[at];
    erase(*r, run, at);  // before get: a new pitch may move the buckets
    insert(get(n->midinum, ch), x);
    return n;
}

void PitchFollowIndex::setpitch(int i, int num)
{
    midiftype &n = *nodes_[size_t(i)];
    const int old = n.midinum;
    n.midinum = static_cast<int16_t>(num);
    if (n.miditime > loop_ || n.midinum == old)
        return;
    Runs &r = *find(old, n.midichan);
    const auto [k, j] = locate(r, i);
    const Entry x = r[k].e[j];
    erase(r, k, j);
    insert(get(n.midinum, n.midichan), x);
}

}  // namespace edits
