/*
 * Keeps each part's marks of sounding notes in step with the note-ons and note-offs sent through
 * LayoutForm. Constructors enter each record in one shared list and the destructor takes it out,
 * so the static functions can reach every living part. Marks change together with what is sent,
 * except on a copy or a forget, which send nothing.
 */
#include "midi/PartNotes.h"

#include "midi/layout.h"

#include <algorithm>
#include <vector>

namespace {
// Never destroyed: records that live as long as the program may outlast it at exit.
std::vector<PartNotes *> &records()
{
    static auto *all = new std::vector<PartNotes *>();
    return *all;
}
}  // namespace

PartNotes::PartNotes() { records().push_back(this); }

PartNotes::PartNotes(const PartNotes &other) : PartNotes()
{
    *this = other;
}

PartNotes &PartNotes::operator=(const PartNotes &other)
{
    // Only the marks are copied: listplayer_ keeps the target's own value, and the target's
    // earlier marks go without a note-off.
    std::copy(std::begin(other.on_), std::end(other.on_), std::begin(on_));
    return *this;
}

PartNotes::~PartNotes()
{
    auto &all = records();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void PartNotes::forget()
{
    for (noteset &s : on_)
        s = noteset{};
}

void PartNotes::forgetall()
{
    for (PartNotes *p : records())
        p->forget();
}

void PartNotes::endlistplayers()
{
    for (PartNotes *p : records())
        if (p->listplayer_)
            p->endall();
}

bool PartNotes::releaseany(int note, int chan)
{
    bool held = false;
    for (PartNotes *p : records())
        if (p->holds(note, chan)) {
            // Two records holding note 60 on channel 1 cause one note-off, yet both lose their
            // mark.
            if (!held)
                LayoutForm->NoteOff(note, 0, chan);
            held = true;
            p->on_[chan].remove(note);
        }
    return held;
}

bool PartNotes::releaseby(std::initializer_list<PartNotes *> by, int note, int chan)
{
    bool held = false;
    for (PartNotes *p : by) {
        if (!p || !p->holds(note, chan))
            continue;
        // The first holder's release already sent the note-off; later ones only drop their mark.
        if (held)
            p->on_[chan].remove(note);
        else
            p->release(note, chan);
        held = true;
    }
    return held;
}

bool PartNotes::empty() const
{
    for (int c = 1; c <= 16; ++c)
        if (!on_[c].empty())
            return false;
    return true;
}

void PartNotes::strike(int note, int vel, int chan)
{
    if (!valid(chan, note))
        return;
    if (vel <= 0) {
        release(note, chan);
        return;
    }
    if (on_[chan].has(note))
        LayoutForm->NoteOff(note, 0, chan);
    // No result comes back, so the note is marked even when no port took it.
    LayoutForm->NoteOnNorva(note, vel, chan);
    on_[chan].add(note);
}

void PartNotes::release(int note, int chan)
{
    if (!holds(note, chan))
        return;
    LayoutForm->NoteOff(note, 0, chan);
    on_[chan].remove(note);
}
