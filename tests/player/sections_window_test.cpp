// The section group of Player 1 filled as while slicing: its controls in place, readable in a
// dark and a light skin (saved under $QV_SCREENSHOTS when it is set).
#include "PlayerFixture.h"

#include "controls/Skins.h"

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace {

class SectionsWindow : public PlayerTest {};

TEST_F(SectionsWindow, FilledSectionGroupInADarkAndALightSkin)
{
    mainloop = 192;
    mp->numinloop = 48;
    mp->samSpin->setValue(8);
    mp->atloopSpin->setMaxValue(8);
    mp->keyplaying->setChecked(true);
    mp->atloopSpin->setValue(3);
    mp->StayAtLp->Click();
    mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
    for (int n : {5, 6})
        mp->slicetoggle(n);
    mp->lengths[1]->Click();
    mp->playcnt2->setCaption("117");
    // The on-point repeat rows show beside the slice controls.
    mp->trigtrig->Click();
    mp->xtrigacc->Click();
    for (TControl *c : std::initializer_list<TControl *>{mp->loopLabe, mp->Label11, mp->stayshift, mp->startSpin,
                                                         mp->snaplab, mp->upp, mp->lengths[5], mp->Showloop,
                                                         mp->Chans, mp->StayUpD, mp->playcnt2, mp->llabs[8],
                                                         mp->reptrigspin, mp->repaccspin})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_FALSE(mp->llabs[9]->Visible());
    TsSkinManager *sm = Form1->sSkinManager1;
    const std::string old = sm->SkinName();
    sm->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    for (const std::string skin : {"Fluent Night", "Air"}) {
        sm->setSkinName(skin);
        sm->setActive(true);
        const QImage img = grabForm(*mp);
        ASSERT_FALSE(img.isNull());
        // The group's labels differ from its background: some pixels of the group are far from it.
        const QRect g(mp->GroupBox8->Left(), mp->GroupBox8->Top(), mp->GroupBox8->Width(), mp->GroupBox8->Height());
        const QColor bg = img.pixelColor(g.left() + 4, g.bottom() - 4);
        int far = 0;
        for (int y = g.top() + 60; y < g.top() + 100; ++y)
            for (int x = g.left() + 10; x < g.left() + 430; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (std::abs(c.lightness() - bg.lightness()) > 80)
                    ++far;
            }
        EXPECT_GT(far, 100) << skin;
        if (const char *dir = std::getenv("QV_SCREENSHOTS"))
            img.save(QString::fromStdString(std::string(dir) + "/player1-sections-" + skin + ".png"));
    }
    sm->setSkinName(old);
    mp->trigtrig->Click();
    mp->xtrigacc->Click();
    mp->keyplaying->setChecked(false);
}

}  // namespace
