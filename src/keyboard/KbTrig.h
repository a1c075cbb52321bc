#pragma once
// The keyboard view's three triggers (Trig, Acc, Lp with its second voice): their per-trigger
// record and the walk, gates and counts that the player's clock tick applies to them. The
// routines are pure: they read and write only what they are given, so the Main loop, the Acc
// loops, the section changes and the MIDI-in trigger all share them.
#include "shared/Shared.h"

#include <cstdint>

namespace kbtrig {

// The four triggers; Lp2 is the Lp trigger's second voice.
enum Kind : int { Trig = 1, Acc = 2, Lp = 3, Lp2 = 4 };

// A slot holding 30 or less is empty; 30 is what an emptied slot gets.
constexpr uint8_t EMPTY = 30;
using pattern = Array1<uint8_t, 12>;
// The highest note a walk may reach: 87 for Trig and Acc, 100 for Lp.
constexpr int walkbound(Kind k) { return k == Lp || k == Lp2 ? 100 : 87; }

// Syncop phases that "Shift" stores: 0..20.
struct phaseset {
    uint32_t bits = 0;
    bool has(int m) const { return m >= 0 && m <= 20 && ((bits >> m) & 1u); }
    void add(int m) { if (m >= 0 && m <= 20) bits |= 1u << m; }
    void clear() { bits = 0; }
    bool empty() const { return bits == 0; }
};

// What one trigger holds in the keyboard window. The window keeps four of these and names
// each field of each after its own (`onpt` is the Trig record's `pat`).
struct TrigFields {
    pattern pat{};            // the 12-slot pattern, indexed by pitch class
    pattern pathold{};        // its saved copy (Hold, Fill)
    int16_t fi = 1;           // slot index 1..12
    int16_t lastfi = 0;       // slot index of the last fire
    int16_t num = 0;          // walk note
    int16_t lastnum = 0;      // previous walk end
    noteset allowed;          // notes the walk may stop on
    noteset backup;           // its backup
    bool walk = false;        // walk mode on
    bool gotnotes = false;    // the pattern holds notes
    double r = 0.0;           // r of the map
    int16_t rint = 0;         // r index 0..12
    double x = 0.59, xo = 0;  // map value and previous
    double lnx = 0.59, lnxo = 0;  // the ST map
    int16_t slow = 1;         // Syncop divisor, at least 1
    int16_t slowrem = 0;      // Syncop phase
    phaseset slowset;         // stored phases
    int16_t slowt = 0;        // Syncop offset
    int16_t slowadd = 1;      // its increment
    int16_t remain = 0;       // "=" remainder
    bool rept = false;        // repeat count on
    int16_t reptvar = 1;      // repeats
    int16_t reptcnt = 0;      // counter
    int16_t reptconst = -1;   // restart value
    bool invert = false;      // invert the gate
    bool hold = false;        // Hold
    bool exact = false, doexact = false;  // exact mode / applying it
    noteset inexactset;       // notes kept out of exact mode
    bool sectmode = false;    // section mode
    noteset sectionset;       // section pitch set
    int16_t moct = 0;         // octave offset added to stored notes
    uint8_t chn = 4;          // output channel
    uint8_t lastchan = 1;     // channel of the last fire
    chanset32 chans = ALLBUT10;  // firing channels
    bool chano = false;       // Chan Only
    bool chanonlyplus = false;   // plus a copy on KB Chan
    bool distron = false;     // Distrib on
    Array1<uint8_t, 5> distar{};     // Distrib channel list
    pattern distonpt{};       // slot to Distrib entry
    bool uselength = false;   // note length from the note-off queue
    bool onpointing = false;  // armed by the pointer
    noteset nmset;            // notes sent
};

// The r of each index of the cycle (index 0: off) and its caption.
double rof(int index);
const char *rcaption(int index);
// Right click on a trigger box: 1..11 -> +1, 12 -> 1, 0 stays 0.
int rnext(int index);
// Right click on the r label: 0 -> 12, 1 -> 0, k -> k - 1.
int rprev(int index);

// The slot step: index moves on (1 after 12) to the next slot above 30. At most one cycle of
// 12 slots is looked at; when no slot holds a note the index is left as it was and the result
// is false.
bool slotstep(const pattern &p, int16_t &index);

// One step of the logistic map in the order the walk takes it: xo := x; x := (1 - xo) * (r * xo).
void mapstep(double r, double &x, double &xo);

// The skip on turn of one trigger (player fields) and the r index it reads.
struct skipstate {
    bool &sw;       // enable
    bool &go;       // enable 2
    bool &pending;  // a skip is pending
    bool &lastup;   // the last walk step went up
};
// One walk step's half of the skip rule (rising or falling). Acts only while sw or go is set
// and rint is not 3.
void skipturn(skipstate s, int rint, bool rising);
// Called when a fire is about to send: true (and the skip cleared) means send no note-on.
bool skipnow(bool &pending);

// Everything one walk reads and writes. `slot` is pattern[index] (for Acc the `chnopt` entry of
// the firing channel).
struct walkstate {
    uint8_t &slot;
    int16_t &num;      // walk note
    int16_t &lastnum;  // previous walk end
    int16_t &step;     // 1 or -1
    double &x, &xo;
    double r;
    int rint;
    const noteset &allowed;
    int bound;
    skipstate skip;
};
// The note walk: the map advances once; when it moved, the note steps in the direction it
// moved until it reaches an allowed note or leaves 31..bound. Out of range the slot keeps its
// note (and a repeated out-of-range end flips the step); in range the slot takes the note.
// Returns the slot's note after the walk.
uint8_t walk(walkstate w);

// Exact mode: the map advances; the slot takes the firing note plus the octave offset unless
// its note is kept out, or the sum would leave 0..127. Returns the slot's note.
uint8_t exactstep(uint8_t &slot, int firingnote, int moct, const noteset &keptout, double r,
                  double &x, double &xo);

// The Syncop gate: m := (c + offset) mod (divisor + slowt + term); open when m = phase + slowt
// or m is a stored phase. A divisor below 1 counts as 1.
bool syncop(long c, int offset, int divisor, int slowt, int term, int phase, phaseset stored);
// An evaluated gate flipped by the trigger's invert flag; a gate not evaluated stays shut.
inline bool gated(bool evaluated, bool open, bool invert) { return evaluated && (open != invert); }

// The "=" term: 1 while on and c mod 3 or c mod 4 equals the remainder.
int eqterm(bool on, long c, int remainder);

// The ST gate: lnxo := lnx; lnx := (1 - lnxo) * (r * lnxo); passes when lnx >= lnxo.
bool stgate(double r, double &lnx, double &lnxo);

// Repeat count, before the slot step: true when this fire repeats the slot's note (no slot
// step, no walk); the counter moves on and restarts past the repeats.
bool repeatfire(bool on, int16_t &cnt, int16_t repeats, int16_t restart);
// After a fire that took the step and walk: the counter moves on while repeat is on.
inline void repeatnew(bool on, int16_t &cnt) { if (on) ++cnt; }

}  // namespace kbtrig
