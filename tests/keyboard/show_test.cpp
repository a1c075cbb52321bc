// The display commands beside "Show Chan Vc": Show Arp1/2/3, "Clear Vc", "Combn" and the
// selected list's classes (Showmr2set and its twin for the unselected notes).
#include "KbFixture.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <map>

namespace {
// The MIDI note that the layout gives pitch class pc in slot s.
int note(int pc, int s) { return LayoutForm->plonums[pc][s].note; }
}  // namespace

class ShowTest : public KeyboardTest {
protected:
    // The windows and globals outlive a test, so what these tests change is put back here.
    // GoogleTest also runs this after a failed ASSERT, when the rest of the test body is skipped.
    void TearDown() override
    {
        pg->octRadio2->setChecked(true);
        pg->keepshow->setChecked(false);
        selfilter = false;
        for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)}) {
            w->curset.clear();
            w->setloaded = 0;
        }
        pg->Hide();
        KeyboardTest::TearDown();
    }
};

TEST_F(ShowTest, ShowArpMarksTheMembersNotesAtTheOctaveOfTheRadios)
{
    struct Case {
        int member;
        TRadioButton *TPianoGraph::*radio;
        int a;  // the radio's offset
    };
    // The radio shifts the whole keyboard by a, so the arpeggio's notes are raised or lowered by
    // the same amount to land on the same keys.
    const Case cases[] = {
        {1, &TPianoGraph::octRadio2, 0},
        {2, &TPianoGraph::octRadio1, 12},
        {3, &TPianoGraph::octRadio3, -12},
    };
    for (const Case &c : cases) {
        // The numbers cross over: member 2 is ArpF3 and member 3 is ArpF2.
        TArpBase *w = c.member == 1   ? static_cast<TArpBase *>(ArpForm)
                      : c.member == 2 ? static_cast<TArpBase *>(ArpF3)
                                      : static_cast<TArpBase *>(ArpF2);
        (pg->*c.radio)->setChecked(true);
        // E in slot 4 and A in slot 5, at the radio's octave; a stale mark goes.
        keypos[D]->marked[3] = true;
        w->curset.clear();
        w->curset.add(note(E, 4) + c.a);
        w->curset.add(note(A, 5) + c.a);
        w->setloaded = classes({E, A, Cs});
        // Hidden first, so that the visibility check at the end proves the command brought the
        // window up.
        pg->Hide();
        if (c.member == 1)
            pg->show1Click(nullptr);
        else if (c.member == 2)
            pg->Show2Click(nullptr);
        else
            pg->show3Click(nullptr);
        std::vector<std::pair<int, int>> want;
        // Each note marks the first slot of each class that carries it: its own key.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                if (note(pc, s) + c.a == note(E, 4) + c.a || note(pc, s) + c.a == note(A, 5) + c.a) {
                    // The offset stands on both sides of the test and cancels, so the same keys
                    // are wanted for all three radios. The break keeps only the lowest matching
                    // slot of a class.
                    want.emplace_back(pc, s);
                    break;
                }
        EXPECT_EQ(flags(true), want) << "member " << c.member;
        // Guards the computed list itself: were it empty, a command that marked nothing would pass
        // the comparison above.
        EXPECT_NE(std::find(want.begin(), want.end(), std::pair<int, int>{E, 4}), want.end());
        EXPECT_NE(std::find(want.begin(), want.end(), std::pair<int, int>{A, 5}), want.end());
        // The chord comes from setloaded, not from the notes: C# is in it although curset has no
        // C#.
        EXPECT_EQ(graphset, classes({E, A, Cs})) << "member " << c.member;
        EXPECT_TRUE(pg->Visible()) << "member " << c.member;
    }
}

TEST_F(ShowTest, ClearVcDropsTheMarksAndShowsTheLastDrawnChord)
{
    keypos[E]->marked[4] = keypos[A]->marked[6] = true;
    pg->pintptmp[E][4] = true;
    pg->keepplay = true;
    // A different chord from graphset's E, so the check at the end tells which of the two is
    // shown.
    pg->pmr2set = classes({D, Fs});
    graphset = classes({E});
    pg->keyclearClick(nullptr);
    EXPECT_TRUE(flags(true).empty());
    EXPECT_FALSE(pg->pintptmp[E][4]);
    EXPECT_FALSE(pg->keepplay);
    EXPECT_EQ(graphset, classes({D, Fs}));
}

TEST_F(ShowTest, CombnStartsTheAccumulationFromTheShownChord)
{
    graphset = classes({D, Fs, A});
    mp->accumset = classes({C});
    pg->keepshow->setChecked(true);
    // Checking the box replaces the C gathered earlier; it does not add to it.
    EXPECT_EQ(mp->accumset, classes({D, Fs, A}));
    graphset = classes({E});
    pg->keepshow->setChecked(false);
    EXPECT_EQ(mp->accumset, classes({D, Fs, A})) << "unchecking keeps what was gathered";
}

TEST_F(ShowTest, Showmr2setTakesTheSelectedListsClassesInTheSectionRange)
{
    const int e = note(E, 5), a = note(A, 5), d = note(D, 5), fs = note(Fs, 5), g = note(G, 4);
    // (time, note, on): E selected, A unselected, D on channel 10, F# a note-off, G past the range.
    playMain({{10, e, 1}, {20, a, 1}, {30, d, 1}, {40, fs, 0}, {150, g, 1}}, 192);
    // proll marks a note as selected. It counts only while selfilter is on; otherwise E and A are
    // taken alike.
    mainst->proll = true;                      // E
    mainst->link->link->midichan = 10;         // D
    struct Case {
        const char *what;
        bool filter, selected;
        int section;  // atloopSpin; 1 takes loopfromvar..looptovar = 0..100
        pcset want;
    };
    // D on channel 10 and the note-off F# are in none of the wanted sets. G, at 150, is taken with
    // the whole loop but falls outside 0..100 when section 1 is chosen.
    const Case cases[] = {
        {"no selection filter, whole loop", false, true, 0, classes({E, A, G})},
        {"no selection filter, the section", false, true, 1, classes({E, A})},
        {"selected notes", true, true, 0, classes({E})},
        {"unselected notes (the twin)", true, false, 0, classes({A, G})},
    };
    for (const Case &c : cases) {
        selfilter = c.filter;
        mp->atloopSpin->setValue(c.section);
        mp->loopfromvar = 0;
        mp->looptovar = 100;
        // B is in none of the notes, so the empty accumset checked below shows that the command
        // cleared it.
        mp->accumset = classes({B});
        graphset = 0;
        if (c.selected)
            pg->Showmr2set();
        else
            pg->Showmr2setmid();
        EXPECT_EQ(graphset, c.want) << c.what;
        EXPECT_EQ(mp->accumset, 0) << c.what;
    }
    mp->atloopSpin->setValue(0);
}

// The trigger's r label takes the skin's text colour: readable on a dark and on a light skin.
TEST_F(ShowTest, TriggerRLabelReadsInDarkAndLightSkins)
{
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    pg->onptchan->setChecked(true);
    pg->acctrig->setChecked(true);
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        pg->Show();
        processEvents();
        const QImage img = grabForm(*pg);
        // The label's ground is its commonest colour; its text the colour farthest from it.
        const TControl *c = pg->acclab3;
        // Counts each colour in a strip 14 pixels wide from the label's left edge, over its full
        // height.
        std::map<QRgb, int> count;
        for (int y = c->Top(); y < c->Top() + c->Height(); ++y)
            for (int x = c->Left(); x < c->Left() + 14; ++x)
                ++count[img.pixel(x, y)];
        QRgb ground = 0;
        int most = -1;
        for (const auto &[rgb, n] : count)
            if (n > most) {
                // Only a greater count replaces the choice, so of two equally common colours the
                // one with the lower value, first in the map, stays the ground.
                most = n;
                ground = rgb;
            }
        // 1 is the ratio of a colour to itself, so a label drawn in its ground's colour stays at 1
        // and fails. Smoothed edge pixels lie between text and ground and do not raise the
        // maximum.
        double contrast = 1;
        for (const auto &[rgb, n] : count)
            contrast = std::max(contrast, contrastRatio(QColor(rgb), QColor(ground)));
        EXPECT_GE(contrast, 4.5) << skin << ": \"" << c->Caption() << "\"";
        pg->Hide();
    }
    pg->onptchan->setChecked(false);
    pg->acctrig->setChecked(false);
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}
