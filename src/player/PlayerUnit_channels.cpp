// Player 1's channel merges: "Chan Merge Up" and "Chan Merge Dn" of the "Time Shift" group.
#include "player/ChanMerge.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/KbBlue.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/KeyModes.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace chanmerge {

std::vector<int32_t> gaps(const std::vector<int32_t> &times)
{
    // The loop starts two before the end, so the last two entries keep the default 2, which halves
    // to a shift of 1. Times 10, 10, 20, 30 give gaps 10, 10, 2, 2. An empty input gives an empty
    // result.
    const int L = int(times.size()) - 1;
    std::vector<int32_t> d(times.size(), 2);
    // Equal neighbours share the first differing time after them; L itself never counts.
    for (int k = L - 2; k >= 0; --k)
        d[size_t(k)] = times[size_t(k + 1)] != times[size_t(k)] ? std::abs(times[size_t(k + 1)] - times[size_t(k)])
                                                                : d[size_t(k + 1)];
    return d;
}

void merge(midifpointer head, const std::function<bool(const midiftype &)> &chosen, bool up, int32_t loop,
           std::bitset<256> *tmonly)
{
    // With 10, 20, 30 and 31 all chosen, up gives 15, 25, 32 and 32: the first two move half way
    // to their neighbour, while 30 moves to 31, meets the entry there and moves once more. Down
    // gives 5, 15, 29 and 30.
    edits::rewrites();
    edits::PitchBuckets b(head);
    const std::vector<midifpointer> &nodes = b.nodes();
    std::vector<size_t> picked;
    std::vector<int32_t> T;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (chosen(*nodes[i])) {
            // T keeps the times from before any move. The moves below look up this copy and not
            // the nodes, so moving one note does not change the gaps used for the next.
            picked.push_back(i);
            T.push_back(nodes[i]->miditime);
        }
    if (T.empty())
        return;
    const std::vector<int32_t> d = gaps(T);
    // The positions of each time, ascending: the scan over k finds the next equal entry directly.
    std::map<int32_t, std::vector<int>> at;
    for (int k = 0; k < int(T.size()); ++k)
        at[T[size_t(k)]].push_back(k);
    for (size_t i : picked) {
        midiftype &n = *nodes[i];
        int k = 0;
        auto e = at.end();
        // A follow that leaves the note where it is changes a note-off only when the one it finds
        // lies at the loop end (it wraps to 0), or, for a note beyond the loop, the release at its
        // own step. Once such a follow changed nothing, the same follow again changes nothing
        // either: dense times step through many equal entries that way.
        bool idle = false;
        for (;;) {
            // The map is searched again only when the note's time has changed; while it stays put,
            // the same entry serves.
            if (e == at.end() || e->first != n.miditime)
                e = at.find(n.miditime);
            if (e == at.end())
                break;
            // Finds the first position at or after k that holds this time. Earlier positions are
            // spent, so a note cannot go back to one it has used.
            const auto p = std::lower_bound(e->second.begin(), e->second.end(), k);
            if (p == e->second.end())
                break;
            k = *p;
            const int32_t old = n.miditime;
            // A gap of 1 halves to 0, so such a note stays where it is at this position and goes
            // on to the next equal entry.
            const int32_t half = d[size_t(k)] / 2;
            const int32_t to = up ? T[size_t(k)] + half : T[size_t(k)] - half;
            if (to != old || !idle) {
                // The matching note-off is looked up among the nodes of the same key and channel
                // and gets both the old and the new time.
                const midifpointer f = edits::followtime(b.of(n.midinum, n.midichan), n.midinum, n.midichan, old, to,
                                                         loop, true);
                idle = to == old && old >= 0 && old <= loop && (!f || f->miditime != 0);
            }
            // The new time is marked in addition to the old one, at each stop of a note that moves
            // several times. Times outside 0 to 255 have no bit in the set and are passed over.
            if (tmonly && old >= 0 && old <= 255 && tmonly->test(size_t(old)) && to >= 0 && to <= 255)
                tmonly->set(size_t(to));
            n.miditime = to;
            // k grows on every pass, which is what ends the loop.
            ++k;
        }
    }
}

std::bitset<256> mergemarks(const std::bitset<256> &marks, bool up)
{
    std::bitset<256> out;
    // Merging down has no marks to hand back, so the caller's set becomes empty.
    if (!up)
        return out;
    std::vector<int32_t> T;
    for (int t = 1; t <= 250; ++t)
        if (marks.test(size_t(t)))
            T.push_back(t);
    if (T.empty())
        return out;
    const std::vector<int32_t> d = gaps(T);
    // Each mark moves just once here, unlike a note in merge(): 10, 20, 30 and 31 become 15, 25,
    // 31 and 32. Only the new places are set, and one past 250 is dropped.
    for (size_t k = 0; k < T.size(); ++k)
        if (const int32_t t = T[k] + d[k] / 2; t <= 250)
            out.set(size_t(t));
    return out;
}

}  // namespace chanmerge

namespace playerchans {

void DTmClick(Tmidiplayer &m, bool up)
{
    if (!storeplay)
        return;
    // The snapshot must be taken before any time changes: kpClick() calls this method and then
    // appends the snapshot's notes beside the merged ones.
    m.Cop2chan();
    TPianoGraph &kb = *PianoGraph;
    // Main wins over Acc, and with neither checked the Acc2 list is used; list and channel set
    // must be chosen by the same test.
    const bool main = kb.setmain->Checked(), acc = !main && kb.setacc->Checked();
    midifpointer head = main ? mainst : acc ? m.mfsustst : m.ntrlst;
    const chanset32 chans = main ? m.chanset : acc ? m.chans2used : m.chanset3;
    const bool vconly = kb.playvconly && kb.playvconly->Checked();
    const noteset &vc = PianoGraph->vconlyset;
    const int32_t from = m.loopfromvar, to = m.looptovar;
    const bool whole = m.accsel;
    const bool sel = selfilter;
    const chanset32 blue = kb.mixbset;
    auto chosen = [&](const midiftype &n) {
        if (!n.midion || chanHas(blue, n.midichan) || !chanHas(chans, n.midichan))
            return false;
        // The range test comes before the lookup, so vc is asked only about notes 16 to 127.
        if (vconly && (n.midinum < 16 || n.midinum > 127 || !vc.has(n.midinum)))
            return false;
        if (sel && !n.proll)
            return false;
        // Both ends of the window belong to it; accsel ignores the window and takes the whole
        // list.
        return whole || (n.miditime >= from && n.miditime <= to);
    };
    // storeplay is off while the times are rewritten. It was on at entry, so it can simply be set
    // back to true.
    storeplay = false;
    chanmerge::merge(head, chosen, up, mainloop, &kb.tmonlyset);
    storeplay = true;
}

void DTmMouseUp(Tmidiplayer &, TMouseButton Button, bool up)
{
    TSessionForm *s = SessionForm;
    // The right button moves the Session window's time marks instead of the notes, and only when
    // that window shows, mvtm is checked and at least one mark is set.
    if (Button != mbRight || !s || !s->Showing() || !s->mvtm || !s->mvtm->Checked() || s->snaps.after.none())
        return;
    s->snaps.after = chanmerge::mergemarks(s->snaps.after, up);
    // after5 is kept equal to after, so both must be written together.
    s->snaps.after5 = s->snaps.after;
}

chanset32 chanrange(int a, int b, bool with10)
{
    // Channel c is bit c, so bit 0 stays clear. The ends may come in either order and numbers
    // outside 1 to 16 are dropped: 9 and 11 without channel 10 give 512 + 2048 = 2560, while 0 and
    // 0 give an empty set.
    chanset32 s = 0;
    for (int c = std::min(a, b); c <= std::max(a, b); ++c)
        if (c >= 1 && c <= 16 && (with10 || c != 10))
            s |= chanset32{1} << c;
    return s;
}

// The label's caption is the mode itself: "THRU" means the range between the spins, "thru" just
// the two channels. Changing the text or its case changes the selection.
bool rangemode(const Tmidiplayer &m) { return m.thrubut->Caption() == "THRU"; }

namespace {
// Both spins at 0 is the all-channels state; the arpeggiator trigger channels follow.
void settled(Tmidiplayer &m)
{
    m.allchn = false;
    // Spin 2 may not exist yet, because build() connects spin 1 before it creates spin 2; a
    // missing one counts as 0.
    const TSpinEdit *s2 = playerlinks(m).chanspin2;
    if (m.playchanspin->Value() == 0 && (!s2 || s2->Value() == 0)) {
        m.allchn = true;
        m.chanset = ALLBUT10;
    }
    // Copied last, so it also gets the all-channels set when that was just put in.
    m.tripchanset = m.chanset;
}

// The selection handed to the keyboard view's and the fretboard's triggers.
void handon(Tmidiplayer &m)
{
    TPianoGraph &k = *PianoGraph;
    k.chansetglob = m.chanset;
    // Held point channels keep their trigger set unless holdonptlp is on, and so does a checked
    // selchans2. The fretboard takes the keyboard's set in either case.
    if ((!k.holdonptchan || k.holdonptlp) && !(voiceinfo->selchans2 && voiceinfo->selchans2->Checked()))
        k.trigchans = m.chanset;
    GuitarGraph->trigchans = k.trigchans;
    GuitarGraph->trigplayed2.clear();
}

// "Mute " silences the chosen channels, "Ch/Range Only" lets only them sound; the Mix
// window's Main row shows it. From spin 2 the sounding notes end only while the window shows.
void mixrules(Tmidiplayer &m, bool fromspin2)
{
    const int s1 = m.playchanspin->Value();
    Tvoiceinfo &v = *voiceinfo;
    mix::Row &row = v.m.row(mix::mainrow);
    if (m.Silence->Checked()) {
        // Yellow channels sound and blue ones are muted. The used channels first go back to
        // yellow, so that a former mute does not add to the new one.
        if (v.Showing()) {
            if (row.colour[10] == mix::Colour::blue)
                row.colour[10] = mix::Colour::yellow;
            for (int c = 1; c <= 16; ++c)
                if (row.colour[c] == mix::Colour::blue && chanHas(m.chansused, c))
                    row.colour[c] = mix::Colour::yellow;
            v.mixchns = m.chansused;
            v.mutev->setChecked(false);
        } else {
            if (s1 == 0)
                m.chanset = ALLBUT10;
            v.mixchns = 131070;  // every channel
        }
        // A change from spin 2 with the Mix window hidden leaves the sounding notes alone.
        if ((storeplay || playpause) && (!fromspin2 || v.Showing()))
            m.finishoffs();
        if (s1 == 0)
            m.chanset = ALLBUT10;
        if (v.Showing()) {
            // mixchns is rebuilt from the yellow channels that are not chosen. With 1, 3 and 5
            // yellow and 3 chosen, 3 turns blue and mixchns is 2 + 32 = 34. At spin 0 channel 10
            // is muted too, although ALLBUT10 leaves it out.
            v.mixchns = 0;
            for (int c = 1; c <= 16; ++c) {
                if (row.colour[c] != mix::Colour::yellow)
                    continue;
                if (chanHas(m.chanset, c) || (s1 == 0 && c == 10))
                    row.colour[c] = mix::Colour::blue;
                else
                    v.mixchns |= chanset32{1} << c;
            }
            v.mutev->setChecked(true);
            v.paintlater();
        }
        // Muting at spin 0 means all channels, so nothing is left in mixchns, whether the window
        // shows or not.
        if (s1 == 0) {
            v.mixchns = 0;
            v.mutev->setChecked(true);
        }
    } else if (s1 != 0 && m.mutechan2->Checked()) {
        if (storeplay || playpause)
            m.finishoffs();
        if (v.Showing()) {
            for (int c = 1; c <= 16; ++c)
                if (chanHas(m.chansused, c))
                    row.colour[c] = chanHas(m.chanset, c) ? mix::Colour::yellow : mix::Colour::blue;
            v.paintlater();
        }
        // The filter is set even when the window is hidden; only the colours depend on it showing.
        v.mixchns = m.chanset;
        v.mutev->setChecked(true);
    }
}
}  // namespace

void ChanSpin2Change(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    if (m.mutechan2->Checked()) {
        m.resetoutput();
    }
    // Each assignment runs that spin's own handler.
    if (l.chanspin2->Value() != 0 && m.playchanspin->Value() == 0)
        m.playchanspin->setValue(1);
    if (l.chanspin2->Value() == 0 && m.playchanspin->Value() != 0)
        l.chanspin2->setValue(1);
    // Read again after the assignments above, since they may have changed the spin.
    l.cspin2 = static_cast<int16_t>(l.chanspin2->Value());
    // For spins 9 and 11, THRU gives 9 and 11 without 10. The other mode takes just the two named
    // channels and allows 10 as one of them.
    if (rangemode(m))
        m.chanset = chanrange(m.playchanspin->Value(), l.cspin2, false);
    else
        m.chanset = chanrange(l.cspin2, l.cspin2, true) | chanrange(l.cspin1, l.cspin1, true);
    // With both spins at 0 the set is empty up to here; settled() turns it into all channels but
    // 10, so it has to run before handon() and mixrules().
    settled(m);
    if (storeplay)
        PianoGraph->firstmove = true;
    handon(m);
    pianoroll->linkm = true;
    mixrules(m, true);
}

void playchanSpinChange(Tmidiplayer &m)
{
    PlayerLinkControls &l = playerlinks(m);
    if (m.playchanspin->Value() < 0)
        m.playchanspin->setValue(0);
    const int v = m.playchanspin->Value();
    if (v > 0) {
        if (PianoGraph->Store->Checked())
            PianoGraph->KbdChanSpin->setValue(v);
        if (l.del)
            l.del->setEnabled(true);
        if (voiceinfo->Showing()) {
            // chanplay holds the last handled value, and a value that differs from v opens the
            // block below.
            m.chanplay = static_cast<int16_t>(v + 1);  // the whole change runs every time
            voiceinfo->selchans->setChecked(false);
        }
    }
    l.cspin1 = static_cast<int16_t>(v);
    if (v != m.chanplay) {
        if (pianoroll->Showing())
            pianoroll->clearcells();
        if (!pianoroll->Add->Checked()) {
            pianoroll->addchn->setValue(v);
            pianoroll->linkm = true;
        }
        PianoGraph->frststrch = true;
        m.firstmv = m.nfirstmv = true;
        if (m.mutechan2->Checked()) {
            m.resetoutput();
        }
        // Spin 2 follows (its own handler runs); a single channel then wins over its range.
        if (l.chanspin2)
            l.chanspin2->setValue(v);
        // Needed after spin 2's handler, not before: for v = 10 in THRU mode that handler builds a
        // range without channel 10, which is empty.
        if (v != 0)
            m.chanset = chanset32{1} << v;
        if (SessionForm && SessionForm->chn)
            SessionForm->chn->setCaption(std::to_string(v));
        settled(m);
    }
    // The running shift and transpose amounts belong to the former selection and start from zero.
    m.accumset = 0;
    m.notesftlast = m.timesftlast = 0;
    m.translast = 0;
    m.vcn = 0;
    Generate->curmax = 41;  // the generator's list cursor starts again
    // Set only after the comparison above, which needs the former value.
    m.chanplay = static_cast<int16_t>(v);
    m.DeleteChan1->setEnabled(v != 0);
    m.DeleteChanatLoop1->setEnabled(true);
    // The two menu commands exclude each other: DeleteChan1 needs a chosen channel, DeleteCutHole
    // needs none.
    m.DeleteCutHole->setEnabled(v == 0);
    if (v != 0 && storeplay)
        PianoGraph->firstmove = true;
    if (v > 0) {
        kbblue::state().movechans = m.chanset;
        if (PianoGraph->Chnonpnt->Checked())
            kbonpoint::time().chns = m.chanset;
    }
    m.notesftSpin->setValue(0);
    // The highlighted positions of the shown view belong to the old selection.
    if (m.fretplaying->Checked())
        clearMarks(fretpos, 1, 6);
    if (m.keyplaying->Checked())
        clearMarks(keypos, 3, 6);
    handon(m);
    // Chan Pulse: the speed index of the selected channels' pulse period.
    if (m.ChanRepeat->Checked() && v != 0) {
        // Finds the index in repeatuptoar whose period equals the channel's own. The break leaves
        // only the inner search, so among several channels the last one with a match sets fastcnt.
        for (int c = 1; c <= 16; ++c) {
            if (!chanHas(m.chanset, c) || m.repeatvar[c] <= 1)
                continue;
            for (int i = 1; i <= 20; ++i)
                if (m.repeatuptoar[i] == m.repeatvar[c]) {
                    m.fastcnt = static_cast<uint8_t>(i);
                    break;
                }
        }
        m.slow->setEnabled(true);
        m.fast->setEnabled(true);
    }
    // The Grid edits the channel its own spin names, else the selection of its list.
    if (pianoroll->Showing()) {
        if (pianoroll->addchn->Value() > 0) {
            pianoroll->addv = static_cast<int16_t>(pianoroll->addchn->Value());
            m.chansetpr = chanset32{1} << pianoroll->addchn->Value();
        } else if (m.replacegroup->Usechans->Checked()) {
            // Usechans puts all channels but 10 in place of the list's own selection.
            m.chansetpr = ALLBUT10;
        } else {
            const int list = pianoroll->RadioGroup1->ItemIndex();
            m.chansetpr = list == 0 ? m.chanset : list == 1 ? m.chans2used : m.chanset3;
        }
    }
    // Comes last because it reads the finished chanset and spin value.
    mixrules(m, false);
}

void thrubutClick(Tmidiplayer &m)
{
    // The old caption tells whether the mode really changes, so it has to be read before
    // setCaption().
    if (m.thrubut->Caption() == "thru" && storeplay)
        PianoGraph->firstmove = true;
    m.thrubut->setCaption("THRU");
    m.thrubut->Font().setStyle(TFontStyles{fsBold});
    m.andbut->setCaption("and");
    m.andbut->Font().setStyle(TFontStyles{fsItalic});
    const TSpinEdit *s2 = playerlinks(m).chanspin2;
    // A click on the label keeps channel 10 in the range, whereas a change of spin 2 leaves it
    // out.
    m.chanset = chanrange(m.playchanspin->Value(), s2 ? s2->Value() : m.playchanspin->Value(), true);
    settled(m);
    handon(m);
}

void andbutClick(Tmidiplayer &m)
{
    if (m.thrubut->Caption() == "THRU" && storeplay)
        PianoGraph->firstmove = true;
    m.thrubut->setCaption("thru");
    m.thrubut->Font().setStyle(TFontStyles{fsItalic});
    m.andbut->setCaption("AND");
    m.andbut->Font().setStyle(TFontStyles{fsBold});
    const PlayerLinkControls &l = playerlinks(m);
    // If either spin is 0, the former set stands, unless both are 0, when settled() selects all
    // channels but 10.
    if (l.cspin1 != 0 && l.cspin2 != 0)
        m.chanset = chanrange(l.cspin1, l.cspin1, true) | chanrange(l.cspin2, l.cspin2, true);
    settled(m);
    handon(m);
}

void build(Tmidiplayer &m)
{
    // The handlers keep this pointer and not a copy, so the player has to outlive the controls
    // connected here.
    Tmidiplayer *p = &m;
    m.playchanspin->OnChange = [p](TObject *) { playchanSpinChange(*p); };
    const auto clickable = [p](TLabel *l, void (*f)(Tmidiplayer &)) {
        l->OnClick = [p, f](TObject *) { f(*p); };
        // The right button clicks too.
        l->OnMouseUp = [p, f](TObject *, TMouseButton b, TShiftState, int, int) {
            if (b == mbRight)
                f(*p);
        };
    };
    clickable(m.thrubut, thrubutClick);
    clickable(m.andbut, andbutClick);
    // The "Time Shift" group is full: the pair sits at the free end of the "N.Harmony" row.
    const auto button = [&](const char *name, const char *caption, int left, const char *hint, bool up) {
        auto *b = place(new TButton(&m, name), caption, left, 620, 101, 22);
        b->setHint(hint);
        // The left button merges the notes; the right one comes in through OnMouseUp and moves the
        // Session marks.
        b->OnClick = [p, up](TObject *) { DTmClick(*p, up); };
        b->OnMouseUp = [p, up](TObject *, TMouseButton bt, TShiftState, int, int) { DTmMouseUp(*p, bt, up); };
        return b;
    };
    button("DTm", "Chan Merge Up", 638, "Given Keyboard setting for Main, Acc, Acc2, merges and offsets note-times of channels up.", true);
    button("DTm2", "Chan Merge Dn", 769, "Given Keyboard setting for Main, Acc, Acc2, merges note-times of channels down.", false);
    PlayerLinkControls &l = playerlinks(m);
    const auto kp = [&](const char *name, int left, bool up) {
        auto *b = place(new TButton(&m, name), "Kp", left, 620, 30, 22);
        b->setHint("Add results of left control to original contents.");
        b->OnClick = [p, up](TObject *) { kpClick(*p, up); };
        b->OnMouseUp = [p, up](TObject *, TMouseButton bt, TShiftState, int, int) {
            // Here the right button does the same as the left, unlike on the merge buttons.
            if (bt == mbRight)
                kpClick(*p, up);
        };
        return b;
    };
    l.kp1 = kp("kp1", 739, true);
    l.kp2 = kp("kp2", 870, false);

    // The two spins share the first row with the THRU/and switch.
    m.thrubut->setBounds(276, 20, 34, 16);
    m.andbut->setBounds(312, 20, 28, 16);
    m.playchanspin->setBounds(342, 18, 46, 22);
    l.chanspin2 = new TSpinEdit(m.GroupBox6, "chanspin2");
    l.chanspin2->setBounds(389, 18, 46, 22);
    l.chanspin2->setMinValue(0);
    l.chanspin2->setMaxValue(16);
    l.chanspin2->setValue(0);
    // Connected after setValue(0), so the starting value does not run the handler while the group
    // is still being built.
    l.chanspin2->OnChange = [p](TObject *) { ChanSpin2Change(*p); };
    // The group is full: "Move" and "Delete Chn" sit under it, either side of "Instr".
    l.sendbut = place(new TButton(&m, "sendbut"), "Move", 694, 354, 60, 24);
    l.sendbut->setHint("Moves channels selected or note group on the keyboard to the channel selected at the right. "
                       "Also works on paused notes.");
    l.sendbut->OnClick = [p](TObject *) { sendbutClick(*p); };
    l.sendbut->OnMouseUp = [p](TObject *, TMouseButton bt, TShiftState, int, int) {
        if (bt == mbRight)
            sendbutClick(*p);
    };
    l.del = place(new TButton(&m, "del"), "Delete Chn", 822, 354, 78, 24);
    // Stays disabled until spin 1 first names a channel above 0.
    l.del->setEnabled(false);
    l.del->OnClick = [p](TObject *) { delClick(*p); };
    m.GroupBox6->setHint("Use either Mix or THU selector for main channel select/mute. Acc channels use Mix.");
    // The mouse-up event is used because the handler has to tell the left button from the right.
    m.mutechan2->OnMouseUp = [p](TObject *, TMouseButton bt, TShiftState, int, int) { mutechan2MouseUp(*p, bt); };

    // Both entries are kept in the link controls, so other code can reach them through
    // playerlinks().
    l.AppendCopied = m.copyPopup->Items()->AddNew("Append With Copied", [p](TObject *) { AppendCopiedClick(*p); });
    l.ReplaceAllWithCopied1 =
        m.copyPopup->Items()->AddNew("Replace All With Copied", [p](TObject *) { ReplaceAllWithCopied1Click(*p); });
}

}  // namespace playerchans
