// The Main step's index of the list by step time, against the walk that visits every node: the
// same bytes tick by tick and the same played marks, over several passes of loops edited
// between ticks through the program's own handlers, under the modes that use the index and
// those that walk the whole list. Also: an edit costs one build, and a node moved without the
// edit being counted is still found.
#include "MainModes.h"
#include "SlotFixture.h"
#include "common/KeyPoint.h"

#include "editors/GridModel.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/ListEdits.h"
#include "player/MainIndex.h"
#include "player/PlayerMainReads.h"

#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

// Note pairs over the loop on channels 1..6, some on the same step, and a trigger mark.
std::vector<Ev> loopnotes(unsigned seed, int loop)
{
    std::mt19937 g(seed);
    auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    std::vector<Ev> v;
    for (int i = 0; i < 30; ++i) {
        const int t = pick(0, loop - 1), note = pick(36, 96), chan = pick(1, 6);
        v.push_back({t, note, true, chan, pick(40, 120)});
        v.push_back({std::min(loop, t + pick(1, 5)), note, false, chan, 0});
    }
    v.push_back({loop + 7000, 48, true, 2, 90});
    return v;
}

struct Mode {
    const char *name;
    std::function<void(Tmidiplayer *)> set;
    bool indexed;  // the step uses the index (no mode needs the nodes of other steps)
};

const std::vector<Mode> &modes()
{
    static const std::vector<Mode> m{
        {"plain", [](Tmidiplayer *) {}, true},
        {"stay at", [](Tmidiplayer *p) { p->StayAtLp->setChecked(true); }, true},
        {"step of two", [](Tmidiplayer *p) { p->tadd = 2; }, true},
        {"trigger marks",
         [](Tmidiplayer *p) {
             p->SelectFiltered->setChecked(true);
             p->triggeracc->setChecked(true);
             p->msustain = true;
         },
         true},
        {"chan pulse",
         [](Tmidiplayer *p) {
             p->ChanRepeat->setChecked(true);
             for (int c = 1; c <= 16; ++c)
                 p->repeatvar[c] = 2 + c % 3;
         },
         true},
        // Each pulse note flips the phases of the pulsed channels: pulses begin mid-walk.
        {"chan pulse, phases flipping",
         [](Tmidiplayer *p) {
             p->ChanRepeat->setChecked(true);
             p->srpt2 = true;
             for (int c = 1; c <= 16; ++c)
                 p->repeatvar[c] = 2 + c % 3;
         },
         true},
        // The pulse lets its notes pass without sending them: every note-on of a pulsed channel counts.
        {"chan pulse, Kb Trig Only",
         [](Tmidiplayer *p) {
             p->ChanRepeat->setChecked(true);
             p->trigonly2->setChecked(true);
             for (int c = 1; c <= 16; ++c)
                 p->repeatvar[c] = 2 + c % 3;
         },
         true},
        // Expand walks each played and pulsed note on to the next scale note: pitches move
        // under the pulse.
        {"chan pulse with Expand",
         [](Tmidiplayer *p) {
             p->ChanRepeat->setChecked(true);
             for (int c = 1; c <= 16; ++c)
                 p->repeatvar[c] = 2 + c % 3;
             p->expand->setChecked(true);
             for (int n = 40; n <= 80; n += 3)
                 pianoroll->orig.add(n);
         },
         true},
        {"snap on",
         [](Tmidiplayer *p) {
             p->snaplab->setCaption("Snap On");
             p->loopfromvar = 4;
             p->looptovar = 9;
             p->snapofset = 0;
             p->snapupdnv = 1;
         },
         false},
        {"sub loop",
         [](Tmidiplayer *p) {
             p->numinloop = 8;
             markcols({2, 5});
             pianoroll->SubLoop->setChecked(true);
             pianoroll->lastltmp = 1;
         },
         false},
        {"timed offs", [](Tmidiplayer *p) { p->taddspin->setValue(2); p->timein = true; }, false},
    };
    return m;
}

// A click on a key of the keyboard view with "On Clk" and the store box on: adds the key's
// note to the playing loop, or with "Rmv" takes it out.
void keyclick(bool remove)
{
    PianoGraph->pplayonclick->setChecked(true);
    PianoGraph->Store->setCaption("Add/Rmv");
    PianoGraph->Store->setEnabled(true);
    PianoGraph->Store->setChecked(true);
    PianoGraph->rmving = remove;
    const bool atlp = PianoGraph->patloop->Checked();
    PianoGraph->patloop->setChecked(false);  // at the playing step, not over a range
    const std::optional<TPointS> p = onlyKey(5, 5);
    if (p)
        PianoGraph->pplayonclikocmdown(p->x, p->y);
    else
        ADD_FAILURE() << "no point inside key 5/5 alone";
    PianoGraph->patloop->setChecked(atlp);
    PianoGraph->rmving = false;
    PianoGraph->Store->setChecked(false);
    PianoGraph->pplayonclick->setChecked(false);
}

// An edit through a handler of the program, made between two ticks.
struct Edit {
    int tick;
    const char *name;
    std::function<void(Tmidiplayer *)> make;
};

const std::vector<Edit> &edits()
{
    static const std::vector<Edit> e{
        {17, "time shift", [](Tmidiplayer *p) { p->timesftSpin->setValue(p->timesftSpin->Value() + 1); }},
        {41, "keyboard add", [](Tmidiplayer *) { keyclick(false); }},
        {66, "time reversal", [](Tmidiplayer *p) { p->reversetmClick(nullptr); }},
        {78, "mix time shift",
         [](Tmidiplayer *) {
             voiceinfo->Show();
             voiceinfo->voiceinfookClick(nullptr);
             voiceinfo->labelMouseDown(mix::mainrow, 2, mbRight, 0);
             voiceinfo->TmUpDnChangingEx(true);
             voiceinfo->Hide();
         }},
        {90, "keyboard remove", [](Tmidiplayer *) { keyclick(true); }},
        {113, "slot switch", [](Tmidiplayer *p) { p->playbuts[3]->Click(); }},
        {139, "time shift back", [](Tmidiplayer *p) { p->timesftSpin->setValue(p->timesftSpin->Value() - 1); }},
        {162, "halving", [](Tmidiplayer *p) { p->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0); }},
        {188, "slot switch back", [](Tmidiplayer *p) { p->playbuts[2]->Click(); }},
    };
    return e;
}

class MainIndexTest : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        modes0.save(mp);
    }
    void TearDown() override
    {
        mainwalkfull = false;
        mainindexoff = false;
        leave();
        SlotTest::TearDown();
    }
    // What the modes and edits set that the fixtures' resets do not put back.
    void leave()
    {
        modes0.restore(mp);
        for (TCheckBox *b : {mp->sto, mp->bylp, mp->swing, mp->Stretch, mp->expand, mp->trigonly2})
            b->setChecked(false);
        mp->srpt2 = false;
        mp->repeatoffset.fill(0);
        mp->chanxnum.fill(0);
        pianoroll->orig.clear();
        for (TSpinEdit *spin : {mp->timesftSpin, mp->notesftSpin}) {
            spin->setMinValue(-99);
            spin->setMaxValue(99);
            spin->setValue(0);
        }
        mp->timesftlast = mp->notesftlast = 0;
    }

    struct Run {
        std::vector<std::vector<Bytes>> bytes;  // per tick
        std::vector<std::string> played;        // the Main list's played marks after each tick
        long builds = 0, stales = 0;
        size_t count = 0;
    };

    // `ticks` ticks of slot 2 (slot 3 waiting) under a mode, with the edits at their ticks.
    Run play(const Mode &m, unsigned seed, bool full, int ticks, const std::vector<Edit> &ed)
    {
        leave();
        reset();
        restUi();
        LayoutForm->NoteOn(60, 0, 1);
        putslot(2, loopnotes(seed, 32), 32);
        putslot(3, loopnotes(seed + 100, 40), 40);
        playing(2);
        mp->numinloop = 8;
        PianoGraph->setmain->setChecked(true);
        PianoGraph->pianochan = 2;
        mp->chanset = ALLBUT10;
        m.set(mp);
        mainwalkfull = full;
        const long builds = mainindex.builds(), stales = mainindex.stales();
        Run r;
        for (int i = 0; i < ticks; ++i) {
            for (const Edit &e : ed)
                if (e.tick == i)
                    e.make(mp);
            mem->clearSent();
            tick();
            r.bytes.push_back(sent());
            r.count += r.bytes.back().size();
            std::string marks;
            for (midifpointer n = mainst; n && n->link; n = n->link)
                marks += n->pld ? '1' : '0';
            r.played.push_back(marks);
        }
        r.builds = mainindex.builds() - builds;
        r.stales = mainindex.stales() - stales;
        mainwalkfull = false;
        return r;
    }

    MainModesKept modes0;
};

// The same bytes and played marks, tick by tick, with the index and with the full walk (which
// also clears the played marks over the whole list at each step end), while the loop is edited
// through the program's handlers; every edit was counted (no node was found
// away from its step), and the index was used wherever the mode allows it.
TEST_F(MainIndexTest, SameBytesAsTheFullWalkWhileTheLoopIsEdited)
{
    for (const Mode &m : modes()) {
        for (unsigned seed : {3u, 11u}) {
            SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed));
            const Run full = play(m, seed, true, 220, edits());
            const Run idx = play(m, seed, false, 220, edits());
            ASSERT_EQ(full.bytes.size(), idx.bytes.size());
            for (size_t i = 0; i < full.bytes.size(); ++i) {
                ASSERT_EQ(full.bytes[i], idx.bytes[i]) << "tick " << i + 1;
                ASSERT_EQ(full.played[i], idx.played[i]) << "played marks after tick " << i + 1;
            }
            EXPECT_GT(idx.count, 0u) << "the run sent nothing";
            EXPECT_EQ(idx.stales, 0) << "an edit moved a node without being counted";
            if (m.indexed)
                EXPECT_GE(idx.builds, long(edits().size()) / 2) << "the index was hardly used";
            else
                EXPECT_EQ(idx.builds, 0) << "a mode that needs every node used the index";
        }
    }
}

// The index is built once for a loop that plays unedited, and once again after an edit, not on
// every tick; a list edited on every tick is walked node by node and never built for.
TEST_F(MainIndexTest, BuiltOncePerEdit)
{
    const Mode plain = modes().front();
    struct Case {
        const char *name;
        std::vector<Edit> ed;
        long builds;
    };
    std::vector<Edit> everytick;
    for (int t = 0; t < 60; ++t)
        everytick.push_back({t, "time shift", [t](Tmidiplayer *p) { p->timesftSpin->setValue(t % 2 ? 0 : 1); }});
    const Case cases[] = {
        {"unedited", {}, 1},
        {"one edit", {{30, "time shift", edits()[0].make}}, 2},
        {"two edits", {{20, "time shift", edits()[0].make}, {40, "keyboard add", edits()[1].make}}, 3},
        {"every tick", everytick, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Run full = play(plain, 5, true, 60, c.ed);
        const Run idx = play(plain, 5, false, 60, c.ed);
        EXPECT_EQ(idx.builds, c.builds);
        EXPECT_EQ(full.bytes, idx.bytes);
    }
}

// A node moved to another step without the edit being counted (as a forgotten count would
// leave it): the step of its old time finds it away, walks the whole list and builds again, so
// the note still sounds at its new step, as with the full walk.
TEST_F(MainIndexTest, NodeMovedWithoutCountStillSounds)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full walk" : "index");
        reset();
        LayoutForm->NoteOn(60, 0, 1);
        playMain({{1, 60, 1}, {2, 60, 0}, {5, 62, 1}, {6, 62, 0}}, 12);
        mainwalkfull = full;
        tick(4);  // the index is built by now
        const long stales = mainindex.stales();
        midifpointer moved = mainst->link->link;
        ASSERT_EQ(moved->miditime, 5);
        moved->miditime = 8;  // no count
        moved->link->miditime = 9;
        std::map<int, std::vector<Bytes>> got = tickbytes(28);
        std::vector<Bytes> all;
        for (auto &[t, b] : got)
            all.insert(all.end(), b.begin(), b.end());
        EXPECT_EQ(all, (std::vector<Bytes>{on(1, 62, 90), off(1, 62), on(1, 60, 90), off(1, 60)}));
        if (!full) {
            EXPECT_EQ(mainindex.stales() - stales, 1);
        }
        mainwalkfull = false;
    }
}

// Nodes another walker marked played (the Main Repeat Count's walk marks them as it plays) are
// cleared at the next step end as the clear over the whole list does, so they play again on the
// next pass.
TEST_F(MainIndexTest, MarksOfAnotherWalkerAreCleared)
{
    std::vector<std::vector<Bytes>> got[2];
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full walk" : "index");
        reset();
        LayoutForm->NoteOn(60, 0, 1);
        playMain({{1, 60, 1}, {2, 60, 0}, {3, 62, 1}, {4, 62, 0}, {5, 64, 1}, {6, 64, 0}}, 8);
        mainwalkfull = full;
        tick(6);
        for (midifpointer n = mainst; n && n->link; n = n->link)
            n->pld = true;  // as a Repeat Count pass leaves them
        mp->repeatbool = true;
        tick();
        mp->repeatbool = false;
        got[full] = perTick(40);
        size_t ons = 0;
        for (const auto &t : got[full])
            for (const Bytes &b : t)
                ons += b[0] == 0x90;
        EXPECT_GE(ons, 3u) << "the marked notes never played again";
        mainwalkfull = false;
    }
    EXPECT_EQ(got[0], got[1]);
}

// Expand moves the pitch of each note it plays and its note-off follows: the index follows both
// moves itself, so a loop that is otherwise unedited is built for once, and plays as the full walk.
TEST_F(MainIndexTest, ExpandMovesKeepTheIndex)
{
    const auto m = std::find_if(modes().begin(), modes().end(),
                                [](const Mode &x) { return std::string(x.name) == "chan pulse with Expand"; });
    ASSERT_NE(m, modes().end());
    const Run full = play(*m, 7, true, 160, {});
    const Run idx = play(*m, 7, false, 160, {});
    EXPECT_EQ(full.bytes, idx.bytes);
    EXPECT_EQ(full.played, idx.played);
    EXPECT_EQ(idx.builds, 1);
    EXPECT_EQ(idx.stales, 0);
}

// Pitches moved through the index and note-offs followed through its buckets leave the list as
// the walk over the whole list leaves a copy, send the same note-offs, keep the index current,
// and leave the same first note-on of each pitch as an index built afresh.
TEST(StepIndexFollow, MovesAsTheWholeListWalk)
{
    std::mt19937 g(17);
    auto pick = [&g](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
    const int32_t loop = 64;
    midifpointer a = newlist();
    for (int i = 0; i < 150; ++i) {
        midiftype n;
        n.miditime = pick(0, 9) == 0 ? loop + 5000 : pick(0, loop - 1);  // some parked beyond the loop
        n.midinum = static_cast<int16_t>(pick(0, 9) == 0 ? pick(10, 20) : 40 + 3 * pick(0, 6));
        n.midichan = static_cast<uint8_t>(pick(1, 3));
        n.midion = pick(0, 1) == 1;
        n.proll = pick(0, 1) == 1;
        appendnode(a, n);
    }
    midifpointer b = copylist(a);
    std::vector<midifpointer> an, bn;
    for (midifpointer p = a, q = b; p->link; p = p->link, q = q->link) {
        an.push_back(p);
        bn.push_back(q);
    }
    StepIndex x(false, true);
    x.ready(a, 0);
    x.ready(a, 0);
    x.settle(a, 0);
    ASSERT_TRUE(x.current(a, 0));
    const long builds = x.builds();
    const edits::ClassOf classof = [](int num) { return num % 5 == 0 ? 0 : num % 12 + 1; };
    for (int op = 0; op < 400; ++op) {
        SCOPED_TRACE("op " + std::to_string(op));
        const size_t i = size_t(pick(0, int(an.size()) - 1));
        const int old = an[i]->midinum, ch = an[i]->midichan, to = 40 + 3 * pick(0, 6);
        const bool relabel = op % 3 == 0;
        std::vector<std::pair<int, int>> sentA, sentB;
        movepitch(an[i], to);
        bn[i]->midinum = static_cast<int16_t>(to);
        if (relabel) {
            edits::accfindoff(a, old, to, ch, an[i]->miditime, loop, classof);
        } else {
            edits::findoff(a, old, to, ch, an[i]->miditime, loop, [&](int n, int c) { sentA.push_back({n, c}); });
        }
        edits::PitchFollow f;
        f.relabel = relabel;
        f.classof = classof;
        f.off = [&](int n, int c) { sentB.push_back({n, c}); };
        edits::followpitch(edits::ListRange{b}, old, to, ch, bn[i]->miditime, loop, f);
        ASSERT_EQ(sentA, sentB);
        for (size_t k = 0; k < an.size(); ++k) {
            ASSERT_EQ(an[k]->midinum, bn[k]->midinum) << "node " << k;
            ASSERT_EQ(an[k]->midinote, bn[k]->midinote) << "node " << k;
            ASSERT_EQ(an[k]->proll, bn[k]->proll) << "node " << k;
        }
        ASSERT_TRUE(x.current(a, 0)) << "a followed move made the index unusable";
    }
    EXPECT_EQ(x.builds(), builds);
    const chanset32 all = 0xFFFE;
    std::vector<int32_t> moved, fresh;
    x.begin();
    ASSERT_TRUE(x.addpulses(all));
    for (const StepIndex::Entry &e : x.finish())
        moved.push_back(e.order);
    x.drop();
    StepIndex y(false, true);
    y.ready(a, 0);
    y.ready(a, 0);
    y.settle(a, 0);
    y.begin();
    ASSERT_TRUE(y.addpulses(all));
    for (const StepIndex::Entry &e : y.finish())
        fresh.push_back(e.order);
    EXPECT_EQ(moved, fresh);
    EXPECT_FALSE(moved.empty());
    freelist(a);
    freelist(b);
}

}  // namespace
