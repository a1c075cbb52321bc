// The trigger controls: each box's click, right and middle effects on the fields and captions,
// and the path from an incoming note through the Trig pattern to the MIDI bytes.
#include "KbFixture.h"

#include "player/PlayerReplace.h"

#include <QDir>
#include <QImage>
#include <initializer_list>
#include <string>

namespace {
Bytes on(int chan, int note, int vel = 80) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
constexpr TShiftState none{};
}  // namespace

class TrigControlTest : public KeyboardTest {
protected:
    void rightOn(TCheckBox *box)
    {
        box->OnMouseDown(box, mbRight, none, 0, 0);
    }
    void up(TControl *c, TMouseButton b, TShiftState s = {}) { c->OnMouseUp(c, b, s, 0, 0); }
    TFontStyles font(TCheckBox *b) { return b->Font().Style(); }
};

TEST_F(TrigControlTest, CheckingTrigArmsTheWalkAtTwoPointSeven)
{
    playMain({{10, 60, 1}, {20, 60, 0}, {30, 64, 1}, {40, 90, 1}}, 96);
    mainst->link->link->link->midichan = 10;  // channel 10 notes are not walked over
    pg->KbdChanSpin->setValue(6);
    pg->onptchan->setChecked(true);
    EXPECT_TRUE(pg->trigaccf);
    EXPECT_EQ(pg->accint, 1);
    EXPECT_DOUBLE_EQ(pg->accconst, 2.7);
    EXPECT_EQ(pg->acclab3->Caption(), "2.7");
    EXPECT_EQ(pg->holdchn, 6);
    EXPECT_EQ(pg->trigaccfi, 1);
    EXPECT_TRUE(mp->xtskipsw);
    EXPECT_FALSE(pg->onpointing);
    EXPECT_FALSE(pg->playonpt);
    EXPECT_TRUE(pg->holdlp->Enabled());
    EXPECT_TRUE(pg->fillbut->Enabled());
    EXPECT_EQ(font(pg->onptchan), TFontStyles{fsUnderline});
    noteset want;
    want.add(60);
    want.add(64);
    EXPECT_EQ(pg->trigacc, want);
    EXPECT_EQ(pg->trigchans, mp->chanset);
}

TEST_F(TrigControlTest, RightClicksCycleRAndNeverShowThreePointOneOrThreePointNine)
{
    pg->onptchan->setChecked(true);
    std::vector<std::string> seen;
    for (int k = 0; k < 12; ++k) {
        pg->xt = 0.3;
        rightOn(pg->onptchan);
        seen.push_back(pg->acclab3->Caption());
        EXPECT_DOUBLE_EQ(pg->xt, 0.59) << "the map restarts";
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2.8", "2.9", "3.0", "3.2", "3.3", "3.4", "3.5",
                                              "3.6", "3.7", "3.8", "4.0", "2.7"}));
    EXPECT_DOUBLE_EQ(pg->accconst, 2.7);
    // The middle button counts repeats: on first, then one more each.
    pg->onptchan->OnMouseDown(pg->onptchan, mbMiddle, none, 0, 0);
    pg->onptchan->OnMouseDown(pg->onptchan, mbMiddle, none, 0, 0);
    EXPECT_TRUE(pg->repttrig);
    EXPECT_EQ(pg->repttrigvar, 2);
    // A held trigger's right click undoes Hold instead.
    pg->holdlp->setChecked(true);
    EXPECT_TRUE(pg->holdonptchan);
    EXPECT_EQ(font(pg->onptchan), TFontStyles{fsStrikeOut});
    rightOn(pg->onptchan);
    EXPECT_FALSE(pg->holdonptchan);
    EXPECT_EQ(pg->acclab3->Caption(), "2.7");
    EXPECT_EQ(font(pg->onptchan), TFontStyles{fsUnderline});
}

TEST_F(TrigControlTest, SyncopShiftAndEquals)
{
    pg->onptchan->setChecked(true);
    for (int k = 0; k < 3; ++k)
        up(pg->reset59, mbLeft);
    EXPECT_EQ(pg->reset59->Caption(), "Syncop3");
    EXPECT_EQ(pg->trigslow, 4);
    EXPECT_TRUE(pg->shifttrig->Enabled());
    up(pg->shifttrig, mbLeft);
    EXPECT_EQ(pg->trigslowrem, 1);
    up(pg->shifttrig, mbRight);
    EXPECT_TRUE(pg->trigslowset.has(1));
    pg->trigslowrem = 21;
    up(pg->shifttrig, mbRight);
    EXPECT_FALSE(pg->trigslowset.has(21)) << "phases above 20 are not stored";
    up(pg->shifttrig, mbMiddle);
    EXPECT_TRUE(pg->trigslowset.empty());
    pg->trigslowrem = 3;
    up(pg->shifttrig, mbLeft);
    EXPECT_EQ(pg->trigslowrem, 0) << "the phase wraps at the divisor";
    up(pg->reset59, mbRight);
    EXPECT_EQ(pg->reset59->Caption(), "Syncop0");
    EXPECT_EQ(pg->trigslow, 1);
    EXPECT_FALSE(pg->shifttrig->Enabled());
    // "=": left turns it on ("/"), right flips the remainder ("\"), left again off.
    pg->modsync->OnClick(pg->modsync);
    EXPECT_TRUE(mp->swgb);
    EXPECT_EQ(pg->modsync->Caption(), "/");
    up(pg->modsync, mbRight);
    EXPECT_EQ(pg->remain, 1);
    EXPECT_EQ(pg->modsync->Caption(), "\\");
    pg->modsync->OnClick(pg->modsync);
    EXPECT_FALSE(mp->swgb);
    EXPECT_EQ(pg->modsync->Caption(), "=");
    // A held trigger is left alone.
    pg->holdlp->setChecked(true);
    up(pg->reset59, mbLeft);
    EXPECT_EQ(pg->trigslow, 1);
}

TEST_F(TrigControlTest, FillTakesTheMarkedKeysAndStGivesThePatternBack)
{
    pg->onptchan->setChecked(true);
    pg->onpt[3] = 64;
    pg->gotrigaccf = true;
    pg->trigacc2.add(64);
    up(pg->fillbut, mbMiddle);  // no key marked: the caption turns, nothing else
    EXPECT_EQ(pg->fillbut->Caption(), "Fill");
    EXPECT_EQ(pg->onpt[3], 64);
    up(pg->fillbut, mbMiddle);
    EXPECT_EQ(pg->fillbut->Caption(), "ST");

    keypos[D]->marked[5] = true;
    keypos[D]->marked[4] = true;  // the higher octave wins
    keypos[A]->marked[6] = true;
    up(pg->fillbut, mbMiddle);
    const int d4 = LayoutForm->plonums[D][4].note, a6 = LayoutForm->plonums[A][6].note;
    EXPECT_EQ(pg->onpt[D], d4);
    EXPECT_EQ(pg->onpt[A], a6);
    EXPECT_EQ(pg->onpt[3], 30);
    EXPECT_EQ(pg->onpthold[3], 64);
    EXPECT_TRUE(pg->trigacc2.has(d4) && pg->trigacc2.has(a6) && !pg->trigacc2.has(64));
    EXPECT_TRUE(pg->filled);
    up(pg->fillbut, mbMiddle);  // back to "ST"
    EXPECT_EQ(pg->onpt[3], 64);
    EXPECT_FALSE(pg->filled);
}

TEST_F(TrigControlTest, UncheckingTrigKeepsItsPatternWhileAccStaysChecked)
{
    pg->onptchan->setChecked(true);
    pg->acctrig->setChecked(true);
    pg->onpt[2] = 70;
    pg->onptchan->setChecked(false);
    EXPECT_EQ(pg->onpt[2], 70);
    EXPECT_TRUE(pg->holdlp->Enabled());
    pg->acctrig->setChecked(true);
    pg->acctrig->setChecked(false);
    pg->onptchan->setChecked(true);
    pg->onptchan->setChecked(false);
    EXPECT_EQ(pg->onpt[2], 30);
    EXPECT_FALSE(pg->holdlp->Enabled());
    EXPECT_TRUE(pg->playonpt);
}

TEST_F(TrigControlTest, ExactAndSectionModesOnTheRLabel)
{
    playMain({{10, 60, 1}}, 96);
    pg->onptchan->setChecked(true);
    show(classes({D, Fs}));
    up(pg->acclab3, mbLeft);
    EXPECT_TRUE(pg->trigexact && pg->dotrigexact);
    EXPECT_EQ(font(pg->onptchan), (TFontStyles{fsBold, fsUnderline}));
    // The lowest shown octave wins.
    int lowD = 0;
    for (int s = 3; s <= 6; ++s)
        if (keypos[D]->shown[s])
            lowD = LayoutForm->plonums[D][s].note;
    EXPECT_EQ(pg->onpt[D], lowD);
    EXPECT_TRUE(pg->trigacc2.has(lowD));
    up(pg->acclab3, mbRight);
    EXPECT_FALSE(pg->trigexact);
    EXPECT_TRUE(pg->trigsectionset);
    EXPECT_EQ(font(pg->onptchan), (TFontStyles{fsItalic, fsUnderline}));
    // Middle: more new notes between repeats; the next left or right restores -1.
    up(pg->acclab3, mbMiddle);
    EXPECT_EQ(pg->repttrigconst, -2);
    up(pg->acclab3, mbRight);
    EXPECT_EQ(pg->repttrigconst, -1);
    // Nothing plays: left and right do nothing.
    storeplay = false;
    up(pg->acclab3, mbLeft);
    EXPECT_FALSE(pg->trigexact);
}

// With the player's "Trig Arps" checked and the arpeggiators not on Hold, Syncop steps the
// arpeggiators' divisor; unchecked, it leaves it.
TEST_F(TrigControlTest, SyncopReachesTheArpeggiatorsThroughTrigArps)
{
    for (const bool trigarps : {true, false}) {
        SCOPED_TRACE(trigarps);
        midiplayer->trigArp1->setChecked(trigarps);
        pg->holdtrigarp = false;
        pg->trigslowarp = 1;
        up(pg->reset59, mbLeft);
        EXPECT_EQ(pg->trigslowarp, trigarps ? 2 : 1);
        EXPECT_EQ(pg->reset59->Caption(), trigarps ? "Syncop1" : "Syncop.0");
        pg->trigslowremarp = 3;
        up(pg->reset59, mbRight);
        EXPECT_EQ(pg->trigslowarp, 1);
        EXPECT_EQ(pg->trigslowremarp, trigarps ? 0 : 3);
        midiplayer->trigArp1->setChecked(false);
        pg->trigslowremarp = 0;
        pg->reset59->setCaption("Syncop.0");
    }
}

TEST_F(TrigControlTest, ChanOnlyDistribAndRcList)
{
    pg->onptchan->setChecked(true);
    pg->acctrig->setChecked(true);
    pg->KbdChanSpin->setValue(7);
    pg->Dist->setChecked(true);
    EXPECT_TRUE(pg->distron);
    EXPECT_TRUE(pg->accdistron);
    EXPECT_TRUE(pg->distlist->Enabled());
    pg->ptaccdistar = {};
    for (int i = 1; i <= 5; ++i)
        pg->ptaccdistar[i] = static_cast<uint8_t>(10 + i);
    up(pg->Dist, mbRight);
    EXPECT_EQ(pg->Dist->Caption(), "Distrib Acc");
    EXPECT_EQ(pg->distar[1], 11);
    EXPECT_EQ(pg->accdistar[5], 15);
    EXPECT_TRUE(pg->distacc());
    pg->holdtrigarp = false;
    pg->distlist->setChecked(true);
    EXPECT_EQ(pg->distar3[1], 11);
    EXPECT_TRUE(chanHas(pg->pbendchans, 13));
    // Right button on a checked "Chan Only" with Distrib switches Distrib off, back to KB Chan.
    pg->Chano->OnMouseDown(pg->Chano, mbRight, none, 0, 0);
    EXPECT_FALSE(pg->distron);
    EXPECT_EQ(pg->holdchn, 7);
    pg->Chano->setChecked(false);
    EXPECT_FALSE(pg->trigchano);
    EXPECT_FALSE(pg->accchano);
}

// "Mv Chn"'s right-click mode is its own: checking or unchecking "Distrib Chan" leaves both the
// mode and the caption that shows it.
TEST_F(TrigControlTest, DistribChanLeavesTheMoveToChannelMode)
{
    pg->Chnonpnt->setChecked(true);
    up(pg->Chnonpnt, mbRight);
    ASSERT_EQ(pg->Chnonpnt->Caption(), "Mv2Chn");
    ASSERT_TRUE(pg->distrchans);
    for (const bool dist : {true, false}) {
        pg->Dist->setChecked(dist);
        EXPECT_TRUE(pg->distrchans) << dist;
        EXPECT_EQ(pg->Chnonpnt->Caption(), "Mv2Chn") << dist;
        EXPECT_EQ(pg->Dist->Caption(), "Distrib Chan") << dist;
    }
    pg->Chnonpnt->setChecked(false);
    EXPECT_FALSE(pg->distrchans);
}

TEST_F(TrigControlTest, AnIncomingNoteFiresTheTrigPatternOnItsChannel)
{
    pg->onptchan->setChecked(true);
    pg->KbdChanSpin->setValue(5);
    pg->onpointing = true;
    pg->onpt[1] = 60;
    pg->gotrigaccf = true;
    pg->trigacc2.add(62);
    pg->trigacc2.add(57);
    mainloop = 96;
    mem->clearSent();
    mp->trigformidiin(true, 1, 64);
    mp->trigformidiin(true, 1, 64);
    // r 2.7 from 0.59: the walk goes up to 62, then down to 57. The first fire turns up at an
    // odd r index with skip on turn on (as checking Trig leaves it): its note is not sent, so
    // the next fire's release of it sends nothing.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(5, 57)}));
    EXPECT_TRUE(pg->nmset.has(62));
    // A note on the output channel never re-triggers it.
    mem->clearSent();
    mp->trigformidiin(true, 5, 64);
    EXPECT_TRUE(sent().empty());
    // Syncop 2: every other note.
    pg->trigslow = 2;
    mem->clearSent();
    mp->trigformidiin(true, 1, 64);  // counter 5: (5 mod 2) is not the phase 0: shut
    EXPECT_TRUE(sent().empty());
    mp->trigformidiin(true, 1, 64);  // counter 6: plays
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x84, 57, 0}, on(5, 57)}));
}

TEST_F(TrigControlTest, ScreenshotsWithTheTriggerControlsInADarkAndALightSkin)
{
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    pg->onptchan->setChecked(true);
    pg->acctrig->setChecked(true);
    QDir().mkpath(QV_SOURCE_DIR "/screenshots");
    for (const char *skin : {"Fluent Night", "Air"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        pg->Show();
        processEvents();
        // Every control of the trigger row lies inside the window, none over another.
        for (TControl *c : std::initializer_list<TControl *>{pg->reset59, pg->shifttrig, pg->modsync,
                                                             pg->acclab3, pg->Chano, pg->invert1,
                                                             pg->offset, pg->Dist}) {
            EXPECT_LE(c->Left() + c->Width(), pg->ClientWidth()) << c->Name();
            EXPECT_LE(c->Top() + c->Height(), pg->ClientHeight()) << c->Name();
        }
        const QImage img = grabForm(*pg);
        EXPECT_TRUE(img.save(QString(QV_SOURCE_DIR "/screenshots/keyboard_triggers_") +
                             QString(skin).replace(' ', '_') + ".png"));
        pg->Hide();
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

// What the trigger boxes set on Player 1 reaches the player's own controls and fields: the
// "Trig/Acc/Lp" box they enable, the "Include Acc" box the Acc trigger enables, and the Lp
// pattern's inversion that "=" switches (the player's section step reads it).
TEST_F(TrigControlTest, TriggerBoxesDrivePlayerOnesOwnControls)
{
    TCheckBox *trigacclp = mp->trigchange, *includeacc = mp->replacegroup->IncludeAcc;
    trigacclp->setChecked(false);
    trigacclp->setEnabled(false);
    pg->onptchan->setChecked(true);
    EXPECT_TRUE(trigacclp->Enabled()) << "the keyboard's Trig enables Trig/Acc/Lp";
    trigacclp->setChecked(true);
    EXPECT_TRUE(pg->trigchange) << "the player's box reaches the keyboard";
    pg->onptchan->setChecked(false);
    EXPECT_FALSE(trigacclp->Checked()) << "no trigger left on: the box goes off";
    EXPECT_FALSE(pg->trigchange);

    pg->acctrig->setChecked(true);
    EXPECT_TRUE(includeacc->Enabled());
    includeacc->setChecked(true);
    pg->acctrig->setChecked(false);
    EXPECT_FALSE(includeacc->Checked() || includeacc->Enabled());

    // "=" with the Lp trigger on: the player's Lp inversion follows it.
    mp->secdancemid = mp->secdancemid2 = false;
    mp->lparpsinvrs = mp->lparpsinvrs2 = false;
    const int16_t dance = mp->secdance;
    pg->onptLp->setChecked(true);
    pg->modsync->setCaption("=");
    pg->modsync->OnClick(pg->modsync);
    EXPECT_TRUE(mp->lparpsinvrs);
    EXPECT_EQ(mp->secdance, dance + 1);
    up(pg->modsync, mbRight);
    EXPECT_EQ(pg->modsync->Caption(), "\\");
    EXPECT_FALSE(mp->lparpsinvrs || mp->lparpsinvrs2);
    up(pg->modsync, mbRight);
    EXPECT_TRUE(mp->lparpsinvrs && mp->lparpsinvrs2);
    pg->onptLp->setChecked(false);
    mp->lparpsinvrs = mp->lparpsinvrs2 = false;
    mp->secdance = dance;
    pg->modsync->setCaption("=");
}

// The keyboard's "Offset" right release switches the pulses' "Offset2" mode: Player 1's own
// "Offset" buttons carry the mode's caption (other code reads the caption back), and the
// Acc box's release with Acc off leaves Player 1's Acc button reading "Off".
TEST_F(TrigControlTest, OffsetModeAndAccOffShowOnPlayerOnesButtons)
{
    mp->ChanRepeat->setChecked(true);
    pg->onptchan->setChecked(true);
    ASSERT_TRUE(pg->onptchan->Checked());
    mp->fast->setEnabled(false);
    mp->srpt2 = false;
    up(pg->offset, mbRight);
    EXPECT_TRUE(mp->srpt2);
    EXPECT_EQ(pg->offset->Caption(), "Offset2");
    EXPECT_EQ(mp->offset->Caption(), "Offset2");
    EXPECT_TRUE(mp->fast->Enabled()) << "Chan Pulse's divisors are back: its fast label works";
    up(pg->offset, mbRight);
    EXPECT_FALSE(mp->srpt2);
    EXPECT_EQ(mp->offset->Caption(), "Offset");
    EXPECT_EQ(mp->offset->Font().Style(), TFontStyles{fsUnderline});
    mp->ChanRepeat->setChecked(false);
    pg->onptchan->setChecked(false);

    pg->acctrig->setChecked(true);
    mp->srpt3 = false;
    up(pg->offset, mbRight);
    EXPECT_TRUE(mp->srpt3);
    EXPECT_EQ(mp->qoffset->Caption(), "Offset2");
    up(pg->offset, mbRight);
    EXPECT_EQ(mp->qoffset->Caption(), "Offset");

    mp->playsust->setCaption("On");
    pg->acctrig->setChecked(false);
    up(pg->acctrig, mbLeft);
    EXPECT_EQ(mp->playsust->Caption(), "Off");
}
