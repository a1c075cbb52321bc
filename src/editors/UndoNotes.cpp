#include "editors/UndoNotes.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace undonotes {

edits::NoteOff played(edits::NoteOff off)
{
    return [off = std::move(off)](int n, int c) {
        if (edits::cansound(n) && off)
            off(n, c);
    };
}

void silencebeyond(midifpointer list, int keep, const edits::NoteOff &off)
{
    midifpointer p = list;
    for (int i = 0; i < keep && p && p->link; ++i)
        p = p->link;
    edits::silencefrom(p, off);
}

// A note-off belongs to the latest note-on of its channel and pitch at or before it (a
// note-off at the same time ends the earlier note), or to the last one when there is none:
// that note wraps round the loop end.
std::unordered_set<const midiftype *> wholenotes(midifpointer copy, const edits::Pass &pass)
{
    std::vector<const midiftype *> nodes;
    for (midifpointer p = copy; p && p->link; p = p->link)
        nodes.push_back(p);
    auto key = [](const midiftype *n) { return std::tuple(n->midichan, n->midinum, n->miditime, n->midion); };
    std::stable_sort(nodes.begin(), nodes.end(), [&](const midiftype *a, const midiftype *b) { return key(a) < key(b); });
    std::unordered_set<const midiftype *> out;
    auto same = [](const midiftype *a, const midiftype *b) { return a->midichan == b->midichan && a->midinum == b->midinum; };
    for (size_t g = 0; g < nodes.size();) {
        size_t e = g;
        const midiftype *on = nullptr;
        for (; e < nodes.size() && same(nodes[e], nodes[g]); ++e)
            if (nodes[e]->midion)
                on = nodes[e];
        for (size_t i = g; i < e; ++i) {
            if (nodes[i]->midion)
                on = nodes[i];
            if (pass(on ? *on : *nodes[i]))
                out.insert(nodes[i]);
        }
        g = e;
    }
    return out;
}

}  // namespace undonotes
