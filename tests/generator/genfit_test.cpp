// Fitting the arpeggiators' notes to a pressed list chord, and the hand-off rules.
#include "generator/GenFit.h"
#include "gen_fixture.h"

#include <gtest/gtest.h>

using namespace genfit;

namespace {

// Widens the 16-bit pitches so that a window's notes can be compared with the plain int lists in
// the tables below.
std::vector<int> asInts(const std::vector<int16_t> &v) { return {v.begin(), v.end()}; }

noteset notesOf(std::initializer_list<int> l)
{
    noteset s;
    for (int n : l)
        s.add(n);
    return s;
}

// Sets nothing but the notes. The other fields keep their defaults, and the snap table relies on
// those defaults making a window eligible.
FitWin win(std::vector<int16_t> notes)
{
    FitWin w;
    w.notes = std::move(notes);
    return w;
}

}  // namespace

// Chord tones of C E G near middle C are 55, 60, 64 and 67, and the only D's around the limits are
// 14, 26, 110 and 122. From 115 the next D up is 122, past 120, so the search restarts at 115 and
// lands on 110. From 21 the D below is 14, under 20, so the 26 found upward stands.
TEST(GenFitSnap, OneWindowTable)
{
    struct Case {
        const char *what;
        const char *chord;
        std::vector<int16_t> in;
        // bgn is the index of the first record to trim, counted from 0. en is how many records
        // short of the end the work stops, with 0 acting like 1: for {61, 66}, both reach the 66,
        // while 2 leaves it unchanged.
        int bgn, en;
        // With the rule on, 48 and 76, which are 28 semitones apart, end as 60 and 64. With it off
        // both stay, since each is already a chord tone.
        bool mixAll;
        std::vector<int> out;
    } cases[] = {
        {"a chord tone keeps its pitch", "C E G", {60}, 0, 1, false, {60}},
        {"another chord tone keeps its pitch", "C E G", {64, 79}, 0, 1, false, {64, 79}},
        {"a passing note goes to the nearest chord tone below", "C E G", {61}, 0, 1, false, {60}},
        {"as does one farther up", "C E G", {66}, 0, 1, false, {64}},
        {"a duplicate is pushed up then down to the nearest free tone", "C E G", {60, 60}, 0, 1, false, {60, 64}},
        {"upward search past 120 restores, the downward one starts there", "D", {115}, 0, 1, false, {110}},
        {"downward search below 20 keeps what the upward pass gave", "D", {21}, 0, 1, false, {26}},
        {"the trim leaves records before bgn alone", "C E G", {61, 61, 61}, 2, 1, false, {61, 61, 60}},
        {"en 0 still stops at the last record", "C E G", {61, 66}, 0, 0, false, {60, 64}},
        {"en 2 leaves the last record alone", "C E G", {61, 66}, 0, 2, false, {60, 66}},
        {"pitches 0 or below are skipped", "C E G", {0, 61}, 0, 1, false, {0, 60}},
        {"far notes stay apart without the Mix All rule", "C E G", {48, 76}, 0, 1, false, {48, 76}},
        {"the Mix All rule pulls them within an octave", "C E G", {48, 76}, 0, 1, true, {60, 64}},
        {"a lone note has no neighbour for the rule", "C E G", {61}, 0, 1, true, {60}},
    };
    for (const Case &c : cases) {
        // Fresh work for every case, because the tones already taken are remembered there and
        // would push the next case's notes elsewhere.
        FitWork w;
        FitWin a = win(c.in);
        snap(w, {&a}, chordTones(pcs(c.chord)), c.bgn, c.en, c.mixAll, true);
        EXPECT_EQ(asInts(a.notes), c.out) << c.what;
        // Expected in every row, including those where no pitch changes: the flag tells that the
        // window was handled, not that a note moved.
        EXPECT_TRUE(a.recstoreact) << c.what;
        EXPECT_TRUE(w.listclked) << c.what;
    }
}

TEST(GenFitSnap, SetsOfThePress)
{
    FitWork w;
    FitWin a = win({61});
    // curset starts with the old pitch so that the test can see it move to prevset before curset
    // is rebuilt from the fitted note.
    a.curset = notesOf({61});
    snap(w, {&a}, chordTones(pcs("C E G")), 0, 1, false, true);
    EXPECT_EQ(a.prevset, notesOf({61}));
    EXPECT_EQ(a.curset, notesOf({60}));
    // The snap spreads the fitted note two octaves each way: 60 gives 48 and 36 below, 72 and 84
    // above.
    EXPECT_EQ(a.vcset, notesOf({60, 48, 72, 36, 84}));
    EXPECT_EQ(vcsetFromWork(w.arpsetall), notesOf({60, 48, 72, 36, 84}));

    // A drag entering a row refits but keeps prevset, vcset and listclked as they were.
    FitWork d;
    // The last argument of snap is false here, which makes it a drag instead of a press.
    FitWin b = win({61});
    b.curset = notesOf({61});
    snap(d, {&b}, chordTones(pcs("C E G")), 0, 1, false, false);
    EXPECT_EQ(asInts(b.notes), std::vector<int>{60});
    EXPECT_TRUE(b.prevset.empty());
    EXPECT_TRUE(b.vcset.empty());
    EXPECT_FALSE(d.listclked);

    // Arp3's curset records only 24..103.
    FitWork e;
    FitWin c = win({12});
    c.setLo = 24;
    c.setHi = 103;
    snap(e, {&c}, chordTones(pcs("D")), 0, 1, false, true);
    // The limits 24 and 103 apply to the recorded set, not to the pitch: 12 still moves up to the
    // D at 14, but 14 is too low to enter curset.
    EXPECT_EQ(asInts(c.notes), std::vector<int>{14});
    EXPECT_TRUE(c.curset.empty());
}

TEST(GenFitSnap, WindowEligibility)
{
    // A window must be showing, have listclk on and not be minimised. playstores shuts it out as
    // well, unless recstore is also on, as the last two rows show.
    struct Case {
        bool showing, listclk, minimised, playstores, recstore, fits;
    } cases[] = {
        {true, true, false, false, false, true},
        {false, true, false, false, false, false},
        {true, false, false, false, false, false},
        {true, true, true, false, false, false},
        {true, true, false, true, false, false},
        {true, true, false, true, true, true},
    };
    for (const Case &c : cases) {
        FitWin a = win({61});
        a.showing = c.showing;
        a.listclk = c.listclk;
        a.minimised = c.minimised;
        a.playstores = c.playstores;
        a.recstore = c.recstore;
        FitWork w;
        snap(w, {&a}, chordTones(pcs("C E G")), 0, 1, false, true);
        // Both passes run on the same window, so an ineligible one has to be left alone by each of
        // them.
        fill(w, {&a}, chordTones(pcs("C E G")), true);
        EXPECT_EQ(eligible(a), c.fits);
        // 61 is no tone of C E G, so any fitting changes it. The check asks only whether it
        // changed, because the fill may move the note again after the snap.
        EXPECT_EQ(a.notes[0] != 61, c.fits);
        EXPECT_EQ(w.listclked, c.fits);
    }
}

TEST(GenFitFill, MovesUpByAtMostFour)
{
    // The C's in reach are 60 and 72. 56 is four below 60 and moves; 55 is five below and stays.
    // In {56, 68} the first note takes 60 and with it the octave 72, so 68 stays although 72 is
    // only four above it.
    struct Case {
        const char *what;
        const char *chord;
        std::vector<int16_t> in;
        std::vector<int> out;
    } cases[] = {
        {"four below a free tone moves up", "C", {56}, {60}},
        {"five below stays", "C", {55}, {55}},
        {"fill never moves down", "C", {61}, {61}},
        {"a tone taken goes with its octaves", "C", {56, 68}, {60, 68}},
        {"the first free tone counts", "C E", {59}, {60}},
        {"a tone is handed out once, with its octaves", "E", {60, 60}, {64, 60}},
    };
    for (const Case &c : cases) {
        FitWork w;
        FitWin a = win(c.in);
        fill(w, {&a}, chordTones(pcs(c.chord)), true);
        EXPECT_EQ(asInts(a.notes), c.out) << c.what;
        // vcset has to match the pitches after the move, so it is compared with a set computed
        // from the final notes.
        EXPECT_EQ(a.vcset, vcsetFill(a.notes)) << c.what;
    }
}

TEST(GenFitFill, SharesTonesBetweenWindowsAndStopsWhenCovered)
{
    const noteset C = chordTones(pcs("C E"));
    FitWork w;
    FitWin a1 = win({60}), a3 = win({60}), a2 = win({60});
    // The order of the list decides who picks first. The first window takes 60 with its octaves,
    // so the second must go on to 64, and the third finds both gone and keeps its pitch.
    fill(w, {&a1, &a3, &a2}, C, true);
    EXPECT_EQ(asInts(a1.notes), std::vector<int>{60});
    EXPECT_EQ(asInts(a3.notes), std::vector<int>{64});
    // Tones of other octaves are still free, so "Arp2" gets its turn but finds none near.
    EXPECT_EQ(asInts(a2.notes), std::vector<int>{60});
    // The third window is marked as handled although its note did not move.
    EXPECT_TRUE(a2.recstoreact);
    EXPECT_TRUE(a3.curset.has(64));
    EXPECT_FALSE(a3.curset.has(60));

    // Every chord tone covered by the snap: the fill does nothing at all.
    FitWork s;
    // Setting every bit makes each chord tone look taken before the fill starts.
    s.arpsetall.set();
    FitWin b = win({56});
    fill(s, {&b}, chordTones(pcs("C")), true);
    // With empty work 56 would rise to 60, as in the table above, so an unchanged 56 shows that
    // the fill was skipped.
    EXPECT_EQ(b.notes[0], 56);
    EXPECT_FALSE(b.recstoreact);
    EXPECT_FALSE(s.listclked);
}

// From 119 the next D is 122, above 120, and from 21 the one below is 14, under 20, so both notes
// keep their pitch. In {-1, 0} the 0 would step to 4, which is also under 20.
TEST(GenFitStep, BothDirectionsAndDuplicates)
{
    struct Case {
        const char *what;
        const char *chord;
        std::vector<int16_t> in;
        // Marks the first window, whose duplicates move too: {60, 60} becomes {64, 67} because 64
        // is taken by the time the second note looks. In other windows the second 60 stays.
        bool first;
        // Horizontal drag distance in pixels. The sign gives the direction, and 10 is the smallest
        // distance that steps: 9 does nothing.
        int dx;
        std::vector<int> out;
    } cases[] = {
        {"right steps up to the next chord tone", "C E G", {60}, true, 10, {64}},
        {"left steps down", "C E G", {60}, true, -10, {55}},
        {"less than 10 px moves nothing", "C E G", {60}, true, 9, {60}},
        {"Arp1 moves both of a pair, the second to the next free tone", "C E G", {60, 60}, true, 10, {64, 67}},
        {"other windows move only the first of a pair", "C E G", {60, 60}, false, 10, {64, 60}},
        {"past 120 restores", "D", {119}, true, 10, {119}},
        {"below 20 restores", "D", {21}, true, -10, {21}},
        {"negative pitches are skipped, a result below 20 restores", "C E G", {-1, 0}, true, 10, {-1, 0}},
    };
    for (const Case &c : cases) {
        FitWork w;
        FitWin a = win(c.in);
        a.firstWin = c.first;
        step(w, {&a}, chordTones(pcs(c.chord)), 0, 1, false, c.dx, false);
        EXPECT_EQ(asInts(a.notes), c.out) << c.what;
    }
}

TEST(GenFitStep, MemoryRunsAcrossWindowsAndGates)
{
    const noteset C = chordTones(pcs("C E G"));
    FitWork w;
    FitWin a1 = win({60}), a3 = win({60});
    a1.firstWin = true;
    // Both windows go through one call and share w. A lone 60 with fresh work would step to 64,
    // but the first window has already moved a 60, so the second treats its own as the other half
    // of a pair.
    step(w, {&a1, &a3}, C, 0, 1, false, 10, false);
    EXPECT_EQ(a1.notes[0], 64);
    EXPECT_EQ(a3.notes[0], 60);

    // A window with listclk off steps only while listclked and playOrStrum are both false. With
    // listclk and listclked on, playOrStrum does not hold it back.
    struct Gate {
        bool listclk, listclked, playOrStrum, steps;
    } gates[] = {
        {true, true, false, true},   {false, false, false, true}, {false, true, false, false},
        {false, false, true, false}, {true, true, true, true},
    };
    for (const Gate &g : gates) {
        FitWork s;
        s.listclked = g.listclked;
        FitWin a = win({60});
        a.listclk = g.listclk;
        step(s, {&a}, C, 0, 1, false, 10, g.playOrStrum);
        EXPECT_EQ(a.notes[0] == 64, g.steps);
    }
}

// vcsetFill reaches three octaves down and two up, vcsetWide four each way, both cut off by range
// limits. Those limits differ by direction: 60 does not reach 108 going up, while 120 does reach
// it going down.
TEST(GenFitVcset, EveryRow)
{
    EXPECT_EQ(vcsetFill({60}), notesOf({60, 48, 36, 24, 72, 84}));
    EXPECT_EQ(vcsetFill({100}), notesOf({100, 88, 76, 64}));
    EXPECT_EQ(vcsetFill({12}), notesOf({12, 24, 36}));
    EXPECT_EQ(vcsetWide({60}), notesOf({60, 48, 36, 24, 12, 72, 84, 96}));
    EXPECT_EQ(vcsetWide({10}), notesOf({10, 22, 34, 46, 58}));
    EXPECT_EQ(vcsetWide({120}), notesOf({120, 108, 96, 84, 72}));
    // A workset has room for indexes above 127, which no MIDI note can have, so the conversion
    // must drop 130 and keep 127.
    workset ws;
    ws.set(127);
    ws.set(130);
    EXPECT_EQ(vcsetFromWork(ws), notesOf({127}));
}

// A partner runs only with a count of at least 2; a count of 1 gives no flag. The flag need not
// belong to the window whose count is tested: for item 1, s3 with n3 = 2 gives RUN1. For item 3,
// n3 has no say, not even at 9.
TEST(GenFitHandOff, SwitchingPartners)
{
    struct Case {
        int item;
        bool s1, s2, s3;
        int n1, n2, n3;
        unsigned flags;
    } cases[] = {
        {1, true, false, false, 2, 0, 0, RUN1}, {1, true, false, false, 1, 0, 0, 0},
        {1, false, true, true, 0, 0, 2, RUN1},  {1, false, true, false, 0, 0, 2, 0},
        {2, true, false, false, 2, 0, 0, RUN1}, {2, false, true, true, 0, 0, 3, RUN3},
        {2, true, true, true, 2, 0, 2, RUN1 | RUN3},
        {3, false, true, false, 2, 0, 0, RUN1}, {3, true, false, false, 2, 0, 0, 0},
        {3, false, true, true, 0, 2, 0, RUN2},  {3, false, true, true, 2, 2, 0, RUN1 | RUN2},
        {3, false, true, true, 1, 1, 9, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listPartners(c.item, c.s1, c.s2, c.s3, c.n1, c.n2, c.n3), c.flags)
            << c.item << c.s1 << c.s2 << c.s3 << c.n1 << c.n2 << c.n3;
    // Item 1 gives nothing whatever the count. Item 2 depends on the first bool and item 3 on the
    // second, and either needs a count of at least 2 to give RUN1.
    EXPECT_EQ(labelPartners(1, true, true, 5), 0u);
    EXPECT_EQ(labelPartners(2, true, false, 2), RUN1);
    EXPECT_EQ(labelPartners(2, false, true, 2), 0u);
    EXPECT_EQ(labelPartners(3, false, true, 2), RUN1);
    EXPECT_EQ(labelPartners(3, true, true, 1), 0u);
}

TEST(GenFitHandOff, StoredVoicingWalk)
{
    // Table note = 12 * pos + pc, so the order and the offset show.
    auto table = [](int pc, int pos) { return 12 * pos + pc; };
    // Marks are indexed by class, then by octave entry or string.
    VoiceMarks m{};
    m[1][3] = true;   // 37
    m[1][5] = true;   // 61
    m[2][6] = true;   // 74
    m[12][1] = true;  // string 1: not a keyboard entry
    VoicingLoad kb = voicingLoad(m, false, table, 0);
    ASSERT_EQ(kb.notes.size(), 3u);
    EXPECT_EQ(kb.notes[0].note, 37);
    EXPECT_EQ(kb.notes[1].note, 61);
    EXPECT_EQ(kb.notes[2].note, 74);
    EXPECT_EQ(kb.notes[2].pc, 2);
    EXPECT_EQ(kb.notes[2].pos, 6);
    // Class n sits on bit n, so bit 0 is unused. Class 12 is absent because its only mark is on
    // string 1, which the keyboard does not read.
    EXPECT_EQ(kb.setloaded, pcset((1 << 1) | (1 << 2)));
    // On the fretboard string 1 counts too; its note 24 is below 26, so only its class enters.
    VoicingLoad fb = voicingLoad(m, true, table, 0);
    EXPECT_EQ(fb.notes.size(), 3u);
    EXPECT_TRUE(pcHas(fb.setloaded, 12));

    // Every mark outside 26..98: found, classes loaded, no note.
    VoicingLoad high = voicingLoad(m, false, table, 30);  // 67, 91, 104
    EXPECT_EQ(high.notes.size(), 2u);
    VoicingLoad out = voicingLoad(m, false, table, 70);
    // found tells that marks exist, even if no note survives. With offset 70 the three notes
    // become 107, 131 and 144, all above 98.
    EXPECT_TRUE(out.found);
    EXPECT_TRUE(out.notes.empty());
    // The loaded classes come from the marks themselves, so shifting the notes by 70, which is not
    // a whole number of octaves, leaves them unchanged.
    EXPECT_EQ(out.setloaded, kb.setloaded);

    // At most 12 notes; the rest still enter setloaded.
    VoiceMarks all{};
    for (int i = 1; i <= 12; ++i)
        for (int j = 3; j <= 6; ++j)
            all[i][j] = true;
    // This table yields 41 to 52, well inside 26..98, so of the 48 marks only the limit of 12
    // notes can drop any.
    VoicingLoad many = voicingLoad(all, false, [](int pc, int) { return 40 + pc; }, 0);
    EXPECT_EQ(many.notes.size(), 12u);
    EXPECT_EQ(many.setloaded, ALLCLASSES);

    VoiceMarks none{};
    EXPECT_FALSE(voicingLoad(none, false, table, 0).found);
}

// ------------------------------------------------------------------ trigger patterns

namespace {
// Octave entry 6 the lowest: class pc at entry k sits on 20 + pc + 12 * (6 - k).
int tbase(int pc, int k) { return 20 + pc + 12 * (6 - k); }
pcset classesOf(std::initializer_list<int> l)
{
    pcset s = 0;
    for (int pc : l)
        pcAdd(s, pc);
    return s;
}
}  // namespace

// A class without a note keeps 30 in onpt, so 30 doubles as the mark for nothing found. In the
// last rows, class 1 at entry 6 sits on 21 and reaches 9 one octave down; class 2 reaches 10 from
// 22 in the same way.
TEST(TrigPattern, EachClassTakesTheFirstAllowedNoteAroundItsOctaveEntries)
{
    struct Case {
        const char *what;
        int pc;
        std::vector<int> allowed;
        bool even;
        int expect;      // onpt of the class
        // True only when the note found is above 30. A 9 or 10 is still written to onpt, but the
        // class does not count as placed.
        bool placed;
    };
    // Class 1 at entry 3 is note 57: candidates 57+o, 69, 45, 81, 33, 93, 21.
    const std::vector<Case> cases = {
        {"the entry itself on an odd step", 1, {57, 69}, false, 57, true},
        {"an octave up on an even step", 1, {57, 69}, true, 69, true},
        {"up before down", 1, {45, 69}, false, 69, true},
        {"down before two up", 1, {45, 81}, false, 45, true},
        {"three octaves down last", 1, {21, 93}, false, 93, true},
        {"nothing allowed near it", 1, {58, 70}, false, 30, false},
        {"a lower entry reaches further down", 1, {9}, false, 9, false},
        {"a note of 30 or below does not place it", 2, {10}, true, 10, false},
    };
    for (const Case &c : cases) {
        noteset allowed;
        for (int n : c.allowed)
            allowed.add(n);
        const TrigPlace p = placeTrig(classesOf({c.pc}), allowed, tbase, c.even);
        EXPECT_EQ(p.onpt[c.pc], c.expect) << c.what;
        EXPECT_EQ(pcHas(p.placed, c.pc), c.placed) << c.what;
        // notes must agree with placed: a low pitch kept in onpt, or the 30 of an empty class,
        // must not appear among the notes.
        EXPECT_EQ(p.notes.has(c.expect), c.placed) << c.what;
        for (int pc = 1; pc <= 12; ++pc) {
            if (pc != c.pc) {
                EXPECT_EQ(p.onpt[pc], 30) << c.what << " class " << pc;
            }
        }
    }
    const TrigPlace none = placeTrig(0, notesOf({57}), tbase, false);
    for (int pc = 1; pc <= 12; ++pc)
        EXPECT_EQ(none.onpt[pc], 30);
    EXPECT_TRUE(none.notes.empty());
}

TEST(TrigPattern, ChannelsTakeThePlacedNotesInClassOrder)
{
    // Classes 1 and 9 on 57 and 65; class 5 finds nothing.
    const TrigPlace p = placeTrig(classesOf({1, 5, 9}), notesOf({57, 65}), tbase, false);
    // The channel checks below rest on this placement, so the test stops here if it differs. Entry
    // 3 gives 57 for class 1 and 65 for class 9, while class 5 would need 61 or one of its
    // octaves.
    ASSERT_EQ(p.onpt[1], 57);
    ASSERT_EQ(p.onpt[9], 65);
    ASSERT_EQ(p.onpt[5], 30);
    // Bit n stands for channel n, so channels 2, 3 and 5 are in use: one more than there are
    // placed notes.
    const chanset32 chans = (1u << 2) | (1u << 3) | (1u << 5);
    noteset left;
    // A leftover from earlier use, to prove that trigChannels replaces the set instead of adding
    // to it.
    left.add(99);
    const Array1<uint8_t, 16> ch = trigChannels(p, chans, &left);
    EXPECT_TRUE(left.empty()) << "both placed notes taken";
    EXPECT_EQ(ch[2], 57);
    EXPECT_EQ(ch[3], 65);
    EXPECT_EQ(ch[5], 30) << "no placed note left";
    EXPECT_EQ(ch[1], 30) << "not a channel in use";
    // Channels holding 30 add no note, and the backup 40 stays out as long as at least one real
    // note exists.
    EXPECT_EQ(trigNotes(ch, notesOf({40})), notesOf({57, 65}));
    trigChannels(p, 1u << 2, &left);
    EXPECT_EQ(left, notesOf({65})) << "one channel: the second note stays";

    // Nothing placed: the pattern falls back on its backup.
    const TrigPlace empty = placeTrig(classesOf({5}), notesOf({57}), tbase, false);
    EXPECT_EQ(trigNotes(trigChannels(empty, chans), notesOf({40})), notesOf({40}));
    // trigNotes also takes the array by class directly, with the same fallback when every entry is
    // 30.
    EXPECT_EQ(trigNotes(empty.onpt, notesOf({41})), notesOf({41}));
}

// ------------------------------------------------------------------ Scale List input

TEST(ScaleListInput, FirstCharactersWithBlankPairsMadeOnePaddedTo29)
{
    // Blanks are joined pair by pair in a single pass, not squeezed down to one: four blanks
    // become two, and three also become two, one from the pair and one left over. The 30-character
    // text is cut after its 01, and one blank brings it to 29.
    struct Case {
        const char *text;
        std::string expect;
    };
    const std::string b29(29, ' ');
    const std::vector<Case> cases = {
        {"", b29},
        {"C E G", "C E G" + std::string(24, ' ')},
        {"C  E G", "C E G" + std::string(24, ' ')},
        {"C    E", "C  E" + std::string(25, ' ')},
        {"C   E", "C  E" + std::string(25, ' ')},
        // only the first 28 characters count
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01 "},
    };
    for (const Case &c : cases) {
        const std::string r = scaleListInput(c.text);
        EXPECT_EQ(r, c.expect) << '"' << c.text << '"';
        EXPECT_EQ(r.size(), 29u) << '"' << c.text << '"';
    }
}
