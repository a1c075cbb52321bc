// The on-point mode commands that walk a list: "Select"'s capture and the grouping of the Acc
// notes by the marked keys.
#include "keyboard/OnPointEdits.h"

namespace onpoint {

namespace {
// Channel 10 and the other channels are counted apart: chan10 on takes channel 10 alone, chan10
// off takes the rest, each up to mainloop.
bool counts(const midiftype &m, const SelectIn &in)
{
    return m.midion && m.miditime <= in.mainloop && ((m.midichan == 10) == in.chan10);
}
}  // namespace

// The first walk counts the notes and saves each pitch in tmpnum; the second marks them. cint
// serves as the write index into cintsel and goes back to 0 at the end, and maxcint is the last
// index, -1 when no note counts.
void selectcapture(OnPointState &s, const SelectIn &in, bool &selfilter)
{
    int n = 0;
    for (midifpointer m = in.head; m && m->link; m = m->link) {
        m->midimoveud = true;
        m->pld = false;
        if (counts(*m, in)) {
            m->tmpnum = m->midinum;
            ++n;
        }
    }
    s.maxcint = static_cast<int16_t>(n - 1);
    if (n > 0)
        s.cintsel.assign(static_cast<size_t>(n), false);
    s.cint = 0;
    for (midifpointer m = in.head; m && m->link; m = m->link) {
        if (!m->midion)
            continue;
        // With a filter already on, the marks stay as they are. Otherwise proll marks the notes
        // outside chanset, and playchan 0 clears it.
        if (!selfilter)
            m->proll = in.playchan != 0 && !chanHas(in.chanset, m->midichan);
        if (counts(*m, in) && s.cint < static_cast<int>(s.cintsel.size()))
            s.cintsel[static_cast<size_t>(s.cint++)] = m->proll;
    }
    s.cint = 0;
    selfilter = true;
}

GroupRule accgrouprule(int moct)
{
    GroupRule r;
    r.moct = moct;
    r.clearchaned = true;
    return r;
}

GroupRule editgrouprule(chanset32 chanset)
{
    GroupRule r;
    r.anychan = false;
    r.chans = chanset;
    r.setmove = true;
    return r;
}

// Numbers the marked keys from 1, by pitch class and then by column. A key uses up its number even
// when no note matches, and a note matched by two keys keeps the later number; 0 means no group.
// With moct 12, a key of note 60 takes the notes of pitch 72.
void groupbykeys(OnPointState &s, midifpointer head, const Array1<keyposrec *, 12> &keys,
                 const voicetable &plonums, const GroupRule &r)
{
    for (midifpointer m = head; m && m->link; m = m->link) {
        m->midimove = m->match = false;
        if (r.clearchaned)
            m->chaned = false;
        m->onptgroup = 0;
    }
    s.butmvcnt = 0;
    for (int pc = 1; pc <= 12; ++pc)
        for (int col = 3; col <= 6; ++col) {
            if (!keys[pc] || !keys[pc]->marked[col])
                continue;
            const int note = plonums[pc][col].note + r.moct;
            if (note >= r.mvsetlow)
                s.mvset.add(note);
            ++s.butmvcnt;
            for (midifpointer m = head; m && m->link; m = m->link)
                if (m->midinum == note && (r.anychan || chanHas(r.chans, m->midichan))) {
                    m->onptgroup = s.butmvcnt;
                    if (r.setmove)
                        m->midimove = true;
                }
        }
}

}  // namespace onpoint
