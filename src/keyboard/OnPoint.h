#pragma once
// On-point editing state: what the real pointer and its four virtual pointers remember while
// they sweep the keyboard view. Plain records, no widgets: the keyboard view derives from
// OnPointState, so its handlers use the same field names, and the edit routines take the
// record (plus the options the handlers gather) and can be tested on their own.
#include "midi/layout.h"
#include "shared/Array1.h"
#include "keyboard/PointerSound.h"
#include "shared/Shared.h"

#include <cstdint>
#include <vector>

namespace kbtrig { struct TrigFields; }

namespace onpoint {

// Number of pointers: the real one, two "With-" pointers and two counter pointers.
constexpr int Pointers = 5;

// One pointer's step memory (all notes raw table notes, without the octave shift).
struct Pointer {
    int16_t z = 0;         // pitch class 1..12 of the key it stands on
    int16_t p = 0;         // column 3..6 of that key
    int16_t lastz = 0;     // previous pitch class
    int16_t note = 0;      // note of the key
    int16_t lastnote = 0;  // previous note
    int16_t lastoff = 0;   // last note released below the keys
    uint8_t chanopt = 1;   // channel its Acc-across-channels step went to
    Held sound;            // the note it sounds
    // Raw note of the key a click on the keys left it resting on: that key stays silent
    // until the pointer reaches another note. 0: none.
    int16_t parked = 0;
};

// What differs from pointer to pointer (index 1..5).
struct PointerKind {
    int width;          // hit box width in pixels
    bool include;       // gated by the "Include" item of the "On Point" popup
    bool preamble;      // applies the moved pitch classes to the channels first
    bool belowreset;    // resets the editor when it crosses below the keys
    bool selectfirst;   // "Select" makes it a pitch edit (else a time edit)
    bool needsdue;      // steps only on a new note
    bool woctlow;       // records its notes lowered by woct
    bool everytenth;    // every tenth play sends all notes off
    int arprec;         // arpeggiator note slot it feeds (from 0)
};

inline constexpr PointerKind kinds[Pointers + 1] = {
    {0, false, false, false, false, false, false, false, -1},
    {10, true, true, true, true, true, false, true, 0},
    {10, false, true, false, true, true, true, false, 1},
    {10, false, false, false, true, true, true, false, 2},
    {2, false, false, false, false, false, false, false, 3},
    {2, false, false, false, false, false, false, false, 4},
};

// A set of capture groups 0..63.
using butset = uint64_t;
inline bool butHas(butset s, int b) { return b >= 0 && b < 64 && ((s >> b) & 1u); }
inline void butAdd(butset &s, int b) { if (b >= 0 && b < 64) s |= (uint64_t{1} << b); }

}  // namespace onpoint

struct OnPointState {
    OnPointState() = default;
    // The named fields below refer into this record's own pointers.
    OnPointState(const OnPointState &) = delete;
    OnPointState &operator=(const OnPointState &) = delete;

    // ---------------------------------------------------------------- the edited list
    midifpointer xmmf1c = nullptr;   // walking cursor, left on the chosen list's head
    midifpointer xmmf1n = nullptr;   // node being appended
    midifpointer zzmmf1c = nullptr;  // cursor of the Melodic capture walk
    chanset32 chansetglob = 0;       // channel set of the chosen list
    uint16_t fromvar = 0, tovar = 0; // time range an edit may touch

    // ---------------------------------------------------------------- the five pointers
    Array1<onpoint::Pointer, onpoint::Pointers> ptr{};
    int16_t &zglob = ptr[1].z, &pglob = ptr[1].p, &lastzglob = ptr[1].lastz,
            &gnnum = ptr[1].note, &lastnnum = ptr[1].lastnote, &lastoff = ptr[1].lastoff;
    int16_t &zglob2 = ptr[2].z, &pglob2 = ptr[2].p, &lastzglob2 = ptr[2].lastz,
            &gnnum2 = ptr[2].note, &lastnnum2 = ptr[2].lastnote, &lastoff2 = ptr[2].lastoff;
    int16_t &zglob4 = ptr[3].z, &pglob4 = ptr[3].p, &lastzglob4 = ptr[3].lastz,
            &gnnum4 = ptr[3].note, &lastnnum4 = ptr[3].lastnote, &lastoff4 = ptr[3].lastoff;
    int16_t &zglob3 = ptr[4].z, &pglob3 = ptr[4].p, &lastzglob3 = ptr[4].lastz,
            &gnnum3 = ptr[4].note, &lastnnum3 = ptr[4].lastnote, &lastoff3 = ptr[4].lastoff;
    int16_t &z2glob3 = ptr[5].z, &p2glob3 = ptr[5].p, &last2zglob3 = ptr[5].lastz,
            &g2nnum3 = ptr[5].note, &last2nnum3 = ptr[5].lastnote, &last2off3 = ptr[5].lastoff;
    uint8_t &p1 = ptr[1].chanopt, &p2 = ptr[2].chanopt, &p3 = ptr[3].chanopt,
            &p4 = ptr[4].chanopt, &p5 = ptr[5].chanopt;
    int16_t gnnumglb = 0;  // pointer 1's note, for the other windows

    // Distances of the virtual pointers (pixels) and the counter pointers' positions.
    int16_t woct = 0, withcnt = 1, withvar = 50, withvar2 = 100, cntrptvar = 25,
            cntrpt2var = 125;
    int16_t xc = 0, xc2 = 0;

    // ---------------------------------------------------------------- Melodic capture
    Array1<bool, 5> fallowson{}, accfallowson{};
    Array1<int16_t, 5> fallowsbut{{100, 100, 100, 100, 100}},
        accfallowsbut{{100, 100, 100, 100, 100}};
    onpoint::butset allbuts = 0, Accbuts = 0;
    pcset fallowset = 0, fallset = 0;
    bool falled = false;
    int16_t mr2setcnt = 1;  // 10 while "Use Replace" is checked
    noteset mvset;          // notes of the marked keys ("Main and Acc Melodic On-Point")
    int16_t butmvcnt = 0;

    // ---------------------------------------------------------------- pointer engine
    int16_t lastxx = 0, lastyy = 0, diffx = 0, diffy = 0;
    bool pchgreater = false, mbelow = true, skipreset = false, shiftdn = false;
    uint16_t resetcnt = 0;  // plays of the real pointer, wraps above 65000
    noteset gnnumset;       // notes touched since the last reset
    noteset trigacc2bu;     // the active trigger's allowed notes at the press
    bool onpnt2 = false;    // a reversal on the same key steps again
    bool MouseD = false;    // a button is held over the keyboard
    int16_t pch = 0;        // bend offset -64..63
    bool bending = false;
    chanset32 pbendchans = 1u << 4;
    bool holdtrigarp = false, playonpt = true, keepvp1 = false, stoptrig = false,
         chnoptoff = false;
    chanset32 pchansused = 0;
    uint8_t pchansusedv = 0;  // rotating index into pchansused

    // ---------------------------------------------------------------- modes
    bool SelectMute = false, calcnearest = false, midmute = false, midiinq = false;
    // A list command or notch restarts a paused clock when its hold ends.
    bool forceresume = false;

    // ---------------------------------------------------------------- selection counting
    // Per counted note of the loop: its selection mark and its note ("Select", the mute pass).
    int16_t cint = 0, maxcint = -1;
    std::vector<bool> cintsel;
    std::vector<uint8_t> cintar;
};

namespace onpoint {

// What the edit range is worked out from.
struct RangeIn {
    int atloop = 0;                   // the Player's section spin
    int32_t loopfromvar = 0, looptovar = 0;
    bool patloop = false;             // "At Lp"
    bool toloopnum = false;           // "At Lp" runs to the loop's end
    int numinloop = 0, lastl = 1;
    int32_t mainloop = 0;
};
// fromvar .. tovar for an edit walk (clamped to the Word range the fields hold).
void editrange(const RangeIn &in, uint16_t &fromvar, uint16_t &tovar);

// Where pointer k (1..5) stands for the real pointer at X.
int pointerx(const OnPointState &s, int k, int X, bool countermode);

// The check boxes and items the handlers read on every move.
struct Boxes {
    bool onpoint = false, include = true;                 // "On Point", its "Include" item
    bool withint = false, withint2 = false, cntrpt = false, cntrpt2 = false;
    bool countermode = false;                             // the counter box reads "CntrPt"
    bool pitchbend = false, xtpb = false;
    bool mvvc = false, oct = false, mute = false, velo = false, notelen = false,
         select = false, mvtm = false, mvchn = false, chanopt = false;
    bool trig = false, acctrig = false, lp = false, hold = false;
    bool accmv = false, acctm = false, distarp = false, rec = false;
    bool melodic = false;        // one of the three Melodic On-Point items
    bool followonpoint = false;  // the "Melodic On-Point" item itself
    bool anyedit() const
    {
        return mvchn || mvtm || select || mvvc || oct || mute || velo || notelen || chanopt;
    }
};

// Everything outside the record that one move reads.
struct MoveIn {
    Boxes b;
    int moct = 0;
    int pianochan = 4;
    Array1<uint8_t, 5> distar3{{1, 2, 3, 4, 5}};
    int vollast = 80;
    chanset32 midiinchans = 0;
    bool recording = false;    // the Export Record window records
    bool p2active = false;     // Player 2 owns the tick
    bool patterns = false;     // a stored loop plays, the Player repeats, or Arp1 shows
    bool shiftstorerid = false;
    // Keyboard geometry and notes.
    const Array1<keyposrec *, 12> *keys = nullptr;  // keypos2
    const voicetable *plonums = nullptr;            // raw table notes
    // The chosen list and its walk.
    midifpointer head = nullptr;
    chanset32 chans = 0;
    bool selfilter = false, playpause = false;
    int32_t mtimercnt = 0;
    RangeIn range;
    // Trigger state the pointers write.
    kbtrig::TrigFields *T = nullptr, *A = nullptr, *L = nullptr, *L2 = nullptr;
    Array1<uint8_t, 16> *chnopt = nullptr;
};

// One mouse move over the keyboard view (window pixels).
void move(OnPointState &s, const MoveIn &in, Sink &out, int X, int Y);

// Every pointer ends the note it sounds: the real pointer has left the keys, or a click on
// them ended. A click at (X, Y) over the keys also leaves each pointer resting silent on the
// key under it (none: X, Y off the keys).
void letgo(OnPointState &s, const MoveIn &in, Sink &out);
void park(OnPointState &s, const MoveIn &in, int X, int Y);

// The pitch class 1..12 whose table note (columns 3..6) plus moct equals note or lies an
// octave off it; 0 when none does.
int tableclass(const MoveIn &in, int note);

}  // namespace onpoint
