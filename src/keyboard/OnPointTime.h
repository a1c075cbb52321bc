#pragma once
// The time and channel edit of a pointer step: the notes of the marked keys the pointers pass
// move to the next captured note time, take an Acc note's time (and pitch), or move to another
// channel; "Kp" adds copies instead. Pure over the list, the record and the options below.
#include "keyboard/OnPointEdits.h"

#include <array>
#include <bitset>

namespace onpoint {

// Which list the keyboard's source radios chose.
enum class Source { Main, Acc, Acc2 };

// What a time step sends besides notes: the Mix window's edited-channel marks.
struct TimeSink : Sink {
    // The channel of the list marked as edited; bluetest: for Acc2 only while its label is blue.
    virtual void mixmark(Source /*list*/, int /*ch*/, bool /*bluetest*/) {}
};

// What the time edit reads besides the record.
struct TimeIn {
    Boxes b;                  // "Mv Tm", "Mv Chn", "Mute", "Oct", "Rec", the time box "Acc"
    bool merge = false;       // "m"
    bool tmneg = false;       // "o"
    bool contain = false;     // "Kp"
    bool mutetime = false;    // "m.t."
    bool all = true;          // "All" of the "Mv Tm" popup
    int selective = 0;        // its checked Selective item 1..4, 0 = none
    bool calcnearest = false; // "Calculate Nearest"
    bool bylp = false;        // the Player's "By Lp"
    bool storeplay = false, playpause = false, p2active = false, repeatbool = false,
         stayslice = false, recording = false, midiinq = false, vmute = false,
         distrchans = false, mutemain = false;
    int moct = 0, butmvcnt = 0, withcnt = 1;
    int repeatv = 2;          // merge-mode search limit
    int tmoffset = 0;         // added to Acc times
    int playchanspin = 0, chanspin2 = 0;
    Source source = Source::Main;
    RangeIn range;
    midifpointer head = nullptr;  // the chosen list
    chanset32 chans = 0;          // its channel set, 10 already left out unless it is played
    chanset32 chansused = 0;      // the Player's channels in use
    chanset32 chans2used = 0;     // the Player's Acc channels
    chanset32 chanset = 0;        // the Player's Main channels
    chanset32 midiinchans = 0;
    chanset32 mixbset = 0;
    chanset32 chns = 0;           // channels a channel move may land on
    midifpointer acc = nullptr;   // the Acc list
    int32_t accloop = 0;          // its loop length
    chansets *sustar = nullptr, *sustaroff = nullptr;
};

// Previous pitch, class and channel of a note that took over an Acc note ("o").
struct OldNote {
    bool taken = false;
    int16_t num = 0, note = 0;
    uint8_t chan = 0;
};

// What the time edit keeps between calls and hands back.
struct TimeState {
    int16_t mvinc = 0;
    int oc = 12;               // the Player's octave step
    bool recing = false;       // the Player's recing
    bool selfilter = false;    // "Select Filtered"
    std::bitset<88> dset;      // groups 0..87 the last call acts on
    bool dup = true;           // direction of the last call
    uint16_t fm = 0;           // channel-move counter 0..8
    bool kpadd = false;
    int cint2 = -1;            // the Player's count of the notes inside the loop
    std::bitset<256> tmtemp;   // times already taken by added Acc notes
    chanset32 tmtempchan = 0;  // channels already taken by added Acc notes
    std::array<OldNote, 128> oldn{}, oldn2{};
};

// The edit range and capture sets live in the record (fromvar, tovar) and in the view
// (tmonlyset: targets 1..250, tm5onlyset: targets 251..500 as time - 250); the channel copies
// of "Kp" with "Mv Chn" empty them and track their own times there.
struct TimeSets {
    std::bitset<256> *tmonlyset = nullptr, *tm5onlyset = nullptr;
};

// One time or channel edit for pointer k, which left raw note lastn and stands on raw note gn
// at height Y.
void timemove(OnPointState &s, TimeState &ts, const TimeIn &in, const TimeSets &sets,
              TimeSink &out, int k, int lastn, int Y, int gn);

}  // namespace onpoint
