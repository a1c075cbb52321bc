#pragma once
// Re-harmonising a stored loop into a chord or scale, shared by the generator's channel replace
// and the Scale List's fittings: the arrow searches, the per-channel mapping walk and the
// section transpositions. The windows decide which nodes take part and what a move does
// (follow the note-off, release and record); the walks here decide where each note goes.
#include "shared/Shared.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace scalefit {

// The player's "Replace Channel Harmony" arrow.
enum class Arrow { None, Up /* "===>" */, Both /* "<===>" */, Down /* "<===" */ };
Arrow arrowOf(bool mcrepup, bool mcrepupdn);

// A pitch class moved by d, brought back into 1..12 by one correction.
int wrap(int pc);
// Candidates still to hand out: the target minus what sounds, or the whole target when that
// leaves nothing and what sounds is not the target itself.
pcset refill(pcset target, pcset used);
// The first step d of the arrow's search order whose class is in `free`, 0 when none.
// Both: m, -m, 2m, -2m .. 6m, -6m; Up: m .. 12m; Down: -m .. -12m.
int search(int pc, pcset free, Arrow a, int m);

struct WalkState {
    pcset target = 0;  // mmmset / T
    pcset used = 0;    // rep
    pcset free = 0;    // aset
    int16_t m = 1;     // direction sign, flipped per channel
    int16_t add = 1;   // the last search's step; 0 when it found nothing
};

// "Vc Only": a node is looked at only while its pitch is in `set` and at least `lowest`. Read
// again at every visit, as the walk's moves change pitches and may add to the set.
struct PitchGate {
    const noteset *set = nullptr;  // none: every pitch passes
    int lowest = 0;
    bool passes(int num) const { return !set || (num >= lowest && set->has(num)); }
};

struct PassRules {
    chanset32 chans = 0;           // channels walked, in ascending order
    PitchGate pitches;
    bool oneWayNeedsFree = false;  // "===>"/"<===" act only while candidates are left
    // Before the first search of a node that will be fitted (a release, a recording).
    std::function<void(midiftype &)> before;
    // Moves the node by d (d != 0); false when it could not (left 1..127).
    std::function<bool(midiftype &, int)> move;
};

// The looked-at nodes of one walk in list order, gathered once: the walk visits every channel
// in turn, and testing each node's filter once per channel was most of its cost.
class PassTable {
public:
    struct Entry {
        midiftype *node;
        uint8_t chan;
        bool inWindow;
        bool gapBefore;  // grouped: a node of another channel lies between this and the last of its own
    };
    void clear() { all_.clear(); }
    void add(midiftype &n, bool inWindow) { all_.push_back({&n, n.midichan, inWindow, false}); }
    // Sorts the entries by channel (keeping list order within one) for a walk whose looked-at
    // nodes stay the same throughout; the nodes of the other channels shrink to gap marks.
    void group();
    std::span<const Entry> all() const { return all_; }
    std::span<const Entry> channel(int c) const
    {
        return std::span<const Entry>(grouped_).subspan(start_[size_t(c)], start_[size_t(c) + 1] - start_[size_t(c)]);
    }
    // A node of another channel follows the last of channel c.
    bool gapAfter(int c) const { return gapAfter_[size_t(c)]; }

private:
    std::vector<Entry> all_, grouped_;
    std::array<uint32_t, 18> start_{};
    std::array<bool, 17> gapAfter_{};
};

// The table a walk fills: the same one walk after walk, so that a walk allocates nothing once a
// loop as long has been walked. A walk started from inside another gets its own.
class TableLease {
public:
    TableLease();
    ~TableLease();
    TableLease(const TableLease &) = delete;
    TableLease &operator=(const TableLease &) = delete;
    PassTable &operator*() { return *t_; }
    PassTable *operator->() { return t_; }

private:
    std::unique_ptr<PassTable> own_;
    PassTable *t_;
};

// The walk over a filled table (see mappingPass).
void walkTable(PassTable &t, WalkState &st, Arrow a, const PassRules &r);

// One mapping walk over the list from `head`: for each channel of the rules, the sign flips,
// then every looked-at node of that channel outside the target moves to a candidate class.
// A node that finds none is tried once more with the candidates refilled and is then left.
// A node is looked at when `lookedAt` holds for it and its pitch passes the rules' gate; it may
// move when `inWindow` holds too. Both are asked once per node before the walk: they may read
// only what the walk's moves leave alone (not the pitch, nor what `move` and `before` change).
template <class LookedAt, class InWindow>
void mappingPass(midifpointer head, WalkState &st, Arrow a, const PassRules &r, const LookedAt &lookedAt,
                 const InWindow &inWindow)
{
    if (st.target == 0)
        return;
    TableLease t;
    t->clear();
    for (midifpointer n = head; n && n->link; n = n->link)
        if (lookedAt(std::as_const(*n)))
            t->add(*n, inWindow(std::as_const(*n)));
    walkTable(*t, st, a, r);
}

struct SectionRules {
    std::function<bool(const midiftype &)> takesPart;
    std::function<bool(midiftype &, int)> move;  // up by d (d may be negative)
    int32_t numinloop = 1, mainloop = 1;
    int modeSpin = 0, samSpin = 4;
    bool sectionChosen = false;   // a section is chosen (atloopSpin > 0); never for Player 2
};
// Section transpositions of "Lp Up/Down" with an arrow; forsam1 flips on "<===>".
void sectionShift(midifpointer head, Arrow a, const SectionRules &r, bool &forsam1);

// Moves a node's pitch and pitch class by d; false (unchanged) when the pitch would leave 1..127.
bool shiftNode(midiftype &n, int d);

}  // namespace scalefit
