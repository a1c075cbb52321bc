// A seeded random walk over the windows a musician plays by hand while the loops play: the
// keyboard view (the pointer on its keys, "On Point", "Melodic On-Point", "KB Chan", its
// triggers "Trig" and "Acc", "Replace", "Chan Arrange"), the player's "Chan Pulse" and "Expand",
// OnMove Play, the generator's labels, the count arrows with the slot buttons, "Stay At/Slice"
// and the Acc slicer's, and Player 2's slot beside Player 1. Player 1 plays Main (a chord on 1, the
// bass on 8, drums on 10), Acc (2) and Acc2 (5); Player 2's slot plays 11 and 12.
// After the walk the hands leave every control (the pointer off the keys and off OnMove's boxes,
// the label let go) and three passes play untouched, judged from the bytes sent by the test's
// own model of the wire: no key sounds longer than a pass since its strike, so nothing is left
// sounding that nothing will end. Seeds and the other variables as in Player 1's edit walk.
#include "P2Fixture.h"

#include "common/EditWalk.h"
#include "common/GenSwitches.h"
#include "common/KeyPoint.h"
#include "editors/Slicers.h"
#include "editors/mmoveunit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/Unit2.h"
#include "keyboard/KbBlue.h"
#include "keyboard/piangraph.h"
#include "player/RepeatCountUnit.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

// A named namespace: the unity build puts this file beside others with names of their own.
namespace playwalk {

constexpr int MainLoop = 32, AccLoop = 16, Acc2Loop = 24, P2Loop = 16;  // steps; a step is two ticks
constexpr long PassTicks = 2 * MainLoop + 4;  // the longest pass, and a step's slack

// Pitch classes counted from D.
enum : int { D = 1, E = 3, G = 6, A = 8, C = 11 };

int partof(int chan)
{
    for (const auto &[part, chans] : std::vector<std::pair<int, std::set<int>>>{
             {0, {1, 3, 8, 10}}, {1, {2}}, {2, {5}}, {3, {11, 12}}})
        if (chans.count(chan))
            return part;
    return 4;  // the keyboard's, the triggers', the labels'
}

using N = walk::Note;
// A chord, the bass, drums, and a note whose note-off lies past the loop end.
const std::vector<N> mainnotes{{0, 6, 1, 60},  {0, 6, 1, 64},  {0, 6, 1, 67},  {8, 14, 1, 62}, {8, 14, 1, 65},
                               {8, 14, 1, 69}, {0, 12, 8, 36}, {16, 28, 8, 43}, {28, 34, 3, 48}, {0, 1, 10, 36},
                               {8, 9, 10, 36}, {16, 17, 10, 36}, {24, 25, 10, 36}};
const std::vector<N> slot2notes{{0, 10, 1, 57}, {0, 10, 1, 61}, {4, 20, 8, 38}, {20, 36, 8, 40},
                                {0, 1, 10, 38}, {16, 17, 10, 38}};
const std::vector<N> accnotes{{0, 6, 2, 48}, {0, 6, 2, 52}, {8, 14, 2, 50}, {8, 14, 2, 53}};
const std::vector<N> acc2notes{{0, 10, 5, 72}, {0, 10, 5, 76}, {12, 20, 5, 71}, {12, 20, 5, 74}};

using walk::makelist;

using walk::click;

void toggle(TCheckBox *b) { b->setChecked(!b->Checked()); }

class PlayWalk : public P2Test {
protected:
    void TearDown() override
    {
        tidy();
        P2Test::TearDown();
    }

    QWidget *keys() const { return PianoGraph->kbbox->widget(); }
    // A mouse event on the keyboard view's keys where the pointer goes.
    void send(QEvent::Type t, int x, int y, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(t, QPointF(x, y), QPointF(keys()->mapToGlobal(QPoint(x, y))), b, held, Qt::NoModifier);
        QApplication::sendEvent(keys(), &e);
        processEvents();
        cx = x;
        cy = y;
    }
    // The pointer going to (x, y) over the keys, a move every 3 pixels or fewer: it comes in
    // from the left at that height, or goes up or down first and then along the keys (the
    // pointers follow a move along the keys).
    void glide(int x, int y)
    {
        if (cx < 0) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(keys(), &enter);
            send(QEvent::MouseMove, x - 20, y, Qt::NoButton, Qt::NoButton);
        }
        while (cy != y)
            send(QEvent::MouseMove, cx, cy + std::clamp(y - cy, -3, 3), Qt::NoButton, Qt::NoButton);
        while (cx != x)
            send(QEvent::MouseMove, cx + std::clamp(x - cx, -3, 3), cy, Qt::NoButton, Qt::NoButton);
    }
    void leave()
    {
        if (cx < 0)
            return;
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(keys(), &e);
        cx = cy = -1;
    }
    // The hands leave every control: the pointer off the keys and off OnMove's boxes, the
    // generator's label let go.
    void handsoff()
    {
        leave();
        if (labelheld) {
            Generate->Label1MouseUp(Generate->Label[labelheld], mbLeft, {}, 1, 1);
            labelheld = 0;
        }
        if (mmoves->Visible())
            mmoves->FormMouseMove();
    }

    void tidy()
    {
        handsoff();
        PianoGraph->Close();
        mmoves->Close();
        mmoves->pos = onmove::Pos{};
        mmoves->fill->setChecked(false);
        mmoves->IncludeSpin->setValue(1);
        Generate->endlabelnotes();
        Generate->keepplay = false;
        curpage = llTchord{};
        inputnum = 0;
        for (int i = 1; i <= 16; ++i)
            inputrecs[i] = llmusetrec{};
        for (TCheckBox *b : {PianoGraph->acctrig, PianoGraph->onptchan, PianoGraph->playonmouse})
            b->setChecked(false);
        PianoGraph->FollowOnPoint->setChecked(false);
        PianoGraph->KbdChanSpin->setValue(4);
        for (TCheckBox *b : {mp->ChanRepeat, mp->expand})
            b->setChecked(false);
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)})
            f->Close();
        walk::stopplayer1(*mp);
    }

    // Both slots of Player 1 stored, slot 1 playing with the Acc and Acc2; Player 2's slot 1
    // stored; the keyboard view showing C E G; the generator's labels 1 and 2 holding chords.
    void start()
    {
        tidy();
        reset();
        reset2();
        mem->clearSent();
        cx = cy = -1;
        labelheld = 0;
        kbblue::state() = KbBlueState{};  // "Chan Arrange" counts its rotation from here
        walk::startplayer1(*mp, {mainnotes, slot2notes, MainLoop, accnotes, AccLoop, chanset32{1} << 2, acc2notes, Acc2Loop,
                                 chanset32{1} << 5});
        fill(1, {{0, 55, true, 11}, {6, 55, false, 11}, {4, 30, true, 12}, {12, 30, false, 12}}, P2Loop);
        // The view and its pointers as it starts them: on no key, nothing sounding.
        PianoGraph->FormCreate();
        freshpointers(*PianoGraph);
        PianoGraph->Show();
        pcset chord = 0;
        for (int pc : {C, E, G})
            pcAdd(chord, pc);
        graphset = chord;
        PianoGraph->loaddriv(0);
        Generate->FormCreate();
        curpage = llTchord{};
        for (int input : {1, 2}) {
            const std::vector<int> pcs = input == 1 ? std::vector<int>{D, A} : std::vector<int>{E, C};
            pcset s = 0;
            for (int p : pcs) {
                pcAdd(s, p);
                curpage.voicemrkd[input][p][input == 1 ? 5 : 4] = true;
            }
            curpage.chordsets[input] = inputrecs[input].sixset = s;
        }
        inputnum = 2;
        genswitch::play(true);
        mp->Timer1->setEnabled(false);
    }

    struct Action {
        const char *name;
        int args;
        std::function<void(PlayWalk &, int)> fire;
    };
    static const std::vector<Action> &actions();
    static std::vector<walk::Named> named() { return walk::names(actions()); }
    // A walk written out by the actions' names.
    struct Named {
        int wait;
        const char *action;
        int arg;
    };
    static std::vector<walk::Step> steps(std::initializer_list<Named> l)
    {
        std::vector<walk::Step> w;
        const std::vector<walk::Named> a = named();
        for (const Named &n : l) {
            const auto it = std::find_if(a.begin(), a.end(),
                                         [&](const walk::Named &x) { return std::string(x.name) == n.action; });
            w.push_back({n.wait, int(it - a.begin()), n.arg});
        }
        return w;
    }
    std::function<void(int)> advance;  // ticks the clock inside an action

    walk::Outcome run(const std::vector<walk::Step> &w)
    {
        start();
        walk::Stage stage;
        stage.tick = [this] { tick(); };
        stage.take = walk::takesent(mem);
        stage.fire = [&](const walk::Step &st) {
            actions()[size_t(st.action)].fire(*this, st.arg);
            mp->Timer1->setEnabled(false);
        };
        stage.name = [](int a) { return actions()[size_t(a)].name; };
        stage.lead = 6;
        stage.settle = [this] { handsoff(); };
        // Three untouched passes: a note that starts late after the walk is heard too.
        stage.passes = 3 * PassTicks;
        stage.hear = [](WireModel &wire, long t) { wire.checklength(t, PassTicks); };
        const walk::Heard h = walk::play(w, stage, &advance);
        walk::Outcome o;
        for (const auto &f : h.wire.faults)
            if (f.kind == WireModel::TooLong)
                o.faults.push_back(f);
        tidy();
        return o;
    }
    void walkseed(unsigned seed)
    {
        const std::string failed =
            walk::walkseed(seed, 40, named(), [this](const std::vector<walk::Step> &w) { return run(w); }, partof);
        if (!failed.empty())
            ADD_FAILURE() << failed;
    }

    int cx = -1, cy = -1;
    int labelheld = 0;
};

// Keys of the view the pointer goes to: {pitch class, slot}.
const std::pair<int, int> pointkeys[] = {{C, 5}, {E, 5}, {G, 5}, {D, 5}, {A, 4}, {C, 6}};

const std::vector<PlayWalk::Action> &PlayWalk::actions()
{
    static const std::vector<Action> a{
        {"KB Chan", 3,
         [](PlayWalk &, int arg) {
             const int v[] = {4, 8, 14};
             PianoGraph->KbdChanSpin->setValue(v[arg]);
         }},
        {"Acc", 1, [](PlayWalk &, int) { toggle(PianoGraph->acctrig); }},
        {"Trig", 1, [](PlayWalk &, int) { toggle(PianoGraph->onptchan); }},
        {"Replace", 1, [](PlayWalk &, int) { click(PianoGraph->replacebut); }},
        {"Chan Pulse", 1, [](PlayWalk &w, int) { toggle(w.mp->ChanRepeat); }},
        {"Chan Arrange", 3,
         [](PlayWalk &, int arg) {
             const TMouseButton b[] = {mbLeft, mbRight, mbMiddle};
             click(kbblue::controls().ArrangeVc, b[arg]);
         }},
        {"On Point", 1, [](PlayWalk &, int) { toggle(PianoGraph->playonmouse); }},
        {"Melodic On-Point", 2,
         [](PlayWalk &, int arg) {
             if (arg == 0)
                 PianoGraph->FollowOnPoint->Click();
             else
                 PianoGraph->FollowOnPoint->setChecked(false);
         }},
        // The pointer on a key, a click there (left, middle, right), the pointer leaving the keys.
        {"key pointer", 6,
         [](PlayWalk &w, int arg) {
             if (!PianoGraph->Visible())
                 return;
             const TPointS k = keypos[pointkeys[arg].first]->pos[pointkeys[arg].second];
             w.glide(k.x + 4, k.y + 10);
         }},
        {"key click", 3,
         [](PlayWalk &w, int arg) {
             if (!PianoGraph->Visible() || w.cx < 0)
                 return;
             const Qt::MouseButton b[] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
             w.send(QEvent::MouseButtonPress, w.cx, w.cy, b[arg], b[arg]);
             w.send(QEvent::MouseButtonRelease, w.cx, w.cy, b[arg], Qt::NoButton);
         }},
        {"keys leave", 1, [](PlayWalk &w, int) { w.leave(); }},
        {"view", 2,
         [](PlayWalk &w, int arg) {
             if (arg == 0) {
                 w.cx = w.cy = -1;  // the pointer goes with the window
                 PianoGraph->Close();
             } else {
                 PianoGraph->Show();
             }
         }},
        // OnMove Play: shown, the pointer over the Main box or the Acc box, back over the
        // window (the hand-back), "Fill", closed.
        {"OnMove", 6,
         [](PlayWalk &, int arg) {
             Tmmoves &m = *mmoves;
             if (arg == 0) {
                 m.Show();
                 return;
             }
             if (arg == 5) {
                 m.Close();
                 return;
             }
             if (!m.Visible())
                 return;
             if (arg == 1)
                 m.G1MouseMove();
             else if (arg == 2)
                 m.G2MouseMove();
             else if (arg == 3)
                 m.FormMouseMove();
             else
                 toggle(m.fill);
         }},
        {"generator label", 3,
         [](PlayWalk &w, int arg) {
             if (arg < 2) {
                 Generate->LabMouseDown(Generate->Label[arg + 1], mbLeft, {}, 1, 1);
                 w.labelheld = arg + 1;
             } else if (w.labelheld) {
                 Generate->Label1MouseUp(Generate->Label[w.labelheld], mbLeft, {}, 1, 1);
                 w.labelheld = 0;
             }
         }},
        {"Expand", 1, [](PlayWalk &w, int) { toggle(w.mp->expand); }},
        // A count arrow clicked (down backwards, up forwards).
        {"count arrow", 2,
         [](PlayWalk &w, int arg) {
             RcUnit &rc = rcunit(*w.mp);
             rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
             rc.UpDnplaycntClick(rc.UpDnplaycnt, arg ? btNext : btPrev);
             rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
         }},
        {"slot", 4,
         [](PlayWalk &w, int arg) { click(w.mp->playbuts[arg / 2 + 1], arg % 2 ? mbRight : mbLeft); }},
        {"section", 5, [](PlayWalk &w, int arg) { w.mp->atloopSpin->setValue(arg); }},
        {"Stay At/Slice", 2, [](PlayWalk &w, int arg) { click(w.mp->StayAtLp, arg ? mbRight : mbLeft); }},
        {"Acc slicer", 3,
         [](PlayWalk &, int arg) {
             if (arg == 0)
                 Form4->Show();
             else
                 click(Form4->StayAtLp, arg == 2 ? mbRight : mbLeft);
         }},
        {"P2 slot", 1, [](PlayWalk &w, int) { w.play(1); }},
    };
    return a;
}

// A few walks over every hand-played window.
TEST_F(PlayWalk, NoKeyLeftSounding)
{
    const walk::Outcome still = run({});
    EXPECT_FALSE(still.failed()) << "without a hand on the controls:\n" << walk::text(still);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u})
        walkseed(seed);
}

// The keyboard view's "Replace" while slot 1's bass sounds, with the chord of a generator label
// pressed before (OnMove and Stay At on the way): the chord re-pitched the bass's note-off, and
// the bass rang on.
TEST_F(PlayWalk, ReplaceEndsTheNotesItRepitchesWhileTheySound)
{
    const std::vector<walk::Step> w = steps({{4, "generator label", 0}, {5, "OnMove", 1}, {6, "Stay At/Slice", 0},
                                             {2, "Stay At/Slice", 1}, {13, "Replace", 0}, {8, "P2 slot", 0},
                                             {0, "slot", 0}, {1, "Replace", 0}});
    EXPECT_EQ(walk::report(w, run(w), named()), "");
}

// Short walks the seeded runs reduced a fault to, each once leaving a note on.
TEST_F(PlayWalk, ReducedWalksLeaveNoKeySounding)
{
    struct Case {
        const char *what;
        std::initializer_list<Named> walk;
    };
    const Case cases[] = {
        {"a count arrow while Player 2 plays", {{2, "P2 slot", 0}, {1, "count arrow", 0}}},
        {"slot 1 pressed while OnMove's Main box plays slot 2",
         {{4, "OnMove", 0}, {1, "slot", 2}, {7, "OnMove", 1}, {7, "slot", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<walk::Step> w = steps(c.walk);
        EXPECT_EQ(walk::report(w, run(w), named()), "");
    }
}

TEST_F(PlayWalk, ManySeeds)
{
    if (!walk::manyseeds([this](unsigned seed) { walkseed(seed); },
                         [this](const std::vector<walk::Step> &w) { return run(w); }, named()))
        GTEST_SKIP() << "QV_WALK_SEEDS is not set";
}

}  // namespace playwalk
