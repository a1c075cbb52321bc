/*
 * Builds small linked note lists from literal rows, plus the voicing table, scope record and
 * note-off recorder that go with them. A List owns its nodes, while where() only borrows the head
 * and points at the shared static table, so the List must outlive the scope made from it.
 */
#pragma once
// Lists and the voicing table for the Grid's model tests.
#include "editors/GridEdits.h"
#include "shared/NoteList.h"

#include <initializer_list>
#include <vector>

namespace gridtest {

struct N {
    int time, note;
    bool on;
    int chan = 1;
    int vol = 90;
    bool proll = false;
    bool moveud = true;
};

struct List {
    midifpointer head = nullptr;
    explicit List(std::initializer_list<N> rows)
    {
        // The last node is a blank terminator: each row fills the current tail, then links a new
        // one, so an empty list still has a head node.
        head = newnode();
        midifpointer end = head;
        for (const N &r : rows) {
            end->miditime = r.time;
            end->midinum = int16_t(r.note);
            end->midion = r.on;
            end->midichan = uint8_t(r.chan);
            end->vol = int16_t(r.vol);
            end->proll = r.proll;
            end->midimoveud = r.moveud;
            end->link = newnode();
            end = end->link;
        }
    }
    ~List() { freelist(head); }
    // A copy would free the same nodes twice.
    List(const List &) = delete;
    // Unchecked: i runs from 0 to size(), where size() itself gives the blank tail.
    midiftype &operator[](int i) const
    {
        midifpointer n = head;
        while (i-- > 0)
            n = n->link;
        return *n;
    }
    int size() const
    {
        int k = 0;
        for (midifpointer n = head; n && n->link; n = n->link)
            ++k;
        return k;
    }
    std::vector<int> times() const
    {
        std::vector<int> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->miditime);
        return v;
    }
    std::vector<int> notes() const
    {
        std::vector<int> v;
        for (midifpointer n = head; n && n->link; n = n->link)
            v.push_back(n->midinum);
        return v;
    }
};

// The keyboard voicing table by its formula.
inline const voicetable &table()
{
    static voicetable t = [] {
        voicetable v;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 0; s <= 6; ++s)
                v[pc][s] = voicecell{};
        v[1][2].note = 98;
        v[2][2].note = 99;
        v[3][2].note = 100;
        // Columns 3 to 6 hold 41 to 88: pc 4, s 6 gives 41 + 0 + 0 = 41; pc 3, s 3 gives 41 + 11 +
        // 36 = 88.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                v[pc][s].note = uint8_t(41 + (pc + 8) % 12 + 12 * (6 - s));
        return v;
    }();
    return t;
}

struct Offs {
    std::vector<std::pair<int, int>> sent;
    // The callback captures this, so the recorder must stay in place while it is in use.
    grid::NoteOff fn()
    {
        return [this](int n, int c) { sent.emplace_back(n, c); };
    }
};

inline grid::Where where(const List &l, int loop, int numinloop, int sections, chanset32 chans = grid::allbut10)
{
    grid::Where w;
    w.head = l.head;
    w.loop = loop;
    w.from = 0;
    w.to = loop;
    w.numinloop = numinloop;
    w.sections = sections;
    w.chans = chans;
    w.table = &table();
    return w;
}

// Channel c is bit c, not c - 1, so ch(1) is 2.
inline chanset32 ch(int c) { return chanset32{1} << c; }

}  // namespace gridtest
