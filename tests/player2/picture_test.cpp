// Player 2's picture on the keyboard view: which boxes it lights, their labels and bars, what it
// does to the marks and chord sets, its white ground and boxes, and that it takes the place of
// Player 1's picture.
#include "P2Fixture.h"

#include "controls/Forms.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <functional>

namespace {
// Pitch classes counted from D.
enum : int { D = 1, Ds, E, F, Fs, G, Gs, A, As, B, C, Cs };

// One drawn box as the tests compare it. Equality takes in the bar, so an expected box written
// without one, such as {C, 4, "35"}, also demands that no bar is drawn.
struct Box {
    int pc, slot;
    std::string label;
    PictureBar bar = PictureBar::None;
    bool operator==(const Box &) const = default;
};

// Lets a failed comparison print the boxes readably; the bar shows as its enum number.
std::ostream &operator<<(std::ostream &o, const Box &b)
{
    return o << "{pc" << b.pc << " s" << b.slot << " '" << b.label << "' bar" << static_cast<int>(b.bar) << "}";
}

using Boxes = std::vector<Box>;
using Keys = std::vector<std::pair<int, int>>;

constexpr PictureBar None = PictureBar::None, White = PictureBar::White, Aqua = PictureBar::Aqua;

// Builds the set from pitch class numbers; an empty list gives 0, the empty chord.
pcset classesOf(std::initializer_list<int> l)
{
    pcset s = 0;
    for (int pc : l)
        pcAdd(s, pc);
    return s;
}

// The mask drops the top byte, leaving the 24 colour bits that constants such as clSilver hold.
TColor pixel(const QImage &img, int x, int y) { return fromQColor(img.pixelColor(x, y)) & 0xFFFFFF; }
}  // namespace

// Each test sets the lit keys, marks and flags by hand, calls piangraph() once for each picture it
// wants and then reads the result back from the keyboard view. No clock tick runs in between, so
// the position and the pause flag stay as the test left them.
class P2Picture : public P2Test {
protected:
    void SetUp() override
    {
        P2Test::SetUp();
        // The globals have to be saved before resetPicture(), which overwrites both.
        savedLetmode = letmode;
        savedFlats = useflats;
        resetPicture();
    }
    void TearDown() override
    {
        // Resetting comes first here, because it sets letmode and useflats to fixed values; the
        // saved ones must be put back after it.
        resetPicture();
        letmode = savedLetmode;
        useflats = savedFlats;
        PianoGraph->Hide();
        PianoGraph->loaddriv(0);
        P2Test::TearDown();
    }
    // Brings everything the picture depends on to a known start: no lit or marked key, no channel
    // box ticked, position 0, playing, letter names with sharps. The slot's list is left alone, so
    // notes from an earlier pausedOnC() are still there, but none of them lies at position 0.
    void resetPicture()
    {
        TPianoGraph &kb = *PianoGraph;
        kb.playerpic = KeyboardPicture{};
        kb.showchans->setChecked(false);
        kb.showchans10->setChecked(false);
        kb.moct = 0;
        zp->stpmove = zp->repeatbool = false;
        zp->chanset = ALLBUT10;
        zp->mtimercnt = 0;
        mp->stepping = mp->stpmove = false;
        playpause = false;
        letmode = true;
        useflats = false;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
    }
    // Only adds keys; one lit earlier stays lit until it is cleared by hand or by resetPicture().
    static void light(const Keys &keys)
    {
        for (auto [pc, s] : keys)
            keypos[pc]->shown[s] = true;
    }
    // Collects the marks by rising pitch class, then slot. The comparison depends on order, so
    // expected lists must be written that way: {D, 5} before {E, 4}.
    static Keys marks()
    {
        Keys v;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                if (keypos[pc]->marked[s])
                    v.push_back({pc, s});
        return v;
    }
    // Reads the boxes in the order the picture holds them, and checks on the way that each one
    // stands at its key's position in the layout.
    static Boxes boxes()
    {
        Boxes v;
        const KeyboardPicture &p = PianoGraph->playerpic;
        for (int i = 0; i < p.count; ++i) {
            const PictureBox &b = p.boxes[i];
            EXPECT_EQ(b.x, keypos[b.pc]->pos[b.slot].x);
            EXPECT_EQ(b.y, keypos[b.pc]->pos[b.slot].y);
            v.push_back({b.pc, b.slot, std::string(b.label.view()), b.bar});
        }
        return v;
    }
    // The Main list of a paused loop: C of box 4 sounded at position 6 by channels 3, 5, 7 and
    // 12, channel 5 twice, and once more by channel 2 at another position.
    void pausedOnC()
    {
        // Taken from the layout table rather than written as a number, so the note belongs to this
        // box whatever the layout assigns to it.
        const int note = LayoutForm->plonums[C][4].note;
        fill(1,
             {{6, note, true, 3},
              {6, note, true, 5},
              {6, note, true, 5},
              {6, note, false, 4},
              {6, note, true, 7},
              {6, note, true, 12},
              {7, note, true, 2}},
             16);
        play(1);
        storeplay = false;
        playpause = true;
        zp->mtimercnt = 6;
        zp->chanset = ALLBUT10;
    }
    bool savedLetmode = true, savedFlats = false;
};

TEST_F(P2Picture, BoxesLabelsBarsAndMarks)
{
    // A chord that no paused case expects, so a graphset left alone can be told from one that was
    // replaced. Playing cases expect it back; paused ones expect the chord at the position, or 0
    // when no note lies there, even though keys are lit.
    const pcset before = classesOf({A});
    struct Case {
        const char *what;
        std::function<void()> setup;
        Boxes expect;
        Keys marked;   // afterwards
        pcset chord;   // graphset afterwards
    };
    const std::vector<Case> cases = {
        {"paused with Show Chns<10: the channels below 10, each once, the third one cut",
         [this] {
             // Channels 3, 5, 5 and 7 qualify at position 6: 357 with the repeat dropped, cut to
             // "35". Channel 4 has only a note-off there and channel 2 strikes at 7.
             pausedOnC();
             PianoGraph->showchans->setChecked(true);
             light({{C, 4}});
         },
         {{C, 4, "35"}},
         {},
         classesOf({5})},
        {"paused with >=10 alone: the channels from 10 up",
         [this] {
             pausedOnC();
             PianoGraph->showchans10->setChecked(true);
             light({{C, 4}});
         },
         {{C, 4, "12"}},
         {},
         classesOf({5})},
        {"a channel outside the selected set is not named",
         [this] {
             pausedOnC();
             // Without 5 the channels left are 3 and 7, and both fit. The label "37" shows that
             // the set is applied before the cut to two characters.
             zp->chanset = ALLBUT10 & ~(chanset32{1} << 5);
             PianoGraph->showchans->setChecked(true);
             light({{C, 4}});
         },
         {{C, 4, "37"}},
         {},
         classesOf({5})},
        {"the display octave shifts the note looked for",
         [this] {
             pausedOnC();
             // With the octave shifted, no note in the list matches the key. The box is still
             // drawn, with an empty label.
             PianoGraph->moct = 12;
             PianoGraph->showchans->setChecked(true);
             light({{C, 4}});
         },
         {{C, 4, ""}},
         {},
         classesOf({5})},
        {"playing with Show Chns<10: the key's name",
         [this] {
             pausedOnC();
             // Must follow pausedOnC(), which sets the pause.
             playpause = false;
             PianoGraph->showchans->setChecked(true);
             light({{C, 4}});
         },
         {{C, 4, "C "}},
         {},
         before},
        {"paused without a channel box: the flat name",
         [] {
             playpause = true;
             useflats = true;
             light({{Ds, 4}});
         },
         {{Ds, 4, "Eb"}},
         {},
         0},
        {"paused with the bars: every lit key marked and aqua, an unlit mark goes",
         [this] {
             playpause = true;
             light({{D, 5}, {E, 4}});
             // G of box 3 is marked but not lit, so this old mark has to be gone afterwards.
             keypos[G]->marked[3] = true;
             zp->stpmove = true;
         },
         {{D, 5, "D ", Aqua}, {E, 4, "E ", Aqua}},
         {{D, 5}, {E, 4}},
         0},
        {"paused without the bars: the lit keys lose their marks",
         [] {
             playpause = true;
             light({{D, 5}});
             keypos[D]->marked[5] = true;
         },
         {{D, 5, "D "}},
         {},
         0},
        {"paused while Repeat Count runs: the lit keys are marked, aqua",
         [this] {
             playpause = true;
             zp->repeatbool = true;
             zp->stpmove = true;
             light({{D, 5}});
         },
         {{D, 5, "D ", Aqua}},
         {{D, 5}},
         0},
        {"playing with the bars: aqua marked, white the others; boxes 1 and 2 never",
         [this] {
             light({{D, 5}, {E, 4}, {A, 1}, {A, 2}});
             keypos[D]->marked[5] = true;
             zp->stpmove = true;
         },
         {{D, 5, "D ", Aqua}, {E, 4, "E ", White}},
         {{D, 5}},
         before},
    };
    for (const auto &c : cases) {
        resetPicture();
        // Set again for each case, since resetPicture() does not touch the chord and a paused case
        // replaces it.
        graphset = before;
        c.setup();
        zp->piangraph();
        EXPECT_EQ(boxes(), c.expect) << c.what;
        EXPECT_EQ(marks(), c.marked) << c.what;
        EXPECT_EQ(graphset, c.chord) << c.what;
        if (playpause) {
            EXPECT_EQ(PianoGraph->pmr2set, c.chord) << c.what;
        }
        // Drawing uses the flag up: whoever wants the bars has to set it again before the next
        // piangraph().
        EXPECT_FALSE(zp->stpmove) << c.what;
        EXPECT_EQ(PianoGraph->playerpic.ground, clWhite) << c.what;
        EXPECT_EQ(PianoGraph->playerpic.boxColour, clWhite) << c.what;
    }
}

TEST_F(P2Picture, IntervalModeNamesTheDegree)
{
    const std::string saved = degnames[Ds];
    // Three characters with the blank; the label keeps the first two, "b2". The table is global,
    // so the check below is an EXPECT, which lets the test go on to restore the entry.
    degnames[Ds] = "b2 ";
    letmode = false;
    light({{Ds, 4}});
    zp->piangraph();
    EXPECT_EQ(boxes(), (Boxes{{Ds, 4, "b2"}}));
    degnames[Ds] = saved;
}

TEST_F(P2Picture, WhiteGroundAndBoxesReplacePlayerOnesPicture)
{
    TPianoGraph &kb = *PianoGraph;
    kb.Show();
    // Moved away from the top so that the later check for 0 proves Player 2's picture moved the
    // window there.
    kb.setTop(40);
    processEvents();
    const keyposrec &d = *keypos[D], &e = *keypos[E];
    const int dx = d.pos[5].x, dy = d.pos[5].y, ex = e.pos[4].x, ey = e.pos[4].y;

    // Player 1's picture first: D of box 5 on gray.
    light({{D, 5}});
    mp->piangraph();
    ASSERT_TRUE(kb.playerpic.active);
    QImage img = grabForm(kb);
    // These have to hold, or the later checks that silver and gray are gone would prove nothing.
    ASSERT_EQ(pixel(img, dx + 14, dy + 17), clSilver);
    ASSERT_EQ(pixel(img, 12, 100), clGray);

    // Player 2 lights E of box 4 with the bars; D is no longer lit.
    keypos[D]->shown[5] = false;
    light({{E, 4}});
    keypos[E]->marked[4] = true;
    zp->stpmove = true;
    zp->piangraph();
    EXPECT_EQ(kb.Top(), 0);
    EXPECT_TRUE(kb.playerpic.active);
    // Grabbed twice, because the picture must also survive a repaint.
    for (int grab = 1; grab <= 2; ++grab) {
        img = grabForm(kb);
        EXPECT_EQ(pixel(img, 12, 100), clWhite) << "white ground, grab " << grab;
        EXPECT_EQ(pixel(img, dx + 14, dy + 17), clWhite) << "Player 1's box is gone, grab " << grab;
        EXPECT_EQ(pixel(img, ex + 14, ey + 17), clWhite) << "white key box, grab " << grab;
        EXPECT_EQ(pixel(img, ex, ey + 10), clBlack) << "its outline, grab " << grab;
        EXPECT_EQ(pixel(img, ex + 8, ey), clAqua) << "its mark bar, grab " << grab;
        EXPECT_EQ(pixel(img, 25, 100), clBlack) << "white-key divider";
        EXPECT_EQ(pixel(img, 25, 30), clBlack) << "black key F#";
        EXPECT_EQ(pixel(img, 95, 30), clWhite) << "no black key between B and C";
    }

    // And Player 1 draws in its own colours again after it.
    mp->piangraph();
    // E of box 4 is still lit, so the same box now turns from white to silver.
    img = grabForm(kb);
    EXPECT_EQ(pixel(img, 12, 100), clGray);
    EXPECT_EQ(pixel(img, ex + 14, ey + 17), clSilver);
}

// Saves one image per skin to look at; the only pixel checked is inside the box of C, which must
// be white under both skins. QV_SCREENSHOTS names the folder to use instead of the default.
TEST_F(P2Picture, ScreenshotsUnderTwoSkins)
{
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = QString(env ? env : "/tmp/shots/player2") + "/keyboard";
    QDir().mkpath(dir);
    TsSkinManager *skins = Form1->sSkinManager1;
    const std::string skinDir = skins->SkinDirectory(), skinName = skins->SkinName();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    TPianoGraph &kb = *PianoGraph;
    kb.Show();
    // Channels and bars in the dark skin, names in the light one.
    for (const char *skin : {"Material Dark", "Air"}) {
        const bool channels = std::string(skin) == "Material Dark";
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        resetPicture();
        pausedOnC();
        kb.showchans->setChecked(channels);
        light({{F, 6}, {D, 5}, {Fs, 5}, {A, 5}, {C, 4}, {E, 3}});
        // Set on each round, as the drawing before it cleared the flag.
        zp->stpmove = channels;
        zp->piangraph();
        processEvents();
        const QImage img = grabForm(kb);
        const keyposrec &c = *keypos[C];
        EXPECT_EQ(pixel(img, c.pos[4].x + 14, c.pos[4].y + 17), clWhite) << skin;
        const QString name = QString("%1/keyboard-player2-%2.png").arg(dir, QString(skin).replace(' ', '-'));
        EXPECT_TRUE(img.save(name)) << name.toStdString();
    }
    skins->setSkinDirectory(skinDir);
    skins->setSkinName(skinName);
}
