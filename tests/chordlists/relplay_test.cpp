// Playing a relation list without windows: the arpeggiators' follow and fill of a pressed row and
// their spread, the loaded set of the running arpeggiators, the trigger refit of a
// re-harmonising press, and the steps a sideways drag gives to patterns and stored notes.
#include "chordlists/RelPlay.h"
#include "node_list.h"
#include "rel_fixture.h"

#include <memory>

using namespace relplay;

namespace {

std::vector<int> asInts(const std::vector<int16_t> &v) { return {v.begin(), v.end()}; }

std::vector<int> members(const noteset &s)
{
    std::vector<int> v;
    for (int n = 0; n < 128; ++n)
        if (s.has(n))
            v.push_back(n);
    return v;
}

genfit::FitWin win(std::vector<int16_t> notes)
{
    genfit::FitWin w;
    w.notes = std::move(notes);
    return w;
}

}  // namespace

// ---------------------------------------------------------------- follow and fill

// Chord C E; Arp1 holds 60, Arp3 holds 96. The press moves Arp1's 60 onto the uncovered E 64;
// the Extensions window also takes 64's +-36 (100) off the uncovered tones, so Arp3's 96 stays,
// where in the Variance window it fills 100.
TEST(RelPlayFollow, FillTakesTheFarOctavesOnlyWhereTheWindowSaysSo)
{
    struct Case {
        RelKind kind;
        int arp3;
    } cases[] = {{RelKind::Variance, 100}, {RelKind::Var2, 100}, {RelKind::Extensions, 96}};
    for (const Case &c : cases) {
        genfit::FitWork w;
        genfit::FitWin a1 = win({60}), a3 = win({96}), a2 = win({}), alt1 = win({}), alt3 = win({}), alt2 = win({});
        a1.firstWin = true;
        follow(w, {&a1, &a3, &a2, &alt1, &alt3, &alt2}, genfit::chordTones(pcs("C E")), 0, 1, false, c.kind, true);
        EXPECT_EQ(asInts(a1.notes), std::vector<int>{64});
        EXPECT_EQ(asInts(a3.notes), std::vector<int>{c.arp3}) << int(c.kind);
        EXPECT_TRUE(w.listclked);
        // Only Arp1's expand set is rebuilt by the fill, with its +36 copy (64 < 70).
        EXPECT_EQ(members(a1.vcset), (std::vector<int>{28, 40, 52, 64, 76, 88, 100}));
        EXPECT_TRUE(a3.vcset.has(96)) << "Arp3 keeps the follow's set";
        EXPECT_FALSE(a3.vcset.has(c.arp3 == 100 ? 100 : 1));
        EXPECT_EQ(a1.prevset.empty(), true);
    }
}

TEST(RelPlayFollow, ADragRowChangeLeavesListClickedVcsetAndPrevsetAlone)
{
    for (RelKind k : {RelKind::Variance, RelKind::Extensions}) {
        genfit::FitWork w;
        genfit::FitWin a1 = win({60}), a3 = win({96});
        a1.firstWin = true;
        a1.curset.add(61);
        a1.vcset.add(5);
        follow(w, {&a1, &a3}, genfit::chordTones(pcs("C E")), 0, 1, false, k, false);
        EXPECT_FALSE(w.listclked);
        EXPECT_EQ(asInts(a1.notes), std::vector<int>{64});
        // The drag's fill takes off 12 and 24 only: 96 fills 100 in both windows.
        EXPECT_EQ(asInts(a3.notes), std::vector<int>{100});
        EXPECT_EQ(members(a1.vcset), std::vector<int>{5});
        EXPECT_TRUE(a1.prevset.empty());
        EXPECT_TRUE(a1.recstoreact);
    }
}

TEST(RelPlayFollow, AWindowThatDoesNotTakeListChordsKeepsItsNotes)
{
    genfit::FitWin off = win({61}), minimised = win({61}), stores = win({61});
    off.listclk = false;
    minimised.minimised = true;
    stores.playstores = true;
    genfit::FitWork w;
    follow(w, {&off, &minimised, &stores}, genfit::chordTones(pcs("C E G")), 0, 1, false, RelKind::Variance, true);
    for (auto *f : {&off, &minimised, &stores})
        EXPECT_EQ(asInts(f->notes), std::vector<int>{61});
    EXPECT_FALSE(w.listclked);
}

TEST(RelPlaySpread, OctaveCopiesOfTheReleaseAndTheHandOff)
{
    EXPECT_EQ(members(voiceSpread({40, 90})),
              (std::vector<int>{4, 16, 28, 40, 42, 52, 54, 64, 66, 76, 78, 88, 90, 102}));
    EXPECT_EQ(members(voiceSpread({60})), (std::vector<int>{12, 24, 36, 48, 60, 72, 84, 96}));
    EXPECT_TRUE(voiceSpread({}).empty());
    EXPECT_EQ(members(voiceSpread({125})), (std::vector<int>{77, 89, 101, 113, 125}));
}

TEST(RelPlayLoaded, LoadedSetOfTheRunningArpeggiators)
{
    const pcset a = pcs("C"), b = pcs("E"), c = pcs("G");
    struct Case {
        const char *what;
        RunningArps r;
        pcset want;
    } cases[] = {
        {"nothing runs", {false, false, false, false, false, false, a, b, c}, 0},
        {"Arp1 and Arp3 run", {true, false, true, false, false, false, a, b, c}, pcset(a | c)},
        {"switching adds all three", {false, false, false, true, false, false, a, b, c}, pcset(a | b | c)},
        {"switching Arp1->Arp2 leaves Arp3 out", {false, false, false, true, true, false, a, b, c}, pcset(a | b)},
        {"Arp1UArp2 too", {false, false, false, true, false, true, a, b, c}, pcset(a | b)},
        {"a running Arp3 counts anyway", {false, false, true, true, true, false, a, b, c}, pcset(a | b | c)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(loadedSet(k.r), k.want) << k.what;
}

// ---------------------------------------------------------------- trigger refit

namespace {
// Voicing table stand-in: pitch class pc in slot k is note 12 * k + pc + 1 (slot 4 of D is 63).
int base(int pc, int k) { return 12 * k + pc + 1; }
}  // namespace

TEST(RelPlayTrig, AccPartPlacesEachClassAndSharesThemOverTheChannels)
{
    TrigRefit t;
    t.accOn = t.qtrigaccf = t.trigchange = true;
    t.globrepset = pcs("D F#");  // pc 1 and 5
    // D: slot 3 gives 38; odd tick tries 38 first, then 50, 26 ...; F#: slot 3 42, 54, 30.
    t.trigtmp22.add(50);
    t.trigtmp22.add(54);
    t.chans2used = (1u << 2) | (1u << 3) | (1u << 5);
    t.qtrigacc.add(99);
    t.chnopt[7] = 77;
    t.evenTick = false;
    trigrefit(t, base);
    EXPECT_EQ(t.onpt[1], 50);
    EXPECT_EQ(t.onpt[5], 54);
    EXPECT_EQ(t.onpt[2], 30);
    EXPECT_EQ(t.chnopt[2], 50);
    EXPECT_EQ(t.chnopt[3], 54);
    EXPECT_EQ(t.chnopt[5], 30) << "no note left for the third channel";
    EXPECT_EQ(t.chnopt[7], 30) << "every channel starts empty";
    EXPECT_EQ(members(t.qtrigacc2), (std::vector<int>{50, 54}));
    EXPECT_TRUE(t.midnumset.empty());
    // An even tick tries each voicing note an octave higher first.
    for (bool even : {false, true}) {
        TrigRefit e;
        e.accOn = e.qtrigaccf = e.trigchange = true;
        e.globrepset = pcs("D");
        e.trigtmp22.add(38);
        e.trigtmp22.add(50);
        e.evenTick = even;
        trigrefit(e, base);
        EXPECT_EQ(e.onpt[1], even ? 50 : 38);
    }
}

TEST(RelPlayTrig, TrigPartAndTheRulesThatHoldItBack)
{
    TrigRefit t;
    t.trigOn = t.trigaccf = t.trigchange = true;
    t.globrepset = pcs("D");
    t.trigtmp2.add(38);
    t.trigacc.add(70);
    trigrefit(t, base);
    EXPECT_EQ(t.onpt[1], 38);
    EXPECT_EQ(members(t.trigacc2), std::vector<int>{38});
    // An empty chord set leaves the Trig part out.
    TrigRefit none = t;
    none.globrepset = 0;
    none.onpt[1] = 44;
    trigrefit(none, base);
    EXPECT_EQ(none.onpt[1], 44);
    // "Drag Only" holds both parts; so does a held pattern.
    for (auto hold : {&TrigRefit::dragonly, &TrigRefit::holdonptchan}) {
        TrigRefit h = t;
        h.onpt[1] = 44;
        h.*hold = true;
        trigrefit(h, base);
        EXPECT_EQ(h.onpt[1], 44);
    }
    // With no allowed Acc note the Acc part is out, and an empty chord gives the backup.
    TrigRefit acc;
    acc.accOn = acc.qtrigaccf = acc.trigchange = true;
    acc.trigtmp22.add(90);
    acc.qtrigacc.add(66);
    trigrefit(acc, base);
    EXPECT_EQ(acc.onpt[1], 30);
    EXPECT_EQ(members(acc.qtrigacc2), std::vector<int>{66});
}

// ---------------------------------------------------------------- drag steps

TEST(RelPlayDrag, DirectionAndSearch)
{
    EXPECT_EQ(stepDir(110, 100), 1);
    EXPECT_EQ(stepDir(109, 100), 0);
    EXPECT_EQ(stepDir(91, 100), 0);
    EXPECT_EQ(stepDir(90, 100), -1);
    const noteset C = genfit::chordTones(pcs("C E G"));
    EXPECT_EQ(searchTone(60, 1, C, 20, 120), 64);
    EXPECT_EQ(searchTone(60, -1, C, 20, 120), 55);
    EXPECT_EQ(searchTone(60, 0, C, 20, 120), 60) << "no direction moves nothing";
    EXPECT_EQ(searchTone(119, 1, C, 20, 120), 120);
    EXPECT_EQ(searchTone(120, 1, C, 20, 120), 121) << "out of range: the caller decides";
}

TEST(RelPlayDrag, KeyboardPatternsStepAndStayMidiNotes)
{
    const noteset C = genfit::chordTones(pcs("C E G"));
    Array1<uint8_t, 12> p{};
    p[1] = 25;   // below 30: one semitone whatever the chord
    p[2] = 60;   // C -> E
    p[3] = 20;   // not above 20: stays
    p[4] = 118;  // up to C 120
    p[5] = 126;  // above 120: one semitone
    p[6] = 127;  // never past 127
    patternStep(p, 1, C);
    EXPECT_EQ(p[1], 26);
    EXPECT_EQ(p[2], 64);
    EXPECT_EQ(p[3], 20);
    EXPECT_EQ(p[4], 120);
    EXPECT_EQ(p[5], 127);
    EXPECT_EQ(p[6], 127);
    Array1<uint8_t, 12> q = p;
    patternStep(q, 0, C);
    EXPECT_EQ(q, p) << "a step without direction moves nothing";
    Array1<uint8_t, 12> d{};
    d[1] = 25;
    d[2] = 64;
    d[3] = 118;
    patternStep(d, -1, noteset{});
    EXPECT_EQ(d[1], 24);
    EXPECT_EQ(d[2], 29) << "with no chord tones the entry runs out of 30..120";
    patternStep(d, 1, noteset{});
    EXPECT_EQ(d[3], 121) << "run out upward too, and not put back";
    Array1<uint8_t, 16> chn{};
    Array1<uint8_t, 12> acc{};
    for (int i = 1; i <= 12; ++i)
        acc[i] = uint8_t(40 + i);
    accToChannels(acc, chn);
    EXPECT_EQ(chn[12], 52);
    EXPECT_EQ(chn[13], 41);
    EXPECT_EQ(chn[16], 44);
}

TEST(RelPlayDrag, FretboardPatternAndNoteListArePutBackOutsideTheRange)
{
    const noteset C = genfit::chordTones(pcs("C"));
    Array1<uint8_t, 12> f{};
    f[1] = 30;  // not above 30
    f[2] = 50;  // -> 60
    f[3] = 110; // 120 is C -> 120
    f[4] = 121 - 1;  // 120 up: nothing inside 20..120 -> back
    fretPatternStep(f, 1, C);
    EXPECT_EQ(f[1], 30);
    EXPECT_EQ(f[2], 60);
    EXPECT_EQ(f[3], 120);
    EXPECT_EQ(f[4], 120);
    NodeList l;
    l.add(50, 1, 0);
    l.add(121, 1, 0);
    noteListStep(l.head(), -1, C);
    EXPECT_EQ(l.notes(), (std::vector<int>{48, 120}));
}

TEST(RelPlayDrag, EditWindowOfTheStep)
{
    int32_t from = 7, to = 9;
    dragWindow(false, 2, 3, 48, 500, from, to);
    EXPECT_EQ(std::pair(from, to), std::pair(7, 9)) << "a chosen section keeps the window";
    dragWindow(false, 0, 3, 48, 500, from, to);
    EXPECT_EQ(std::pair(from, to), std::pair(0, 500));
    dragWindow(true, 2, 3, 48, 500, from, to);
    EXPECT_EQ(std::pair(from, to), std::pair(48, 96));
    dragWindow(true, 0, 3, 48, 500, from, to);
    EXPECT_EQ(std::pair(from, to), std::pair(96, 144)) << "the section playing";
}

TEST(RelPlayDrag, StoredNotesStepToTheNextChordTone)
{
    const noteset C = genfit::chordTones(pcs("E G"));
    NodeList l;
    l.add(60, 1, 10);                       // -> E 64
    l.add(60, 1, 20, false);                // its note-off alike
    l.add(62, 10, 10);                      // channel 10: never
    l.add(62, 1, 10, true, false);          // no move flag: never
    l.add(62, 1, 300);                      // outside the window
    l.add(62, 2, 10);                       // channel not chosen
    l.add(118, 1, 10);                      // nothing up to 120: back
    std::vector<std::pair<int, int>> offs;
    ListStep r;
    r.dir = 1;
    r.chans = (1u << 1) | (1u << 10);
    r.len = 400;
    r.useWindow = true;
    r.from = 0;
    r.to = 200;
    r.noteOff = [&](int n, int c) { offs.emplace_back(n, c); };
    EXPECT_EQ(listStep(l.head(), C, r), 2);
    EXPECT_EQ(l.notes(), (std::vector<int>{64, 64, 62, 62, 62, 62, 118}));
    EXPECT_EQ(l.nodes[0]->midinote, noteClass(64)) << "the class follows the note";
    EXPECT_EQ(offs, (std::vector<std::pair<int, int>>{{60, 1}, {60, 1}, {118, 1}}));
    // Left: down to the next tone below; no direction: nothing.
    r.dir = -1;
    listStep(l.head(), C, r);
    EXPECT_EQ(l.notes()[0], 55);
    r.dir = 0;
    EXPECT_EQ(listStep(l.head(), C, r), 0);
}

TEST(RelPlayDrag, SelectionAndKbLpFilterChooseWhichNotesMove)
{
    const noteset C = genfit::chordTones(pcs("C E G"));
    std::bitset<256> tm;
    tm.set(10);
    struct Case {
        const char *what;
        bool filtered, sel, left;
        std::vector<int> want;
    } cases[] = {
        {"plain left moves all", false, false, true, {64, 64, 64, 64}},
        {"selection, left: the selected", false, true, true, {64, 60, 64, 60}},
        {"selection, right: the others", false, true, false, {60, 64, 60, 64}},
        {"filter, left: note-ons on the time set", true, false, true, {64, 60, 60, 60}},
        {"filter, right: note-ons off it", true, false, false, {60, 64, 60, 60}},
    };
    for (const Case &c : cases) {
        NodeList l;
        l.add(60, 1, 10).proll = true;
        l.add(60, 1, 11);
        l.add(60, 1, 10, false).proll = true;
        l.add(60, 1, 11, false);
            std::vector<int> found;
        ListStep r;
        r.dir = 1;
        r.left = c.left;
        r.filtered = c.filtered;
        r.tmonly = &tm;
        r.selfilter = c.sel;
        r.chans = 1u << 1;
        r.len = 400;
        r.findoff = [&](int16_t from, int16_t to, int, int32_t) { found.push_back(from * 1000 + to); };
        listStep(l.head(), C, r);
        EXPECT_EQ(l.notes(), c.want) << c.what;
        if (c.filtered)
            EXPECT_EQ(found, std::vector<int>{60064}) << c.what << ": the note-off follows through findoff";
        else
            EXPECT_TRUE(found.empty()) << c.what;
    }
}
