// The Scale List on the running program: its builders and row texts, colours and size, its
// commands and Having Notes box, drag-play with exact MIDI bytes, and the fittings of the
// players' loops and the relation lists into the selected scale.
#include "../keyboard/KbFixture.h"
#include "editors/pianorollUnit.h"
#include "generator/GenFit.h"
#include "shared/NoteList.h"
#include "common/GenSwitches.h"

#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"
#include "controls/Dialogs.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "mainwindow/MainCommands.h"
#include "generator/ScaleFit.h"
#include "generator/Unit2.h"
#include "player/PlayerUnit.h"
#include "player/ClockHold.h"
#include "player/PlayerReplace.h"
#include "player2/ZPlayerUnit.h"

#include <QDir>
#include <QImage>

#include <set>

namespace {
Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

const pcset CMAJOR = classes({C, D, E, F, G, A, B});

std::string spaces(int n) { return std::string(size_t(n), ' '); }

// Notes of a list, in order: (time, note, on, channel).
std::vector<std::array<int, 4>> notes(midifpointer h)
{
    std::vector<std::array<int, 4>> v;
    for (midifpointer n = h; n && n->link; n = n->link)
        v.push_back({n->miditime, n->midinum, n->midion ? 1 : 0, n->midichan});
    return v;
}

int pcOf(int note) { return (note - 2) % 12 + 1; }
}  // namespace

class KeyPickTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        w = KeyPickForm;
        reset();
    }
    void TearDown() override
    {
        reset();
        w->Hide();
        KeyboardTest::TearDown();
    }
    void reset()
    {
        zmidiplayer->replace = ReplaceCtl{};
        kb1on = false;
        PianoGraph->vconlyset.clear();
        Form1->Librarys->setItemIndex(0);
        Form1->Cal->setChecked(false);
        Form1->Keyboard1->setChecked(true);
        Form1->Fretboard1->setChecked(false);
        Form1->restrictfield->setText("");
        Form1->keyfield->Items().Clear();
        Form1->contsetct = 0;
        w->cbkeypick->Items().Clear();
        w->cbkeypick->setText("");
        w->CombineItems->setChecked(false);
        w->play->setChecked(false);
        w->strforrun.clear();
        w->FormCreate();
        w->KeyPickList->Items().Clear();
        w->numscales = 0;
        w->lastindx = 0;
        w->lastx = 0;
        mp->mcrepup = mp->mcrepupdn = true;
        mp->listspin->setChecked(true);  // as the player starts
        mp->replacegroup->TransSpin->setValue(0);
        mp->chanset = ALLBUT10;
        mp->loopfromvar = 0;
        mp->looptovar = 0;
        pg->mixbset = 0;
        pg->playvconly->setChecked(false);
        selfilter = false;
        Generate->docopchan = true;
    }
    // Player 1's "List/Transpose" on, its "Transpose" spin at entry v.
    void entry(int v)
    {
        mp->listspin->setChecked(true);
        mp->replacegroup->TransSpin->setValue(v);
    }
    // The list built around the scale of C major, its row of C major selected.
    void listAroundCMajor()
    {
        w->NKeys(CMAJOR);
        w->KeyPickList->setItemIndex(0);
    }
    // A loop of one channel playing: (time, note, on) on channel `chan`.
    void loop(std::initializer_list<std::array<int, 3>> nodes, int len, int chan = 1)
    {
        playMain(nodes, len);
        for (midifpointer n = mainst; n && n->link; n = n->link) {
            n->midichan = uint8_t(chan);
            n->midinote = int16_t(pcOf(n->midinum));
        }
        mp->looptovar = len;
    }
    TKeyPickForm *w = nullptr;
};

// ------------------------------------------------------------------ builders

TEST_F(KeyPickTest, RowTextsPerBuilderAndLibrary)
{
    keypick::KeyPickEnv e;
    struct Case {
        keypick::Builder b;
        int row;
        bool lib2;
        const char *sep;
        int blanks;
    };
    const Case cases[] = {
        {keypick::Builder::NKeys, 1, false, "-", 22},      {keypick::Builder::NKeys, 79, false, "-", 19},
        {keypick::Builder::NKeys, 79, true, "-", 21},      {keypick::Builder::Neighboring, 1, false, "-", 23},
        {keypick::Builder::Neighboring, 79, false, "-", 22}, {keypick::Builder::Neighboring, 79, true, "-", 20},
        {keypick::Builder::Modify, 1, false, "- ", 24},    {keypick::Builder::Modify, 79, false, "- ", 23},
        {keypick::Builder::Modify, 79, true, "- ", 21},
    };
    for (const Case &c : cases) {
        e.library2 = c.lib2;
        const std::string t = keypick::rowText(c.b, c.row, 3, e);
        const std::string name = chordlib[c.row].majorid;
        const std::string notesText = keypick::convToString(chordlib[c.row].majorset[3], false);
        EXPECT_EQ(t, notesText + "  " + c.sep + "C  " + name + spaces(c.blanks)) << c.row << " " << c.lib2;
    }
    // Transposition 3 of the major scale is C major: its first 21 characters are its notes.
    EXPECT_EQ(keypick::rowText(keypick::Builder::NKeys, 1, 3, e).substr(0, 21), "A  B  C  D  E  F  G  ");
    useflats = true;
    EXPECT_EQ(keypick::rowText(keypick::Builder::NKeys, 1, 2, e).substr(0, 30), "Bb C  Db Eb F  Gb Ab   -Db Maj");
    letmode = false;
    EXPECT_EQ(keypick::convToString(classes({D, E, Fs}), false).size(), 9u) << "3 characters a degree";
}

TEST_F(KeyPickTest, NKeysOfCMajorListsItselfAndItsOneNoteNeighbours)
{
    w->NKeys(CMAJOR);
    ASSERT_GT(w->numscales, 1);
    EXPECT_EQ(w->Caption(), "Scales");
    EXPECT_EQ(w->shownset, CMAJOR);
    int firstRows = 0;
    for (int n = 1; n <= w->numscales; ++n) {
        const keypick::Entry e = w->keysar[n];
        const pcset S = w->rowScale(n);
        const int outside = std::popcount(unsigned(S & ~CMAJOR & ALLCLASSES));
        if (e.row <= 5) {
            ++firstRows;
            EXPECT_EQ(S, CMAJOR) << "rows 1-5 list only C major itself";
        } else {
            EXPECT_TRUE(outside <= 1 || (CMAJOR & ~S & ALLCLASSES) == 0) << int(e.row) << "/" << int(e.trans);
        }
    }
    EXPECT_EQ(firstRows, 1);
    EXPECT_EQ(w->keysar[1].row, 1);
    EXPECT_EQ(w->keysar[1].trans, 3);
    // Every scale transposition with exactly one note outside C major is there.
    int expected = 1;
    for (int r = 79; r <= 122 && r <= libnum; ++r)
        for (int k = 1; k <= 12; ++k) {
            const pcset S = chordlib[r].majorset[k];
            if (std::popcount(unsigned(S & ~CMAJOR & ALLCLASSES)) == 1 || (S & ~CMAJOR & ALLCLASSES) == 0 ||
                (CMAJOR & ~S & ALLCLASSES) == 0)
                ++expected;
        }
    EXPECT_EQ(w->numscales, expected);
    // Colours: C major's own notes plain on its row.
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(w->extcolorar[1][c], Form1->drkskn ? clWhite : clBlack) << c;
}

TEST_F(KeyPickTest, HavingNotesAndCombineFilterTheList)
{
    // With "F#" required, C major and its neighbours without F# drop out. Note names are
    // written as the name tables write them, padded to three characters.
    w->cbkeypick->setText("F# ");
    w->NKeys(CMAJOR);
    for (int n = 1; n <= w->numscales; ++n) {
        const pcset S = w->rowScale(n);
        EXPECT_TRUE(pcHas(S, Fs)) << n;
    }
    // Combine Added: the union of the items must relate to each scale.
    w->cbkeypick->Items().Clear();
    w->cbkeypick->Items().Add("C  ");
    w->cbkeypick->Items().Add("C# ");
    w->CombineItems->setChecked(true);
    EXPECT_EQ(w->s, classes({C, Cs}));
    w->NKeys(ALLCLASSES);
    ASSERT_GT(w->numscales, 0);
    for (int n = 1; n <= w->numscales; ++n)
        EXPECT_TRUE(pcHas(w->rowScale(n), C) && pcHas(w->rowScale(n), Cs)) << n;
    // An empty item list gives the empty set.
    w->cbkeypick->Items().Clear();
    w->CombineItemsClick(nullptr);
    EXPECT_EQ(w->s, 0);
}

TEST_F(KeyPickTest, ScalesButtonWithoutContainNotesListsEveryTransposition)
{
    Form1->KeyClick(nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->numscales, 12 * (5 + std::min<int>(libnum, 122) - 78));
    EXPECT_EQ(w->KeyPickList->ItemIndex(), 0);
    EXPECT_EQ(w->KeyPickList->Height(), 462);
    EXPECT_EQ(w->Height(), 590);
    // A set of eight or more classes lists the scales inside it.
    const pcset big = classes({C, D, E, F, G, A, B, Fs});
    w->modifykeypick(big);
    ASSERT_GT(w->numscales, 0);
    for (int n = 1; n <= w->numscales; ++n)
        EXPECT_EQ(w->rowScale(n) & ~big & ALLCLASSES, 0) << n;
    // With contain notes the box takes them and NKeys runs on the main window's set.
    Form1->restrictfield->setText("C E G");
    Form1->s = classes({C, E, G});
    w->FillKeyPickList();
    EXPECT_EQ(w->cbkeypick->Text(), "C E G");
    EXPECT_FALSE(Form1->scalebut);
}

TEST_F(KeyPickTest, SizeRuleAndColours)
{
    struct Case {
        int rows, list, window;
    };
    for (const Case c : {Case{18, 462, 590}, Case{3, 81, 221}, Case{17, 459, 599}, Case{0, 0, 140}}) {
        const keypick::Size z = keypick::sizeFor(c.rows);
        EXPECT_EQ(z.list, c.list) << c.rows;
        EXPECT_EQ(z.window, c.window) << c.rows;
    }
    keypick::KeyPickEnv e;
    Array1<TColor, keypick::CELLS> cells{};
    const pcset S = classes({A, C, E});
    keypick::rowColours(S, classes({A, C}), e, cells);
    EXPECT_EQ(cells[1], clBlack);  // A
    EXPECT_EQ(cells[2], clBlack);  // C
    EXPECT_EQ(cells[3], clRed);    // E, not shown
    e.dark = true;
    e.override = true;
    e.overrideSet = classes({C});
    keypick::rowColours(S, classes({A}), e, cells);
    EXPECT_EQ(cells[1], clWhite);
    EXPECT_EQ(cells[2], clBlue);
    EXPECT_EQ(cells[3], clAqua);
}

// ------------------------------------------------------------------ commands

TEST_F(KeyPickTest, NeighboringScalesCopyAndGraphicsHistory)
{
    listAroundCMajor();
    const std::string row1 = w->KeyPickList->Items().Strings(0);
    w->ShowNeighboringKeys1Click(nullptr);
    EXPECT_EQ(w->Caption(), "Neighboring for  " + row1);
    EXPECT_EQ(w->shoset, CMAJOR);
    EXPECT_TRUE(w->cbkeypick->Text().empty());
    EXPECT_GT(w->numscales, 1);
    for (int n = 1; n <= w->numscales; ++n) {
        const pcset S = w->rowScale(n);
        EXPECT_TRUE(std::popcount(unsigned(S & ~CMAJOR & ALLCLASSES)) <= 1 || (CMAJOR & ~S & ALLCLASSES) == 0);
    }
    // Called by the generator's own item, the list colours its rows against the set it shows.
    w->shownset = 0;
    w->NeighboringKeys(CMAJOR);
    EXPECT_EQ(w->shownset, CMAJOR);
    // Copy puts the row text on the clipboard and shows the scale, which ends the keyboard
    // view's "Use Replace".
    listAroundCMajor();
    pg->UseReplace->setChecked(true);
    w->Copy1Click(nullptr);
    EXPECT_EQ(clipboard().AsText(), row1);
    EXPECT_EQ(graphset, CMAJOR);
    EXPECT_FALSE(pg->UseReplace->Checked());
    // The 21st store into a view's history overwrites slot 1.
    pg->hisi = 1;
    for (int i = 0; i < 20; ++i)
        w->KeyboardstoreClick(nullptr);
    EXPECT_EQ(pg->hisi, 1);
    EXPECT_EQ(pg->hislist[1], CMAJOR);
    GuitarGraph->hisi = 20;
    w->Both1Click(nullptr);
    EXPECT_EQ(GuitarGraph->hisi, 1);
    EXPECT_EQ(pg->hisi, 2);
    // No row selected: nothing.
    w->KeyPickList->setItemIndex(-1);
    graphset = 0;
    clipboard().Clear();
    w->Copy1Click(nullptr);
    w->KeyboardstoreClick(nullptr);
    EXPECT_EQ(graphset, 0);
    EXPECT_EQ(pg->hisi, 2);
    EXPECT_TRUE(clipboard().AsText().empty());
}

TEST_F(KeyPickTest, HavingNotesBoxOperations)
{
    w->cbkeypick->setText("C E");
    w->cbkeypickChange(nullptr);
    EXPECT_EQ(w->cbkeypick->Items().Count(), 1) << "a pick appends a copy";
    w->cbkeypickKeyDown(nullptr);
    w->cbkeypickChange(nullptr);
    EXPECT_EQ(w->cbkeypick->Items().Count(), 1) << "typing does not";
    w->cbkeypickKeyUp(nullptr);
    EXPECT_FALSE(w->keydowned);
    w->AddItemClick(nullptr);
    w->cbkeypick->setText("G");
    w->AddItemClick(nullptr);
    // Items: "C E", "C E", "G". Delete removes only the first "C E".
    w->cbkeypick->setText("C E");
    w->DeleteItemClick(nullptr);
    ASSERT_EQ(w->cbkeypick->Items().Count(), 2);
    EXPECT_EQ(w->cbkeypick->Items().Strings(0), "C E");
    EXPECT_EQ(w->cbkeypick->Items().Strings(1), "G");
    EXPECT_TRUE(w->cbkeypick->Text().empty());
}

TEST_F(KeyPickTest, AddToInputListKeepsTwentyInHistory)
{
    listAroundCMajor();
    const std::string row1 = w->KeyPickList->Items().Strings(0);
    for (int i = 0; i < 21; ++i)
        w->AddtoDropdownlistClick(nullptr);
    EXPECT_EQ(Form1->keyfield->Items().Count(), 21);
    EXPECT_EQ(Form1->keyfield->DropDownCount(), 21);
    EXPECT_EQ(Form1->contsetct, 20);
    EXPECT_EQ(Form1->contsetar[20], CMAJOR);
    EXPECT_EQ(inscale, CMAJOR);
    EXPECT_EQ(w->strforrun, row1);
    EXPECT_EQ(Generate->KeyfieldLab->Caption(), row1);
    // "Clear Input Scale"
    w->clearinputkeyClick(nullptr);
    EXPECT_EQ(inscale, ALLCLASSES);
    EXPECT_TRUE(Form1->txtclrd);
    EXPECT_TRUE(Generate->KeyfieldLab->Caption().empty());
}

TEST_F(KeyPickTest, YesStopsScaleGenerationOfEveryInput)
{
    Form1->Catagorize->setChecked(true);
    for (int k = 1; k <= 16; ++k)
        curpage.genkeyord[k] = inputrecs[k].genkeysix = true;
    w->CatafromkeywinClick(nullptr);
    EXPECT_FALSE(Form1->Catagorize->Checked());
    for (int k = 1; k <= 16; ++k)
        EXPECT_FALSE(curpage.genkeyord[k] || inputrecs[k].genkeysix) << k;
}

TEST_F(KeyPickTest, CloseEmptiesTheListAndGivesThePlayersSelectorTheChordList)
{
    listAroundCMajor();
    const int n = w->numscales;
    mp->listspin->setChecked(true);
    ASSERT_EQ(mp->replacegroup->TransSpin->MaxValue(), 550);
    genlistnum = 7;
    w->FormClose(nullptr);
    EXPECT_EQ(w->KeyPickList->Items().Count(), 0);
    EXPECT_EQ(w->numscales, n) << "keysar and numscales stay";
    EXPECT_EQ(mp->replacegroup->TransSpin->MaxValue(), 8) << "Player 1's Transpose spin";
    EXPECT_TRUE(mp->chglb);
    genlistnum = 0;
}

// ------------------------------------------------------------------ drag-play

TEST_F(KeyPickTest, DragAcrossRowsSoundsEachScaleAndTheReleaseEndsIt)
{
    listAroundCMajor();
    w->play->setChecked(true);
    w->KeyPickList->setItemIndex(0);
    w->KeyPickListMouseDown(w->KeyPickList, mbLeft, {ssLeft}, 100, 10);
    pg->midnumset.clear();
    mem->clearSent();
    // Inside the press box: nothing.
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 110, 15);
    EXPECT_TRUE(sent().empty());
    // With a modifier: nothing.
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft, ssShift}, 150, 15);
    EXPECT_TRUE(sent().empty());
    // Onto the second row: its scale sounds on the generator's channel.
    w->KeyPickList->setItemIndex(1);
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 111, 30);
    const std::vector<Bytes> sounded = sent();
    ASSERT_FALSE(sounded.empty());
    const uint8_t chan = uint8_t(Generate->outputchan - 1);
    for (const Bytes &b : sounded)
        EXPECT_EQ(b[0], 0x90 | chan);
    EXPECT_TRUE(w->klistplayed);
    EXPECT_TRUE(pg->pkeepposition->Checked()) << "a new row keeps the voicing position";
    EXPECT_EQ(graphset, w->rowScale(2));
    // 15 px on the same row does nothing; 16 px steps and re-voices, releasing first.
    mem->clearSent();
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 126, 30);
    EXPECT_TRUE(sent().empty());
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 127, 30);
    const std::vector<Bytes> step = sent();
    ASSERT_GE(step.size(), sounded.size());
    std::set<int> ended, started;
    for (size_t i = 0; i < sounded.size(); ++i) {
        EXPECT_EQ(step[i][0], 0x80 | chan) << "the sounding notes end first";
        ended.insert(step[i][1]);
        started.insert(sounded[i][1]);
    }
    EXPECT_EQ(ended, started);
    EXPECT_FALSE(pg->pkeepposition->Checked());
    EXPECT_EQ(pg->pdir, 1);
    // The release resets the output.
    w->KeyPickListMouseUp(w->KeyPickList, mbLeft, {}, 127, 30);
    EXPECT_FALSE(w->klistplayed);
}

TEST_F(KeyPickTest, RightReleaseWithoutMovementOpensTheMenu)
{
    listAroundCMajor();
    int opened = 0;
    w->KeyPickPopup->OnPopup = [&](TObject *) { ++opened; };
    w->KeyPickListMouseDown(w->KeyPickList, mbRight, {ssRight}, 50, 10);
    w->KeyPickListMouseUp(w->KeyPickList, mbRight, {}, 50, 10);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w->KeyPickPopup->PopupPoint().x, w->Left() + 400);
    EXPECT_EQ(w->KeyPickPopup->PopupPoint().y, w->Top() + 160);
    w->KeyPickListMouseDown(w->KeyPickList, mbRight, {ssRight}, 50, 10);
    w->KeyPickListMouseUp(w->KeyPickList, mbRight, {}, 52, 10);
    EXPECT_EQ(opened, 1);
    w->KeyPickPopup->OnPopup = nullptr;
}

TEST_F(KeyPickTest, SameRowDragWalksTheStoredNotesWithTheClockHeld)
{
    listAroundCMajor();
    // The C major scale's notes: a D# (51) walks up to E (52), a note already on the scale
    // moves on to the next scale note.
    loop({{0, 51, 1}, {10, 51, 0}, {20, 60, 1}, {30, 60, 0}}, 96);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midimoveud = true;
    mp->RepClick->setChecked(true);
    mp->Timer1->setEnabled(true);
    w->lastindx = 1;
    w->lastx = 100;
    w->KeyPickList->setItemIndex(0);
    graphset = CMAJOR;
    pianoroll->orig = genfit::chordTones(CMAJOR);  // as choosing the row built it
    w->KeyPickListMouseDown(w->KeyPickList, mbLeft, {ssLeft}, 100, 10);
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 120, 10);
    EXPECT_EQ(notes(mainst), (std::vector<std::array<int, 4>>{{0, 52, 1, 1}, {10, 52, 0, 1}, {20, 62, 1, 1}, {30, 62, 0, 1}}));
    EXPECT_TRUE(mp->Timer1->Enabled()) << "the clock runs again after the walk";
    EXPECT_EQ(ClockHold::depth(), 0);
    // A note that leaves 20..120 without meeting the scale keeps its pitch.
    loop({{0, 120, 1}, {10, 120, 0}}, 96);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midimoveud = true;
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 140, 10);
    EXPECT_EQ(notes(mainst)[0][1], 120);
}

TEST_F(KeyPickTest, DragOntoARowThenAlongItWalksByThatRowsKeys)
{
    // The seam a musician crosses: moving onto a row lights its keys and builds the chord-tone
    // set from them; dragging along the row then walks the stored notes by that set.
    listAroundCMajor();
    loop({{0, 51, 1}, {10, 51, 0}}, 96);
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->midimoveud = true;
    mp->RepClick->setChecked(true);
    pianoroll->orig.clear();
    w->lastindx = 2;  // last on another row
    w->lastx = 100;
    w->KeyPickList->setItemIndex(0);
    w->KeyPickListMouseDown(w->KeyPickList, mbLeft, {ssLeft}, 100, 10);
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 120, 10);
    EXPECT_FALSE(pianoroll->orig.empty()) << "the new row's keys give the chord-tone set";
    EXPECT_EQ(notes(mainst)[0][1], 51) << "moving onto a row changes no stored note";
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 140, 10);
    EXPECT_TRUE(pianoroll->orig.has(notes(mainst)[0][1])) << notes(mainst)[0][1];
    EXPECT_GT(notes(mainst)[0][1], 51);
}

TEST_F(KeyPickTest, StoreKeysOfTheList)
{
    // The keys click Player 1's own store buttons, found by caption (the second row reads
    // 21..36); each click is caught on the button itself.
    std::vector<std::string> clicked;
    std::vector<std::pair<TButton *, TNotifyEvent>> saved;
    for (int n = 1; n <= 33; ++n)
        if (TButton *b = n <= 16 ? midiplayer->storebuts[n] : n >= 18 ? midiplayer->bankstorebuts[n] : nullptr) {
            saved.emplace_back(b, b->OnClick);
            b->OnClick = [&clicked, b](TObject *) { clicked.push_back("store " + b->Caption()); };
        }
    struct Case {
        char key;
        std::vector<std::string> clicks;
    };
    midifpointer savedmain = mainst, one = newnode();
    one->midion = true;
    one->link = newnode();
    mainst = one;
    pianoroll->RadioGroup1->setItemIndex(0);
    for (const Case &c : {Case{'1', {"store 1"}}, Case{'0', {"store 10"}}, Case{'w', {"store 12"}},
                          Case{'u', {"store 21"}}, Case{'g', {"store 29"}}, Case{'c', {"store 36"}},
                          Case{'W', {}}, Case{'h', {}}, Case{'i', {}}}) {
        w->shownset = 0;
        one->proll = false;
        clicked.clear();
        midiplayer->LinearStore->setChecked(false);
        char k = c.key;
        w->KeyPickListKeyPress(w->KeyPickList, k);
        EXPECT_EQ(clicked, c.clicks) << c.key;
        EXPECT_EQ(w->shownset, 0) << "no scale list: " << c.key;
        EXPECT_TRUE(midiplayer->LinearStore->Checked()) << c.key;
        // "i" inverts the Grid's selection of the Main list.
        EXPECT_EQ(one->proll, c.key == 'i') << c.key;
    }
    mainst = savedmain;
    freelist(one);
    for (auto &[b, h] : saved)
        b->OnClick = h;
    // Escape, space and End stop storing in real time: Player 1's Stop SRT takes the "Midi In"
    // box out of bold; another key leaves it.
    for (uint16_t k : {uint16_t(27), uint16_t(32), uint16_t(35), uint16_t(65)}) {
        midiplayer->storemidiin->Font().setStyle(TFontStyles{fsBold});
        w->KeyPickListKeyUp(w->KeyPickList, k, {});
        EXPECT_EQ(midiplayer->storemidiin->Font().Style().has(fsBold), k == 65) << k;
    }
    midiplayer->storemidiin->Font().setStyle(TFontStyles{});
    midiplayer->LinearStore->setChecked(false);
}

// ------------------------------------------------------------------ fitting the loop (8.113, 8.114)

TEST_F(KeyPickTest, ReplaceFitsTheLoopIntoTheChosenScaleEntry)
{
    listAroundCMajor();
    // Two channel-1 notes outside C major: C# (61) and F# (66); C major's free classes are all
    // but the used C (60).
    loop({{0, 61, 1}, {5, 66, 1}, {8, 60, 1}, {10, 61, 0}, {15, 66, 0}, {18, 60, 0}}, 96);
    entry(1);
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    const int16_t m = w->m;
    w->N13Cl(nullptr);
    EXPECT_EQ(w->m, -m);
    const auto v = notes(mainst);
    for (const auto &n : v)
        EXPECT_TRUE(pcHas(CMAJOR, pcOf(n[1]))) << n[0] << " " << n[1];
    EXPECT_NE(pcOf(v[0][1]), pcOf(v[1][1])) << "two notes take different free classes";
    EXPECT_EQ(v[2][1], 60) << "a scale note stays";
    EXPECT_EQ(v[3][1], v[0][1]) << "the note-off follows its note-on";
    EXPECT_EQ(v[4][1], v[1][1]);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "C  Major") << "Player 1's \"Transpose\" label";
    // Repeating reverses the first direction: the C# goes the other way.
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    w->N13Cl(nullptr);
    const int first = notes(mainst)[0][1];
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    w->N13Cl(nullptr);
    const int second = notes(mainst)[0][1];
    EXPECT_EQ(std::set<int>({first, second}), std::set<int>({60, 62}));
}

// The fitting reads Player 1's own replace group: "Lp Up/Down" with an arrow shifts the notes
// section by section (plus the mode spin) instead of fitting them; a pending mode step's
// section set is the target.
TEST_F(KeyPickTest, ReplaceReadsPlayerOnesReplaceGroup)
{
    listAroundCMajor();
    TReplaceGroup &g = *mp->replacegroup;
    entry(1);
    mp->mcrepup = true;  // "===>"
    mp->mcrepupdn = false;
    mp->numinloop = 24;
    // Section 0 (time 5) stays, section 1 (time 30) moves up 1 + 2: B to D. (Notes of the
    // scale, so the keyboard's chord replacement after the shift leaves them.)
    loop({{5, 60, 1}, {30, 59, 1}, {40, 60, 0}, {50, 59, 0}}, 96);
    g.downrepl->setChecked(true);
    g.modeSpin->setValue(2);
    w->N13Cl(nullptr);
    auto v = notes(mainst);
    EXPECT_EQ(v[0][1], 60);
    EXPECT_EQ(v[1][1], 62);
    EXPECT_EQ(v[3][1], 62) << "its note-off follows";
    g.downrepl->setChecked(false);
    g.modeSpin->setValue(0);
    // A mode step left its section set: with section 1 chosen, D# is the only target class, so
    // every C# goes up to it.
    loop({{5, 61, 1}, {10, 61, 0}}, 96);
    g.modeused = true;
    g.lpsets[1] = classes({Ds});
    mp->atloopSpin->setValue(1);
    mp->loopfromvar = 0;
    mp->looptovar = 96;
    w->N13Cl(nullptr);
    v = notes(mainst);
    EXPECT_EQ(pcOf(v[0][1]), Ds) << v[0][1];
    EXPECT_EQ(v[1][1], v[0][1]);
    g.modeused = false;
    g.lpsets[1] = 0;
    mp->atloopSpin->setValue(0);
}

// Player 1's own "Replace" with the Scale List showing: its "Transpose" spin names the entry and
// takes the list's size as its range.
TEST_F(KeyPickTest, PlayerOnesReplaceFitsTheLoopThroughTheScaleList)
{
    listAroundCMajor();
    w->Show();
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    entry(1);
    mp->replacegroup->replace(nullptr);
    auto v = notes(mainst);
    EXPECT_TRUE(v[0][1] == 60 || v[0][1] == 62) << v[0][1];
    EXPECT_EQ(v[1][1], v[0][1]);
    EXPECT_EQ(mp->replacegroup->TransSpin->MaxValue(), w->numscales);
    EXPECT_EQ(mp->replacegroup->Label22->Caption(), "C  Major");
    // Unchecking "List/Transpose" leaves the Scale List without an entry: nothing moves.
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    mp->listspin->setChecked(false);
    mp->replacegroup->replace(nullptr);
    EXPECT_EQ(notes(mainst)[0][1], 61);
    w->Hide();
}

// Under the keyboard's "Vc Only" only the notes of its set take part, and a moved note joins
// the set, so the filter still passes it.
TEST_F(KeyPickTest, ReplaceUnderVcOnlyMarksTheMovedNotes)
{
    listAroundCMajor();
    loop({{0, 61, 1}, {5, 66, 1}, {10, 61, 0}, {15, 66, 0}}, 96);
    entry(1);
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    pg->playvconly->setChecked(true);
    PianoGraph->vconlyset.clear();
    PianoGraph->vconlyset.add(61);
    w->N13Cl(nullptr);
    const auto v = notes(mainst);
    EXPECT_TRUE(v[0][1] == 60 || v[0][1] == 62) << v[0][1];
    EXPECT_EQ(v[2][1], v[0][1]) << "its note-off follows";
    EXPECT_EQ(v[1][1], 66) << "outside the set: not looked at";
    EXPECT_TRUE(PianoGraph->vconlyset.has(v[0][1]));
    EXPECT_FALSE(PianoGraph->vconlyset.has(66));
}

TEST_F(KeyPickTest, ReplaceRefusals)
{
    listAroundCMajor();
    entry(1);
    mp->mcrepup = false;
    struct Case {
        const char *what;
        std::function<void()> set;
    };
    const std::vector<Case> cases = {
        {"Player 2 active", [] { p2active = true; }},
        {"nothing playing", [] { storeplay = false; }},
        {"entry beyond the list", [this] { entry(600); }},
        {"List/Transpose unchecked", [this] { mp->listspin->setChecked(false); }},
    };
    for (const Case &c : cases) {
        loop({{0, 61, 1}, {10, 61, 0}}, 96);
        entry(1);
        c.set();
        w->N13Cl(nullptr);
        EXPECT_EQ(notes(mainst)[0][1], 61) << c.what;
        p2active = false;
    }
}

TEST_F(KeyPickTest, ReplaceChanSelectedReleasesAndRecordsMovedNoteOffs)
{
    listAroundCMajor();
    loop({{0, 61, 1}, {10, 61, 0}}, 96, 2);
    mp->mcrepup = true;  // "===>"
    mp->mcrepupdn = false;
    miditextform->Pauserecord->setEnabled(true);
    miditextform->Pauserecord->setCaption("Pause");
    chanon[2].add(61);
    mem->clearSent();
    w->StoreToChan1Click(nullptr);
    EXPECT_EQ(w->mmmset, CMAJOR);
    const auto v = notes(mainst);
    EXPECT_TRUE(pcHas(CMAJOR, pcOf(v[0][1])));
    EXPECT_EQ(v[1][1], v[0][1]);
    // finishoffs released the sounding C# first.
    const std::vector<Bytes> s = sent();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0], off(2, 61));
    EXPECT_TRUE(chanon[2].empty());
    miditextform->FormClose(nullptr);
    // With Player 1 idle and no Repeat Count, nothing changes.
    loop({{0, 61, 1}, {10, 61, 0}}, 96, 2);
    storeplay = false;
    w->StoreToChan1Click(nullptr);
    EXPECT_EQ(notes(mainst)[0][1], 61);
    // No row: nothing.
    storeplay = true;
    w->KeyPickList->setItemIndex(-1);
    w->StoreToChan1Click(nullptr);
    EXPECT_EQ(notes(mainst)[0][1], 61);
}

// With Player 2 active the command fits Player 2's channels in its own window: no note of
// another channel is silenced first, its left-out channel stays, and it needs a playing loop.
TEST_F(KeyPickTest, ReplaceChanSelectedForPlayerTwo)
{
    listAroundCMajor();
    Tzmidiplayer *z = zmidiplayer;
    const chanset32 chans = z->chanset;
    const uint16_t from = z->loopfromvar, to = z->looptovar;
    const int16_t mtspv = z->mtspv;
    loop({{0, 61, 1}, {10, 61, 0}}, 96, 2);
    midiftype extra[2];
    for (int k = 0; k < 2; ++k) {
        extra[k].miditime = k * 10;
        extra[k].midinum = 61;
        extra[k].midinote = Cs;
        extra[k].midion = k == 0;
        extra[k].midichan = 3;
        appendnode(ownedMain, extra[k]);
    }
    p2active = true;
    z->chanset = (1u << 2) | (1u << 3);
    z->mtspv = 3;
    z->loopfromvar = 0;
    z->looptovar = 96;
    z->replace.mcrepup = true;  // "===>"
    z->replace.mcrepupdn = false;
    chanon[5].add(70);  // a note sounding on a channel of neither
    mem->clearSent();
    w->StoreToChan1Click(nullptr);
    const auto v = notes(mainst);
    EXPECT_TRUE(pcHas(CMAJOR, pcOf(v[0][1]))) << v[0][1];
    EXPECT_EQ(v[1][1], v[0][1]) << "its note-off follows";
    EXPECT_EQ(v[2][1], 61) << "the channel Player 2 leaves out";
    EXPECT_EQ(v[3][1], 61);
    EXPECT_TRUE(chanon[5].has(70)) << "no sounding note silenced first";
    for (const Bytes &b : sent())
        EXPECT_NE(b, off(5, 70));
    // Player 2 needs a playing loop (the Repeat Count does not do).
    loop({{0, 61, 1}, {10, 61, 0}}, 96, 2);
    storeplay = false;
    mp->repeatbool = true;
    w->StoreToChan1Click(nullptr);
    EXPECT_EQ(notes(mainst)[0][1], 61);
    mp->repeatbool = false;
    chanon[5].clear();
    p2active = false;
    z->chanset = chans;
    z->loopfromvar = from;
    z->looptovar = to;
    z->mtspv = mtspv;
}

// ------------------------------------------------------------------ relation lists (8.112)

TEST_F(KeyPickTest, ModifyNHListFitsTheRowsIntoTheScale)
{
    listAroundCMajor();
    TRelForm *v = Varianceform;
    // Not a negative-harmony list: nothing.
    v->rl.caption = "Variance";
    v->push();
    nhlist2[1].rowset = classes({Cs, F, Gs});
    nhlist2[1].rownum = 3;
    v->rl.extsubnums = 1;
    w->ModNHList2Click(nullptr);
    EXPECT_EQ(nhlist2[1].rowset, classes({Cs, F, Gs}));
    // A Db major chord fits into C major, a C major chord stays.
    v->rl.caption = "Negative Harmony";
    v->push();
    nhlist2[2].rowset = classes({C, E, G});
    nhlist2[2].rownum = 3;
    v->rl.extsubnums = 2;
    w->ModNHList2Click(nullptr);
    EXPECT_EQ(nhlist2[1].rowset & ~CMAJOR & ALLCLASSES, 0);
    EXPECT_EQ(nhlist2[2].rowset, classes({C, E, G}));
    ASSERT_EQ(v->rl.items.size(), 2u);
    EXPECT_EQ(v->rl.extsubnums, 2);
    EXPECT_NE(v->rl.items[1].find(" - C  M "), std::string::npos) << v->rl.items[1];
    EXPECT_EQ(v->rl.items[1].substr(v->rl.items[1].size() - 28), spaces(28));
}

// ------------------------------------------------------------------ handing the selected scale on

TEST_F(KeyPickTest, RowClickShowsTheScaleOnlyUnderReplaceOnClickOrMvVc)
{
    listAroundCMajor();
    w->KeyPickList->setItemIndex(1);
    const pcset second = w->rowScale(2);
    // Neither box: nothing.
    graphset = 0;
    w->KeyPickListClick(nullptr);
    EXPECT_EQ(graphset, 0);
    struct Case {
        bool repclick, mvvc, fret;
    };
    for (const Case &c : {Case{true, false, false}, Case{false, true, false}, Case{true, false, true}}) {
        graphset = 0;
        GuitarGraph->gmr2set = 0;
        mp->RepClick->setChecked(c.repclick);
        pg->mvonpnt->setChecked(c.mvvc);
        Form1->Fretboard1->setChecked(c.fret);
        w->KeyPickListClick(nullptr);
        EXPECT_EQ(graphset, second);
        // "Keyboard Voicings Played" gives the fretboard the set too and redraws the keyboard;
        // "Fretboard Voicings Played" (its radio partner) redraws the fretboard only.
        EXPECT_EQ(GuitarGraph->gmr2set, c.fret ? 0 : second);
        if (!c.fret)
            EXPECT_EQ(pg->pmr2set, second);
    }
    Form1->Keyboard1->setChecked(true);
    mp->RepClick->setChecked(false);
    pg->mvonpnt->setChecked(false);
    // A right click selects the row under the pointer and shows nothing yet but graphset.
    w->Show();
    const TRect r3 = w->KeyPickList->ItemRect(2);
    w->KeyPickListContextPopup(r3.Left + 4, r3.Top + 2);
    EXPECT_EQ(w->KeyPickList->ItemIndex(), 2);
    EXPECT_EQ(graphset, w->rowScale(3));
}

TEST_F(KeyPickTest, FretboardItemShowsTheScaleSpelledByItself)
{
    // F major (one flat) is a row of the neighbours of C major.
    w->NeighboringKeys(CMAJOR);
    int fmajor = 0;
    for (int n = 1; n <= w->numscales && !fmajor; ++n)
        if (w->rowScale(n) == classes({F, G, A, As, C, D, E}))
            fmajor = n;
    ASSERT_NE(fmajor, 0);
    w->KeyPickList->setItemIndex(fmajor - 1);
    Form1->Cal->setChecked(true);
    useflats = false;
    w->Fretboard1Click(nullptr);
    EXPECT_TRUE(useflats) << "Calculated spells F major with flats";
    EXPECT_EQ(GuitarGraph->gmr2set, classes({F, G, A, As, C, D, E}));
    EXPECT_TRUE(GuitarGraph->Showing());
    GuitarGraph->Hide();
    useflats = false;
}

TEST_F(KeyPickTest, ArpItemsLoadTheirWindowAndRestartTheirPartners)
{
    listAroundCMajor();
    const std::string name = chordlib[w->keysar[1].row].majorid;
    struct Case {
        int item;
        TArpBase *win;
    };
    for (const Case &c : {Case{1, ArpForm}, Case{2, ArpF3}, Case{3, ArpF2}}) {
        for (int i = 1; i <= 3; ++i) {
            arpwindow(i)->arparcnt = 0;
            arpwindow(i)->arprec.clear();
        }
        c.win->Arp1str = "before";
        graphset = 0;
        w->arpClick(c.item);
        EXPECT_TRUE(c.win->Showing()) << c.item;
        EXPECT_EQ(c.win->Arp1str, name) << c.item;
        EXPECT_EQ(c.win->Arp1strbu, "before") << c.item;
        EXPECT_EQ(graphset, CMAJOR) << c.item;
        EXPECT_FALSE(c.win->ArpOn->Checked()) << c.item;
        // The scale went into this window and into no other.
        for (int i = 1; i <= 3; ++i) {
            TArpBase *a = arpwindow(i);
            EXPECT_EQ(a->arparcnt > 0, a == c.win) << c.item << " window " << i;
        }
        for (int i = 0; i < c.win->arparcnt; ++i)
            EXPECT_TRUE(pcHas(CMAJOR, pcOf(c.win->arprec[size_t(i)].arpnotes))) << c.item;
        c.win->offmidi();
        c.win->Hide();
    }
    // "Arp2" with both switching modes and a two-note "Arp3": "Arp3" starts again beside it;
    // the player's MIDI-in-only mode ends.
    ArpF2->arparcnt = 2;
    ArpF2->arprec.assign(2, arprectype{});
    mp->swarp2 = mp->swarp3 = true;
    mp->miplyr->setChecked(true);
    mp->miplyronly = true;
    arp3run = false;
    w->arpClick(2);
    EXPECT_TRUE(arp3run);
    EXPECT_FALSE(mp->miplyronly);
    EXPECT_EQ(mp->miplyr->Caption(), "MI Plyr");
    mp->swarp2 = mp->swarp3 = false;
    mp->miplyr->setChecked(false);
    for (int i = 1; i <= 3; ++i) {
        arpwindow(i)->offmidi();
        arpwindow(i)->Hide();
    }
    arp1run = arp2run = arp3run = false;
}

TEST_F(KeyPickTest, ShiftWheelScalesOncePerClockStep)
{
    const int width = w->Width();
    mp->arpseqtim = 5;
    mp->lastarpseqtim = 4;
    w->FormMouseWheelUp(nullptr, {});
    EXPECT_EQ(w->Width(), width) << "no Shift: nothing";
    w->FormMouseWheelUp(nullptr, {ssShift});
    const int grown = w->Width();
    EXPECT_GT(grown, width);
    EXPECT_EQ(mp->lastarpseqtim, 5);
    w->FormMouseWheelDown(nullptr, {ssShift});
    EXPECT_EQ(w->Width(), grown) << "the clock has not stepped";
    mp->arpseqtim = 6;
    w->FormMouseWheelDown(nullptr, {ssShift});
    EXPECT_LT(w->Width(), grown);
}

TEST_F(KeyPickTest, RunTakesTheLastAddedRowAndAddToInputScaleListAppends)
{
    listAroundCMajor();
    const std::string row1 = w->KeyPickList->Items().Strings(0);
    w->AddtoInputClick(nullptr);
    w->AddtoInputClick(nullptr);
    EXPECT_EQ(Form1->keyfield->Items().Count(), 2);
    EXPECT_EQ(Form1->keyfield->DropDownCount(), 2);
    EXPECT_EQ(Form1->keyfield->Items().Strings(1), row1);
    EXPECT_TRUE(w->strforrun.empty()) << "only \"Add to Input List\" remembers the row for Run";
    w->AddtoDropdownlistClick(nullptr);
    Form1->keyfield->setText("");
    w->runscClick(nullptr);
    EXPECT_EQ(Form1->keyfield->Text(), row1);
}

TEST_F(KeyPickTest, ChordListItemsHandTheScaleToTheGeneratorAndTheExtensions)
{
    listAroundCMajor();
    const std::string row1 = w->KeyPickList->Items().Strings(0);
    // "Chord List": the row joins the input scale list and is chosen there; with the generator
    // hidden its scale generation stops (and the list runs).
    Generate->Hide();
    Form1->Catagorize->setChecked(true);
    useflats = true;
    listflats = false;
    w->ChordlistClick(nullptr);
    EXPECT_EQ(Form1->keyfield->Items().Count(), 1);
    EXPECT_EQ(Form1->keyfield->ItemIndex(), 0);
    EXPECT_EQ(inscale, CMAJOR);
    EXPECT_FALSE(Form1->Catagorize->Checked());
    EXPECT_EQ(listflats, useflats);
    Generate->Hide();
    Form1->Catagorize->setChecked(false);
    useflats = listflats = false;

    // "Chord List 2": a negative-harmony Extensions list is closed first, then the window
    // lists the scale's chords and keeps the row in its history page.
    Textsubchords *x = extsubchords;
    x->rl.caption = "Negative Harmony";
    x->push();
    x->Show();
    x->rl.histUpDowncnt = 3;
    Generate->engine.ExtSubbool = true;
    int closed = 0;
    const auto savedClose = x->OnClose;
    x->OnClose = [&](TObject *s) {
        ++closed;
        if (savedClose)
            savedClose(s);
    };
    w->ChordList2Click(nullptr);
    x->OnClose = savedClose;
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(x->Showing());
    EXPECT_FALSE(Generate->engine.ExtSubbool);
    EXPECT_EQ(x->Caption(), "   " + row1);
    EXPECT_EQ(extscale, CMAJOR);
    EXPECT_EQ(graphset, CMAJOR);
    EXPECT_TRUE(x->rl.fromscale);
    // The history page the listing left current keeps the row's pair last.
    const int page = std::clamp(x->rl.histUpDowncnt, 1, 10);
    EXPECT_EQ(x->rl.hispages[page].pairs[61], (RelPair{w->keysar[1].row, w->keysar[1].trans}));
    EXPECT_FALSE(x->rl.items.empty()) << "the scale's chords are listed";
    x->Hide();
}

TEST_F(KeyPickTest, KeyboardItemAndHavingNotesDoubleClickShowTheirSets)
{
    listAroundCMajor();
    // "Keyboard": the scale, joined to the keyboard's chord under "Combn".
    show(classes({Cs}));
    pg->keepshow->setChecked(true);
    w->Keyboard1Click(nullptr);
    EXPECT_EQ(graphset, CMAJOR | classes({Cs}));
    EXPECT_EQ(w->aset, classes({Cs}));
    EXPECT_TRUE(pg->Showing());
    pg->keepshow->setChecked(false);
    w->Keyboard1Click(nullptr);
    EXPECT_EQ(graphset, CMAJOR);
    // The box's double click reads only its first 21 characters.
    w->cbkeypick->setText("C  E  G" + std::string(14, ' ') + "F# ");
    ASSERT_EQ(Form1->cvttoset(w->cbkeypick->Text()), classes({C, E, G, Fs}));
    w->cbkeypickDblClick(nullptr);
    EXPECT_EQ(graphset, classes({C, E, G}));
    pg->Hide();
}

// ------------------------------------------------------------------ drag-play, more

TEST_F(KeyPickTest, RowCellsTakeTheirColoursUntilTheDash)
{
    // Built around C alone, the C major row shows its C plain and its other notes red; from
    // the '-' on everything is plain.
    const bool wasDark = Form1->drkskn;
    Form1->drkskn = false;
    w->FormCreate();
    w->NKeys(classes({C}));
    int row = 0;
    for (int n = 1; n <= w->numscales && !row; ++n)
        if (w->rowScale(n) == CMAJOR && w->keysar[n].row <= 5)
            row = n;
    ASSERT_NE(row, 0);
    const std::string text = w->KeyPickList->Items().Strings(row - 1);
    ASSERT_EQ(text.substr(0, 21), "A  B  C  D  E  F  G  ");
    const auto draw = [&](bool scalebut) {
        QImage img(1000, 20, QImage::Format_ARGB32);
        img.fill(Qt::white);
        Form1->scalebut = scalebut;
        {
            TCanvas cv(&img);
            cv.Brush().setColor(clWhite);
            w->KeyPickListDrawItem(w->KeyPickList, row - 1, TRect{0, 0, 1000, 17}, cv);
            cv.flush();
        }
        return img;
    };
    // Reddish pixels between two character positions.
    const auto red = [](const QImage &img, int c1, int c2) {
        int n = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 10 * c1; x < 10 * c2; ++x) {
                const QColor q = img.pixelColor(x, y);
                n += q.red() > 150 && q.green() < 100 && q.blue() < 100;
            }
        return n;
    };
    const auto dark = [](const QImage &img, int c1, int c2) {
        int n = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 10 * c1; x < 10 * c2; ++x) {
                const QColor q = img.pixelColor(x, y);
                n += q.red() < 80 && q.green() < 80 && q.blue() < 80;
            }
        return n;
    };
    const int dash = int(text.find('-')) + 1;
    const QImage img = draw(false);
    EXPECT_GT(red(img, 1, 2), 3) << "A";
    EXPECT_EQ(red(img, 7, 8), 0) << "C is in the set";
    EXPECT_GT(dark(img, 7, 8), 3) << "C";
    EXPECT_GT(red(img, 19, 20), 3) << "G";
    EXPECT_EQ(red(img, dash, int(text.size())), 0) << "the name part is plain";
    EXPECT_GT(dark(img, dash + 1, dash + 2), 3);
    // After the main window's "Scales" button the whole row is plain.
    const QImage plain = draw(true);
    EXPECT_EQ(red(plain, 1, int(text.size())), 0);
    Form1->scalebut = false;
    Form1->drkskn = wasDark;
    w->FormCreate();
}

TEST_F(KeyPickTest, DoubleClickClearsTheBlueMarksUnlessPlaying)
{
    listAroundCMajor();
    for (bool playing : {true, false}) {
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                keypos[pc]->marked[o] = fretpos[pc]->marked[o] = true;
        graphset = 0;
        w->play->setChecked(playing);
        w->KeyPickListDblClick(nullptr);
        int left = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                left += keypos[pc]->marked[o] + fretpos[pc]->marked[o];
        EXPECT_EQ(left, playing ? 144 : 0) << playing;
        EXPECT_EQ(graphset, playing ? 0 : CMAJOR) << playing;
    }
}

TEST_F(KeyPickTest, SameRowDragStepsThePatternsAndTheArpeggiatorsButKB1StopsThem)
{
    listAroundCMajor();
    graphset = CMAJOR;
    pg->loaddriv(0);
    mp->setorig();
    const noteset target = genlink::orig();
    ASSERT_TRUE(target.has(62) && target.has(64) && !target.has(63));
    for (bool kb1 : {false, true}) {
        kbfbon = kb1;
        pg->trigchange = true;
        pg->onptchan->setChecked(true);
        pg->holdonptchan = false;
        for (int pc = 1; pc <= 12; ++pc)
            pg->onpt[pc] = 0;
        pg->onpt[D] = 61;  // C#: the next scale note up is D (62)
        pg->onpt[E] = 15;  // an empty entry stays
        ArpForm->Show();
        ArpForm->listclk->setChecked(true);
        ArpForm->playstoresbool = false;
        ArpForm->arparcnt = 2;
        ArpForm->arprec.assign(2, arprectype{});
        ArpForm->arprec[0].arpnotes = 61;
        ArpForm->arprec[1].arpnotes = 61;
        w->lastindx = 1;
        w->lastx = 100;
        w->KeyPickList->setItemIndex(0);
        w->KeyPickListMouseDown(w->KeyPickList, mbLeft, {ssLeft}, 100, 10);
        w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 120, 10);
        if (kb1) {
            EXPECT_EQ(pg->onpt[D], 61) << "KB/FB: no pattern moves";
            EXPECT_EQ(ArpForm->arprec[0].arpnotes, 61) << "KB/FB: no arp note moves";
        } else {
            EXPECT_EQ(pg->onpt[D], 62);
            EXPECT_EQ(pg->onpt[E], 15);
            // Two C#s: the first takes D, the second the next free scale note, E.
            EXPECT_EQ(ArpForm->arprec[0].arpnotes, 62);
            EXPECT_EQ(ArpForm->arprec[1].arpnotes, 64);
            EXPECT_TRUE(ArpForm->curset.has(62) && ArpForm->curset.has(64));
        }
        // A right drag never re-voices the arpeggiators.
        ArpForm->arprec[0].arpnotes = 61;
        w->KeyPickListMouseMove(w->KeyPickList, TShiftState{ssRight}, 140, 10);
        EXPECT_EQ(ArpForm->arprec[0].arpnotes, 61);
        ArpForm->Hide();
    }
    kbfbon = false;
    pg->trigchange = false;
    pg->onptchan->setChecked(false);
}

// The three members differ: Extensions fits odd rows to the nearest class itself and keeps its
// row count; Variance and Var2 prefer a neighbour of the target among the preferred notes.
TEST_F(KeyPickTest, ModifyNHListMembersDifferInPreferenceCountAndBlanks)
{
    listAroundCMajor();
    struct Case {
        const char *what;
        TRelForm *win;
        Array1<listrowtype, 200> *list;
        std::function<void()> click;
        pcset fitted;  // Db major fitted into C major
        int blanks;
    };
    const std::vector<Case> cases = {
        {"Extensions", extsubchords, &nhlist1, [this] { w->modnhlistClick(nullptr); }, classes({C, F, G}), 23},
        {"Variance", Varianceform, &nhlist2, [this] { w->ModNHList2Click(nullptr); }, classes({B, F, G}), 28},
        {"Var2", var2form, &nhlist3, [this] { w->M1Click(nullptr); }, classes({B, F, G}), 28},
    };
    for (const Case &c : cases) {
        c.win->rl.caption = "Invert List";
        c.win->push();
        (*c.list)[1].rowset = classes({Cs, F, Gs});
        (*c.list)[1].rownum = 3;
        (*c.list)[2].rowset = classes({C, E, G});
        (*c.list)[2].rownum = 3;
        (*c.list)[3] = listrowtype{};  // an empty row: not shown
        c.win->rl.extsubnums = 3;
        w->shoset = 0;
        c.click();
        EXPECT_EQ((*c.list)[1].rowset, c.fitted) << c.what;
        EXPECT_EQ((*c.list)[2].rowset, classes({C, E, G})) << c.what;
        ASSERT_EQ(c.win->rl.items.size(), 2u) << c.what;
        EXPECT_EQ(c.win->rl.extsubnums, c.win == extsubchords ? 3 : 2) << c.what;
        // The name (" - C  Major ", its own blank included) is followed by the window's blanks.
        const std::string &second = c.win->rl.items[1];
        const size_t name = second.find(" - C  ");
        ASSERT_NE(name, std::string::npos) << second;
        const size_t end = second.find_last_not_of(' ');
        const std::string id = chordlib[1].majorid;
        EXPECT_EQ(second.size() - end - 1, size_t(c.blanks) + (id.size() - id.find_last_not_of(' ') - 1)) << c.what;
        EXPECT_EQ(c.win->rl.alset, classes({C, E, G}) | c.fitted) << c.what;
    }
    // After "Show Neighboring Scales" on C major, G major's F# is the preferred note: a G# whose
    // nearest free class is G goes to F# in Variance, to G itself in an odd Extensions row.
    w->ShowNeighboringKeys1Click(nullptr);
    ASSERT_EQ(w->shoset, CMAJOR);
    const pcset GMAJOR = classes({G, A, B, C, D, E, Fs});
    int g = 0;
    for (int n = 1; n <= w->numscales && !g; ++n)
        if (w->rowScale(n) == GMAJOR)
            g = n;
    ASSERT_NE(g, 0);
    w->KeyPickList->setItemIndex(g - 1);
    for (const Case &c : {cases[0], cases[1]}) {
        (*c.list)[1].rowset = classes({Gs, C, E});
        (*c.list)[1].rownum = 3;
        c.win->rl.extsubnums = 1;
        c.click();
        EXPECT_EQ((*c.list)[1].rowset, c.win == extsubchords ? classes({G, C, E}) : classes({Fs, C, E})) << c.what;
    }
}

// ------------------------------------------------------------------ scalefit pieces

TEST(ScaleFit, SearchOrdersAndRefill)
{
    using scalefit::Arrow;
    const pcset free = classes({F, B});
    // From D# (2): nearest with m = 1 tries +1 (E), -1 (D), +2 (F) ...
    EXPECT_EQ(scalefit::search(Ds, free, Arrow::Both, 1), 2);
    EXPECT_EQ(scalefit::search(Ds, free, Arrow::Up, -1), -4);    // down to B
    EXPECT_EQ(scalefit::search(Ds, free, Arrow::Down, -1), 2);   // "<===" with m = -1 goes up
    EXPECT_EQ(scalefit::search(Ds, 0, Arrow::Both, 1), 0);
    EXPECT_EQ(scalefit::wrap(13), 1);
    EXPECT_EQ(scalefit::wrap(0), 12);
    EXPECT_EQ(scalefit::refill(classes({C, E}), classes({C})), classes({E}));
    EXPECT_EQ(scalefit::refill(classes({C, E}), classes({C, E, G})), classes({C, E}));
    EXPECT_EQ(scalefit::refill(classes({C, E}), classes({C, E})), 0);
    midiftype n;
    n.midinum = 126;
    n.midinote = pcOf(126);
    EXPECT_FALSE(scalefit::shiftNode(n, 2)) << "a note never leaves 1..127";
    EXPECT_EQ(n.midinum, 126);
    n.midinum = 61;
    n.midinote = Cs;
    EXPECT_TRUE(scalefit::shiftNode(n, 1));
    EXPECT_EQ(n.midinote, D);
}

// ------------------------------------------------------------------ screenshots

TEST_F(KeyPickTest, ScreenshotsInADarkAndALightSkin)
{
    const QString dir = "/tmp/shots/scalelist";
    QDir().mkpath(dir);
    TsSkinManager *skins = Form1->sSkinManager1;
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    for (const char *skin : {"Fluent Night", "Air"}) {
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        // The skin menu's dark flag: the list draws light text on dark, dark text on light.
        Form1->drkskn = skinItems()[size_t(skinIndex(skin))].dark;
        w->FormCreate();
        w->cbkeypick->setText("C E G");
        w->NKeys(classes({C, E, G}));
        w->KeyPickList->setItemIndex(0);
        processEvents();
        const QImage img = grabForm(*w);
        ASSERT_FALSE(img.isNull());
        const QString name = QString("%1/scalelist-%2.png").arg(dir, QString(skin).replace(' ', '-'));
        EXPECT_TRUE(img.save(name)) << name.toStdString();
    }
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
    Form1->drkskn = true;
}
