// The twenty stored positions: "Store", the recall arrows and "ClearV".
#include "fretboard/Guitgraph.h"

#include "fretboard/FbLinks.h"
#include "player/PlayerUnit.h"

// Writes gmr2set and the shown cells into slot hisi, from 1 to 20. UpDownfretClick loads the same
// slot back, turning the stored cells into marks.
void TGuitarGraph::playButtClick(TObject *)
{
    if (playpause)
        graphset = gmr2set;
    if (hisi < 1 || hisi > 20)
        return;
    if (gmr2set == 0) {
        // Nothing is written; the count drops to the slot below.
        sthisi = static_cast<uint16_t>(hisi - 1);
    } else {
        hislist[hisi] = gmr2set;
        // Strings 1 and 2 are not kept.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                hislistint[hisi][pc][s] = fretpos[pc]->shown[s];
        // Overwriting slot 5 while sthisi is 12 leaves the count at 12; storing into slot 13
        // raises it to 13.
        if (hisi > sthisi)
            sthisi = hisi;
    }
    midiplayer->samsp = static_cast<int16_t>(sthisi);
}

void TGuitarGraph::UpDownfretClick(TObject *, TUDBtnType Button)
{
    keepplay = true;
    // Allows one step per press: the flag drops here until UpDownfretMouseUp raises it, so
    // repeated clicks from a held button reload the same slot.
    if (fretready) {
        fretready = false;
        if (Button == btNext) {
            if (hisi < 20)
                ++hisi;
        } else if (hisi > 1) {
            --hisi;
        }
    }
    if (hisi < 1 || hisi > 20)
        return;
    gmr2set = hislist[hisi];
    fblink::setGlobmr2set(gmr2set);
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s)
            fretpos[pc]->marked[s] = hislistint[hisi][pc][s];
    loaddriv(0);
}

void TGuitarGraph::UpDownfretMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    fretready = true;
    midiplayer->setorig();
    setformname(1);
}

void TGuitarGraph::fretclearClick(TObject *)
{
    keepplay = false;
    clearMarks(fretpos);
    loaddriv(0);
}
