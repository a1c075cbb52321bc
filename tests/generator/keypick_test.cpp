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
#include "generator/ScaleFit.h"
#include "generator/Unit2.h"
#include "player/PlayerUnit.h"
#include "player/ClockHold.h"
#include "player/PlayerLinks.h"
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
        genstandin = GenStandIns{};
        relstandin = RelStandIns{};
        fbstandin = FbStandIns{};
        kbtrigstandin.vconlyset.clear();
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
        w->FormCreate();
        w->KeyPickList->Items().Clear();
        w->numscales = 0;
        w->lastindx = 0;
        w->lastx = 0;
        mp->mcrepup = mp->mcrepupdn = true;
        mp->chanset = ALLBUT10;
        mp->loopfromvar = 0;
        mp->looptovar = 0;
        pg->mixbset = 0;
        pg->playvconly->setChecked(false);
        selfilter = false;
        Generate->docopchan = true;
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
    // Copy puts the row text on the clipboard and shows the scale.
    listAroundCMajor();
    w->Copy1Click(nullptr);
    EXPECT_EQ(clipboard().AsText(), row1);
    EXPECT_EQ(graphset, CMAJOR);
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
    relstandin.p1.listspin = true;
    relstandin.p1.TransMax = 550;
    genlistnum = 7;
    w->FormClose(nullptr);
    EXPECT_EQ(w->KeyPickList->Items().Count(), 0);
    EXPECT_EQ(w->numscales, n) << "keysar and numscales stay";
    EXPECT_EQ(relstandin.p1.TransMax, 8);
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
        std::vector<std::string> clicks, calls;
    };
    midifpointer savedmain = mainst, one = newnode();
    one->midion = true;
    one->link = newnode();
    mainst = one;
    pianoroll->RadioGroup1->setItemIndex(0);
    for (const Case &c : {Case{'1', {"store 1"}, {}}, Case{'0', {"store 10"}, {}}, Case{'w', {"store 12"}, {}},
                          Case{'u', {"store 21"}, {}}, Case{'g', {"store 29"}, {}}, Case{'c', {"store 36"}, {}},
                          Case{'W', {}, {}}, Case{'h', {}, {}}, Case{'i', {}, {}}}) {
        relstandin = RelStandIns{};
        one->proll = false;
        clicked.clear();
        midiplayer->LinearStore->setChecked(false);
        char k = c.key;
        w->KeyPickListKeyPress(w->KeyPickList, k);
        EXPECT_EQ(clicked, c.clicks) << c.key;
        EXPECT_EQ(relstandin.calls, c.calls) << c.key;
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
    relstandin.p1.listspin = true;
    relstandin.p1.TransValue = 1;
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
    EXPECT_EQ(genstandin.rep1.Label7, "C  Major");
    // Repeating reverses the first direction: the C# goes the other way.
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    w->N13Cl(nullptr);
    const int first = notes(mainst)[0][1];
    loop({{0, 61, 1}, {10, 61, 0}}, 96);
    w->N13Cl(nullptr);
    const int second = notes(mainst)[0][1];
    EXPECT_EQ(std::set<int>({first, second}), std::set<int>({60, 62}));
}

// Under the keyboard's "Vc Only" only the notes of its set take part, and a moved note joins
// the set, so the filter still passes it.
TEST_F(KeyPickTest, ReplaceUnderVcOnlyMarksTheMovedNotes)
{
    listAroundCMajor();
    loop({{0, 61, 1}, {5, 66, 1}, {10, 61, 0}, {15, 66, 0}}, 96);
    relstandin.p1.listspin = true;
    relstandin.p1.TransValue = 1;
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    pg->playvconly->setChecked(true);
    kbtrigstandin.vconlyset.clear();
    kbtrigstandin.vconlyset.add(61);
    w->N13Cl(nullptr);
    const auto v = notes(mainst);
    EXPECT_TRUE(v[0][1] == 60 || v[0][1] == 62) << v[0][1];
    EXPECT_EQ(v[2][1], v[0][1]) << "its note-off follows";
    EXPECT_EQ(v[1][1], 66) << "outside the set: not looked at";
    EXPECT_TRUE(kbtrigstandin.vconlyset.has(v[0][1]));
    EXPECT_FALSE(kbtrigstandin.vconlyset.has(66));
}

TEST_F(KeyPickTest, ReplaceRefusals)
{
    listAroundCMajor();
    relstandin.p1.listspin = true;
    relstandin.p1.TransValue = 1;
    mp->mcrepup = false;
    struct Case {
        const char *what;
        std::function<void()> set;
    };
    const std::vector<Case> cases = {
        {"Player 2 active", [] { p2active = true; }},
        {"nothing playing", [] { storeplay = false; }},
        {"entry beyond the list", [] { relstandin.p1.TransValue = 600; }},
        {"List/Transpose unchecked", [] { relstandin.p1.listspin = false; }},
    };
    for (const Case &c : cases) {
        loop({{0, 61, 1}, {10, 61, 0}}, 96);
        relstandin.p1.listspin = true;
        relstandin.p1.TransValue = 1;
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
}
