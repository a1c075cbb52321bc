// Player 1's Main rests and their shift arrows, "Insert Rest at  Paused", the dice modifiers and
// the clip length.
#include "EditsFixture.h"

#include "player/PlayerOptions.h"

namespace {

class PlayerRests : public Edits {
protected:
    // The widgets and flags belong to `mp`, so the values set in a test are put back before the
    // base class tears down. The repeat flags go first, because a set `repeatforacc` holds the
    // dice spin at 1 by itself.
    void TearDown() override
    {
        mp->clip->setChecked(false);
        mp->jazzspin->setValue(1);
        mp->repeatforsection = mp->repeatforacc = mp->repeatforacc2 = false;
        mp->taddspin->setValue(1);
        mp->taddspin2->setValue(1);
        mp->jazzspin2->setValue(1);
        Edits::TearDown();
    }
};

TEST_F(PlayerRests, RestCountEnablesTheShiftArrowsAndKeepsThePlaceInRange)
{
    struct Case {
        int from, to, ww;
        bool arrows;
        // `wwtmp` is loaded with 7 before each change, so a 7 here means the handler did not write
        // it.
        int wwafter, wwtmpafter;
    };
    const Case cases[] = {
        {1, 2, 0, false, 0, 7},  // in range: wwtmp left alone
        {2, 3, 1, true, 1, 7},
        {8, 4, 6, true, 0, 0},   // out of range: back to the first count
        {8, 4, 3, true, 3, 7},
        {4, 2, -1, false, 1, 1},  // below 0: the last count
    };
    for (const Case &c : cases) {
        mp->jazzspin->setValue(c.from);
        // The place is set after the starting count, since a change of count can itself move an
        // out-of-range place.
        mp->ww = static_cast<int16_t>(c.ww);
        mp->wwtmp = 7;
        mp->jazzspin->setValue(c.to);
        EXPECT_EQ(midiplayer->ploptions.restarUpD->Enabled(), c.arrows) << c.from << "->" << c.to;
        EXPECT_EQ(mp->ww, c.wwafter) << c.from << "->" << c.to;
        EXPECT_EQ(mp->wwtmp, c.wwtmpafter) << c.from << "->" << c.to;
    }
}

TEST_F(PlayerRests, ShiftArrowsWrapThePlaceAndMoveTheStepCounter)
{
    mp->jazzspin->setValue(4);
    struct Step {
        TUDBtnType b;
        int ww;
    };
    // With 4 rests the places are 0 to 3. Starting on the last one, next wraps to 0 and then 1,
    // and the three steps back give 0, 3 and 2.
    mp->ww = 3;
    const Step steps[] = {{btNext, 0}, {btNext, 1}, {btPrev, 0}, {btPrev, 3}, {btPrev, 2}};
    for (const Step &s : steps) {
        midiplayer->ploptions.restarUpD->press(s.b);
        EXPECT_EQ(mp->ww, s.ww);
        EXPECT_EQ(mp->wwtmp, s.ww);
        EXPECT_EQ(mp->arpseqtim, s.ww);
    }
    mp->jazzspin->setValue(2);
    // Read only after the count has dropped to 2: the steps above ended on place 2, which is
    // outside 0 to 1, so the spin itself has already moved it.
    const int16_t ww = mp->ww;
    midiplayer->ploptions.restarUpD->press(btNext);
    EXPECT_EQ(mp->ww, ww) << "disabled below 3 rests";
}

TEST_F(PlayerRests, InsertRestAtPausedLengthensTheLoopAtThePosition)
{
    // The position will be 40. The off at 40 lies on it and stays, while the events at 41 and 90
    // lie behind it and move one tick to 42 and 91.
    play({{10, 60, true}, {40, 60, false}, {41, 62, true}, {90, 62, false}}, 96);
    mp->buttnon = 1;
    mp->mtimercnt = 40;
    storeplay = false;
    playpause = true;
    // Switched off first, so that finding it enabled afterwards proves the click took an undo
    // snapshot.
    mp->Undo1->setEnabled(false);
    midiplayer->ploptions.InsertRestAt->Click();
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {40, 60, false}, {42, 62, true}, {91, 62, false}}));
    EXPECT_EQ(mainloop, 97);
    EXPECT_EQ(mp->loopnums[1], 97);
    EXPECT_TRUE(mp->Undo1->Enabled());
    // Only while paused.
    playpause = false;
    storeplay = true;
    midiplayer->ploptions.InsertRestAt->Click();
    EXPECT_EQ(mainloop, 97);
    // Never longer than the loop length fields hold.
    playpause = true;
    // 65535 is the largest unsigned 16-bit value. One more tick would not fit, so the click must
    // leave both the length and the events as they are.
    mainloop = 65535;
    midiplayer->ploptions.InsertRestAt->Click();
    EXPECT_EQ(mainloop, 65535);
    EXPECT_EQ(list(mainst)[2].t, 42);
    // `playpause` is a global that this fixture's own TearDown does not reset.
    playpause = false;
}

TEST_F(PlayerRests, ClipLengthActsOnlyInClipMode)
{
    play({{0, 60, true}}, 96);
    mp->looptovar = 5;
    mp->clip->setChecked(false);
    mp->cliplength->setValue(40);
    EXPECT_EQ(mainloop, 96);
    EXPECT_EQ(mp->looptovar, 5);
    mp->clip->setChecked(true);
    // The length becomes the loop and its end, and the section size follows as a quarter plus one:
    // 48 / 4 + 1 = 13.
    mp->cliplength->setValue(48);
    EXPECT_EQ(mainloop, 48);
    EXPECT_EQ(mp->looptovar, 48);
    EXPECT_EQ(mp->numinloop, 48 / 4 + 1);
}

TEST_F(PlayerRests, MainDiceModifierClearsTheFretboardMarksUnlessCounting)
{
    for (bool counting : {false, true}) {
        GuitarGraph->trigplayed2.add(64);
        mp->time2max = 9;
        mp->repeatbool = counting;
        // Switches between 3 and 4 so that the value really changes on both passes, whatever it
        // was before.
        mp->addmodspin->setValue(mp->addmodspin->Value() == 3 ? 4 : 3);
        EXPECT_EQ(GuitarGraph->trigplayed2.has(64), counting);
        EXPECT_EQ(mp->time2max, counting ? 9 : 0);
    }
    mp->repeatbool = false;
}

TEST_F(PlayerRests, MainDiceOnAndOff)
{
    // 3 divides 6, yet the divisor stays, because the check is skipped when the dice come on from
    // 1.
    mp->durv2 = 6;
    mp->taddspin->setValue(3);
    EXPECT_EQ(mp->tadd, 3);
    EXPECT_TRUE(mp->timein);
    EXPECT_TRUE(mp->addmodspin->Visible());
    EXPECT_EQ(mp->durv2, 6) << "the dice were off before: the divisor stays";
    mp->taddspin->setValue(2);
    EXPECT_EQ(mp->durv2, 7) << "2 divides 6: the divisor moves on";
    mp->addmodspin->setValue(5);
    mp->splr = 4;
    // Setting 1 switches the dice off and takes the modifier (5 to 1), the shift (4 to 0) and both
    // captions back with it.
    mp->taddspin->setValue(1);
    EXPECT_EQ(mp->tadd, 1);
    EXPECT_FALSE(mp->timein);
    EXPECT_FALSE(mp->addmodspin->Visible());
    EXPECT_EQ(mp->addmodspin->Value(), 1);
    EXPECT_EQ(mp->splr, 0);
    EXPECT_EQ(mp->tvlab->Caption(), "0");
    EXPECT_EQ(mp->Silence->Caption(), "Mute");
    // A repeat-for mode of the Repeat Count holds the dice at 1.
    mp->repeatforacc = true;
    mp->taddspin->setValue(4);
    EXPECT_EQ(mp->taddspin->Value(), 1);
    EXPECT_EQ(mp->tadd, 1);
}

TEST_F(PlayerRests, DiceShiftLiftsTheAccFilterUntilTheRelease)
{
    mp->taddspin->setValue(3);
    // The filter flag starts set, so that the press has something to lift and the release
    // something to put back.
    mp->accneg = true;
    mp->splr = 2;
    mp->splrarp = 2;
    mp->miditimevar->press(btNext);
    EXPECT_FALSE(mp->accneg);
    EXPECT_EQ(mp->splr, 3);
    EXPECT_EQ(mp->splrarp, 3);
    EXPECT_EQ(mp->tvlab->Caption(), "3");
    // `press` does not include the release, so the mouse-up handler is called by hand.
    mp->miditimevar->OnMouseUp(mp->miditimevar, mbLeft, {}, 0, 0);
    EXPECT_TRUE(mp->accneg);
    mp->miditimevar->press(btPrev);
    mp->miditimevar->press(btPrev);
    EXPECT_EQ(mp->splr, 1);
    mp->miditimevar->OnMouseUp(mp->miditimevar, mbLeft, {}, 0, 0);
    mp->accneg = false;
}

TEST_F(PlayerRests, AccDiceAndAccRests)
{
    mp->durv3 = 4;
    // Unlike the Main dice above, the first step here already moves the divisor: 4 % 2 is 0, so it
    // becomes 5.
    mp->taddspin2->setValue(2);
    EXPECT_EQ(mp->tadd2, 2);
    EXPECT_EQ(mp->durv3, 5) << "2 divides 4";
    EXPECT_TRUE(mp->addmodspin2->Visible());
    mp->miditimevar2->press(btNext);
    mp->miditimevar2->press(btNext);
    EXPECT_EQ(mp->tmlab2->Caption(), "2");
    // The button decides what the release does with the shift of 2: right stores it in `pos3`,
    // middle sets `pos3` to -100.
    mp->miditimevar2->OnMouseUp(mp->miditimevar2, mbRight, {}, 0, 0);
    EXPECT_EQ(mp->pos3, 2);
    mp->miditimevar2->OnMouseUp(mp->miditimevar2, mbMiddle, {}, 0, 0);
    EXPECT_EQ(mp->pos3, -100);
    mp->taddspin2->setValue(1);
    EXPECT_FALSE(mp->addmodspin2->Visible());
    EXPECT_EQ(mp->tmlab2->Caption(), "0");
    EXPECT_EQ(mp->miditimevarpos2, 0);

    // Place 5 does not exist among 4 rests (0 to 3), so both values return to 0. Place 2 is still
    // the last one of 3 rests and stays.
    mp->ww1 = 5;
    mp->ww1tmp = 9;
    mp->jazzspin2->setValue(4);
    EXPECT_EQ(mp->ww1, 0);
    EXPECT_EQ(mp->ww1tmp, 0);
    mp->ww1 = 2;
    mp->jazzspin2->setValue(3);
    EXPECT_EQ(mp->ww1, 2);
    EXPECT_EQ(mp->ww1tmp, 0) << "in range: the restart value stays";
}

TEST_F(PlayerRests, AccDiceShiftMovesTheAccListOnlyWhileItsCountRuns)
{
    // The player's own list is set aside and put back at the end, after the temporary one has been
    // freed.
    midifpointer saved = mp->mfsustst;
    mp->mfsustst = newlist();
    // One node at the start, one on the loop end and one parked far behind it.
    for (int t : {0, 96, 5100}) {
        midiftype v;
        v.miditime = t;
        v.midion = true;
        appendnode(mp->mfsustst, v);
    }
    auto times = [&] {
        std::vector<int> v;
        // The last node has no link and only ends the list, so it is not collected.
        for (midifpointer n = mp->mfsustst; n && n->link; n = n->link)
            v.push_back(int(n->miditime));
        return v;
    };
    mp->loopnums[17] = 96;
    mp->miditimevar2->press(btNext);
    EXPECT_EQ(times(), (std::vector<int>{0, 96, 5100}));
    mp->repeatboolacc = true;
    mp->miditimevar2->press(btNext);
    EXPECT_EQ(times(), (std::vector<int>{1, 0, 5100})) << "above L wraps to 0; parked nodes stay";
    mp->miditimevar2->press(btPrev);
    mp->miditimevar2->press(btPrev);
    // Two steps back wrap below 0 to the loop end: 1 goes to 0 and then 96, and 0 goes to 96 and
    // then 95.
    EXPECT_EQ(times(), (std::vector<int>{96, 95, 5100}));
    mp->repeatboolacc = false;
    freelist(mp->mfsustst);
    mp->mfsustst = saved;
}

}  // namespace
