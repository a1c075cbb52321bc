#pragma once
// The state of one section slicer (Acc or Acc2) in plain fields the clock reads on every tick,
// and the edits of its window: the slice order, section lengths, direction, the section range
// and the Syncop filter. No widgets here; the slicer windows call these and repaint.
#include "shared/Shared.h"

#include <cstdint>

namespace slice {

constexpr int maxorder = 16;

// Section length codes: whole, 1/2, 1/3, 1/4, 2/3, 3/4.
enum LengthCode : uint8_t { whole = 0, half = 1, third = 2, quarter = 3, twothirds = 4, threequarters = 5 };
enum class Dir { up, down, bounce, zigzag };  // "--->", "<---", "<--->", "<Z>"

// The Syncop filter: a note of a sliced channel plays only when the part's position passes
// a modular test.
struct Syncop {
    int16_t trigslowplr = 1;    // divisor base; active above 1
    int16_t trigslowrem = 0;    // remainder that plays
    uint32_t trigslowset = 0;   // further remainders 0..20 that play
    int16_t splr = 0;           // phase offset
    int16_t mos = 0;            // second phase offset (first test only)
    int16_t mtrigslowt = 0;     // alternating extra of divisor and remainder ("Offset2")
    int16_t mtslowadd = 1;      // its step
    bool swgbplr = false;       // swing mode
    int16_t remainplr = 0;      // swing remainder 0 or 1
    int16_t swgplr = 0;         // swing extra, written by the test
    bool srpt2plr = false;      // "Offset2"
    bool active() const { return trigslowplr > 1 || swgbplr || srpt2plr; }
    void reset();  // Close and Stop: back to "Syncop.0", "=", "Offset"
};

// The Syncop test for a note due at pos; writes swgplr. True: the note plays. A note that
// plays must then be reported with played() so "Offset2" alternates.
bool passes(Syncop &s, int32_t pos);
void played(Syncop &s);

// Buttons of the filter. Left click on "Syncop.N": returns the caption's number.
int arpslowLeft(Syncop &s);
void arpslowRight(Syncop &s);
void arpshiftLeft(Syncop &s);
void arpshiftRight(Syncop &s);
void arpshiftMiddle(Syncop &s);
void modsyncToggle(Syncop &s);   // "=" click; true after: "/"
void modsyncRight(Syncop &s);    // "/" <-> "\" while swing
void moffsetRight(Syncop &s);
void moffsetLeft(Syncop &s, bool slicing);
void moffsetMiddle(Syncop &s);

struct State {
    Array1<uint8_t, maxorder> stayar{};  // the order: section played k-th, 0 = empty
    uint8_t lpindex = 0;                 // entries in use
    uint8_t curlp = 0;                   // position now playing, 0 = not started
    uint32_t stayset = 0;                // sections present in the order
    Array1<uint8_t, maxorder> stayln{};  // by section number: its length code
    bool stayslice = false;
    bool upv = true, swv = false, swv2 = false, swv2bool = false;
    uint16_t numinloop = 1;
    int16_t lftv = 0;
    int16_t snapupdnv = -10;
    int16_t snapofset = 0;  // the step the snapped section window sounds at, before the section start
    int16_t splr2 = 0;
    uint16_t numinloopsr = 1, numinloopsrtmp = 1;
    int16_t repslicenum = 1, repslicecnt = 1;
    bool repslicego = false;
    Syncop sync;
    bool has(int a) const { return a >= 0 && a < 32 && ((stayset >> a) & 1u); }
};

// Section length in ticks: loop div sections, at least 1.
uint16_t sectionlength(int32_t loop, int sections);

// A left click on section a's label: removes it when in the order, else adds it. False when
// nothing changed (a 17th entry or a section above 16 is refused).
bool toggle(State &s, int a);
bool add(State &s, int a);
void remove(State &s, int a);
// "Section": right shifts every section number up, left down; rebuilds the set and count.
void shift(State &s, bool right);
// The set and the count from the order's non-zero entries (every "Section" release).
void rebuild(State &s);
void direction(State &s, Dir d);
// Clears the order (init, check of "Stay At / Slice").
void clearorder(State &s);
// Starts slicing: the Repeat Count walk's start and the current section as first entry.
void startslicing(State &s, int current);

struct Range {
    int32_t from = 0, to = 0;
};
// Ticks of section v with its length code (the pick for editing).
Range sectionrange(uint16_t numinloop, int v, int code);
// The clock's play range of section v: with the boundary shift and the widening.
Range playrange(const State &s, int v);

// "snapupdn" up (true) or down.
void snapstep(State &s, bool up);
// Wheel without Shift: down true. `filteronly`: not slicing and the filter active moves splr.
void wheel(State &s, bool down);

}  // namespace slice
