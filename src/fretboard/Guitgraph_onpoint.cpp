// Playing by pointing: the real pointer and six string pointers that follow it along the rows.
#include "fretboard/Guitgraph.h"

#include "arps/Arp.h"
#include "fretboard/FbLinks.h"
#include "fretboard/KbPntHand.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>

namespace {
// Pointer k's sound box: the real pointer str1, string pointers 1..6 str2, str3, str3, str4,
// str5, str6.
constexpr int soundBox[fret::Pointers] = {1, 2, 3, 3, 4, 5, 6};

bool playable(int note) { return note > 40 && note < 85; }

bool recording() { return miditextform && miditextform->recording(); }

// What the pointers send: through the fretboard's record of the notes they hold, and into the
// recording list, always under the fretboard channel.
struct FbSink : onpoint::Sink {
    TGuitarGraph &g;
    explicit FbSink(TGuitarGraph &gg) : g(gg) {}
    void noteOff(int n, int ch) override { g.pointernotes.release(n, ch); }
    void noteOn(int n, int v, int ch) override { g.pointernotes.strike(n, std::clamp(v, 0, 127), ch); }
    void record(int pc, int n, int, bool on, int v) override
    {
        g.appendRecEvent(v, pc, 0, n, on, g.guitarchan);
    }
    void endall() override { g.pointernotes.endall(); }
};
}  // namespace

void TGuitarGraph::FormMouseMove(TObject *, TShiftState, int X, int Y)
{
    if (!playonmouse->Checked())
        return;
    FbSink out(*this);
    for (int k = 0; k < fret::Pointers; ++k)
        pointerMove(k, X, Y, out);
}

void TGuitarGraph::pointersletgo()
{
    FbSink out(*this);
    onpoint::endpointers(
        fret::Pointers, [this](int k) -> onpoint::Held & { return ptr[static_cast<size_t>(k)].sound; },
        recording(), out);
}

void TGuitarGraph::pointerMove(int k, int X, int Y, onpoint::Sink &out)
{
    Pointer &p = ptr[static_cast<size_t>(k)];
    graphplay = true;
    if (!fret::inBand(Y)) {
        // Leaving the band ends the note the pointer sounds, once: the note it struck last,
        // not the one before it (which it released when it struck).
        if (p.sound.ch != 0) {
            onpoint::letgo(p.sound, recording(), out);
        } else if (p.lastoff != p.lastnnum && playable(p.lastnnum)) {
            out.noteOff(p.lastnnum + moct, guitarchan);
            appendRecEvent(0, p.lastzglob, 0, p.lastnnum + moct, false, guitarchan);
        }
        p.lastoff = p.lastnnum;
        return;
    }
    const bool trig = onptchan->Checked();
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 6; ++j) {
            const TPointS &cell = fretpos[i]->pos[j];
            if (!fret::pointerHits(k, cell.x, cell.y, X, Y))
                continue;
            if (k == 0 && trig)
                onpointing = true;
            if (!fretpos[i]->shown[j])
                continue;
            // Bookkeeping.
            p.lastzglob = p.zglob;
            p.zglob = static_cast<int16_t>(i);
            p.pglob = static_cast<int16_t>(j);
            p.lastnnum = p.gnnum;
            p.lastoff = 0;
            p.gnnum = LayoutForm->lonums[i][j].note;
            const bool isNew = p.gnnum != p.lastnnum;
            // Sounding.
            if (!trig && isNew && playable(p.gnnum) && strs[soundBox[k]]->Checked()) {
                if (playable(p.lastnnum))
                    appendRecEvent(0, p.lastzglob, 0, p.lastnnum + moct, false, guitarchan);
                appendRecEvent(midiplayer->vollast & 0xFF, p.zglob, 0, p.gnnum + moct, true,
                               guitarchan);
                int chan = guitarchan;
                if (PianoGraph->Distarp1->Checked() && k >= 1 && k <= 5)
                    chan = PianoGraph->distar3[k];
                const int prev = p.lastnnum + moct;
                out.noteOff(prev, chan);
                onpoint::forget(p.sound, prev, chan);
                // A note it sounded under another octave or channel.
                onpoint::letgo(p.sound, recording(), out);
                if (!chanHas(midiplayer->midiinchans, guitarchan)) {
                    const int note = p.gnnum + moct;
                    onpoint::strike(p.sound, note, fbVelocity(), chan, p.zglob,
                                    recording() ? note : 0, out);
                }
                handToKbPnt(k, p.gnnum + moct, p.zglob);
            } else if (isNew) {
                // A new cell it does not sound: the note it sounds ends there.
                onpoint::letgo(p.sound, recording(), out);
            }
            // Releasing the trigger note of the previous class.
            if (storeplay && trig && p.lastzglob != 0)
                releaseTrigger(k);
            // Trigger update.
            const bool trigCondition = k == 0 ? trigaccf : strs[k]->Checked();
            if (p.gnnum + moct >= 30 && isNew && trig && trigCondition) {
                const int note = p.gnnum + moct;
                if (trigaccf && note >= 16 && note <= 127)
                    trigacc2.add(note);
                if (p.lastzglob != 0)
                    onpt[p.lastzglob] = 30;
                onpt[p.zglob] = static_cast<uint8_t>(note);
                gotrigaccf = true;
            }
        }
}

void TGuitarGraph::releaseTrigger(int k)
{
    const Pointer &p = ptr[static_cast<size_t>(k)];
    const int held = onpt[p.lastzglob];
    appendRecEvent(0, p.lastzglob, 0, held, false, guitarchan);
    Tmidiplayer *m = midiplayer;
    PartNotes::releaseby({&m->trignotes}, held, guitarchan);
    if (!trigaccf)
        return;
    for (int n = 31; n <= 120; ++n) {
        if (!nmset.has(n))
            continue;
        PartNotes::releaseby({&m->trignotes, &m->accnotes}, n, guitarchan);
        int cls = 0;
        for (int q = 1; q <= 12 && cls == 0; ++q)
            for (int col = 3; col <= 6; ++col)
                if (LayoutForm->plonums[q][col].note + moct == n)
                    cls = q;
        appendRecEvent(0, cls, 0, n, false, guitarchan);
    }
}

namespace kbpnt {
void hand(std::initializer_list<Window> order, int record, int note, int pc,
          const std::function<bool(const TArpBase &)> &takes, const std::function<void(TArpBase &)> &took)
{
    for (const Window &h : order) {
        TArpBase *w = h.w;
        if (!fblink::kbPnt(w) || w->WindowState() != wsNormal || (h.run && !*h.run) || !takes(*w))
            continue;
        if (record >= 1 && static_cast<int>(w->arprec.size()) >= record) {
            w->arprec[static_cast<size_t>(record - 1)].arpnotes = static_cast<int16_t>(note);
            w->arprec[static_cast<size_t>(record - 1)].zz = static_cast<int16_t>(pc);
        }
        if (took)
            took(*w);
    }
}
}  // namespace kbpnt

// The pointed note replaces note record k + 1 of the arpeggiators with "KB Pnt" checked.
void TGuitarGraph::handToKbPnt(int k, int note, int pc)
{
    const int record = k + 1;
    // Only a record the window's chord counts is written (the real pointer's too).
    kbpnt::hand({{ArpForm, nullptr}, {ArpForm2, nullptr}, {ArpF2, &arp3run}, {ArpF3, &arp2run},
                 {ArpF22, &arp3altrun}, {ArpF32, &arp2altrun}},
                record, note, pc, [record](const TArpBase &w) { return w.arparcnt >= record; });
}
