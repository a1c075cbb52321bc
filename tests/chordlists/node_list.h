#pragma once
// A stored list built in a test: note nodes in order, always ended by the empty last node.
#include "shared/Shared.h"

#include <memory>
#include <vector>

struct NodeList {
    std::vector<std::unique_ptr<midiftype>> nodes;
    NodeList() { nodes.push_back(std::make_unique<midiftype>()); }
    midifpointer head() { return nodes.front().get(); }
    // A node before the empty last one; its pitch class follows the note.
    midiftype &add(int note, int chan, int time, bool on = true, bool moves = true)
    {
        auto n = std::make_unique<midiftype>();
        n->midinum = int16_t(note);
        n->midinote = int16_t(noteClass(note));
        n->midichan = int16_t(chan);
        n->miditime = time;
        n->midion = on;
        n->midimoveud = moves;
        midiftype &r = *n;
        nodes.insert(nodes.end() - 1, std::move(n));
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            nodes[i]->link = nodes[i + 1].get();
        return r;
    }
    std::vector<int> notes() const
    {
        std::vector<int> v;
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            v.push_back(nodes[i]->midinum);
        return v;
    }
};
