#pragma once
// What the generator's list and label handlers read and write of Player 1 that the player
// does not hold yet: its switching flags, strum and record fields, the re-harmonising boxes and
// the loop routines being built beside this window. Until the player holds them they live in
// `genstandin` at their design defaults; each function below is the one place that changes
// over to the real field or routine.
#include "shared/Shared.h"

#include <string>
#include <vector>

// A player's "Replace Channel Harmony" controls and mode-step flags that the player does not
// hold yet (Player 1 keeps its own arrow flags mcrepup/mcrepupdn).
struct ReplaceCtl {
    int modeSpin = 0;           // extra semitones, 0..11
    bool downrepl = false;      // "Lp Up/Down"
    bool arrange = false;       // "Distribute/Mode"
    bool modeused = false;      // a mode step set lpsets
    Array1<pcset, 16> lpsets{}; // per section, the classes the mode step put there
    std::string Label7 = "Transpose";
    bool modeSpined = false;    // Player 2's modespined: a mode step is pending
    bool midinrep = false;      // the "Replace" button asks for the shown chord
    bool mcrepup = true, mcrepupdn = true;  // Player 2's arrow flags
    std::vector<pcset> aranged; // what arange was asked to distribute
};

struct GenStandIns {
    ReplaceCtl rep1, rep2;
    // boxes of the player
    bool dragonly = false;   // "Drag Only"
    chanset32 mixsetbu = 0;
    // the keyboard's allowed notes of its Acc and Trig patterns, the player's chord classes
    noteset trigtmp22, trigtmp2;
    pcset mmm = 0;  // the keyboard's melodic fall-back chord
    bool repclickstay = false;  // the player's stay flag of "Kb Lp"
    // What the routines not built yet were asked to do, in order (their least form).
    std::vector<std::string> calls;
};
extern GenStandIns genstandin;

namespace genlink {
// A note released by a list drag, written to the recording while it records.
void recordRelease(int note, int chan);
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
