// What the input labels sound, judged from the bytes on the wire: whatever comes between a
// label's press and what ends it, every note the press struck is released, and none is struck
// twice without its release between.
#include "../keyboard/KbFixture.h"
#include "common/GenSwitches.h"
#include "common/WireModel.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"

#include <functional>
#include <string>

class LabelPlayersTest : public KeyboardTest {
public:
    TGenerate *g = nullptr;
    using KeyboardTest::pg;

protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        g = Generate;
        g->FormCreate();
        curpage = llTchord{};
        for (int i = 1; i <= 16; ++i)
            inputrecs[i] = llmusetrec{};
        // Input 1: D and A at octave entry 5; input 2: E and B at entry 4.
        store(1, {D, A}, 5);
        store(2, {E, B}, 4);
        inputnum = 2;
        genswitch::play(true);
    }
    void TearDown() override
    {
        g->endlabelnotes();
        g->keepplay = false;
        curpage = llTchord{};
        inputnum = 0;
        KeyboardTest::TearDown();
    }

public:
    void store(int input, std::initializer_list<int> pcs, int entry)
    {
        curpage.chordsets[input] = classes(pcs);
        inputrecs[input].sixset = classes(pcs);
        for (int p : pcs)
            curpage.voicemrkd[input][p][entry] = true;
    }
    void press(int input, TMouseButton b = mbLeft) { g->LabMouseDown(g->Label[input], b, {}, 1, 1); }
    void release(int input) { g->Label1MouseUp(g->Label[input], mbLeft, {}, 1, 1); }

    // The wire as a listener hears it: every message the port was handed, in order.
    WireModel wire() { return WireModel::inturn(mem->sentBytes()); }
};


// A press, something that changes what the label plays or silences it, then the end of the
// gesture: nothing the press struck may still sound, nothing is struck twice.
TEST_F(LabelPlayersTest, EveryWayAPressEndsLeavesNothingSounding)
{
    struct Case {
        const char *what;
        std::function<void(LabelPlayersTest &)> run;
    };
    const std::vector<Case> cases = {
        {"press, release", [](LabelPlayersTest &t) { t.press(1); t.release(1); }},
        {"a right press before the left release",
         [](LabelPlayersTest &t) {
             t.press(1);
             t.press(1, mbRight);
             t.release(1);
         }},
        {"a second label pressed before the release",
         [](LabelPlayersTest &t) {
             t.press(1);
             t.press(2);
             t.release(2);
         }},
        {"the same label pressed again before the release",
         [](LabelPlayersTest &t) {
             t.press(1);
             t.press(1);
             t.release(1);
         }},
        {"\"Play\" unticked while the label is held",
         [](LabelPlayersTest &t) {
             t.press(1);
             genswitch::play(false);
             t.release(1);
         }},
        {"the window closed while the label is held",
         [](LabelPlayersTest &t) {
             t.press(1);
             t.g->FormClose(nullptr);
         }},
        {"\"MIDI OFF\" with the label sounding on channel 10",
         [](LabelPlayersTest &t) {
             t.pg->pianochan = 10;
             t.press(1);
             t.g->midioffClick(nullptr);
         }},
    };
    for (const Case &c : cases) {
        pg->pianochan = 4;
        genswitch::play(true);
        g->keepplay = false;
        mem->clearSent();
        c.run(*this);
        const WireModel w = wire();
        EXPECT_GT(w.strikes(pg->pianochan), 0) << c.what << ": the press sounded nothing";
        EXPECT_TRUE(w.clean()) << c.what << ":" << w.summary();
        g->endlabelnotes();
    }
}

// The release's recording names each note's key, also for a note whose key the keyboard
// no longer marks (a second press loaded other keys).
TEST_F(LabelPlayersTest, ReleasesOfAnEarlierPressAreRecordedWithTheirKeys)
{
    miditextform->Pauserecord->setEnabled(true);
    miditextform->Pauserecord->setCaption("Pause");
    const size_t before = miditextform->rows().size();
    press(1);
    press(2);
    const auto rows = miditextform->rows();
    std::vector<std::array<int, 4>> offs;  // class, octave entry, note, on
    for (size_t i = before; i < rows.size(); ++i)
        if (!rows[i].midion)
            offs.push_back({rows[i].midinote, rows[i].midioct, rows[i].midinum, rows[i].midion});
    const int d = LayoutForm->plonums[D][5].note, a = LayoutForm->plonums[A][5].note;
    EXPECT_EQ(offs, (std::vector<std::array<int, 4>>{{D, 5, d, 0}, {A, 5, a, 0}}));
    release(2);
    miditextform->FormClose(nullptr);
}
