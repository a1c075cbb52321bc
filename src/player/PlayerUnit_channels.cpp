// Player 1's channel merges: "Chan Merge Up" and "Chan Merge Dn" of the "Time Shift" group.
#include "player/ChanMerge.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerLinks.h"
#include "player/PlayerUnit.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace chanmerge {

std::vector<int32_t> gaps(const std::vector<int32_t> &times)
{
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
    edits::rewrites();
    edits::PitchBuckets b(head);
    const std::vector<midifpointer> &nodes = b.nodes();
    std::vector<size_t> picked;
    std::vector<int32_t> T;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (chosen(*nodes[i])) {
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
        for (;;) {
            const auto e = at.find(n.miditime);
            if (e == at.end())
                break;
            const auto p = std::lower_bound(e->second.begin(), e->second.end(), k);
            if (p == e->second.end())
                break;
            k = *p;
            const int32_t old = n.miditime;
            const int32_t half = d[size_t(k)] / 2;
            const int32_t to = up ? T[size_t(k)] + half : T[size_t(k)] - half;
            b.findoffti(n.midinum, n.midichan, old, to, loop, true);
            if (tmonly && old >= 0 && old <= 255 && tmonly->test(size_t(old)) && to >= 0 && to <= 255)
                tmonly->set(size_t(to));
            n.miditime = to;
            ++k;
        }
    }
}

std::bitset<256> mergemarks(const std::bitset<256> &marks, bool up)
{
    std::bitset<256> out;
    if (!up)
        return out;
    std::vector<int32_t> T;
    for (int t = 1; t <= 250; ++t)
        if (marks.test(size_t(t)))
            T.push_back(t);
    if (T.empty())
        return out;
    const std::vector<int32_t> d = gaps(T);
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
    m.Cop2chan();
    TPianoGraph &kb = *PianoGraph;
    const bool main = kb.setmain->Checked(), acc = !main && kb.setacc->Checked();
    midifpointer head = main ? mainst : acc ? m.mfsustst : m.ntrlst;
    const chanset32 chans = main ? m.chanset : acc ? m.chans2used : m.chanset3;
    const bool vconly = kb.playvconly && kb.playvconly->Checked();
    const noteset &vc = kbtrigstandin.vconlyset;
    const int32_t from = m.loopfromvar, to = m.looptovar;
    const bool whole = m.accsel;
    const bool sel = selfilter;
    const chanset32 blue = kb.mixbset;
    auto chosen = [&](const midiftype &n) {
        if (!n.midion || chanHas(blue, n.midichan) || !chanHas(chans, n.midichan))
            return false;
        if (vconly && (n.midinum < 16 || n.midinum > 127 || !vc.has(n.midinum)))
            return false;
        if (sel && !n.proll)
            return false;
        return whole || (n.miditime >= from && n.miditime <= to);
    };
    storeplay = false;
    chanmerge::merge(head, chosen, up, mainloop, &kb.tmonlyset);
    storeplay = true;
}

void DTmMouseUp(Tmidiplayer &, TMouseButton Button, bool up)
{
    TSessionForm *s = SessionForm;
    if (Button != mbRight || !s || !s->Showing() || !s->mvtm || !s->mvtm->Checked() || s->snaps.after.none())
        return;
    s->snaps.after = chanmerge::mergemarks(s->snaps.after, up);
    s->snaps.after5 = s->snaps.after;
}

chanset32 chanrange(int a, int b, bool with10)
{
    chanset32 s = 0;
    for (int c = std::min(a, b); c <= std::max(a, b); ++c)
        if (c >= 1 && c <= 16 && (with10 || c != 10))
            s |= chanset32{1} << c;
    return s;
}

namespace {
// Both spins at 0 is the all-channels state; the arpeggiator trigger channels follow.
void settled(Tmidiplayer &m)
{
    m.allchn = false;
    if (m.playchanspin->Value() == 0) {
        m.allchn = true;
        m.chanset = ALLBUT10;
    }
    m.tripchanset = m.chanset;
}

// The selection handed to the keyboard view's and the fretboard's triggers.
void handon(Tmidiplayer &m)
{
    TPianoGraph &k = *PianoGraph;
    if ((!k.holdonptchan || k.holdonptlp) && !(voiceinfo->selchans2 && voiceinfo->selchans2->Checked()))
        k.trigchans = m.chanset;
    GuitarGraph->trigchans = k.trigchans;
    plstandin.trigplayed2.clear();
}
}  // namespace

void playchanSpinChange(Tmidiplayer &m)
{
    if (m.playchanspin->Value() < 0)
        m.playchanspin->setValue(0);
    const int v = m.playchanspin->Value();
    if (v > 0 && voiceinfo->Showing()) {
        m.chanplay = static_cast<int16_t>(v + 1);  // the whole change runs every time
        voiceinfo->selchans->setChecked(false);
    }
    if (v != m.chanplay) {
        if (pianoroll->Showing())
            pianoroll->clearcells();
        m.firstmv = m.nfirstmv = true;
        if (m.mutechan2->Checked()) {
            LayoutForm->midiOutReset();
            PianoGraph->newmidioutreset();
        }
        if (v != 0)
            m.chanset = chanset32{1} << v;
        if (SessionForm && SessionForm->chn)
            SessionForm->chn->setCaption(std::to_string(v));
        settled(m);
    }
    m.accumset = 0;
    m.chanplay = static_cast<int16_t>(v);
    if (v != 0 && storeplay)
        PianoGraph->firstmove = true;
    handon(m);
}

void thrubutClick(Tmidiplayer &m)
{
    if (m.thrubut->Caption() == "thru" && storeplay)
        PianoGraph->firstmove = true;
    m.thrubut->setCaption("THRU");
    m.thrubut->Font().setStyle(TFontStyles{fsBold});
    m.andbut->setCaption("and");
    m.andbut->Font().setStyle(TFontStyles{fsItalic});
    const int v = m.playchanspin->Value();
    m.chanset = chanrange(v, v, true);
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
    if (const int v = m.playchanspin->Value(); v != 0)
        m.chanset = chanset32{1} << v;
    settled(m);
    handon(m);
}

void build(Tmidiplayer &m)
{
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
        auto *b = place(new TButton(&m, name), caption, left, 620, 104, 22);
        b->setHint(hint);
        b->OnClick = [p, up](TObject *) { DTmClick(*p, up); };
        b->OnMouseUp = [p, up](TObject *, TMouseButton bt, TShiftState, int, int) { DTmMouseUp(*p, bt, up); };
        return b;
    };
    button("DTm", "Chan Merge Up", 680, "Given Keyboard setting for Main, Acc, Acc2, merges and offsets note-times of channels up.", true);
    button("DTm2", "Chan Merge Dn", 788, "Given Keyboard setting for Main, Acc, Acc2, merges note-times of channels down.", false);
}

}  // namespace playerchans
