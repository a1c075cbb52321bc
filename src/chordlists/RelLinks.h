#pragma once
// What the relation-list windows read and call of other windows: the players' list selectors,
// Player 1's store and list commands, the Grid, the keyboard and fretboard views.
#include "chordlists/RelList.h"

namespace rellink {
ListSelector &selector(bool player2);
// Clicks Player 1's store button with this caption ("1".."16", "21".."36").
void storeButton(const std::string &caption);
void tickStoreRealTime();     // ticks Player 1's "Store Real Time"
void stopStoring();           // Player 1 "Stop SRT"
void invertList(int which);   // Tmidiplayer.Invertlist (1), Invertlist2, Invertlist3
void gridInvertSelect();      // Tpianoroll "Invert Select"
void scaleList();             // keyboard view "Scale List" on graphset
void fretLoaddriv();          // fretboard redraw
void keyboardLoaddriv();      // keyboard redraw
void numssetforarps();        // the keyboard view passes the shown notes to the arpeggiators
void notplayeddn(bool fretboard, int channel);
pcset gmr2set();
pcset modarpset();
// Player 1's interrupt: a list press pauses its clock while a loop plays, the release resumes it.
bool interrupt();
void pauseClock();
void resumeClock();
}  // namespace rellink
