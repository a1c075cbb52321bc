#pragma once
// The edits a pointer step hands its notes to, as functions of the on-point record, the
// options the keyboard view gathers and a sink for what goes out.
#include "keyboard/OnPoint.h"

#include <bitset>
#include <functional>

namespace onpoint {

// Per-channel capture sets: notes ("Oct", the Selective filters) or note-on times up to 255.
using chansets = Array1<std::bitset<256>, 16>;

// The first pitch class 1..12 whose table note (columns 3..6) plus moct equals note, or with
// octaves set lies an octave off it; 0 when none does (or there is no table).
int tableclass(const voicetable *plonums, int moct, int note, bool octaves);

// "Select": what the capture walk reads besides the list.
struct SelectIn {
    midifpointer head = nullptr;
    int32_t mainloop = 0;
    bool chan10 = false;     // the Player plays channel 10 only (chanplay 10)
    int playchan = 0;        // the Player's channel spin
    chanset32 chanset = 0;   // the Player's channels
};
// Marks every node movable, captures the counting notes' pitches and their selection marks
// (cintsel), and turns "Select Filtered" on. A note counts when it is a note-on inside the
// loop on channel 10 exactly when the Player plays channel 10 alone.
void selectcapture(OnPointState &s, const SelectIn &in, bool &selfilter);

// How the marked keys number a list's notes into groups.
struct GroupRule {
    int moct = 0;            // added to the table note
    bool anychan = true;     // else only notes on a channel of chans
    chanset32 chans = 0;
    bool setmove = false;    // grouped notes get midimove
    bool clearchaned = false;
    int mvsetlow = 16;       // lowest note mvset takes
};
// The notes sounding the marked keys are grouped by key (onptgroup = 1, 2, ... in the order pitch
// class 1..12, column 3..6); mvset takes the keys' notes. "Main and Acc Melodic On-Point"
// groups the Acc list, the mute, octave, velocity and length edits the chosen list.
void groupbykeys(OnPointState &s, midifpointer head, const Array1<keyposrec *, 12> &keys,
                 const voicetable &plonums, const GroupRule &r);
GroupRule accgrouprule(int moct);
GroupRule editgrouprule(chanset32 chanset);

// The Selective filter of a node of the marked groups (item 1..4; 0 passes everything):
// Inside/Outside Harmony by the other channels' captured notes, Inside/Outside Rhythm by
// their captured note-on times (a passing note-on records its time for its note-off). A mark
// sets proll and turns the selection filter on. timepass: the time pass's variant, where
// Outside Harmony only unmarks a hit and Outside Rhythm gives proll the result.
bool selectivefilter(int which, chansets *sustar, chansets *sustaroff, midiftype &m,
                     bool &selfilter, bool timepass = false);

// "Melodic On-Point": pointer k (1..5) captures the group of the first note it left (lastn +
// moct) that no pointer holds yet; once captured, it edits only its group's notes that do not
// already sound its note (gn + moct). Returns whether the node is edited.
bool melodicfilter(OnPointState &s, midiftype &m, int k, int lastn, int gn, int moct,
                   chanset32 mixbset, bool selfilter);

// What the pitch edit reads besides the record.
struct PitchIn {
    Boxes b;
    bool contain = false;    // "Kp"
    bool mutetime = false;   // "m.t."
    bool all = true;         // "All"
    bool unison = false;     // "Roundabout"
    int selective = 0;       // checked Selective item 1..4, 0 = none
    bool storeplay = false, playpause = false, p2active = false, repeatbool = false,
         stayslice = false, mutetrig = false, usevolsetting = false, recording = false;
    int volsetting = 0, samSpin = 1, numinloop = 0, mtimercnt = 0, moct = 0;
    int butmvcnt = 0;
    RangeIn range;
    midifpointer head = nullptr;
    chanset32 chans = 0;     // the list's channels, 10 already left out unless it is played
    chanset32 midiinchans = 0;
    chanset32 mixbset = 0;   // channels the Mix window keeps out of the edits
    pcset allm = 0;          // chord tones: the shown chord, or the Acc classes with "Acc"
    const voicetable *plonums = nullptr;
    chansets *sustar = nullptr, *sustaroff = nullptr;
    // A random integer from the smaller of a and b up to, not including, the larger.
    std::function<int(int, int)> random;
};

// What the pitch edit keeps between calls and hands back to the Player.
struct PitchState {
    int16_t mvinc = 0;
    int oc = 12;            // the Player's octave step
    bool recing = false;    // the Player's recing
    bool selfilter = false; // "Select Filtered"
    pcset fallset1 = 0;
};

// One pitch, octave, mute, velocity, length or selection edit for pointer k, which left raw
// note lastn and stands on raw note gn at height Y.
void pitchmove(OnPointState &s, PitchState &ps, const PitchIn &in, Sink &out, int k, int lastn,
               int Y, int gn);

}  // namespace onpoint

namespace onpoint {

// ---------------------------------------------------------------- channel, octave, mute edits

// "Oct" checked: each playing channel's note-on pitches (20..255) of the list, per channel.
void octcapture(chansets &sustar, midifpointer head, chanset32 chansused);
// The Selective items: per channel (not 10) the note-ons' pitches (harmony) or their times
// 1..250 (rhythm), of notes from 20 up. Reading the Main list (fromacc false) also clears the
// selection marks of the note-ons it reads (harmony: every note-on). Rhythm empties sustaroff.
void selectivecapture(chansets &sustar, chansets &sustaroff, midifpointer head, bool rhythm,
                      bool fromacc);
// "Oct" right-click: every sounding note of the channels flips an octave toward the middle
// (below 64 up, from 64 down); notes beyond 127 stay.
void octflip(midifpointer head, chanset32 chanset);

// The library chord the moved classes fall back to, 0 when none fits. sec (while the pointer
// moves): a chord one class smaller than the shown chord, inside it, holding every moved
// class. Otherwise (after a release): a chord of at most one class more than the moved ones,
// inside the shown chord and not it, holding them or inside them, and not the last chord taken.
pcset fallchord(const Array1<llmajorrec, 128> &lib, int libnum2, pcset graphset, pcset fallowset,
                pcset last, bool sec);

// Every note g of the list's channels moves to the nearest note of the shown chord's table
// notes within 11 semitones (upward first); nothing within reach leaves it.
void storerid(midifpointer head, chanset32 chanset, pcset graphset, const voicetable &plonums,
              int g);

// What "Rec" reads to write a pointed note into the list.
struct RecIn {
    bool running = false;       // a stored loop plays or is paused
    bool playpause = false, repeatbool = false, time2 = false, snapto = false;
    bool stayslice = false, secdancemid = false;
    int labcnt = 0, mtimercnt = 0, ttmp2 = 0, taddspin = 0, samSpin = 1, atloop = 0;
    int numinloop = 0, mainloop = 0, moct = 0, vollast = 80;
    int style = 0;              // "Rec" popup: 0 Straight Repeat, 1..3 Style 1..3, -1 none
    int posbar = 0, posbeat = 0, postick = 0;
    const std::bitset<256> *tmonlyset = nullptr;
};
// Writes a pointer's note (raw table note, on or off) into the list: live at the paused or
// dice position, snapped to the captured times, or once per selected section. gfromvar is the
// Grid's section start, kept when no popup item is checked.
// lgnumall is the last note written as a note-on.
void addchannop(int16_t &lgnumall, midifpointer head, const RecIn &in, int note, int ch, bool on,
                int32_t &gfromvar);

}  // namespace onpoint
