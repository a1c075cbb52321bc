#pragma once
// Small stored lists written as tables of (time, pitch, on, channel), a seeded generator and
// twin random loops, for the list transform tests.
#include "shared/NoteList.h"

#include <initializer_list>
#include <ostream>
#include <vector>

namespace listfix {

struct N {
    int32_t t;
    int num;
    bool on;
    int ch = 1;
    bool operator==(const N &) const = default;
};
inline std::ostream &operator<<(std::ostream &o, const N &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << "}";
}

struct List {
    midifpointer head = newlist();
    List(std::initializer_list<N> nodes)
    {
        for (const N &n : nodes)
            add(n);
    }
    ~List() { freelist(head); }
    List(const List &) = delete;
    midifpointer add(const N &n, int vol = 90)
    {
        midiftype v;
        v.miditime = n.t;
        v.midinum = int16_t(n.num);
        v.midion = n.on;
        v.midichan = uint8_t(n.ch);
        v.vol = int16_t(vol);
        v.midinote = 7;
        return appendnode(head, v);
    }
    std::vector<N> nodes() const
    {
        std::vector<N> v;
        for (midifpointer p = head; p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
    midifpointer at(int i) const
    {
        midifpointer p = head;
        while (i-- > 0)
            p = p->link;
        return p;
    }
    int terminals() const
    {
        int k = 0;
        for (midifpointer p = head; p; p = p->link)
            k += p->link == nullptr;
        return k;
    }
};

constexpr chanset32 ch(int c) { return chanset32{1} << c; }

// A small seeded generator and twin random loops for the checks against plain references.
struct Rng {
    unsigned seed;
    int operator()(int n)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    }
};
// Fills a and b alike with mincount + 0..maxextra-1 random nodes (times 0..span-1, `pitches`
// pitches from 60, channels 1..2); returns the count.
inline int twinloops(List &a, List &b, Rng &rnd, int mincount, int maxextra, int pitches, int span = 120)
{
    const int count = mincount + rnd(maxextra);
    for (int i = 0; i < count; ++i) {
        const N n{rnd(span), 60 + rnd(pitches), rnd(2) == 0, 1 + rnd(2)};
        a.add(n);
        b.add(n);
    }
    return count;
}

}  // namespace listfix
