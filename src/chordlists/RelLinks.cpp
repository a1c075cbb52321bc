#include "chordlists/RelLinks.h"
#include "editors/pianorollUnit.h"

#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

namespace rellink {
// The selector mirrors the player's controls at each call; a builder's `point` writes back
// through `commit`, with the player's chglb clear while the spin changes.
ListSelector &selector(bool player2)
{
    static ListSelector p1, p2;
    if (player2) {
        ListSelector &s = p2;
        Tzmidiplayer *z = zmidiplayer;
        if (!z)
            return s;
        s.combchans = z->combchans->Checked();
        s.listspin = z->listspin->Checked();
        s.chglb = z->chglb;
        s.TransMax = z->TransSpin->MaxValue();
        s.TransValue = z->TransSpin->Value();
        s.commit = [](const ListSelector &v, bool setValue) {
            Tzmidiplayer *zp = zmidiplayer;
            zp->chglb = false;
            zp->TransSpin->setMaxValue(v.TransMax);
            if (setValue)
                zp->TransSpin->setValue(v.TransValue);
            zp->chglb = v.chglb;
        };
        return s;
    }
    // Player 1: its "List/Transpose" box, chglb and its replace group's "Transpose" spin.
    ListSelector &s = p1;
    Tmidiplayer *mp = midiplayer;
    if (!mp || !mp->replacegroup)
        return s;
    s.combchans = false;  // Player 1's "combchans" box is hidden and never checked
    s.listspin = mp->listspin->Checked();
    s.chglb = mp->chglb;
    s.TransMax = mp->replacegroup->TransSpin->MaxValue();
    s.TransValue = mp->replacegroup->TransSpin->Value();
    s.commit = [](const ListSelector &v, bool setValue) {
        Tmidiplayer *p = midiplayer;
        p->chglb = false;
        p->replacegroup->TransSpin->setMaxValue(v.TransMax);
        if (setValue)
            p->replacegroup->TransSpin->setValue(v.TransValue);
        p->chglb = v.chglb;
    };
    return s;
}

void storeButton(const std::string &caption)
{
    if (midiplayer && !caption.empty() && caption.find_first_not_of("0123456789") == std::string::npos)
        midiplayer->storekeyclick(std::stoi(caption));
}

void tickStoreRealTime()
{
    if (midiplayer)
        midiplayer->LinearStore->setChecked(true);
}

void stopStoring()
{
    if (midiplayer)
        midiplayer->StopStoringClick(nullptr);
}

void invertList(int which) { TReplaceGroup::Invertlist(which); }

void gridInvertSelect() { pianoroll->invrtClick(); }

void scaleList()
{
    PianoGraph->ScaleList1Click(nullptr);
}

void fretLoaddriv()
{
    if (GuitarGraph)
        GuitarGraph->loaddriv(0);
}

void keyboardLoaddriv()
{
    if (PianoGraph)
        PianoGraph->loaddriv(0);
}

void numssetforarps() { PianoGraph->numssetforarps(); }

void notplayeddn(bool fretboard, int channel)
{
    if (!fretboard && PianoGraph)
        PianoGraph->notplayeddn(channel);
    else if (fretboard && GuitarGraph)
        GuitarGraph->notplayeddn(channel);
}

pcset gmr2set() { return GuitarGraph ? GuitarGraph->gmr2set : pcset(0); }

pcset modarpset() { return Generate ? Generate->modarpset : pcset(0); }

bool interrupt() { return midiplayer && midiplayer->interrupt; }

// Under outside MIDI clock the ticks keep coming: the tick's work flag stops instead.
void pauseClock()
{
    if (Form1 && Form1->Defain->Checked())
        midiplayer->dotimer = false;
    else
        midiplayer->Timer1->setEnabled(false);
}

// Resuming turns the clock on whether or not it ran at the press; on its own timer it keeps
// the loop's grid.
void resumeClock()
{
    if (Form1 && Form1->Defain->Checked())
        midiplayer->dotimer = true;
    else
        midiplayer->Timer1->resumeOnGrid();
}
}  // namespace rellink
