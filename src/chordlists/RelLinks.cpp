#include "chordlists/RelLinks.h"
#include "editors/pianorollUnit.h"

#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"

RelStandIns relstandin;

namespace rellink {
// PENDING(player): both players' combchans, "List/Transpose", TransSpin and chglb controls.
ListSelector &selector(bool player2) { return player2 ? relstandin.p2 : relstandin.p1; }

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

// PENDING(player): Tmidiplayer.Invertlist / Invertlist2 / Invertlist3 build the inverted lists.
void invertList(int which) { relstandin.calls.push_back("invert " + std::to_string(which)); }

void gridInvertSelect() { pianoroll->invrtClick(); }

void scaleList()
{
    relstandin.calls.push_back("scale list " + std::to_string(graphset));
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

// PENDING(keyboard): TPianoGraph.numssetforarps passes the shown notes to the arpeggiators.
void numssetforarps() { relstandin.calls.push_back("numssetforarps"); }

void notplayeddn(bool fretboard, int channel)
{
    if (!fretboard && PianoGraph)
        PianoGraph->notplayeddn(channel);
    else if (fretboard && GuitarGraph)
        GuitarGraph->notplayeddn(channel);
}

pcset gmr2set() { return GuitarGraph ? GuitarGraph->gmr2set : pcset(0); }

pcset modarpset() { return Generate ? Generate->modarpset : pcset(0); }
}  // namespace rellink
