#pragma once
// Playing a relation list, without windows: where the three windows' press, release and drag
// differ (as data), the arpeggiators' follow and fill of a pressed chord, the trigger-pattern
// refit of a re-harmonising press, and the steps a sideways drag gives to trigger patterns and
// stored notes. The handlers in RelWindow copy the windows' state in and out.
#include "chordlists/RelList.h"
#include "generator/GenFit.h"

#include <bitset>
#include <functional>

namespace relplay {

// ---------------------------------------------------------------- window differences
struct PlayTraits {
    bool middleNh;            // a middle press in the negative-harmony captions opens the Scale List
    bool pitchBend;           // "Pitch Bend": channels chosen at the press, drag bends, release takes back
    bool recFromGen;          // the generator's "Rec" sets Player 1's recing at the press
    bool clearMarksFirst;     // the marked keys are cleared before the keyboard redraw
    bool soundNeedsNoKbfb;    // sounding with "Play"/"Strum" also needs kbfbon clear
    unsigned fillDrop36;      // arpfillgaps: bit 0 Arp1, 1 Arp3, 2 Arp2 also take +-36 off
    bool reloadAltUntrig;     // arpreload: "Trig Arps" unchecked for Arp1 Alt too, gated by repeatbool
    bool modego2;             // listreplace runs a pending mode step
    bool globrep;             // listreplace: globrepset := mmmset, "Vc Only" unchecked
    bool windowBack;          // listreplace: the edit window back to the whole loop
    bool moveClearsDowny;     // a drag's move step also clears downy
    bool trigAfterEither;     // the drag's player trigger follows either sounding path
    bool ownReplace;          // has N13Cl / AllChanns of its own
    bool useReplaceOverride;  // N13Cl: the keyboard's "Use Replace" result widens to all channels
};
const PlayTraits &playTraits(RelKind k);

// ---------------------------------------------------------------- arpeggiators
// Windows of the follow in their order: "Arp1", "Arp3", "Arp2", "Arp1 Alt.", "Arp3 Alt.",
// "Arp2 Alt."; the fill's three main windows are the first three.
// arpfollow + arpfillgaps of a press (press = true) or of a drag's row change (press = false).
void follow(genfit::FitWork &w, const std::vector<genfit::FitWin *> &order, const noteset &C,
            int bgn, int en, bool mixAll, RelKind k, bool press);
// arpvoicespread and the hand-off items' expand set: every note with its octaves.
inline noteset voiceSpread(const std::vector<int16_t> &notes) { return genfit::vcsetWide(notes); }

// The loaded set of the running arpeggiators ("Variance Modulate").
struct RunningArps {
    bool arp1run, arp2run, arp3run, swarpflag, sw2, sw6;
    pcset loaded1, loaded2, loaded3;  // by caption: Arp1, Arp2, Arp3
};
pcset loadedSet(const RunningArps &r);
// The same, read from the arpeggiator windows and the player now (every list window, the
// keyboard and the fretboard hand it to the generator before a modulating list).
pcset runningSet();

// ---------------------------------------------------------------- trigger refit
struct TrigRefit {
    // in
    bool accOn = false, holdacc = false, dragonly = false, qtrigaccf = false, trigchange = false;
    bool trigOn = false, holdonptchan = false, trigaccf = false;
    noteset trigtmp22, trigtmp2, qtrigacc, trigacc;
    pcset globrepset = 0;
    chanset32 chans2used = 0;
    bool evenTick = false;
    // in and out
    Array1<uint8_t, 12> onpt{};
    Array1<uint8_t, 16> chnopt{};
    noteset qtrigacc2, trigacc2, midnumset;
};
// base(pc, slot): the voicing table's note of pitch class pc, octave slot 3..6.
void trigrefit(TrigRefit &t, const std::function<int(int, int)> &base);

// ---------------------------------------------------------------- drag steps
// Direction of a drag step: +1 at 10 pixels or more to the right of lastx, -1 to the left, else 0.
int stepDir(int x, int lastx);
// The semitone search: v moves at least once in dir, on while no chord tone and inside lo..hi.
// No direction moves nothing.
int searchTone(int v, int dir, const noteset &C, int lo, int hi);
// One keyboard trigger pattern: every entry above 20 searches within 30..120 and is not put
// back, but never leaves 0..127.
void patternStep(Array1<uint8_t, 12> &pattern, int dir, const noteset &C);
// The Acc pattern's notes go to the channels: 1..12 as they are, 13..16 from 1..4.
void accToChannels(const Array1<uint8_t, 12> &onptacc, Array1<uint8_t, 16> &chnopt);
// The fretboard's Trig pattern: entries above 30 search within 20..120, put back outside it.
void fretPatternStep(Array1<uint8_t, 12> &onpt, int dir, const noteset &C);

// Player 1's edit window of a drag step (loopfromvar .. looptovar).
void dragWindow(bool lpRep, int spin, int lastl, int numinloop, int32_t len, int32_t &from, int32_t &to);

struct ListStep {
    int dir = 0;
    bool left = true;
    bool filtered = false;                     // the "Kb Lp" filter
    const std::bitset<256> *tmonly = nullptr;  // the keyboard's time set of the filter
    bool selfilter = false;
    chanset32 chans = 0;
    int32_t len = 0;                           // loop length of the list
    bool useWindow = false;                    // Main: loopfromvar .. looptovar applies
    int32_t from = 0, to = 0;
    std::function<void(int note, int chan)> noteOff;
    std::function<void(int16_t from, int16_t to, int chan, int32_t time)> findoff;
};
// The stored-list step of a drag; returns the number of nodes moved.
int listStep(midifpointer head, const noteset &C, const ListStep &r);
// A plain step of a node list (the fretboard's Trig notes): each note searches within 20..120.
void noteListStep(midifpointer head, int dir, const noteset &C);

}  // namespace relplay
