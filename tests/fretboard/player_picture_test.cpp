// Player 1's picture of the cells it sounds on the fretboard view: the boxes on every string,
// the neck as the inversion boxes say, and the view's own redraw replacing it.
#include "FbFixture.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {
TColor pixel(const QImage &img, int x, int y) { return fromQColor(img.pixelColor(x, y)) & 0xFFFFFF; }

// The class whose cell on string s lies at fret position x (cell x units of 50).
int classAt(int s, int x)
{
    for (int pc = 1; pc <= 12; ++pc)
        if (fretpos[pc]->pos[s].x == x)
            return pc;
    return 0;
}

// White pixels in column x from y0 to y1 (inclusive).
int whiteRun(const QImage &img, int x, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += pixel(img, x, y) == clWhite;
    return n;
}

int whiteIn(const QImage &img, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += whiteRun(img, x, y0, y1);
    return n;
}
}  // namespace

class FretPictureTest : public FretboardTest {
protected:
    void TearDown() override
    {
        gg->playerpic = FretboardPicture{};
        gg->Hide();
        FretboardTest::TearDown();
    }
};

TEST_F(FretPictureTest, BoxesOnEveryStringNamedAsTheKeys)
{
    struct Case {
        const char *what;
        bool letters, flats;
        std::vector<std::pair<int, int>> lit;  // class, string
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"strings 1 and 2 like the others", true, false, {{D, 1}, {D, 2}, {Fs, 5}}, {"D ", "D ", "F#"}},
        {"flat spelling", true, true, {{As, 6}}, {"Bb"}},
    };
    for (const auto &c : cases) {
        resetAll();
        letmode = c.letters;
        useflats = c.flats;
        for (auto [pc, s] : c.lit)
            fretpos[pc]->shown[s] = true;
        mp->gitgraph();
        const FretboardPicture &p = gg->playerpic;
        ASSERT_EQ(p.count, c.lit.size()) << c.what;
        for (size_t i = 0; i < c.lit.size(); ++i) {
            const auto [pc, s] = c.lit[i];
            EXPECT_EQ(p.boxes[i].pc, pc) << c.what;
            EXPECT_EQ(p.boxes[i].slot, s) << c.what;
            EXPECT_EQ(p.boxes[i].x, fretpos[pc]->pos[s].x) << c.what;
            EXPECT_EQ(p.boxes[i].y, fretpos[pc]->pos[s].y) << c.what;
            EXPECT_EQ(std::string(p.boxes[i].label.view()), c.labels[i]) << c.what;
        }
    }
}

TEST_F(FretPictureTest, NeckStringsAndBoxesUntilTheViewRedraws)
{
    gg->Show();
    processEvents();
    struct Case {
        bool invNeck, invStrings;
        int topWidth, bottomWidth;  // the strings drawn at y 25 and y 125
        bool inlayLeft;             // the hatched inlay at 35..65
    };
    int x = 0, y = 0;  // the cell of string 1 at fret 2, away from the inlays
    for (const Case c : {Case{false, false, 1, 3, false}, Case{true, true, 3, 1, true}}) {
        gg->InvertNeck->setChecked(c.invNeck);
        gg->InvertStrings->setChecked(c.invStrings);
        gg->InvertNeckClick(nullptr);
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->shown[s] = false;
        // The second cell from the nut: x 50, mirrored to x 500 on the inverted neck.
        const int fretx = c.invNeck ? 500 : 50;
        const int top = classAt(1, fretx), bottom = classAt(6, fretx);
        ASSERT_NE(top, 0);
        ASSERT_NE(bottom, 0);
        fretpos[top]->shown[1] = fretpos[bottom]->shown[6] = true;
        x = fretpos[top]->pos[1].x;
        y = fretpos[top]->pos[1].y;
        const int y6 = fretpos[bottom]->pos[6].y;
        mp->gitgraph();
        ASSERT_TRUE(gg->playerpic.active);
        const QImage img = grabForm(*gg);
        EXPECT_EQ(pixel(img, x + 36, y + 30), clWhite) << "box on string 1";
        EXPECT_EQ(pixel(img, x + 36, y6 + 30), clWhite) << "box on string 6";
        EXPECT_EQ(pixel(img, 30, 30), clBlack) << "neck";
        EXPECT_EQ(whiteRun(img, 26, 16, 134), 134 - 16 + 1) << "fret";
        EXPECT_EQ(whiteRun(img, 300, 20, 30), c.topWidth) << "top string width";
        EXPECT_EQ(whiteRun(img, 300, 120, 130), c.bottomWidth) << "bottom string width";
        EXPECT_EQ(whiteIn(img, 40, 50, 60, 60) > 0, c.inlayLeft) << "inlay at the left end";
        EXPECT_EQ(whiteIn(img, 590, 50, 610, 60) > 0, !c.inlayLeft) << "inlay at the right end";
    }

    // The view's own redraw (its empty chord) replaces the picture.
    gg->gmr2set = 0;
    gg->loaddriv(0);
    EXPECT_FALSE(gg->playerpic.active);
    gg->board->Invalidate();
    const QImage img = grabForm(*gg);
    EXPECT_EQ(pixel(img, x + 36, y + 30), clBlack);
}

TEST_F(FretPictureTest, ScreenshotsUnderTwoSkins)
{
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = QString(env ? env : "/tmp/shots-pictures") + "/fretboard";
    QDir().mkpath(dir);
    TsSkinManager *skins = Form1->sSkinManager1;
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    gg->Show();
    for (const char *skin : {"Fluent Night", "Air"}) {
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        for (int s = 1; s <= 6; ++s)
            for (int pc : {D, Fs, A, C})
                fretpos[pc]->shown[s] = true;
        mp->gitgraph();
        processEvents();
        const QImage img = grabForm(*gg);
        EXPECT_EQ(pixel(img, 30, 30), clBlack) << skin;
        const QString name = QString("%1/fretboard-player-%2.png").arg(dir, QString(skin).replace(' ', '-'));
        EXPECT_TRUE(img.save(name)) << name.toStdString();
    }
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
}
