// Player 1's section display "Lp" (its sets per section, the keyboard lit from them, the merge and
// the caption switch), its speed arrows, and the release of the Kb Lp speed arrows.
#include "PlayerFixture.h"

#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"

namespace {

class SectionDisplay : public PlayerTest {
protected:
    void TearDown() override
    {
        mp->Showloop->setCaption("Lp");
        mp->lp2bool = false;
        PianoGraph->allnumsset = noteset{};
        PianoGraph->holdacc = false;
        mp->samSpin->setValue(4);
        PlayerTest::TearDown();
    }
    static noteset notes(std::initializer_list<int> ns)
    {
        noteset s;
        for (int n : ns)
            s.add(n);
        return s;
    }
    static pcset classes(std::initializer_list<int> cs)
    {
        pcset s = 0;
        for (int c : cs)
            pcAdd(s, c);
        return s;
    }
    // A left press and the click of "Lp": the press takes the section count, the click builds.
    void showloop()
    {
        mp->Showloop->setChecked(false);
        mp->Showloop->OnMouseDown(mp->Showloop, mbLeft, {}, 0, 0);
        mp->Showloop->setChecked(true);
    }
    void release(TMouseButton b) { mp->Showloop->OnMouseUp(mp->Showloop, b, {}, 0, 0); }
};

// Sections of 48 steps: each note-on above 20 within the loop, off channel 10, joins the set of
// its section (classes with D = 1), its note, and the note with two octaves either side.
TEST_F(SectionDisplay, LpPutsEachNoteOnIntoItsSectionSet)
{
    playMain({{0, 60, 1}, {10, 60, 0}, {100, 64, 1}, {110, 64, 0}, {50, 62, 1}, {60, 20, 1}, {180, 67, 1},
              {185, 69, 1}},
             192);
    add(mp->mf12st, 120, 72, true, 10);  // a drum note is no chord tone
    mp->samSpin->setValue(4);
    mp->numinloop = 48;  // after the divider, which sets it from the loop
    mp->chanxnum[3] = 9;
    showloop();
    EXPECT_EQ(mp->samsp, 4);
    EXPECT_EQ(mp->numinlooplp, 48);
    EXPECT_TRUE(mp->lpspeed->Visible());
    EXPECT_EQ(mp->chanxnum[3], 0) << "the display's channel counters start again";
    EXPECT_EQ(mp->lpsetsall[1], classes({11}));      // C
    EXPECT_EQ(mp->lpsetsall[2], classes({1}));       // D; note 20 is below the range
    EXPECT_EQ(mp->lpsetsall[3], classes({3}));       // E at time 100
    EXPECT_EQ(mp->lpsetsall[4], classes({6, 8}));    // G, A
    EXPECT_EQ(mp->lporig[3], notes({64}));
    EXPECT_EQ(mp->lporig2[3], notes({40, 52, 64, 76, 88}));
    EXPECT_EQ(mp->lporig[4], notes({67, 69}));
    EXPECT_EQ(mp->lpsetsall[5], 0) << "no fifth section";
    // Three sections: the fourth section's notes are left out; a shorter loop leaves out later notes.
    mp->Showloop->setChecked(false);
    EXPECT_FALSE(mp->lpspeed->Visible());
    mp->samSpin->setValue(3);
    mp->numinloop = 48;
    mainloop = 120;
    showloop();
    EXPECT_EQ(mp->lpsetsall[3], classes({3}));
    EXPECT_EQ(mp->lpsetsall[4], 0);
    EXPECT_TRUE(mp->lporig[4].empty());
}

// Left release lights the sections' notes, each note met from 30 up to 87 (notes added on the way
// included) adding one and two octaves either side; middle merges each set with the next, the
// last with the merged first; right switches the caption and unchecks.
TEST_F(SectionDisplay, LpReleasesLightMergeAndSwitch)
{
    playMain({{0, 60, 1}, {48, 40, 1}, {96, 62, 1}}, 192);
    mp->samSpin->setValue(3);
    mp->numinloop = 48;
    showloop();
    release(mbLeft);
    EXPECT_EQ(PianoGraph->allnumsset, notes({36, 48, 60, 72, 84, 96, 108, 16, 28, 40, 52, 64, 76, 88, 100, 38, 50,
                                            62, 74, 86, 98, 110}));
    EXPECT_FALSE(mp->lp2bool);
    // Middle: 1 takes 2, 2 takes 3, 3 takes the new 1.
    release(mbMiddle);
    EXPECT_EQ(mp->lporig[1], notes({60, 40}));
    EXPECT_EQ(mp->lporig[2], notes({40, 62}));
    EXPECT_EQ(mp->lporig[3], notes({62, 60, 40}));
    EXPECT_EQ(mp->lpsetsall[3], classes({1, 11, 3}));
    // Nothing lit from empty sections.
    PianoGraph->allnumsset = notes({5});
    mainst = mp->mf12st;
    mp->mf12st->link = nullptr;
    showloop();
    release(mbLeft);
    EXPECT_TRUE(PianoGraph->allnumsset.empty());
    // Right, checked or not: caption switch, box unchecked.
    release(mbRight);
    EXPECT_FALSE(mp->Showloop->Checked());
    EXPECT_EQ(mp->Showloop->Caption(), "Lp2");
    EXPECT_TRUE(mp->lp2bool);
    release(mbRight);
    EXPECT_EQ(mp->Showloop->Caption(), "Lp");
    EXPECT_FALSE(mp->lp2bool);
}

// While "Lp" shows with "Keybd", every numinlooplp ticks the next section's chord goes to the
// keyboard (and its notes to the Grid, its widened notes to the arpeggiators with "Expand"); an
// empty section or the chord already shown changes nothing; "Lp2" takes the history's caption.
TEST_F(SectionDisplay, SectionChordDisplayWalksTheSectionsOnTheClock)
{
    playMain({{0, 60, 1}}, 48);
    mp->keyplaying->setChecked(true);
    mp->samSpin->setValue(4);
    showloop();
    mp->samsp = 4;
    mp->numinlooplp = 3;
    const pcset sets[5] = {0, classes({11}), classes({1, 4}), 0, classes({11})};
    for (int i = 1; i <= 4; ++i) {
        mp->lpsetsall[i] = sets[i];
        mp->lporig[i] = notes({59 + i});
        mp->lporig2[i] = notes({47 + i, 59 + i});
    }
    TArpBase *arp = arpwindow(2);
    arp->expand->setChecked(true);
    arp->playstoresbool = false;
    arp->vcset = noteset{};
    graphset = 0;
    mp->repshowloop = 0;
    mp->mainsftim = 0;
    std::vector<int> shown, chords;
    for (int t = 0; t < 15; ++t) {
        tick();
        shown.push_back(mp->repshowloop);
        chords.push_back(graphset);
    }
    // mainsftim counts before the step: ticks 3, 6, 9, 12 and 15 change section.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 1}));
    const int c = sets[1], dg = sets[2];
    EXPECT_EQ(chords, (std::vector<int>{0, 0, c, c, c, dg, dg, dg, dg, dg, dg, c, c, c, c}))
        << "section 3 is empty; section 1 holds what 4 showed";
    EXPECT_EQ(PianoGraph->playerpic.active, false) << "the keyboard draws the chord, not the marks";
    EXPECT_EQ(pianoroll->orig, notes({63})) << "the last section drawn";
    EXPECT_EQ(arp->vcset, notes({51, 63}));
    EXPECT_NE(PianoGraph->Caption(), "Dm7") << "only Lp2 writes the caption";

    // "Lp2": the history chord's caption, never past the history.
    mp->Showloop->setCaption("Lp2");
    PianoGraph->sthisi = 2;
    PianoGraph->hislistcap[2] = "Dm7";
    graphset = 0;
    mp->repshowloop = 1;
    mp->mainsftim = 2;
    tick();
    EXPECT_EQ(mp->repshowloop, 2);
    EXPECT_EQ(PianoGraph->Caption(), "Dm7");
    PianoGraph->setCaption("");
    mp->repshowloop = 3;  // section 4 lies past a history of 2
    mp->mainsftim = 2;
    tick();
    EXPECT_EQ(mp->repshowloop, 4);
    EXPECT_EQ(PianoGraph->Caption(), "");

    // With "Fretbd" instead the fretboard takes the chord and is drawn afresh.
    mp->Showloop->setCaption("Lp");
    mp->keyplaying->setChecked(false);
    mp->fretplaying->setChecked(true);
    genswitch::quiet(mp->Showloop, true);  // the boxes' clicks leave "Lp" as it was, the sets too
    mp->numinlooplp = 3;
    GuitarGraph->gmr2set = 0;
    GuitarGraph->playerpic.active = true;
    graphset = 0;
    mp->repshowloop = 0;
    mp->mainsftim = 2;
    tick();
    EXPECT_EQ(mp->repshowloop, 1);
    EXPECT_EQ(GuitarGraph->gmr2set, sets[1]);
    EXPECT_FALSE(GuitarGraph->playerpic.active) << "redrawn from its chord";
    mp->fretplaying->setChecked(false);
    mp->keyplaying->setChecked(true);

    // "Keybd3" (MIDI input owns the keys) and Stay At hold the display.
    mp->Showloop->setCaption("Lp");
    for (int hold : {0, 1}) {
        if (hold == 0)
            mp->keyplaying->setCaption("Keybd3");
        else
            mp->StayAtLp->setChecked(true);
        mp->repshowloop = 1;
        mp->mainsftim = 2;
        tick();
        EXPECT_EQ(mp->repshowloop, 1) << (hold == 0 ? "Keybd3" : "Stay At");
        mp->keyplaying->setCaption("Keybd");
        mp->StayAtLp->setChecked(false);
    }
    arp->expand->setChecked(false);
    arp->vcset = noteset{};
    PianoGraph->sthisi = 0;
    PianoGraph->hislistcap[2].clear();
}

// Up shortens the display's section by 2, down lengthens it; never below 2. A click starts it
// again from the section length.
TEST_F(SectionDisplay, LpSpeedArrowsStepTheDisplayedSection)
{
    playMain({{0, 60, 1}}, 24);
    mp->numinloop = 6;
    showloop();
    bool allow = true;
    const auto step = [&](TUpDownDirection d) { mp->lpspeed->OnChangingEx(mp->lpspeed, allow, 0, d); };
    for (int want : {4, 2, 2}) {
        step(updUp);
        EXPECT_EQ(mp->numinlooplp, want);
    }
    step(updDown);
    EXPECT_EQ(mp->numinlooplp, 4);
    mp->Showloop->setChecked(false);
    EXPECT_EQ(mp->numinlooplp, 6);
}

// The Kb Lp speed release: right toggles the Main Repeat Count delay when its pattern has more
// than one point; then, counting and not in right-click mode, "Snap to" restarts the marks at
// step 1 and the Acc copy takes the count unless the keyboard holds it.
TEST_F(SectionDisplay, KbLpSpeedReleaseTogglesTheDelayAndRestartsTheMarks)
{
    const auto release = [&](TMouseButton b) { mp->StayUpD->OnMouseUp(mp->StayUpD, b, {}, 0, 0); };
    for (bool counting : {true, false}) {
        // Not counting: a repeat-for mode holds the count, points and delay kept for its return.
        SCOPED_TRACE(counting ? "the count runs" : "the count handed to a repeat-for mode");
        mp->repeatbool = counting;
        mp->repeatforsection = !counting;
        mp->repeatkpscnt = 2;
        mp->repcnst = 0;
        release(mbRight);
        EXPECT_EQ(mp->repcnst, 1);
        EXPECT_EQ(mp->repcnsttmp, 1) << "the copy follows the delay";
        release(mbLeft);
        EXPECT_EQ(mp->repcnst, 1) << "only the right button";
        release(mbRight);
        EXPECT_EQ(mp->repcnst, 0);
        mp->repeatkpscnt = 1;
        release(mbRight);
        EXPECT_EQ(mp->repcnst, 0) << "one point: no delay to toggle";
    }
    mp->repeatbool = mp->repeatforsection = false;
    mp->repeatkpscnt = 0;

    PianoGraph->snapto->setChecked(true);
    PianoGraph->tmonlyset.reset();
    PianoGraph->tmonlyset.set(7);
    PianoGraph->tm5onlyset.set(100);
    mp->secdance = 3;
    mp->asecdance = 0;
    mp->secdancemid = true;
    release(mbLeft);
    EXPECT_TRUE(PianoGraph->tmonlyset.test(7)) << "right-click mode keeps the marks";
    EXPECT_EQ(mp->asecdance, 0);
    mp->secdancemid = false;
    PianoGraph->holdacc = true;
    release(mbLeft);
    EXPECT_FALSE(PianoGraph->tmonlyset.test(7));
    EXPECT_TRUE(PianoGraph->tmonlyset.test(1));
    EXPECT_TRUE(PianoGraph->tm5onlyset.none());
    EXPECT_EQ(mp->asecdance, 0) << "held Acc keeps its count";
    PianoGraph->holdacc = false;
    release(mbLeft);
    EXPECT_EQ(mp->asecdance, 3);
    PianoGraph->tmonlyset.reset();
}

}  // namespace
