// The small edits around the pointer moves: "Oct" captures and flips, the fall-back chord of
// the moved classes, the Acc trigger's nearest chord tone, and the notes "Rec" writes.
#include "keyboard/OnPointEdits.h"

#include "shared/NoteList.h"

#include <algorithm>
#include <bit>

namespace onpoint {

// Reads and edits a note list in place for the keyboard's pointer moves. Each walk stops at the
// node whose link is null, so the end node is not treated as a note. The captures empty sustar
// before filling it, so a new capture replaces the last one. The pitch edits change note-ons and
// note-offs alike, which keeps a pair on one pitch. fallchord only searches the library;
// addchannop alone adds nodes, and lgnumall carries its last written note from call to call.
void octcapture(chansets &sustar, midifpointer head, chanset32 chansused)
{
    for (int c = 1; c <= 16; ++c)
        sustar[c].reset();
    for (midifpointer n = head; n && n->link; n = n->link)
        if (n->midion && n->midichan >= 1 && n->midichan <= 16 && chanHas(chansused, n->midichan) &&
            n->midinum >= 20 && n->midinum <= 255)
            sustar[n->midichan].set(static_cast<size_t>(n->midinum));
}

void selectivecapture(chansets &sustar, chansets &sustaroff, midifpointer head, bool rhythm,
                      bool fromacc)
{
    for (int c = 1; c <= 16; ++c) {
        sustar[c].reset();
        if (rhythm)
            sustaroff[c].reset();
    }
    for (midifpointer n = head; n && n->link; n = n->link) {
        if (!n->midion)
            continue;
        const bool intime = n->miditime > 0 && n->miditime <= 250;
        // This test comes before the mark is cleared, so with rhythm a note-on at time 0 or 300
        // keeps its proll.
        if (rhythm && !intime)
            continue;
        if (!fromacc)
            n->proll = false;
        // Channel 10 and pitches below 20 drop out only here, after proll was cleared, so they
        // lose their mark without entering a set.
        if (n->midichan < 1 || n->midichan > 16 || n->midichan == 10 || n->midinum < 20 ||
            n->midinum > 255)
            continue;
        sustar[n->midichan].set(static_cast<size_t>(rhythm ? n->miditime : n->midinum));
    }
}

void octflip(midifpointer head, chanset32 chanset)
{
    for (midifpointer n = head; n && n->link; n = n->link)
        // A file's note beyond 127 is not a pitch to flip: flipped it would stay out of range.
        if (chanHas(chanset, n->midichan) && n->midinum > 0 && n->midinum <= 127)
            n->midinum = static_cast<int16_t>(n->midinum < 64 ? n->midinum + 12 : n->midinum - 12);
}

namespace {
// Classes sit in bits 1..12; the mask drops every other bit from the count.
int classcount(pcset s) { return std::popcount(static_cast<unsigned>(s & 0x1FFE)); }
bool inside(pcset a, pcset b) { return (a & ~b) == 0; }
}  // namespace

pcset fallchord(const Array1<llmajorrec, 128> &lib, int libnum2, pcset graphset, pcset fallowset,
                pcset last, bool sec)
{
    const int c = sec ? classcount(graphset) : classcount(fallowset);
    // The first fit from the highest entry down wins, and entry 1 is not tried. With sec and four
    // shown classes only setnum 3 passes; after a release with three moved classes setnum may be
    // up to 4.
    for (int j = std::min(libnum2 - 1, 128); j >= 2; --j) {
        const int n = lib[j].setnum;
        if (sec ? n != c - 1 : n > c + 1)
            continue;
        for (int k = 1; k <= 12; ++k) {
            const pcset t = lib[j].majorset[k];
            // An empty set counts as inside every chord, so it has to be skipped before the fit
            // test.
            if (t == 0 || !inside(t, graphset))
                continue;
            if (sec ? inside(fallowset, t)
                    : t != graphset && (inside(fallowset, t) || inside(t, fallowset)) && t != last)
                return t;
        }
    }
    return 0;
}

void storerid(midifpointer head, chanset32 chanset, pcset graphset, const voicetable &plonums,
              int g)
{
    std::bitset<152> S;
    for (int pc = 1; pc <= 12; ++pc)
        if (pcHas(graphset, pc))
            for (int o = 3; o <= 6; ++o)
                if (plonums[pc][o].note < 152)
                    S.set(plonums[pc][o].note);
    // With g taken out of the targets, a note already on a chord tone moves to another one instead
    // of staying.
    if (g >= 0 && g < 152)
        S.reset(static_cast<size_t>(g));
    if (S.none())
        return;
    auto in = [&](int n) { return n >= 0 && n < 152 && S.test(static_cast<size_t>(n)); };
    int to = 0;
    // Each distance tries the upper note first: from 61 with targets 60 and 62 the result is 62. A
    // result of 0 means nothing was found.
    for (int i = 1; i <= 11 && !to; ++i)
        to = in(g + i) ? g + i : in(g - i) ? g - i : 0;
    if (!to || to > 127)
        return;
    for (midifpointer n = head; n && n->link; n = n->link)
        if (chanHas(chanset, n->midichan) && n->midinum == g)
            n->midinum = static_cast<int16_t>(to);
}

namespace {

// The start of section i by the "Rec" popup's style: Straight Repeat steps one section, the
// styles a quarter section longer on some sections; -1 keeps the start.
int32_t sectionstart(int style, int i, int nil, int32_t keep)
{
    // The extra quarter is multiplied by i, so it grows along the loop: with nil 96, style 1
    // starts its sections at 0, 96, 240, 288 and 480.
    const int32_t plain = i * nil, longer = i * (nil + nil / 4);
    switch (style) {
    case 0: return plain;
    case 1: return i % 2 == 1 ? plain : longer;
    case 2: return i % 3 == 0 ? longer : plain;
    case 3: return i % 3 == 0 || i % 3 == 1 ? longer : plain;
    default: return keep;
    }
}

// The remainder of a negative time is not positive, hence the added loop: -2 in a loop of 384
// gives 382. loop must be above 0.
int32_t wrap(int32_t t, int32_t loop) { return ((t % loop) + loop) % loop; }

}  // namespace

void addchannop(int16_t &lgnumall, midifpointer head, const RecIn &in, int note, int ch, bool on,
                int32_t &gfromvar)
{
    if (!in.running || !head || ch < 1 || ch > 16)
        return;
    auto put = [&](int pitch, int32_t time, bool noteon, int vol) {
        if (pitch < 0 || pitch > 127 || time < 0)
            return;
        midiftype v;
        v.midinum = static_cast<int16_t>(pitch);
        v.midinote = static_cast<int16_t>(noteClass(pitch));
        v.miditime = time;
        v.midion = noteon;
        v.vol = static_cast<int16_t>(vol);
        v.midichan = static_cast<uint8_t>(ch);
        v.midii = static_cast<uint16_t>(in.posbar);
        v.midij = static_cast<uint16_t>(in.posbeat);
        v.midik = static_cast<uint16_t>(in.postick);
        v.midimoveud = true;
        appendnode(head, v);
    };
    int32_t n = in.stayslice || in.secdancemid ? in.labcnt : in.mtimercnt;
    if (!in.time2 && ((in.playpause && !in.repeatbool) || in.taddspin > 1)) {
        n = in.ttmp2;
        // A note-off is written at this position only with repeatbool; a note-on is always
        // written.
        if (on || in.repeatbool)
            put(note + in.moct, n, on, in.vollast);
    }
    if (in.snapto && on && in.tmonlyset && in.mtimercnt >= 1 && in.mtimercnt <= 500) {
        // The latest captured time at or before the counter, within its 250-tick half.
        const int top = in.mtimercnt == 250 ? 250 : in.mtimercnt % 250;
        int p = 0;
        for (int q = top; q >= 1 && !p; --q)
            if (in.tmonlyset->test(static_cast<size_t>(q)))
                p = q;
        if (p) {
            const int half = in.mtimercnt > 250 ? 250 : 0;
            // The previous note ends one tick before the new one starts, so this must run before
            // lgnumall changes. With the counter at 260 and 7 the latest captured time up to 10,
            // the note-off goes to 256 and the note-on to 257.
            put(lgnumall + in.moct, p - 1 + half, false, in.vollast);
            put(note + in.moct, p + half, true, in.vollast);
            lgnumall = static_cast<int16_t>(note);
        }
    }
    if (in.snapto || in.playpause || in.repeatbool || in.taddspin > 1)
        return;
    // An empty loop or section has no place to record at.
    if (in.mainloop < 1 || in.numinloop < 1)
        return;
    for (int i = 0; i < std::max(in.samSpin, 0); ++i) {
        // atloop 0 writes into every section, another value only into that section, counted from
        // 1.
        if (in.atloop != 0 && in.atloop != i + 1)
            continue;
        gfromvar = in.atloop > 0 ? (in.atloop - 1) * in.numinloop
                                 : sectionstart(in.style, i, in.numinloop, gfromvar);
        // The counter becomes a place within the section: 100 with numinloop 96 gives 4, which
        // lands on 196 when the section starts at 192. labcnt is used as it is.
        if (!in.stayslice && !in.secdancemid)
            n %= in.numinloop;
        if (on) {
            put(note + in.moct, wrap(n + gfromvar, in.mainloop), true, in.vollast);
            lgnumall = static_cast<int16_t>(note);
        } else {
            // The note-off closes the last note written, not the note passed in, and lies two
            // ticks early; at the loop's start it wraps to the loop's end.
            put(lgnumall + in.moct, wrap(n + gfromvar - 2, in.mainloop), false, 0);
        }
    }
}

}  // namespace onpoint
