#pragma once
// The Mix window without widgets: the colours and styles of its channel rows, the window's
// channel sets and selection, and every edit it makes to a note list (mute and unmute,
// channel moves, time shifts, pitch and velocity steps, resets, delete and undo, the range
// marks, distribution lists, the wheel pitch step and stretch). The window gathers control
// state into the small structs below, calls these, and paints its labels from the model.
#include "midi/layout.h"
#include "shared/Shared.h"

#include <cstdint>
#include <functional>

namespace mix {

enum class Colour : uint8_t { gray, yellow, blue };
enum RowId { mainrow = 0, accrow = 1, acc2row = 2, mirow = 3 };
// Font style bits of a label: what distribution mode and the activity display show.
enum Style : uint8_t { plain = 0, bold = 1, italic = 2, underline = 4 };

struct Row {
    Array1<Colour, 16> colour{};
    Array1<uint8_t, 16> style{};
    // The yellow channels (channel 10 included).
    chanset32 yellow() const;
    chanset32 blue() const;
};

// The window's own state.
struct Model {
    Array1<Row, 4> rows{};  // index RowId + 1
    Row &row(RowId r) { return rows[int(r) + 1]; }
    const Row &row(RowId r) const { return rows[int(r) + 1]; }
    chanset32 mixchns = 0, mixchns2 = 0, mixchns3 = 0;
    bool Vmute = false, Vmute2 = false;
    bool selected = false, selected2 = false, selected3 = false;
    uint8_t oneselected = 0, oneselected2 = 0, oneselected3 = 0;
    bool VcUpDnused = false;
    bool Mousedn = false;
    int16_t lastag = 0, lastop = 0;
    int16_t accs = 0;
    bool vcrt = true;
    chanset32 dset = 0;
    // selects channel c of a row with the right button
    void select(RowId r, int c);
};

inline chanset32 bit(int c) { return c >= 0 && c < 32 ? chanset32{1} << c : 0; }

// The colour of channel c in a row of the channels `used`, of which `on` sound.
inline Colour shown(chanset32 used, chanset32 on, int c)
{
    return !(used & bit(c)) ? Colour::gray : (on & bit(c)) ? Colour::yellow : Colour::blue;
}

// A row's set after the channels a list played are copied into it: a channel the row shows off
// (blue) stays off, one it shows on (yellow) stays on, whatever else played is on. The players
// count channel 10 as played only in one mode, so a plain copy would silence the drums.
inline chanset32 keepswitched(const Row &row, chanset32 played) { return (played & ~row.blue()) | row.yellow(); }
// Lowest channel 1..16 of a set, 0 when none.
int lowest(chanset32 s);

using OffFn = std::function<void(int note, int vel, int chan)>;

// Muted notes of channel ch sound again (midinum 0 takes tmpnum when above 0).
void unmute(midifpointer list, int ch);
// Every note-off node of channel ch with a note above 20 (the blue channel's note-offs).
void channeloffs(midifpointer list, int ch, const std::function<void(const midiftype &)> &off);
// Moves the events of channel src that pass `which` (every one when empty) to dst and returns
// how many moved. The moved notes that may sound end first on src (off with velocity 0, once per
// pitch): their note-offs will go out on dst.
int movechannel(midifpointer list, int src, int dst, const OffFn &off,
                const std::function<bool(const midiftype &)> &which = {});
// One-tick time shift of channel ch within 0..loop (events beyond loop + 1 stay).
void timeshift(midifpointer list, int ch, int32_t loop, bool up);

// The pitch-step scale from a list (every note-on of a channel other than 10; channel 10
// selected: 40..80) or from key notes.
noteset scalefromlist(midifpointer list, int ch);
void addoctaves(noteset &scale, int k);
// Pitch step of channel ch through the scale; off silences the old pitch, pair relinks the
// note-off (old, new, time, chan). vconly: only pitches in vcset move, and moved ones join it.
struct StepOpts {
    bool up = true;
    bool vconly = false;
    noteset *vcset = nullptr;
    bool addvc = false;  // Main row: a moved pitch joins vcset
    const voicetable *table = nullptr;  // the keyboard's voicing table for the pitch class
    OffFn off;
    std::function<void(int oldnum, int newnum, int32_t tim, int chan)> pair;
};
int pitchstep(midifpointer list, int ch, const noteset &scale, const StepOpts &o);
// Velocity step of channel ch: up +4 below 120, down -4 stopping at 1.
int velstep(midifpointer list, int ch, bool up, bool vconly, const noteset *vcset);
// The pitch class (1..12) of the last voicing-table entry equal to n, n - 12 or n + 12.
int classof(const voicetable &t, int n);

// What a reset finds in a list: the channels of the note-ons within the loop and, for each,
// whether its last note-on in list order is muted.
struct Used {
    chanset32 chans = 0;
    chanset32 lastmuted = 0;  // channels whose last note-on is muted
};
// mutedbelow: a note-on counts as muted below this pitch (Main 11, Acc 11). solo: only proll.
Used usedchannels(midifpointer list, int32_t loop, bool soloonly);
// Player 1's allowed pitches and chord classes from the Main list (Player 1 reset rule).
void mainporig(midifpointer list, int32_t loop, bool soloonly, noteset &porig, pcset &repmain);
// Player 2 reset rule: every note-on, its pitch and +-12.
void p2porig(midifpointer list, int32_t loop, noteset &porig);
// The wheel's allowed pitches: every note-on within the loop but channel 10, p, p+-12, p+-24.
noteset wheelporig(midifpointer list, int32_t loop);

// Delete of the blue channels: takes out every node of dset to loop + 2000 (note-ons send a
// note-off); solo (Main, "Solo Select") also takes out unselected note-ons. Undo puts back
// what the last delete took.
void softdelete(midifpointer list, chanset32 dset, int32_t loop, bool solo, const OffFn &off);
int undelete(midifpointer list, chanset32 dset, int32_t loop);

// The range marks: hlm 1 high, 255 low, 0 mid; midex marks both outer bands.
void highlowmid(midifpointer list, int32_t loop, int hlm, int thrd, bool midex);

// Distribution list of five channels: insert ch (returns the pushed-out channel) or remove.
int distinsert(Array1<uint8_t, 5> &list, int ch);
void distremove(Array1<uint8_t, 5> &list, const Array1<uint8_t, 5> &previous, int ch);
chanset32 distset(const Array1<uint8_t, 5> &list);

// Wheel pitch step of every qualifying node: down/up one semitone at a time until the pitch is
// allowed, within 19..121; else back to tmpnum (kept when tmpnum is 0).
struct WheelOpts {
    bool up = false;
    chanset32 chans = 0;
    int32_t from = 0, to = 0;
    bool skiprange = false;  // wheel up with accsel
    bool selonly = false;    // selfilter without "Select Filtered"
};
int wheelstep(midifpointer list, const noteset &allowed, const WheelOpts &o);

// "Strch": stretches or compresses the times of channel ch (not in mixbset), selected nodes only
// when selonly.
int stretchchannel(midifpointer list, int ch, chanset32 mixbset, bool selonly, int sections, bool compress);

// Computer keys of the window. "Store to Button": the store slot of a key (21..36 are the bank
// buttons, given as their tags 18..33), 0 none. "Play": the note of a key (0 none). "Select
// Channel": the channel of a key (0 none).
int storekey(char key);
int playkey(char key);
int selectkey(char key);

}  // namespace mix
