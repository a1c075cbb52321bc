// The Scale List under a skin change from the skin menu: its ground and its rows' note colours
// follow the new skin, as every other list does.
#include "../keyboard/KbFixture.h"

#include "generator/KeyPick.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"

#include <QImage>

#include <cmath>

namespace {

double luminance(QColor c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(QColor a, QColor b)
{
    double x = luminance(a), y = luminance(b);
    if (x < y)
        std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
}

QColor qcolor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

class ScaleListSkin : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        skinDir = Form1->sSkinManager1->SkinDirectory();
        Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    }
    void TearDown() override
    {
        Form1->skinItemClick(skinIndex("Fluent Night"));
        KeyPickForm->Hide();
        Form1->sSkinManager1->setSkinDirectory(skinDir);
        processEvents();
        KeyboardTest::TearDown();
    }
    std::string skinDir;
};

}  // namespace

// The list is filled under the dark start skin, then the skin menu changes the skin with the
// list open: what the screen shows of the list's ground is the new skin's, and every note of
// every row reads on it.
TEST_F(ScaleListSkin, GroundAndNoteColoursFollowTheSkinMenu)
{
    Form1->skinItemClick(skinIndex("Fluent Night"));
    ASSERT_TRUE(Form1->drkskn);
    TKeyPickForm &w = *KeyPickForm;
    Form1->Key->Click();
    w.cbkeypick->setText("C E G");
    w.NKeys(classes({C, E, G}));
    ASSERT_GT(w.numscales, 2);
    struct Case {
        const char *skin;
        bool lightGround;
    } cases[] = {{"Air", true}, {"Fluent Night", false}, {"iOS4", true}, {"Material Dark", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skin);
        const int i = skinIndex(c.skin);
        ASSERT_GE(i, 0);
        ASSERT_EQ(skinItems()[size_t(i)].dark, !c.lightGround);
        Form1->skinItemClick(i);
        ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded());
        processEvents();
        ASSERT_TRUE(w.Showing());
        const QImage img = grabForm(w);
        ASSERT_FALSE(img.isNull());
        // A point of the list right of every row's text: the ground as drawn.
        TListBox &list = *w.KeyPickList;
        const QPoint at = list.widget()->mapTo(w.widget(), QPoint(list.Width() - 12, 6));
        const QColor ground = img.pixelColor(at);
        EXPECT_EQ(luminance(ground) > 0.5, c.lightGround) << ground.name().toStdString();
        for (int r = 1; r <= w.numscales && r <= keypick::COLOURROWS; ++r)
            for (int k = 1; k <= keypick::CELLS; ++k)
                EXPECT_GE(contrast(qcolor(w.extcolorar[r][k]), ground), 3.0)
                    << "row " << r << " note " << k << " colour " << qcolor(w.extcolorar[r][k]).name().toStdString()
                    << " on " << ground.name().toStdString();
    }
}
