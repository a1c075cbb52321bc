// The Grid window and OnMove Play as a user drives them: modes and captions, menus and layers,
// the pointer's audition, row cut and add with the clock held, undo, layout and screenshots.
#include "player/PlayerFixture.h"

#include "controls/Forms.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "common/PlayedEdit.h"
#include "player/PlayerReplace.h"
#include "player/ClockHold.h"
#include "player/ListEdits.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <cstdlib>
#include <functional>

namespace {
QString shotDir()
{
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = env ? QString(env) : QString("/tmp/shots/editors");
    QDir().mkpath(dir);
    return dir;
}

class GridWindow : public PlayerTest {
protected:
    Tpianoroll &g = (startProgram(), *pianoroll);  // the program runs before the window is named
    // The pixel inside cell (col, row) of the roll, scrolled into view.
    std::pair<int, int> at(int col, int row)
    {
        if (row > 0)
            g.StringGrid1->setTopRow(std::max(1, row - 5));
        const TRect r = g.StringGrid1->CellRect(col, row);
        return {r.Left + 3, r.Top + 3};
    }
    void click(TMouseButton b, int col, int row, TShiftState s = {})
    {
        // Through the grid itself, so that its current cell and selection follow the press.
        auto [x, y] = at(col, row);
        g.StringGrid1->doMouseDown(b, s, x, y);
        g.StringGrid1->doMouseUp(b, s, x, y);
    }
    void openGrid(int numinloop)
    {
        mp->numinloop = uint16_t(numinloop);
        g.open();
    }
    void TearDown() override
    {
        g.Hide();
        edits::rewriting = nullptr;
        PlayerTest::TearDown();
    }
};
}  // namespace

TEST_F(GridWindow, ModesExcludeEachOtherAndShapeNamesItsPair)
{
    g.vol->setChecked(true);
    g.Add->setChecked(true);
    EXPECT_FALSE(g.vol->Checked());
    g.Cut->setChecked(true);
    EXPECT_FALSE(g.Add->Checked());
    g.shape->setChecked(true);
    EXPECT_FALSE(g.Cut->Checked());
    g.vol->setChecked(true);
    EXPECT_FALSE(g.shape->Checked());
    g.dup->setChecked(true);
    EXPECT_FALSE(g.vol->Checked());
    g.dup->setChecked(false);

    g.shape->setChecked(true);
    g.shapeMouseUp(mbRight);
    EXPECT_EQ(g.shape->Caption(), "ShapeAllRel");
    g.shapeMouseUp(mbRight);
    EXPECT_EQ(g.shape->Caption(), "Shape");
    g.shapeMouseUp(mbRight);
    g.shapeMouseUp(mbMiddle);
    EXPECT_EQ(g.shape->Caption(), "ShapeAll");
    g.shapeMouseUp(mbMiddle);
    EXPECT_EQ(g.shape->Caption(), "ShapeAllRel");
    g.shape->setChecked(false);
    g.shape->setChecked(true);  // switching on starts again from "Shape"
    EXPECT_EQ(g.shape->Caption(), "Shape");
}

// Closing puts back the window's modes and the two selection flags it shares with Player 1
// (set by a selection captured on the keyboard).
TEST_F(GridWindow, ClosingClearsTheModesAndThePlayersSelectionFlags)
{
    openGrid(16);
    g.loopselect->setChecked(true);
    g.loopselectMouseUp(mbRight);
    ASSERT_EQ(g.loopselect->Caption(), "Loop Select2");
    mp->grdseltrig = true;
    g.StayAt1->setChecked(true);
    g.accgroove->setChecked(true);
    g.hideshow->setCaption("Hide");
    g.Close();
    EXPECT_FALSE(g.Showing());
    EXPECT_FALSE(mp->grdseltrig);
    EXPECT_FALSE(g.loopselect->Checked());
    EXPECT_FALSE(g.loopselect2);
    EXPECT_EQ(g.loopselect->Caption(), "Loop Select");
    EXPECT_FALSE(g.StayAt1->Checked());
    EXPECT_FALSE(g.accgroove->Checked());
    EXPECT_EQ(g.hideshow->Caption(), "Show");
}

// "Cut" switched on takes every channel but 10 while Player 1's "Select All" is checked, else
// the channels of the chosen list.
TEST_F(GridWindow, CutTakesEveryChannelWithPlayerOnesSelectAll)
{
    mp->chans2used = (1u << 3) | (1u << 5);
    g.RadioGroup1->setItemIndex(1);
    g.addchn->setValue(0);
    for (const bool all : {true, false}) {
        mp->replacegroup->Usechans->setChecked(all);
        g.Cut->setChecked(false);
        mp->chansetpr = 0;
        g.Cut->setChecked(true);
        EXPECT_EQ(mp->chansetpr, all ? ALLBUT10 : mp->chans2used) << all;
    }
    g.Cut->setChecked(false);
    mp->replacegroup->Usechans->setChecked(false);
    g.RadioGroup1->setItemIndex(0);
}

TEST_F(GridWindow, AddChoosesTheChannelsAndItsMenuKeepsOneRadio)
{
    mp->chans2used = (1u << 3) | (1u << 5);
    g.RadioGroup1->setItemIndex(1);
    g.Add->setChecked(true);
    EXPECT_EQ(mp->chansetpr, mp->chans2used);
    g.addchn->setValue(7);
    EXPECT_EQ(mp->chansetpr, 1u << 7);
    g.RadioGroup1->setItemIndex(0);
    g.addchn->setValue(0);
    EXPECT_EQ(mp->chanset, ALLBUT10);

    g.addpopupClick(g.Atnotes);
    EXPECT_TRUE(g.Atnotes->Checked());
    EXPECT_FALSE(g.Dall->Checked());
    g.Add->setChecked(false);
    mp->k1all = true;
    g.addpopupClick(g.K1);  // only while "Add" is checked
    EXPECT_FALSE(g.K1->Checked());
    EXPECT_TRUE(g.Atnotes->Checked());
    EXPECT_FALSE(mp->k1all);
    g.addpopupClick(g.OnClick1);
    EXPECT_FALSE(g.OnCell1->Checked());
    g.addpopupClick(g.Dall);
}

TEST_F(GridWindow, ChopMenusAndTheirLayers)
{
    // Count without marks: gostat, but no "Chop" and popused untouched.
    g.popused = false;
    g.countskipClick(true);
    EXPECT_TRUE(g.gostat);
    EXPECT_FALSE(g.StayAt1->Checked());
    EXPECT_FALSE(g.popused);
    // Skip while Player 1 repeats only sets gostat.
    g.gostat = false;
    mp->repeatbool = true;
    g.countskipClick(false);
    EXPECT_TRUE(g.gostat);
    EXPECT_FALSE(g.SkipbetweenX1->Checked());
    mp->repeatbool = false;

    g.marks.resize(20);
    g.marks.set(4, true);
    g.marks.rebuild();
    g.countskipClick(true);
    EXPECT_TRUE(g.StayAt1->Checked());
    EXPECT_TRUE(g.popused);
    EXPECT_EQ(mp->sLabel1->Caption(), "Counter On");
    // Middle clicks on a fresh Main triple: layer 2 at 1 and, by the second step, layer 3 at 2.
    g.FormMouseUp(mbMiddle);
    EXPECT_EQ(mp->st2, 1);
    EXPECT_EQ(mp->st3, 2);
    EXPECT_TRUE(mp->st2go && mp->st3go);
    EXPECT_FALSE(voiceinfo->st2bool);
    EXPECT_TRUE(voiceinfo->st3bool);
    g.FormMouseUp(mbMiddle);
    EXPECT_TRUE(voiceinfo->st2bool && voiceinfo->st3bool);
    // The wheel moves the layer the flags name, once per player tick.
    voiceinfo->st2bool = false;
    mp->arpseqtim = mp->lastarpseqtim + 1;
    g.FormMouseWheel(true, {});
    g.FormMouseWheel(true, {});
    EXPECT_EQ(mp->st3, 1);
    // "Off" ends it all but keeps the layer shifts.
    g.O1Click(nullptr);
    EXPECT_FALSE(g.gostat || g.popused || g.StayAt1->Checked() || mp->st2go || mp->st3go);
    EXPECT_EQ(mp->st3, 1);
}

TEST_F(GridWindow, AuditionAndHeaderMarksByPointer)
{
    openGrid(16);
    mem->clearSent();
    g.addchn->setValue(0);
    PianoGraph->pianochan = 4;
    click(mbLeft, 0, 99);  // the pitch column of row 99: middle C
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 60, 97), off(4, 60)})) << "struck once, released once";
    // A left press in the header toggles its mark and rebuilds the mark set.
    auto [x, y] = at(5, 0);
    g.StringGrid1->doMouseDown(mbLeft, {}, x, y);
    EXPECT_EQ(g.StringGrid1->Cells(5, 0), "X");
    EXPECT_TRUE(g.marks.colx.test(5));
    g.StringGrid1->doMouseDown(mbLeft, {}, x, y);
    EXPECT_EQ(g.StringGrid1->Cells(5, 0), "");
    EXPECT_TRUE(g.marks.colx.none());
}

TEST_F(GridWindow, CutClickRemovesTheRowWithTheClockHeld)
{
    playMain({{3, 60, 1}, {5, 60, 0}, {7, 62, 1}}, 16);
    openGrid(16);
    startRecording();
    mp->Timer1->setEnabled(true);
    bool heldeach = true;
    int rewrites = 0;
    edits::rewriting = [&] {
        ++rewrites;
        heldeach = heldeach && !mp->Timer1->Enabled() && ClockHold::depth() > 0;
    };
    g.Cut->setChecked(true);
    mp->mainnotes.strike(60, 90, 1);  // the loop sounds the note
    mem->clearSent();
    click(mbLeft, 9, 99);
    edits::rewriting = nullptr;
    EXPECT_GT(rewrites, 0);
    EXPECT_TRUE(heldeach);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the clock runs again after the release";
    // Both nodes of pitch 60 leave: pitch 20, time loop + 5000, each recorded; the sounding note
    // ends once, through the loop's record.
    EXPECT_EQ(mainst->midinum, 20);
    EXPECT_EQ(mainst->miditime, 5016);
    EXPECT_EQ(mainst->link->miditime, 5016);
    EXPECT_EQ(mainst->link->link->midinum, 62);
    const std::vector<Bytes> s = sent();
    EXPECT_EQ(std::count(s.begin(), s.end(), off(1, 60)), 1);
    EXPECT_EQ(rows().size(), 2u);
    mp->Timer1->setEnabled(false);
}

TEST_F(GridWindow, UnderMidiClockTheReleaseHoldsTheTickFlag)
{
    playMain({{3, 60, 1}}, 16);
    openGrid(16);
    Form1->Defain->setChecked(true);
    mp->dotimer = true;
    bool flagoff = true;
    edits::rewriting = [&] { flagoff = flagoff && !mp->dotimer; };
    g.Cut->setChecked(true);
    click(mbLeft, 3, 99);
    edits::rewriting = nullptr;
    EXPECT_TRUE(flagoff);
    EXPECT_TRUE(mp->dotimer);
    EXPECT_FALSE(mp->Timer1->Enabled()) << "the timer is never touched under MIDI clock";
    // Not playing: the flag stays off after the release.
    storeplay = false;
    click(mbLeft, 4, 99);
    EXPECT_FALSE(mp->dotimer);
    Form1->Defain->setChecked(false);
}

TEST_F(GridWindow, AddByClickThenUndoAndRedo)
{
    playMain({{3, 60, 1}, {5, 60, 0}}, 16);
    mp->samSpin->setValue(1);
    openGrid(16);
    g.Add->setChecked(true);  // takes the undo copy and checks "Harmonize Add/Move"
    g.harmv->setChecked(false);
    click(mbLeft, 6, 97);     // note 62 at 6
    std::vector<int> got;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        if (p->midinum == 62)
            got.push_back(p->miditime);
    EXPECT_EQ(got, (std::vector<int>{6, 6 + 4}));  // every section in scope: note-off 4 later
    mp->redo->setChecked(true);
    g.undoButClick();
    int n = 0;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        n += p->midinum == 62;
    EXPECT_EQ(n, 0);
    g.undoButClick();  // with "Redo" the second undo brings the add back
    n = 0;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        n += p->midinum == 62;
    EXPECT_EQ(n, 2);
    mp->redo->setChecked(false);
    // Nothing playing or paused: refused.
    storeplay = false;
    g.Cop2chan();
    g.undoButClick();
    n = 0;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        n += p->midinum == 62;
    EXPECT_EQ(n, 2);
}

// Undo while the loop plays: every note the loop started before it ends, the loop plays on
// with whole notes, and no note-off goes to a note the players never sound.
TEST_F(GridWindow, UndoWhilePlayingLeavesNoNoteHanging)
{
    struct Node {
        int t, num;
        bool on;
        int ch;
        bool operator==(const Node &) const = default;
        std::string str() const
        {
            return "{t" + std::to_string(t) + " n" + std::to_string(num) + (on ? " on" : " off") + " ch" +
                   std::to_string(ch) + "}";
        }
    };
    auto text = [](const std::vector<Node> &v) {
        std::string s;
        for (const Node &n : v)
            s += n.str();
        return s;
    };
    struct Case {
        const char *name;
        std::function<void(midifpointer)> edit;  // the edit made after the copy
        TMouseButton button;                     // left: full undo, right: channels and range
        bool selfilter;
    };
    const std::vector<Node> start{{0, 60, true, 1}, {40, 60, false, 1}, {4, 36, true, 10}, {44, 36, false, 10}};
    auto raise = [](midifpointer l) {
        for (midifpointer p = l; p->link; p = p->link)
            p->midinum = int16_t(p->midinum + 2);
    };
    const std::vector<Case> cases{
        {"adds lengthened the list: drums and low notes are cut while sounding",
         [](midifpointer l) {
             add(l, 2, 38, true, 10);
             add(l, 30, 38, false, 10);
             add(l, 2, 15, true, 2);
             add(l, 30, 15, false, 2);
         },
         mbLeft, false},
        {"notes moved whole, their note-offs beyond the range: restored whole", raise, mbRight, false},
        {"a selection made after the copy: the selected list notes are restored",
         [&](midifpointer l) {
             raise(l);
             for (midifpointer p = l; p->link; p = p->link)
                 p->proll = p->midion;
         },
         mbRight, true},
        {"a muted note-on is overwritten: nothing for note 0",
         [](midifpointer l) {
             l->tmpnum = l->midinum;
             l->midinum = 0;
         },
         mbLeft, false},
    };
    const LoopUnderTest loop{[&] { tick(); }, mem, &mp->mtimercnt};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freelist(mp->mf12st);
        mp->mf12st = newlist();
        for (const Node &n : start)
            add(mp->mf12st, n.t, n.num, n.on, n.ch);
        playMain({}, 96);
        mp->buttnon = 1;
        mp->chansetpr = (1u << 1) | (1u << 10) | (1u << 2);
        mp->loopfromvar = 0;  // the channel undo restores the notes starting in 0..30
        mp->looptovar = 30;
        mp->mtimercnt = 0;
        ::selfilter = false;
        g.undoButMouseUp(mbMiddle);
        c.edit(mainst);
        ::selfilter = c.selfilter;
        const PlayedEdit r = playedit(loop, 10, 60, [&] {
            if (c.button == mbLeft)
                g.undoButClick();
            else
                g.undoButMouseUp(mbRight);
            std::vector<Node> got;
            for (midifpointer p = mainst; p->link; p = p->link)
                got.push_back({p->miditime, p->midinum, p->midion, p->midichan});
            EXPECT_EQ(text(got), text(start));
        });
        ASSERT_TRUE(r.reached);
        EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
        EXPECT_TRUE(WireModel::after(r.sent, r.before, WireModel::EndsNothing).empty());
        for (const Bytes &b : r.sent)
            EXPECT_GE(b[1], 11) << "a note-off for a note never played";
        EXPECT_TRUE(r.later.empty()) << "a pass later, between the notes";
        // What the undo cut ended through the loop's record: the chop "Off", which ends every
        // note the Main loop holds, releases none of it again.
        mem->clearSent();
        pianoroll->Off1Click(nullptr);
        for (auto [ch, n] : staleoffs(sent(), r.later))
            ADD_FAILURE() << "the loop releases ch" << ch << " note " << n << " again, which the undo had ended";
    }
    ::selfilter = false;
}

TEST_F(GridWindow, PlayerDrawsPlayedNotesIntoTheShownGrid)
{
    playMain({{3, 60, 1}}, 16);
    openGrid(16);
    g.hideshowClick(nullptr);  // "Hide": notes are drawn
    mainst->midinote = int16_t(noteClass(60));
    mp->stayin = false;  // names, not channels
    mp->mtimercnt = 3;
    mp->lastsftim = 2;
    tick();
    EXPECT_EQ(g.StringGrid1->Cells(3, 99), useflats ? flatnames[noteClass(60)] : sharpnames[noteClass(60)]);
    EXPECT_EQ(g.cells.written(), 1u);
    g.clearcells();
    EXPECT_EQ(g.StringGrid1->Cells(3, 99), "");
}

TEST_F(GridWindow, LayoutAndScreenshots)
{
    playMain({{3, 60, 1}, {5, 64, 1}, {9, 67, 1}}, 32);
    openGrid(33);
    g.hideshowClick(nullptr);
    g.drawnote(3, 60, 1, false);
    g.drawnote(5, 64, 1, false);
    g.drawnote(9, 67, 2, true);
    g.marks.resize(g.StringGrid1->ColCount());
    for (int c : {2, 5, 9}) {
        g.marks.set(c, true);
        g.StringGrid1->setCells(c, 0, "X");
    }
    g.StringGrid1->setTopRow(85);
    g.AccChopClick(nullptr);
    auto fits = [](TForm &f) {
        for (TControl *k : f.Controls()) {
            if (!k->Visible())
                continue;
            EXPECT_LE(k->Left() + k->Width(), f.ClientWidth()) << k->Name();
            EXPECT_LE(k->Top() + k->Height(), f.ClientHeight()) << k->Name();
            if (!k->Caption().empty() && !dynamic_cast<TGroupBox *>(k)) {
                EXPECT_GE(k->Width(), k->CaptionFitWidth()) << k->Name() << " \"" << k->Caption() << "\"";
            }
        }
    };
    fits(g);
    // The longest captions the boxes take.
    g.shape->setCaption("ShapeAllRel");
    g.harmv->setCaption("H. To Acc/Section2");
    g.usekeybd->setCaption("Acc Times Only3");
    g.accgroove->setCaption("Acc Template Add/Move2");
    g.loopselect->setCaption("Loop Select2");
    fits(g);
    fits(*mmoves);
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory((QString(QV_SOURCE_DIR) + "/Skins/").toStdString());
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        const QString tag = QString(skin).replace(' ', '_');
        for (auto [form, name] : {std::pair<TForm *, const char *>{pianoroll, "grid"}, {mmoves, "onmove"}}) {
            form->Show();
            EXPECT_TRUE(grabForm(*form).save(shotDir() + "/" + name + "_" + tag + ".png")) << skin;
            form->Hide();
        }
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

TEST_F(GridWindow, KeysPlayFromTheComputerKeyboardAndNudgeTheAcc)
{
    Form1->P1->setChecked(true);
    mp->vo = 107;
    mp->oc = 0;
    mp->ch = 2;
    mp->lastnm = 0;
    mem->clearSent();
    char k = 'c';
    g.OnKeyPress(&g, k);
    EXPECT_EQ(mp->vo, 127);
    g.OnKeyPress(&g, k);  // at its top: no change
    EXPECT_EQ(mp->vo, 127);
    k = 'a';
    g.OnKeyPress(&g, k);
    g.OnKeyPress(&g, k);  // a held key repeats: one note-on
    uint16_t up = 'A';
    g.OnKeyUp(&g, up, {});
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 60, 127), off(2, 60)}));
    Form1->P1->setChecked(false);

    // Store mode: the arrow keys nudge the Acc loop by a tick; parked events stay parked.
    midifpointer saved = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 0, 50, true, 1);
    add(acc, 5, 50, false, 1);
    add(acc, 16 + 5000, 52, true, 1);
    const int32_t len = mp->loopnums[17];
    mp->loopnums[17] = 16;
    uint16_t down = VK_DOWN;
    g.OnKeyUp(&g, down, {});
    EXPECT_EQ(acc->miditime, 15);  // below 0 wraps to the loop's last tick
    EXPECT_EQ(acc->link->miditime, 4);
    EXPECT_EQ(acc->link->link->miditime, 5016);
    mp->loopnums[17] = 0;  // no Acc loop: nothing moves
    g.OnKeyUp(&g, down, {});
    EXPECT_EQ(acc->link->miditime, 4);
    mp->loopnums[17] = len;
    mp->mfsustst = saved;
    freelist(acc);
}

TEST_F(GridWindow, KbLoopSnapAddsAtTheLatestKeyboardLoopTime)
{
    playMain({{3, 60, 1}, {5, 60, 0}}, 600);
    openGrid(64);
    g.Add->setChecked(true);
    g.harmv->setChecked(false);
    g.addpopupClick(g.K1);
    ASSERT_TRUE(g.K1->Checked());
    PianoGraph->tmonlyset.reset();
    PianoGraph->tmonlyset.set(7);
    PianoGraph->tmonlyset.set(20);
    auto added = [] {
        std::vector<int> v;
        for (midifpointer p = mainst; p && p->link; p = p->link)
            if (p->midinum == 62)
                v.push_back(p->miditime);
        return v;
    };
    mp->mtimercnt = 15;  // the latest loop time at or before 15 is 7
    click(mbLeft, 30, 97);
    EXPECT_EQ(added(), (std::vector<int>{7, 11}));
    mp->mtimercnt = 270;  // second half: 20 + 250
    click(mbLeft, 31, 97);
    EXPECT_EQ(added(), (std::vector<int>{7, 11, 270, 274}));
    mp->mtimercnt = 5;  // nothing at or before 5: no add
    click(mbLeft, 32, 97);
    EXPECT_EQ(added().size(), 4u);
    g.addpopupClick(g.Dall);
    PianoGraph->tmonlyset.reset();
}

TEST_F(GridWindow, RightDragMovesTheSelectionOneCellPerEvent)
{
    playMain({{4, 60, 1}, {6, 60, 0}, {9, 64, 1}}, 32);
    mp->loopfromvar = 0;  // the range a playing slot gets
    mp->looptovar = 32;
    mp->samSpin->setValue(1);
    openGrid(33);
    g.usekeybd->setChecked(false);
    g.harmv->setChecked(false);
    for (midifpointer p = mainst; p && p->link; p = p->link)
        p->midimoveud = true;
    click(mbLeft, 4, 99);  // selects the note at 4
    ASSERT_TRUE(selfilter);
    ASSERT_TRUE(mainst->proll);
    auto [x0, y0] = at(4, 99);
    g.StringGrid1->doMouseDown(mbRight, {}, x0, y0);
    g.lastcol = 4;  // the previous drag ended where this one starts
    g.lastrow = 99;
    // The pointer jumps; the selection follows one cell per event.
    const std::pair<int, int> path[] = {{6, 101}, {7, 102}, {7, 101}, {7, 101}};
    for (auto [c, r] : path) {
        const TRect rc = g.StringGrid1->CellRect(c, r);
        g.StringGrid1->doMouseMove(TShiftState{ssRight}, rc.Left + 3, rc.Top + 3);
    }
    // Two events to the right, two down then one up: however far the pointer jumped.
    EXPECT_EQ(g.accumrow, 1);
    EXPECT_EQ(g.accumcol, -2);
    const TRect rc = g.StringGrid1->CellRect(7, 101);
    g.StringGrid1->doMouseUp(mbRight, {}, rc.Left + 3, rc.Top + 3);
    // One row down, two columns right: pitch 59 at 6, its note-off with it; 64 untouched.
    EXPECT_EQ(mainst->midinum, 59);
    EXPECT_EQ(mainst->miditime, 6);
    EXPECT_EQ(mainst->link->midinum, 59);
    EXPECT_EQ(mainst->link->miditime, 8);
    EXPECT_EQ(mainst->link->link->midinum, 64);
    EXPECT_EQ(g.accumrow, 0);
    selfilter = false;
}

// A selection made in the Grid replaces Player 1's Kb Lp filter, as the keyboard's and the Mix
// window's selections do: "Kb Lp Filter" unchecked and, while the Kb Lp pattern runs without
// humanize, its chosen section numbers dropped. A release that selects nothing leaves them.
TEST_F(GridWindow, ASelectionEndsTheKbLpFilterAndItsSectionMarks)
{
    playMain({{4, 60, 1}, {6, 60, 0}}, 32);
    mp->loopfromvar = 0;
    mp->looptovar = 32;
    mp->samSpin->setValue(1);
    openGrid(33);
    g.usekeybd->setChecked(false);
    g.harmv->setChecked(false);
    struct Case {
        const char *what;
        int row;  // 99 holds the note 60, 90 nothing
        bool humanz;
        bool filterkept, markskept;
    };
    const Case cases[] = {
        {"a note selected", 99, false, false, false},
        {"a note selected, humanize on", 99, true, false, true},
        {"nothing selected", 90, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mp->kblpleft = true;
        mp->humanz = c.humanz;
        mp->ploptions.useflt->setChecked(true);
        mp->lastselset.reset();
        mp->lastselset.set(3);
        mp->llabs[3]->Font().setStyle(TFontStyles{fsBold, fsUnderline});
        click(mbLeft, 4, c.row);
        EXPECT_EQ(selfilter, c.row == 99) << "the selection stays";
        EXPECT_EQ(mainst->proll, c.row == 99);
        EXPECT_EQ(mp->ploptions.useflt->Checked(), c.filterkept);
        EXPECT_EQ(mp->lastselset.test(3), c.markskept);
        EXPECT_EQ(mp->llabs[3]->Font().Style().empty(), !c.markskept);
    }
    mp->kblpleft = mp->humanz = false;
    mp->lastselset.reset();
    mp->llabs[3]->Font().setStyle(TFontStyles{});
    mp->ploptions.useflt->setChecked(false);
    selfilter = false;
}

TEST_F(GridWindow, MoveUnderHToAccSnapsEachSectionToItsOwnAccNotes)
{
    // Section Div 4, numinloop 24: the Acc plays 64 in the first section and 67 in the second.
    playMain({{5, 62, 1}, {7, 62, 0}, {30, 62, 1}, {32, 62, 0}}, 96);
    mp->loopfromvar = 0;
    mp->looptovar = 96;
    mp->samSpin->setValue(4);
    openGrid(24);
    midifpointer saved = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 10, 64, true, 2);
    add(acc, 30, 67, true, 2);
    mp->chans2used = 1u << 2;
    g.harmv->setChecked(true);
    g.harmvMouseUp(mbRight);
    ASSERT_EQ(g.harmv->Caption(), "H. To Acc/Section");
    for (midifpointer p = mainst; p && p->link; p = p->link) {
        p->midimoveud = true;
        p->proll = p->midion;
    }
    selfilter = true;
    g.accumrow = g.accumcol = 0;
    const TRect rc = g.StringGrid1->CellRect(5, 0);
    g.StringGrid1->doMouseUp(mbRight, {}, rc.Left + 3, 40);
    EXPECT_EQ(mainst->midinum, 64);
    EXPECT_EQ(mainst->link->midinum, 64) << "its note-off follows";
    EXPECT_EQ(mainst->link->link->midinum, 67);
    selfilter = false;
    g.harmvMouseUp(mbRight);  // back to the Main list's set
    mp->mfsustst = saved;
    freelist(acc);
}

TEST_F(GridWindow, ShapeUnderHToAccTakesTheAccNotesOfItsTime)
{
    playMain({{3, 60, 1}, {5, 60, 0}, {8, 60, 1}, {10, 60, 0}}, 32);
    mp->samSpin->setValue(1);
    openGrid(33);
    midifpointer saved = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 3, 67, true, 2);
    mp->chans2used = 1u << 2;
    g.shape->setChecked(true);
    g.harmv->setChecked(true);
    g.harmvMouseUp(mbRight);  // "H. To Acc/Section", "Acc Times Only" unchecked
    g.usekeybd->setChecked(true);  // now checked: only times the Acc plays at
    g.ACol = 3;
    g.ARow = 97;  // note 62
    g.lastrow = 96;
    g.moveshape();
    EXPECT_EQ(mainst->midinum, 67) << "62 snaps to the Acc's 67 at tick 3";
    g.ACol = 8;
    g.moveshape();
    EXPECT_EQ(mainst->link->link->midinum, 60) << "no Acc note at 8: nothing moves";
    g.harmvMouseUp(mbRight);
    g.shape->setChecked(false);
    mp->mfsustst = saved;
    freelist(acc);
}

TEST_F(GridWindow, AccGrooveTakesTheAccTimesAndItsTemplateTurnsOver)
{
    playMain({{3, 60, 1}}, 300);
    midifpointer saved = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 5, 50, true, 2);
    add(acc, 251, 50, true, 2);  // the second half keeps it as 1
    add(acc, 501, 50, true, 2);  // beyond both halves: not kept
    mp->chans2used = 1u << 2;
    g.accgroove->setChecked(true);
    EXPECT_TRUE(PianoGraph->tmonlyset.test(5));
    EXPECT_TRUE(PianoGraph->tm5onlyset.test(1));
    EXPECT_EQ(PianoGraph->tmonlyset.count() + PianoGraph->tm5onlyset.count(), 2u);
    const int32_t len = mp->loopnums[17];
    mp->loopnums[17] = 260;
    g.accgroove->OnMouseUp(g.accgroove, mbRight, {}, 0, 0);
    EXPECT_EQ(g.accgroove->Caption(), "Acc Template Add/Move2");
    EXPECT_FALSE(PianoGraph->tmonlyset.test(5));
    EXPECT_TRUE(PianoGraph->tmonlyset.test(6));
    EXPECT_FALSE(PianoGraph->tm5onlyset.test(1));
    EXPECT_TRUE(PianoGraph->tm5onlyset.test(10));   // 260
    EXPECT_FALSE(PianoGraph->tm5onlyset.test(11));  // beyond the Acc loop
    g.accgroove->setChecked(false);
    EXPECT_EQ(g.accgroove->Caption(), "Acc Groove");
    mp->loopnums[17] = len;
    mp->mfsustst = saved;
    freelist(acc);
    PianoGraph->tmonlyset.reset();
    PianoGraph->tm5onlyset.reset();
}

// While the Grid shows the Acc (or the Acc2), the Acc step draws each note it sounds into its
// cell and clears the cells after it; a Grid showing another list or hidden draws nothing.
TEST_F(GridWindow, AccStepDrawsIntoTheGridShowingTheAcc)
{
    struct Case {
        const char *name;
        int list;   // the Grid's list choice
        bool hide;  // "Hide" pressed (drawing on)
        bool drawn;
    };
    const std::vector<Case> cases{
        {"Acc shown", 1, true, true},
        {"Main shown", 0, true, false},
        {"not drawing", 1, false, false},
    };
    for (const Case &c : cases) {
        reset();
        playMain({}, 200);
        midifpointer l = mp->mfsustst;
        add(l, 2, 60, true, 2);
        add(l, 4, 60, false, 2);
        voiceinfo->mixchns2 = 1u << 2;
        mp->loopnums[17] = 6;
        mp->msustinit = true;
        mp->accsfv = 1;
        mp->tadd2 = 1;
        mp->mtimercnt = 0;
        mp->mtimercnt2 = 0;
        openGrid(24);
        g.RadioGroup1->setItemIndex(c.list);
        mp->chansetpr = 1u << 2;
        if (c.hide && g.hideshow->Caption() != "Hide")
            g.hideshowClick(nullptr);
        if (!c.hide && g.hideshow->Caption() == "Hide")
            g.hideshowClick(nullptr);
        g.cells.write(9, 99, "x");  // a cell of the last pass, after the note's column
        g.StringGrid1->setCells(9, 99, "x");
        mp->stayin = false;
        mp->playsustClick();
        tick(3);
        const std::string name = useflats ? flatnames[noteClass(60)] : sharpnames[noteClass(60)];
        EXPECT_EQ(g.StringGrid1->Cells(2, 99), c.drawn ? name : "") << c.name;
        EXPECT_EQ(g.StringGrid1->Cells(9, 99), c.drawn ? "" : "x") << c.name;
        g.clearcells();
        mp->playsustClick();
    }
    voiceinfo->mixchns2 = 0;
}

// The Grid showing the Acc2 draws what the Acc2 step plays; a note of a channel kept for MIDI
// input is neither sent nor hidden from the Grid.
TEST_F(GridWindow, AccAndAcc2StepsDrawTheirNotesEvenOnInputChannels)
{
    struct Case {
        const char *name;
        int list;
        bool input;  // the note's channel belongs to MIDI input
        std::vector<Bytes> sent;
    };
    const std::vector<Case> cases{
        {"Acc2 shown", 2, false, {on(3, 60, 90)}},
        {"Acc2 note on an input channel", 2, true, {}},
        {"Acc note on an input channel", 1, true, {}},
    };
    for (const Case &c : cases) {
        reset();
        playMain({}, 200);
        if (c.list == 2) {
            add(mp->ntrlst, 1, 60, true, 3);
            acc2loop = 3;
            mp->storesavedntrl = true;
            voiceinfo->mixchns3 = chanset32{1} << 3;
            mp->acc2sfv = 1;
        } else {
            add(mp->mfsustst, 1, 60, true, 3);
            voiceinfo->mixchns2 = chanset32{1} << 3;
            mp->loopnums[17] = 6;
            mp->msustinit = true;
            mp->accsfv = 1;
            mp->tadd2 = 1;
            mp->mtimercnt2 = 0;
        }
        mp->midiinchans = c.input ? chanset32{1} << 3 : 0;
        openGrid(24);
        g.RadioGroup1->setItemIndex(c.list);
        mp->chansetpr = chanset32{1} << 3;
        if (g.hideshow->Caption() != "Hide")
            g.hideshowClick(nullptr);
        mp->stayin = false;
        if (c.list == 2)
            mp->ntrlplayClick(nullptr);
        else
            mp->playsustClick();
        mem->clearSent();
        tick(2);
        std::vector<Bytes> notes;
        for (const Bytes &b : sent())
            if ((b[0] & 0xE0) == 0x80)
                notes.push_back(b);
        EXPECT_EQ(notes, c.sent) << c.name;
        const std::string name = useflats ? flatnames[noteClass(60)] : sharpnames[noteClass(60)];
        EXPECT_EQ(g.StringGrid1->Cells(1, 99), name) << c.name;
        g.clearcells();
        if (c.list == 2)
            mp->ntrlplayClick(nullptr);
        else
            mp->playsustClick();
    }
    mp->midiinchans = 0;
    voiceinfo->mixchns2 = voiceinfo->mixchns3 = 0;
}

// "Chord (KB 'With' pointers)": a click adds the row's note and one voice per checked "With"
// box of the keyboard view, voice i taking the i-th interval spin; "Distrib Chan" gives each
// voice its channel from the keyboard's list.
TEST_F(GridWindow, ChordAddTakesTheKeyboardsWithPointers)
{
    struct Case {
        const char *name;
        bool dist;
        std::vector<std::pair<int, int>> want;  // (pitch, channel) of the added note-ons
    };
    const std::vector<Case> cases{
        {"two boxes: the first two spins", false, {{62, 1}, {66, 1}, {69, 1}}},
        {"Distrib Chan", true, {{62, 4}, {66, 5}, {69, 6}}},
    };
    TPianoGraph *k = PianoGraph;
    for (const Case &c : cases) {
        playMain({{3, 60, 1}, {5, 60, 0}}, 16);
        mp->samSpin->setValue(1);
        openGrid(16);
        g.Add->setChecked(true);
        g.harmv->setChecked(false);
        g.addchn->setValue(0);
        if (!g.crd->Checked())
            g.addpopupClick(g.crd);
        k->WithInt->setChecked(true);
        k->WithInt2->setChecked(false);
        k->CntrPt->setChecked(true);
        k->cntrpt2->setChecked(false);
        k->intspin->setValue(4);
        k->int2Spin->setValue(7);
        k->CntrPtSpin->setValue(2);
        k->Dist->setChecked(c.dist);
        for (int i = 1; i <= 5; ++i)
            k->distar2[i] = uint8_t(3 + i);
        click(mbLeft, 6, 97);  // row of note 62
        std::vector<std::pair<int, int>> got;
        for (midifpointer p = mainst; p && p->link; p = p->link)
            if (p->midion && p->miditime == 6)
                got.emplace_back(p->midinum, p->midichan);
        EXPECT_EQ(got, c.want) << c.name;
        g.addpopupClick(g.crd);
        g.Add->setChecked(false);
        for (TCheckBox *b : {k->WithInt, k->CntrPt, k->Dist})
            b->setChecked(false);
        reset();
    }
}

// "Acc Times Only" under "H. To Acc/Section": a selected note moves only onto a time where the
// Acc plays in its section; the others keep pitch and time.
TEST_F(GridWindow, MoveUnderAccTimesOnlyLeavesNotesOffTheAccTimes)
{
    playMain({{5, 62, 1}, {7, 62, 0}, {30, 62, 1}, {32, 62, 0}}, 96);
    mp->loopfromvar = 0;
    mp->looptovar = 96;
    mp->samSpin->setValue(4);
    openGrid(24);
    midifpointer saved = mp->mfsustst, acc = newnode();
    mp->mfsustst = acc;
    add(acc, 10, 64, true, 2);  // first section: not at 5
    add(acc, 30, 67, true, 2);  // second section: at 30
    mp->chans2used = 1u << 2;
    g.harmv->setChecked(true);
    g.harmvMouseUp(mbRight);
    ASSERT_EQ(g.usekeybd->Caption(), "Acc Times Only");
    g.usekeybd->setChecked(true);
    for (midifpointer p = mainst; p && p->link; p = p->link) {
        p->midimoveud = true;
        p->proll = p->midion;
    }
    selfilter = true;
    g.accumrow = g.accumcol = 0;
    const TRect rc = g.StringGrid1->CellRect(5, 0);
    g.StringGrid1->doMouseUp(mbRight, {}, rc.Left + 3, 40);
    std::vector<std::pair<int, int>> got;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        got.emplace_back(p->miditime, p->midinum);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 62}, {7, 62}, {30, 67}, {32, 67}}));
    selfilter = false;
    g.usekeybd->setChecked(false);
    g.harmvMouseUp(mbRight);
    mp->mfsustst = saved;
    freelist(acc);
}

// With Player 1's "Expand" on the list shown, Arrange, Shape and Add keep each channel's last
// written pitch for it.
TEST_F(GridWindow, ArrangeShapeAndAddKeepTheExpandMemory)
{
    playMain({{2, 60, 1}, {4, 60, 0}, {6, 64, 1}, {8, 64, 0}, {10, 67, 1}, {12, 67, 0}}, 16);
    mp->samSpin->setValue(1);
    openGrid(16);
    mp->chansetpr = mp->chansused = chanset32{1} << 1;
    mp->expand->setChecked(true);
    mp->chanxnum.fill(0);
    g.arrangeClick(nullptr);  // the first press moves one place: 60 -> 64, 64 -> 67, 67 -> 60, in list order
    EXPECT_EQ(mp->chanxnum[1], 60);
    g.harmv->setChecked(false);
    g.shape->setChecked(true);
    g.ACol = 2;
    g.ARow = 97;  // note 62
    g.moveshape();
    EXPECT_EQ(mp->chanxnum[1], 62);
    g.shape->setChecked(false);
    g.Add->setChecked(true);
    g.harmv->setChecked(false);
    g.addchn->setValue(1);
    g.ACol = 9;
    g.lastcol = 0;
    g.ARow = 95;  // note 64
    g.moveadd();
    EXPECT_EQ(mp->chanxnum[1], 64);
    g.Add->setChecked(false);
    g.addchn->setValue(0);
    // Without "Expand" the memory stays.
    mp->expand->setChecked(false);
    g.arrangeClick(nullptr);
    EXPECT_EQ(mp->chanxnum[1], 64);
    mp->chanxnum.fill(0);
}

// " Kb Lp Snap to" with "Chord (KB 'With' pointers)": every voice lands on the keyboard loop's
// time, each on its "Distrib Chan" channel.
TEST_F(GridWindow, KbLoopSnapAddsEveryChordVoice)
{
    playMain({{3, 60, 1}, {5, 60, 0}}, 600);
    openGrid(64);
    g.Add->setChecked(true);
    g.harmv->setChecked(false);
    g.addpopupClick(g.K1);
    if (!g.crd->Checked())
        g.addpopupClick(g.crd);
    TPianoGraph *k = PianoGraph;
    k->WithInt->setChecked(true);
    k->intspin->setValue(5);
    k->Dist->setChecked(true);
    k->distar2[1] = 2;
    k->distar2[2] = 7;
    PianoGraph->tmonlyset.reset();
    PianoGraph->tmonlyset.set(7);
    mp->mtimercnt = 15;
    click(mbLeft, 30, 97);  // note 62 and 62 + 5
    std::vector<std::array<int, 3>> got;
    for (midifpointer p = mainst; p && p->link; p = p->link)
        if (p->midion && p->midinum != 60)
            got.push_back({p->midinum, p->miditime, p->midichan});
    EXPECT_EQ(got, (std::vector<std::array<int, 3>>{{62, 7, 2}, {67, 7, 7}}));
    g.addpopupClick(g.crd);
    g.addpopupClick(g.Dall);
    g.Add->setChecked(false);
    for (TCheckBox *b : {k->WithInt, k->Dist})
        b->setChecked(false);
    PianoGraph->tmonlyset.reset();
}
