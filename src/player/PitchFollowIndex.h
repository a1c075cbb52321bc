#pragma once
// The note nodes of a list by channel and pitch, for an edit that gives note-ons new pitches
// one after another, each note-off following as findoff would find it. PitchBuckets walks a
// pitch's nodes from its first for every follow, so a rewrite of a loop whose notes share few
// pitches costs the square of the notes; here each pitch's nodes lie in short runs that carry
// what a walk needs to know (note-ons met, the time span of the note-offs), and a follow reads
// the run summaries up to its answer and only the run that holds it.
#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace edits {

class PitchFollowIndex {
public:
    // While it lives, no node changes time or on/off, and pitches change only through it.
    PitchFollowIndex(midifpointer head, int32_t loop);
    const std::vector<midifpointer> &nodes() const { return nodes_; }
    // findoff(head, oldnum, newnum, ch, tim, loop, off): the same note-off changes (the passes
    // read the runs, the fallbacks are the followers' own), takes the same mark and the same
    // note-offs are sent in the same order. Returns the note-off changed.
    midifpointer findoff(int oldnum, int newnum, int ch, int32_t tim, const NoteOff &off);
    // Changes node i's pitch.
    void setpitch(int i, int num);

private:
    // Only nodes at or before the loop end take part in a follow: later ones are skipped by the
    // first pass and never in the second's span, so they are not held at all.
    struct Entry {
        int pos;       // index in nodes_ (list order)
        int32_t time;
        bool on;
    };
    struct Run {
        std::vector<Entry> e;  // by pos
        int first = 0;             // e.front().pos
        int ons = 0, laston = -1;  // note-ons held, the position of the last
        int offs = 0;
        int32_t minoff = 0, maxoff = 0;  // time span of the note-offs held
        inline void sum();
        inline void add(const Entry &x);
    };
    using Runs = std::vector<Run>;  // by position, none empty

    // Inline: defined and used in the index's own source only.
    inline Runs *find(int num, int ch);
    inline Runs &get(int num, int ch);
    inline void insert(Runs &r, const Entry &x);
    inline void erase(Runs &r, size_t run, size_t at);
    // The run and place within it of position pos (which r holds).
    inline std::pair<size_t, size_t> locate(const Runs &r, int pos) const;
    // The two passes of the pitch follower over the runs; the note-off found at r[run].e[at].
    Sought passes(Runs &r, int oldnum, int ch, int32_t tim, const NoteOff &off, size_t &run, size_t &at) const;
    struct Bucket;

    int32_t loop_;
    std::vector<midifpointer> nodes_;
    static constexpr int FlatChans = 32, FlatNotes = 128;
    std::vector<int> flat_ = std::vector<int>(size_t(FlatChans * FlatNotes), -1);
    std::unordered_map<int64_t, int> other_;
    std::vector<Runs> buckets_;
};

}  // namespace edits
