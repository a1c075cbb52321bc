// Naming the shown chord, the 20-chord history and the one-chord clipboard.
#include "keyboard/piangraph.h"

#include "keyboard/KbNaming.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

// A class counts as soon as one of its rows 3..6 is shown, so the octave and doubled notes make no
// difference to the name.
pcset TPianoGraph::shownclasses() const
{
    pcset s = 0;
    for (int pc = 1; pc <= 12; ++pc)
        for (int slot = 3; slot <= 6; ++slot)
            if (keypos[pc]->shown[slot])
                pcAdd(s, pc);
    return s;
}

void TPianoGraph::setformname(int)
{
    // A user library being edited has no names to give.
    if (Form1->userlib)
        return;
    const pcset shown = shownclasses();
    clipboard().setAsText(chordnotestext(shown, letmode, useflats, fileroot));
    std::string name = chordlibname(shown, letmode, useflats, fileroot, libnum2);
    setCaption(name.empty() ? "Not Named" : name);
}

void TPianoGraph::StoreButtClick(TObject *)
{
    // While paused, the chord to store is the one last drawn, which loaddriv saved in pmr2set.
    if (playpause)
        graphset = pmr2set;
    if (hisi < 1 || hisi > 20)
        return;
    if (graphset != 0) {
        hislist[hisi] = graphset;
        hislistcap[hisi] = Caption();
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                hislistint[hisi][pc][s] = keypos[pc]->shown[s];
        if (hisi > sthisi)
            sthisi = hisi;
    } else {
        // Storing an empty chord cuts the history off before this place: at 5 the last used place
        // becomes 4. The later entries are not erased.
        sthisi = static_cast<uint16_t>(hisi - 1);
    }
    midiplayer->samsp = static_cast<int16_t>(sthisi);
}

void TPianoGraph::UpDownkeyboardClick(TObject *, TUDBtnType Button)
{
    keepplay = true;
    firstmove = true;
    // One press moves one step: further clicks are ignored until the mouse-up handler sets
    // hisready again. At places 1 and 20 the position stays put.
    if (!hisready)
        return;
    hisready = false;
    if (Button == btNext) {
        if (hisi < 20)
            ++hisi;
    } else if (hisi > 1) {
        --hisi;
    }
    midiplayer->repshowloop = hisi;
    graphset = hislist[hisi];
    // What was stored as shown comes back as marks, and loaddriv(0) clears the old shown keys
    // before it draws the chord.
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            keypos[pc]->marked[s] = hislistint[hisi][pc][s];
    loaddriv(0);
}

void TPianoGraph::UpDownkeyboardMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    hisready = true;
    midiplayer->setorig();
    // The name is made from the keys shown, so it has to wait until the redraw has set them.
    setformname(1);
}

void TPianoGraph::posCopyClick(TObject *) { posclip = graphset; }

void TPianoGraph::pospasteClick(TObject *)
{
    graphset = posclip;
    loaddriv(0);
}
