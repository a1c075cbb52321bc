// Player 1's picture of the keys it sounds: which boxes, their labels and bars, what it does to
// the marks and chord sets, and how it shows on the view until the view redraws.
#include "KbFixture.h"

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <string>

namespace {
// The expected form of one picture box, without its position, which boxes() checks separately. The
// defaults let a row leave out the small flag and the bar.
struct Box {
    int pc, slot;
    std::string label;
    bool small = false;
    PictureBar bar = PictureBar::None;
    bool operator==(const Box &) const = default;
};

// Lets a failed comparison print readable boxes. It sits in the same namespace as Box so that the
// test library finds it by argument lookup.
std::ostream &operator<<(std::ostream &o, const Box &b)
{
    return o << "{pc" << b.pc << " s" << b.slot << " '" << b.label << "'" << (b.small ? " small" : "")
             << " bar" << static_cast<int>(b.bar) << "}";
}

using Boxes = std::vector<Box>;
using Keys = std::vector<std::pair<int, int>>;

// The mask drops everything above the three colour bytes, so the result can be compared with the
// plain colour constants.
TColor pixel(const QImage &img, int x, int y) { return fromQColor(img.pixelColor(x, y)) & 0xFFFFFF; }
}  // namespace

// The tests light keys by hand, call piangraph or piangraphrep and then read the picture kept in
// playerpic. Several of them also check the marks and chord sets, which drawing can change.
class PlayerPictureTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        resetPicture();
    }
    void TearDown() override
    {
        resetPicture();
        pg->Hide();
        // The view redraws itself here, so that no player picture stays on it for the next test.
        pg->loaddriv(0);
        KeyboardTest::TearDown();
    }
    void resetPicture()
    {
        mp->stepping = mp->jazzarp18 = mp->stpmove = false;
        mp->tstchans = 0;
        mp->mtimercntbu = 0;
        mp->chanset = ALLBUT10;
        mp->playchanspin->setValue(0);
        // A fresh picture object has to replace the old one, since the tests read its count and
        // its active flag directly.
        pg->playerpic = KeyboardPicture{};
        // Classes count from 1 and slots from 0. Clearing the channels keeps a key lit in one case
        // from lending its channel to the next.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 0; s <= 6; ++s)
                LayoutForm->plonums[pc][s].chan = 0;
    }
    // Only switches keys on. Keys lit earlier stay lit, so a caller that wants just these must
    // reset first.
    static void light(const Keys &keys)
    {
        for (auto [pc, s] : keys)
            keypos[pc]->shown[s] = true;
    }
    // Turns the picture into a list that can be compared, and checks on the way that each box lies
    // where its key is.
    Boxes boxes() const
    {
        Boxes v;
        const KeyboardPicture &p = pg->playerpic;
        // Only the first count entries belong to the current picture; whatever lies beyond them is
        // not read.
        for (int i = 0; i < p.count; ++i) {
            const PictureBox &b = p.boxes[i];
            // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a
            // value.
            EXPECT_EQ(b.x, keypos[b.pc]->pos[b.slot].x);
            EXPECT_EQ(b.y, keypos[b.pc]->pos[b.slot].y);
            v.push_back({b.pc, b.slot, std::string(b.label.view()), b.small, b.bar});
        }
        return v;
    }
    // A note-on of the Main list.
    void addOn(int time, int note, int pc, int chan, bool on = true)
    {
        midiftype v;
        v.miditime = time;
        v.midinum = static_cast<int16_t>(note);
        v.midinote = static_cast<int16_t>(pc);
        v.midichan = static_cast<uint8_t>(chan);
        v.midion = on;
        appendnode(ownedMain, v);
    }
};

constexpr PictureBar None = PictureBar::None, White = PictureBar::White, Aqua = PictureBar::Aqua;

// Each row sets a state, draws once and checks both the boxes and the marks left behind. Whether
// playback is paused decides if drawing may touch the marks; stpmove decides if bars are drawn.
TEST_F(PlayerPictureTest, BoxesLabelsAndMarksOfTheKeyboardPicture)
{
    struct Case {
        const char *what;
        std::function<void()> setup;
        Boxes expect;
        Keys marked;  // afterwards
    };
    const std::vector<Case> cases = {
        {"the leftmost F is the small box, the other F the full one",
         [] { light({{F, 6}, {F, 5}}); },
         {{F, 5, "F "}, {F, 6, "F ", true}},
         {}},
        {"playing with Show Chns<10: the channel that lit the key",
         [this] {
             // With the box checked the label is the channel stored for that key, so D reads 5 and
             // E reads 12 instead of their names.
             pg->showchans->setChecked(true);
             light({{D, 5}, {E, 4}});
             LayoutForm->plonums[D][5].chan = 5;
             LayoutForm->plonums[E][4].chan = 12;
         },
         {{D, 5, "5"}, {E, 4, "12"}},
         {}},
        {"playing with >=10 alike",
         [this] {
             pg->showchans10->setChecked(true);
             light({{A, 3}});
             LayoutForm->plonums[A][3].chan = 14;
         },
         {{A, 3, "14"}},
         {}},
        {"playing, no channel box: the key's name",
         [] {
             light({{D, 5}});
             // A channel is stored here too, but without a channel box it is ignored. Note names
             // fill two characters, hence the blank in "D ".
             LayoutForm->plonums[D][5].chan = 5;
         },
         {{D, 5, "D "}},
         {}},
        {"flat spelling",
         [] {
             useflats = true;
             light({{Ds, 4}});
         },
         {{Ds, 4, "Eb"}},
         {}},
        {"sharp spelling",
         [] { light({{Ds, 4}}); },
         {{Ds, 4, "D#"}},
         {}},
        {"playing with the mark bars: aqua marked, white the others",
         [this] {
             light({{D, 5}, {E, 4}});
             keypos[D]->marked[5] = true;
             // During playback the bars only report the marks: D stays marked and E stays
             // unmarked.
             mp->stpmove = true;
         },
         {{D, 5, "D ", false, Aqua}, {E, 4, "E ", false, White}},
         {{D, 5}}},
        {"paused with the bars: every lit key marked and aqua, an unlit mark goes",
         [this] {
             playpause = true;
             light({{D, 5}, {E, 4}});
             // G is marked but not lit. In a paused picture with bars the marks become exactly the
             // lit keys, so this one has to go.
             keypos[G]->marked[3] = true;
             mp->stpmove = true;
         },
         {{D, 5, "D ", false, Aqua}, {E, 4, "E ", false, Aqua}},
         {{D, 5}, {E, 4}}},
        {"paused without the bars: the lit keys lose their marks",
         [] {
             playpause = true;
             light({{D, 5}});
             keypos[D]->marked[5] = true;
         },
         {{D, 5, "D "}},
         {}},
        {"paused while Repeat Count runs: the lit keys keep the mark",
         [this] {
             playpause = true;
             // A running repeat count turns the pause rule around: the lit key gets marked, though
             // no bar is drawn.
             mp->repeatbool = true;
             light({{D, 5}});
         },
         {{D, 5, "D "}},
         {{D, 5}}},
    };
    for (const auto &c : cases) {
        // Rows set globals such as useflats and playpause and never put them back, so both resets
        // are needed before each one.
        resetAll();
        resetPicture();
        c.setup();
        mp->piangraph();
        EXPECT_EQ(boxes(), c.expect) << c.what;
        EXPECT_EQ(flags(true), c.marked) << c.what;
        // Asking for bars holds for a single drawing, which clears the request.
        EXPECT_FALSE(mp->stpmove) << c.what;
    }
}

TEST_F(PlayerPictureTest, IntervalModeNamesTheDegree)
{
    // The table of degree names is shared with the rest of the program, so the old entry is kept
    // and written back at the end.
    const std::string saved = degnames[Ds];
    degnames[Ds] = "b2 ";
    letmode = false;
    light({{Ds, 4}});
    mp->piangraph();
    // The label is cut to two characters, so the trailing blank of "b2 " is lost while the one in
    // "D " stays.
    EXPECT_EQ(boxes(), (Boxes{{Ds, 4, "b2"}}));
    mp->piangraphrep();
    EXPECT_EQ(boxes(), (Boxes{{Ds, 4, "b2"}}));
    degnames[Ds] = saved;
}

// While stepping, a label lists the channels that struck the key at the last step's time. The
// chord sets are rebuilt from the whole list, whatever the time or the channel selection.
TEST_F(PlayerPictureTest, SteppingNamesTheChannelsOfTheLastStepAndRebuildsTheChord)
{
    // D of slot 5 is note 62, E of slot 5 note 64.
    struct Case {
        const char *what;
        int playchan;     // play channel spin
        chanset32 chans;  // selected channels
        bool off;         // the stepping display switched off
        std::string label;
        pcset chord;
    };
    // In the first row channels 5 and 12 strike D at time 10, which would read 512 and is cut to
    // 51. In the second only channel 12 is selected, so 12 fits whole. In the third the label is
    // empty and both chord sets end up empty.
    const std::vector<Case> cases = {
        {"every channel once, the third digit cut", 0, ALLBUT10, false, "51", classes({D, E, G})},
        {"a play channel counts only the selected channels", 1, chanset32{1} << 12, false, "12",
         classes({D, E, G})},
        {"switched off: no channels, nothing rebuilt", 0, ALLBUT10, true, "", 0},
    };
    for (const auto &c : cases) {
        resetAll();
        resetPicture();
        playMain({}, 192);
        addOn(10, 62, D, 5);
        addOn(10, 62, D, 12);
        addOn(10, 62, D, 5);          // channel 5 again: named once
        addOn(10, 62, D, 7, false);   // a note-off names nothing
        addOn(10, 50, D, 9);          // another key
        addOn(300, 64, E, 3);         // another time: only its class counts
        addOn(20, 67, G, 11);         // on an unselected channel, its class counts too
        playpause = true;
        // Both sets start with A, which no row expects, so a set left untouched would show.
        graphset = classes({A});
        pg->pmr2set = classes({A});
        mp->stepping = true;
        mp->jazzarp18 = c.off;
        // The time of the last step. Only the notes added at time 10 can name a channel.
        mp->mtimercntbu = 10;
        mp->playchanspin->setValue(c.playchan);
        mp->chanset = c.chans;
        pg->showchans->setChecked(true);
        light({{D, 5}});
        mp->piangraph();
        EXPECT_EQ(boxes(), (Boxes{{D, 5, c.label}})) << c.what;
        EXPECT_EQ(graphset, c.chord) << c.what;
        EXPECT_EQ(pg->pmr2set, c.chord) << c.what;
    }
}

// The repeat picture ignores the channel boxes and the pause rules: it shows note names, leaves
// the marks and the chord set alone, and only uses up the request for bars. F gets a white bar and
// stays unmarked.
TEST_F(PlayerPictureTest, RepeatPictureAlwaysNamesAndLeavesTheMarks)
{
    pg->showchans->setChecked(true);
    playpause = true;
    mp->stpmove = true;
    light({{D, 5}, {F, 6}});
    keypos[D]->marked[5] = true;
    graphset = classes({A});
    mp->piangraphrep();
    EXPECT_EQ(boxes(), (Boxes{{D, 5, "D ", false, Aqua}, {F, 6, "F ", true, White}}));
    EXPECT_EQ(flags(true), (Keys{{D, 5}}));
    EXPECT_EQ(graphset, classes({A}));
    EXPECT_FALSE(mp->stpmove);
}

// The picture is still built and the paused chord set still emptied when the view is hidden. Only
// the active flag, which puts the picture on the view, stays off.
TEST_F(PlayerPictureTest, HiddenViewKeepsItsOwnDrawingButTheEffectsHappen)
{
    pg->Hide();
    playpause = true;
    graphset = classes({A});
    light({{D, 5}});
    mp->piangraph();
    EXPECT_FALSE(pg->playerpic.active);
    EXPECT_EQ(graphset, 0);
    EXPECT_EQ(pg->playerpic.count, 1);
}

TEST_F(PlayerPictureTest, ViewShowsThePictureUntilItRedrawsItself)
{
    pg->Show();
    // Lets the window finish showing, so that its own first redraw does not come after the picture
    // and replace it.
    processEvents();
    // Sets up a dragged range from 100 to 300. The pixel at 210 lies inside it and must stay plain
    // grey while the picture is up.
    pg->rightmbdn = 100;
    pg->rightmbup = 300;
    light({{D, 5}, {F, 6}});  // D of slot 5: box at (305, 85); F of slot 6 at (5, 85)
    mp->stpmove = true;
    keypos[D]->marked[5] = true;
    mp->piangraph();
    ASSERT_TRUE(pg->playerpic.active);
    // The second round draws again over a view that already carries the picture and must give the
    // same pixels.
    for (int grab = 1; grab <= 2; ++grab) {
        const QImage img = grabForm(*pg);
        EXPECT_EQ(pixel(img, 305 + 14, 85 + 17), clSilver) << "key box, grab " << grab;
        EXPECT_EQ(pixel(img, 305 + 8, 85), clAqua) << "mark bar, grab " << grab;
        EXPECT_EQ(pixel(img, 8, 92), clSilver) << "the label ground of the leftmost F";
        EXPECT_EQ(pixel(img, 10, 85), clWhite) << "its unmarked bar";
        EXPECT_EQ(pixel(img, 210, 100), clGray) << "no dragged range in the picture";
        EXPECT_EQ(pixel(img, 25, 100), clBlack) << "white-key divider";
        EXPECT_EQ(pixel(img, 25, 30), clBlack) << "black key F#";
        EXPECT_EQ(pixel(img, 95, 30), clGray) << "no black key between B and C";
        // The first drawing used up the request for bars, so it is set again or the second grab
        // would find none.
        mp->stpmove = true;
        mp->piangraph();
    }

    // The view's own redraw of an empty chord replaces the picture.
    pg->rightmbdn = pg->rightmbup = 0;
    graphset = 0;
    pg->loaddriv(0);
    EXPECT_FALSE(pg->playerpic.active);
    pg->kbbox->Invalidate();
    const QImage img = grabForm(*pg);
    EXPECT_EQ(pixel(img, 305 + 14, 85 + 17), clGray);
    EXPECT_EQ(pixel(img, 305 + 8, 85), clGray);
}

// Saves one image per skin for looking at, and checks a single pixel in each to be sure the
// picture is really on it.
TEST_F(PlayerPictureTest, ScreenshotsUnderTwoSkins)
{
    // The environment variable moves the output folder; without it the images go below the
    // temporary folder.
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = QString(env ? env : "/tmp/shots-pictures") + "/keyboard";
    QDir().mkpath(dir);
    TsSkinManager *skins = Form1->sSkinManager1;
    // The skin manager is shared by the whole program, so its folder is remembered and put back
    // after the loop.
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    pg->Show();
    for (const char *skin : {"Fluent Night", "Air"}) {
        skins->setSkinName(skin);
        // Without this check a skin that failed to load would still give an image, saved under the
        // wrong name.
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        pg->showchans->setChecked(true);
        light({{F, 6}, {D, 5}, {Fs, 5}, {A, 5}, {C, 4}, {E, 3}});
        LayoutForm->plonums[D][5].chan = 5;
        LayoutForm->plonums[Fs][5].chan = 12;
        LayoutForm->plonums[A][5].chan = 3;
        LayoutForm->plonums[C][4].chan = 16;
        LayoutForm->plonums[E][3].chan = 1;
        LayoutForm->plonums[F][6].chan = 2;
        // Two of the six lit keys are marked, so both bar colours appear in the image.
        keypos[D]->marked[5] = keypos[C]->marked[4] = true;
        mp->stpmove = true;
        mp->piangraph();
        processEvents();
        const QImage img = grabForm(*pg);
        // The key box is silver under either skin; its colour does not follow the skin.
        EXPECT_EQ(pixel(img, 305 + 14, 85 + 17), clSilver) << skin;
        // Blanks in the skin's name become hyphens, so the first file ends in Fluent-Night.png.
        const QString name = QString("%1/keyboard-player-%2.png").arg(dir, QString(skin).replace(' ', '-'));
        EXPECT_TRUE(img.save(name)) << name.toStdString();
    }
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
}
