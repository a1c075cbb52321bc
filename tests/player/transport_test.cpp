// The file player's transport: Play, Pause, Resume, dragging over a paused file, Stop with a
// running take, the channel labels, "Mute ", "Seq.Play", the shortcuts beside them and the
// window's close.
#include "editors/voiceinfoUnit.h"
#include "SlotFixture.h"

#include <algorithm>

#include "common/MidiTextFile.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/KbBlue.h"
#include "keyboard/OnPointControls.h"
#include "mainwindow/Instrument.h"
#include "editors/pianorollUnit.h"
#include "midi/layout.h"

#include <QTemporaryDir>
#include <fstream>
#include <functional>

namespace {

class Transport : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        windows = {Instrumentform, LayoutForm, GuitarGraph, PianoGraph};
        for (TForm *f : windows)
            shown.push_back(f->Visible());
        rest();
    }
    void TearDown() override
    {
        rest();
        for (size_t i = 0; i < windows.size(); ++i)
            windows[i]->setVisible(shown[i]);
        SlotTest::TearDown();
    }
    // Windows the transport shows, put back as they were.
    std::vector<TForm *> windows;
    std::vector<bool> shown;
    void rest()
    {
        mp->Playfile->setEnabled(false);
        mp->Openfile->setEnabled(true);
        mp->seqset.reset();
        mp->seqlab->setCaption("off");
        mp->Playing->setCaption("");
        mp->startSpin->setMaxValue(99);
        mp->Length->Font().setStyle(TFontStyles{});
        mp->Volume->Font().setStyle(TFontStyles{});
        mp->repeatbool = false;
        mp->repeatpat = 2;
        Form1->Defain->setChecked(false);
        Instrumentform->setCaption("Instrument");
        Instrumentform->okins = false;
        miditextform->multit->setEnabled(false);
        for (int n : {1, 3, 9, 20, 60})
            mp->slotsaved(n) = false;
    }
    // Writes a MIDI text file of the given note lines and opens it with "Open Import".
    void import(const std::string &notes)
    {
        const std::string p = dir.filePath("song.txt").toStdString();
        std::ofstream(p, std::ios::binary) << midiTextFile(notes);
        dlg->files.push_back(p);
        mp->Openfile->Click();
    }
    // The position as bar, beat, tick.
    static std::array<int32_t, 3> pos() { return {posbar, posbeat, postick}; }
    // Runs clock ticks until the step of `key` has played; the messages sent with the key of the
    // step that sent them.
    std::vector<std::pair<int32_t, Bytes>> playuntil(int32_t key)
    {
        std::vector<std::pair<int32_t, Bytes>> got;
        for (int i = 0; i < 400 && mp->timerinc < key; ++i) {
            mem->clearSent();
            tick();
            for (const Bytes &b : sent())
                got.push_back({mp->timerinc, b});
        }
        return got;
    }
    // The keyboard view's note-off sweep: notes 20..120 on every channel but 10.
    static std::vector<Bytes> sweep()
    {
        std::vector<Bytes> v;
        for (int note = 20; note <= 120; ++note)
            for (int ch = 1; ch <= 16; ++ch)
                if (ch != 10)
                    v.push_back({uint8_t(0x80 + ch - 1), uint8_t(note), 0});
        return v;
    }
    QTemporaryDir dir;
};

const std::string kSong = "   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
                          "   1: 1: 24 |Off Note\t | chan= 1   | pitch=C 3   | vol=0\r\n"
                          "   1: 2:  0 |On Note\t | chan=13   | pitch=E 3   | vol=90\r\n"
                          "   1: 2: 48 |Off Note\t | chan=13   | pitch=E 3   | vol=0\r\n"
                          "   1: 3:  0 |On Note\t | chan=16   | pitch=D 3   | vol=80\r\n"
                          "   1: 3: 24 |Off Note\t | chan=16   | pitch=D 3   | vol=0\r\n";

TEST_F(Transport, ImportPlayAndStopListTheirChannels)
{
    mp->Playfile->setCaption("Resume");
    import(kSong);
    EXPECT_EQ(mp->Playfile->Caption(), "Play");
    EXPECT_TRUE(mp->Playfile->Enabled());
    EXPECT_FALSE(mp->Stop->Enabled());
    EXPECT_EQ(mp->chanLab->Caption(), "Channels: 1,13,");
    mp->Playfile->Click();
    EXPECT_EQ(mp->chanLab->Caption(), "Channels: 1,") << "Play lists channels 1..12 only";
    mp->Stop->Click();
    EXPECT_EQ(mp->chanLab->Caption(), "Channels: 1,13,") << "Stop lists 1..15, never 16";
    EXPECT_EQ(mp->chanLabText, mp->chanLab->Caption());
}

TEST_F(Transport, PlayPauseResumeAndStop)
{
    import(kSong);
    mp->Stretch->setChecked(true);
    mp->timesftlast = 5;
    mp->notesftlast = 4;
    miditextform->timercnt = 77;
    mem->clearSent();

    mp->Playfile->Click();
    EXPECT_EQ(mp->Playfile->Caption(), "Pause");
    EXPECT_TRUE(mp->playbool);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_FALSE(mp->dotimer);
    EXPECT_TRUE(mp->Stop->Enabled());
    EXPECT_FALSE(mp->Openfile->Enabled());
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, -48}));
    EXPECT_EQ(mp->timerinc, 1000);
    EXPECT_EQ(miditextform->timercnt, 0);
    EXPECT_FALSE(mp->Stretch->Checked());
    EXPECT_EQ(mp->timesftSpin->Value(), 0);
    EXPECT_EQ(mp->timesftlast, 0);
    EXPECT_EQ(mp->notesftlast, 0);

    // Two steps from tick -48 reach 1:1:0; one step every second tick.
    auto got = playuntil(11024);
    const std::vector<std::pair<int32_t, Bytes>> first = {{11000, {0x90, 60, 100}}, {11024, {0x80, 60, 0}}};
    EXPECT_EQ(got, first);

    mem->clearSent();
    mp->Playfile->Click();
    EXPECT_EQ(mp->Playfile->Caption(), "Resume");
    EXPECT_FALSE(mp->playbool);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_EQ(mp->Playing->Caption(), "1 1 24");
    EXPECT_EQ(sent(), sweep()) << "the generator's MIDI OFF";
    EXPECT_FALSE(mp->onarpall);

    // Paused: ticks (of stored loops, say) leave the file where it is.
    mem->clearSent();
    tick(6);
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, 24}));
    EXPECT_TRUE(sent().empty());

    mp->Playfile->Click();
    EXPECT_EQ(mp->Playfile->Caption(), "Pause");
    EXPECT_EQ(mp->Playing->Caption(), "");
    EXPECT_TRUE(mp->playbool);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, 24})) << "Resume keeps the position";
    got = playuntil(12048);
    const std::vector<std::pair<int32_t, Bytes>> second = {{12000, {0x9C, 64, 90}}, {12048, {0x8C, 64, 0}}};
    EXPECT_EQ(got, second);
    EXPECT_EQ(mp->Playing->Caption(), "1 2 0") << "the position of the last note-on";

    // Stop's click alone leaves the file playing; its mouse-up ends it.
    mp->StopClick(mp->Stop);
    EXPECT_TRUE(mp->playbool);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(mp->Playfile->Caption(), "Pause");
    mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->playbool);
    EXPECT_EQ(mp->Playfile->Caption(), "Play");
    EXPECT_FALSE(mp->Stop->Enabled());
    EXPECT_TRUE(mp->Openfile->Enabled());
    mp->Timer1->setEnabled(false);
}

TEST_F(Transport, OnMidiClockPlayAndResumeSetDotimer)
{
    import(kSong);
    Form1->Defain->setChecked(true);
    mp->miplyr->setChecked(true);
    mp->miplyronly2 = true;
    mp->Playfile->Click();
    EXPECT_TRUE(mp->dotimer);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_FALSE(mp->miplyronly || mp->miplyronly2);
    EXPECT_EQ(mp->miplyr->Caption(), "MI Plyr");
    mp->Playfile->Click();
    EXPECT_FALSE(mp->dotimer);
    mp->Playfile->Click();
    EXPECT_TRUE(mp->dotimer);
    EXPECT_FALSE(mp->Timer1->Enabled());
    mp->dotimer = false;
    mp->playbool = false;
}

TEST_F(Transport, PlayShowsTheChosenView)
{
    import(kSong);
    GuitarGraph->Hide();
    mp->fretplaying->setChecked(true);
    mp->Playfile->Click();
    EXPECT_TRUE(GuitarGraph->Visible());
    GuitarGraph->Hide();
    mp->fretplaying->setChecked(false);
    mp->playbool = false;
    mp->Timer1->setEnabled(false);
}

TEST_F(Transport, DraggingOverAPausedFileSteps)
{
    import("   1: 2:  0 |On Note\t | chan= 2   | pitch=G 3   | vol=70\r\n"
           "   1: 2: 24 |Off Note\t | chan= 2   | pitch=G 3   | vol=0\r\n");
    mp->Playfile->Click();
    mp->Playfile->Click();
    ASSERT_EQ(mp->Playfile->Caption(), "Resume");
    const TShiftState left(ssLeft);
    struct Case {
        std::array<int32_t, 3> from;
        int x;  // pointer x; the last x was 100
        TShiftState shift;
        std::array<int32_t, 3> to;
        std::vector<Bytes> sent;
    } cases[] = {
        {{1, 1, 24}, 90, left, {1, 4, 192}, {}},  // back from bar 1: stays in bar 1
        {{2, 1, 24}, 90, left, {1, 4, 192}, {}},
        {{1, 1, 168}, 110, left, {1, 2, 0}, {{0x91, 67, 70}}},
        // No step: the position sounds again, its note (still sounding) ended first.
        {{1, 2, 0}, 100, left, {1, 2, 0}, {{0x81, 67, 0}, {0x91, 67, 70}}},
        {{1, 2, 48}, 90, left, {1, 2, 24}, {{0x81, 67, 0}}},  // the sounding note's note-off
        {{1, 2, 24}, 90, left, {1, 1, 192}, {}},  // tick 0 counts as the previous beat's end
        {{1, 4, 168}, 110, left, {2, 1, 0}, {}},
        {{1, 1, 168}, 110, ssLeft | ssShift, {1, 1, 168}, {}},
        {{1, 1, 168}, 110, TShiftState(ssRight), {1, 1, 168}, {}},
        {{1, 1, 168}, 110, TShiftState{}, {1, 1, 168}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from[0]) + ":" + std::to_string(c.from[1]) + ":" + std::to_string(c.from[2]) +
                     " x" + std::to_string(c.x));
        posbar = c.from[0];
        posbeat = c.from[1];
        postick = c.from[2];
        mp->lstx = 100;
        mp->mainsftim = 41;
        mem->clearSent();
        mp->PlayfileMouseMove(mp->Playfile, c.shift, c.x, 5);
        EXPECT_EQ(mp->mainsftim, 42);
        EXPECT_EQ(pos(), c.to);
        EXPECT_EQ(sent(), c.sent);
        if (c.shift == left) {
            EXPECT_EQ(mp->timerinc, c.to[0] * 10000 + c.to[1] * 1000 + c.to[2]);
            EXPECT_EQ(mp->lstx, c.x);
            EXPECT_EQ(mp->Playing->Caption(),
                      std::to_string(c.to[0]) + " " + std::to_string(c.to[1]) + " " + std::to_string(c.to[2]));
        } else {
            EXPECT_EQ(mp->lstx, 100);
        }
    }
    // Odd counts do not step; every move counts, playing or not.
    posbar = 1;
    posbeat = 1;
    postick = 168;
    mp->mainsftim = 40;
    mp->PlayfileMouseMove(mp->Playfile, left, 110, 5);
    EXPECT_EQ(mp->mainsftim, 41);
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, 168}));
    mp->Playfile->Click();
    ASSERT_EQ(mp->Playfile->Caption(), "Pause");
    mp->PlayfileMouseMove(mp->Playfile, left, 120, 5);
    EXPECT_EQ(mp->mainsftim, 42);
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, 168})) << "only a paused file steps";
    mp->PlayfileMouseUp(mp->Playfile, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->seclpovrd);
    EXPECT_TRUE(mp->tseclpovrd);
    EXPECT_FALSE(mp->Playfilemm);
    mp->playbool = false;
    mp->Timer1->setEnabled(false);
}

// Stop while Store Real Time records the playing file: the take goes to the pending store
// button; a second Stop finds no take and only resets.
TEST_F(Transport, StopCapturesTheRunningTakeOnce)
{
    for (int n : {9, 20}) {
        SCOPED_TRACE(n);
        import(kSong);
        mp->LinearStore->setChecked(true);
        mp->Playfile->Click();
        (n <= 16 ? mp->storebuts[n] : mp->bankstorebuts[n])->Click();
        ASSERT_TRUE(mp->storeflag);
        ASSERT_EQ(mp->storepat, n);
        rec(2, 60, true);
        rec(9, 60, false);
        miditextform->timercnt = 30;
        PianoGraph->onptLp->setChecked(true);
        mp->repeatbooldub2 = true;
        mp->Playing->setCaption("1 1 0");
        mp->storeplayb = true;
        mp->StopClick(mp->Stop);
        EXPECT_FALSE(mp->storeflag);
        EXPECT_EQ(events(mp->slothead(n)), (std::vector<Ev>{{2, 60, true}, {9, 60, false, 1, 0}}));
        EXPECT_EQ(mp->loopnums[n], 30);
        EXPECT_EQ(mp->startSpin->MaxValue(), 30);
        EXPECT_EQ(mainloop, 30);
        EXPECT_FALSE(mp->storeplayb);
        EXPECT_EQ(mp->Playing->Caption(), "");
        EXPECT_FALSE(PianoGraph->onptLp->Checked());
        EXPECT_FALSE(mp->repeatbooldub2);

        // Again: no take, the slot, its loop and the spin stay; the rest resets again.
        rec(12, 62, true);
        miditextform->timercnt = 50;
        mp->loopnums[n] = 31;
        PianoGraph->onptLp->setChecked(true);
        mp->repeatbooldub2 = true;
        mp->chanLab->setCaption("");
        mem->clearSent();
        mp->StopClick(mp->Stop);
        EXPECT_EQ(events(mp->slothead(n)), (std::vector<Ev>{{2, 60, true}, {9, 60, false, 1, 0}}));
        EXPECT_EQ(mp->loopnums[n], 31);
        EXPECT_EQ(mp->startSpin->MaxValue(), 30);
        EXPECT_EQ(mainloop, 30);
        EXPECT_FALSE(PianoGraph->onptLp->Checked());
        EXPECT_FALSE(mp->repeatbooldub2);
        EXPECT_EQ(mp->chanLab->Caption(), "Channels: 1,13,");
        const std::vector<Bytes> out = sent();
        ASSERT_GE(out.size(), 32u);
        EXPECT_EQ(out[0], (Bytes{0xB0, 64, 0})) << "the port's reset first";
        EXPECT_EQ(out[31], (Bytes{0xBF, 123, 0}));
        // Then whole note-off sweeps: Stop's own, and one more from unchecking the keyboard's "Lp".
        const std::vector<Bytes> one = sweep();
        const size_t rest = out.size() - 32;
        ASSERT_TRUE(rest >= one.size() && rest % one.size() == 0) << rest;
        for (size_t at = 32; at < out.size(); at += one.size())
            EXPECT_EQ(std::vector<Bytes>(out.begin() + long(at), out.begin() + long(at + one.size())), one);
        mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0);
        mp->LinearStore->setChecked(false);
        mp->Timer1->setEnabled(false);
        freereclist(miditextform->mr1st);
        miditextform->mr1st = miditextform->mr1c = newrecnode();
    }
}

TEST_F(Transport, PauseFinishesTheRunningTake)
{
    import(kSong);
    mp->LinearStore->setChecked(true);
    mp->Playfile->Click();
    mp->storebuts[3]->Click();
    ASSERT_TRUE(mp->storeflag);
    rec(4, 62, true);
    miditextform->timercnt = 25;
    mp->Playfile->Click();
    EXPECT_EQ(mp->Playfile->Caption(), "Resume");
    EXPECT_FALSE(mp->storeflag);
    EXPECT_EQ(mainloop, 25);
    EXPECT_EQ(events(mp->slothead(3)), (std::vector<Ev>{{4, 62, true}}));
    EXPECT_EQ(mp->startSpin->MaxValue(), 99) << "Pause leaves the spin's range";
    mp->LinearStore->setChecked(false);
}

TEST_F(Transport, MuteSilencesAndSetsTheChannels)
{
    struct Case {
        int playchan;
        bool mixShown;
        chanset32 chanset, mixchns;
        bool mutev;
    } cases[] = {
        {0, false, ALLBUT10, 0, true},
        {3, false, 0b1000, 0b110, false},  // a player channel chosen: the sets stay
        {3, true, 0b1000, 0, true},
        {0, true, ALLBUT10, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.playchan) + (c.mixShown ? " mix" : ""));
        mp->playchanspin->setValue(c.playchan);
        voiceinfo->setVisible(c.mixShown);
        voiceinfo->mutev->setChecked(false);
        mp->chanset = 0b1000;
        voiceinfo->mixchns = 0b110;
        storeplay = true;
        chanon[2].add(64);
        mem->clearSent();
        mp->Silence->setChecked(true);
        EXPECT_EQ(mp->chanset, c.chanset);
        EXPECT_EQ(voiceinfo->mixchns, c.mixchns);
        EXPECT_EQ(voiceinfo->mutev->Checked(), c.mutev);
        const std::vector<Bytes> out = sent();
        ASSERT_FALSE(out.empty());
        // Checking "Mute Blue Channels" from here runs its own all-notes-off after the release.
        EXPECT_NE(std::find(out.begin(), out.end(), Bytes{0x81, 64, 0}), out.end()) << "the stored loop's notes released";
        EXPECT_TRUE(chanon[2].empty());

        // Unchecking only silences; the mouse-up then hands the channels back.
        chanon[2].add(64);
        mp->chanset = 0b1000;
        mem->clearSent();
        mp->Silence->setChecked(false);
        EXPECT_EQ(mp->chanset, 0b1000u);
        EXPECT_TRUE(chanon[2].has(64));
        EXPECT_FALSE(sent().empty());
        mp->chansused = 0b100110;
        mp->SilenceMouseUp(mp->Silence, mbLeft, TShiftState{}, 0, 0);
        EXPECT_EQ(voiceinfo->mixchns, c.mixShown ? chanset32{0b100110} : chanset32{0x1FFFE});
        EXPECT_EQ(mp->chanset, c.playchan == 0 && !c.mixShown ? ALLBUT10 : chanset32{0b1000});
        chanon[2].clear();
        storeplay = false;
    }
    // The mouse-up of a checked box changes nothing.
    mp->Silence->setChecked(true);
    voiceinfo->mixchns = 0b110;
    mp->SilenceMouseUp(mp->Silence, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(voiceinfo->mixchns, 0b110u);
    mp->Silence->setChecked(false);
    mp->playchanspin->setValue(0);
    mp->chansused = 126;
}

TEST_F(Transport, SeqPlaySwitchesAndStartsButtonOne)
{
    putslot(1, {{1, 60, true}}, 24);
    struct Case {
        bool clip, seqstarted, members, playing;
        bool seqplay;  // after the click
        std::string label;
        bool pressed;  // button 1 started
    } cases[] = {
        {true, false, false, false, false, "off", false},  // Clip Mode: only "Restart"
        {false, false, false, false, true, "on", true},
        {false, true, false, false, false, "off", false},
        {false, false, true, false, true, "on", false},
        {false, false, false, true, true, "on", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.clip) + std::to_string(c.seqstarted) + std::to_string(c.members) +
                     std::to_string(c.playing));
        mp->clip->setChecked(c.clip);
        mp->resetplay->setChecked(false);
        LayoutForm->seqstarted = c.seqstarted;
        mp->accneg = mp->accharm = true;
        mp->rtclked = true;
        if (c.members)
            mp->seqset.set(5);
        storeplay = c.playing;
        mainst = nullptr;
        mp->seqplay = false;
        mp->seqlab->setCaption("off");
        mp->ChanAr->Click();
        EXPECT_TRUE(mp->resetplay->Checked());
        EXPECT_EQ(mp->seqplay, c.seqplay);
        EXPECT_EQ(mp->seqlab->Caption(), c.label);
        EXPECT_EQ(mp->accneg, c.clip);
        EXPECT_EQ(mp->rtclked, c.clip);
        EXPECT_EQ(mainst == mp->slothead(1), c.pressed);
        if (c.pressed) {
            EXPECT_EQ(mp->buttnon, 1);
            EXPECT_EQ(mp->Label4->Caption(), "Play1");
            // A second click switches it off and presses nothing.
            mainst = nullptr;
            mp->ChanAr->Click();
            EXPECT_FALSE(mp->seqplay);
            EXPECT_EQ(mp->seqlab->Caption(), "off");
            EXPECT_EQ(mainst, nullptr);
        }
        mp->seqset.reset();
        storeplay = false;
        mp->Timer1->setEnabled(false);
    }
    mp->clip->setChecked(false);
    mp->seqplay = false;
    mainst = nullptr;
}

TEST_F(Transport, SeqPlayChainPressesThePlayButtonsInOrder)
{
    for (int n : {3, 20, 60})
        putslot(n, {{1, 40 + n, true}}, 24);
    mp->seqset.set(3);
    mp->seqset.set(20);
    mp->seqset.set(60);
    mp->seqplay = true;
    mp->buttnon = 3;
    storeplay = true;
    struct Step {
        int buttnon;
        std::string label;  // the label of the row that plays
        TLabel *row;
    } want[] = {{20, "Play23", mp->Label15}, {60, "Play63", mp->Label15}, {3, "Play3", mp->Label4},
                {20, "Play23", mp->Label15}};
    for (const Step &w : want) {
        SCOPED_TRACE(w.buttnon);
        mp->seqchain(mp->Timer1);
        EXPECT_EQ(mp->buttnon, w.buttnon);
        EXPECT_EQ(mainst, mp->slothead(w.buttnon));
        EXPECT_EQ(w.row->Caption(), w.label);
        EXPECT_TRUE(storeplay);
    }
    mp->seqplay = false;
    storeplay = false;
    mainst = nullptr;
    mp->Timer1->setEnabled(false);
}

TEST_F(Transport, LengthInstrShowSeqAndDirectionLabel)
{
    mp->fixoffs->setCaption("x");
    mp->chnlength = false;
    mp->durlast = 7;
    mp->Length->Click();
    EXPECT_EQ(mp->fixoffs->Caption(), "Apply");
    EXPECT_EQ(mp->Volume->Font().Style(), TFontStyles{fsItalic});
    EXPECT_EQ(mp->Length->Font().Style(), TFontStyles{fsBold});
    EXPECT_TRUE(mp->chnlength);
    EXPECT_EQ(mp->DurSpin->Value(), 7);
    mp->lvclick = false;
    mp->LengthMouseDown(mp->Length, mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(mp->lvclick);
    mp->DurSpin->setValue(3);

    Instrumentform->okins = true;
    Instrumentform->Hide();
    mp->Button1->Click();
    EXPECT_EQ(Instrumentform->Caption(), "Player Instruments");
    EXPECT_FALSE(Instrumentform->okins);
    EXPECT_TRUE(Instrumentform->Visible());

    EXPECT_FALSE(mp->ShowSeq->Visible());
    EXPECT_FALSE(mp->ShowSeq->Enabled());
    LayoutForm->Hide();
    mp->ShowSeqClick(mp->ShowSeq);
    EXPECT_TRUE(LayoutForm->Visible());
    EXPECT_EQ(LayoutForm->Caption(), "Sequencer");

    struct Case {
        bool repeat;
        int16_t from, to;
    } cases[] = {{true, 2, 3}, {true, 4, 1}, {false, 4, 4}};
    for (const Case &c : cases) {
        mp->repeatbool = c.repeat;
        mp->repeatpat = c.from;
        mp->swv = mp->upv = mp->swv2bool = false;
        mp->swv2 = true;
        mp->curlp = 5;
        mp->swch->Font().setColor(clRed);
        mp->swchClick(mp->swch);
        EXPECT_EQ(mp->repeatpat, c.to);
        EXPECT_TRUE(mp->swv && mp->upv);
        EXPECT_FALSE(mp->swv2 || mp->swv2bool);
        EXPECT_EQ(mp->curlp, 1);
        EXPECT_EQ(mp->swch->Font().Color(), clLime);
        for (TLabel *l : {mp->upp, mp->dnn, mp->zz})
            EXPECT_EQ(l->Font().Color(), mp->labcolor);
    }
}

TEST_F(Transport, CloseStopsWhatPlays)
{
    mp->chanlabset = 0;
    struct Case {
        bool timer, playing, p2;
        bool stopped;    // the file player's Stop ran (directly or through the stored-loop stop)
        bool stillplays;  // storeplay afterwards
    } cases[] = {
        {true, true, false, true, false},
        {false, true, false, true, false},
        {true, true, true, true, true},  // Player 2 owns the tick: its loops are not Player 1's to stop
        {false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.timer) + std::to_string(c.playing) + std::to_string(c.p2));
        mp->Timer1->setEnabled(c.timer);
        storeplay = c.playing;
        p2active = c.p2;
        mp->chanLab->setCaption("");
        mp->FormClose(mp);
        EXPECT_EQ(mp->chanLab->Caption() == "Channels: ", c.stopped);
        EXPECT_EQ(storeplay, c.stillplays);
        storeplay = p2active = false;
        mp->Timer1->setEnabled(false);
    }
    bool resize = false;
    int w = 10, h = 10;
    mp->FormCanResize(mp, w, h, resize);
    EXPECT_TRUE(resize);
}

// Export Record's "Start / Reset" with the multitrack box: the opened file starts again from its
// beginning, in step with the recording clock.
TEST_F(Transport, MultitrackRecordingRestartsTheFile)
{
    import(kSong);
    mp->Playfile->Click();
    tick(20);
    ASSERT_GT(mp->timerinc, 11000);
    miditextform->multit->setEnabled(true);
    miditextform->multit->setChecked(true);
    miditextform->StartresetClick(miditextform->Startreset);
    EXPECT_EQ(mp->Playfile->Caption(), "Pause");
    EXPECT_TRUE(mp->playbool);
    EXPECT_EQ(pos(), (std::array<int32_t, 3>{1, 1, -48}));
    EXPECT_EQ(mp->timerinc, 1000);
    EXPECT_EQ(miditextform->timercnt, 0);
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_TRUE(mp->Stop->Enabled());
    miditextform->FormClose(nullptr);
    mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0);
    mp->Timer1->setEnabled(false);
}

TEST_F(Transport, OpenStopsAPlayingStoredLoopFirst)
{
    putslot(1, {{1, 60, true}}, 24);
    mp->playbuts[1]->Click();
    ASSERT_TRUE(storeplay);
    dlg->files.push_back("");  // the song dialog cancelled
    mp->openpClick(nullptr);
    EXPECT_FALSE(storeplay);
    mp->playbuts[1]->Click();
    ASSERT_TRUE(storeplay);
    dlg->files.push_back("");
    mp->OpenButtsClick(nullptr);
    EXPECT_FALSE(storeplay);
    EXPECT_FALSE(mp->OpenButtsonly);
    mp->Timer1->setEnabled(false);
}

// While the playing file is taken by Store Real Time, every 20th count blinks "Stop SRT" and the
// store labels.
TEST_F(Transport, RunningTakeBlinks)
{
    import(kSong);
    mp->LinearStore->setChecked(true);
    mp->Playfile->Click();
    mp->storebuts[3]->Click();
    ASSERT_TRUE(mp->storeflag);
    mp->StopStoring->Font().setStyle(TFontStyles{fsBold});
    struct Case {
        int32_t count;
        TFontStyles stop;
        TColor labels;
    } cases[] = {
        {20, TFontStyles{fsItalic}, clBlue},
        {22, TFontStyles{fsItalic}, clBlue},  // not a 20th count
        {40, TFontStyles{fsBold}, mp->labcolor},
        {60, TFontStyles{fsItalic}, clBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        mp->mainsftim = c.count;
        mp->fileevents();
        EXPECT_EQ(mp->StopStoring->Font().Style(), c.stop);
        EXPECT_EQ(mp->Label3->Font().Color(), c.labels);
        EXPECT_EQ(mp->Label14->Font().Color(), c.labels);
    }
    mp->StopClick(mp->Stop);
    mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0);
    mp->LinearStore->setChecked(false);
    mp->Timer1->setEnabled(false);
}

// "Stop" silences once however many boxes it unchecks on the way: the port reset and the
// keyboard view's sweep come from its transport alone, not again from "Midi In Plyr",
// "Midi In Trig" or "Mute " going off.
TEST_F(Transport, StopResetsThePortOnceWithTheMidiInBoxesChecked)
{
    putslot(2, {{1, 60, true}, {90, 60, false}}, 96);
    mp->playbuts[2]->Click();
    mp->dotimer = true;
    for (TCheckBox *b : {mp->miplyr, mp->miacc, mp->Silence})
        b->setChecked(true);
    mem->clearSent();
    mp->stopstoreplay->Click();
    EXPECT_EQ(mem->resetCount(), 1);
    const auto got = sent();
    // The reset ends with "all notes off" on each channel; the sweep is a note-off for every key.
    EXPECT_EQ(std::count(got.begin(), got.end(), Bytes{0xB0, 123, 0}), 1) << "one reset";
    EXPECT_EQ(std::count(got.begin(), got.end(), off(2, 61)), 1) << "one sweep";
    for (TCheckBox *b : {mp->miplyr, mp->miacc, mp->Silence})
        EXPECT_FALSE(b->Checked()) << b->Caption();
    // Unchecked outside Stop, each box still silences on its own.
    mp->miplyr->setChecked(true);
    mem->clearSent();
    mp->miplyr->setChecked(false);
    EXPECT_EQ(mem->resetCount(), 1);
}

// A press of "Stop" (its click, then the release) silences the port once; the release alone
// (the middle button, which makes no click) or a note started between them silences again.
TEST_F(Transport, StopPressResetsThePortOnce)
{
    struct Case {
        const char *what;
        bool click, noteBetween;
        int resets;
    };
    const Case cases[] = {{"a left press", true, false, 1},
                          {"a note started before the release", true, true, 2},
                          {"a middle press", false, false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        putslot(2, {{1, 60, true}, {90, 60, false}}, 96);
        mp->playbuts[2]->Click();
        mp->dotimer = true;
        tick(2);
        mem->clearSent();
        const int before = mem->resetCount();
        mp->stopstoreplay->doMouseDown(c.click ? mbLeft : mbMiddle, {}, 5, 5);
        if (c.click)
            mp->stopstoreplay->Click();
        if (c.noteBetween)
            LayoutForm->NoteOn(64, 80, 3);
        mp->stopstoreplay->doMouseUp(c.click ? mbLeft : mbMiddle, {}, 5, 5);
        EXPECT_EQ(mem->resetCount() - before, c.resets);
        const auto got = sent();
        EXPECT_EQ(std::count(got.begin(), got.end(), Bytes{0xB0, 123, 0}), c.resets);
    }
}

// A press of "Stop" while Main, Acc and Acc2 play silences the port once, whichever of the
// controls it puts back would reset the port on its own ("Stay At/Slice", "Acc Pulse",
// "Select Filtered", the Grid's "Loop Select", a time shift the release takes back); nothing
// starts after that reset, and outside Stop each control resets as before.
TEST_F(Transport, StopPressResetsOnceWhateverItPutsBack)
{
    struct Case {
        const char *what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"nothing more", [] {}},
        {"Stay At/Slice", [this] { mp->StayAtLp->Click(); }},
        {"Acc Pulse", [this] { mp->chanrepeat2->Click(); }},
        {"Select Filtered", [this] { mp->SelectFiltered->Click(); }},
        {"Loop Select", [] { pianoroll->loopselect->Click(); }},
        {"a time shift", [this] { mp->timesftSpin->setValue(2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        putslot(2, {{1, 60, true}, {1, 64, true, 2}, {20, 60, false}, {20, 64, false, 2}}, 48);
        mp->playbuts[2]->Click();
        mp->playstored1MouseUp(mp->playbuts[2], mbLeft, {}, 0, 0);
        mp->dotimer = true;
        tick(3);
        // Acc from Main's channels ("Diff. Chans", "On"), Acc2 stored from Main ("S", "On").
        mp->contplayClick(nullptr);
        mp->contplayMouseUp(nullptr, mbLeft, {}, 0, 0);
        mp->playsust->Click();
        mp->playsustMouseUp(mp->playsust, mbLeft, {}, 0, 0);
        mp->ntrlstore->Click();
        mp->ntrlstoreMouseUp(mp->ntrlstore, mbLeft, {}, 0, 0);
        mp->ntrlplay->Click();
        mp->ntrlplayMouseUp(mp->ntrlplay, mbLeft, {}, 0, 0);
        ASSERT_TRUE(mp->msustain && mp->ntrlon);
        c.set();
        mp->dotimer = true;
        tick(3);
        mem->clearSent();
        mp->stopstoreplay->doMouseDown(mbLeft, {}, 5, 5);
        mp->stopstoreplay->Click();
        mp->stopstoreplay->doMouseUp(mbLeft, {}, 5, 5);
        EXPECT_EQ(mem->resetCount(), 1);
        const auto got = sent();
        EXPECT_EQ(std::count(got.begin(), got.end(), Bytes{0xB0, 123, 0}), 1);
        const auto reset = std::find(got.begin(), got.end(), Bytes{0xB0, 123, 0});
        EXPECT_TRUE(std::none_of(reset, got.end(), [](const Bytes &b) { return (b[0] & 0xF0) == 0x90 && b[2] > 0; }))
            << "a note started after the reset";
        EXPECT_EQ(LayoutForm->resetHolds, 0);
        tick(3);
    }
    // Outside Stop the box silences on its own.
    mp->StayAtLp->setChecked(true);
    mem->clearSent();
    mp->StayAtLp->setChecked(false);
    EXPECT_EQ(mem->resetCount(), 1);
}

// What "Stop" leaves: "Expand" unticked and captioned, the snap label hidden with "Snap Off",
// "Stretch" unticked, the time shift back to 0 without moving a note, "Trig Plyr" off in all
// six arpeggiator windows with their player links, and the keyboard view listing "Main".
TEST_F(Transport, StopPutsTheWindowsBackToRest)
{
    putslot(2, {{1, 60, true}, {4, 60, false}}, 16);
    mp->playbuts[2]->Click();
    mp->expand->setChecked(true);
    mp->expand->setCaption("Expand2");
    mp->snaplab->setVisible(true);
    mp->snapupdn->setVisible(true);
    mp->snaplab->setCaption("Snap On");
    mp->Stretch->setChecked(true);
    mp->timesftlast = 3;
    mp->timesftSpin->setValue(3);
    midiplayer->recing = true;
    for (int i = 1; i <= 6; ++i)
        arpwindow(i)->trigplyr->setChecked(true);
    ASSERT_TRUE(mp->arptrigplyr && mp->arptrigplyr2 && mp->arptrigplyr3);
    PianoGraph->setacc2->setChecked(true);
    const std::vector<Ev> before = events(mp->slothead(2));

    mp->stopstoreplay->Click();
    EXPECT_FALSE(mp->expand->Checked()) << "Stop's click";
    mp->stopstoreplayMouseUp(mp->stopstoreplay, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(mp->expand->Caption(), "Expand");
    EXPECT_FALSE(mp->snaplab->Visible());
    EXPECT_FALSE(mp->snapupdn->Visible());
    EXPECT_EQ(mp->snaplab->Caption(), "Snap Off");
    EXPECT_FALSE(mp->Stretch->Checked());
    EXPECT_EQ(mp->timesftSpin->Value(), 0);
    EXPECT_EQ(mp->timesftlast, 0);
    EXPECT_FALSE(midiplayer->recing);
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(arpwindow(i)->trigplyr->Checked()) << i;
    EXPECT_FALSE(mp->arptrigplyr || mp->arptrigplyr2 || mp->arptrigplyr3 || mp->atplyr);
    EXPECT_TRUE(PianoGraph->setmain->Checked());
    EXPECT_FALSE(PianoGraph->setacc2->Checked());
    EXPECT_EQ(events(mp->slothead(2)), before) << "the shift going back to 0 moved no note";
}

// Checks or unchecks a box as a saved state would leave it, without its click handler (the
// on-point boxes uncheck each other when clicked).
void quiet(TCheckBox *b, bool on)
{
    TNotifyEvent h = b->OnClick;
    b->OnClick = nullptr;
    b->setChecked(on);
    b->OnClick = h;
}

// Stop puts the pulse offsets, the Syncop buttons and the swing buttons back to their first
// captions; a swing that was on keeps its switch with its value 0.
TEST_F(Transport, StopResetsTheOffsetSyncopAndSwingCaptions)
{
    for (const bool swing : {true, false}) {
        SCOPED_TRACE(swing);
        TPianoGraph &pg = *PianoGraph;
        for (TButton *b : {mp->offset, mp->qoffset, mp->ploptions.moffset})
            b->setCaption("Offset2");
        pg.reset59->setCaption("Syncop3");
        pg.modsync->setCaption(swing ? "/" : "=");
        mp->ploptions.modsyncplr->setCaption(swing ? "\\" : "=");
        mp->swgb = mp->swgbplr = swing;
        mp->swg = mp->swg2 = mp->swgplr = 1;
        mp->stopstoreplay->Click();
        for (TButton *b : {mp->offset, mp->qoffset, mp->ploptions.moffset})
            EXPECT_EQ(b->Caption(), "Offset") << b->Name();
        EXPECT_EQ(pg.reset59->Caption(), "Syncop.0");
        EXPECT_EQ(pg.modsync->Caption(), swing ? "==" : "=");
        EXPECT_EQ(mp->ploptions.modsyncplr->Caption(), "=");
        EXPECT_EQ(mp->swg, swing ? 0 : 1);
        EXPECT_EQ(mp->swg2, swing ? 0 : 1);
        EXPECT_EQ(mp->swgplr, swing ? 0 : 1);
        mp->swgb = mp->swgbplr = false;
        mp->swg = mp->swg2 = mp->swgplr = 0;
        pg.modsync->setCaption("=");
    }
}

// Stop leaves no on-point edit armed on the keyboard, "Use Replace" off and every Syncop of the
// keyboard's triggers and of the arpeggiators at its first step; the Acc trigger's channel walk
// starts again.
TEST_F(Transport, StopUnchecksTheKeyboardEditsAndResetsItsSyncops)
{
    TPianoGraph &pg = *PianoGraph;
    const OnPointHiddenBoxes &h = kbonpoint::hiddenboxes();
    const std::vector<TCheckBox *> boxes{pg.selectpnt, pg.Analyse, pg.rightleftmove, h.mutet, pg.tmonpnt,
                                         pg.Oct, pg.plussoff, pg.Chnonpnt, h.addpnt};
    for (TCheckBox *b : boxes)
        quiet(b, true);
    pg.UseReplace->setChecked(true);
    pg.mr2setcnt = 10;
    pg.playonpt = pg.accnegflag = false;
    for (kbtrig::Kind k : {kbtrig::Trig, kbtrig::Acc, kbtrig::Lp}) {
        pg.trigrec(k).slow = 4;
        pg.trigrec(k).slowrem = 2;
    }
    pg.trigslowarp = 3;
    pg.trigslowremarp = 1;
    for (int c = 1; c <= 16; ++c)
        pg.chnopt[c] = uint8_t(c);
    mp->stopstoreplay->Click();
    for (TCheckBox *b : boxes)
        EXPECT_FALSE(b->Checked()) << b->Name();
    EXPECT_FALSE(pg.UseReplace->Checked());
    EXPECT_EQ(pg.mr2setcnt, 1);
    EXPECT_TRUE(pg.playonpt);
    EXPECT_TRUE(pg.accnegflag);
    for (kbtrig::Kind k : {kbtrig::Trig, kbtrig::Acc, kbtrig::Lp}) {
        EXPECT_EQ(pg.trigrec(k).slow, 1) << k;
        EXPECT_EQ(pg.trigrec(k).slowrem, 0) << k;
    }
    EXPECT_EQ(pg.trigslowarp, 1);
    EXPECT_EQ(pg.trigslowremarp, 0);
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(pg.chnopt[c], 20) << c;
}

// The left (or middle) release of Stop ends the generator's recording as well; the right one
// only closes Arp1.
TEST_F(Transport, StopReleaseUnchecksTheGeneratorsRec)
{
    for (const TMouseButton b : {mbLeft, mbMiddle, mbRight}) {
        Generate->rec->setChecked(true);
        mp->stopstoreplayMouseUp(mp->stopstoreplay, b, TShiftState{}, 0, 0);
        EXPECT_EQ(Generate->rec->Checked(), b == mbRight) << int(b);
    }
    Generate->rec->setChecked(false);
}

// A slot's start drops the skips pending on the Acc and Lp triggers and unchecks the Kb Lp
// filter box.
TEST_F(Transport, SlotStartClearsTheTriggerSkipsAndTheKbLpFilter)
{
    putslot(2, {{1, 60, true}, {4, 60, false}}, 16);
    mp->xtskip2 = mp->xtskip3 = true;
    mp->ploptions.useflt->setChecked(true);
    mp->playbuts[2]->Click();
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->xtskip2);
    EXPECT_FALSE(mp->xtskip3);
    EXPECT_FALSE(mp->ploptions.useflt->Checked());
    mp->stopstoreplay->Click();
}

// A slot's start frees the keyboard's blue-note commands unless "Keybd" plays the keys; a new
// slot (the list radio not on "Acc") unchecks the on-point edit boxes, "Mv Vc" only without
// "Hold"; the same slot again keeps them.
TEST_F(Transport, SlotStartSetsTheKeyboardEditBoxes)
{
    TPianoGraph &pg = *PianoGraph;
    const KbBlueControls &blue = kbblue::controls();
    const std::vector<TControl *> blueedits{pg.MoveVoiced, pg.Showchan, blue.AssignVc, blue.Vccopy,
                                            pg.MoveVoicedupdn};
    const std::vector<TCheckBox *> edits{pg.tmonpnt, pg.Chnonpnt, pg.plussoff, pg.Oct, pg.vol, pg.NoteLength,
                                         kbonpoint::hiddenboxes().addpnt};
    putslot(2, {{1, 60, true}, {4, 60, false}}, 16);
    putslot(3, {{2, 62, true}, {5, 62, false}}, 16);
    mp->playbuts[2]->Click();
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    const struct {
        int slot;
        bool keybd, hold, acc;
        bool enabled, unchecked, mvvc;
    } cases[] = {
        {3, false, false, false, true, true, true},   // another slot
        {2, true, false, false, false, true, true},   // "Keybd" plays the keys
        {3, false, true, false, true, true, false},   // "Hold" keeps "Mv Vc"
        {2, false, false, true, true, false, false},  // the list radio on "Acc"
        {2, false, false, false, true, false, false}, // the same slot again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.keybd) + std::to_string(c.hold) + std::to_string(c.acc));
        for (TControl *x : blueedits)
            x->setEnabled(false);
        mp->keyplaying->setChecked(c.keybd);
        pg.Analyse->setChecked(true);
        (c.acc ? pg.setacc : pg.setmain)->setChecked(true);
        pg.holdlp->setEnabled(true);
        pg.holdlp->setChecked(c.hold);
        for (TCheckBox *b : edits)
            quiet(b, true);
        quiet(pg.mvonpnt, true);
        mp->playbuts[c.slot]->Click();
        mp->playstored1MouseUp(mp->playbuts[c.slot], mbLeft, TShiftState{}, 0, 0);
        for (TControl *x : blueedits)
            EXPECT_EQ(x->Enabled(), c.enabled) << x->Name();
        EXPECT_EQ(pg.Analyse->Checked(), c.keybd);
        for (TCheckBox *b : edits)
            EXPECT_EQ(b->Checked(), !c.unchecked) << b->Name();
        EXPECT_EQ(pg.mvonpnt->Checked(), !c.mvvc);
        for (TCheckBox *b : edits)
            quiet(b, false);
        quiet(pg.mvonpnt, false);
        pg.holdlp->setChecked(false);
        mp->keyplaying->setChecked(false);
        pg.setmain->setChecked(true);
    }
    mp->stopstoreplay->Click();
}

// A slot's start (the release after the click) stretches and shifts nothing until asked:
// "Stretch" unticked, both shift spins at 0 with no note moved; "Expand" stays for the same
// button and goes for another one.
TEST_F(Transport, SlotStartClearsStretchAndTheShifts)
{
    putslot(2, {{1, 60, true}, {4, 60, false}}, 16);
    putslot(3, {{2, 62, true}, {5, 62, false}}, 16);
    mp->playbuts[2]->Click();
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    mp->Stretch->setChecked(true);
    mp->timesftlast = 2;
    mp->timesftSpin->setValue(2);
    mp->notesftlast = 1;
    mp->notesftSpin->setValue(1);
    mp->expand->setChecked(true);
    const std::vector<Ev> slot2 = events(mp->slothead(2));
    Generate->docopchan = false;
    mp->playbuts[2]->Click();
    mp->playstored1MouseUp(mp->playbuts[2], mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->Stretch->Checked());
    EXPECT_EQ(mp->timesftSpin->Value(), 0);
    EXPECT_EQ(mp->notesftSpin->Value(), 0);
    EXPECT_EQ(mp->timesftlast, 0);
    EXPECT_EQ(mp->notesftlast, 0);
    EXPECT_EQ(events(mp->slothead(2)), slot2) << "going back to 0 moved no note";
    EXPECT_TRUE(Generate->docopchan) << "the generator's next copy takes an undo snapshot";
    EXPECT_TRUE(mp->expand->Checked()) << "the same button again";
    mp->playbuts[3]->Click();
    mp->playstored1MouseUp(mp->playbuts[3], mbLeft, TShiftState{}, 0, 0);
    EXPECT_FALSE(mp->expand->Checked()) << "another button";
    mp->stopstoreplay->Click();
}

}  // namespace
