#include "chordlists/RelLinks.h"
#include "editors/pianorollUnit.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"

RelStandIns relstandin;

namespace rellink {
// PENDING(player): both players' combchans, "List/Transpose", TransSpin and chglb controls.
ListSelector &selector(bool player2) { return player2 ? relstandin.p2 : relstandin.p1; }

void storeButton(const std::string &caption)
{
    if (!midiplayer)
        return;
    for (int n = 1; n <= 33; ++n)
        if (n != 17)
            if (TButton *b = n <= 16 ? midiplayer->storebuts[n] : midiplayer->bankstorebuts[n]; b && b->Caption() == caption) {
                b->Click();
                return;
            }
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

// PENDING(player): Tmidiplayer.Invertlist / Invertlist2 / Invertlist3 build the inverted lists.
void invertList(int which) { relstandin.calls.push_back("invert " + std::to_string(which)); }

void gridInvertSelect() { pianoroll->invrtClick(); }

// PENDING(keyboard): TPianoGraph.ScaleList1Click opens the Scale List on graphset.
void scaleList() { relstandin.calls.push_back("scale list " + std::to_string(graphset)); }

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

// PENDING(chordlists): AllChannels1Click replaces the selected channels' notes by the row chord.
void allChannels() { relstandin.calls.push_back("all channels"); }

void notplayeddn(bool fretboard, int channel)
{
    if (!fretboard && PianoGraph)
        PianoGraph->notplayeddn(channel);
    else if (fretboard && GuitarGraph)
        GuitarGraph->notplayeddn(channel);
}

pcset gmr2set() { return GuitarGraph ? GuitarGraph->gmr2set : pcset(0); }

// PENDING(generator): TGenerate.modarpset, widened by the loaded arpeggiator chord.
pcset modarpset() { return relstandin.modarpset; }
}  // namespace rellink
