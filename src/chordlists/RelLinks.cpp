#include "chordlists/RelLinks.h"

#include "keyboard/piangraph.h"

RelStandIns relstandin;

namespace rellink {
// PENDING(player): both players' combchans, "List/Transpose", TransSpin and chglb controls.
ListSelector &selector(bool player2) { return player2 ? relstandin.p2 : relstandin.p1; }

// PENDING(player): click Player 1's store button of that caption (store1Click .. store16Click, store1732Click).
void storeButton(const std::string &caption) { relstandin.calls.push_back("store " + caption); }

// PENDING(player): tick Player 1's LinearStore box; its click enables "Midi In" and "Stop SRT".
void tickStoreRealTime() { relstandin.LinearStore = true; }

// PENDING(player): Player 1's StopStoringClick ends storing in real time.
void stopStoring() { relstandin.calls.push_back("stop SRT"); }

// PENDING(player): Tmidiplayer.Invertlist / Invertlist2 / Invertlist3 build the inverted lists.
void invertList(int which) { relstandin.calls.push_back("invert " + std::to_string(which)); }

// PENDING(editors): Tpianoroll.invrtClick toggles the Grid's note selection.
void gridInvertSelect() { relstandin.calls.push_back("grid invert"); }

void scaleList()
{
    relstandin.calls.push_back("scale list " + std::to_string(graphset));
    PianoGraph->ScaleList1Click(nullptr);
}

// PENDING(fretboard): TGuitarGraph.loaddriv(0) redraws the fretboard.
void fretLoaddriv() { relstandin.calls.push_back("fret loaddriv"); }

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
    else
        // PENDING(fretboard): TGuitarGraph.notplayeddn sounds the chord on the fretboard.
        relstandin.calls.push_back("fret notplayeddn");
}

// PENDING(fretboard): TGuitarGraph.gmr2set, the fretboard's shown chord.
pcset gmr2set() { return relstandin.gmr2set; }

// PENDING(generator): TGenerate.modarpset, widened by the loaded arpeggiator chord.
pcset modarpset() { return relstandin.modarpset; }
}  // namespace rellink
