#pragma once
// Moving the notes the arpeggiators hold onto a newly pressed list chord (snap, fill, step),
// the octave sets their Expand walks use, and the small rules of handing list and label
// chords to them. Pure code: the list handlers copy the windows' notes in and out.
#include "shared/Shared.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace genfit {

// Steps v by dir at least once until it lies in `to` or leaves lo..hi; returns where it stopped.
inline int stepInto(int v, int dir, const noteset &to, int lo, int hi)
{
    do
        v += dir;
    while (v >= lo && v <= hi && !to.has(v));
    return v;
}

// Notes 0..135: a fitted pitch plus two octaves still has a place here.
using workset = std::bitset<136>;

// What the fit needs of one arpeggiator window.
struct FitWin {
    std::vector<int16_t> notes;  // pitches of records 0..arparcnt-1
    int setLo = 0, setHi = 127;  // pitches the window's curset records
    bool showing = true, listclk = true, minimised = false, playstores = false, recstore = false;
    bool firstWin = false;       // "Arp1": a step moves its repeated pitches too
    noteset curset, prevset, vcset;
    bool recstoreact = false;
};

// Showing, "List Clk" checked, not minimised, and not playing its stored chords unless storing.
bool eligible(const FitWin &w);

// Work sets that live from a press through its drag.
struct FitWork {
    workset arpsetindx, arpsetall, arpsetdiff;
    bool listclked = false;
};

// Every note 0..127 whose pitch class is in the chord.
noteset chordTones(pcset chord);

// The trimmed record range bgn..cnt-en, kept inside the records there are. Empty: first > last.
struct Range {
    int first, last;
};
Range trimmed(int bgn, int en, int cnt);

// Keeps record i within an octave of its neighbour (record i-1, for the first one record 1).
// A record without a neighbour stays as it is.
void octaveClose(std::vector<int16_t> &notes, int i);

// Snap (press = true on a left press, false when a drag enters another row). Windows in the
// order "Arp1", "Arp3", "Arp2", "Arp1 Alt.", "Arp3 Alt.", "Arp2 Alt."; null entries are skipped.
void snap(FitWork &w, const std::vector<FitWin *> &wins, const noteset &C, int bgn, int en,
          bool mixAll, bool press);
// Fill: chord tones no window covers go to the three main windows ("Arp1", "Arp3", "Arp2").
// What a fill does beyond moving the notes differs between the lists that run it.
struct FillRules {
    bool listclked = false;   // a window that takes part marks the press as taken
    unsigned drop36 = 0;      // bit i: a note moved in window i also takes its +-36 octaves
    unsigned vcsetWins = 0;   // bit i: window i's vcset is rebuilt from its notes by vcsetOf
    noteset (*vcsetOf)(const std::vector<int16_t> &) = nullptr;
};
void fill(FitWork &w, const std::vector<FitWin *> &mainWins, const noteset &C, const FillRules &r);
// The generator list's fill: a press marks the press taken and rebuilds every vcset.
void fill(FitWork &w, const std::vector<FitWin *> &mainWins, const noteset &C, bool press);
// Step of a sideways drag over the same row: dx is the pointer's move since the last step
// point; playOrStrum: "Play" or "Strum" is checked. skipRepeats: after the first note, a window
// other than "Arp1" leaves notes that repeat the first pitch moved; foldFirst: the octave fold
// also keeps record 0 near record 1.
void step(FitWork &w, const std::vector<FitWin *> &wins, const noteset &C, int bgn, int en,
          bool mixAll, int dx, bool playOrStrum, bool skipRepeats = true, bool foldFirst = true);

// vcset rows: the fitted pitches with their neighbours (snap), the fill octaves, and the wider
// octaves of a release and of the alternates' load.
noteset vcsetFromWork(const workset &indx);
noteset vcsetFill(const std::vector<int16_t> &notes);
noteset vcsetWide(const std::vector<int16_t> &notes);
// The fill octaves with n + 36 (below 70) added: the relation lists' fill of "Arp1".
noteset vcsetFill36(const std::vector<int16_t> &notes);

// ---- hand-offs
// Run flags by caption: bit 1 "Arp1", bit 2 "Arp2", bit 3 "Arp3" (or their alternates).
constexpr unsigned RUN1 = 2, RUN2 = 4, RUN3 = 8;
// Switching partners started by the list item of caption number `item` (1..3), judged by the
// note counts the three windows hold before the load (n1, n2, n3 by caption).
unsigned listPartners(int item, bool sw1, bool sw2, bool sw3, int n1, int n2, int n3);
// The same for the label items.
unsigned labelPartners(int item, bool sw1, bool sw2, int n1);

// One note taken from a stored voicing.
struct VoicedNote {
    int note, pc, pos;
};
struct VoicingLoad {
    std::vector<VoicedNote> notes;  // notes 26..98, at most 12
    pcset setloaded = 0;            // every marked class, whatever its note
    bool found = false;             // anything was marked
};
using VoiceMarks = Array1<Array1<bool, 6>, 12>;
// Walks class 1..12 outer, position inner (strings 1..6 on the fretboard, octave entries 3..6
// on the keyboard); table(pc, pos) gives the voicing table's note, oct the view's offset.
template <typename Table>
VoicingLoad voicingLoad(const VoiceMarks &marks, bool guitar, const Table &table, int oct)
{
    VoicingLoad r;
    for (int i = 1; i <= 12; ++i)
        for (int j = guitar ? 1 : 3; j <= 6; ++j) {
            if (!marks[i][j])
                continue;
            r.found = true;
            pcAdd(r.setloaded, i);
            const int note = table(i, j) + oct;
            if (note >= 26 && note <= 98 && r.notes.size() < 12)
                r.notes.push_back({note, i, j});
        }
    return r;
}

// ---- trigger patterns of a re-harmonising press
// Places each class of `classes` on a note the pattern allows: for the voicing table's octave
// entries 3..6 of the class in turn, the first of b+o, b+12, b-12, b+24, b-24, b+36, b-36
// (b the entry's note, o 12 on an even clock step, else 0) found in `allowed`. 30 is an
// empty place; a note above 30 places the class.
struct TrigPlace {
    Array1<uint8_t, 12> onpt;      // the note of each class, 30 = none
    pcset placed = 0;              // the classes placed
    noteset notes;                 // the notes placed
};
TrigPlace placeTrig(pcset classes, const noteset &allowed, const std::function<int(int, int)> &base,
                    bool evenTick);
// The Acc pattern's channels: each channel of `chans` whose note is not among the placed notes
// takes the first placed note (by class) still free. chnopt starts at 30 for every channel.
// `left`, when given, receives the placed notes no channel took.
Array1<uint8_t, 16> trigChannels(const TrigPlace &p, chanset32 chans, noteset *left = nullptr);
// The notes above 30 of a pattern (16..127), or `backup` when there are none.
template <int N>
noteset trigNotes(const Array1<uint8_t, N> &pattern, const noteset &backup)
{
    noteset s;
    for (int i = 1; i <= N; ++i)
        if (pattern[i] > 30 && pattern[i] <= 127)
            s.add(pattern[i]);
    return s.empty() ? backup : s;
}

// ---- label popup
// The Scale List's input for an input's chord text: its first 28 characters with each pair of
// blanks made one, padded with blanks to 29.
std::string scaleListInput(const std::string &chordText);

}  // namespace genfit
