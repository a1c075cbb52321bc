// Player 2's play channel, its hand-on of the channel choice to the keyboard and fretboard
// views, the keyboard drawing at a paused position, and the snapshots.
#include "player2/ZPlayerUnit.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerLinks.h"
#include "player/PlayerUnit.h"
#include "player2/P2Links.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace {
void handon(chanset32 set)
{
    TPianoGraph &k = *PianoGraph;
    k.pbendchans = set;
    // PENDING(keyboard): TPianoGraph.chansetglob := the set.
    if (!(k.holdlp->Checked() && !k.holdonptlp))
        k.trigchans = set;
    GuitarGraph->trigchans = set;
}
}  // namespace

void Tzmidiplayer::playchanSpinChange(TObject *)
{
    const int v = playchanSpin->Value();
    if (v != 0 && plstandin.mixShown) {
        // With the Mix window showing the whole change runs every time.
        chanplay = static_cast<int16_t>(v + 1);
        p2standin.selchans2 = p2standin.selchans = false;
    }
    if (v != chanplay) {
        if (p2standin.gridShown)
            p2link::clearGridCells();
        // PENDING(keyboard): with "Distrib Chan" checked, pianochan := v (or pianochantmp for 0), KbdChanSpin and holdchn follow.
        ChanSpin2->setValue(v);
        p2standin.chn = std::to_string(v);
        if (v == 0)
            chanset = ALLBUT10;
    }
    vcn = 0;
    accumset = 0;
    p2standin.curmax = 41;
    chanplay = static_cast<int16_t>(v);
    if (v != 0 && storeplay)
        PianoGraph->firstmove = true;
    // PENDING(keyboard): for v above 0, TPianoGraph.movechans := chanset.
    TransSpin->setValue(0);
    handon(chanset);
}

void Tzmidiplayer::ChanSpin2Change(TObject *)
{
    chanset = 0;
    const int a = playchanSpin->Value(), b = ChanSpin2->Value();
    if (a != 0)
        for (int c = std::min(a, b); c <= std::max(a, b); ++c)
            if (c >= 1 && c <= 16 && c != 10)
                chanset |= chanset32{1} << c;
    allchn = false;
    if (a == 0 && b == 0) {
        allchn = true;
        chanset = ALLBUT10;
    }
    if (storeplay)
        PianoGraph->firstmove = true;
    handon(chanset);
}

void Tzmidiplayer::piangraph()
{
    TPianoGraph &kb = *PianoGraph;
    if (playpause) {
        kb.pmr2set = 0;
        graphset = 0;
    }
    kb.setTop(0);
    TCanvas &c = kb.kbbox->Canvas();
    c.Brush().setColor(clWhite);
    c.Rectangle(0, 0, 700, 110);
    for (int x = 0; x <= 700; x += 25)
        c.Rectangle(x, 0, x + 1, 110);
    c.Brush().setColor(clBlack);
    // Three black keys, a gap, two keys, a gap.
    for (int k = 0; 15 + 25 * k <= 675; ++k) {
        const int m = k % 7;
        if (m == 3 || m == 6)
            continue;
        const int x = 15 + 25 * k;
        c.RoundRect(x, 0, x + 20, 65, 15, 15);
    }
    // A key box's "marked" flag is `shown`, its underline flag `marked`.
    if (playpause)
        for (int pc = 1; pc <= 12; ++pc)
            for (int i = 3; i <= 6; ++i)
                keypos[pc]->marked[i] = keypos[pc]->shown[i];
    for (int pc = 1; pc <= 12; ++pc) {
        for (int i = 3; i <= 6; ++i) {
            keyposrec &key = *keypos[pc];
            if (!key.shown[i])
                continue;
            if (playpause && !repeatbool)
                key.marked[i] = stpmove;
            const std::string label = keylabel(pc, i);
            c.Brush().setColor(clWhite);
            const int x = key.pos[i].x, y = key.pos[i].y;
            if (x > 10 && y > 15) {
                c.Rectangle(x, y, x + 17, y + 20);
                c.TextOut(x + 2, y + 5, label);
            } else {
                c.Rectangle(x, y, x + 3, y + 5);
                c.TextOut(x, y, label);
            }
            if (stpmove) {
                c.Pen().setWidth(c.Pen().Width() + 4);
                c.Pen().setColor(key.marked[i] ? clAqua : clWhite);
                c.MoveTo(x, y);
                c.LineTo(x + 15, y);
                c.Pen().setColor(clBlack);
                c.Pen().setWidth(c.Pen().Width() - 4);
            }
        }
    }
    stpmove = false;
}

std::string Tzmidiplayer::keylabel(int pc, int box)
{
    TPianoGraph &kb = *PianoGraph;
    std::string label;
    if (!(playpause && (kb.showchans->Checked() || kb.showchans10->Checked()))) {
        label = letmode ? (useflats ? flatnames[pc] : sharpnames[pc]) : degnames[pc];
        return label.substr(0, 2);
    }
    // The channels that sound this key at the position, two characters at most.
    tstchans = 0;
    const int want = LayoutForm->plonums[pc][box].note + kb.moct;
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        const int ch = n->midichan;
        if (n->midion && chanHas(chanset, ch) && n->miditime == mtimercnt && n->midinum == want) {
            const bool counts = kb.showchans->Checked() ? ch < 10 : ch >= 10;
            if (counts && !chanHas(tstchans, ch)) {
                label = (label + std::to_string(ch)).substr(0, 2);
                tstchans |= chanset32{1} << ch;
            }
        }
        pcAdd(kb.pmr2set, n->midinote);
        pcAdd(graphset, n->midinote);
    }
    return label;
}

// PENDING(player2): Cop2chan, the edit snapshot of the Main list with its loop length.
void Tzmidiplayer::Cop2chan() {}

// PENDING(player2): Cop2chanstore, the "Store Undo" copy of the list at stmfcop2st.
void Tzmidiplayer::Cop2chanstore() {}

// PENDING(player2): "Store Undo", swapping the playing list with the store snapshot.
void Tzmidiplayer::undostoreClick(TObject *) {}
