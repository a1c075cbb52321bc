// Player 1's on-point trigger links: the repeat items and labels, "Syncop." with "Shift" and
// "Store Syncop.", the two "Kb Lp" patterns with "Lp2", and Stop's reset of them.
#include "PlayerFixture.h"

#include "generator/GenLinks.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerOptions.h"

namespace {

class OnPointLinks : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        clean();
    }
    void TearDown() override
    {
        clean();
        PlayerTest::TearDown();
    }
    void clean()
    {
        PlayerLinkControls &l = playerlinks(*mp);
        mp->trigtrig->setChecked(false);
        mp->xtrigacc->setChecked(false);
        l.rctrigacc->setChecked(false);
        for (TControl *c : {static_cast<TControl *>(mp->reptrigspin), static_cast<TControl *>(mp->repaccspin),
                            static_cast<TControl *>(mp->ploptions.delaytrig),
                            static_cast<TControl *>(mp->ploptions.delayacc)})
            c->setVisible(false);
        l.reptriglab->setCaption("Kb Trig=");
        l.repacclab->setCaption("Kb Acc=");
        mp->playdbool = mp->playdaccbool = false;
        l.lpnew->setChecked(false);
        l.lpnew->Font().setStyle({});
        mp->samSpin->setMaxValue(32);
        mp->samSpin->setValue(4);
        mp->sectionacc->setChecked(false);
        mp->ploptions.useflt->setChecked(false);
        l.kblplab->setVisible(false);
        l.kblplab->setCaption("Off");
        l.Arpslow->setCaption("Syncop.0");
        l.arpshift->setEnabled(false);
        mp->secdance = mp->asecdance = 0;
        mp->secdance2 = 0;
        mp->secdancetmp = mp->secdancetmp2 = 1;
        mp->sect = mp->asect = mp->sect2 = 0;
        mp->sectadd = mp->sectadd2 = 1;
        mp->trigslowplr = 1;
        mp->trigslowrem = 0;
        mp->trigslowset = 0;
        mp->swgbplr = mp->srpt2plr = false;
        mp->secdancemid = mp->kblpleft = mp->secdancemid2 = mp->kblpleft2 = false;
        mp->lparpsinvrs = mp->lparpsinvrs2 = false;
        mp->secfilter = mp->secfilter2 = false;
        mp->keeplpright = mp->k1all = false;
        PianoGraph->holdacc = false;
        PianoGraph->trigslowt = 0;
        voiceinfo->syncop = false;
        mp->ChanRepeat->setChecked(false);
        voiceinfo->selchans2->setChecked(false);
    }
    static void up(TControl *c, TMouseButton b, TShiftState s = TShiftState())
    {
        ASSERT_TRUE(c->OnMouseUp);
        c->OnMouseUp(c, b, s, 0, 0);
    }
    static void down(TControl *c, TMouseButton b)
    {
        ASSERT_TRUE(c->OnMouseDown);
        c->OnMouseDown(c, b, TShiftState(), 0, 0);
    }
    // A click on "Kb Lp": press and release.
    void kblp(TMouseButton b, TShiftState s = TShiftState())
    {
        down(playerlinks(*mp).kblp, b);
        up(playerlinks(*mp).kblp, b, s);
    }
    void kblp2(TMouseButton b)
    {
        down(playerlinks(*mp).kblp2, b);
        up(playerlinks(*mp).kblp2, b);
    }
};

// "Kb Trig=" and "Kb Acc=" work alike on their own item, spin, delay label and armed flag.
TEST_F(OnPointLinks, RepeatLabelsCheckTheirItemAndArmTheRepeatsOnlyWhileItIsChecked)
{
    struct Member {
        const char *what;
        TLabel *label;
        TMenuItem *item;
        TSpinEdit *spin;
        TLabel *delay;
        bool Tmidiplayer::*armed;
        bool Tmidiplayer::*midiinrun;
        std::string base;
    };
    const Member members[] = {
        {"Trig", playerlinks(*mp).reptriglab, mp->trigtrig, mp->reptrigspin, mp->ploptions.delaytrig,
         &Tmidiplayer::playdbool, &Tmidiplayer::trigformidiinplyd, "Kb Trig"},
        {"Acc", playerlinks(*mp).repacclab, mp->xtrigacc, mp->repaccspin, mp->ploptions.delayacc,
         &Tmidiplayer::playdaccbool, &Tmidiplayer::accformidiinplyd, "Kb Acc"},
    };
    for (const Member &m : members) {
        SCOPED_TRACE(m.what);
        clean();
        // Right click with the item unchecked: nothing.
        up(m.label, mbRight);
        EXPECT_FALSE(mp->*m.armed);
        EXPECT_EQ(m.label->Caption(), m.base + "=");
        // Left click: the item is checked, its spin and delay label appear.
        mp->*m.midiinrun = false;
        up(m.label, mbLeft);
        EXPECT_TRUE(m.item->Checked());
        EXPECT_TRUE(m.spin->Visible());
        EXPECT_TRUE(m.delay->Visible());
        EXPECT_TRUE(mp->*m.midiinrun) << "the current MIDI-in note counts as served";
        // Right clicks arm and disarm.
        up(m.label, mbRight);
        EXPECT_TRUE(mp->*m.armed);
        EXPECT_EQ(m.label->Caption(), m.base + "#");
        up(m.label, mbRight);
        EXPECT_FALSE(mp->*m.armed);
        EXPECT_EQ(m.label->Caption(), m.base + "=");
        // Left again: the item goes off and hides what it showed; the label stays.
        up(m.label, mbLeft);
        EXPECT_FALSE(m.item->Checked());
        EXPECT_FALSE(m.spin->Visible());
        EXPECT_FALSE(m.delay->Visible());
        EXPECT_TRUE(m.label->Visible());
    }
    // The Acc item also unchecks the hidden Acc filter and its reverse mode.
    clean();
    mp->Accex2 = true;
    mp->accexr2 = true;
    mp->xtrigacc->Click();
    EXPECT_FALSE(mp->Accex2);
    EXPECT_FALSE(mp->accexr2);
}

TEST_F(OnPointLinks, SmallSwitchesOfTheTriggerMenuAndFilters)
{
    // "Main R.C. Trigger Acc select" toggles and switches "Select Filtered" off.
    selfilter = true;
    playerlinks(*mp).rctrigacc->Click();
    EXPECT_TRUE(playerlinks(*mp).rctrigacc->Checked());
    EXPECT_FALSE(selfilter);
    playerlinks(*mp).rctrigacc->Click();
    EXPECT_FALSE(playerlinks(*mp).rctrigacc->Checked());

    // "Kb Trig Only" clears the swing offset; with "KB Trig Blue Channels" it takes "Chan Pulse" off.
    struct Case {
        bool blue, trigonly, pulseafter;
    };
    for (const Case c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.blue << c.trigonly);
        mp->ChanRepeat->setChecked(true);
        voiceinfo->selchans2->setChecked(c.blue);
        mp->trigonly2->setChecked(c.trigonly);
        mp->swgplr = 1;
        up(mp->trigonly2, mbLeft);
        EXPECT_EQ(mp->swgplr, 0);
        EXPECT_EQ(mp->ChanRepeat->Checked(), c.pulseafter);
        mp->ChanRepeat->setChecked(false);
    }
    mp->trigonly2->setChecked(false);
}

TEST_F(OnPointLinks, SyncopCountsItsPeriodAndShiftWalksThePhase)
{
    PlayerLinkControls &l = playerlinks(*mp);
    mp->splr = 2;
    up(l.Arpslow, mbLeft);
    up(l.Arpslow, mbLeft);
    EXPECT_EQ(l.Arpslow->Caption(), "Syncop.2");
    EXPECT_EQ(mp->trigslowplr, 3);
    EXPECT_EQ(mp->splr, 0);
    EXPECT_TRUE(voiceinfo->syncop);
    EXPECT_TRUE(l.arpshift->Enabled());
    std::vector<int> phases;
    for (int i = 0; i < 3; ++i) {
        up(l.arpshift, mbLeft);
        phases.push_back(mp->trigslowrem);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 0}));
    // Right on "Shift" keeps the phase in the set, middle forgets the set.
    up(l.arpshift, mbLeft);
    up(l.arpshift, mbRight);
    EXPECT_EQ(mp->trigslowset, 1u << 1);
    up(l.arpshift, mbMiddle);
    EXPECT_EQ(mp->trigslowset, 0u);
    // A phase above 20 is not kept.
    mp->trigslowrem = 21;
    up(l.arpshift, mbRight);
    EXPECT_EQ(mp->trigslowset, 0u);
    // Middle on "Syncop." only clears the offset; right switches the filter off.
    mp->splr = 3;
    up(l.Arpslow, mbMiddle);
    EXPECT_EQ(mp->splr, 0);
    EXPECT_EQ(mp->trigslowplr, 3);
    up(l.Arpslow, mbRight);
    EXPECT_EQ(l.Arpslow->Caption(), "Syncop.0");
    EXPECT_EQ(mp->trigslowplr, 1);
    EXPECT_EQ(mp->trigslowrem, 0);
    EXPECT_FALSE(voiceinfo->syncop);
    EXPECT_FALSE(l.arpshift->Enabled());
}

TEST_F(OnPointLinks, StoreSyncopParksTheMainNoteOnsOffTheGrid)
{
    struct Case {
        const char *what;
        int period, rem, trigslowt;
        uint32_t keep;
        bool swing;
        int remainplr;
        std::vector<int> times;  // the note-on times afterwards, in list order
    };
    // Note-ons at 1..6 on channel 1; a note-off at 2 and a note-on at 3 on channel 5 stay.
    const int park = 24 + 5000;
    const Case cases[] = {
        {"off: nothing changes", 1, 0, 0, 0, false, 0, {1, 2, 3, 4, 5, 6}},
        {"every third count from 1", 3, 1, 0, 0, false, 0, {1, park, park, 4, park, park}},
        {"and the kept phase 0", 3, 1, 0, 1u << 0, false, 0, {1, park, 3, 4, park, 6}},
        {"the keyboard's period and phase add", 2, 0, 1, 0, false, 0, {1, park, park, 4, park, park}},
        {"swing: counts of remainder 0 by 3 or 4 take one more", 2, 0, 0, 0, true, 0,
         {park, 2, 3, park, park, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        clean();
        playMain({{1, 60, 1}, {2, 61, 1}, {3, 62, 1}, {4, 63, 1}, {5, 64, 1}, {6, 65, 1}}, 24);
        add(mainst, 2, 60, false, 1);
        add(mainst, 3, 70, true, 5);
        mp->chanset = chanset32{1} << 1;
        mp->trigslowplr = static_cast<int16_t>(c.period);
        mp->trigslowrem = static_cast<int16_t>(c.rem);
        mp->trigslowset = c.keep;
        PianoGraph->trigslowt = static_cast<int16_t>(c.trigslowt);
        mp->swgbplr = c.swing;
        mp->remainplr = static_cast<int16_t>(c.remainplr);
        // Through the store buttons' menu.
        TMenuItem *item = mp->storebuts[2]->PopupMenu()->Items()->Find("Store Syncop.");
        ASSERT_EQ(item, playerlinks(*mp).StoreSyncop1);
        item->Click();
        std::vector<int> ons;
        midifpointer p = mainst;
        for (int i = 0; i < 6; ++i, p = p->link)
            ons.push_back(p->miditime);
        EXPECT_EQ(ons, c.times);
        EXPECT_EQ(p->miditime, 2) << "a note-off stays";
        EXPECT_EQ(p->link->miditime, 3) << "another channel stays";
        EXPECT_TRUE(mp->cop2taken) << "undo snapshot first";
    }
    // The undo brings the parked notes back.
    mp->Undo1Click();
    std::vector<int> ons;
    midifpointer p = mainst;
    for (int i = 0; i < 6; ++i, p = p->link)
        ons.push_back(p->miditime);
    EXPECT_EQ(ons, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    PianoGraph->trigslowt = 0;
}

TEST_F(OnPointLinks, KbLpClickSequencesSetTheCountAndMode)
{
    struct Step {
        TMouseButton b;
        int secdance, secdancetmp;
        bool left, mid;
        const char *label;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"two left clicks count up",
         {{mbLeft, 1, 1, true, false, "On"}, {mbLeft, 2, 1, true, false, "On"}}},
        {"right, right, then left keeps the count",
         {{mbRight, 3, 1, false, true, "On"}, {mbRight, 4, 1, false, true, "On"},
          {mbLeft, 4, 4, true, false, "On"}}},
        {"middle always returns to off",
         {{mbLeft, 1, 1, true, false, "On"}, {mbRight, 3, 1, false, true, "On"},
          {mbMiddle, 0, 1, false, false, "Off"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        for (const Step &s : c.steps) {
            kblp(s.b);
            EXPECT_EQ(mp->secdance, s.secdance);
            EXPECT_EQ(mp->asecdance, s.secdance) << "the Acc pattern follows";
            EXPECT_EQ(mp->secdancetmp, s.secdancetmp);
            EXPECT_EQ(mp->kblpleft, s.left);
            EXPECT_EQ(mp->secdancemid, s.mid);
            EXPECT_EQ(playerlinks(*mp).kblplab->Caption(), s.label);
        }
    }
    // While the keyboard holds its Acc pattern, the Acc count stays.
    clean();
    PianoGraph->holdacc = true;
    kblp(mbLeft);
    EXPECT_EQ(mp->secdance, 1);
    EXPECT_EQ(mp->asecdance, 0);
}

TEST_F(OnPointLinks, KbLpShiftClickWorksTheSectionFilterOnly)
{
    kblp(mbLeft);
    ASSERT_EQ(mp->secdance, 1);
    kblp(mbLeft, TShiftState(ssShift));
    EXPECT_TRUE(mp->secfilter);
    EXPECT_EQ(mp->sectadd, 2);
    EXPECT_EQ(mp->secdance, 1) << "the count stays";
    kblp(mbRight, TShiftState(ssShift));  // the filter goes off: its step restarts, then counts
    EXPECT_FALSE(mp->secfilter);
    EXPECT_EQ(mp->sectadd, 2);
    EXPECT_EQ(mp->sect, 0);
    mp->sect = 5;
    kblp(mbMiddle, TShiftState(ssShift));
    EXPECT_FALSE(mp->secfilter);
    EXPECT_EQ(mp->sect, 0);
    EXPECT_EQ(mp->sectadd, 1);
    EXPECT_TRUE(mp->kblpleft) << "a shift click leaves the pattern on";
}

TEST_F(OnPointLinks, KbLpClearsTheRecordedPatternUnlessTheAccBoxKeepsIt)
{
    mainloop = 8;
    mp->sizelppattern();
    auto mark = [this] {
        for (int i : {0, 4, 8}) {
            mp->lptimes[size_t(i)] = true;
            mp->lpvalues[size_t(i)] = 60;
        }
    };
    mark();
    kblp(mbLeft);
    for (int i : {0, 4, 8}) {
        EXPECT_FALSE(mp->lptimes[size_t(i)]) << i;
        EXPECT_EQ(mp->lpvalues[size_t(i)], 0) << i;
    }
    // With the section "Acc" box a left press keeps them (keeplpright), and so does the box.
    mp->sectionacc->setChecked(true);
    mark();
    kblp(mbLeft);
    EXPECT_TRUE(mp->keeplpright);
    EXPECT_TRUE(mp->lptimes[4]);
    mp->sectionacc->setChecked(false);
    kblp(mbRight);
    EXPECT_TRUE(mp->lptimes[4]) << "keeplpright from the last left press";
}

TEST_F(OnPointLinks, KbLpLabelSwitchesThePatternOnOnlyWhileALoopPlays)
{
    kblp(mbLeft);
    kblp(mbMiddle);
    TLabel *lab = playerlinks(*mp).kblplab;
    lab->setVisible(true);
    ASSERT_EQ(lab->Caption(), "Off");
    lab->OnClick(lab);
    EXPECT_EQ(mp->secdance, 0) << "nothing plays";
    EXPECT_EQ(lab->Caption(), "Off");
    storeplay = true;
    mp->secdancetmp = 4;
    lab->OnClick(lab);
    EXPECT_TRUE(mp->secdancemid);
    EXPECT_EQ(mp->secdance, 4);
    EXPECT_EQ(mp->asecdance, 4);
    EXPECT_EQ(lab->Caption(), "On");
    mp->ploptions.useflt->setChecked(true);
    lab->OnClick(lab);
    EXPECT_EQ(mp->secdance, 0);
    EXPECT_FALSE(mp->secdancemid);
    EXPECT_EQ(lab->Caption(), "Off");
    EXPECT_FALSE(mp->ploptions.useflt->Checked());
    // Hidden, it does nothing.
    lab->setVisible(false);
    lab->OnClick(lab);
    EXPECT_EQ(lab->Caption(), "Off");
    EXPECT_FALSE(mp->secdancemid);
}

TEST_F(OnPointLinks, Lp2LimitsTheSectionsAndCarriesItsOwnPatternAndChannel)
{
    PlayerLinkControls &l = playerlinks(*mp);
    mp->samSpin->setValue(24);
    l.lpnew->setChecked(true);
    EXPECT_EQ(mp->samSpin->Value(), 16);
    EXPECT_EQ(mp->samSpin->MaxValue(), 16);
    EXPECT_EQ(mp->secdance2, 3);
    EXPECT_TRUE(l.kblp2->Visible());
    EXPECT_TRUE(genlink::lpnew()) << "the lists read the box";
    // Middle clicks: the filter, shown bold while on.
    up(l.lpnew, mbMiddle);
    EXPECT_TRUE(mp->lpnewfltr);
    EXPECT_TRUE(l.lpnew->Font().Style().has(fsBold));
    EXPECT_TRUE(l.lpnew->Font().Style().has(fsUnderline));
    up(l.lpnew, mbMiddle);
    EXPECT_FALSE(mp->lpnewfltr);
    EXPECT_FALSE(l.lpnew->Font().Style().has(fsBold));
    EXPECT_TRUE(l.lpnew->Font().Style().has(fsUnderline));
    // The channel menu: a channel, or the keyboard's.
    ASSERT_EQ(l.lpnew->PopupMenu(), l.lp2Popup);
    l.lp2Popup->Items()->Find("9")->Click();
    EXPECT_EQ(mp->Lp2chan, 9);
    PianoGraph->pianochan = 6;
    l.lp2Popup->Items()->Find("KB Chan")->Click();
    EXPECT_EQ(mp->Lp2chan, 6);
    PianoGraph->pianochan = 4;

    // The second "Kb Lp": right starts right-click mode from its kept count, left switches back.
    kblp2(mbRight);
    EXPECT_TRUE(mp->secdancemid2);
    EXPECT_EQ(mp->secdance2, 1);
    EXPECT_FALSE(l.secdancebool2);
    kblp2(mbRight);
    EXPECT_EQ(mp->secdance2, 2);
    kblp2(mbLeft);
    EXPECT_TRUE(mp->kblpleft2);
    EXPECT_FALSE(mp->secdancemid2);
    EXPECT_EQ(mp->secdancetmp2, 2);
    kblp2(mbLeft);
    EXPECT_EQ(mp->secdance2, 3);
    kblp2(mbMiddle);
    EXPECT_EQ(mp->secdance2, 0);
    EXPECT_FALSE(mp->kblpleft2);
    EXPECT_EQ(mp->secdancetmp2, 1);

    l.lpnew->setChecked(false);
    EXPECT_EQ(mp->samSpin->MaxValue(), 32);
    EXPECT_FALSE(l.kblp2->Visible());
    EXPECT_FALSE(genlink::lpnew());
}

// The speed arrows of both Kb Lp patterns: "up" raises the count unless the pattern is in its
// right-click mode or inverted (both: raises again); never below 1, and 0 becomes 1.
TEST_F(OnPointLinks, KbLpSpeedArrowsStepTheCountByModeAndDirection)
{
    PlayerLinkControls &l = playerlinks(*mp);
    l.lpnew->setChecked(true);
    ASSERT_TRUE(l.stayupdn2->Visible()) << "shown with Lp2";
    ASSERT_TRUE(l.Bevel8->Visible());
    struct Case {
        bool mid, invrs;
        TUpDownDirection dir;
        int from, want;
    } const cases[] = {
        {false, false, updUp, 1, 2},   {false, false, updDown, 1, 1}, {false, false, updDown, 5, 4},
        {false, false, updUp, 0, 1},   {false, false, updDown, 0, 1}, {true, false, updUp, 5, 4},
        {true, false, updDown, 5, 6},  {true, false, updUp, 1, 1},    {false, true, updUp, 5, 4},
        {false, true, updDown, 5, 6},  {true, true, updUp, 5, 6},     {true, true, updDown, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mid " << c.mid << " inverted " << c.invrs << " up "
                                        << (c.dir == updUp) << " from " << c.from);
        bool allow = true;
        // The second pattern's arrows.
        mp->secdancemid2 = c.mid;
        mp->lparpsinvrs2 = c.invrs;
        mp->secdance2 = static_cast<uint16_t>(c.from);
        l.stayupdn2->OnChangingEx(l.stayupdn2, allow, 0, c.dir);
        EXPECT_EQ(mp->secdance2, c.want);
        // The Main pattern's arrows, by the same rule; the Acc copy follows unless the keyboard holds it.
        mp->secdancemid = c.mid;
        mp->lparpsinvrs = c.invrs;
        mp->secdance = static_cast<int16_t>(c.from);
        mp->asecdance = 77;
        mp->StayUpD->OnChangingEx(mp->StayUpD, allow, 0, c.dir);
        EXPECT_EQ(mp->secdance, c.want);
        EXPECT_EQ(mp->asecdance, c.want);
    }
    // Held Acc keeps its own count; the second pattern's arrows leave the Main count alone.
    PianoGraph->holdacc = true;
    mp->secdancemid = mp->lparpsinvrs = false;
    mp->secdance = 3;
    mp->asecdance = 9;
    bool allow = true;
    mp->StayUpD->OnChangingEx(mp->StayUpD, allow, 0, updUp);
    EXPECT_EQ(mp->secdance, 4);
    EXPECT_EQ(mp->asecdance, 9);
    l.stayupdn2->OnChangingEx(l.stayupdn2, allow, 0, updUp);
    EXPECT_EQ(mp->secdance, 4);
    PianoGraph->holdacc = false;
    l.lpnew->setChecked(false);
    EXPECT_FALSE(l.stayupdn2->Visible());
    EXPECT_FALSE(l.Bevel8->Visible());
}

TEST_F(OnPointLinks, StopPutsThePatternsAndTheSyncopBack)
{
    PlayerLinkControls &l = playerlinks(*mp);
    kblp(mbLeft);
    up(l.Arpslow, mbLeft);
    up(l.arpshift, mbLeft);
    l.lpnew->setChecked(true);
    mp->sectionacc->setChecked(true);
    mp->ploptions.useflt->setChecked(true);
    mp->k1all = true;
    mp->secdanceall = true;
    mp->stopstoreplayClick(nullptr);
    EXPECT_FALSE(l.kblplab->Visible());
    EXPECT_FALSE(mp->kblpleft);
    EXPECT_FALSE(mp->k1all);
    EXPECT_FALSE(mp->secdanceall);
    EXPECT_EQ(l.Arpslow->Caption(), "Syncop.0");
    EXPECT_EQ(mp->trigslowplr, 1);
    EXPECT_EQ(mp->trigslowrem, 0);
    EXPECT_FALSE(l.lpnew->Checked());
    EXPECT_FALSE(mp->ploptions.useflt->Checked());
    EXPECT_FALSE(mp->sectionacc->Checked());
    EXPECT_FALSE(mp->sectionacc->Enabled());
    mp->sectionacc->setEnabled(true);
}

// The label click reaches the engine: the On-Point Trig series runs the spin's count per note
// on the chosen channel, and not at all once the item is off again.
TEST_F(OnPointLinks, KbTrigLabelTurnsTheOnPointTrigSeriesOnInTheTick)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        reset();
        clean();
        playMain({{2, 60, 1}, {10, 62, 1}}, 30);
        mp->chanset = chanset32{1} << 1;
        PianoGraph->onptchan->setChecked(true);
        mp->sltdelayeco = true;
        up(playerlinks(*mp).reptriglab, mbLeft);
        if (!on)
            up(playerlinks(*mp).reptriglab, mbLeft);
        ASSERT_EQ(mp->trigtrig->Checked(), on);
        mp->reptrigspin->setValue(3);
        mp->pulsecalls.fill(0);
        tick(30);
        EXPECT_EQ(mp->pulsecalls[1], on ? 6u : 0u);
        PianoGraph->onptchan->setChecked(false);
    }
}

// The "Kb Lp" button starts the keyboard's Lp pattern: each section boundary sounds the next slot.
TEST_F(OnPointLinks, KbLpButtonDrivesTheLpPatternOverTheClock)
{
    playMain({{1, 40, 1}}, 40);
    mp->numinloop = 10;
    TPianoGraph &kb = *PianoGraph;
    kb.onptLp->setChecked(true);
    kb.trL.pat.fill(kbtrig::EMPTY);
    for (auto [i, n] : {std::pair{1, 60}, std::pair{5, 64}, std::pair{8, 67}}) {
        kb.trL.pat[i] = static_cast<uint8_t>(n);
        kb.trL.allowed.add(n);
    }
    kb.trL.walk = kb.trL.gotnotes = kb.trL.onpointing = true;
    kb.trL.r = 0;
    kb.trL.x = kb.trL.xo = 0;
    kb.trL.fi = 1;
    kb.moctlp = 12;
    kb.pianochan = 6;
    mp->volvarlp = 70;
    mp->sizelppattern();
    kblp(mbLeft);
    ASSERT_TRUE(mp->kblpleft);
    std::vector<Bytes> lp;
    for (auto &t : perTick(82))
        for (const Bytes &b : t)
            if ((b[0] & 0x0F) == 5 && ((b[0] & 0xF0) == 0x90 || (b[0] & 0xF0) == 0x80))
                lp.push_back(b);
    // One pass and the next loop start: every section boundary sounds a pattern note an octave
    // up (the walk moves on from slot 1 first) and releases the one before it.
    ASSERT_GE(lp.size(), 7u);
    EXPECT_EQ(lp[0], on(6, 76, 70));
    for (size_t i = 0; i < lp.size(); ++i) {
        const int note = lp[i][1];
        EXPECT_TRUE(note == 72 || note == 76 || note == 79) << i;
        const Bytes want = i % 2 == 1 ? off(6, lp[i - 1][1]) : on(6, note, 70);
        EXPECT_EQ(lp[i], want) << i;
    }
    // Middle click: off, the boundaries sound nothing more.
    kblp(mbMiddle);
    mem->clearSent();
    tick(42);
    for (const Bytes &b : sent())
        EXPECT_FALSE((b[0] & 0x0F) == 5 && (b[0] & 0xF0) == 0x90);
    kb.trL = kbtrig::TrigFields{};
    kb.onptLp->setChecked(false);
}

}  // namespace
