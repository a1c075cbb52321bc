#pragma once
// What the relation-list windows read and call of windows whose controls are not built yet.
// Until a window is built its values live in `relstandin` at their design defaults; each
// function in `rellink` is the one place that changes over to the real control.
#include "chordlists/RelList.h"

struct RelStandIns {
    // Player 1 and Player 2 list selectors ("combchans", "List/Transpose", TransSpin, chglb),
    // refreshed from the players' controls by rellink::selector (Player 1's combchans lives
    // here until that player has the box).
    ListSelector p1, p2;
    bool kb1on = false;           // PENDING(player): the global kb1on ("KB1", one note per channel)
    bool interrupt = false;       // PENDING(player): Tmidiplayer.interrupt (the generator's hidden "Player Interrupt")
    // Calls made through the links, in order (what the stand-ins were asked to do).
    std::vector<std::string> calls;
};
extern RelStandIns relstandin;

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
bool &interrupt();
void pauseClock();
void resumeClock();
}  // namespace rellink
