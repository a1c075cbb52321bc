/*
 * Edits and reads linked event lists by channel: it moves channels, shifts or stretches times,
 * steps pitches and velocities, takes notes out and brings them back, and gathers the channels and
 * pitches in use. The list functions go through each, which hands out the nodes by reference, so
 * changes land in the list itself and nodes keep their places in it. Several edits call
 * edits::rewrites() before they change a node. A muted note has a low pitch, with the real one
 * saved in tmpnum. softdelete and undelete are a pair joined by midik, chaned and the loop length.
 */
#include "editors/MixModel.h"

#include "player/ListEdits.h"
#include "mainwindow/KeyModes.h"

#include <bitset>

namespace mix {

namespace {
// Every note node of a list (the empty end node excluded).
template <class F>
void each(midifpointer list, F f)
{
    for (midifpointer n = list; n && n->link; n = n->link)
        f(*n);
}
void addin(noteset &s, int n)
{
    if (n >= 0 && n <= 127)
        s.add(n);
}
}  // namespace

chanset32 Row::yellow() const
{
    chanset32 s = 0;
    for (int c = 1; c <= 16; ++c)
        if (colour[c] == Colour::yellow)
            s |= bit(c);
    return s;
}

chanset32 Row::blue() const
{
    chanset32 s = 0;
    for (int c = 1; c <= 16; ++c)
        if (colour[c] == Colour::blue)
            s |= bit(c);
    return s;
}

// The three selected flags exclude one another, but only the chosen row's channel number is
// replaced; the other two rows keep theirs.
void Model::select(RowId r, int c)
{
    selected = r == mainrow;
    selected2 = r == accrow;
    selected3 = r == acc2row;
    if (r == mainrow)
        oneselected = uint8_t(c);
    else if (r == accrow)
        oneselected2 = uint8_t(c);
    else
        oneselected3 = uint8_t(c);
    VcUpDnused = false;
    Mousedn = true;
}

int lowest(chanset32 s)
{
    for (int c = 1; c <= 16; ++c)
        if (chanHas(s, c))
            return c;
    return 0;
}

// Pitch 0 marks the muted note and tmpnum holds what it had; without a saved pitch the node stays
// muted. Note-offs are restored as well as note-ons.
void unmute(midifpointer list, int ch)
{
    each(list, [&](midiftype &n) {
        if (n.midichan == ch && n.midinum == 0 && n.tmpnum > 0)
            n.midinum = n.tmpnum;
    });
}

// Hands over the stored note-off nodes of the channel, not its note-ons; pitches up to 20, muted
// ones included, are passed over.
void channeloffs(midifpointer list, int ch, const std::function<void(const midiftype &)> &off)
{
    each(list, [&](midiftype &n) {
        if (!n.midion && n.midichan == ch && n.midinum > 20)
            off(n);
    });
}

// An empty which moves the whole channel. It is asked in both passes, so it must give the same
// answer for a node each time.
int movechannel(midifpointer list, int src, int dst, const OffFn &off, const std::function<bool(const midiftype &)> &which)
{
    auto moves = [&](const midiftype &n) { return n.midichan == src && (!which || which(n)); };
    if (src != dst && off) {
        // One off per pitch is enough, however many note-ons share it: three strikes of 60 call
        // off once. This has to run before the channel changes, while the nodes still match src.
        std::bitset<128> ended;
        each(list, [&](midiftype &n) {
            if (moves(n) && n.midion && edits::cansound(n.midinum) && n.midinum <= 127 && !ended[size_t(n.midinum)]) {
                ended.set(size_t(n.midinum));
                off(n.midinum, 0, src);
            }
        });
    }
    edits::rewrites();
    int moved = 0;
    each(list, [&](midiftype &n) {
        if (moves(n)) {
            n.midichan = uint8_t(dst);
            ++moved;
        }
    });
    return moved;
}

void timeshift(midifpointer list, int ch, int32_t loop, bool up)
{
    edits::rewrites();
    each(list, [&](midiftype &n) {
        // Ticks 0..loop form a ring: with loop 64, up takes 64 to 0 and down takes 0 to 64. Nodes
        // beyond loop + 1, such as those softdelete has parked, stay where they are.
        if (n.midichan != ch || n.miditime > loop + 1)
            return;
        if (up) {
            if (++n.miditime > loop)
                n.miditime = 0;
        } else if (--n.miditime < 0) {
            n.miditime = loop;
        }
    });
}

void addoctaves(noteset &scale, int k)
{
    for (int j = 0; j <= 3; ++j) {
        const int up = k + 12 * j;
        // The upper note decides for both directions: 60 gives the octaves 24..96, while 100 gives
        // only 88, 100 and 112, because 124 ends the pair that would hold 76.
        if (up < 20 || up > 120)
            continue;
        if (up >= 16 && up <= 127)
            scale.add(up);
        const int dn = k - 12 * j;
        if (dn >= 16 && dn <= 127)
            scale.add(dn);
    }
}

noteset scalefromlist(midifpointer list, int ch)
{
    noteset s;
    each(list, [&](midiftype &n) {
        // For channel 10 the scale is simply 40..80, provided the list has a node at all. For
        // another ch the note-ons of all channels but 10 contribute, not just those of ch.
        if (ch == 10) {
            for (int k = 40; k <= 80; ++k)
                s.add(k);
        } else if (n.midion && n.midichan != 10 && n.midinum >= 20 && n.midinum <= 120) {
            addoctaves(s, n.midinum);
        }
    });
    return s;
}

int classof(const voicetable &t, int n)
{
    int pc = 0;
    for (int p = 1; p <= 12; ++p)
        for (int o = 3; o <= 6; ++o) {
            const int v = t[p][o].note;
            // The last match stays, so a higher p replaces a lower one even when the lower matched
            // exactly and the higher only an octave away. Zero entries are empty and never match.
            if (v != 0 && (v == n || v == n - 12 || v == n + 12))
                pc = p;
        }
    return pc;
}

static bool stepnode(const midiftype &n, int ch, bool vconly, const noteset *vcset)
{
    // With vconly and no vcset no node qualifies.
    if (vconly && !(vcset && vcset->has(n.midinum)))
        return false;
    return n.midion && n.midimoveud && n.midichan == ch && n.midinum >= 20 && n.midinum <= 120;
}

int pitchstep(midifpointer list, int ch, const noteset &scale, const StepOpts &o)
{
    if (scale.empty())
        return 0;
    edits::rewrites();
    int moved = 0;
    each(list, [&](midiftype &n) {
        if (!stepnode(n, ch, o.vconly, o.vcset))
            return;
        int v = n.midinum;
        int tries = 0;
        // The walk wraps between 120 and 20, and its limit covers all 101 pitches of that range.
        // With 60 and 64 in the scale, 64 stepped up arrives at 60.
        do {
            v += o.up ? 1 : -1;
            if (v > 120)
                v = 20;
            if (v < 20)
                v = 120;
        } while (!scale.has(v) && ++tries <= 101);
        if (!scale.has(v))
            return;
        const int old = n.midinum;
        // off and pair come before the pitch is overwritten: the sounding note must be ended at
        // its old pitch, and pair needs both the old and the new one.
        if (o.off)
            o.off(old, n.vol, n.midichan);
        if (o.pair)
            o.pair(old, v, n.miditime, n.midichan);
        n.midinum = int16_t(v);
        // Keeps the moved note selectable for the next step. The set grows during the walk, so a
        // later node already on the new pitch also passes the vconly test from here on.
        if (o.addvc && o.vconly && o.vcset)
            o.vcset->add(v);
        if (o.table) {
            const int pc = classof(*o.table, v);
            if (pc != 0)
                n.midinote = int16_t(pc);
        }
        ++moved;
    });
    return moved;
}

int velstep(midifpointer list, int ch, bool up, bool vconly, const noteset *vcset)
{
    int moved = 0;
    each(list, [&](midiftype &n) {
        if (!stepnode(n, ch, vconly, vcset))
            return;
        if (up) {
            // Steps of 4 can pass 120 once, as 118 becomes 122, and then stop. Down ends at 1, and
            // notes already at a limit still count as moved.
            if (n.vol < 120)
                n.vol = int16_t(n.vol + 4);
        } else {
            n.vol = int16_t(n.vol - 4 < 1 ? 1 : n.vol - 4);
        }
        ++moved;
    });
    return moved;
}

Used usedchannels(midifpointer list, int32_t loop, bool soloonly)
{
    Used u;
    each(list, [&](midiftype &n) {
        if (!n.midion || n.miditime > loop || n.midichan < 1 || n.midichan > 16)
            return;
        if (soloonly && !n.proll)
            return;
        u.chans |= bit(n.midichan);
        // The last note-on in list order decides: a muted one after 60 sets the bit, 60 after a
        // muted one clears it. The channel is in chans either way.
        if (n.midinum <= 10)
            u.lastmuted |= bit(n.midichan);
        else
            u.lastmuted &= ~bit(n.midichan);
    });
    return u;
}

void mainporig(midifpointer list, int32_t loop, bool soloonly, noteset &porig, pcset &repmain)
{
    porig.clear();
    repmain = 0;
    each(list, [&](midiftype &n) {
        if (!n.midion || n.miditime > loop || n.midichan < 1 || n.midichan > 16 || n.midichan == 10)
            return;
        if (soloonly && !n.proll)
            return;
        if (n.midinote >= 1 && n.midinote <= 12)
            pcAdd(repmain, n.midinote);
        const int m = n.midinum;
        addin(porig, m);
        // The two ranges keep the added octaves within 20..120: 60 brings 36, 48, 72 and 84, while
        // 100 brings only 88 and 112.
        if ((m >= 32 && m <= 108)) {
            addin(porig, m + 12);
            addin(porig, m - 12);
        }
        if (m >= 44 && m <= 96) {
            addin(porig, m + 24);
            addin(porig, m - 24);
        }
    });
}

void p2porig(midifpointer list, int32_t loop, noteset &porig)
{
    porig.clear();
    // Channel 10 counts here, unlike in mainporig, and the fill is one octave each way, cut to
    // 0..127 by addin.
    each(list, [&](midiftype &n) {
        if (!n.midion || n.miditime > loop)
            return;
        addin(porig, n.midinum);
        addin(porig, n.midinum + 12);
        addin(porig, n.midinum - 12);
    });
}

noteset wheelporig(midifpointer list, int32_t loop)
{
    noteset s;
    each(list, [&](midiftype &n) {
        // The loop end itself is excluded here, where mainporig and p2porig include it.
        if (!n.midion || n.midinum <= 0 || n.midichan == 10 || n.miditime >= loop)
            return;
        for (int d : {0, 12, -12, 24, -24})
            addin(s, n.midinum + d);
    });
    return s;
}

// Taken-out nodes stay in the list at loop + 2000: with loop 64, a note at 12 gets time 2064 and
// midik 12. Each call rewrites chaned and midik for the whole list, so undelete has to come before
// the next softdelete. midik has 16 bits, so only times below 65536 come back intact.
void softdelete(midifpointer list, chanset32 dset, int32_t loop, bool solo, const OffFn &off)
{
    edits::rewrites();
    const int32_t out = loop + 2000;
    each(list, [&](midiftype &n) {
        n.chaned = false;
        if (chanHas(dset, n.midichan)) {
            if (n.midion && off)
                off(n.midinum, n.vol, n.midichan);
            n.midik = uint16_t(n.miditime);
            n.chaned = true;
            n.miditime = out;
        } else {
            n.midik = 0;
            // Solo takes out only the note-ons that are not marked in proll; their note-offs keep
            // their times.
            if (solo && !n.proll && n.midion) {
                if (off)
                    off(n.midinum, n.vol, n.midichan);
                n.midik = uint16_t(n.miditime);
                n.chaned = true;
                n.miditime = out;
            }
        }
    });
}

// Needs the same loop as softdelete, because the parked time is compared exactly.
int undelete(midifpointer list, chanset32 dset, int32_t loop)
{
    edits::rewrites();
    int back = 0;
    // The mark is chaned (a note taken out at tick 0 has midik 0 and still comes back).
    each(list, [&](midiftype &n) {
        if (n.chaned && chanHas(dset, n.midichan) && n.miditime == loop + 2000) {
            n.miditime = n.midik;
            n.midik = 0;
            n.chaned = false;
            ++back;
        }
    });
    return back;
}

void highlowmid(midifpointer list, int32_t loop, int hlm, int thrd, bool midex)
{
    int v = 0, vlow = 150;
    auto counts = [&](const midiftype &n) { return n.midinum > 0 && n.midichan != 10 && n.miditime <= loop; };
    // Only note-ons set the extremes, but the second pass marks note-offs too. With 40 and 80 as
    // extremes and thrd 10, high is 70 and up, low is 40..50 and the middle 51..69; midex inverts
    // the middle.
    each(list, [&](midiftype &n) {
        if (n.midion && counts(n)) {
            if (n.midinum > v)
                v = n.midinum;
            if (n.midinum < vlow)
                vlow = n.midinum;
        }
    });
    each(list, [&](midiftype &n) {
        if (!counts(n))
            return;
        const int m = n.midinum;
        if (hlm == 1) {
            n.proll = m >= v - thrd;
        } else if (hlm == 255) {
            n.proll = m >= vlow && m <= vlow + thrd;
        } else {
            const bool inside = m > vlow + thrd && m < v - thrd;
            n.proll = midex ? !inside : inside;
        }
    });
}

// Puts ch first and moves the rest down. If ch was already listed, its old slot takes the value
// pushed off the end, so none is lost: 1 2 3 4 5 with 3 inserted becomes 3 1 2 5 4. The old fifth
// entry is returned in either case.
int distinsert(Array1<uint8_t, 5> &list, int ch)
{
    const Array1<uint8_t, 5> prev = list;
    const int d = prev[5];
    list[1] = uint8_t(ch);
    for (int k = 1; k <= 4; ++k)
        list[k + 1] = prev[k];
    for (int k = 2; k <= 5; ++k) {
        bool dup = false;
        for (int j = 1; j < k; ++j)
            dup = dup || list[j] == list[k];
        if (dup) {
            list[k] = uint8_t(d);
            break;
        }
    }
    return d;
}

void distremove(Array1<uint8_t, 5> &list, const Array1<uint8_t, 5> &previous, int ch)
{
    // Slots 1..3 take the following slot of previous and slots 4 and 5 the preceding one, which
    // keeps the index within 1..5.
    for (int k = 1; k <= 3; ++k)
        if (list[k] == ch)
            list[k] = previous[k + 1];
    for (int k = 4; k <= 5; ++k)
        if (list[k] == ch)
            list[k] = previous[k - 1];
}

chanset32 distset(const Array1<uint8_t, 5> &list)
{
    chanset32 s = 0;
    for (int k = 1; k <= 5; ++k)
        s |= bit(list[k]);
    return s;
}

int wheelstep(midifpointer list, const noteset &allowed, const WheelOpts &o)
{
    if (allowed.empty())
        return 0;
    edits::rewrites();
    int moved = 0;
    each(list, [&](midiftype &n) {
        // There is no midion test, so note-offs step like their note-ons; muted notes and channel
        // 10 stay out.
        if (n.midinum < 1 || n.midichan == 10 || !chanHas(o.chans, n.midichan))
            return;
        if (!o.skiprange && (n.miditime < o.from || n.miditime > o.to))
            return;
        if (o.selonly && !n.proll)
            return;
        int p = n.midinum;
        bool found = false;
        // Looks for the next allowed pitch beyond the current one, without wrapping: with 60 and
        // 64 allowed, 60 goes up to 64, but 64 finds nothing and falls back to tmpnum.
        if (o.up) {
            while (p < 121 && !found)
                found = allowed.has(++p);
        } else {
            while (p > 19 && !found)
                found = allowed.has(--p);
        }
        if (found) {
            n.midinum = int16_t(p);
            // The saved pitch follows the step, so a later unmute brings back the new pitch, not
            // the old.
            n.tmpnum = int16_t(p);
            ++moved;
        } else if (n.tmpnum > 0) {
            // Without a saved pitch the note keeps the pitch it had.
            n.midinum = n.tmpnum;
        }
    });
    return moved;
}

int stretchchannel(midifpointer list, int ch, chanset32 mixbset, bool selonly, int sections, bool compress)
{
    edits::rewrites();
    int moved = 0;
    auto chosen = [&](const midiftype &n) {
        // A ch that is in mixbset matches no node, so nothing moves.
        return n.midichan == ch && !chanHas(mixbset, n.midichan) && (!selonly || n.proll);
    };
    each(list, [&](midiftype &n) {
        n.pld = false;
        // The new time waits in midii until the second pass, which stores it and sets midii back
        // to 0; midii has 16 bits, so the stretched time must stay below 65536.
        if (chosen(n))
            n.midii = uint16_t(edits::stretchtime(n.miditime, sections, compress));
    });
    each(list, [&](midiftype &n) {
        if (chosen(n)) {
            n.miditime = n.midii;
            n.midii = 0;
            ++moved;
        }
    });
    return moved;
}

// Returns 0 for a key without a slot. Letters match in lower case only, and slots 17, 19 and 27
// have no key.
int storekey(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    // Bank buttons "21".."36" carry the tags 18..33.
    static const struct {
        char k;
        int slot;
    } table[] = {{'0', 10}, {'q', 11}, {'w', 12}, {'e', 13}, {'r', 14}, {'t', 15}, {'y', 16},
                 {'u', 18}, {'o', 20}, {'p', 21}, {'a', 22}, {'s', 23}, {'d', 24}, {'f', 25},
                 {'g', 26}, {'j', 28}, {'k', 29}, {'l', 30}, {'z', 31}, {'x', 32}, {'c', 33}};
    for (const auto &e : table)
        if (e.k == key)
            return e.slot;
    return 0;
}

// The main window's key map is the one map of the "Play" and "Select Channel" modes.
int playkey(char key) { return keymodes::playNote(key); }

int selectkey(char key) { return keymodes::selectChannel(key); }

}  // namespace mix
