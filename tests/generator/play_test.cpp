// Playing the generator list and the input labels on the running program: the exact MIDI bytes
// of a row press and release and of a label press and release, the options around the list,
// the label popup's page edits and the re-harmonising press.
#include "../keyboard/KbFixture.h"
#include "common/GenSwitches.h"
#include "common/OneNoteAcc.h"
#include "gen_fixture.h"

#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/Arp1Chan.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "arps/ArpWindow.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <QDir>
#include <QImage>
#include "player/PlayerLinkControls.h"

namespace {
Bytes on(int chan, int note, int vel = 80) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

std::vector<Bytes> sweep()
{
    std::vector<Bytes> v;
    for (int n = 20; n <= 120; ++n)
        for (int c = 1; c <= 16; ++c)
            if (c != 10)
                v.push_back(off(c, n));
    return v;
}
}  // namespace

class GenPlayTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        g = Generate;
        resetGen();
    }
    void TearDown() override
    {
        resetGen();
        g->FilterLabel->setCaption("Filter Off");
        g->filtermd = false;
        Form1->FilterOff->setChecked(true);  // as start-up leaves it
        KeyboardTest::TearDown();
    }
    void resetGen()
    {
        PianoGraph->trigtmp22 = noteset{};
        playerlinks(*midiplayer).dragonly->setChecked(false);
        for (TCheckBox *b : {midiplayer->replacegroup->KeepVc, midiplayer->replacegroup->Usechans, midiplayer->replacegroup->IncludeAcc})
            genswitch::quiet(b, false);
        midiplayer->replacegroup->modeSpined = false;
        midiplayer->replacegroup->globrepset = 0;
        midiplayer->replacegroup->chansetbu = 0;
        midiplayer->sncrep->setEnabled(false);
        genswitch::reset();
        g->FormCreate();
        g->contstrumcb->setChecked(false);
        for (TMenuItem *m : {g->GenerateKeysRun, g->ExtensionsRun, g->HighlightNotesrun, g->NoteColorsOFF, g->Varianceof1})
            m->setChecked(false);
        Form1->Fretboard1->setChecked(false);
        Form1->Keyboard1->setChecked(true);
        Form1->FilterOff->setChecked(false);
        Form1->Defain->setChecked(false);
        GuitarGraph->KeepPosition->setChecked(false);
        genlistnum = 0;
        inputnum = 0;
        curpage = llTchord{};
        for (int i = 1; i <= 16; ++i)
            inputrecs[i] = llmusetrec{};
        g->outlist->Items().Clear();
        g->engine.cstrings.clear();
        clipboard().Clear();
    }
    // A list of rows with the given sets, row 1 selected.
    void list(std::initializer_list<pcset> rows)
    {
        genlistnum = 0;
        g->outlist->Items().Clear();
        for (pcset s : rows) {
            ++genlistnum;
            genlist[genlistnum] = listrowtype{};
            genlist[genlistnum].rowset = s;
            genlist[genlistnum].rownum = int16_t(10 + genlistnum);
            genlist[genlistnum].rowname = "Row" + std::to_string(genlistnum);
            g->outlist->Items().Add("row " + std::to_string(genlistnum));
            g->engine.cstrings.push_back("line " + std::to_string(genlistnum));
        }
        g->outlist->setItemIndex(0);
    }
    void press(TMouseButton b = mbLeft, TShiftState s = {}, int x = 40) { g->outlistMouseDown(g->outlist, b, s, x, 20); }
    void release(TMouseButton b = mbLeft, int x = 40) { g->outlistMouseUp(g->outlist, b, {}, x, 20); }
    TGenerate *g = nullptr;
};

// ------------------------------------------------------------------ row press and release

TEST_F(GenPlayTest, RowClickSoundsOnOutputChannelAndReleasesOnTheViewsChannel)
{
    list({classes({D, Fs, A})});
    genswitch::play(true);
    press();
    // The keyboard's window 180..360 holds D, F# and A of slot 5; "KeepVc" keeps it there.
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 54), on(4, 57)}));
    EXPECT_TRUE(pg->pkeepposition->Checked());
    EXPECT_TRUE(pg->lstdn);
    EXPECT_FALSE(g->golabmousedown);
    EXPECT_EQ(g->mr2anum, 11);
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    mem->clearSent();
    release();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 54), off(4, 57), off(4, 62)}));
    EXPECT_FALSE(pg->lstdn);
    EXPECT_TRUE(g->golabmousedown);
}

TEST_F(GenPlayTest, ReleaseEndsTheChordOnTheChannelThePressSoundedItOn)
{
    list({classes({D, Fs, A})});
    genswitch::play(true);
    pg->pianochan = 2;
    g->outputchan = 5;
    press();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(5, 62), on(5, 54), on(5, 57)}));
    mem->clearSent();
    release();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(5, 54), off(5, 57), off(5, 62)}));
    // On the fretboard too: the release follows outputchan, not the fretboard's channel.
    Form1->Fretboard1->setChecked(true);
    Form1->Keyboard1->setChecked(false);
    GuitarGraph->guitarchan = 3;
    mem->clearSent();
    press();
    std::vector<Bytes> sounded = sent();
    ASSERT_FALSE(sounded.empty());
    for (const Bytes &b : sounded)
        EXPECT_EQ(b[0], 0x94) << "sounded on outputchan 5";
    mem->clearSent();
    release();
    std::vector<Bytes> ended = sent();
    ASSERT_EQ(ended.size(), sounded.size());
    for (const Bytes &b : ended)
        EXPECT_EQ(b[0], 0x84);
}

TEST_F(GenPlayTest, HidingTheWindowWhileARowIsHeldReleasesTheChord)
{
    list({classes({D, Fs, A})});
    genswitch::play(true);
    g->Show();
    press();
    ASSERT_FALSE(g->golabmousedown);
    mem->clearSent();
    g->Hide();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 54), off(4, 57), off(4, 62)}));
    EXPECT_TRUE(g->golabmousedown);
    EXPECT_FALSE(pg->lstdn);
    // The next click sounds again instead of only releasing.
    g->Show();
    mem->clearSent();
    press();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 54), on(4, 57)}));
    release();
    mem->clearSent();
    g->Hide();
    EXPECT_TRUE(sent().empty()) << "nothing held, nothing to release";
}

TEST_F(GenPlayTest, RowClickWithRCListRotatesAndReleasesEveryChannel)
{
    list({classes({D, Fs, A})});
    genswitch::play(true);
    pg->distlist->setChecked(true);
    press();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 62), on(2, 54), on(3, 57)}));
    mem->clearSent();
    release();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 62), off(2, 54), off(3, 57)}));
}

TEST_F(GenPlayTest, NothingSoundsWithPlayAndStrumUnchecked)
{
    list({classes({D, Fs, A})});
    press();
    pg->setCaption("unnamed");
    release();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    EXPECT_NE(pg->Caption(), "unnamed") << "the release named the chord on the keyboard";
}

TEST_F(GenPlayTest, NoSelectedRowDoesNothing)
{
    list({classes({D})});
    g->outlist->setItemIndex(-1);
    graphset = classes({E});
    genswitch::play(true);
    press();
    g->outlistClick(g->outlist);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(graphset, classes({E}));
    EXPECT_TRUE(g->golabmousedown);
}

TEST_F(GenPlayTest, RightClickWithoutMovementOpensTheListMenu)
{
    list({classes({D})});
    int opened = 0;
    g->GenPopupMenu->OnPopup = [&](TObject *) { ++opened; };
    press(mbRight, {}, 50);
    release(mbRight, 60);
    EXPECT_EQ(opened, 0) << "a right drag";
    press(mbRight, {}, 50);
    release(mbRight, 50);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g->GenPopupMenu->PopupPoint().x, g->Left() + 300);
    EXPECT_EQ(g->GenPopupMenu->PopupPoint().y, g->Top() + 160);
    g->GenPopupMenu->OnPopup = nullptr;
}

TEST_F(GenPlayTest, KeepVcStyleSetsKeepPosOnPressAndReleaseAndShiftTurnsDirection)
{
    list({classes({D})});
    press();
    EXPECT_TRUE(pg->pkeepposition->Checked());
    EXPECT_TRUE(GuitarGraph->KeepPosition->Checked());
    release();
    EXPECT_TRUE(pg->pkeepposition->Checked()) << "underlined, not bold: kept";

    press(mbLeft, TShiftState(ssShift));
    EXPECT_EQ(pg->pdir, -1);
    EXPECT_EQ(GuitarGraph->dir, -1);
    EXPECT_FALSE(g->vclick);
    EXPECT_TRUE(g->KeepVc->Font().Style().has(fsBold));
    EXPECT_TRUE(g->voiced->Font().Style().has(fsUnderline));
    EXPECT_TRUE(g->voiceup->Font().Style().has(fsBold));
    release();
    EXPECT_FALSE(pg->pkeepposition->Checked()) << "bold: the release lets the position go";
    EXPECT_FALSE(GuitarGraph->KeepPosition->Checked());

    press();  // without Shift after a Shift press: up again
    EXPECT_EQ(pg->pdir, 1);
    EXPECT_TRUE(g->voiceup->Font().Style().has(fsUnderline));
    EXPECT_TRUE(g->voiced->Font().Style().has(fsBold));
    release();
}

TEST_F(GenPlayTest, CombnDrawsTheUnionButKeepsTheRowsSet)
{
    list({classes({D, Fs, A})});
    pg->keepshow->setChecked(true);
    graphset = classes({E});
    press();
    EXPECT_EQ(g->aset, classes({E}));
    EXPECT_EQ(graphset, classes({D, Fs, A}));
    EXPECT_TRUE(keypos[E]->shown[5] || keypos[E]->shown[4] || keypos[E]->shown[3] || keypos[E]->shown[6])
        << "the union was drawn";
    release();
}

// ------------------------------------------------------------------ selection

TEST_F(GenPlayTest, SelectionColoursTheInputLabelsAndFillsResultLabels)
{
    struct In {
        pcset set;
        TColor colour;
    } ins[] = {
        {classes({D, Fs, A}), RGBToColor(0, 128, 0)},        // equal: green
        {classes({D, Fs, A, Cs}), RGBToColor(128, 128, 0)},  // holds the row: olive
        {classes({D, A}), RGBToColor(0, 0, 255)},            // inside the row: blue
        {classes({E, G}), clBlack},
    };
    inputnum = 4;
    for (int i = 1; i <= 4; ++i) {
        inputrecs[i].sixset = ins[i - 1].set;
        inputrecs[i].normalsix = i != 2;
    }
    list({classes({D, Fs, A})});
    genlist[1].inrow[1] = 1;
    genlist[1].inroot[1] = "D";
    genlist[1].inrow[2] = 1;
    genlist[1].inroot[2] = "D";
    chordlib[1].majorid = "Major ";
    g->resultLabel[2]->setCaption("old");
    pg->UseReplace->setChecked(true);
    g->outlistClick(g->outlist);
    EXPECT_FALSE(pg->UseReplace->Checked()) << "a row taken ends the keyboard view's \"Use Replace\"";
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(g->colar[i], ins[i - 1].colour) << i;
    EXPECT_EQ(g->colar[5], clBlack);
    EXPECT_EQ(g->resultLabel[1]->Caption(), "D Major ");
    EXPECT_EQ(g->resultLabel[2]->Caption(), "old") << "not Normal";
    EXPECT_EQ(clipboard().AsText(), "line 1");
    EXPECT_EQ(g->lastindx, 1);

    // "Filter OFF": no label changes.
    g->colar[1] = clRed;
    Form1->FilterOff->setChecked(true);
    g->outlistClick(g->outlist);
    EXPECT_EQ(g->colar[1], clRed);
}

// ------------------------------------------------------------------ "Play", "Strum", "MIDI OFF"

TEST_F(GenPlayTest, PlayCaptionsAndModes)
{
    struct Step {
        TMouseButton b;
        const char *caption;
        bool kp, bnd;
    } steps[] = {
        {mbRight, "Play Kp", true, false}, {mbRight, "Play", false, false},
        {mbRight, "Play Kp", true, false}, {mbMiddle, "Play Bend", false, true},
        {mbMiddle, "Play", false, false},
    };
    for (const Step &s : steps) {
        g->PlayonClickMouseUp(g->PlayonClick, s.b, {}, 0, 0);
        EXPECT_EQ(g->PlayonClick->Caption(), s.caption);
        EXPECT_EQ(g->playkp, s.kp);
        EXPECT_EQ(g->playbnd, s.bnd);
    }
    g->PlayonClickMouseUp(g->PlayonClick, mbMiddle, {}, 0, 0);
    g->PlayonClick->setChecked(true);  // a click on "Play" ends the modes
    EXPECT_FALSE(g->playbnd);
    EXPECT_EQ(g->PlayonClick->Caption(), "Play");
    EXPECT_TRUE(g->rec->Enabled());
    g->rec->setChecked(true);
    g->PlayonClick->setChecked(false);
    EXPECT_FALSE(g->rec->Checked());
    EXPECT_FALSE(g->rec->Enabled());
}

TEST_F(GenPlayTest, StrumSpeedStaysWithinOneToTen)
{
    g->Strum->setChecked(true);
    EXPECT_EQ(g->sition, 3);
    EXPECT_TRUE(g->strumspd->Visible());
    EXPECT_TRUE(g->rec->Enabled());
    EXPECT_TRUE(mp->Timer1->Enabled());
    bool allow = true;
    for (int i = 0; i < 15; ++i)
        g->strumspdChangingEx(g->strumspd, allow, 0, updDown);
    EXPECT_EQ(g->sition, 10);
    for (int i = 0; i < 15; ++i)
        g->strumspdChangingEx(g->strumspd, allow, 0, updUp);
    EXPECT_EQ(g->sition, 1);
    EXPECT_EQ(g->sition2, 1);
    g->strumspdMouseUp(g->strumspd, mbRight, {}, 0, 0);
    g->spdMouseUp(g->spd, mbRight, {}, 0, 0);
    EXPECT_EQ(midiplayer->strm1, 2);
    EXPECT_EQ(midiplayer->strm2, 2);
    g->spdMouseUp(g->spd, mbMiddle, {}, 0, 0);
    EXPECT_EQ(midiplayer->strm1, 0);
    EXPECT_EQ(midiplayer->strm2, 0);
    g->StrumMouseUp(g->Strum, mbRight, {}, 0, 0);
    EXPECT_EQ(g->Strum->Caption(), "Strum2");
    g->StrumMouseUp(g->Strum, mbRight, {}, 0, 0);
    EXPECT_EQ(g->Strum->Caption(), "Strum");
    // Middle click with nothing playing and "Arp1" hidden: nothing.
    g->poffvar = 5;
    g->StrumMouseUp(g->Strum, mbMiddle, {}, 0, 0);
    EXPECT_EQ(g->poffvar, 5);
}

TEST_F(GenPlayTest, MidiOffAndStrumOffSendTheirResets)
{
    mp->onarpall = true;
    g->midioffClick(g->midioff);
    EXPECT_FALSE(mp->onarpall);
    EXPECT_EQ(sent(), sweep());
    EXPECT_EQ(mem->resetCount(), 0);

    g->Strum->setChecked(true);
    mem->clearSent();
    const int resets = mem->resetCount();
    g->Strum->setChecked(false);
    EXPECT_EQ(mem->resetCount(), resets + 1);
    std::vector<Bytes> after;
    for (const auto &s : mem->sent())
        if (!s.reset)
            after.push_back(s.data());
    EXPECT_EQ(after, sweep());
    EXPECT_FALSE(g->strumspd->Visible());
    EXPECT_FALSE(g->contstrumcb->Enabled());
}

TEST_F(GenPlayTest, FilterLabelModes)
{
    Form1->FilterOff->setChecked(false);
    g->FilterLabel->setCaption("Filter On");
    g->filtermd = false;
    g->FilterLabelMouseUp(g->FilterLabel, mbRight, {}, 0, 0);
    EXPECT_TRUE(g->filtermd);
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter On 2");
    g->FilterLabelMouseUp(g->FilterLabel, mbMiddle, {}, 0, 0);
    EXPECT_FALSE(g->filtermd);
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter On");
    g->FilterLabelMouseUp(g->FilterLabel, mbLeft, {}, 0, 0);
    EXPECT_TRUE(Form1->FilterOff->Checked());
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter Off");
    g->FilterLabelMouseUp(g->FilterLabel, mbRight, {}, 0, 0);
    EXPECT_FALSE(g->filtermd) << "\"Filter OFF\" checked: the right click changes nothing";
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter Off");
    g->FilterLabelMouseUp(g->FilterLabel, mbLeft, {}, 0, 0);
    EXPECT_FALSE(Form1->FilterOff->Checked());
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter On");
}

TEST_F(GenPlayTest, StartFontsAndRecStyles)
{
    EXPECT_EQ(g->KeepVc->Caption(), "KeepVc");
    EXPECT_TRUE(g->KeepVc->Font().Style().has(fsUnderline));
    EXPECT_TRUE(g->voiced->Font().Style().has(fsBold));
    EXPECT_TRUE(g->voiceup->Font().Style().has(fsBold));
    EXPECT_EQ(g->midioff->Caption(), "MIDI OFF");
    EXPECT_TRUE(g->SR->Checked());
    g->recStyleClick(g->S2);
    EXPECT_TRUE(g->SR->Checked()) << "styles only while Rec is checked";
    g->rec->setEnabled(true);
    g->rec->setChecked(true);
    g->recStyleClick(g->S2);
    EXPECT_TRUE(g->S2->Checked());
    EXPECT_FALSE(g->SR->Checked());
    g->K1->setChecked(true);
    EXPECT_FALSE(g->S2->Checked()) << "one group with Kb Lp Snap to";
    g->recStyleClick(g->SR);
    EXPECT_FALSE(g->K1->Checked());
}

// ------------------------------------------------------------------ label press and release

class GenLabelTest : public GenPlayTest {
protected:
    void SetUp() override
    {
        GenPlayTest::SetUp();
        // Input 1: D and A stored at octave entry 5 (notes 62 and 69).
        curpage.chordsets[1] = classes({D, A});
        inputrecs[1].sixset = classes({D, A});
        curpage.voicemrkd[1][D][5] = true;
        curpage.voicemrkd[1][A][5] = true;
        inputnum = 1;
    }
    void pressLabel(TMouseButton b = mbLeft) { g->LabMouseDown(g->Label[1], b, {}, 1, 1); }
    void releaseLabel(TMouseButton b = mbLeft) { g->Label1MouseUp(g->Label[1], b, {}, 1, 1); }
};

TEST_F(GenLabelTest, StoredVoicingSoundsAtVelocity97AndEndsOnThePressChannels)
{
    const int d = LayoutForm->plonums[D][5].note, a = LayoutForm->plonums[A][5].note;
    genswitch::play(true);
    pressLabel();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, d, 97), on(4, a, 97)}));
    EXPECT_TRUE(graphplay);
    EXPECT_FALSE(g->golabmousedown);
    mem->clearSent();
    releaseLabel();
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, d), off(4, a)}));
    EXPECT_TRUE(g->golabmousedown);

    // The keyboard's channel differs from the generator's: the release follows the press.
    pg->pianochan = 6;
    mem->clearSent();
    pressLabel();
    releaseLabel();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(6, d, 97), on(6, a, 97), off(6, d), off(6, a)}));
}

// While the recording window records, each note a label press sounds and its release ends is
// written with the class and octave entry of its key, the player's last velocity on the press;
// nothing while it does not.
TEST_F(GenLabelTest, PressAndReleaseAreRecordedWhileRecording)
{
    const int d = LayoutForm->plonums[D][5].note, a = LayoutForm->plonums[A][5].note;
    genswitch::play(true);
    mp->vollast = 88;
    for (bool recording : {false, true}) {
        miditextform->Pauserecord->setEnabled(recording);
        miditextform->Pauserecord->setCaption("Pause");
        const size_t before = miditextform->rows().size();
        pressLabel();
        releaseLabel();
        std::vector<std::array<int, 6>> got;  // name, octave, note, channel, on, velocity
        const auto rows = miditextform->rows();
        for (size_t i = before; i < rows.size(); ++i)
            got.push_back({rows[i].midinote, rows[i].midioct, rows[i].midinum, rows[i].midichan, rows[i].midion,
                           rows[i].vol});
        const std::vector<std::array<int, 6>> want =
            recording ? std::vector<std::array<int, 6>>{{D, 5, d, 4, 1, 88}, {A, 5, a, 4, 1, 88},
                                                        {D, 5, d, 4, 0, 0}, {A, 5, a, 4, 0, 0}}
                      : std::vector<std::array<int, 6>>{};
        // The keyboard's own release (notplayedup) may write its note-offs after these.
        if (got.size() > want.size() && recording)
            got.resize(want.size());
        EXPECT_EQ(got, want) << (recording ? "recording" : "not recording");
    }
    miditextform->FormClose(nullptr);
}

TEST_F(GenLabelTest, OnlyNotes26To98SoundButEveryMarkStays)
{
    genswitch::play(true);
    LayoutForm->lpoct = 37;  // D 99, A 94
    ASSERT_EQ(LayoutForm->plonums[D][5].note + 37, 99);
    pressLabel();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 94, 97)}));
    EXPECT_TRUE(curpage.voicemrkd[1][D][5]);
    EXPECT_TRUE(curpage.voicemrkd[1][A][5]);
    LayoutForm->lpoct = 0;
    releaseLabel();
}

TEST_F(GenLabelTest, PressesThatSoundNothing)
{
    struct Case {
        const char *what;
        std::function<void()> set;
        TMouseButton b;
    };
    const std::vector<Case> cases = {
        {"Play unchecked", [] {}, mbLeft},
        {"right button", [] { genswitch::play(true); }, mbRight},
        {"middle button", [] { genswitch::play(true); }, mbMiddle},
        {"empty input", [] { genswitch::play(true); curpage.chordsets[1] = 0; }, mbLeft},
    };
    for (const Case &c : cases) {
        curpage.chordsets[1] = classes({D, A});
        genswitch::play(false);
        g->keepplay = false;
        mem->clearSent();
        c.set();
        pressLabel(c.b);
        EXPECT_TRUE(sent().empty()) << c.what;
        EXPECT_FALSE(graphplay) << c.what;
        EXPECT_FALSE(g->golabmousedown) << c.what;
        EXPECT_EQ(g->labtag, 1) << c.what;
        g->golabmousedown = true;
    }
}

TEST_F(GenLabelTest, RightPressSetsTheRunOptionMarks)
{
    curpage.genkeyord[1] = true;
    curpage.varianceord[1] = true;
    pressLabel(mbRight);
    EXPECT_TRUE(g->GenerateKeysRun->Checked());
    EXPECT_FALSE(g->ExtensionsRun->Checked());
    EXPECT_TRUE(g->Varianceof1->Checked());
    EXPECT_TRUE(g->keepplay);
}

TEST_F(GenLabelTest, NoStoredVoicingPlaysThroughTheKeyboard)
{
    genswitch::play(true);
    curpage.voicemrkd[1] = {};
    pressLabel();
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 62), on(4, 57)}));
    g->Label1MouseUp(g->Label[1], mbLeft, {}, 1, 1);
}

// ------------------------------------------------------------------ label popup

// Chord inputs as note lists, each note in three characters.
#define C_ "C  E  G  "
#define Dm "D  F  A  "
#define Em "E  G  B  "
#define F_ "F  A  C  "
#define G_ "G  B  D  "
#define Am "A  C  E  "
#define Bd "B  D  F  "
#define C7 "C  E  G  A# "
#define A7 "A  C# E  G  "
#define G7 "G  B  D  F  "
#define E7 "E  G# B  D  "
#define D_ "D  F# A  "

class GenPopupTest : public GenPlayTest {
protected:
    void SetUp() override
    {
        GenPlayTest::SetUp();
        fillNameTables();
        loaddefault();  // the chord library: the boxes parse their texts
        const char *texts[8] = {C_, Dm, Em, F_, G_, Am, Bd, C7};
        curpage.lett = true;  // the page is written in letters
        for (int i = 1; i <= 16; ++i)
            curpage.chords[i] = i <= 8 ? texts[i - 1] : "";
        Form1->setscreen();
        processEvents();
        Form1->getscreen();
    }
    std::vector<std::string> chords(int n = 9)
    {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(curpage.chords[i]);
        return v;
    }
};

TEST_F(GenPopupTest, PageEditsAndTheirUndo)
{
    using V = std::vector<std::string>;
    const V start = chords();
    ASSERT_EQ(start, (V{C_, Dm, Em, F_, G_, Am, Bd, C7, ""}));

    g->labtag = 2;
    clipboard().setAsText(A7);
    g->Insert1Click(nullptr);
    EXPECT_EQ(chords(), (V{C_, A7, Dm, Em, F_, G_, Am, Bd, C7}));
    EXPECT_EQ(g->edaction, 2);
    g->Undo1Click(nullptr);  // undoes the insert with a delete
    EXPECT_EQ(chords(), start);

    g->labtag = 3;
    g->Delete1Click(nullptr);
    EXPECT_EQ(chords(), (V{C_, Dm, F_, G_, Am, Bd, C7, "", ""}));
    EXPECT_EQ(g->lastlab, Em);
    g->Undo1Click(nullptr);  // the deleted text goes back in
    EXPECT_EQ(chords(), start);

    g->labtag = 1;
    clipboard().setAsText(G7);
    g->Paste1Click(nullptr);
    EXPECT_EQ(curpage.chords[1], G7);
    EXPECT_EQ(g->lastlab, C_);
    g->Undo1Click(nullptr);
    EXPECT_EQ(curpage.chords[1], C_);
}

// "Scale List" opens the scale list on the input's chord text.
TEST_F(GenPopupTest, ScaleListOpensOnTheInputsText)
{
    struct Case {
        int k;
        std::string text, expect;
    };
    const std::vector<Case> cases = {
        {2, "D  m", "D m" + std::string(26, ' ')},
        {9, "", std::string(29, ' ')},
    };
    for (const Case &c : cases) {
        curpage.chords[c.k] = c.text;
        KeyPickForm->CombineItems->setChecked(true);
        Form1->scalebut = true;
        KeyPickForm->Hide();
        KeyPickForm->KeyPickList->Items().Clear();
        g->labtag = int16_t(c.k);
        g->KeyList2Click(nullptr);
        EXPECT_EQ(KeyPickForm->cbkeypick->Text(), c.expect) << c.k;
        EXPECT_FALSE(KeyPickForm->CombineItems->Checked()) << c.k;
        EXPECT_FALSE(Form1->scalebut) << c.k;
        EXPECT_EQ(KeyPickForm->shownset, inscale) << c.k;
        EXPECT_TRUE(KeyPickForm->Visible()) << c.k;
        EXPECT_GT(KeyPickForm->KeyPickList->Items().Count(), 0) << "the list was built " << c.k;
    }
    // A result label's tag is no input: nothing opens.
    KeyPickForm->Hide();
    g->labtag = 21;
    g->KeyList2Click(nullptr);
    EXPECT_FALSE(KeyPickForm->Visible());
}

TEST_F(GenPopupTest, EdgesOfThePage)
{
    using V = std::vector<std::string>;
    g->labtag = 16;
    Form1->Edit[16]->setText("B  ");
    clipboard().setAsText(E7);
    g->Insert1Click(nullptr);
    EXPECT_EQ(curpage.chords[16], E7);
    EXPECT_EQ(chords(), (V{C_, Dm, Em, F_, G_, Am, Bd, C7, ""}));
    g->Delete1Click(nullptr);
    EXPECT_EQ(curpage.chords[16], E7) << "input 16 keeps its content";
    EXPECT_EQ(g->edaction, 3);
    EXPECT_EQ(g->lastlab, E7);

    // "thecontrol" makes Insert do nothing; an empty clipboard makes Paste and Undo do nothing.
    g->labtag = 1;
    clipboard().setAsText("thecontrol");
    g->Insert1Click(nullptr);
    EXPECT_EQ(curpage.chords[1], C_);
    clipboard().Clear();
    g->Paste1Click(nullptr);
    EXPECT_EQ(curpage.chords[1], C_);
    g->lastlab = "X";
    g->edaction = 1;
    g->Undo1Click(nullptr);
    EXPECT_EQ(curpage.chords[1], C_);

    // Insert at input 1 clears the new input's options.
    curpage.genkeyord[1] = true;
    inputrecs[1].genkeysix = true;
    clipboard().setAsText(D_);
    g->Insert1Click(nullptr);
    EXPECT_FALSE(curpage.genkeyord[1]);
    EXPECT_FALSE(inputrecs[1].genkeysix);
    EXPECT_TRUE(curpage.genkeyord[2]);
}

TEST_F(GenPopupTest, SwitchExchangesTwoInputs)
{
    g->LabMouseDown(g->Label[2], mbLeft, {}, 1, 1);  // switchtag 2
    EXPECT_EQ(g->switchtag, 2);
    g->labtag = 2;
    g->Copy3Click(nullptr);
    EXPECT_EQ(clipboard().AsText(), Dm);
    g->labtag = 5;
    g->SwitchClick(nullptr);
    EXPECT_EQ(curpage.chords[5], Dm);
    EXPECT_EQ(curpage.chords[2], G_);
    EXPECT_FALSE(g->switching);
}

TEST_F(GenPopupTest, RunOptionsWriteThePageAndTheParsedInputs)
{
    g->labtag = 3;
    for (TMenuItem *m : {g->ExtensionsRun, g->HighlightNotesrun, g->NoteColorsOFF, g->Varianceof1})
        ASSERT_FALSE(m->Checked()) << m->Caption();
    struct Opt {
        int which;
        std::function<bool()> page, parsed;
    };
    const std::vector<Opt> opts = {
        {2, [] { return curpage.ExtSubord[3]; }, [] { return inputrecs[3].ExtSubsix; }},
        {3, [] { return curpage.colorovrrdord[3]; }, [] { return inputrecs[3].colorovrrdsix; }},
        {4, [] { return curpage.overridenotesord[3]; }, [] { return inputrecs[3].overridenotessix; }},
        {5, [] { return curpage.varianceord[3]; }, [] { return inputrecs[3].varibool; }},
    };
    for (const Opt &o : opts) {
        g->runOptionClick(o.which);
        EXPECT_TRUE(o.page()) << o.which;
        EXPECT_TRUE(o.parsed()) << o.which;
        g->runOptionClick(o.which);
        EXPECT_FALSE(o.page()) << o.which;
        EXPECT_FALSE(o.parsed()) << o.which;
    }
    curpage.variancenumord[3] = 4;
    g->runOptionClick(5);
    EXPECT_EQ(curpage.variancenumord[3], 1);
    EXPECT_EQ(inputrecs[3].variancenum, 1);
    curpage.variancenumord[3] = 2;
    g->runOptionClick(5);
    EXPECT_EQ(curpage.variancenumord[3], 2) << "unchecking keeps the number";
}

// A label press with "Arp1" and "Arp3" on "List" starts "Arp3" with "Arp1" and then once more
// on its own: after the second start the chord it holds is its previous chord too, while
// "Arp1", started once, still remembers the chord before the press.
TEST_F(GenLabelTest, LabelPressStartsArp3AgainAfterArp1)
{
    const int d = LayoutForm->plonums[D][5].note, a = LayoutForm->plonums[A][5].note;
    noteset chord, before;
    chord.add(d);
    chord.add(a);
    before.add(40);
    genswitch::play(true);
    for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF2)}) {
        w->ArpOn->setChecked(true);
        w->curset = before;
        w->prevset = noteset{};
    }
    pressLabel();
    // The label's notes; "Arp3", stopped as it takes "Arp1"'s notes, may end notes of its own.
    const std::vector<Bytes> out = sent();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(std::vector<Bytes>(out.begin(), out.begin() + 2), (std::vector<Bytes>{on(4, d, 97), on(4, a, 97)}));
    for (size_t i = 2; i < out.size(); ++i)
        EXPECT_EQ(out[i][0] & 0xF0, 0x80) << "only note-offs after the label's notes";
    EXPECT_EQ(ArpForm->curset, chord);
    EXPECT_EQ(ArpForm->prevset, before) << "Arp1 started once";
    EXPECT_EQ(ArpF2->curset, chord);
    EXPECT_EQ(ArpF2->prevset, chord) << "Arp3 started a second time";

    // "Arp3" alone on "List": started once, it remembers the chord before.
    releaseLabel();
    ArpForm->ArpOn->setChecked(false);
    ArpF2->curset = before;
    pressLabel();
    EXPECT_EQ(ArpF2->curset, chord);
    EXPECT_EQ(ArpF2->prevset, before);
    releaseLabel();
    ArpF2->ArpOn->setChecked(false);
    ArpForm->offmidi();
    ArpF2->offmidi();
}

// "Play" unchecked, "Strum" checked and "Arp1" on "List": the press runs the keyboard's play
// routine twice, once to load the emptied window and once for the strum. With "Keep<>" bold
// the key window is not kept, so each run walks it one step (30) up.
TEST_F(GenPlayTest, StrumWithAListArpeggiatorRunsTheKeyboardTwice)
{
    struct Case {
        const char *what;
        bool play, strum, listOn;
        int runs;
    };
    const std::vector<Case> cases = {
        {"Strum and List", false, true, true, 2},
        {"Play and List", true, false, true, 1},
        {"List alone", false, false, true, 1},
        {"Strum alone", false, true, false, 1},
    };
    list({classes({D, Fs, A})});
    press(mbLeft, TShiftState(ssShift));  // "Keep<>" bold from here on
    release();
    ArpForm->Show();
    for (const Case &c : cases) {
        genswitch::play(c.play);
        genswitch::strum(c.strum);
        ArpForm->ArpOn->setChecked(c.listOn);
        midiplayer->arponn = false;
        arp1run = false;
        arp2run = arp3run = true;
        pg->lastneckpos = 180;
        pg->neckpos = int16_t(180 + pg->keydis);
        press();
        EXPECT_FALSE(pg->pkeepposition->Checked()) << c.what;
        EXPECT_EQ(pg->lastneckpos, 180 + 30 * c.runs) << c.what;
        EXPECT_EQ(midiplayer->arponn, c.listOn) << c.what;
        EXPECT_EQ(arp1run, c.listOn) << c.what;
        EXPECT_NE(arp2run, c.listOn) << c.what;
        EXPECT_NE(arp3run, c.listOn) << c.what;
        if (c.listOn) {
            EXPECT_EQ(ArpForm->Arp1str, "Row1") << c.what;
        }
        release();
        ArpForm->offmidi();
    }
    ArpForm->ArpOn->setChecked(false);
    ArpForm->Hide();
}

// ------------------------------------------------------------------ re-harmonising press

TEST_F(GenPlayTest, ReharmonisingPressCallsThePlayersRoutinesInOrder)
{
    list({classes({D, Fs, A})});
    mp->RepClick->setChecked(true);
    genswitch::quiet(midiplayer->replacegroup->Usechans, true);
    genswitch::quiet(midiplayer->replacegroup->IncludeAcc, true);
    // An Acc list of one note-on: "Include Acc" gives it the Main list's first note-on.
    OneNoteAcc acc(30, 5);
    const auto firstMainOn = OneNoteAcc::firstMainOn;
    // A Main loop of one note for the copy to read.
    midifpointer mainWas = mainst;
    mainst = newlist();
    midiftype mainOn;
    mainOn.midion = true;
    mainOn.midinum = 62;
    mainOn.midichan = 2;
    mainOn.miditime = 1;
    appendnode(mainst, mainOn);
    mp->chanset = 0x6;
    pg->mixbset = 0x30;
    mp->Timer1->setEnabled(false);
    // The undo snapshot of a paused loop remembers the loop it was taken of.
    const int32_t loopWas = mainloop;
    playpause = true;
    mainloop = 7;
    mp->loopnumbu = 0;
    press();
    EXPECT_EQ(mp->loopnumbu, 7) << "an undo snapshot was taken";
    EXPECT_EQ(acc.note().midinum, firstMainOn()) << "the Acc list took the Main voicing";
    EXPECT_EQ(acc.note().midichan, 5) << "and kept its channel";
    EXPECT_EQ(midiplayer->replacegroup->chansetbu, 0x6u);
    EXPECT_EQ(mp->chanset, 0x6u) << "restored after the replace";
    EXPECT_EQ(pg->mixbset, 0x30u);
    EXPECT_EQ(playerlinks(*midiplayer).mixsetbu, 0x30u);
    EXPECT_TRUE(mp->sncrep->Enabled());
    EXPECT_FALSE(g->docopchan);
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the clock runs again after the replace";
    release();

    // "Expand" checked: no snapshot either.
    genswitch::quiet(mp->expand, true);
    mainloop = 9;
    press();
    EXPECT_EQ(mp->loopnumbu, 7) << "no snapshot under Expand";
    release();
    genswitch::quiet(mp->expand, false);

    // A second press: no fresh snapshot is due, "Auto Undo" takes the loop back first; with
    // one note per channel the view plays instead of replacing.
    genswitch::quiet(midiplayer->replacegroup->KeepVc, true);
    kbfbon = true;
    mainloop = 8;
    pg->frststrch = false;
    acc.note().midinum = 30;
    press();
    // A fresh snapshot would have been taken of the 8-step loop and Undo would keep 8 steps.
    EXPECT_EQ(mainloop, 7) << "Auto Undo went back to the old snapshot, not to a fresh one";
    EXPECT_TRUE(pg->frststrch) << "the loop went back to its snapshot";
    EXPECT_EQ(acc.note().midinum, firstMainOn()) << "the Acc list took the Main voicing";
    kbfbon = false;
    release();

    // Under MIDI clock the clock is held through dotimer.
    Form1->Defain->setChecked(true);
    mp->dotimer = false;
    press();
    EXPECT_TRUE(mp->dotimer);
    release();
    Form1->Defain->setChecked(false);

    // Player 2 active: no re-harmonising.
    acc.note().midinum = 30;
    p2active = true;
    press();
    EXPECT_EQ(acc.note().midinum, 30);
    p2active = false;
    release();
    playpause = false;
    mainloop = loopWas;
    freelist(mainst);
    mainst = mainWas;
}

// The press moves the keyboard's Acc pattern and then its Trig pattern onto the player's chord
// classes, each on the notes its own marks allow; the Trig pattern takes the places last.
TEST_F(GenPlayTest, ReharmonisingPressReseedsTheAccAndTrigPatterns)
{
    list({classes({D, Fs, A})});
    mp->RepClick->setChecked(true);
    const int d = LayoutForm->plonums[D][3].note, a = LayoutForm->plonums[A][3].note;
    midiplayer->replacegroup->globrepset = classes({D, A});
    PianoGraph->trigtmp22.add(d);
    pg->trigtmp2 = noteset{};
    pg->trigtmp2.add(a);
    mp->mtimercnt = 1;  // odd step: the entry's own note comes first
    mp->chans2used = (1u << 1) | (1u << 2);
    genswitch::quiet(pg->acctrig, true);
    genswitch::quiet(pg->onptchan, true);
    pg->qtrigaccf = pg->trigaccf = pg->trigchange = true;
    pg->holdacc = pg->holdonptchan = false;
    noteset backup;
    backup.add(40);
    pg->qtrigacc = pg->trigacc = backup;
    press();
    noteset dn, an;
    dn.add(d);
    an.add(a);
    EXPECT_EQ(pg->chnopt[1], d);
    EXPECT_EQ(pg->chnopt[2], 30) << "one placed note for two channels";
    EXPECT_EQ(pg->qtrigacc2, dn);
    EXPECT_EQ(pg->onpt[A], a) << "the Trig pattern placed last";
    EXPECT_EQ(pg->onpt[D], 30);
    EXPECT_EQ(pg->trigacc2, an);
    release();

    // "Drag Only", or a held pattern, leaves the patterns as they are.
    struct Case {
        const char *what;
        std::function<void()> set, undo;
    };
    const std::vector<Case> cases = {
        {"Drag Only", [] { playerlinks(*midiplayer).dragonly->setChecked(true); }, [] { playerlinks(*midiplayer).dragonly->setChecked(false); }},
        {"held", [this] { pg->holdacc = pg->holdonptchan = true; }, [this] { pg->holdacc = pg->holdonptchan = false; }},
        {"no trigger change", [this] { pg->trigchange = false; }, [this] { pg->trigchange = true; }},
    };
    for (const Case &c : cases) {
        pg->qtrigacc2 = pg->trigacc2 = backup;
        pg->onpt[A] = 30;
        c.set();
        press();
        EXPECT_EQ(pg->qtrigacc2, backup) << c.what;
        EXPECT_EQ(pg->trigacc2, backup) << c.what;
        EXPECT_EQ(pg->onpt[A], 30) << c.what;
        release();
        c.undo();
    }
    // No allowed notes placed: the backups take over.
    PianoGraph->trigtmp22 = noteset{};
    PianoGraph->trigtmp22.add(2);
    pg->trigtmp2 = PianoGraph->trigtmp22;
    pg->qtrigacc2 = pg->trigacc2 = noteset{};
    press();
    EXPECT_EQ(pg->qtrigacc2, backup);
    EXPECT_EQ(pg->trigacc2, backup);
    release();
    genswitch::quiet(pg->acctrig, false);
    genswitch::quiet(pg->onptchan, false);
    pg->qtrigaccf = pg->trigaccf = pg->trigchange = false;
    mp->chans2used = 0;
    mp->mtimercnt = 0;
}

// An input label click with "On List click/drag" hands the input's chord to the player's
// channels, with "Play" checked too; Player 2 keeps it from happening.
TEST_F(GenLabelTest, InputLabelClickHandsItsChordToThePlayersChannels)
{
    mp->RepClick->setChecked(true);
    genswitch::quiet(midiplayer->replacegroup->Usechans, true);
    mp->chanset = 0x6;
    pg->mixbset = 0x30;
    g->docopchan = true;
    pg->playvconly->setChecked(true);
    chanon[3].add(64);
    g->Label1Click(g->Label[1]);
    EXPECT_TRUE(chanon[3].empty()) << "the notes still sounding ended first";
    EXPECT_EQ(midiplayer->replacegroup->chansetbu, 0x6u);
    EXPECT_EQ(playerlinks(*midiplayer).mixsetbu, 0x30u);
    EXPECT_EQ(mp->chanset, 0x6u) << "restored after the replace";
    EXPECT_EQ(pg->mixbset, 0x30u);
    EXPECT_FALSE(pg->playvconly->Checked());
    EXPECT_FALSE(g->labelrep);
    EXPECT_FALSE(g->docopchan);
    EXPECT_TRUE(mp->sncrep->Enabled());
    EXPECT_EQ(graphset, classes({D, A}));

    // A mode step leaves the list-changed flag clear; only a pending one runs, and only on
    // the replacing path.
    struct Case {
        const char *what;
        std::function<void()> set, undo;
        bool stepped;
    };
    auto pending = [this](bool on) {
        midiplayer->replacegroup->modeSpined = on;
        genswitch::quiet(mp->listspin, on);
    };
    const std::vector<Case> cases = {
        {"a pending mode step goes first", [&] { pending(true); }, [&] { pending(false); }, true},
        {"no mode step pending", [] {}, [] {}, false},
        {"one note per channel: the view plays instead", [&] { pending(true), kbfbon = true; },
         [&] { pending(false), kbfbon = false; }, false},
        {"with Play checked", [] { genswitch::play(true); }, [] { genswitch::play(false); }, false},
        {"Player 2 active", [] { p2active = true; }, [] { p2active = false; }, false},
        {"On List click/drag unchecked", [this] { mp->RepClick->setChecked(false); },
         [this] { mp->RepClick->setChecked(true); }, false},
    };
    for (const Case &c : cases) {
        pg->midnumset.clear();
        midiplayer->replacegroup->listchanged = true;
        c.set();
        g->Label1Click(g->Label[1]);
        EXPECT_EQ(!midiplayer->replacegroup->listchanged, c.stepped) << c.what;
        c.undo();
    }
    // The one-note path sounds the chord through the keyboard's own routine.
    kbfbon = true;
    pg->midnumset.clear();
    g->Label1Click(g->Label[1]);
    EXPECT_FALSE(pg->midnumset.empty());
    kbfbon = false;

    // "Auto Undo" without a fresh snapshot due takes the loop back first.
    genswitch::quiet(midiplayer->replacegroup->KeepVc, true);
    pg->frststrch = false;
    g->Label1Click(g->Label[1]);
    EXPECT_TRUE(pg->frststrch);
    mp->RepClick->setChecked(false);
}

// ------------------------------------------------------------------ picture

// Offscreen pictures of the window after a row click, in a dark and a light skin, written
// outside the repository for a look by eye.
TEST_F(GenPlayTest, ScreenshotsAfterARowClick)
{
    const QString dir = "/tmp/shots/genplay";
    QDir().mkpath(dir);
    TsSkinManager *skins = Form1->sSkinManager1;
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    inputnum = 3;
    const pcset sets[3] = {classes({D, Fs, A}), classes({D, A}), classes({E, G})};
    for (int i = 1; i <= 3; ++i) {
        inputrecs[i].sixset = sets[i - 1];
        g->engine.labelarr[i] = i == 1 ? "D" : i == 2 ? "D5" : "Em";
    }
    g->initlabels();
    list({classes({D, Fs, A}), classes({D, Fs, A, Cs}), classes({E, G, B})});
    genswitch::play(true);
    for (const char *skin : {"Fluent Night", "Air"}) {
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        g->Show();
        press();
        release();
        g->outlistClick(g->outlist);
        processEvents();
        const QImage img = grabForm(*g);
        ASSERT_FALSE(img.isNull());
        const QString name = QString("%1/generator-%2.png").arg(dir, QString(skin).replace(' ', '-'));
        EXPECT_TRUE(img.save(name)) << name.toStdString();
    }
    g->Hide();
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
}

TEST_F(GenPlayTest, WheelScalesOncePerClockStepOrMovesTheStepOffset)
{
    bool handled = false;
    const int w = g->Width();
    mp->arpseqtim = 7;
    mp->lastarpseqtim = 6;
    for (int i = 0; i < 3; ++i)
        g->FormMouseWheelUp(g, TShiftState(ssShift), 0, 0, handled);
    EXPECT_EQ(g->Width(), w * 105 / 100) << "once within one clock step";
    mp->arpseqtim = 8;
    g->FormMouseWheelDown(g, TShiftState(ssShift), 0, 0, handled);
    EXPECT_LT(g->Width(), w * 105 / 100);
    g->ScaleBy(100, 95);  // back to the start size for the tests after this one
    g->ScaleBy(100, 105);
    g->setBounds(g->Left(), g->Top(), 920, 576);
    const int32_t step = mp->arpseqtim2;
    g->FormMouseWheelDown(g, {}, 0, 0, handled);
    g->FormMouseWheelDown(g, {}, 0, 0, handled);
    g->FormMouseWheelUp(g, {}, 0, 0, handled);
    EXPECT_EQ(mp->arpseqtim2, step + 1);
}

TEST_F(GenPlayTest, TonicWithAndWithoutOpeningTheList)
{
    useflats = false;
    g->engine.romanindx = 5;
    g->dropped = false;
    g->tonic2->setItemIndex(3);
    g->tonic2Change(g->tonic2);
    EXPECT_EQ(g->engine.romanindx, 5) << "not opened: nothing changes";

    g->tonic2DropDown(g->tonic2);
    EXPECT_TRUE(g->dropped);
    g->tonic2->setItemIndex(3);
    g->tonic2Change(g->tonic2);
    EXPECT_EQ(g->engine.romanindx, 3);
    EXPECT_TRUE(romanon);
    EXPECT_EQ(g->tonic2->Text(), "A# ");
    EXPECT_EQ(Arp1Chan->tonic2->Text(), "A# ");
    EXPECT_FALSE(g->dropped);

    g->tonic2DropDown(g->tonic2);
    g->tonic2->setItemIndex(0);
    g->tonic2Change(g->tonic2);
    EXPECT_EQ(g->engine.romanindx, 0);
    EXPECT_FALSE(romanon);
    EXPECT_FALSE(Form1->RomanNumerals->Checked());
    EXPECT_TRUE(Arp1Chan->Showing());
    Arp1Chan->Hide();
    // Both boxes as their windows start (the choice wrote "OFF" into both), without the
    // handlers that would take the text as a choice.
    for (auto [box, text] : {std::pair{g->tonic2, "Off"}, std::pair{Arp1Chan->tonic2, "Off"}}) {
        const TNotifyEvent change = box->OnChange;
        box->OnChange = nullptr;
        box->setText(text);
        box->OnChange = change;
    }
}

TEST_F(GenPlayTest, InputLabelClickLocatesItsChordInTheList)
{
    list({classes({E, G}), classes({D, Fs, A}), classes({D, Fs, A})});
    inputnum = 2;
    inputrecs[1].sixset = classes({E, G});
    inputrecs[2].sixset = classes({D, Fs, A});
    inputrecs[2].normalsix = true;
    curpage.chordsets[2] = classes({D, Fs, A});
    genlist[2].inrow[2] = 1;
    genlist[2].inroot[2] = "D";
    chordlib[1].majorid = "Major ";
    g->Label[2]->setCaption("D Major");
    g->resultLabel[1]->setCaption("kept");
    g->Label1Click(g->Label[2]);
    EXPECT_EQ(clipboard().AsText(), "D Major");
    EXPECT_EQ(g->outlist->ItemIndex(), 1) << "the first row with the input's chord";
    EXPECT_EQ(g->resultLabel[2]->Caption(), "D Major ");
    EXPECT_EQ(g->labtag, 2);
    EXPECT_EQ(graphset, classes({D, Fs, A}));

    // With "Play" checked the click does nothing.
    genswitch::play(true);
    clipboard().setAsText("x");
    g->Label1Click(g->Label[1]);
    EXPECT_EQ(clipboard().AsText(), "x");

    // A result label shows the union of the selected row and its input.
    genswitch::play(false);
    g->outlist->setItemIndex(0);
    g->Label21Click(g->resultLabel[2]);
    EXPECT_EQ(graphset, classes({E, G, D, Fs, A}));
    g->outlist->setItemIndex(-1);
    graphset = 0;
    g->Label21Click(g->resultLabel[2]);
    EXPECT_EQ(graphset, 0) << "no row selected: nothing";
}

// A sideways drag over the same row steps the notes of every window that takes list chords,
// the Alt. windows too, each note to the next chord tone no earlier note of its window took.
TEST_F(GenPlayTest, SameRowDragStepsEveryListWindowWithoutDoubling)
{
    list({classes({C, E, G})});
    TArpBase *a1 = arpwindow(1), *alt1 = arpwindow(4);
    for (TArpBase *a : {a1, alt1}) {
        a->Show();
        a->listclk->setChecked(true);
        arpwin::load(a, {60, 64, 67});
    }
    press();
    auto pitches = [](TArpBase *a) {
        std::vector<int> v;
        for (int r = 0; r < a->arparcnt; ++r)
            v.push_back(a->arprec[size_t(r)].arpnotes);
        return v;
    };
    ASSERT_EQ(pitches(a1), (std::vector<int>{60, 64, 67}));
    // Two records of Arp1 on one pitch: the step moves both, the second to the next free tone.
    a1->arprec[1].arpnotes = 60;
    g->lastx = 0;
    g->lastlastindx = 0;
    g->outlistMouseMove(g->outlist, {ssLeft}, 60, 20);  // entering the drag: no arpeggiator step
    EXPECT_EQ(pitches(alt1), (std::vector<int>{60, 64, 67}));
    g->outlistMouseMove(g->outlist, {ssLeft}, 80, 20);  // 20 px right on the same row: up
    EXPECT_EQ(pitches(a1), (std::vector<int>{64, 67, 72}));
    EXPECT_EQ(pitches(alt1), (std::vector<int>{64, 67, 72})) << "the Alt. window steps too";
    EXPECT_TRUE(a1->curset.has(72) && alt1->curset.has(72));
    g->outlistMouseMove(g->outlist, {ssLeft}, 40, 20);  // 40 px left: down
    EXPECT_EQ(pitches(alt1), (std::vector<int>{60, 64, 67}));
    // A right-button drag never steps them.
    g->outlistMouseMove(g->outlist, {ssRight}, 80, 20);
    EXPECT_EQ(pitches(alt1), (std::vector<int>{60, 64, 67}));
    release(mbLeft, 80);
    for (TArpBase *a : {a1, alt1})
        arpwin::resetWindow(a);
    arp1run = arp1altrun = false;
}

// The Up/Down arrow of the Roman-numeral box moves every note of the loop to the next pitch
// the loop itself uses (with its octaves), kept in the player's porig.
TEST_F(GenPlayTest, ChordArrowMovesTheLoopToItsOwnNextPitch)
{
    midifpointer l = mp->mf12st;
    auto add = [&](int t, int note, bool on) {
        midiftype v;
        v.miditime = t;
        v.midinum = int16_t(note);
        v.midion = on;
        v.midichan = 1;
        v.vol = 90;
        v.midinote = int16_t((note - 2) % 12 + 1);
        appendnode(l, v);
    };
    add(0, 60, true);
    add(5, 64, true);
    add(8, 100, true);
    add(10, 60, false);
    add(15, 64, false);
    add(18, 100, false);
    mainst = l;
    mainloop = 96;
    storeplay = true;
    pg->setmain->setChecked(true);
    g->chordarrow(1);
    noteset want;
    for (int n : {48, 52, 60, 64, 72, 76, 88, 100, 112})
        want.add(n);
    EXPECT_EQ(mp->porig, want);
    std::vector<int> got;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        got.push_back(n->midinum);
    // 60 -> 64, 64 -> 72; 100 finds nothing up to 100 and keeps its pitch.
    EXPECT_EQ(got, (std::vector<int>{64, 72, 100, 64, 72, 100}));
    EXPECT_EQ(mainst->midinote, (64 - 2) % 12 + 1) << "the class follows the pitch";
    storeplay = false;
}

// The list popup's "Keyboard" shows the row on the keyboard and gives the arpeggiators the
// shown notes (the keyboard's note set) and the chord its name.
TEST_F(GenPlayTest, ListKeyboardItemRebuildsTheKeyboardsNoteSet)
{
    list({classes({C, E, G})});
    g->Show();
    pg->numsset.clear();
    pg->allnumsset.clear();
    g->ListKeyboardClick(nullptr);
    ASSERT_FALSE(pg->numsset.empty());
    for (int n = 0; n < 128; ++n) {
        if (pg->numsset.has(n)) {
            EXPECT_TRUE(pcHas(classes({C, E, G}), (n - 2) % 12 + 1)) << n;
        }
    }
    EXPECT_EQ(pg->allnumsset, pg->numsset);
    g->Hide();
}

// Fine moves on the same row in "Play Bend" mode bend the pitch by 2 a move, up to 63 and down
// to -64; every bend channel gets the value once per channel of the set. A move of the step
// width or more is a step, not a bend.
TEST_F(GenPlayTest, BendDragOnTheSameRowSendsTheBendToEveryBendChannel)
{
    list({classes({C, E, G})});
    const chanset32 bendchans = pg->pbendchans;
    pg->pbendchans = (1u << 1) | (1u << 2);
    pg->xtpb->setChecked(false);
    g->playbnd = true;
    g->zzz = 46;
    g->downx = g->downy = 0;
    g->lastindx = 1;
    g->lastx = 100;
    pg->lastxx = 100;
    pg->pch = 60;
    struct Move {
        int x;
        int value;  // sent, 0..127; -1: no bend
    };
    for (const Move &mv : {Move{110, 126}, Move{112, 127}, Move{114, 127}, Move{105, 125}, Move{105, -1}}) {
        mem->clearSent();
        g->outlistMouseMove(g->outlist, {ssLeft}, mv.x, 20);
        std::vector<Bytes> want;
        if (mv.value >= 0)
            for (int k = 0; k < 2; ++k)
                for (int c : {1, 2})
                    want.push_back({uint8_t(0xE0 + c - 1), 0, uint8_t(mv.value)});
        EXPECT_EQ(sent(), want) << mv.x;
    }
    EXPECT_TRUE(pg->bending);
    EXPECT_TRUE(pg->pchgreater) << "the last bend went left";
    // 46 px away: a step; the bend stays where it was.
    pg->pch = 10;
    g->outlistMouseMove(g->outlist, {ssLeft}, 151, 20);
    EXPECT_EQ(pg->pch, 10);
    EXPECT_EQ(g->lastx, 151);
    // Down to -64 and no further.
    pg->pch = -62;
    pg->lastxx = 151;
    g->outlistMouseMove(g->outlist, {ssLeft}, 141, 20);
    g->outlistMouseMove(g->outlist, {ssLeft}, 131, 20);
    EXPECT_EQ(pg->pch, -64);
    pg->pch = 0;
    pg->bending = false;
    g->playbnd = false;
    g->zzz = 16;
    pg->pbendchans = bendchans;
}

// A second step on the same row walks the loop's notes to the next chord tone in the drag's
// direction (drum channel 10 aside), each sounding one ended first; with "KB/FB" on, the step
// instead first ends every note the channels sound (the keyboard then plays the chord on). Each
// ends through the record of the part that struck it, so a later strike of it carries no second
// release.
TEST_F(GenPlayTest, SameRowStepWalksTheLoopNotesOrEndsTheChannelsNotes)
{
    list({classes({C, E, G})});
    graphset = classes({C, E, G});
    pg->loaddriv(0);
    mp->setorig();
    mp->RepClick->setChecked(true);
    for (bool kbfb : {false, true}) {
        playMain({{0, 61, 1}, {10, 61, 0}, {0, 61, 1}}, 96);
        int i = 0;
        for (midifpointer n = mainst; n && n->link; n = n->link, ++i) {
            n->midimoveud = true;
            n->midinote = int16_t((n->midinum - 2) % 12 + 1);
            if (i == 2)
                n->midichan = 10;
        }
        mp->chanset = ALLBUT10 | (1u << 10);
        kbfbon = kbfb;
        // The distribution sounds 60 and 64 on channel 2, the loop its 61 on channel 1.
        pg->distoff[2].clear();
        pg->distoff[2].add(60);
        pg->distoff[2].add(64);
        pg->chordnotes.strike(60, 80, 2);
        pg->chordnotes.strike(64, 80, 2);
        mp->mainnotes.strike(61, 90, 1);
        pg->midnumset.clear();
        g->downx = g->downy = 0;
        g->lastindx = g->lastlastindx = 1;
        g->lastx = 100;
        mem->clearSent();
        g->outlistMouseMove(g->outlist, {ssLeft}, 120, 20);
        std::vector<int> pitches;
        for (midifpointer n = mainst; n && n->link; n = n->link)
            pitches.push_back(n->midinum);
        const std::vector<Bytes> s = sent();
        if (kbfb) {
            ASSERT_GE(s.size(), 2u);
            EXPECT_EQ(s[0], off(2, 60));
            EXPECT_EQ(s[1], off(2, 64));
            EXPECT_TRUE(pg->distoff[2].empty());
            mem->clearSent();
            pg->chordnotes.strike(60, 80, 2);
            EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 60, 80)})) << "the step ended it in the chord's record";
        } else {
            EXPECT_EQ(pitches, (std::vector<int>{64, 64, 61}));
            ASSERT_GE(s.size(), 1u);
            EXPECT_EQ(s[0], off(1, 61));
            EXPECT_EQ(std::count(s.begin(), s.end(), off(1, 61)), 1) << "the note sounds once, ends once";
            EXPECT_EQ(std::count(s.begin(), s.end(), off(10, 61)), 0);
            mem->clearSent();
            mp->mainnotes.strike(61, 90, 1);
            EXPECT_EQ(sent(), (std::vector<Bytes>{on(1, 61, 90)})) << "the step ended it in the loop's record";
        }
        pg->chordnotes.endall();
        pg->distoff[2].clear();
        mp->mainnotes.endall();
    }
    kbfbon = false;
    mp->RepClick->setChecked(false);
    mp->chanset = ALLBUT10;
}

// "Replace" with the chord list in front (List/Transpose on its row 1, C E G; "<===>"): the
// loop's notes outside the chord go to its free classes E and G, one each until both are
// taken, a chord tone stays, and each note-off takes the pitch of its own note-on (its class
// label stays, as the keyboard's note-off follower leaves it); each moved note is released on
// its channel. Nothing moves while nothing plays.
TEST_F(GenPlayTest, ReplaceMapsTheLoopOntoTheRowAndEachNoteOffFollows)
{
    list({classes({C, E, G})});
    TReplaceGroup &rg = *mp->replacegroup;
    const TNotifyEvent h = mp->listspin->OnClick;
    mp->listspin->OnClick = nullptr;
    mp->listspin->setChecked(true);
    mp->listspin->OnClick = h;
    const TNotifyEvent th = rg.TransSpin->OnChange;
    rg.TransSpin->OnChange = nullptr;
    rg.TransSpin->setValue(1);
    rg.TransSpin->OnChange = th;
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    // (time, note, on): C# twice, F# and C on channel 1, each with its note-off.
    const std::vector<std::array<int, 3>> nodes = {{0, 61, 1},  {10, 61, 0}, {20, 66, 1}, {30, 66, 0},
                                                   {40, 60, 1}, {50, 60, 0}, {60, 61, 1}, {70, 61, 0}};
    for (bool playing : {false, true}) {
        playMain({{0, 61, 1}}, 96);
        freelist(ownedMain);
        ownedMain = newlist();
        for (const auto &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = int16_t(n[1]);
            v.midinote = int16_t((n[1] - 2) % 12 + 1);
            v.midion = n[2] != 0;
            v.midichan = 1;
            appendnode(ownedMain, v);
        }
        mainst = ownedMain;
        storeplay = playing;
        mp->chanset = ALLBUT10;
        mp->loopfromvar = 0;
        mp->looptovar = 96;
        if (playing)
            mp->mainnotes.strike(61, 90, 1);  // the loop sounds its first C#
        mem->clearSent();
        g->N13Cl(nullptr);
        std::vector<int> got;
        for (midifpointer n = mainst; n && n->link; n = n->link) {
            got.push_back(n->midinum);
            if (n->midion)
                EXPECT_EQ(n->midinote, (n->midinum - 2) % 12 + 1) << "class follows pitch";
        }
        if (!playing) {
            EXPECT_EQ(got, (std::vector<int>{61, 61, 66, 66, 60, 60, 61, 61}));
            EXPECT_TRUE(sent().empty());
            continue;
        }
        for (size_t i = 0; i < got.size(); i += 2) {
            EXPECT_EQ(got[i + 1], got[i]) << "note-off of node " << i;
            EXPECT_TRUE(pcHas(classes({C, E, G}), (got[i] - 2) % 12 + 1)) << got[i];
        }
        EXPECT_EQ(got[4], 60) << "the chord tone stays";
        EXPECT_NE((got[0] - 2) % 12, (got[2] - 2) % 12) << "C# and F# take different free classes";
        // The sounding C# ends once, through the loop's record; F# and the later C# sound
        // nowhere yet and get no release.
        EXPECT_EQ(sent(), (std::vector<Bytes>{off(1, 61)}));
    }
    storeplay = false;
    mp->listspin->setChecked(false);
}

// After a re-harmonising click the keyboard's note set is the sections' notes spread by
// octaves: each note from 30 to 87, also one the spread has just added, adds the notes one and
// two octaves around it.
TEST_F(GenPlayTest, ClickReleaseSpreadsTheSectionNotesThroughEveryOctaveTheSpreadReaches)
{
    const auto lporigWas = mp->lporig;
    const int16_t samspWas = mp->samsp;
    mp->lporig = {};
    mp->lporig[1].add(40);
    mp->lporig[2].add(90);
    mp->samsp = 2;
    list({classes({D, Fs, A})});
    pg->allnumsset.clear();
    mp->RepClick->setChecked(true);
    genswitch::quiet(playerlinks(*midiplayer).dragonly, true);
    press();
    release();
    mp->RepClick->setChecked(false);
    noteset want;
    for (int n : {16, 28, 40, 52, 64, 76, 88, 100, 90})
        want.add(n);
    EXPECT_EQ(pg->allnumsset, want);
    mp->lporig = lporigWas;
    mp->samsp = samspWas;
}
