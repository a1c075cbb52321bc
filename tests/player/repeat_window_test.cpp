// Player 1's Repeat Count group while a Repeat Count runs: the mode label's captions fit, the
// count arrows cover nothing, and the window renders in a dark and a light skin (screenshots go
// to $QV_SCREENSHOTS when it is set).
#include "PlayerFixture.h"

#include "controls/Skins.h"
#include "player/RepeatCountUnit.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

namespace {

// Measures captions and control rectangles in one test, and in the other drives a running repeat
// by calling handlers directly, then grabs the form under two skins. Both work through the player
// form and the unit pointer taken in the set-up. The second test changes the skin manager held by
// Form1 as well as the repeat fields, so it puts them back at its end; its checks are EXPECTs,
// which let a failed run still reach those lines.
class RepeatWindow : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        rc = &rcunit(*mp);
        // Bits 1 to 16 are set and bit 0 stays clear.
        voiceinfo->mixchns = 0x1FFFE;  // the Mix row a played slot leaves: every channel sounds
    }
    RcUnit *rc = nullptr;
};

TEST_F(RepeatWindow, ModeCaptionsFitAndTheArrowsCoverNothing)
{
    for (const char *cap : {"End", "Incl", "Incl2", "M.Incl", "M.Incl2", "A.Incl", "A.Incl2", "A2.Incl", "A2.Incl2"}) {
        mp->Label11->setCaption(cap);
        const QFontMetrics fm(mp->Label11->widget()->font());
        EXPECT_LE(fm.horizontalAdvance(cap), mp->Label11->Width()) << cap;
    }
    mp->Label11->setCaption("End");
    mp->Label1->setCaption("[Slow | Fast]");
    const QFontMetrics fm(mp->Label1->widget()->font());
    EXPECT_LE(fm.horizontalAdvance("[Slow | Fast]"), mp->Label1->Width());
    // The caption's right edge may touch the left edge of slow but not pass it.
    EXPECT_LE(mp->Label1->Left() + mp->Label1->Width(), mp->slow->Left()) << "\"Slow\" stays clear";
    mp->Label1->setCaption("Step Pause");
    TControl *a = rc->UpDnplaycnt;
    for (TControl *b : rc->UpDnplaycnt->Parent()->Controls()) {
        // Hidden siblings may share the place of the arrows, so they are skipped.
        if (b == a || !b->Visible())
            continue;
        // One rectangle must end at or before the other's start on either axis. Touching counts as
        // apart: left 10 with width 5 ends at 15, and a neighbour starting at 15 passes.
        const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left() ||
                           a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
        EXPECT_TRUE(apart) << "the count arrows cover " << b->Name();
    }
}

TEST_F(RepeatWindow, RendersWhileARepeatCountRuns)
{
    const char *dirEnv = std::getenv("QV_SCREENSHOTS");
    const QString dir = dirEnv ? QString(dirEnv) : QString();
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    playMain({{10, 60, 1}, {12, 60, 0}, {20, 64, 1}, {22, 64, 0}}, 40);  // the list made at start
    mp->mtimercnt = 10;
    mp->playcnt2->setCaption("10");
    rc->PauseRepeat1Click(nullptr);
    // The set and its count are separate fields, so the count must be written to match the two
    // bits.
    mp->repeatkps.set(10);
    mp->repeatkps.set(20);
    mp->repeatkpscnt = 2;
    rc->Label11MouseUp(nullptr, mbRight, {}, 3, 3);  // "Incl2"
    mp->mainsftim = mp->arpseqtim = 0;
    // Direct calls give exactly ten ticks without waiting on real time.
    for (int i = 0; i < 10; ++i)
        mp->Timer1Timer(mp->Timer1);
    EXPECT_EQ(mp->Label11->Caption(), "Incl2");
    EXPECT_FALSE(mp->playcnt2->Caption().empty());
    EXPECT_TRUE(mp->llabs[20]->Visible() || mp->llabs[10]->Visible()) << "a lit count label";
    for (const char *skin : {"Material Dark", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        const QImage img = grabForm(*mp);
        EXPECT_EQ(img.width(), mp->widget()->width());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // Spaces become underscores, giving player1-repeat-Material_Dark.png for the first
            // skin.
            img.save(dir + "/player1-repeat-" + QString(skin).replace(' ', '_') + ".png");
        }
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
    rc->offrcClick(nullptr);
    mp->repeatkps.reset();
    mp->repeatkpscnt = 0;
    mp->playcnt2->setCaption("");
}

}  // namespace
