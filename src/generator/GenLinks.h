#pragma once
// What the generator's list and label handlers, the scale list and the relation lists read
// and write of the players and the keyboard view: switching flags, strum and record fields, the
// re-harmonising boxes, the replace state and Player 1's loop routines.
#include "player/PlayerReplace.h"
#include "shared/Shared.h"

#include <string>
#include <vector>


namespace genlink {
// A note released by a list drag, written to the recording while it records.
void recordRelease(int note, int chan);
// Ends the keyboard's chord notes a list drag steps away from, each through the record that
// struck it (the chord's or the strum's) and written to the recording: with the distribution on (`dist`) every note its
// channels sound, else the notes of `sounding` on `chan`. A note the record does not hold
// sounds nowhere and sends nothing.
void endDragChord(bool dist, const noteset &sounding, int chan);
bool &swarp1();
bool tswarp(int i);  // i = 1..3
bool sw3();
bool &contstrum();
int8_t &strm1();
int8_t &strm2();
int16_t &itiontmp();
int32_t &strumseq();
// "Trig Arps": unchecking it runs the player's handler for the box.
bool trigArp1();
void setTrigArp1(bool on);
bool dragonly();
bool autoUndo();
bool expand();
bool selectAll();
bool includeAcc();
void enableSncrep();
chanset32 &chansetbu();
chanset32 &mixsetbu();
void clearChanxnum();
// Player 1's loop routines.
void Cop2chan();
void undoButClick();
void finishoffs();
void ShowloopClick();
void inclAcc();
void modego2();
// Player 1's (false) or Player 2's (true) replace controls, as they are now.
ReplaceCtl &replaceCtl(bool player2);
// The player's "Transpose" label; the "Replace" button's request for the shown chord, spent.
void setLabel7(bool player2, const std::string &text);
void clearMidinrep();
// The player's pitch-set arrangement of the loop onto s ("Distribute/Mode").
void arange(bool player2, pcset s);
void modego2(bool player2);
// A mode step is pending: Player 1's modeSpined, Player 2's modespined.
bool &modeSpined(bool player2);
bool useflt();
bool repclickstay();
bool lpnew();
// The keyboard view's fall-back chord mmm.
pcset fallbackChord();
bool mixAll();
// The notes the keyboard's Acc ("Acc") and Trig ("Trig") patterns may use.
const noteset &accAllowed();
const noteset &trigAllowed();
// The player's classes of the chord the loop is re-harmonised to.
pcset globrepset();
// The chord tones of the chord just drawn (the player's piano-roll set).
noteset orig();
}  // namespace genlink
