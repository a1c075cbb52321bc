// One wheel notch on plain lists: the gates, the rotation against the capture, the velocity,
// pattern and pitch steps, the repeat-count notch and the Selective filter.
#include "keyboard/OnPointWheel.h"

#include "player/ListEdits.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace onpoint;

namespace {

struct Out : WheelSink {
    std::vector<std::string> ev;
    void alloff() override { ev.push_back("alloff"); }
    void zoom(int p) override { ev.push_back("zoom " + std::to_string(p)); }
    void holdclock() override { ev.push_back("hold"); }
    void resumeclock() override { ev.push_back("resume"); }
    void repeatcommand(int w) override { ev.push_back("repeat " + std::to_string(w)); }
    void repdo() override { ev.push_back("repdo"); }
    void noteOff(int n, int ch) override { ev.push_back("off " + std::to_string(n) + "/" + std::to_string(ch)); }
};

class Wheel : public ::testing::Test {
protected:
    OnPointState s;
    WheelVars v;
    WheelIn in;
    Out out;
    noteset orig, origtmp;
    midifpointer list = newlist();
    kbtrig::pattern onpt{}, onptacc{}, onptloop{};
    Array1<uint8_t, 16> chnopt{};

    void SetUp() override
    {
        orig.add(60);
        orig.add(67);
        in.orig = &orig;
        in.origtmp = &origtmp;
        in.mainloop = 384;
        in.plain = in.assembly = in.main = list;
        in.plainchans = in.assemblychans = (1u << 1) | (1u << 2);
        in.arpseqtim = 1;
        s.maxcint = 3;
        v.onpt = &onpt;
        v.onptacc = &onptacc;
        v.onptloop = &onptloop;
        v.chnopt = &chnopt;
    }
    void TearDown() override { freelist(list); }
    midifpointer add(int note, int time, bool on = true, int chan = 1)
    {
        midiftype n{};
        n.midinum = n.tmpnum = static_cast<int16_t>(note);
        n.miditime = time;
        n.midion = on;
        n.midichan = static_cast<uint8_t>(chan);
        n.midimoveud = true;
        n.vol = 64;
        return appendnode(list, n);
    }
    // One notch, a tick after the last.
    WheelEdit notch(bool up = true)
    {
        in.up = up;
        ++in.arpseqtim;
        return wheel(s, v, in, out);
    }
};

TEST_F(Wheel, GatesShiftZoomAndOneEditPerTick)
{
    in.velo = true;
    midifpointer a = add(60, 0);
    in.shift = true;
    EXPECT_EQ(notch(), WheelEdit::none);  // zooms, edits nothing although "Velo" is checked
    EXPECT_EQ(wheel(s, v, in, out), WheelEdit::none);  // same tick: no second zoom
    EXPECT_EQ(out.ev, (std::vector<std::string>{"zoom 105"}));
    EXPECT_EQ(a->vol, 64);
    in.shift = false;
    EXPECT_EQ(notch(), WheelEdit::velocity);
    EXPECT_EQ(wheel(s, v, in, out), WheelEdit::none);  // same tick
    EXPECT_EQ(a->vol, 69);
    struct Gate {
        const char *what;
        std::function<void()> set;
    } gates[] = {
        {"spin", [&] { in.spinused = true; }},
        {"one note captured", [&] { s.maxcint = 0; }},
        {"no chord tones", [&] { orig = noteset{}; }},
    };
    for (const Gate &g : gates) {
        WheelIn keepin = in;
        const noteset keeporig = orig;
        const int16_t keepmax = s.maxcint;
        g.set();
        EXPECT_EQ(notch(), WheelEdit::none) << g.what;
        EXPECT_EQ(a->vol, 69) << g.what;
        in = keepin;
        orig = keeporig;
        s.maxcint = keepmax;
    }
    // The clock is held around the edit and runs again after it.
    out.ev.clear();
    notch();
    EXPECT_EQ(out.ev, (std::vector<std::string>{"hold", "resume"}));
}

TEST_F(Wheel, RotationCounterWrapsAndTheWalkReadsFromIt)
{
    in.mvvc = true;
    s.cintar = {40, 60, 67, 36};
    midifpointer n[4];
    for (int k = 0; k < 4; ++k)
        n[k] = add(60, 10 * k);
    s.cint = 3;
    notch(true);
    EXPECT_EQ(s.cint, 0);
    // 40 is no chord tone and none lies in 30..39 below it: the capture and the note keep 40.
    EXPECT_EQ(n[0]->midinum, 40);
    EXPECT_EQ(n[1]->midinum, 60);
    EXPECT_EQ(n[2]->midinum, 67);
    EXPECT_EQ(n[3]->midinum, 36);
    EXPECT_EQ(s.cintar[0], 40);
    notch(false);
    notch(false);
    EXPECT_EQ(s.cint, 2);  // 0 - 1 wraps to maxcint, then 2
    // Down raises a captured non-chord tone to the next chord tone and keeps it in the capture.
    s.cintar[2] = 50;
    s.cint = 3;
    notch(false);  // cint 2: the first node reads position 2
    EXPECT_EQ(s.cintar[2], 60);
    EXPECT_EQ(n[0]->midinum, 60);
}

TEST_F(Wheel, VelocityStepsTheTriggersFirstAndKeepsNotesInBounds)
{
    in.velo = true;
    in.trig = true;
    midifpointer a = add(60, 0);
    v.usevol = true;
    notch();
    EXPECT_EQ(v.volvartrig, 85);
    EXPECT_FALSE(v.usevol);
    EXPECT_EQ(a->vol, 64);
    in.holdonptchan = true;  // a held trigger leaves the notes to the wheel
    a->vol = 121;
    notch();
    EXPECT_EQ(a->vol, 126);
    notch();
    EXPECT_EQ(a->vol, 126);
    a->vol = 7;
    notch(false);
    EXPECT_EQ(a->vol, 2);
    notch(false);
    EXPECT_EQ(a->vol, 2);
    EXPECT_EQ(v.volvartrig, 85);
}

TEST_F(Wheel, OnTheKeysOnlyThePointersNotesAreEdited)
{
    in.velo = true;
    midifpointer a = add(60, 0), b = add(62, 0);
    in.mbelow = false;
    s.lastnnum = 50;
    in.moct = 10;
    notch();
    EXPECT_EQ(a->vol, 69);
    EXPECT_EQ(b->vol, 64);
    in.mbelow = true;
    notch();
    EXPECT_EQ(b->vol, 69);
}

TEST_F(Wheel, PatternStepToTheNextChordToneWithinItsFloorAndCeiling)
{
    in.trig = true;
    onpt.fill(30);
    onpt[1] = 50;  // up: 60
    onpt[2] = 70;  // up: no chord tone above, 120
    onpt[3] = 30;  // empty step: stays
    notch(true);
    EXPECT_EQ(onpt[1], 60);
    EXPECT_EQ(onpt[2], 120);
    EXPECT_EQ(onpt[3], 30);
    notch(true);
    EXPECT_EQ(onpt[1], 67);
    EXPECT_EQ(onpt[2], 120);  // never moves again
    onpt[4] = 35;
    notch(false);
    EXPECT_EQ(onpt[4], 30);  // no chord tone below: the empty step
    EXPECT_EQ(onpt[1], 60);
}

TEST_F(Wheel, SelectionRotationStaysInsideTheCapture)
{
    in.select = in.solosel = true;
    s.maxcint = 1;
    s.cintsel = {false, false};
    midifpointer a = add(60, 0), b = add(62, 10), c = add(64, 20);  // c came after the capture
    a->proll = true;
    notch();
    EXPECT_EQ(s.cintsel.size(), 2u);
    // cint 1: a reads position 1, b position 0, c position 1.
    EXPECT_FALSE(a->proll);
    EXPECT_TRUE(b->proll);
    EXPECT_FALSE(c->proll);
    // A capture another box emptied: the rotation does nothing.
    s.cintsel.clear();
    notch();
    EXPECT_TRUE(b->proll);
}

TEST_F(Wheel, RepeatCountNotchRunsTheCommandAndEditsNoNote)
{
    in.mvtm = in.merge = true;
    in.repeatbool = true;
    in.rcnumb = 1;
    midifpointer a = add(60, 0);
    notch(true);
    notch(false);
    EXPECT_EQ(out.ev, (std::vector<std::string>{"hold", "repeat 1", "resume", "hold", "repeat 1", "repdo", "resume"}));
    EXPECT_EQ(a->miditime, 0);
    EXPECT_FALSE(v.shiftrepeat);
}

TEST_F(Wheel, ChannelRotationIgnoresTheChannelSet)
{
    in.mvchn = true;
    s.maxcint = 1;
    s.cintar = {7, 9};
    midifpointer a = add(60, 0, true, 3), off = add(60, 5, false, 3), b = add(62, 10, true, 4);
    notch();  // cint 1: a takes 9, b takes 7
    EXPECT_EQ(a->midichan, 9);
    EXPECT_EQ(off->midichan, 9);  // its note-off follows
    EXPECT_EQ(b->midichan, 7);
}

TEST_F(Wheel, SelectiveRhythmPassesANoteOffOnlyAfterItsNoteOn)
{
    chansets sus, off;
    in.sustar = &sus;
    in.sustaroff = &off;
    in.selective = 3;
    sus[2][10] = true;  // channel 2 plays at 10
    EXPECT_FALSE(selectv(in, false, 1, 14, 60));
    EXPECT_FALSE(selectv(in, true, 1, 12, 60));
    EXPECT_TRUE(selectv(in, true, 1, 10, 60));
    EXPECT_TRUE(selectv(in, false, 1, 10, 60));
    EXPECT_FALSE(selectv(in, true, 2, 10, 60));  // its own channel does not count
    in.selective = 4;
    EXPECT_TRUE(selectv(in, true, 1, 12, 60));
    EXPECT_TRUE(off[1][12]);
    in.mute = true;
    EXPECT_TRUE(selectv(in, false, 1, 300, 60));
}

}  // namespace

namespace {

// The pitch and channel rotations rewrite the whole list at once; their note-offs must pair as
// if each moved note-on had its own follower from the list's head, also where notes swap
// pitches or channels, the same pitch overlaps itself and a note-off wraps past the loop's end.
TEST_F(Wheel, RotationsPairNoteOffsAsOneFollowerPerNote)
{
    struct Node {
        int note, time;
        bool on;
        int chan;
    };
    const std::vector<Node> nodes = {
        {62, 2, false, 1},  // the wrapped end of the 62 at 380
        {60, 0, true, 1},   {62, 0, true, 1},   {60, 4, true, 1},  {60, 6, false, 1},
        {60, 8, false, 1},  {62, 9, false, 1},  {64, 10, true, 2}, {60, 12, true, 2},
        {64, 14, false, 2}, {60, 15, false, 2}, {62, 380, true, 1},
    };
    for (const bool chans : {false, true}) {
        freelist(list);
        list = newlist();
        in.plain = in.assembly = in.main = list;
        for (const Node &n : nodes)
            add(n.note, n.time, n.on, n.chan);
        in.mvvc = !chans;
        in.mvchn = chans;
        s.cint = 0;
        s.maxcint = 5;
        s.cintar = chans ? std::vector<uint8_t>{2, 1, 1, 2, 1, 2} : std::vector<uint8_t>{62, 60, 64, 60, 62, 60};
        for (int n : {60, 62, 64})
            orig.add(n);
        midifpointer ref = newlist();
        for (midifpointer p = list; p->link; p = p->link)
            appendnode(ref, *p);
        out.ev.clear();
        notch();
        // The reference: each note-on of the list (every one is counted and edited, also those
        // keeping their value), in list order, followed from the head.
        std::vector<std::string> refoffs = {"alloff"};
        const edits::NoteOff off = [&](int n, int c) {
            refoffs.push_back("off " + std::to_string(n) + "/" + std::to_string(c));
        };
        for (midifpointer p = list, r = ref; p->link; p = p->link, r = r->link) {
            if (!r->midion)
                continue;
            if (chans) {
                edits::findoffch(ref, r->midinum, r->midichan, p->midichan, r->miditime, in.mainloop, off);
                r->midichan = p->midichan;
            } else {
                edits::findoff(ref, r->midinum, p->midinum, r->midichan, r->miditime, in.mainloop, off);
                r->midinum = p->midinum;
            }
        }
        int moved = 0;
        size_t k = 0;
        for (midifpointer p = list, r = ref; p->link; p = p->link, r = r->link, ++k) {
            EXPECT_EQ(p->midinum, r->midinum) << chans << " at " << p->miditime;
            EXPECT_EQ(p->midichan, r->midichan) << chans << " at " << p->miditime;
            moved += p->midinum != nodes[k].note || p->midichan != nodes[k].chan;
        }
        EXPECT_GE(moved, 4) << chans;  // swaps and followed note-offs among them
        std::vector<std::string> got;
        for (const std::string &e : out.ev)
            if (e != "hold" && e != "resume")
                got.push_back(e);
        EXPECT_EQ(got, refoffs) << chans;
        freelist(ref);
    }
}

}  // namespace
