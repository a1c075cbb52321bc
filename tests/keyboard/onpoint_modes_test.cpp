// The on-point mode controls: the source radios, "Select", "Rec", the Acc grouping by marked
// keys, and the pitch-class lookup of table notes the pointer edits share.
#include "KbFixture.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/OnPointEdits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>

namespace {

struct N {
    int t, num;
    bool on;
    int ch;
};

// Appends the notes in the order given. The list ends in a node that is no note, so the walks here
// stop at the node without a link. The caller frees the list with freelist.
midifpointer build(std::initializer_list<N> nodes)
{
    midifpointer h = newlist();
    for (const N &n : nodes) {
        midiftype v;
        v.miditime = n.t;
        v.midinum = static_cast<int16_t>(n.num);
        v.midion = n.on;
        v.midichan = static_cast<uint8_t>(n.ch);
        appendnode(h, v);
    }
    return h;
}

std::vector<bool> prolls(midifpointer h)
{
    std::vector<bool> v;
    for (midifpointer n = h; n && n->link; n = n->link)
        v.push_back(n->proll);
    return v;
}

// ------------------------------------------------------------------ the capture walk alone

TEST(OnPointSelect, CountsAndMarksByChannelRule)
{
    // A note counts when it is a note-on at or before time 96 and its channel is 10 exactly when
    // chan10 is set; in the first case those are the ones on channels 1 and 3. proll follows
    // another rule: with a channel spin set, a node whose channel is not in chanset is marked,
    // counted or not.
    struct Case {
        const char *what;
        bool chan10;
        int playchan;
        chanset32 chanset;
        // The highest index, not the number of notes: two counting notes give 1, one gives 0 and
        // none gives -1.
        int maxcint;
        std::vector<bool> cintsel, proll;
    };
    // Notes: on ch1 @0, off ch1 @5, on ch10 @10, on ch3 @20, on ch1 beyond the loop @200.
    const Case cases[] = {
        {"all but 10 count, no channel spin: nothing selected", false, 0, 0, 1, {false, false},
         {false, false, false, false, false}},
        {"channel spin: notes off the Player's channels are selected", false, 2, 1u << 1, 1,
         {false, true}, {false, false, true, true, false}},
        {"channel 10 played alone: only its note counts", true, 2, 1u << 1, 0, {true},
         {false, false, true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        midifpointer h = build({{0, 60, true, 1}, {5, 60, false, 1}, {10, 38, true, 10},
                                {20, 64, true, 3}, {200, 67, true, 1}});
        OnPointState s;
        onpoint::SelectIn in{h, 96, c.chan10, c.playchan, c.chanset};
        // The capture marks by channel only while this is false, and then sets it; the next test
        // starts with it true.
        bool selfilter = false;
        onpoint::selectcapture(s, in, selfilter);
        EXPECT_TRUE(selfilter);
        EXPECT_EQ(s.maxcint, c.maxcint);
        EXPECT_EQ(s.cint, 0);
        EXPECT_EQ(s.cintsel, c.cintsel);
        EXPECT_EQ(prolls(h), c.proll);
        for (midifpointer n = h; n->link; n = n->link) {
            EXPECT_TRUE(n->midimoveud);
            const bool counted = n->midion && n->miditime <= 96 && (n->midichan == 10) == c.chan10;
            // tmpnum holds the pitch of a counted note and 0 for the rest, such as the note-off
            // and the note at 200.
            EXPECT_EQ(n->tmpnum, counted ? n->midinum : 0) << "t" << n->miditime;
        }
        freelist(h);
    }
}

TEST(OnPointSelect, FilterOnKeepsMarksAndNoCountingNoteBuildsNoArray)
{
    midifpointer h = build({{0, 60, true, 1}, {10, 62, true, 2}});
    // This mark is the opposite of the channel rule, which would mark channel 2 and not channel 1.
    // A first entry that stays true shows that the old marks were kept, and cintsel is rebuilt
    // from them with two entries in place of three.
    h->proll = true;
    OnPointState s;
    s.cintsel = {true, true, true};
    bool selfilter = true;
    onpoint::selectcapture(s, {h, 96, false, 2, 1u << 1}, selfilter);
    EXPECT_EQ(prolls(h), (std::vector<bool>{true, false}));
    EXPECT_EQ(s.cintsel, (std::vector<bool>{true, false}));

    // Only a channel-10 note while other channels play: nothing counts.
    midifpointer d = build({{0, 38, true, 10}});
    onpoint::selectcapture(s, {d, 96, false, 0, 0}, selfilter);
    EXPECT_EQ(s.maxcint, -1);
    EXPECT_EQ(s.cintsel.size(), 2u);  // left as the last capture built it
    freelist(h);
    freelist(d);
}

TEST(OnPointTable, ExactOrOctaveClass)
{
    voicetable t{};
    for (int c = 1; c <= 12; ++c)
        for (int o = 3; o <= 6; ++o)
            t[c][o].note = static_cast<uint8_t>(50 + c + 12 * (6 - o));  // col 6: D = 51 .. C# = 62; col 3: 87 .. 98
    // A table note is compared with moct added: under moct 12 the D of 51 answers to 63 and not to
    // 51. With octaves a note one octave off matches too, so 99 = 87 + 12 and 39 = 51 - 12 are D,
    // but 27 = 51 - 24 is not. 0 means no class.
    struct Case {
        int moct, note;
        bool octaves;
        int pc;
    } cases[] = {
        {0, 51, false, 1},  {0, 62, false, 12}, {0, 50, false, 0},   {0, 98, false, 12}, {0, 99, false, 0},
        {0, 99, true, 1},   {0, 39, true, 1},   {12, 63, false, 1},  {12, 51, false, 0}, {12, 51, true, 1},
        {0, 27, true, 0},   {0, 26, true, 0},   // an octave either way, never two
    };
    for (const Case &c : cases)
        EXPECT_EQ(onpoint::tableclass(&t, c.moct, c.note, c.octaves), c.pc)
            << c.note << " moct " << c.moct << (c.octaves ? " with octaves" : "");
    EXPECT_EQ(onpoint::tableclass(nullptr, 0, 51, true), 0);
}

TEST(OnPointGroup, MarkedKeysNumberTheAccNotes)
{
    voicetable t{};
    for (int c = 1; c <= 12; ++c)
        for (int o = 3; o <= 6; ++o)
            t[c][o].note = static_cast<uint8_t>(50 + c + 12 * (6 - o));
    std::array<keyposrec, 12> recs{};
    Array1<keyposrec *, 12> keys{};
    for (int c = 1; c <= 12; ++c)
        keys[c] = &recs[static_cast<size_t>(c - 1)];
    keys[E]->marked[6] = true;  // 53
    keys[D]->marked[5] = true;  // 63
    keys[D]->marked[3] = true;  // 87
    midifpointer h = build({{0, 53, true, 1}, {4, 53, false, 1}, {8, 63, true, 2}, {9, 70, true, 2},
                            {12, 87, true, 3}});
    // The fourth node is note 70, which no marked key has, so its 9 has to fall back to 0.
    h->link->link->link->onptgroup = 9;  // a stale group is cleared
    h->match = true;
    OnPointState s;
    // The numbers follow the keys and not the list: 53 stands first yet gets 3, because D's two
    // keys are counted before E's. The note-off at 4 lands in the same group as its note-on.
    onpoint::groupbykeys(s, h, keys, t, onpoint::accgrouprule(0));
    std::vector<int> buts;
    for (midifpointer n = h; n->link; n = n->link)
        buts.push_back(n->onptgroup);
    // Pitch classes first, then columns: D col 3 (87), D col 5 (63), E col 6 (53).
    EXPECT_EQ(buts, (std::vector<int>{3, 3, 2, 0, 1}));
    EXPECT_EQ(s.butmvcnt, 3);
    EXPECT_FALSE(h->match);
    for (int n : {53, 63, 87})
        EXPECT_TRUE(s.mvset.has(n));
    EXPECT_FALSE(s.mvset.has(70));
    freelist(h);
}

// ------------------------------------------------------------------ the handlers

class OnPointModes : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        acc = build({{0, 50, true, 2}, {10, 50, false, 2}});
        oldacc = mp->mfsustst;
        // The Player borrows the fixture's list from here on. TearDown has to put the old pointer
        // back before it frees this one, or the Player would keep the address of freed nodes.
        mp->mfsustst = acc;
        // From here on the fields start as if nothing was captured, no snapshot taken and plain
        // Select chosen, so a test can tell that a handler changed them.
        pg->maxcint = -1;
        mp->accsel = false;
        pg->snaplist = nullptr;
        pg->loopnumbu = 0;
        pg->SelectMute = false;
        pg->selectpnt->setCaption("Select");
        pianoroll->mutesel->setChecked(false);
    }
    void TearDown() override
    {
        for (TCheckBox *b : {pg->mvonpnt, pg->tmonpnt, pg->rec, pg->selectpnt, pg->Oct})
            b->setChecked(false);
        pg->setmain->setChecked(true);
        mp->mfsustst = oldacc;
        freelist(acc);
        KeyboardTest::TearDown();
    }
    midifpointer acc = nullptr, oldacc = nullptr;
};

TEST_F(OnPointModes, SourceSwitchUnchecksEditsAndMovesTheCursor)
{
    playMain({{0, 60, 1}, {8, 60, 0}}, 96);
    pg->playonmouse->setChecked(true);
    pg->mvonpnt->setChecked(true);
    setQuietly(pg->tmonpnt, true);  // its own click would uncheck "Mv Vc"
    selfilter = true;

    // Player 2 owns the tick: only the Player's accsel changes.
    p2active = true;
    pg->xmmf1c = mainst;
    pg->setacc->setChecked(true);
    EXPECT_TRUE(mp->accsel);
    EXPECT_TRUE(pg->mvonpnt->Checked());
    EXPECT_EQ(pg->xmmf1c, mainst);
    EXPECT_TRUE(selfilter);

    p2active = false;
    // setacc is still chosen from the first half, so going by way of setacc2 makes choosing it a
    // change again.
    pg->setacc2->setChecked(true);
    pg->setacc->setChecked(true);
    EXPECT_FALSE(pg->mvonpnt->Checked());
    EXPECT_FALSE(pg->tmonpnt->Checked());
    EXPECT_FALSE(selfilter);
    EXPECT_EQ(pg->xmmf1c, acc);

    pg->setmain->setChecked(true);
    EXPECT_FALSE(mp->accsel);
    EXPECT_EQ(pg->xmmf1c, mainst);
    EXPECT_EQ(pg->snaplist, mainst);  // "Main" takes the undo snapshot
    pg->playonmouse->setChecked(false);
}

TEST_F(OnPointModes, SourceMouseUpAlignsGridAndAssembly)
{
    kbonpoint::sourceMouseUp(*pg, 2);
    EXPECT_EQ(pianoroll->RadioGroup1->ItemIndex(), 2);
    EXPECT_TRUE(SessionForm->acc2->Checked());
    kbonpoint::sourceMouseUp(*pg, 0);
    EXPECT_EQ(pianoroll->RadioGroup1->ItemIndex(), 0);
    EXPECT_TRUE(SessionForm->main->Checked());
}

TEST_F(OnPointModes, SelectCapturesOnlyWhileALoopRuns)
{
    playMain({{0, 60, 1}, {8, 60, 0}, {16, 64, 1}}, 96);
    storeplay = false;
    pg->selectpnt->setEnabled(true);
    pg->selectpnt->setChecked(true);
    EXPECT_EQ(pg->maxcint, -1);
    EXPECT_FALSE(selfilter);

    storeplay = true;
    mem->clearSent();
    // The box is already checked, so the handler is called directly. Of the three nodes the two
    // note-ons at 0 and 16 count, which makes the highest index 1.
    kbonpoint::selectpntClick(*pg);
    EXPECT_EQ(pg->maxcint, 1);
    EXPECT_TRUE(selfilter);
    EXPECT_FALSE(sent().empty());  // all notes off first
}

TEST_F(OnPointModes, SoloSelectRightClick)
{
    playMain({{0, 60, 1}, {8, 60, 0}}, 96);
    // Only the second node goes to channel 3, outside chanset. Solo turns the plain rule round and
    // marks what is on the Player's channels, hence true for the first node and false for this one
    // further down.
    mainst->link->midichan = 3;
    mp->playchanspin->setValue(1);
    mp->chanset = 1u << 1;
    auto right = [&] { kbonpoint::selectpntMouseUp(*pg, mbRight); };

    // With "Acc" chosen the solo form turns on but marks nothing.
    pg->setacc->setChecked(true);
    right();
    EXPECT_TRUE(pg->SelectMute);
    EXPECT_EQ(pg->selectpnt->Caption(), "SoloSelect");
    EXPECT_TRUE(pianoroll->mutesel->Checked());
    EXPECT_EQ(prolls(mainst), (std::vector<bool>{false, false}));
    right();
    EXPECT_FALSE(pg->SelectMute);
    EXPECT_EQ(pg->selectpnt->Caption(), "Select");
    EXPECT_FALSE(pianoroll->mutesel->Checked());

    pg->setmain->setChecked(true);
    right();
    EXPECT_TRUE(selfilter);
    EXPECT_EQ(prolls(mainst), (std::vector<bool>{true, false}));
    right();
    mp->playchanspin->setValue(0);

    // pianoroll outlasts the test, so the value flipped by the middle click is put back
    // afterwards.
    const bool inv = pianoroll->invrtsolo;
    kbonpoint::selectpntMouseUp(*pg, mbMiddle);
    EXPECT_NE(pianoroll->invrtsolo, inv);
    pianoroll->invrtsolo = inv;
}

TEST_F(OnPointModes, RecArmsTheListAndLeavesTheCursorAtItsEnd)
{
    playMain({{0, 60, 1}, {8, 60, 0}}, 96);
    // The controls that Rec has to change are first set the other way, so the checks below cannot
    // pass on what was there before.
    pg->Style2->setChecked(true);
    midiplayer->recing = true;
    SessionForm->rec->setChecked(true);
    pg->rec->setChecked(true);
    EXPECT_FALSE(midiplayer->recing);
    EXPECT_TRUE(pg->SR->Checked());
    EXPECT_FALSE(SessionForm->rec->Checked());
    EXPECT_EQ(pg->snaplist, mainst);
    for (midifpointer n = mainst; n->link; n = n->link)
        EXPECT_TRUE(n->midimoveud);
    // The cursor rests on the closing node, the one without a link. The assert guards the read of
    // link in the next check.
    ASSERT_NE(pg->xmmf1c, nullptr);
    EXPECT_EQ(pg->xmmf1c->link, nullptr);

    pianoroll->keep->setChecked(true);
    voiceinfo->rec->setChecked(true);
    pg->rec->setChecked(true);  // the Grid's "Rec" unchecked it: checked again, its release unchecks the others
    kbonpoint::recMouseUp(*pg);
    EXPECT_FALSE(pianoroll->keep->Checked());
    EXPECT_FALSE(voiceinfo->rec->Checked());
}

TEST_F(OnPointModes, MainAndAccGroupsOnlyWithAnAccList)
{
    keypos[D]->marked[5] = true;
    const int note = LayoutForm->plonums[D][5].note + pg->moct;
    // Both nodes get the marked key's pitch, the table's note plus moct, because note-on and
    // note-off have to land in the same group.
    acc->midinum = acc->link->midinum = static_cast<int16_t>(note);
    // While msustinit is false the click still checks the box and enables holdlp, but the list
    // keeps group 0.
    mp->msustinit = false;
    kbonpoint::MainandAccClick(*pg);
    EXPECT_TRUE(pg->MainandAcc->Checked());
    EXPECT_TRUE(pg->holdlp->Enabled());
    EXPECT_EQ(acc->onptgroup, 0);

    mp->msustinit = true;
    kbonpoint::MainandAccClick(*pg);
    EXPECT_EQ(acc->onptgroup, 1);
    EXPECT_EQ(acc->link->onptgroup, 1);
    EXPECT_TRUE(pg->mvset.has(note));
    pg->All1->setChecked(true);
    mp->msustinit = false;
}

// The "On - Point" group with the move boxes' popup open, in a dark and a light skin: every
// control of the group inside it and clear of the others, the popup's captions in its width.
TEST_F(OnPointModes, ScreenshotsOfTheGroupWithTheMovePopupOpen)
{
    // The skin belongs to the main form and outlasts the test, so directory and name are saved
    // here and put back at the end.
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    // Null when the variable is not set; the layout is checked all the same and only the pictures
    // are left out.
    const char *dir = std::getenv("QV_SCREENSHOTS");
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        pg->Show();
        processEvents();
        const TControl *g = pg->OnPointGroup;
        std::vector<const TControl *> shown;
        for (const TControl *c : g->Controls())
            if (c->Visible())
                shown.push_back(c);
        for (const TControl *c : shown) {
            EXPECT_LE(c->Left() + c->Width(), g->Width()) << skin << " " << c->Name();
            EXPECT_LE(c->Top() + c->Height(), g->Height()) << skin << " " << c->Name();
            EXPECT_GE(c->Width(), c->CaptionFitWidth()) << skin << " " << c->Name();
            for (const TControl *o : shown)
                if (o != c) {
                    // A QRect of width w covers x to x + w - 1, so controls that merely touch do
                    // not intersect.
                    const QRect a(c->Left(), c->Top(), c->Width(), c->Height());
                    EXPECT_FALSE(a.intersects(QRect(o->Left(), o->Top(), o->Width(), o->Height())))
                        << skin << " " << c->Name() << " " << o->Name();
                }
        }
        EXPECT_LE(g->Left() + g->Width(), pg->ClientWidth()) << skin;
        EXPECT_LE(g->Top() + g->Height(), pg->ClientHeight()) << skin;
        // The counter box's right click swaps its caption: the longer one fits too.
        pg->CntrPt->OnMouseUp(pg->CntrPt, mbRight, {}, 0, 0);
        EXPECT_EQ(pg->CntrPt->Caption(), "CntrPt");
        EXPECT_GE(pg->CntrPt->Width(), pg->CntrPt->CaptionFitWidth()) << skin;
        // A second right click swaps the caption back, so the next skin starts from the same one.
        pg->CntrPt->OnMouseUp(pg->CntrPt, mbRight, {}, 0, 0);
        // The popup under "Mv Vc", as its right click opens it.
        QWidget *box = pg->mvonpnt->widget();
        // Popup is given screen coordinates, here the middle of the box's lower edge.
        const QPoint at = box->mapToGlobal(QPoint(box->width() / 2, box->height()));
        pg->mvvcpopup->Popup(at.x(), at.y());
        processEvents();
        QMenu *m = pg->mvvcpopup->Items()->menu();
        ASSERT_TRUE(m->isVisible()) << skin;
        const QFontMetrics fm(m->font());
        for (QAction *a : m->actions())
            if (a->isVisible()) {
                EXPECT_LT(fm.horizontalAdvance(a->text()), m->width()) << skin << " " << a->text().toStdString();
            }
        if (dir) {
            // The window and the popup where it opened, on one picture large enough for both.
            const QImage form = grabForm(*pg);
            const QImage menu = m->grab().toImage();
            // The menu is a window of its own, so its place is converted to the form's
            // coordinates. Inside this block mp is this point and not the Player.
            const QPoint mp = m->pos() - pg->widget()->mapToGlobal(QPoint(0, 0));
            // The menu may reach out to the left of the form or above it, and then the joint
            // rectangle starts below zero. Subtracting its corner brings both pictures into view:
            // with a corner at x -20 the form is drawn at x 20.
            const QRect all = QRect(QPoint(0, 0), form.size()).united(QRect(mp, menu.size()));
            QImage shot(all.size(), QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so the area that neither picture covers has to be
            // filled.
            shot.fill(Qt::gray);
            QPainter p(&shot);
            p.drawImage(-all.topLeft(), form);
            p.drawImage(mp - all.topLeft(), menu);
            p.end();
            // save creates no directories and would fail without this.
            QDir().mkpath(QString(dir) + "/keyboard");
            const QString name = QString(skin).replace(' ', '-');
            EXPECT_TRUE(shot.save(QString(dir) + "/keyboard/onpoint-mvvcpopup-" + name + ".png"));
            // The group alone, twice the size, to read its small captions.
            const QRect gr(g->Left() - 2, g->Top() - 2, g->Width() + 4, g->Height() + 4);
            EXPECT_TRUE(form.copy(gr).scaled(gr.size() * 2).save(QString(dir) + "/keyboard/onpoint-" + name + ".png"));
        }
        m->hide();
        pg->Hide();
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

}  // namespace
