#include "player/MainIndex.h"

#include "player/ClockHold.h"

MainIndex mainindex;

namespace {
// The step counter's range: a node at another time is never a node of the step.
constexpr int32_t lasttime = 65535;
}  // namespace

void MainIndex::drop()
{
    built_ = false;
    waiting_ = false;
}

void MainIndex::build(midifpointer head, int32_t mainloop)
{
    // Counting sort by time: each step's nodes stay in list order.
    int32_t maxt = -1;
    for (midifpointer p = head; p && p->link; p = p->link)
        if (p->miditime >= 0 && p->miditime <= lasttime && p->miditime > maxt)
            maxt = p->miditime;
    first_.assign(size_t(maxt) + 2, 0);
    for (midifpointer p = head; p && p->link; p = p->link)
        if (p->miditime >= 0 && p->miditime <= maxt)
            ++first_[size_t(p->miditime) + 1];
    for (size_t t = 1; t < first_.size(); ++t)
        first_[t] += first_[t - 1];
    byt_.resize(size_t(first_.back()));
    marks_.clear();
    last_ = {nullptr, -1};
    // Placing moves each bucket's start to its end; they are put back after.
    int32_t order = 0;
    for (midifpointer p = head; p && p->link; p = p->link, ++order) {
        if (p->miditime >= 0 && p->miditime <= maxt)
            byt_[size_t(first_[size_t(p->miditime)]++)] = {p, order};
        if (triggermarknode(*p, mainloop))
            marks_.push_back({p, order});
        if (!p->link->link)
            last_ = {p, order};
    }
    for (size_t t = first_.size() - 1; t > 0; --t)
        first_[t] = first_[t - 1];
    first_[0] = 0;
    built_ = true;
    waiting_ = false;
    head_ = head;
    loop_ = mainloop;
    gen_ = listgeneration;
    ++builds_;
}

const std::vector<MainIndex::Entry> *MainIndex::visits(midifpointer head, int32_t mainloop, int32_t step)
{
    ++calls_;
    // Never during an edit: the list may be half rewritten.
    if (!head || ClockHold::depth() > 0)
        return nullptr;
    if (!current(head, mainloop)) {
        built_ = false;
        if (!waiting_ || waitgen_ != listgeneration || waithead_ != head || waitloop_ != mainloop) {
            waiting_ = true;
            waitgen_ = listgeneration;
            waithead_ = head;
            waitloop_ = mainloop;
            waitcall_ = calls_;
        }
        return nullptr;
    }
    // The step's nodes, the trigger marks and the last node, merged by list position; a node
    // that is both is visited once.
    visits_.clear();
    size_t b = 0, be = 0;
    if (step >= 0 && size_t(step) + 1 < first_.size()) {
        b = size_t(first_[size_t(step)]);
        be = size_t(first_[size_t(step) + 1]);
    }
    size_t m = 0;
    const size_t me = marks_.size();
    while (b < be || m < me) {
        const bool takeb = m == me || (b < be && byt_[b].order <= marks_[m].order);
        const Entry e = takeb ? byt_[b] : marks_[m];
        if (takeb) {
            if (m < me && marks_[m].order == e.order)
                ++m;
            ++b;
            if (e.node->miditime != step || !e.node->link)
                return stale();
        } else {
            ++m;
            if (!triggermarknode(*e.node, mainloop) || !e.node->link)
                return stale();
        }
        visits_.push_back(e);
    }
    if (last_.node) {
        if (!last_.node->link || last_.node->link->link)
            return stale();
        if (visits_.empty() || visits_.back().order < last_.order)
            visits_.push_back(last_);
    }
    return &visits_;
}

const std::vector<MainIndex::Entry> *MainIndex::stale()
{
    // A node no longer where the index put it: the list was edited without being counted.
    // Walk the whole list this step and build again once it has settled.
    built_ = false;
    waiting_ = false;
    visits_.clear();
    ++stales_;
    return nullptr;
}

void MainIndex::settle(midifpointer head, int32_t mainloop)
{
    // Built once the list has stayed as it is since an earlier step asked for the index.
    if (waiting_ && waitgen_ == listgeneration && waithead_ == head && waitloop_ == mainloop && calls_ > waitcall_ &&
        head && ClockHold::depth() == 0)
        build(head, mainloop);
}

midifpointer MainIndex::end() const { return last_.node ? last_.node->link : head_; }

void MainIndex::clearpld(midifpointer head, bool whole)
{
    if (!whole && pldexact_ && head == pldhead_ && listgeneration == pldgen_) {
        for (size_t i = 0; i < pldcount_; ++i)
            pldnodes_[i]->pld = false;
    } else {
        for (midifpointer p = head; p && p->link; p = p->link)
            p->pld = false;
        pldexact_ = true;
        pldhead_ = head;
        pldgen_ = listgeneration;
    }
    pldcount_ = 0;
}
