#include "player/StepIndex.h"

#include "player/ClockHold.h"
#include "player/ListEdits.h"

#include <algorithm>

namespace {
// The step counter's range: a node at another time is never a node of the step.
constexpr int32_t lasttime = 65535;

// Every index alive, for the edits that only know the list they change.
std::vector<StepIndex *> &indexes()
{
    static std::vector<StepIndex *> all;
    return all;
}
}  // namespace

StepIndex::StepIndex(bool marks, bool pulses) : withmarks_(marks), withpulses_(pulses)
{
    indexes().push_back(this);
}

StepIndex::~StepIndex()
{
    auto &all = indexes();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

StepIndex *StepIndex::holding(midifpointer head)
{
    for (StepIndex *x : indexes())
        if (x->head_ == head && x->bucketsok())
            return x;
    return nullptr;
}

bool StepIndex::bucketsok()
{
    if (!built_ || listgeneration != gen_ || pitchgen_ != pitchgeneration)
        return false;
    // The list is as it was indexed, so the buckets number its nodes as inorder_ does.
    if (!buckets_)
        buckets_ = std::make_unique<edits::PitchBuckets>(head_);
    return true;
}

void movepitch(midifpointer n, int pitch)
{
    if (n->midinum == pitch)
        return;
    for (StepIndex *x : indexes())
        if (x->setpitch(n, pitch))
            return;
    n->midinum = static_cast<int16_t>(pitch);
    pitchmoved();
}

bool StepIndex::setpitch(midifpointer n, int pitch)
{
    if (ClockHold::depth() > 0 || !n->link || !bucketsok())
        return false;
    const int old = n->midinum, chan = n->midichan;
    for (int i : *buckets_->of(old, chan).idx) {
        if (buckets_->nodes()[size_t(i)] != n)
            continue;
        buckets_->setpitch(i, pitch);
        if (withpulses_ && chan >= 1 && chan <= 16) {
            refirst(old, chan);
            refirst(pitch, chan);
            if (pulsenode(*n) && pitch >= 128)
                pulsewhole_ = true;
        }
        return true;
    }
    return false;
}

void StepIndex::refirst(int pitch, int chan)
{
    // Only pitches 21..127 have an entry: the first note-on of the pitch in list order.
    if (pitch <= 20 || pitch >= 128)
        return;
    std::vector<Entry> &v = pulses_[size_t(chan)];
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry &e) { return e.pitch == pitch; }), v.end());
    for (int i : *buckets_->of(pitch, chan).idx) {
        const midifpointer p = buckets_->nodes()[size_t(i)];
        if (!pulsenode(*p))
            continue;
        const Entry e{p, i, static_cast<int16_t>(pitch)};
        v.insert(std::upper_bound(v.begin(), v.end(), e, [](const Entry &a, const Entry &b) { return a.order < b.order; }),
                 e);
        return;
    }
}

bool StepIndex::followpitch(midifpointer head, int oldnum, int newnum, int ch, int32_t tim, int32_t loop,
                            const edits::PitchFollow &f)
{
    if (head != head_ || ClockHold::depth() > 0 || !bucketsok())
        return false;
    const uint64_t before = listgeneration;
    edits::rewrites();
    buckets_->findoff(oldnum, newnum, ch, tim, loop, f);
    // Only a note-off's pitch changed, and the buckets moved it: the index stays as good as it was.
    if (listgeneration == before + 1) {
        gen_ = listgeneration;
        tookin(before);
    }
    return true;
}

void StepIndex::drop()
{
    built_ = false;
    waiting_ = false;
}

void StepIndex::build(midifpointer head, int32_t key)
{
    // Counting sort by time: each step's nodes stay in list order.
    int32_t maxt = -1;
    inorder_.clear();
    wide_ = false;
    for (midifpointer p = head; p && p->link; p = p->link) {
        inorder_.push_back(p);
        if (p->miditime >= 0 && p->miditime <= lasttime && p->miditime > maxt)
            maxt = p->miditime;
        else if (p->miditime < 0 || p->miditime > lasttime)
            wide_ = true;
    }
    first_.assign(size_t(maxt) + 2, 0);
    for (midifpointer p : inorder_)
        if (p->miditime >= 0 && p->miditime <= maxt)
            ++first_[size_t(p->miditime) + 1];
    for (size_t t = 1; t < first_.size(); ++t)
        first_[t] += first_[t - 1];
    byt_.resize(size_t(first_.back()));
    marks_.clear();
    for (auto &v : pulses_)
        v.clear();
    // Pitches already seen per channel, for the first note-on of each.
    std::array<std::array<bool, 128>, 17> seen{};
    // Placing moves each bucket's start to its end; they are put back after.
    for (int32_t order = 0; order < int32_t(inorder_.size()); ++order) {
        const midifpointer p = inorder_[size_t(order)];
        if (p->miditime >= 0 && p->miditime <= maxt)
            byt_[size_t(first_[size_t(p->miditime)]++)] = {p, order};
        if (withmarks_ && triggermarknode(*p, key))
            marks_.push_back({p, order});
        if (withpulses_ && pulsenode(*p) && p->midinum < 128 && !seen[p->midichan][size_t(p->midinum)]) {
            seen[p->midichan][size_t(p->midinum)] = true;
            pulses_[p->midichan].push_back({p, order, p->midinum});
        }
    }
    for (size_t t = first_.size() - 1; t > 0; --t)
        first_[t] = first_[t - 1];
    first_[0] = 0;
    // A pitch beyond the note range has no first-of-pitch entry: such a list is walked whole
    // while a pulse runs (see addpulses).
    pulsewhole_ = false;
    if (withpulses_)
        for (midifpointer p : inorder_)
            if (pulsenode(*p) && p->midinum >= 128)
                pulsewhole_ = true;
    buckets_.reset();  // made on first use: most lists never move a pitch in place
    built_ = true;
    waiting_ = false;
    pitchwaiting_ = false;
    pitchgen_ = pitchgeneration;
    head_ = head;
    key_ = key;
    gen_ = listgeneration;
    ++builds_;
}

bool StepIndex::ready(midifpointer head, int32_t key)
{
    ++calls_;
    // Never during an edit: the list may be half rewritten.
    if (!head || ClockHold::depth() > 0)
        return false;
    if (current(head, key))
        return true;
    built_ = false;
    if (!waiting_ || waitgen_ != listgeneration || waithead_ != head || waitkey_ != key) {
        waiting_ = true;
        waitgen_ = listgeneration;
        waithead_ = head;
        waitkey_ = key;
        waitcall_ = calls_;
    }
    return false;
}

void StepIndex::settle(midifpointer head, int32_t key)
{
    // Built once the list has stayed as it is since an earlier step asked for the index.
    if (waiting_ && waitgen_ == listgeneration && waithead_ == head && waitkey_ == key && calls_ > waitcall_ &&
        head && ClockHold::depth() == 0) {
        build(head, key);
        return;
    }
    // The pulse entries after a pitch moved: built again once no pitch moved for a whole step.
    if (pitchwaiting_ && current(head, key) && ClockHold::depth() == 0) {
        if (pitchwait_ == pitchgeneration)
            build(head, key);
        else
            pitchwait_ = pitchgeneration;
    }
}

bool StepIndex::stale()
{
    // A node no longer where the index put it: the list was edited without being counted.
    // Walk the whole list this step and build again once it has settled.
    built_ = false;
    waiting_ = false;
    visits_.clear();
    ++stales_;
    return false;
}

bool StepIndex::addstep(int32_t t)
{
    if (t < 0 || t > lasttime)
        return false;
    if (size_t(t) + 1 >= first_.size())
        return true;  // no node that late
    for (int32_t i = first_[size_t(t)]; i < first_[size_t(t) + 1]; ++i) {
        const Entry &e = byt_[size_t(i)];
        if (e.node->miditime != t || !e.node->link)
            return stale();
        visits_.push_back(e);
    }
    return true;
}

bool StepIndex::addmarks()
{
    for (const Entry &e : marks_) {
        if (!triggermarknode(*e.node, key_) || !e.node->link)
            return stale();
        visits_.push_back(e);
    }
    return true;
}

bool StepIndex::addpulses(chanset32 chans)
{
    if (pitchgen_ != pitchgeneration) {
        if (!pitchwaiting_) {
            pitchwaiting_ = true;
            pitchwait_ = pitchgeneration;
        }
        visits_.clear();
        return false;
    }
    if (pulsewhole_)
        return addtail(0);
    for (int c = 1; c <= 16; ++c) {
        if (!chanHas(chans, c))
            continue;
        for (const Entry &e : pulses_[size_t(c)]) {
            const midiftype &n = *e.node;
            if (!n.link || !pulsenode(n) || n.midichan != c || n.midinum != e.pitch)
                return stale();
            visits_.push_back(e);
        }
    }
    return true;
}

bool StepIndex::addtail(int32_t from)
{
    const int32_t n = size();
    for (int32_t i = std::max(from, 0); i < n; ++i) {
        const midifpointer p = inorder_[size_t(i)];
        // Still linked in the same order, and the last node still the last.
        if (!p->link || (i + 1 < n ? p->link != inorder_[size_t(i) + 1] : p->link->link != nullptr))
            return stale();
        visits_.push_back({p, i});
    }
    return true;
}

bool StepIndex::nodesin(midifpointer head, int32_t key, int32_t lo, int32_t hi, bool low16,
                        std::vector<midifpointer> &out)
{
    out.clear();
    // A wide window costs as much as the walk.
    if (hi >= lo && int64_t(hi) - lo > 4096)
        return false;
    if (!ready(head, key)) {
        settle(head, key);
        return false;
    }
    // Read by their low 16 bits, times beyond 0..65535 would answer for times inside it.
    if (wide_)
        return false;
    // Times 32768..65535 read as negative numbers by their low 16 bits.
    const int32_t top = low16 ? 32767 : lasttime;
    found_.clear();
    for (int32_t t = std::max(lo, 0); t <= std::min(hi, top) && size_t(t) + 1 < first_.size(); ++t)
        for (int32_t i = first_[size_t(t)]; i < first_[size_t(t) + 1]; ++i) {
            const Entry &e = byt_[size_t(i)];
            if (e.node->miditime != t || !e.node->link) {
                // Moved without a count: walk the list, build again once it has settled (the
                // visits of a step under way stay as they are).
                built_ = waiting_ = false;
                ++stales_;
                return false;
            }
            found_.push_back(e);
        }
    if (hi > lo)
        std::sort(found_.begin(), found_.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    for (const Entry &e : found_)
        out.push_back(e.node);
    ++answers_;
    return true;
}

void PlayedMarks::clear(midifpointer head, bool whole)
{
    if (!whole && exact_ && head == head_ && listgeneration == gen_) {
        for (size_t i = 0; i < count_; ++i)
            nodes_[i]->*mark_ = false;
    } else {
        for (midifpointer p = head; p && p->link; p = p->link)
            p->*mark_ = false;
        exact_ = true;
        head_ = head;
        gen_ = listgeneration;
    }
    count_ = 0;
}

const std::vector<StepIndex::Entry> &StepIndex::finish()
{
    // Each add gives its nodes in list order; the common step (its own nodes, then the last
    // node) is in order already.
    const auto byorder = [](const Entry &a, const Entry &b) { return a.order < b.order; };
    if (!std::is_sorted(visits_.begin(), visits_.end(), byorder))
        std::sort(visits_.begin(), visits_.end(), byorder);
    visits_.erase(std::unique(visits_.begin(), visits_.end(),
                              [](const Entry &a, const Entry &b) { return a.order == b.order; }),
                  visits_.end());
    return visits_;
}
