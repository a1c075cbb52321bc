// The on-point pointer engine: what one mouse move over the keyboard view does to the five
// pointers, the chosen list, the trigger patterns and the sound.
#include "keyboard/OnPoint.h"
#include "keyboard/OnPointEdits.h"

#include "keyboard/KbTrig.h"

#include <algorithm>
#include <cstdlib>

namespace onpoint {

// Gives the time span that captures cover: the marked loop's own limits, else the current pattern
// section, else everything up to mainloop. Each value is clamped to 0..65535 because the results
// are 16-bit.
void editrange(const RangeIn &in, uint16_t &fromvar, uint16_t &tovar)
{
    auto word = [](long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, 65535)); };
    if (in.atloop > 0) {
        fromvar = word(in.loopfromvar);
        tovar = word(in.looptovar);
    } else if (in.patloop) {
        // With numinloop 96 and lastl 3 the section runs from 192 to 288, or on to mainloop when
        // toloopnum is set.
        fromvar = word(long(in.numinloop) * (in.lastl - 1));
        tovar = in.toloopnum ? word(in.mainloop) : word(long(in.lastl) * in.numinloop);
    } else {
        fromvar = 0;
        tovar = word(in.mainloop);
    }
}

// Gives the x at which pointer k looks for a key. Pointers 2 and 3 trail the mouse by a fixed
// distance. In counter mode 4 and 5 are mirrored about their variable: with cntrptvar 250 and X
// 300, pointer 4 stands at 200 and moves left as the mouse moves right.
int pointerx(const OnPointState &s, int k, int X, bool countermode)
{
    switch (k) {
    case 2: return X - s.withvar;
    case 3: return X - s.withvar2;
    case 4: return countermode ? 2 * s.cntrptvar - X : X - s.cntrptvar;
    case 5: return countermode ? 2 * s.cntrpt2var - X : X - s.cntrpt2var;
    default: return X;
    }
}

int tableclass(const MoveIn &in, int note) { return tableclass(in.plonums, in.moct, note, true); }

// Searches classes 1..12 over octaves 3..6 and returns the first class whose shifted note fits, or
// 0 for none. With octaves set, a note 12 above or below a table note fits too, which covers notes
// just outside the drawn keys.
int tableclass(const voicetable *plonums, int moct, int note, bool octaves)
{
    if (!plonums)
        return 0;
    for (int c = 1; c <= 12; ++c)
        for (int o = 3; o <= 6; ++o) {
            const int t = (*plonums)[c][o].note + moct;
            if (t == note || (octaves && (t + 12 == note || t - 12 == note)))
                return c;
        }
    return 0;
}

namespace {

bool pointeron(const Boxes &b, int k)
{
    switch (k) {
    case 1: return b.include;
    case 2: return b.withint;
    case 3: return b.withint2;
    case 4: return b.cntrpt;
    case 5: return b.cntrpt2;
    }
    return false;
}

// Callers test the key's own note, before moct is added.
bool playable(int note) { return note >= 31 && note <= 119; }

int pointerchan(const MoveIn &in, int k)
{
    return in.b.distarp ? in.distar3[k] : in.pianochan;
}

// The note a pointer records: pointers 2 and 3 lower it by woct.
int recnote(const OnPointState &s, int k, int note)
{
    return kinds[k].woctlow ? note - s.woct : note;
}

// Silences everything and zeroes each pointer's held channel with it, so that the records agree
// with the sink.
void alloff(OnPointState &s, Sink &out)
{
    out.alloff();
    for (int k = 1; k <= Pointers; ++k)
        s.ptr[k].sound.ch = 0;
}

// Carries the context of one move() call through its steps; it holds references and must not
// outlive that call. below() handles a pointer under the keys. onkey() handles a pointer on a key
// and hands over to dispatch(), trigout() and patterns().
struct Step {
    OnPointState &s;
    const MoveIn &in;
    Sink &out;
    int &Y;
    bool reversed;

    bool midiin(int ch) const { return chanHas(in.midiinchans, ch); }

    // Ends what pointer k sounds once the mouse is below the keys. Pointers marked belowreset may
    // first run the shared reset, which clears the collected notes and, in melodic mode, the
    // captured groups.
    void below(int k)
    {
        Pointer &p = s.ptr[k];
        const Boxes &b = in.b;
        if (kinds[k].belowreset) {
            // mbelow limits the reset to the first move below; move() clears it when pointer 1
            // reaches a key again.
            if (!s.mbelow) {
                if (s.shiftdn)
                    s.skipreset = true;
                s.gnnumset.clear();
                alloff(s, out);
                if (b.mute && !b.mvvc && !b.mvtm && !b.mvchn && !in.p2active)
                    mutepass();
            }
            // While acctm and midiinq are both set the flag stays false, so the reset repeats with
            // each further move below.
            if (!(b.acctm && s.midiinq))
                s.mbelow = true;
            s.stoptrig = false;
            s.trigacc2bu.clear();
            // skipreset, set above when shiftdn was on, keeps the captured groups until pointer 1
            // is back on a key.
            if (!s.skipreset && b.melodic)
                dropcaptures();
        }
        // lastoff is made equal to lastnote after the release, so further moves below send no
        // second note-off. onkey() sets it to 0 again.
        if (p.lastoff != p.lastnote || (s.onpnt2 && reversed)) {
            if (!b.anyedit() && playable(p.lastnote)) {
                const int ch = pointerchan(in, k);
                const int n = p.lastnote + in.moct;
                out.noteOff(n, ch);
                // The note-off has just gone out, so the note is taken off the held record before
                // letgo() ends the rest.
                forget(p.sound, n, ch);
                if (!b.melodic && in.recording && !(k == 1 && b.lp))
                    out.record(p.lastz, recnote(s, k, n), ch, false, 0);
            }
            p.lastoff = p.lastnote;
        }
        // What it still sounds (reached in a single move, or sounded under another octave,
        // channel or edit box) ends as well.
        letgo(p.sound, in.recording, out);
        p.parked = 0;
    }

    // The notes of the loop, counted, for the mute toggles of the wheel.
    void mutepass()
    {
        s.cint = 0;
        // The list's last node, the one without a link, is not visited.
        for (midifpointer m = in.head; m && m->link; m = m->link) {
            if (m->midion && m->miditime <= in.range.mainloop && m->midichan != 10) {
                // Notes past maxcint or past the array's size are counted but not stored. The
                // count itself goes back to 0 after the pass.
                if (s.cint < s.maxcint && s.cint >= 0 &&
                    static_cast<size_t>(s.cint) < s.cintar.size())
                    s.cintar[static_cast<size_t>(s.cint)] = static_cast<uint8_t>(m->midinum & 0xFF);
                ++s.cint;
            }
        }
        s.cint = 0;
    }

    void dropcaptures()
    {
        for (int i = 1; i <= Pointers; ++i) {
            s.fallowson[i] = s.accfallowson[i] = false;
            // 100 lies above the groups 1..63 that capture() accepts, so it stands for no group.
            s.fallowsbut[i] = s.accfallowsbut[i] = 100;
        }
        s.fallowset = 0;
        s.Accbuts = s.allbuts = 0;
    }

    // Records that pointer k is on key c, o and decides whether this counts as an arrival. The
    // previous class and note move to lastz and lastnote before they are overwritten, because the
    // later steps release the old key through them.
    void onkey(int k, int c, int o)
    {
        Pointer &p = s.ptr[k];
        const Boxes &b = in.b;
        s.pch = 0;
        // Restarts the count well before the 16-bit value could wrap.
        if (k == 1 && s.resetcnt > 65000)
            s.resetcnt = 0;
        p.lastz = p.z;
        p.z = static_cast<int16_t>(c);
        p.p = static_cast<int16_t>(o);
        p.lastnote = p.note;
        p.lastoff = 0;
        p.note = (*in.plonums)[c][o].note;
        // Reaching a different note ends the silence of a parked key, so coming back to that key
        // later sounds it.
        if (p.note != p.parked)
            p.parked = 0;
        if (k == 1)
            s.gnnumglb = p.note;
        // Exact mode applies once the pointer is found on the same note again. On a change the old
        // note leaves inexactset, and patterns() puts the new one in.
        if (in.T && in.T->exact && !in.T->hold) {
            in.T->doexact = p.lastnote == p.note;
            if (p.lastnote != p.note)
                in.T->inexactset.remove(p.lastnote + in.moct);
        }
        if (in.A && in.A->exact && !in.A->hold) {
            in.A->doexact = p.lastnote == p.note;
            if (p.lastnote != p.note)
                in.A->inexactset.remove(p.lastnote + in.moct);
        }
        bool due = false;
        // With no group captured yet, lastnote is set to the key's own note because capture()
        // looks for a group at lastnote. Setting due lets the search run even if the key has not
        // changed.
        if (b.melodic && !s.fallowson[k]) {
            p.lastnote = p.note;
            due = true;
        }
        if (k <= 3)
            s.gnnumset.add(p.note + in.moct);
        if (p.lastnote != p.note || (s.onpnt2 && reversed))
            due = true;
        // Pointers 1 to 3 added their note above whether due or not; 4 and 5 add theirs on an
        // arrival or a reversal.
        if (k >= 4 && due)
            s.gnnumset.add(p.note + in.moct);
        if (kinds[k].needsdue && !due)
            return;
        if (!(p.note > 30 && p.note < 120))
            return;
        // This order matters. trigout() reads the old slot and the pointer's old channel to
        // release them, and patterns() then overwrites both; the other way round the note-off
        // would go to the emptied slot's 30 instead of the sounding note.
        dispatch(k);
        trigout(k);
        patterns(k);
    }

    // Chooses one action for the key by the boxes' priority: selection for some pointers, then the
    // Lp and Trig patterns, time edits, pitch edits, Chan Opt, and last plain playing. The first
    // match returns, so at most one edit or play runs per call.
    void dispatch(int k)
    {
        Pointer &p = s.ptr[k];
        const Boxes &b = in.b;
        auto edit = [&] { out.pitchedit(k, p.lastnote, Y, p.note); };
        auto timeedit = [&] { out.timeedit(k, p.lastnote, Y, p.note); };
        if (kinds[k].selectfirst && b.select)
            return edit();
        // Without hold, Lp and Trig leave the sound to the patterns, which patterns() fills after
        // this returns. Trig still lets mute edit.
        if (!b.hold && b.lp)
            return;
        if (!b.hold && b.trig) {
            if (b.mute)
                edit();
            return;
        }
        if (b.mvtm || b.mvchn || (!kinds[k].selectfirst && b.select))
            return timeedit();
        // Melodic mode with no accmv, velo or notelen goes on to play() even with mvvc set,
        // because capture() makes that pitch move itself.
        const bool melodicplay = b.melodic && !b.accmv && !b.velo && !b.notelen;
        if (!melodicplay && (b.mvvc || b.oct || b.mute || b.velo || b.notelen))
            return edit();
        if (!b.hold && b.chanopt) {
            s.chnoptoff = true;
            return;
        }
        play(k);
    }

    // Records, captures or sounds the key, in that order. A parked key is not recorded or sounded
    // but may still start a capture.
    void play(int k)
    {
        Pointer &p = s.ptr[k];
        const Boxes &b = in.b;
        const int ch = pointerchan(in, k);
        // The key a click left the pointer resting on: a click is no arrival, nothing sounds.
        const bool silent = p.parked != 0 && p.parked == p.note;
        const bool recorded = !b.melodic && !b.lp && in.recording && !silent;
        if (recorded) {
            // The old key's note-off is recorded ahead of the new note-on, so the recording does
            // not overlap them.
            if (playable(p.lastnote))
                out.record(p.lastz, recnote(s, k, p.lastnote + in.moct), ch, false, 0);
            out.record(p.z, recnote(s, k, p.note + in.moct), ch, true, in.vollast);
        }
        // For pointers marked everytenth, each tenth count silences everything before the new note
        // starts, which clears any note left hanging.
        if (kinds[k].everytenth) {
            s.resetcnt = static_cast<uint16_t>(s.resetcnt + 1);
            if (s.resetcnt % 10 == 0)
                alloff(s, out);
        }
        if (b.followonpoint) {
            capture(k);
            return;
        }
        if (silent)
            return;
        if (k == 1)
            s.holdtrigarp = false;
        out.arpfeed(k, p.note + in.moct, p.z, true);
        if (s.playonpt) {
            const int prev = p.lastnote + in.moct;
            // The old note ends before the new one starts. On a MIDI-in channel this note-off is
            // still sent, but no new note follows.
            out.noteOff(prev, ch);
            forget(p.sound, prev, ch);
            // A note it sounded under another octave or channel.
            letgo(p.sound, in.recording, out);
            if (b.rec)
                out.addchannop(p.lastnote, ch, false);
            if (!midiin(ch)) {
                const int n = p.note + in.moct;
                // The held record also gets the note as recorded, lowered by woct for pointers 2
                // and 3, or 0 when nothing was recorded.
                strike(p.sound, n, in.vollast, ch, p.z, recorded ? recnote(s, k, n) : 0, out);
                if (b.rec)
                    out.addchannop(p.note, ch, true);
            }
        }
        out.arpfeed(k, p.note + in.moct, p.z, false);
    }

    // Melodic On-Point: capture the group under the pointer, or move the captured group.
    void capture(int k)
    {
        Pointer &p = s.ptr[k];
        const Boxes &b = in.b;
        // While paused the span shrinks to one moment, so a note must lie exactly at the paused
        // time to be taken.
        if (in.playpause) {
            s.fromvar = s.tovar = static_cast<uint16_t>(std::clamp<int32_t>(in.mtimercnt, 0, 65535));
        } else {
            editrange(in.range, s.fromvar, s.tovar);
        }
        s.fallset = 0;
        s.chansetglob = in.chans;
        const int n = p.note + in.moct;
        for (s.zzmmf1c = in.head; s.zzmmf1c && s.zzmmf1c->link; s.zzmmf1c = s.zzmmf1c->link) {
            midiftype &m = *s.zzmmf1c;
            // The filters apply to finding a group and to moving it alike: a group member outside
            // the time span or on an unchosen channel stays where it is.
            const bool takes = m.tmpnum > 20 && m.tmpnum <= 127 && m.midichan >= 1 &&
                               m.midichan <= 16 && (!in.selfilter || m.proll) &&
                               s.fromvar <= m.miditime && m.miditime <= s.tovar &&
                               chanHas(s.chansetglob, m.midichan);
            if (takes) {
                if (s.fallowson[k]) {
                    // Moves a member of the captured group that is not yet at the pointer's note.
                    // The old pitch is turned off first, while tmpnum still holds it.
                    if (n != m.tmpnum && m.onptgroup == s.fallowsbut[k] && m.midimoveud) {
                        out.loopOff(m.tmpnum, m.midichan);
                        if (in.recording && !midiin(m.midichan))
                            out.record(m.midinote, m.tmpnum, m.midichan, false, 0);
                        // The old class leaves the set before midinote changes; the new one is
                        // added further down.
                        if (s.mr2setcnt > 7 && m.midion && m.midinote >= 1 && m.midinote <= 12)
                            s.fallowset = static_cast<pcset>(s.fallowset & ~(1u << m.midinote));
                        if (b.mvvc && m.midimoveud && n >= 0 && n <= 127) {
                            m.midinum = m.tmpnum = static_cast<int16_t>(n);
                            out.mixedited(m.midichan);
                            // A note that fits no key gives class 0, and midinote then keeps its
                            // old class.
                            if (const int c = tableclass(in, n))
                                m.midinote = static_cast<int16_t>(c);
                        }
                        // From a count of 8 on, falled stays set for the next move(), which calls
                        // fallchannelsec() when mvvc is on.
                        if (s.mr2setcnt < 8) {
                            s.falled = false;
                        } else {
                            pcAdd(s.fallowset, m.midinote);
                            s.falled = true;
                        }
                    }
                } else if (m.midion && m.onptgroup != 0 && m.tmpnum == p.lastnote + in.moct &&
                           m.onptgroup <= 63 && !butHas(s.allbuts, m.onptgroup)) {
                    // Set in the middle of the list walk, so later notes of the same group already
                    // take the moving branch in this pass. allbuts keeps another pointer from
                    // capturing the group as well.
                    s.fallowson[k] = true;
                    s.fallowsbut[k] = m.onptgroup;
                    butAdd(s.allbuts, m.onptgroup);
                }
            }
            // Runs after the move and outside the filters, so fallset holds the classes of all the
            // visited notes that are on, moved ones with their new class.
            if (s.mr2setcnt > 7 && m.midion)
                pcAdd(s.fallset, m.midinote);
        }
    }

    // Ends the trigger's note for the key just left. lastz names the Trig slot to release; with
    // Chan Opt on, pointers 2 to 5 release the channel that patterns() gave them on their previous
    // key.
    void trigout(int k)
    {
        const Boxes &b = in.b;
        Pointer &p = s.ptr[k];
        auto releasetrig = [&] {
            if (!in.T || p.lastz < 1 || p.lastz > 12)
                return;
            const int n = in.T->pat[p.lastz];
            if (in.recording && !midiin(in.pianochan))
                out.record(p.lastz, n, in.pianochan, false, 0);
            out.noteOff(n, in.pianochan);
        };
        if (k == 1) {
            // Comes down to trig without chanopt.
            if ((b.chanopt || b.trig) && !b.chanopt)
                releasetrig();
            return;
        }
        if (!b.trig)
            return;
        if (!b.chanopt)
            return releasetrig();
        if (!in.chnopt)
            return;
        const int pk = p.chanopt;
        if (pk < 1 || pk > 16)
            return;
        const int n = (*in.chnopt)[pk];
        out.noteOff(n, pk);
        if (!b.melodic && in.recording) {
            // Octave matches are off here, so a note not in the table itself is recorded with
            // class 0.
            out.record(tableclass(in.plonums, in.moct, n, false), n, pk, false, 0);
        }
    }

    // Writes the key's note into the slot of its pitch class for each trigger that is armed and
    // not on hold. Slot c takes the new note and slot cp, the class just left, is emptied unless
    // keepvp1 is set.
    void patterns(int k)
    {
        const Boxes &b = in.b;
        Pointer &p = s.ptr[k];
        if (!in.patterns || !(b.lp || b.trig || b.acctrig))
            return;
        const int n = p.note + in.moct;
        if (n < 30)
            return;
        const int c = p.z;
        const int cp = p.lastz;
        // A previous pitch class outside 1..12 touches no step.
        const bool prevok = cp >= 1 && cp <= 12;
        // Slots hold one byte and MIDI notes end at 127: key 119 with moct 12 gives 131 and is
        // stored as 127.
        const auto nb = static_cast<uint8_t>(std::min(n, 127));
        if (b.lp && in.L && !in.L->hold) {
            if (in.L->walk)
                in.L->allowed.add(n);
            // Emptying comes before storing. When both classes are the same, as after an octave
            // jump, the new note survives; the reverse order would erase it.
            if (!s.keepvp1 && prevok)
                in.L->pat[cp] = 30;
            in.L->pat[c] = nb;
            in.L->gotnotes = true;
            // The second voice copies just the slots touched here, not the whole pattern.
            if (in.L2) {
                if (prevok)
                    in.L2->pat[cp] = in.L->pat[cp];
                in.L2->pat[c] = in.L->pat[c];
            }
        }
        if ((b.trig || b.acctrig) && in.T && !in.T->hold) {
            if (in.T->walk)
                in.T->allowed.add(n);
            in.T->distonpt[c] = static_cast<uint8_t>(k);
            if (!in.T->exact) {
                if (!s.keepvp1 && prevok)
                    in.T->pat[cp] = 30;
                in.T->pat[c] = nb;
                in.T->gotnotes = true;
            } else if (!in.T->doexact) {
                // In exact mode the pattern is left alone and the new note is kept out of it while
                // the pointer has just arrived.
                in.T->inexactset.add(n);
            }
        }
        if (b.chanopt && in.A && !in.A->hold && s.pchansused != 0) {
            int v = s.pchansusedv;
            // Takes the next used channel in a circle, so successive keys spread over them. With
            // channels 2 and 5 in use and 5 taken last, the search runs 6..16, 1, 2 and stops at
            // 2. Sixteen steps cover the full circle.
            for (int i = 0; i < 16; ++i) {
                v = v >= 16 ? 1 : v + 1;
                if (chanHas(s.pchansused, v))
                    break;
            }
            s.pchansusedv = static_cast<uint8_t>(v);
            if (in.A->walk) {
                in.A->allowed.add(n);
                if (in.shiftstorerid)
                    out.storerid(n);
            }
            in.A->distonpt[c] = static_cast<uint8_t>(k);
            if (!in.A->exact) {
                if (!s.keepvp1 && prevok)
                    in.A->pat[cp] = 30;
                in.A->pat[c] = nb;
                if (in.chnopt)
                    (*in.chnopt)[v] = nb;
            } else if (!in.A->doexact) {
                in.A->inexactset.add(n);
            }
            // Remembered for trigout(), which releases this channel at the pointer's next key.
            p.chanopt = static_cast<uint8_t>(v);
            if (k == 1)
                in.A->gotnotes = true;
        }
    }
};

}  // namespace

// Handles one mouse move in a fixed order: the direction of travel, pitch bend, then each pointer
// in turn, and last the release of what still sounds off the keys. The direction comes first
// because lastxx and lastyy are overwritten on the way.
void move(OnPointState &s, const MoveIn &in, Sink &out, int X, int Y)
{
    const Boxes &b = in.b;
    bool reversed = false, horizontal = true;
    if (b.onpoint) {
        if (X < s.lastxx) {
            // True just on the move that turns: after moving right to 200, X 190 gives true and X
            // 180 then gives false. An unchanged X counts as moving right.
            reversed = !s.pchgreater;
            s.pchgreater = true;
        } else {
            reversed = s.pchgreater;
            s.pchgreater = false;
        }
        // A downward move that is steeper than it is wide, say 3 across and 8 down, reaches no
        // keys, so leaving the keyboard downwards does not strike those on the way. Upward and
        // level moves pass.
        if (s.lastyy < Y) {
            s.diffx = static_cast<int16_t>(std::abs(X - s.lastxx));
            s.diffy = static_cast<int16_t>(std::abs(Y - s.lastyy));
            horizontal = !(s.diffx < s.diffy);
        }
        // While MouseD is set the old x is kept, because the bend block below compares X with it
        // and then stores X itself.
        if (!s.MouseD)
            s.lastxx = static_cast<int16_t>(X);
        s.lastyy = static_cast<int16_t>(Y);
    }
    // Each move bends by one step however far the mouse went. pch stays within -64..63 and is sent
    // as 0..127, with 64 as the centre.
    if (b.pitchbend && s.MouseD && Y < 110) {
        if (X < s.lastxx) {
            s.pchgreater = true;
            if (s.pch == -64 && b.xtpb)
                out.bendlist();
            if (s.pch > -64)
                --s.pch;
        } else if (X > s.lastxx) {
            s.pchgreater = false;
            if (s.pch == 63 && b.xtpb)
                out.bendlist();
            if (s.pch < 63)
                ++s.pch;
        }
        if (X != s.lastxx) {
            s.bending = true;
            for (int ch = 1; ch <= 16; ++ch)
                if (chanHas(s.pbendchans, ch))
                    out.pitchbend(s.pch + 64, ch);
        }
        s.lastxx = static_cast<int16_t>(X);
    }
    // Above the keys, right of them or below: no pointer looks for keys there.
    const bool offkeys = Y <= 30 || X >= 700 || Y > 110;
    // With On-Point off, no pointer follows the mouse; leaving the keys still ends notes held from
    // before.
    if (!b.onpoint) {
        if (offkeys)
            letgo(s, in, out);
        return;
    }
    bool run1 = !s.MouseD && b.include;
    // Going below the keys ends the drag. Pointers 2 to 5 take part in this same move, pointer 1
    // from the next one.
    if (s.MouseD && Y > 110) {
        s.MouseD = false;
        run1 = false;
    }
    Step st{s, in, out, Y, reversed};
    for (int k = 1; k <= Pointers; ++k) {
        if (k == 1 ? !run1 : (s.MouseD || !pointeron(b, k)))
            continue;
        if (k == 4)
            s.xc = static_cast<int16_t>(pointerx(s, 4, X, b.countermode));
        if (k == 5)
            s.xc2 = static_cast<int16_t>(pointerx(s, 5, X, b.countermode));
        if (kinds[k].preamble) {
            if (s.falled && s.mr2setcnt > 7 && b.mvvc)
                out.fallchannelsec();
            if (k == 1)
                out.graphplay();
        }
        // Comes before the slope test, so a steep move off the keys still releases the notes.
        if (Y > 110) {
            st.below(k);
            continue;
        }
        if (!(Y > 30 && X < 700 && horizontal) || !in.keys || !in.plonums)
            continue;
        const int P = pointerx(s, k, X, b.countermode);
        const int w = kinds[k].width;
        for (int c = 1; c <= 12; ++c) {
            const keyposrec *kr = (*in.keys)[c];
            if (!kr)
                continue;
            for (int o = 3; o <= 6; ++o) {
                const int x = kr->pos[o].x;
                // The search goes on after a hit, so where two keys' spans overlap both are
                // handled, in class order.
                if (!(x <= P && P <= x + w))
                    continue;
                if (k == 1) {
                    s.mbelow = false;
                    s.skipreset = false;
                }
                if (in.T && b.trig)
                    in.T->onpointing = true;
                if (in.A && b.acctrig)
                    in.A->onpointing = true;
                if (in.L && b.lp)
                    in.L->onpointing = true;
                // A key that is not shown still arms the triggers and clears mbelow above, but it
                // plays and stores nothing.
                if (!kr->shown[o])
                    continue;
                st.onkey(k, c, o);
            }
        }
    }
    // After the release below the keys that the steps above make: what is left ends too.
    if (offkeys)
        letgo(s, in, out);
}

// Ends whatever the pointers still hold and forgets the parked keys, so the next arrival on such a
// key sounds.
void letgo(OnPointState &s, const MoveIn &in, Sink &out)
{
    // The lambda shifts a zero-based index to ptr, which counts from 1.
    endpointers(Pointers, [&s](int k) -> Held & { return s.ptr[k + 1].sound; }, in.recording, out);
    for (int k = 1; k <= Pointers; ++k)
        s.ptr[k].parked = 0;
}

// Notes the key under each pointer without playing it, using the same spans as move(), so that
// play() stays silent until the pointer reaches another note. It covers all the pointers, whether
// their boxes are on or not.
void park(OnPointState &s, const MoveIn &in, int X, int Y)
{
    if (!in.b.onpoint || !(Y > 30 && Y <= 110 && X < 700) || !in.keys || !in.plonums)
        return;
    for (int k = 1; k <= Pointers; ++k) {
        const int P = pointerx(s, k, X, in.b.countermode);
        const int w = kinds[k].width;
        for (int c = 1; c <= 12; ++c) {
            const keyposrec *kr = (*in.keys)[c];
            if (!kr)
                continue;
            // Where spans overlap, the last matching key is the one kept.
            for (int o = 3; o <= 6; ++o)
                if (kr->pos[o].x <= P && P <= kr->pos[o].x + w)
                    s.ptr[k].parked = (*in.plonums)[c][o].note;
        }
    }
}

}  // namespace onpoint
