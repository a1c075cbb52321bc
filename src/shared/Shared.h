#pragma once
// Program-wide records and the state that belongs to no single window.
#include "shared/Array1.h"
#include <bit>
#include <cstdint>
#include <string>

// Pitch-class set: bits 1..12 are the classes counted from D (1 = D .. 11 = C, 12 = C#).
using pcset = uint16_t;
constexpr pcset ALLCLASSES = 8190;
// Channel set: bits 1..16. All channels but 10:
using chanset32 = uint32_t;
constexpr chanset32 ALLBUT10 = 130046;

// A set of MIDI notes 0..127.
struct noteset {
    uint64_t w[2]{0, 0};
    bool has(int n) const { return n >= 0 && n < 128 && ((w[n >> 6] >> (n & 63)) & 1u); }
    void add(int n) { if (n >= 0 && n < 128) w[n >> 6] |= (uint64_t{1} << (n & 63)); }
    void remove(int n) { if (n >= 0 && n < 128) w[n >> 6] &= ~(uint64_t{1} << (n & 63)); }
    void clear() { w[0] = w[1] = 0; }
    bool empty() const { return w[0] == 0 && w[1] == 0; }
    bool operator==(const noteset &) const = default;
    // Calls f(note) for every note in the set, lowest first.
    template <class F> void each(F f) const
    {
        for (int i = 0; i < 2; ++i)
            for (uint64_t b = w[i]; b; b &= b - 1)
                f(i * 64 + std::countr_zero(b));
    }
};

inline bool pcHas(pcset s, int pc) { return pc >= 0 && pc < 16 && ((s >> pc) & 1u); }
inline void pcAdd(pcset &s, int pc) { if (pc >= 1 && pc <= 12) s = static_cast<pcset>(s | (1u << pc)); }
inline bool chanHas(chanset32 s, int ch) { return ch >= 0 && ch < 32 && ((s >> ch) & 1u); }
// The pitch class (1 = D .. 12 = C#) of a MIDI note.
inline int noteClass(int note) { return ((note - 2) % 12 + 12) % 12 + 1; }

// One row of the chord and scale library.
struct llmajorrec {
    Array1<pcset, 12> majorset;   // entry k: entry 1 rotated down k-1 semitones
    std::string majorid;          // name shown after a root letter, ends in a blank
    uint16_t setnum = 0;          // members of entry 1
    bool common = false, grim = false, bay = false;
};

// One parsed chord input.
struct llmusetrec {
    pcset sixset = 0;
    uint16_t variancenum = 0;
    uint16_t txtc = 0, bkgrndc = 0, rejectnum = 0;
    uint16_t sixnum = 0;
    std::string nm;
    bool normalsix = false, leaveoutsix = false, negatesix = false, modsix = false,
         ExtSubsix = false, genkeysix = false, nearexcludesix = false, integratesix = false,
         majoronlysix = false, nodefinesix = false, overridenotessix = false,
         colorovrrdsix = false, sixflat = false, varibool = false;
};

// One page of the main window: 16 chord inputs and their settings.
struct llTchord {
    Array1<std::string, 16> chords;
    Array1<std::string, 16> chnms;
    Array1<pcset, 16> chordsets;
    Array1<Array1<Array1<bool, 6>, 12>, 16> voicemrkd;
    std::string range, restrict, notrestrict;
    int16_t intkey = 0;
    bool diag = false, lett = false, complete = false, limitedA = false, limitedB = false;
    Array1<bool, 16> varianceord;
    Array1<int16_t, 16> variancenumord;
    Array1<int16_t, 16> normalord, leaveoutord, negateord;
    Array1<bool, 16> modord, ExtSubord, genkeyord, nearexcludeord, integrateord, majoronlyord,
        nodefineord, overridenotesord, colorovrrdord;
};

// One note event of a stored loop; lists end in an empty node whose link is null.
struct midiftype;
using midifpointer = midiftype *;
struct midiftype {
    uint16_t midii = 0, midij = 0, midik = 0;
    double xxtmp = 0;
    int16_t midinum = 0;
    int16_t tmpnum = 0;
    int16_t but = 0, but2 = 0;  // the slot the node was copied from (the Assembly's membership)
    int16_t onptgroup = 0;      // on-point capture group: the marked key's number, 0 = none
    int16_t midinote = 0;
    int16_t vol = 0;
    uint8_t midioct = 0;
    uint8_t midichan = 0;
    int32_t miditime = 0;
    midifpointer mmf1coff = nullptr;
    bool pld = false, pld2 = false, pld3 = false, chaned = false, midimoveud = false,
         midion = false, midimove = false, match = false, proll = false;
    midifpointer link = nullptr;
};

// One event of the recording list; the list ends in an empty node as the stored lists do.
struct rectype;
using recpointer = rectype *;
struct rectype {
    uint16_t midii = 0, midij = 0, midik = 0;
    uint8_t midioct = 0, midinote = 0, midichan = 0, midinum = 0, vol = 0;
    int32_t bend = 0;
    uint32_t miditime = 0;
    bool midion = false, match = false;
    recpointer link = nullptr;
};

struct TPointS { int16_t x = 0, y = 0; };

// Key (keyboard) or fret (fretboard) boxes of one pitch class.
struct keyposrec {
    Array1<TPointS, 6> pos;
    Array1<bool, 6> shown;
    Array1<bool, 6> marked;
};

// One row of the generated chord list and of the relation lists.
struct listrowtype {
    pcset rowset = 0;
    int16_t rownum = 0;
    std::string rowname;           // at most 20 characters
    Array1<bool, 16> unionin;
    bool holdsin = false;
    bool insidein = false;
    Array1<int16_t, 16> inrow;
    Array1<std::string, 16> inroot;
    bool named = false;
};

// ---- Stored loops and transport
extern midifpointer mainst, mainc, mainn;
extern int32_t mainloop, acc2loop;
extern Array1<noteset, 16> chanon;
extern bool storeplay, playpause, p2active, p2play, selfilter;
extern int32_t posbar, posbeat, postick;

// ---- Arpeggiator run flags
extern bool arp1run, arp2run, arp3run, arp1altrun, arp2altrun, arp3altrun;

// ---- Chord pages and parsed inputs
extern llTchord curpage;
extern Array1<llTchord, 4> chordpages;
extern int16_t curpagenum;
extern llTchord pageclip;
extern Array1<llmusetrec, 16> inputrecs;
extern int16_t inputnum;
extern pcset inscale, havenotes, nothavenotes, extscale;
extern bool havegiven, nothavegiven;
extern int16_t parseerr, parseindx;
extern int16_t fileroot;

// ---- Library and names
extern Array1<llmajorrec, 128> chordlib;
extern int16_t libnum, libnum2;
extern Array1<std::string, 12> sharpnames, flatnames, degnames, romannames;
extern bool useflats, listflats, letmode, romanon;

// ---- Lists
extern Array1<listrowtype, 200> genlist, nhlist1, nhlist2, nhlist3;
extern int16_t genlistnum, lastlistnum;
extern bool exclast, inclast, numelimon;
extern std::string copytext;

// ---- Keyboard and fretboard
extern pcset graphset, posclip;
// kbfbon and kb1on mirror Player 1's "KB/FB" and "KB1" (one note per channel) boxes.
extern bool graphclick, graphplay, kbfbon, kb1on;
extern Array1<keyposrec *, 12> keypos, keypos2, fretpos;
// Unmarks slots first..last of every pitch class of a position table.
void clearMarks(Array1<keyposrec *, 12> &table, int first = 1, int last = 6);

extern int16_t tmpcnt;

// Puts every global above back to its start value (start-up and test fixtures).
// Frees nothing: lists are owned and freed by the windows that build them.
void resetSharedGlobals();
