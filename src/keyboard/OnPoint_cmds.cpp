// Arming a list for pitch moves and the "KP" merge of a snapshot into the Main list.
#include "keyboard/OnPointCmds.h"

#include "shared/NoteList.h"

namespace onpoint {

void mvvcarm(OnPointState &s, std::vector<midicint> &cintime, pcset &fallset1, const ArmIn &in)
{
    auto rule = [&](const midiftype &m) {
        return m.miditime <= in.mainloop && (in.chanplay == 10 ? m.midichan == 10 : m.midichan != 10);
    };
    int count = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        p->midimoveud = true;
        p->pld = false;
        if (rule(*p)) {
            p->tmpnum = p->midinum;
            if (p->midion)
                ++count;
        }
    }
    s.maxcint = static_cast<int16_t>(count - 1);
    // Fewer than two counted notes leave the previous capture as it was.
    const bool rebuild = s.maxcint > 0;
    if (rebuild) {
        cintime.clear();
        s.cintsel.clear();
        s.cintar.assign(static_cast<size_t>(count), 0);
    }
    int k = 0;
    for (midifpointer p = in.head; p && p->link; p = p->link) {
        p->midimove = p->match = p->chaned = false;
        p->but = 0;
        if (rebuild && p->midion && rule(*p))
            s.cintar[static_cast<size_t>(k++)] = static_cast<uint8_t>(p->midinum & 0xFF);
    }
    s.cint = 0;
    s.butmvcnt = 0;
    if (!in.keys || !in.plonums)
        return;
    for (int pc = 1; pc <= 12; ++pc)
        for (int col = 3; col <= 6; ++col) {
            const keyposrec *r = (*in.keys)[pc];
            if (!r || !r->marked[col])
                continue;
            pcAdd(fallset1, pc);
            const int note = static_cast<uint8_t>((*in.plonums)[pc][col].note + in.moct);
            if (note >= 16 && note <= 127)
                s.mvset.add(note);
            ++s.butmvcnt;
            for (midifpointer p = in.head; p && p->link; p = p->link)
                if (chanHas(in.chansetglob, p->midichan) && (!in.selfilter || p->proll) &&
                    p->midinum == note) {
                    p->midimove = true;
                    p->but = s.butmvcnt;
                }
        }
}

bool kpmerge(midifpointer main, midifpointer snapshot, int32_t mainloop, chanset32 &mixchns)
{
    bool selected = false;
    for (midifpointer p = main; p && p->link; p = p->link) {
        if (p->midichan <= 31 && chanHas(mixchns, p->midichan)) {
            p->proll = true;
            selected = true;
        } else {
            p->miditime += mainloop + 500;
            p->proll = false;
        }
    }
    std::vector<midiftype> copies;
    for (midifpointer p = snapshot; p && p->link; p = p->link)
        copies.push_back(*p);
    // The first copy takes the end node's place; each is followed by a new end node.
    midifpointer end = lastnode(main);
    for (const midiftype &c : copies) {
        if (!end)
            break;
        midiftype &n = *end;
        n = midiftype{};
        copynotefields(n, c);
        n.but = c.but;
        n.but2 = c.but2;
        n.link = newnode();
        end = n.link;
        if (c.midichan <= 31)
            mixchns |= chanset32{1} << c.midichan;
    }
    return selected;
}

}  // namespace onpoint
