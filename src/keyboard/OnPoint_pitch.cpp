// The pitch edit of a pointer step: move, octave, mute, velocity, length and selection of the
// stored notes of the marked keys the pointers pass.
#include "keyboard/OnPointEdits.h"

#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace onpoint {

namespace {

bool passes(const midiftype &m, bool selfilter) { return !selfilter || m.proll; }

// The bounds may come in either order, and without a random source the lower one is the result.
int rnd(const PitchIn &in, int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (hi <= lo)
        return lo;
    if (in.random)
        return in.random(lo, hi);
    return lo;
}

bool validchan(int ch) { return ch >= 1 && ch <= 16; }

}  // namespace

// Each pointer k first captures a group: a note-on at lastn + moct whose group no other pointer
// holds in allbuts. The capturing call itself still returns false. From then on the pointer passes
// only notes of that group whose pitch is not yet gn + moct, so a note that has arrived is left
// alone.
bool melodicfilter(OnPointState &s, midiftype &m, int k, int lastn, int gn, int moct,
                   chanset32 mixbset, bool selfilter)
{
    s.fallset = 0;
    if (m.midinum <= 20 || chanHas(mixbset, m.midichan) || !passes(m, selfilter))
        return false;
    if (s.fallowson[k])
        return gn + moct != m.midinum && m.onptgroup == s.fallowsbut[k];
    if (m.midion && m.onptgroup != 0 && m.midinum == lastn + moct && m.onptgroup <= 63 &&
        !butHas(s.allbuts, m.onptgroup)) {
        s.fallowson[k] = true;
        s.fallowsbut[k] = m.onptgroup;
        butAdd(s.allbuts, m.onptgroup);
    }
    return false;
}

// Items 1 and 2 choose by pitch and items 3 and 4 by time, against what the other channels have
// marked in sustar. 1 and 3 pass the hits, 2 and 4 the misses. Notes get proll as they are chosen,
// and setting it through mark also turns the selection filter on for the caller, so a call changes
// state as well as answering.
bool selectivefilter(int which, chansets *sustar, chansets *sustaroff, midiftype &m,
                     bool &selfilter, bool timepass)
{
    if (!sustar || !sustaroff || !validchan(m.midichan))
        return false;
    auto &sus = *sustar;
    auto &off = (*sustaroff)[m.midichan];
    auto counts = [&](int i) { return i != m.midichan && sus[i].any(); };
    auto mark = [&](bool v) {
        m.proll = v;
        selfilter = true;
        return v;
    };
    const int t = m.miditime;
    // The marks are looked up by time only within 0..255.
    const bool tok = t >= 0 && t <= 255;
    switch (which) {
    case 1:
    case 2: {
        bool hit = false;
        // Pitch 0, a muted note, cannot be looked up by its own pitch, so it counts as a hit once
        // another channel has any mark.
        for (int i = 1; i <= 16 && !hit; ++i)
            hit = counts(i) && ((m.midinum >= 0 && m.midinum <= 255 && sus[i][m.midinum]) ||
                                m.midinum == 0);
        if (which == 1)
            return hit ? mark(true) : false;
        if (timepass) {
            // The time pass unmarks a hit without turning the selection filter on.
            if (hit)
                m.proll = false;
            return !hit;
        }
        return hit ? mark(false) : true;
    }
    case 3: {
        bool goz = false;
        if (m.midion) {
            for (int i = 16; i >= 1 && !goz; --i)
                goz = counts(i) && tok && sus[i][t];
            if (goz) {
                mark(true);
                // A passed note-on leaves its time in off, under its own channel; a note-off on
                // that channel passes when off holds the note-off's time.
                if (tok)
                    off[t] = true;
            }
        } else if (tok && off[t]) {
            goz = true;
        }
        return goz;
    }
    case 4: {
        // Here the test runs the other way round: a note-on passes unless another channel has
        // marked its time. One outside 0..255 passes too, but leaves nothing in off.
        bool goz = true;
        if (m.midion) {
            for (int i = 16; i >= 1 && goz; --i)
                if (counts(i) && tok && sus[i][t])
                    goz = false;
            if (goz && tok)
                off[t] = true;
        } else {
            goz = tok && off[t];
        }
        if (goz)
            mark(true);
        else if (timepass)
            m.proll = false;
        return goz;
    }
    }
    return true;
}

// Steps 1 to 5 settle the group, range and direction of this call and run even when nothing plays.
// Length and velocity are whole edits that return early, so the chord walk below is reached with
// both off. In that walk each node is filtered, given a target, then muted or moved, and last
// shifted by an octave.
void pitchmove(OnPointState &s, PitchState &ps, const PitchIn &in, Sink &out, int k, int lastn,
               int Y, int gn)
{
    listedited();  // a pitch move also moves note-off times
    const Boxes &b = in.b;
    // 1. bookkeeping
    s.resetcnt = static_cast<uint16_t>(s.resetcnt + 1);
    // The counter advances before the p2active test, so the regular all-off comes at every 50th
    // step whether or not an edit follows.
    if (s.resetcnt % 50 == 0)
        out.alloff();
    if (in.p2active)
        return;
    // 2. the play position inside its section, for "m.t." with "All"
    int mtpos = -1000;
    // Example: with numinloop 64 and mtimercnt 150 the position lies in section 2 (128..191), so
    // mtpos is 22. Outside the sections mtpos keeps -1000, which step 17 cannot match to a note
    // time.
    if (in.all && in.mutetime && in.numinloop > 0)
        for (int sec = 0; sec < in.samSpin; ++sec)
            if (sec * in.numinloop <= in.mtimercnt && in.mtimercnt < (sec + 1) * in.numinloop)
                mtpos = in.mtimercnt - sec * in.numinloop;
    // 3. the group of this call
    int group = -1;
    // Y 110 names the group directly as k and leaves oc alone. Otherwise the group steps round
    // 1..butmvcnt: with 4 groups, 4 goes on to 1 one way and 1 goes back to 4 the other way.
    if (Y == 110) {
        ps.mvinc = static_cast<int16_t>(k);
    } else if (s.pchgreater) {
        ps.mvinc = static_cast<int16_t>(ps.mvinc + 1 > in.butmvcnt ? 1 : ps.mvinc + 1);
        ps.oc = -12;
    } else {
        ps.mvinc = static_cast<int16_t>(ps.mvinc - 1 < 1 ? in.butmvcnt : ps.mvinc - 1);
        ps.oc = 12;
    }
    // A number above 87 leaves group at -1, which matches no note.
    if (ps.mvinc <= 87)
        group = ps.mvinc;
    // 4. the edit range
    if (in.stayslice) {
        s.fromvar = 0;
        // tovar has 16 bits, so a longer loop is cut to 65535 instead of wrapping to a small time.
        s.tovar = static_cast<uint16_t>(std::clamp<int32_t>(in.range.mainloop, 0, 65535));
    } else {
        editrange(in.range, s.fromvar, s.tovar);
    }
    // 5. direction: moving right searches upward; the counter pointers the other way
    bool dup = !s.pchgreater;
    // dup true means searching upward. With pchgreater off, pointers below 4 search up and the
    // others down; with it on, both turn round.
    if (k >= 4)
        dup = !dup;
    if (b.rec)
        ps.recing = true;
    const bool plays = in.storeplay || in.playpause;
    auto inrange = [&](const midiftype &m) { return s.fromvar <= m.miditime && m.miditime <= s.tovar; };
    // 7. selection
    if (b.select && plays && k <= 3)
        for (midifpointer m = in.head; m && m->link; m = m->link)
            if (m->midion && inrange(*m) && m->midinum == gn)
                m->proll = true;
    if (!plays)
        return;
    // The mixbset channels are cut only when mixcut is set, and then only for notes that pass the
    // selection. The velocity edit asks without the cut.
    auto gozof = [&](const midiftype &m, bool mixcut) {
        bool goz = validchan(m.midichan) && chanHas(in.chans, m.midichan);
        if (mixcut && chanHas(in.mixbset, m.midichan) && passes(m, ps.selfilter))
            goz = false;
        return goz;
    };
    // The saved pitch is tested, not midinum, because a muted note has midinum 0 and must still be
    // found.
    auto touched = [&](const midiftype &m) { return m.tmpnum >= 0 && m.tmpnum <= 127 && s.gnnumset.has(m.tmpnum); };
    auto ingroup = [&](const midiftype &m) { return group >= 0 && m.onptgroup == group; };
    // 8. length
    if (b.notelen) {
        // Only note-offs move, one tick a step, so the note's start stays put. The range is tested
        // before the shift: a note-off pushed past its edge is no longer reached by later steps.
        for (midifpointer m = in.head; m && m->link; m = m->link)
            if (!m->midion && m->midimoveud && m->midimove && touched(*m) && ingroup(*m) &&
                gozof(*m, true) && inrange(*m))
                m->miditime += s.pchgreater ? -1 : 1;
        return;
    }
    // 9. velocity
    if (b.velo) {
        for (midifpointer m = in.head; m && m->link; m = m->link) {
            if (!(m->midion && m->midimoveud && touched(*m) && gozof(*m, false) && inrange(*m)))
                continue;
            // A silent note is first lifted to 10..30, whatever the volume setting.
            if (m->vol == 0) {
                m->vol = static_cast<int16_t>(rnd(in, 10, 30));
            } else if (in.usevolsetting) {
                // Loud notes go below the half and the others above it. With volsetting 100, a
                // note at 80 draws from 10..50 and one at 40 from 50..100.
                const int half = in.volsetting / 2;
                m->vol = static_cast<int16_t>(half < m->vol ? rnd(in, 10, half) : rnd(in, half, in.volsetting));
            } else {
                // Repeated steps swing between loud and soft. Without a random source a note at 50
                // goes to 87, then 0, then 10 by the branch above, then 87 again.
                m->vol = static_cast<int16_t>(m->vol <= 60 ? rnd(in, 87, 127) : rnd(in, 0, 40));
            }
            // With Mute on and no move chosen, the velocity step also brings the saved pitch back,
            // so a muted note sounds again.
            if (!b.mvvc && !b.mvchn && !b.mvtm && b.mute)
                m->midinum = m->tmpnum;
        }
        return;
    }
    // 13. chord tones
    const pcset allm = in.allm;
    // An empty chord mask ends the call for the mvset search as well, although that search does
    // not read the mask.
    if (allm == 0)
        return;
    const bool melodicwalk = b.followonpoint && (!in.playpause || in.repeatbool);
    for (midifpointer mp = in.head; mp && mp->link; mp = mp->link) {
        midiftype &m = *mp;
        const bool allgo = inrange(m);
        bool goz = gozof(m, true);
        // 14. node filter
        if (melodicwalk && goz && allgo) {
            // The filters capture groups and set marks, so they are asked only about notes that
            // already passed the channel and range tests.
            goz = melodicfilter(s, m, k, lastn, gn, in.moct, in.mixbset, ps.selfilter);
        } else if (!in.all && goz && allgo && m.midimove && touched(m)) {
            goz = ingroup(m) ? selectivefilter(in.selective, in.sustar, in.sustaroff, m, ps.selfilter) : false;
        }
        // 15. edited nodes
        if (!(goz && allgo && m.midimove && touched(m)))
            continue;
        // A note-off reaching this point silences the saved pitch, since that is the pitch still
        // known for a muted note.
        if (!m.midion && m.tmpnum > 10) {
            if (in.recording && !chanHas(in.midiinchans, m.midichan))
                out.record(m.midinote, m.tmpnum, m.midichan, false, 0);
            out.loopOff(m.tmpnum, m.midichan);
        }
        // A muted note searches from its saved pitch, as 0 gives no starting point.
        const int r0 = m.midinum != 0 ? m.midinum : m.tmpnum;
        int cls = m.midinote;
        bool found = false;
        int r = r0;
        const bool sel = passes(m, ps.selfilter);
        // From an mr2setcnt of 8 on, fallowset tracks the classes in use, so the old class must
        // leave it before the new one is written.
        auto setclass = [&](int c) {
            if (s.mr2setcnt > 7 && m.midinote >= 1 && m.midinote <= 12)
                s.fallowset = static_cast<pcset>(s.fallowset & ~(1u << m.midinote));
            m.midinote = static_cast<int16_t>(c);
            m.chaned = true;
        };
        // 16. next target
        if (in.contain) {
            if (sel) {
                // Tries at most four semitones against mvset, wrapping within 20..100. From 99
                // upward it tries 100, 20, 21 and 22. r is reset first, so a second search starts
                // from the note again.
                auto search = [&](bool up) {
                    r = r0;
                    for (int step = 0; step < 4; ++step) {
                        if (up) {
                            ++r;
                            if (r > 100)
                                r = 20;
                        } else {
                            --r;
                            if (r < 20)
                                r = 100;
                        }
                        if (s.mvset.has(r))
                            return true;
                    }
                    return false;
                };
                found = search(dup);
                // A failed upward search is repeated downward, but a failed downward one is not
                // repeated upward. dup belongs to the whole walk, so the following notes search
                // downward too.
                if (!found && dup) {
                    dup = false;
                    found = search(false);
                }
                if (found && b.mvvc)
                    if (const int c = tableclass(in.plonums, in.moct, r, false))
                        setclass(c);
            }
        } else {
            // Tries the next four classes round 1..12: from 11 upward these are 12, 1, 2 and 3.
            auto search = [&](bool up) {
                cls = m.midinote;
                for (int step = 0; step < 4; ++step) {
                    cls = up ? (cls >= 12 ? 1 : cls + 1) : (cls <= 1 ? 12 : cls - 1);
                    if (pcHas(allm, cls))
                        return true;
                }
                return false;
            };
            found = search(dup);
            if (!found && dup) {
                dup = false;
                found = search(false);
            }
            if (found && b.mvvc)
                setclass(cls);
        }
        // 17. apply
        if (found && sel) {
            if (in.mutetime) {
                if (in.all) {
                    if (m.midion && in.numinloop > 0) {
                        const int sec = m.miditime / in.numinloop;
                        const int at = sec * in.numinloop + mtpos;
                        // Only notes within one tick of the play position in their own section are
                        // muted. With numinloop 64 and mtpos 22, a note at 151 is in section 2,
                        // whose position is 150, so it goes silent.
                        if (sec < in.samSpin && m.miditime >= at - 1 && m.miditime <= at + 1) {
                            m.midinum = 0;
                            if (!in.contain)
                                m.match = true;
                        }
                    }
                } else {
                    // The off is sent first, because the pitch it needs is lost on the next line.
                    out.loopOff(m.midinum, m.midichan);
                    m.midinum = 0;
                }
            } else {
                if (in.contain && b.mvvc) {
                    if (m.midion && m.midimoveud && r < 90) {
                        // The note-off is looked up by the old pitch, so it must be moved to r
                        // before the note itself changes.
                        edits::findoff(in.head, m.midinum, r, m.midichan, m.miditime,
                                       in.range.mainloop,
                                       [&](int n, int c) { out.loopOff(n, c); });
                        m.midinum = static_cast<int16_t>(r);
                    }
                } else if (b.mute && !b.mvvc) {
                    // Each step toggles: pitch 64 is saved in tmpnum and becomes 0, and the next
                    // step puts 64 back.
                    if (m.midion) {
                        if (m.midinum != 0) {
                            m.tmpnum = m.midinum;
                            m.midinum = 0;
                            if (b.trig && in.mutetrig)
                                m.match = true;
                        } else {
                            m.midinum = m.tmpnum;
                            m.match = false;
                        }
                    }
                }
            }
            if (!in.contain && m.midimoveud && !(m.midinum < 20 && !b.mute) && b.mvvc) {
                    // The mark at the old pitch is cleared while midinum still holds that pitch;
                    // in unison the new pitch is marked further down, so the mark moves with the
                    // note.
                    if ((in.selective == 1 || in.selective == 2) && m.midion && in.sustar &&
                        m.midinum >= 0 && m.midinum <= 255)
                        (*in.sustar)[m.midichan][m.midinum] = false;
                    if ((in.selective == 3 || in.selective == 4) && !m.midion && in.sustaroff &&
                        m.miditime >= 0 && m.miditime <= 255)
                        (*in.sustaroff)[m.midichan][m.miditime] = false;
                    // The saved pitch comes back before the off is sent, so that the off names the
                    // real pitch and not 0.
                    auto prepare = [&] {
                        if (b.mute)
                            m.midinum = m.tmpnum;
                        out.mixedited(m.midichan);
                        if (m.midion)
                            out.loopOff(m.midinum, m.midichan);
                    };
                    int newnum = -1;
                    if (in.unison && in.plonums) {
                        auto note = [&](int o) { return (*in.plonums)[cls][o].note + in.moct; };
                        // Takes the first of columns 6 down to 3 whose note lies above r0. If
                        // there is none, the same keys are tried an octave higher: with r0 65, a
                        // key at 60 is refused but then accepted as 72.
                        if (dup) {
                            for (int o = 6; o >= 3 && newnum < 0; --o)
                                if (note(o) > r0)
                                    newnum = note(o);
                        } else {
                            for (int o = 3; o <= 6 && newnum < 0; ++o)
                                if (note(o) < r0)
                                    newnum = note(o);
                        }
                        if (newnum >= 0) {
                            prepare();
                        } else {
                            if (dup) {
                                for (int o = 6; o >= 3 && newnum < 0; --o)
                                    if (note(o) + 12 > r0)
                                        newnum = note(o) + 12;
                                if (newnum >= 0)
                                    prepare();
                            } else {
                                for (int o = 3; o <= 6 && newnum < 0; ++o)
                                    if (note(o) - 12 < r0)
                                        newnum = note(o) - 12;
                                if (newnum >= 0 && m.midion)
                                    out.loopOff(m.midinum, m.midichan);
                            }
                        }
                    } else {
                        newnum = s.ptr[k].note + in.moct;
                        prepare();
                    }
                    // newnum stays -1 when no key fits; the note then keeps its pitch, as it does
                    // for a result outside 0..127.
                    if (newnum >= 0 && newnum <= 127) {
                        m.midinum = static_cast<int16_t>(newnum);
                        if (in.unison && (in.selective == 1 || in.selective == 2) && m.midion &&
                            in.sustar)
                            (*in.sustar)[m.midichan][newnum] = true;
                    }
                    if (s.mr2setcnt < 8) {
                        s.falled = false;
                    } else {
                        pcAdd(s.fallowset, m.midinote);
                        s.falled = true;
                        s.fallset = s.fallowset | ps.fallset1;
                    }
            }
        }
        // 18. octave
        // Only an octave move folds the note back into 29..100.
        if (sel && m.midinum != 0 && b.oct) {
            // The shift does not depend on a target having been found above. The fold keeps the
            // pitch class: 95 + 12 = 107 becomes 83, and 35 - 12 = 23 becomes 47.
            int n = m.midinum + ps.oc;
            if (n > 100)
                n -= 24;
            if (n < 29)
                n += 24;
            m.midinum = static_cast<int16_t>(n);
        }
    }
}

}  // namespace onpoint
