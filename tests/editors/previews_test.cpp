// What the editors' previews sound, judged from the bytes on the wire: the Grid's pitch column,
// the "Play" keys of the Grid and the Mix window, and OnMove Play's boxes. Whatever comes between
// a strike and the gesture's end, nothing it struck may still sound, and nothing is struck twice
// without its release between.
#include "player/PlayerFixture.h"

#include "common/WireModel.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/RepeatCountUnit.h"

#include <cctype>
#include <functional>
#include <string>

class PreviewsTest : public PlayerTest {
public:
    WireModel wire() { return WireModel::inturn(sent()); }
    void expectclean(const std::string &what, int chan)
    {
        const WireModel w = wire();
        EXPECT_GT(w.strikes(chan), 0) << what << ": nothing was struck";
        EXPECT_TRUE(w.clean()) << what << ":" << w.summary();
    }

    // ---- the Grid's pitch column
    Tpianoroll &g = (startProgram(), *pianoroll);
    std::pair<int, int> at(int col, int row)
    {
        g.StringGrid1->setTopRow(std::max(1, row - 5));
        const TRect r = g.StringGrid1->CellRect(col, row);
        return {r.Left + 3, r.Top + 3};
    }
    void down(int col, int row)
    {
        auto [x, y] = at(col, row);
        g.StringGrid1->doMouseDown(mbLeft, {}, x, y);
    }
    void move(int col, int row)
    {
        auto [x, y] = at(col, row);
        g.StringGrid1->doMouseMove(TShiftState{ssLeft}, x, y);
    }
    void up(int col, int row)
    {
        auto [x, y] = at(col, row);
        g.StringGrid1->doMouseUp(mbLeft, {}, x, y);
    }

    // ---- the "Play" keys: 0 the Grid, 1 the Mix window
    void keydown(int window, char k)
    {
        if (window == 0)
            g.OnKeyPress(&g, k);
        else
            voiceinfo->FormKeyPress(k);
    }
    void keyup(int window, char k)
    {
        uint16_t key = uint16_t(std::toupper(k));
        if (window == 0)
            g.OnKeyUp(&g, key, {});
        else
            voiceinfo->FormKeyUp(key);
    }

protected:
    void TearDown() override
    {
        g.Hide();
        Form1->P1->setChecked(false);
        Form1->S2->setChecked(true);
        mmoves->pos = onmove::Pos{};
        PlayerTest::TearDown();
    }
};

// A press on the pitch column sounds its row's note; the mouse-up ends it wherever the pointer
// was let go.
TEST_F(PreviewsTest, PitchColumnPreviewEndsAtTheMouseUp)
{
    struct Case {
        const char *what;
        std::function<void(PreviewsTest &)> run;
    };
    const std::vector<Case> cases = {
        {"released where it was pressed", [](PreviewsTest &t) { t.down(0, 99); t.up(0, 99); }},
        {"dragged down the pitch column to another row",
         [](PreviewsTest &t) {
             t.down(0, 99);
             t.move(0, 97);
             t.up(0, 97);
         }},
        {"dragged into the roll and let go there",
         [](PreviewsTest &t) {
             t.down(0, 99);
             t.move(6, 99);
             t.up(6, 99);
         }},
    };
    mp->numinloop = 16;
    g.open();
    g.addchn->setValue(0);
    PianoGraph->pianochan = 4;
    for (const Case &c : cases) {
        mem->clearSent();
        c.run(*this);
        expectclean(c.what, 4);
    }
}

// The "Play" keys of the Grid and of the Mix window: a key's release ends every note the keys
// struck, whatever key came between.
TEST_F(PreviewsTest, PlayKeysReleaseEndsWhatTheKeysStruck)
{
    struct Case {
        const char *what;
        std::function<void(PreviewsTest &, int)> run;
    };
    const std::vector<Case> cases = {
        {"one key", [](PreviewsTest &t, int w) { t.keydown(w, 'a'); t.keyup(w, 'a'); }},
        {"a channel key while the note key is held",
         [](PreviewsTest &t, int w) {
             t.keydown(w, 'a');
             t.keydown(w, '5');
             t.keyup(w, '5');
             t.keyup(w, 'a');
         }},
        {"an octave key while the note key is held",
         [](PreviewsTest &t, int w) {
             t.keydown(w, 'a');
             t.keydown(w, 'x');
             t.keyup(w, 'x');
             t.keyup(w, 'a');
         }},
        {"a second note key before the first is let go",
         [](PreviewsTest &t, int w) {
             t.keydown(w, 'a');
             t.keydown(w, 'd');
             t.keyup(w, 'd');
             t.keyup(w, 'a');
         }},
        {"struck in the Grid, let go in the Mix window",
         [](PreviewsTest &t, int) {
             t.keydown(0, 'a');
             t.keydown(0, '6');
             t.keyup(1, 'a');
         }},
    };
    Form1->P1->setChecked(true);
    Form1->S2->setChecked(false);
    for (int w = 0; w < 2; ++w)
        for (const Case &c : cases) {
            mp->ch = 3;
            mp->vo = 100;
            mp->oc = 0;
            mp->nm = mp->lastnm = mp->sentnm = 0;
            mem->clearSent();
            c.run(*this, w);
            expectclean(std::string(w == 0 ? "Grid: " : "Mix: ") + c.what, 3);
        }
}

// OnMove Play's boxes: what a move struck ends when the loop wraps past its note-off, when the
// position goes back to the clock and when the window closes.
TEST_F(PreviewsTest, OnMoveNotesEndWhereTheBoxesLetGo)
{
    struct Case {
        const char *what;
        bool acc;
        int from, on, off;
        std::function<void(Tmmoves &)> then;
    };
    const std::vector<Case> cases = {
        {"Main: handed back to the clock", false, 0, 5, 28, [](Tmmoves &m) { m.FormMouseMove(); }},
        {"Main: a step wraps past the note-off", false, 20, 25, 31, [](Tmmoves &m) { m.G1MouseMove(); }},
        {"Main: the window closed", false, 0, 5, 28, [](Tmmoves &m) { m.Close(); }},
        {"Acc: a step wraps past the note-off", true, 20, 25, 31, [](Tmmoves &m) { m.G2MouseMove(); }},
    };
    Tmmoves &m = *mmoves;
    for (const Case &c : cases) {
        reset();
        playMain({}, 32);
        if (c.acc)
            for (auto [t, on] : {std::pair{c.on, true}, std::pair{c.off, false}})
                add(mp->mfsustst, t, 62, on, 2);
        else
            for (auto [t, on] : {std::pair{c.on, true}, std::pair{c.off, false}})
                add(mainst, t, 62, on, 2);
        m.Show();
        m.pos = onmove::Pos{};
        m.IncludeSpin->setValue(10);
        mp->mtimercnt = uint16_t(c.from);
        mem->clearSent();
        if (c.acc)
            m.G2MouseMove();
        else
            m.G1MouseMove();
        c.then(m);
        expectclean(c.what, 2);
        m.FormMouseMove();
        m.Hide();
    }
}

// OnMove's hand-back moves the Main to the boxes' position, and the releases between the two lie
// behind it (forwards its note-offs, backwards its note-ons): the Main ends what it struck whose
// release the jump passes. "Expand" re-pitches a note-on and its note-off each pass; a note-on
// re-pitched while the Main still holds its old pitch (its note-off passed by a jump) ends that
// pitch, of which no note-off is left.
TEST_F(PreviewsTest, JumpsAndExpandEndTheMainNotesWhoseNoteOffsTheyPass)
{
    struct Case {
        const char *what;
        bool expand;
        bool handback;  // else the position moves by a jump that ends nothing itself
        bool back;      // the Main plays backwards (the count arrows' down button)
    };
    const std::vector<Case> cases = {
        {"handed back past the chord's note-offs", false, true, false},
        {"handed back past them with Expand", true, true, false},
        {"handed back past the note-ons, backwards", false, true, true},
        {"Expand re-pitching the notes the Main still holds", true, false, false},
    };
    Tmmoves &m = *mmoves;
    RcUnit &rc = rcunit(*mp);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // A chord of two notes on two channels (Expand walks each channel on from its own last
        // note), 8 steps (16 ticks) long, in a pass of 32 steps.
        playMain({{2, 60, 1}, {10, 60, 0}}, 32);
        add(mainst, 2, 64, true, 2);
        add(mainst, 10, 64, false, 2);
        if (c.expand) {
            pianoroll->orig.clear();
            for (int n : {55, 57, 62, 66, 67, 69, 71})
                pianoroll->orig.add(n);
            mp->expand->setChecked(true);
            mp->exc = 3.8;  // a map that keeps moving: each pass re-pitches the chord
        }
        if (c.back)
            rc.UpDnplaycnt->OnClick(nullptr, btPrev);
        m.Show();
        m.pos = onmove::Pos{};
        m.IncludeSpin->setValue(16);
        mp->mtimercnt = 0;
        mem->clearSent();
        WireModel w;
        long t = 0;
        for (int i = 0; i < 100 && w.sounding().size() < 2; ++i)
            listen(w, t, 1, 100);
        listen(w, t, 2, 100);
        ASSERT_EQ(w.strikes(), 2) << w.summary();
        ASSERT_EQ(w.sounding().size(), 2u) << w.summary();
        m.G2MouseMove();  // the Acc box takes the position 16 steps on
        hear(w, t);
        if (c.handback)
            m.FormMouseMove();
        else
            mp->mtimercnt = m.pos.numinl;
        hear(w, t);
        if (c.handback) {
            EXPECT_TRUE(w.sounding().empty()) << w.summary();
        }
        // Two passes and more: each note sounds its length at most.
        w.faults.clear();
        listen(w, t, 150, 17);
        EXPECT_GE(w.strikes(), 6);
        if (c.handback) {
            EXPECT_TRUE(w.faults.empty()) << w.told();
        }
        EXPECT_TRUE(w.stale(t, 17).empty()) << w.summary();
        mp->expand->setChecked(false);
        pianoroll->orig.clear();
        if (c.back)
            rc.UpDnplaycnt->OnClick(nullptr, btNext);
        m.FormMouseMove();
        m.Hide();
    }
}
