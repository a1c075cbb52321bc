// The Assembly window on the running program: the grids' refresh, cell clicks through the
// real press and release handlers down to the Main list and the MIDI bytes, Solo headers, the
// edit boxes, drags, undo, the clock's "@" marks and every list rewrite between two ticks.
#include "player/PlayerFixture.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "common/PlayedEdit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "generator/GenLinks.h"
#include "player/ListEdits.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <tuple>

namespace {
struct N {
    int t, num;
    bool on;
    int ch;
    int but;
    bool operator==(const N &) const = default;
};
std::ostream &operator<<(std::ostream &o, const N &n)
{
    return o << "{t" << n.t << " n" << n.num << (n.on ? " on" : " off") << " ch" << n.ch << " b" << n.but << "}";
}

class AssemblyTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        f = SessionForm;
        for (TCheckBox *b : {f->mvvc, f->mvvel, f->mvtm, f->mvkb, f->strch, f->add, f->rec, f->shownotes, f->one})
            b->setChecked(false);
        f->two->setChecked(true);
        f->mvvc->setCaption("Mv Vc");
        f->mvvel->setCaption("Mv Vel");
        f->mvtm->setCaption("Mv Tm Snap");
        f->mvkb->setCaption("KB");
        f->add->setCaption("Add");
        f->main->setChecked(true);
        f->FormCreate();
        f->Show();
        PianoGraph->setmain->setChecked(true);
        mp->buttnon = 1;
        mp->chansused = 0;
        mp->loopfromvar = 0;
        mp->looptovar = 1000;
        midiplayer->recing = false;
    }
    void TearDown() override
    {
        edits::rewriting = nullptr;
        f->Hide();
        f->FormClose(nullptr);
        PlayerTest::TearDown();
    }
    // Slot n saved with the given nodes (tag n).
    midifpointer slot(int n, std::initializer_list<N> nodes)
    {
        midifpointer &h = mp->slothead(n);
        if (!h)
            h = newlist();
        for (const N &x : nodes)
            add(h, x.t, x.num, x.on, x.ch, 80);
        mp->slotsaved(n) = true;
        return h;
    }
    static std::vector<N> list(midifpointer head)
    {
        std::vector<N> v;
        for (midifpointer p = head; p && p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan, p->but});
        return v;
    }
    // The Main list of slot 1 playing on channel 1; its notes movable.
    void play(const std::vector<N> &nodes, int loop = 96)
    {
        midifpointer l = mp->mf12st;
        for (const N &x : nodes) {
            midifpointer n = add(l, x.t, x.num, x.on, x.ch);
            n->but = int16_t(x.but);
            n->midimoveud = true;
        }
        mainst = l;
        mainloop = loop;
        storeplay = true;
        mp->buttnon = 1;
        for (const N &x : nodes)
            if (x.on)
                mp->chansused |= 1u << x.ch;
    }
    TPoint at(int g, int c, int r) const
    {
        const TRect rc = f->SG[g]->CellRect(c, r);
        return {rc.Left + 3, rc.Top + 3};
    }
    void click(int g, int c, int r, TMouseButton b = mbLeft)
    {
        const TPoint p = at(g, c, r);
        f->SGMouseDown(g, b, {}, p.x, p.y);
        f->SGMouseUp(g, b, {}, p.x, p.y);
    }
    void move(int g, int c, int r, TShiftState s)
    {
        const TPoint p = at(g, c, r);
        f->SGMouseMove(g, s, p.x, p.y);
    }
    std::string cell(int g, int c, int r) const { return f->SG[g]->Cells(c, r); }
    TSessionForm *f = nullptr;
};
}  // namespace

// ---------------------------------------------------------------- refresh

TEST_F(AssemblyTest, InitbutMarksThePlayingSlotInItsBankAndKeepsX)
{
    play({{0, 60, true, 1, 1}, {4, 62, true, 4, 1}});
    mp->buttnon = 3;
    f->SG[1]->setCells(2, 5, "X");
    f->SG[3]->setCells(6, 6, "@");
    f->SG[1]->setCells(7, 7, "ON");
    f->initbut();
    EXPECT_EQ(cell(1, 1, 3), "ON");
    EXPECT_EQ(cell(1, 4, 3), "ON");
    EXPECT_EQ(cell(1, 2, 3), "");
    EXPECT_EQ(cell(1, 2, 5), "X");
    EXPECT_EQ(cell(3, 6, 6), "");
    EXPECT_EQ(cell(1, 7, 7), "");
    EXPECT_EQ(f->but->Caption(), "3");

    // Nothing plays: marks cleared, no "ON".
    storeplay = false;
    f->initbut();
    EXPECT_EQ(cell(1, 1, 3), "");
    // Player 2 owns the tick: no "ON", the slot label stays.
    storeplay = p2active = true;
    f->but->setCaption("9");
    f->initbut();
    EXPECT_EQ(cell(1, 1, 3), "");
    EXPECT_EQ(f->but->Caption(), "9");
    p2active = false;
    // A slot of the last bank is marked in SG4 only; the Repeat Count walk alone also marks.
    storeplay = false;
    mp->repeatbool = true;
    mp->buttnon = 60;
    f->initbut();
    EXPECT_EQ(cell(4, 1, 3), "ON");
    EXPECT_EQ(cell(1, 1, 3), "");
    mp->repeatbool = false;
}

TEST_F(AssemblyTest, InitbutInClipModeKeepsTheRowsOfClippedSlots)
{
    play({{0, 60, true, 1, 1}});
    auto h = mp->clip->OnClick;
    mp->clip->OnClick = nullptr;
    mp->clip->setChecked(true);
    mp->clipchnsper[2] = 1u << 5;
    mp->clipchnsper[1] = 1u << 3;
    f->SG[1]->setCells(5, 2, "ON");
    f->SG[1]->setCells(6, 4, "ON");
    f->initbut();
    EXPECT_EQ(cell(1, 5, 2), "ON");  // slot 2 has a clip part
    EXPECT_EQ(cell(1, 6, 4), "");
    EXPECT_EQ(cell(1, 3, 1), "ON");  // the playing slot's clip channels
    EXPECT_EQ(cell(1, 1, 1), "");
    mp->clip->setChecked(false);
    mp->clip->OnClick = h;
    mp->clipchnsper.fill(0);
}

// ---------------------------------------------------------------- cell clicks

TEST_F(AssemblyTest, ModeOneClickAddsTheSlotChannelAndASecondClickTakesItOut)
{
    play({{0, 60, true, 1, 1}, {8, 60, false, 1, 1}});
    slot(2, {{2, 64, true, 3, 0}, {6, 64, false, 3, 0}, {4, 70, true, 5, 0}, {9, 70, false, 5, 0}});
    f->one->setChecked(true);
    EXPECT_FALSE(f->two->Checked());
    click(1, 3, 2);
    EXPECT_EQ(cell(1, 3, 2), "ON");
    const std::vector<N> added = {{0, 60, true, 1, 1}, {8, 60, false, 1, 1}, {2, 64, true, 3, 2}, {6, 64, false, 3, 2}};
    EXPECT_EQ(list(mainst), added);
    EXPECT_EQ(mainst->link->link->vol, 97);
    EXPECT_TRUE(storeplay) << "the release pauses the loop only while it edits";

    mp->mainnotes.strike(64, 90, 3);  // the loop sounds the added note
    mem->clearSent();
    click(1, 3, 2);
    EXPECT_EQ(cell(1, 3, 2), "");
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 60, true, 1, 1}, {8, 60, false, 1, 1}}));
    EXPECT_EQ(lastnode(mainst), mainst->link->link);
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(3, 64)}));
    EXPECT_EQ(listcount(mp->smfcop2st), 0) << "Player 1's store undo is emptied";
    // An unsaved slot gives "X" and leaves the list.
    click(1, 3, 4);
    EXPECT_EQ(cell(1, 3, 4), "X");
    EXPECT_EQ(listcount(mainst), 2);
}

TEST_F(AssemblyTest, ModeTwoTakesThePitchesOfTheLastRefresh)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}, {8, 67, true, 1, 1}, {12, 67, false, 1, 1}});
    f->initbut();  // Player 2's snapshot
    mainst->midinum = 99;  // changed after the refresh: not a pitch source
    slot(18, {{1, 40, true, 3, 0}, {3, 40, false, 3, 0}, {5, 41, true, 3, 0}, {7, 41, false, 3, 0},
              {9, 42, true, 3, 0}, {11, 42, false, 3, 0}});
    click(2, 3, 1);
    EXPECT_EQ(cell(2, 3, 1), "ON");
    std::vector<N> tail;
    for (midifpointer p = mainst; p->link; p = p->link)
        if (p->midichan == 3)
            tail.push_back({p->miditime, p->midinum, p->midion, p->midichan, p->but});
    EXPECT_EQ(tail, (std::vector<N>{{1, 60, true, 3, 18}, {5, 67, true, 3, 18}, {9, 60, true, 3, 18},
                                    {3, 60, false, 3, 18}, {7, 67, false, 3, 18}, {11, 60, false, 3, 18}}));
    // Only the Repeat Count walk running: mode 2 adds nothing.
    storeplay = false;
    mp->repeatbool = true;
    slot(19, {{1, 40, true, 4, 0}, {3, 40, false, 4, 0}});
    const int before = listcount(mainst);
    click(2, 4, 2);
    EXPECT_EQ(cell(2, 4, 2), "X");
    EXPECT_EQ(listcount(mainst), before);
    mp->repeatbool = false;
}

TEST_F(AssemblyTest, PlayingRowMutesAndUnmutesWithItsNoteOffs)
{
    play({{0, 60, true, 1, 1}, {8, 60, false, 1, 1}, {2, 36, true, 10, 1}});
    f->initbut();
    ASSERT_EQ(cell(1, 1, 1), "ON");
    mp->mainnotes.strike(60, 90, 1);  // the loop sounds the slot's note
    mem->clearSent();
    click(1, 1, 1);
    EXPECT_EQ(cell(1, 1, 1), "OFF");
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 60)}));
    EXPECT_EQ(mainst->midinum, 0);
    EXPECT_EQ(mainst->link->midinum, 0);
    click(1, 1, 1);
    EXPECT_EQ(cell(1, 1, 1), "ON");
    EXPECT_EQ(mainst->midinum, 60);
    EXPECT_EQ(mainst->link->midinum, 60) << "the note-off comes back too";
    // A channel the slot does not use: "X", nothing changes.
    click(1, 2, 1);
    EXPECT_EQ(cell(1, 2, 1), "X");
    // Nothing plays: a click changes no mark.
    storeplay = false;
    click(1, 5, 3);
    EXPECT_EQ(cell(1, 5, 3), "");
}

TEST_F(AssemblyTest, RightDragMovesASlotChannelToAnotherColumn)
{
    play({{0, 60, true, 5, 1}, {8, 60, false, 5, 1}, {4, 62, true, 5, 2}});
    f->initbut();
    ASSERT_EQ(cell(1, 5, 1), "ON");
    const TPoint a = at(1, 5, 1), b = at(1, 7, 1);
    f->SGMouseDown(1, mbRight, {}, a.x, a.y);
    f->SGMouseUp(1, mbRight, {}, b.x, b.y);
    EXPECT_EQ(cell(1, 7, 1), "ON");
    EXPECT_EQ(cell(1, 5, 1), "");
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 60, true, 7, 1}, {8, 60, false, 7, 1}, {4, 62, true, 5, 2}}));
}

// Arming an on-point pitch move groups the notes by marked key; that grouping is not the slot
// the notes came from, so a channel move afterwards still takes every note of the slot.
TEST_F(AssemblyTest, OnPointArmingLeavesTheChannelMoveItsSlotNotes)
{
    play({{0, 60, true, 5, 1}, {8, 60, false, 5, 1}, {4, 64, true, 5, 1}, {12, 64, false, 5, 1}});
    f->initbut();
    ASSERT_EQ(cell(1, 5, 1), "ON");
    TPianoGraph *pg = PianoGraph;
    int pc = 0, col = 0;
    for (int c = 1; c <= 12 && !pc; ++c)
        for (int o = 3; o <= 6 && !pc; ++o)
            if (LayoutForm->plonums[c][o].note + pg->moct == 60)
                pc = c, col = o;
    ASSERT_NE(pc, 0);
    keypos[pc]->marked[col] = true;
    mp->chanset = chanset32{1} << 5;
    pg->playonmouse->setChecked(true);
    pg->mvonpnt->setChecked(true);
    EXPECT_EQ(mainst->onptgroup, 1) << "the marked key's notes form its group";
    EXPECT_EQ(mainst->link->link->onptgroup, 0);
    const TPoint a = at(1, 5, 1), b = at(1, 7, 1);
    f->SGMouseDown(1, mbRight, {}, a.x, a.y);
    f->SGMouseUp(1, mbRight, {}, b.x, b.y);
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 60, true, 7, 1}, {8, 60, false, 7, 1},
                                            {4, 64, true, 7, 1}, {12, 64, false, 7, 1}}));
    EXPECT_EQ(cell(1, 7, 1), "ON");
    pg->mvonpnt->setChecked(false);
    pg->playonmouse->setChecked(false);
    keypos[pc]->marked[col] = false;
}

// A right release ends a Repeat Count walk whose last position lies beyond the (now shorter)
// loop; a walk still inside the loop goes on.
TEST_F(AssemblyTest, RightReleaseEndsARepeatCountWalkPastTheLoopEnd)
{
    const struct {
        int32_t last;
        bool walks;
    } cases[] = {{97, false}, {96, true}, {1, true}};
    play({{0, 60, true, 5, 1}, {8, 60, false, 5, 1}});
    f->initbut();
    for (const auto &c : cases) {
        mp->repeatbool = true;
        rcunit(*mp).repeatcntlast = c.last;
        click(1, 7, 1, mbRight);
        EXPECT_EQ(mp->repeatbool, c.walks) << "last position " << c.last;
        EXPECT_EQ(mainloop, 96);
    }
    mp->repeatbool = false;
}

TEST_F(AssemblyTest, ColumnHeaderSolosAndUnsolos)
{
    play({{0, 60, true, 1, 1}});
    f->SG[2]->setCells(4, 3, "X");
    f->SG[2]->setCells(4, 5, "ON");
    voiceinfo->mutev->setChecked(false);
    click(2, 4, 0);
    EXPECT_EQ(cell(2, 4, 0), "Solo");
    EXPECT_TRUE(f->dashes);
    EXPECT_TRUE(chanHas(f->soloset, 4));
    EXPECT_TRUE(voiceinfo->mutev->Checked());
    click(2, 4, 0);
    EXPECT_EQ(cell(2, 4, 0), "4");
    EXPECT_EQ(cell(2, 4, 3), "");
    EXPECT_EQ(cell(2, 4, 5), "ON");
    EXPECT_FALSE(f->dashes);
    EXPECT_EQ(f->soloset, 0u);
}

TEST_F(AssemblyTest, OctaveBoxesSetTheRowNotesAndCloseEndsTheSolos)
{
    f->high2->setChecked(true);
    EXPECT_EQ(f->sxty, 72);
    EXPECT_TRUE(PianoGraph->octRadio1->Checked());
    EXPECT_EQ(PianoGraph->moct, 12);
    EXPECT_FALSE(f->med->Checked());
    EXPECT_EQ(f->rownote(1), 16 + 72 + 12);
    f->high2->setChecked(false);  // unchecking changes nothing and leaves no box checked
    EXPECT_EQ(f->sxty, 72);
    EXPECT_FALSE(f->low->Checked() || f->med->Checked() || f->high->Checked() || f->high2->Checked());
    f->low->setChecked(true);
    EXPECT_EQ(f->sxty, 60);
    EXPECT_EQ(PianoGraph->moct, -12);
    f->med->setChecked(true);
    EXPECT_EQ(PianoGraph->moct, 0);

    play({{0, 60, true, 1, 1}});
    click(1, 3, 0);
    click(4, 9, 0);
    f->mvtm->setChecked(true);
    f->acc2->setChecked(true);
    f->FormClose(nullptr);
    EXPECT_EQ(cell(1, 3, 0), "3");
    EXPECT_EQ(cell(4, 9, 0), "9");
    EXPECT_TRUE(f->main->Checked());
    EXPECT_FALSE(f->mvtm->Checked());
    EXPECT_EQ(f->soloset, 0u);
}

TEST_F(AssemblyTest, SelectorRightReleaseMutesThatListInTheMix)
{
    voiceinfo->mixchns2 = (1u << 2) | (1u << 5);
    voiceinfo->m.row(mix::accrow).colour[2] = mix::Colour::yellow;
    voiceinfo->mutev->setChecked(false);
    f->acc1MouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(voiceinfo->mixchns2, 0u);
    EXPECT_TRUE(voiceinfo->mutev->Checked());
    EXPECT_EQ(voiceinfo->m.row(mix::accrow).colour[2], mix::Colour::blue);
}

// The list selectors' note-off sweep: every note 20..120 on every channel but 10, in that
// order, once per click ("Acc2" sends none), twice for the right release of "Acc2".
TEST_F(AssemblyTest, SelectorsSendTheNoteOffSweepExactly)
{
    std::vector<Bytes> sweep;
    for (int note = 20; note <= 120; ++note)
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10)
                sweep.push_back(off(ch, note));
    auto times = [&](int n) {
        std::vector<Bytes> v;
        for (int i = 0; i < n; ++i)
            v.insert(v.end(), sweep.begin(), sweep.end());
        return v;
    };
    struct Case {
        const char *what;
        std::function<void()> act;
        int sweeps;
    };
    const Case cases[] = {
        {"Acc1 clicked", [&] { f->acc1->setChecked(true); }, 1},
        {"Main clicked", [&] { f->main->setChecked(true); }, 1},
        {"Acc2 clicked", [&] { f->acc2->setChecked(true); }, 0},
        {"Main right release", [&] { f->mainMouseUp(nullptr, mbRight, {}, 0, 0); }, 1},
        {"Acc1 right release", [&] { f->acc1MouseUp(nullptr, mbRight, {}, 0, 0); }, 1},
        {"Acc2 right release", [&] { f->acc2MouseUp(nullptr, mbRight, {}, 0, 0); }, 2},
        {"Main left release", [&] { f->mainMouseUp(nullptr, mbLeft, {}, 0, 0); }, 0},
    };
    for (const Case &c : cases) {
        mem->clearSent();
        c.act();
        const std::vector<Bytes> got = sent();
        EXPECT_EQ(got.size(), sweep.size() * size_t(c.sweeps)) << c.what;
        EXPECT_TRUE(got == times(c.sweeps)) << c.what;
    }
    f->main->setChecked(true);
}

// ---------------------------------------------------------------- boxes

TEST_F(AssemblyTest, CaptionTogglesAndExclusiveBoxes)
{
    f->mvvcMouseUp(mbRight);
    EXPECT_EQ(f->mvvc->Caption(), "Mv Vc") << "unchecked: no toggle";
    f->mvvelMouseUp(mbRight);
    EXPECT_EQ(f->mvvel->Caption(), "Mv Len");
    f->mvvelMouseUp(mbMiddle);
    EXPECT_EQ(f->mvvel->Caption(), "Mv Vel");
    f->add->setChecked(true);
    f->addMouseUp(mbRight);
    EXPECT_EQ(f->add->Caption(), "Delete");
    EXPECT_TRUE(f->midijon);
    f->addMouseUp(mbRight);
    EXPECT_EQ(f->add->Caption(), "Add");
    EXPECT_FALSE(f->midijon);
    f->add->setChecked(false);
    f->addMouseUp(mbRight);
    EXPECT_EQ(f->add->Caption(), "Delete");
    f->addMouseUp(mbRight);
    EXPECT_EQ(f->add->Caption(), "Delete") << "unchecked: every right click reads Delete";

    f->mvtm->setChecked(true);
    f->mvvc->setChecked(true);
    f->mvvcMouseUp(mbLeft);
    EXPECT_FALSE(f->mvtm->Checked());
    EXPECT_FALSE(f->add->Checked());
    EXPECT_TRUE(f->rec->Enabled());
    f->mvkb->setChecked(true);
    f->mvkbMouseUp(mbLeft);
    EXPECT_FALSE(f->mvvc->Checked());
    EXPECT_FALSE(f->rec->Enabled());
    f->one->setChecked(true);
    EXPECT_FALSE(f->two->Checked());
    f->one->setChecked(false);
    EXPECT_FALSE(f->two->Checked()) << "both may be unchecked";
}

TEST_F(AssemblyTest, KbDragFollowsTheKeyboardViewsEditBoxes)
{
    int row = 0, note = 0;
    for (int r = 2; r <= 30 && !row; ++r)
        if (f->snappedrow(r) >= 20 && f->snappedrow(r) <= 127 && f->snappedrow(r - 1) != f->snappedrow(r))
            row = r, note = f->snappedrow(r);
    ASSERT_NE(row, 0);
    play({{0, note, true, 2, 1}, {4, note, false, 2, 1}, {8, note, true, 3, 1}, {12, note, false, 3, 1}});
    f->initbut();
    TPianoGraph *pg = PianoGraph;
    auto quiet = [](TCheckBox *b, bool v) {
        auto click = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(v);
        b->OnClick = click;
    };
    f->mvkb->setChecked(true);
    // Drag over channel 2 down onto the note's row.
    auto drag = [&](int chan) {
        const TPoint p = at(1, chan, row - 1);
        f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
        move(1, chan, row, TShiftState(ssLeft));
        f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
    };
    // "Mute" on the keyboard view: the row's note goes quiet, its pitch kept.
    quiet(pg->plussoff, true);
    drag(2);
    EXPECT_EQ(mainst->midinum, 0);
    EXPECT_EQ(mainst->tmpnum, note);
    EXPECT_EQ(mainst->link->link->midinum, note);  // channel 3 untouched
    quiet(pg->plussoff, false);
    mainst->midinum = static_cast<int16_t>(note);
    // "Select" toggles the note's selection instead.
    quiet(pg->selectpnt, true);
    const bool was = mainst->proll;
    drag(2);
    EXPECT_EQ(mainst->proll, !was);
    EXPECT_EQ(mainst->midinum, note);
    quiet(pg->selectpnt, false);
}

TEST_F(AssemblyTest, ShowNotesTurnsOnTheGridOfThePlayingSlot)
{
    const std::vector<std::tuple<int, bool, bool, bool, bool>> cases = {
        {5, true, false, false, false}, {20, false, true, false, false}, {45, false, false, true, false},
        {60, false, false, false, true}};
    for (auto [tag, d1, d2, d3, d4] : cases) {
        mp->buttnon = int16_t(tag);
        f->shownotes->setChecked(true);
        EXPECT_EQ(std::make_tuple(f->dashes, f->dashes2, f->dashes3, f->dashes4), std::make_tuple(d1, d2, d3, d4))
            << tag;
        EXPECT_EQ(f->soloset, 131070u);
        f->SG[3]->setCells(2, 2, "X");
        f->shownotes->setChecked(false);
        EXPECT_FALSE(f->dashes || f->dashes2 || f->dashes3 || f->dashes4);
        EXPECT_EQ(cell(3, 2, 2), "") << "unchecking clears the X marks too";
    }
}

TEST_F(AssemblyTest, ClockWritesAtMarksWhileShowNotesIsOn)
{
    play({{1, 76, true, 2, 1}, {3, 76, false, 2, 1}, {5, 61, true, 2, 1}}, 8);
    f->shownotes->setChecked(true);
    f->SG[1]->setCells(2, 16, "X");
    for (int i = 0; i < 40 && cell(1, 2, 1) != "@"; ++i)
        tick();
    EXPECT_EQ(cell(1, 2, 1), "@");  // row 1 is note 76 with "M"
    EXPECT_EQ(cell(1, 2, 16), "");   // the column's other marks cleared
    for (int i = 0; i < 40 && cell(1, 2, 16) != "@"; ++i)
        tick();
    EXPECT_EQ(cell(1, 2, 16), "@");  // row 16 is note 61
    EXPECT_EQ(cell(1, 2, 1), "");
}

// ---------------------------------------------------------------- drags

TEST_F(AssemblyTest, VelocityDragStepsOncePerRowAndOnlyWithOneButton)
{
    play({{0, 60, true, 2, 1}, {4, 60, false, 2, 1}});
    mainst->vol = 50;
    voiceinfo->m.row(mix::mainrow).colour[2] = mix::Colour::blue;
    voiceinfo->mixchns = 0;
    f->mvvel->setChecked(true);
    const TPoint p = at(1, 2, 8);
    f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
    for (int r : {7, 7, 6, 5})
        move(1, 2, r, TShiftState(ssLeft));
    EXPECT_EQ(mainst->vol, 65);
    // The step switches the channel on in the Mix window's Main row.
    EXPECT_EQ(voiceinfo->m.row(mix::mainrow).colour[2], mix::Colour::yellow);
    EXPECT_TRUE(chanHas(voiceinfo->mixchns, 2));
    move(1, 2, 4, TShiftState(ssLeft) | TShiftState(ssShift));
    move(1, 2, 3, TShiftState(ssLeft) | TShiftState(ssRight));
    EXPECT_EQ(mainst->vol, 65);
    move(1, 2, 9, TShiftState(ssLeft));
    EXPECT_EQ(mainst->vol, 60) << "a step down";
    // Column 10 is never edited in SG1.
    f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
}

TEST_F(AssemblyTest, PitchDragSendsTheOldNoteOffAndPairsTheNoteOff)
{
    play({{0, 60, true, 2, 1}, {4, 60, false, 2, 1}});
    PianoGraph->numsset.clear();
    for (int n : {60, 64, 67})
        PianoGraph->numsset.add(n);
    f->mvvc->setChecked(true);
    const TPoint p = at(1, 2, 8);
    f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
    mp->mainnotes.strike(60, 90, 2);  // the loop sounds the note the drag moves
    mem->clearSent();
    move(1, 2, 7, TShiftState(ssLeft));
    EXPECT_EQ(mainst->midinum, 64);
    EXPECT_EQ(mainst->link->midinum, 64);
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent().front(), off(2, 60));
    f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
    PianoGraph->numsset.clear();
}

// With "Mv Tm2" and one of the Player's "Tm only"/"Swing" boxes, a drag step rotates the
// column's note times; "Swing" moves only the notes on the swing grid of their section.
TEST_F(AssemblyTest, TimeRotationDragFollowsThePlayersTmOnlyAndSwingBoxes)
{
    struct Case {
        TCheckBox *box;
        std::vector<int> ons;
    };
    const Case cases[] = {{mp->sto, {4, 6, 48, 0}}, {mp->swing, {4, 4, 48, 0}}};
    play({{0, 60, true, 2, 1}, {4, 62, true, 2, 1}, {6, 64, true, 2, 1}, {48, 65, true, 2, 1}, {5, 50, true, 3, 1}},
         192);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->Caption());
        midifpointer n = mainst;
        for (int t : {0, 4, 6, 48}) {
            n->miditime = t;
            n = n->link;
        }
        mp->numinloop = 48;
        mp->swngmod = 3;
        for (TCheckBox *b : {mp->sto, mp->swing, mp->bylp})
            b->setChecked(b == c.box);
        f->mvtm->setChecked(true);
        f->mvtmMouseUp(mbRight);
        ASSERT_EQ(f->mvtm->Caption(), "Mv Tm2");
        const TPoint p = at(1, 2, 8);
        f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
        move(1, 2, 7, TShiftState(ssLeft));  // one row up: an up step
        f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
        std::vector<int> ons;
        for (const N &n : list(mainst))
            if (n.ch == 2)
                ons.push_back(n.t);
        EXPECT_EQ(ons, c.ons);
        EXPECT_EQ(mainst->link->link->link->link->miditime, 5) << "another channel keeps its time";
        f->mvtmMouseUp(mbRight);
        f->mvtm->setChecked(false);
        c.box->setChecked(false);
    }
}

TEST_F(AssemblyTest, AddDragWritesOneNotePerSectionAndSwitchesTheChannelOn)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}}, 192);
    mp->samSpin->setValue(4);
    mp->numinloop = 48;
    mp->mtimercnt = 100;
    PianoGraph->numsset.clear();
    f->add->setChecked(true);
    voiceinfo->m.row(mix::mainrow).colour[6] = mix::Colour::gray;
    const TPoint p = at(1, 6, 8);
    f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
    move(1, 6, 9, TShiftState(ssLeft));
    std::vector<int> ons;
    for (midifpointer n = mainst; n->link; n = n->link)
        if (n->midion && n->midichan == 6)
            ons.push_back(n->miditime);
    EXPECT_EQ(ons, (std::vector<int>{4, 52, 100, 148}));
    EXPECT_EQ(lastnode(mainst)->miditime, 192 + 5000);
    // Row 9 with "M" is note 68; the notes are the row's note.
    for (midifpointer n = mainst; n->link; n = n->link)
        if (n->midion && n->midichan == 6)
            EXPECT_EQ(n->midinum, 68);
    EXPECT_EQ(voiceinfo->m.row(mix::mainrow).colour[6], mix::Colour::yellow) << "update C: yellow whatever it was";
    EXPECT_TRUE(chanHas(mp->chansused, 6));
    EXPECT_TRUE(chanHas(mp->chanset, 6));
    f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
    PianoGraph->numsset.clear();
}

TEST_F(AssemblyTest, MiddleReleaseDistributesAndAlternatesTheOuterOctaves)
{
    play({{0, 62, true, 2, 1}, {4, 62, false, 2, 1}, {8, 64, true, 2, 1}, {12, 64, false, 2, 1}});
    f->mvvc->setChecked(true);
    click(1, 2, 5, mbMiddle);
    EXPECT_EQ(mp->chanset, 1u << 2);
    EXPECT_EQ(mainst->midinote, 1);  // D
    EXPECT_EQ(mainst->link->link->midinote, 2);  // D#
    EXPECT_EQ(mainst->link->midinum, mainst->midinum) << "note-offs follow";
    EXPECT_TRUE(f->Distrib45);
    // Nothing plays: only the undo copy, nothing changes.
    storeplay = false;
    playpause = true;
    const int before = mainst->midinum;
    click(1, 2, 5, mbMiddle);
    EXPECT_EQ(mainst->midinum, before);
    EXPECT_TRUE(f->Distrib45);
    EXPECT_EQ(listcount(f->mfcop2st), 4);
    playpause = false;
}

TEST_F(AssemblyTest, RowHeaderPlaysItsSlotButNotThePlayingOneInTheFirstGrid)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}});
    slot(5, {{0, 70, true, 3, 0}, {4, 70, false, 3, 0}});
    mp->loopnums[5] = 16;
    click(1, 0, 1);  // the playing slot's own header: nothing
    EXPECT_EQ(mp->buttnon, 1);
    click(1, 0, 5);
    EXPECT_EQ(mp->buttnon, 5);
    EXPECT_EQ(mainst, mp->slothead(5));
    EXPECT_FALSE(f->usebuttag);
    // A bank slot through its bank's play routine.
    slot(20, {{0, 72, true, 4, 0}, {4, 72, false, 4, 0}});
    mp->loopnums[20] = 16;
    click(2, 0, 3);
    EXPECT_EQ(mp->buttnon, 20);
    click(2, 0, 3);  // the playing row of a bank plays again
    EXPECT_EQ(mp->buttnon, 20);
    EXPECT_TRUE(storeplay);
}

// ---------------------------------------------------------------- undo

TEST_F(AssemblyTest, UndoTwiceBringsTheEditBackAndTheLengthSwaps)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}});
    f->undoMouseUp(mbMiddle);  // undo point
    mainst->midinum = 72;
    mainst->link->midinum = 72;
    add(mainst, 10, 50, true, 3);
    mainloop = 48;
    mem->clearSent();
    f->undoClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 60, true, 1, 1}, {4, 60, false, 1, 1}}));
    EXPECT_EQ(mainloop, 96);
    EXPECT_TRUE(storeplay);
    // All notes off first, then the overwritten note-on.
    const std::vector<Bytes> s = sent();
    EXPECT_NE(std::find(s.begin(), s.end(), off(1, 72)), s.end());
    f->undoClick(nullptr);
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 72, true, 1, 1}, {4, 72, false, 1, 1}, {10, 50, true, 3, 0}}));
    EXPECT_EQ(mainloop, 48);
    EXPECT_TRUE(isemptynode(*lastnode(mainst))) << "a longer copy still ends in an empty node";
}

TEST_F(AssemblyTest, ChannelUndoRestoresOnlyTheSelectedChannels)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}, {2, 62, true, 2, 1}, {6, 62, false, 2, 1}});
    f->undoMouseUp(mbMiddle);
    for (midifpointer n = mainst; n->link; n = n->link)
        n->midinum = 70;
    mp->chanset = 1u << 2;
    f->undoMouseUp(mbRight);
    EXPECT_EQ(list(mainst), (std::vector<N>{{0, 70, true, 1, 1}, {4, 70, false, 1, 1}, {2, 62, true, 2, 1},
                                           {6, 62, false, 2, 1}}));
}

TEST_F(AssemblyTest, UndoWritesOnlyIntoTheListItCameFrom)
{
    play({{0, 60, true, 1, 1}, {4, 60, false, 1, 1}});
    add(mp->mfsustst, 0, 48, true, 4);
    f->undoMouseUp(mbMiddle);  // a copy of the Main list
    f->acc1->setChecked(true);
    f->undoClick(nullptr);
    EXPECT_EQ(list(mp->mfsustst), (std::vector<N>{{0, 48, true, 4, 0}}));
    f->main->setChecked(true);
    mainst->midinum = 90;
    f->undoClick(nullptr);
    EXPECT_EQ(mainst->midinum, 60);
}

// An undo while the loop plays: every note the loop started before it ends, the loop plays on
// with whole notes, and no note-off goes to a note the players never sound.
TEST_F(AssemblyTest, UndoWhilePlayingLeavesNoNoteHanging)
{
    struct Case {
        const char *name;
        std::vector<N> start;                        // the list at the undo point
        std::function<void(midifpointer)> edit;      // the edit made after it
        TMouseButton button;                         // left: full undo, right: channel undo
        std::vector<N> want;                         // the list after the undo
    };
    const std::vector<Case> cases{
        {"a channel add lengthened the list: drums and low notes are cut while sounding",
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}},
         [&](midifpointer l) {
             add(l, 2, 36, true, 10);
             add(l, 30, 36, false, 10);
             add(l, 2, 15, true, 2);
             add(l, 30, 15, false, 2);
         },
         mbLeft,
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}}},
        {"a note moved whole, its note-off beyond the section: the note is restored whole",
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}, {4, 36, true, 10, 1}, {44, 36, false, 10, 1}},
         [](midifpointer l) {
             for (midifpointer p = l; p->link; p = p->link)
                 p->midinum = static_cast<int16_t>(p->midinum + 2);
         },
         mbRight,
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}, {4, 36, true, 10, 1}, {44, 36, false, 10, 1}}},
        {"a muted note-on is overwritten: nothing for note 0",
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}},
         [](midifpointer l) {
             l->tmpnum = l->midinum;
             l->midinum = 0;
         },
         mbLeft,
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}}},
    };
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        play(c.start);
        mp->chanset = (1u << 1) | (1u << 10) | (1u << 2);
        mp->loopfromvar = 0;  // the channel undo restores the notes starting in 0..30
        mp->looptovar = 30;
        mp->mtimercnt = 0;
        f->undoMouseUp(mbMiddle);
        c.edit(mainst);
        const PlayedEdit r = playedit(loop, 10, 60, [&] {
            if (c.button == mbLeft)
                f->undoClick(nullptr);
            else
                f->undoMouseUp(mbRight);
            EXPECT_EQ(list(mainst), c.want);
        });
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        EXPECT_TRUE(WireModel::after(r.sent, r.before, WireModel::EndsNothing).empty());
        for (const Bytes &b : r.sent)
            EXPECT_GE(b[1], 11) << "a note-off for a note never played";
        EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
    }
}

TEST_F(AssemblyTest, EveryListRewriteRunsWithTheClockHeld)
{
    play({{0, 60, true, 1, 1}, {8, 60, false, 1, 1}});
    slot(2, {{2, 64, true, 3, 0}, {6, 64, false, 3, 0}});
    f->one->setChecked(true);
    mp->Timer1->setEnabled(true);
    int rewrites = 0, open = 0;
    edits::rewriting = [&] {
        ++rewrites;
        open += mp->Timer1->Enabled();
    };
    f->undoMouseUp(mbMiddle);
    click(1, 3, 2);  // insert
    click(1, 3, 2);  // remove
    click(1, 1, 1);  // mute
    f->mvvel->setChecked(true);
    const TPoint p = at(1, 1, 8);
    f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
    move(1, 1, 7, TShiftState(ssLeft));
    f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
    f->undoClick(nullptr);
    edits::rewriting = nullptr;
    EXPECT_GE(rewrites, 5);
    EXPECT_EQ(open, 0);
    EXPECT_TRUE(mp->Timer1->Enabled());
    mp->Timer1->setEnabled(false);
    // The list is whole: it ends in its end node and the tick walks it.
    EXPECT_EQ(lastnode(mainst)->link, nullptr);
    tick(20);
}

// ---------------------------------------------------------------- screenshots

TEST_F(AssemblyTest, ScreenshotsInDarkAndLightSkins)
{
    play({{0, 60, true, 1, 1}, {4, 64, true, 3, 1}});
    f->initbut();
    f->SG[1]->setCells(5, 2, "X");
    f->SG[1]->setCells(3, 1, "OFF");
    f->SG[3]->setCells(2, 0, "Solo");
    f->SG[2]->setCells(4, 6, "@");
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = env ? QString(env) : QString("/tmp/shots/editors");
    QDir().mkpath(dir);
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory((QString(QV_SOURCE_DIR) + "/Skins/").toStdString());
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(grabForm(*f).save(dir + "/assembly_" + QString(skin).replace(' ', '_') + ".png")) << skin;
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
    // Nothing leaves the window at its start size.
    for (TControl *k : f->Controls()) {
        if (!k->Visible())
            continue;
        EXPECT_LE(k->Left() + k->Width(), f->ClientWidth()) << k->Name();
        EXPECT_LE(k->Top() + k->Height(), f->ClientHeight()) << k->Name();
        if (!k->Caption().empty() && !dynamic_cast<TStringGrid *>(k)) {
            EXPECT_GE(k->Width(), k->CaptionFitWidth()) << k->Name();
        }
    }
    // The second captions fit too.
    const std::pair<TCheckBox *, const char *> second[] = {
        {f->mvvc, "Mv Vc2"}, {f->mvvel, "Mv Len"}, {f->mvtm, "Mv Tm2"}, {f->mvkb, "Arrange"}, {f->add, "Delete"}};
    for (auto [b, cap] : second) {
        b->setCaption(cap);
        EXPECT_GE(b->Width(), b->CaptionFitWidth()) << cap;
    }
}

// Last in the file: it leaves the window scaled by a rounding step.
TEST_F(AssemblyTest, ShiftWheelScalesOncePerClockCount)
{
    const int w = f->ClientWidth();
    mp->arpseqtim = mp->lastarpseqtim + 1;
    f->FormMouseWheel(false, TShiftState(ssShift));
    f->FormMouseWheel(false, TShiftState(ssShift));  // the clock has not moved: no second step
    EXPECT_NEAR(f->ClientWidth(), w * 105 / 100, 1);
    f->FormMouseWheel(true, TShiftState{});  // without Shift nothing
    EXPECT_NEAR(f->ClientWidth(), w * 105 / 100, 1);
    f->ScaleBy(100, 105);
}

// ---------------------------------------------------------------- right release and the Mix

// A right release on the first grid brings the Mix rows in line with what played. Player 1
// counts the drums as played only in one mode, so they must keep sounding all the same; and
// after the release every label shows what sounds: a pass later, the yellow labels are exactly
// the channels heard.
TEST_F(AssemblyTest, RightReleaseKeepsTheDrumsAndTheLabelsShowWhatSounds)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int melody;  // the channel of the melody afterwards
    };
    const std::vector<Case> cases{
        {"a right click on an empty cell", [&] { click(1, 5, 2, mbRight); }, 1},
        {"a right click on the playing slot's header", [&] { click(1, 0, 2, mbRight); }, 1},
        {"a channel move", [&] {
             const TPoint a = at(1, 1, 2), b = at(1, 3, 2);
             f->SGMouseDown(1, mbRight, {}, a.x, a.y);
             f->SGMouseUp(1, mbRight, {}, b.x, b.y);
         }, 3},
    };
    voiceinfo->Show();
    ASSERT_TRUE(voiceinfo->mutev->Checked()) << "as the program starts";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freelist(mp->slothead(2));
        mp->slothead(2) = nullptr;
        slot(2, {{0, 60, true, 1, 0}, {8, 60, false, 1, 0}, {2, 36, true, 10, 0}, {4, 36, false, 10, 0}});
        mp->loopnums[2] = 16;
        mp->buttnon = 1;
        click(1, 0, 2);  // the slot starts as a user starts it
        ASSERT_EQ(mp->buttnon, 2);
        tick(40);
        f->initbut();  // the grid marks the channels that played
        ASSERT_EQ(cell(1, 1, 2), "ON");
        c.act();
        mem->clearSent();
        tick(40);
        chanset32 heard = 0;
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0)
                heard |= chanset32{1} << ((b[0] & 15) + 1);
        EXPECT_EQ(heard, (chanset32{1} << c.melody) | (chanset32{1} << 10));
        for (int ch = 1; ch <= 16; ++ch)
            EXPECT_EQ(voiceinfo->m.row(mix::mainrow).colour[ch] == mix::Colour::yellow, chanHas(heard, ch))
                << "label " << ch;
    }
    voiceinfo->Hide();
}

// A channel move while the chord sounds: the moved notes end on the channel they started on
// (their note-offs now go out on the new one, which never struck them); the notes of another
// slot on that channel stay as they are.
TEST_F(AssemblyTest, ChannelMoveWhileTheChordSoundsLeavesNoNoteHanging)
{
    play({{1, 60, true, 5, 1}, {40, 60, false, 5, 1}, {1, 64, true, 5, 1}, {40, 64, false, 5, 1},
          {1, 15, true, 5, 1}, {40, 15, false, 5, 1}, {1, 67, true, 5, 2}, {40, 67, false, 5, 2}});
    f->initbut();
    ASSERT_EQ(cell(1, 5, 1), "ON");
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    const PlayedEdit r = playedit(loop, 10, 60, [&] {
        const TPoint a = at(1, 5, 1), b = at(1, 7, 1);
        f->SGMouseDown(1, mbRight, {}, a.x, a.y);
        f->SGMouseUp(1, mbRight, {}, b.x, b.y);
    });
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
    ASSERT_EQ(r.before, (WireModel::Keys{{5, 15}, {5, 60}, {5, 64}, {5, 67}}));
    EXPECT_EQ(WireModel::after(r.sent, r.before, WireModel::EndsNothing), (WireModel::Keys{{5, 67}})) << "right after the move";
    EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
    EXPECT_EQ(cell(1, 7, 1), "ON");
}

// An edit of the playing list cuts notes whose own note-offs will not come: drums and notes below
// the output sweep's window too. Each ends through the Main loop's record, so the loop forgets
// it: ending what the loop holds afterwards sends no note-off for a key the edit had ended.
TEST_F(AssemblyTest, CutNotesEndThroughTheLoopsRecord)
{
    struct Case {
        const char *name;
        std::vector<N> start;
        std::function<void()> prepare;  // before the loop plays
        std::function<void()> edit;     // while the cut notes sound
        WireModel::Keys cut;                   // what the edit ends
    };
    const std::vector<Case> cases{
        {"a full undo takes out the drum and the low note added since the copy",
         {{0, 60, true, 1, 1}, {40, 60, false, 1, 1}},
         [&] {
             f->undoMouseUp(mbMiddle);
             add(mainst, 2, 36, true, 10);
             add(mainst, 30, 36, false, 10);
             add(mainst, 2, 15, true, 2);
             add(mainst, 30, 15, false, 2);
         },
         [&] { f->undoClick(nullptr); },
         {{10, 36}, {2, 15}}},
        {"a slot's low note moved to another channel",
         {{1, 15, true, 5, 1}, {40, 15, false, 5, 1}, {1, 60, true, 5, 1}, {40, 60, false, 5, 1}},
         [&] { f->initbut(); },
         [&] {
             const TPoint a = at(1, 5, 1), b = at(1, 7, 1);
             f->SGMouseDown(1, mbRight, {}, a.x, a.y);
             f->SGMouseUp(1, mbRight, {}, b.x, b.y);
         },
         {{5, 15}}},
    };
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        mp->chansused = 0;
        play(c.start);
        mp->chanset = ALLBUT10 | (1u << 10);
        mp->mtimercnt = 0;
        c.prepare();
        const PlayedEdit r = playedit(loop, 10, 60, c.edit);
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        for (const auto &k : c.cut)
            ASSERT_TRUE(r.before.count(k)) << k.first << ":" << k.second << " sounds before the edit";
        EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
        // The Grid's chop "Off" ends every note the Main loop holds, with no port reset before it.
        mem->clearSent();
        pianoroll->Off1Click(nullptr);
        EXPECT_TRUE(WireModel::after(sent(), r.later, WireModel::EndsNothing).empty());
        for (auto [ch, n] : staleoffs(sent(), r.later))
            ADD_FAILURE() << "the loop releases ch" << ch << " note " << n << " again, which the edit had ended";
    }
}

// "Stretch" drags down three rows and up one: the note a stretch pushed as far as the parked
// notes comes back with the compress, while a removed note parked there stays where it is.
TEST_F(AssemblyTest, StretchedFarAndCompressedBackTellsStretchedNotesFromParkedOnes)
{
    play({{0, 60, true, 5, 1}, {20, 60, false, 5, 1}, {64, 62, true, 5, 1}, {90, 62, false, 5, 1},
          {96 + assembly::removeend, 64, true, 5, 1}});
    ASSERT_EQ(midiplayer->sectionsdiv(), 4);
    f->strch->setChecked(true);
    const TPoint p = at(1, 5, 8);
    f->SGMouseDown(1, mbLeft, {}, p.x, p.y);
    for (int r : {9, 10, 11, 10})
        move(1, 5, r, TShiftState(ssLeft));
    f->SGMouseUp(1, mbLeft, {}, p.x, p.y);
    std::vector<int> times;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        times.push_back(n->miditime);
    // 64 -> 96 -> 144 -> 216 -> 162; 90 -> 135 -> 202 -> 303 -> 228.
    EXPECT_EQ(times, (std::vector<int>{0, 51, 162, 228, 96 + assembly::removeend}));
}
