// Stored chords on the rest boxes and their label, "/Play/" stepping the stored chords, "Prev",
// the Mix window's undo path, and a pattern change that keeps the loaded chord.
#include "ArpFixture.h"

#include "fretboard/Guitgraph.h"

using Msgs = std::vector<Bytes>;

namespace {
std::vector<int> notesOf(const TArpBase *w)
{
    std::vector<int> v;
    for (int r = 0; r < w->arparcnt && r < int(w->arprec.size()); ++r)
        v.push_back(w->arprec[size_t(r)].arpnotes);
    return v;
}
}  // namespace

TEST_F(ArpTest, FeelLabelCyclesAndBoxesStoreAndFreeSlots)
{
    TArpBase *w = ArpForm;
    w->rests[4]->setChecked(true);  // a rest in "/Rests/"
    EXPECT_TRUE(w->restsbool[4]);
    w->FeelClick(nullptr);
    EXPECT_EQ(w->Feel->Caption(), "/Store/");
    EXPECT_FALSE(w->rests[4]->Checked()) << "the boxes show the stored chords now";
    EXPECT_TRUE(w->restsbool[4]) << "and the rest pattern is kept";

    const int chords[3][3] = {{48, 52, 55}, {50, 53, 57}, {52, 55, 59}};
    const int boxes[3] = {3, 7, 12};
    for (int i = 0; i < 3; ++i) {
        load(w, {chords[i][0], chords[i][1], chords[i][2]});
        w->rests[boxes[i]]->setChecked(true);
    }
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(w->storelist[s].arpos, boxes[s - 1]);
        EXPECT_EQ(members(w->storelist[s].nos),
                  (std::vector<int>{chords[s - 1][0], chords[s - 1][1], chords[s - 1][2]}));
    }
    EXPECT_EQ(w->storelistcnt, 12);
    w->rests[12]->setChecked(false);
    EXPECT_EQ(w->storelistcnt, 7);
    EXPECT_EQ(w->storelist[3].arpos, 0);
    w->rests[20]->setChecked(true);
    EXPECT_EQ(w->storelist[3].arpos, 20);
    EXPECT_EQ(w->storelistcnt, 20);

    // "Copy for Move": box 3's chord goes to box 9.
    w->poptg = 3;
    w->CopyMove1Click(nullptr);
    w->rests[3]->setChecked(false);
    w->rests[9]->setChecked(true);
    EXPECT_EQ(members(w->storelist[1].nos), (std::vector<int>{48, 52, 55}));
    EXPECT_EQ(w->storelist[1].arpos, 9);

    // An eleventh box stays checked and stores nothing.
    for (int b = 21; b <= 28; ++b)
        w->rests[b]->setChecked(true);
    int used = 0;
    for (int s = 1; s <= 10; ++s)
        used += w->storelist[s].arpos != 0;
    EXPECT_EQ(used, 10);
    w->rests[29]->setChecked(true);
    EXPECT_TRUE(w->rests[29]->Checked());
    EXPECT_EQ(w->slotOf(29), 0);

    mp->storebox2 = 5;
    w->FeelClick(nullptr);
    EXPECT_EQ(w->Feel->Caption(), "/Play/Rec");
    EXPECT_EQ(mp->storebox1, 4) << "joins Arp2's sequence";
    EXPECT_TRUE(w->recstore);
    w->FeelMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(w->Feel->Caption(), "/Play/");
    w->FeelClick(nullptr);
    EXPECT_EQ(w->Feel->Caption(), "/Rests/");
    EXPECT_EQ(mp->storebox1, -2);
    EXPECT_TRUE(w->rests[4]->Checked()) << "the rest pattern shows again";
    EXPECT_FALSE(w->rests[9]->Checked());
}

TEST_F(ArpTest, PlayStepsTheStoredChordsAtEachCycle)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->nlSpin1->setValue(1);
    w->FeelClick(nullptr);
    load(w, {60, 64, 67});
    w->rests[1]->setChecked(true);
    load(w, {62, 65, 69});
    w->rests[2]->setChecked(true);
    mp->storebox2 = mp->storebox3 = -2;
    w->FeelClick(nullptr);
    w->poptg = 1;
    w->Startat1Click(nullptr);
    EXPECT_EQ(mp->storebox1, 0);
    std::vector<int> ons;
    for (int i = 0; i < 9; ++i) {
        mem->clearSent();
        w->ArpTimer1Timer(nullptr);
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90)
                ons.push_back(b[1]);
    }
    EXPECT_EQ(ons, (std::vector<int>{60, 64, 67, 62, 65, 69, 60, 64, 67}));
    EXPECT_EQ(w->Caption(), PianoGraph->Caption()) << "the slot's caption";
    EXPECT_EQ(members(w->prevset), (std::vector<int>{60, 64, 67}));

    // Right press holds the sequence on a box; a middle press returns it there.
    w->rest1MouseDown(w->rests[2], mbRight, {}, 0, 0);
    EXPECT_TRUE(w->staypoptg);
    ons.clear();
    for (int i = 0; i < 6; ++i) {
        mem->clearSent();
        w->ArpTimer1Timer(nullptr);
        for (const Bytes &b : sent())
            if ((b[0] & 0xF0) == 0x90)
                ons.push_back(b[1]);
    }
    EXPECT_EQ(ons, (std::vector<int>{62, 65, 69, 62, 65, 69}));
    w->rest1MouseDown(w->rests[2], mbRight, {}, 0, 0);
    EXPECT_FALSE(w->staypoptg);
    w->rest1MouseDown(w->rests[1], mbMiddle, {}, 0, 0);
    EXPECT_EQ(mp->storebox1, 1);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64, 67}));
    // A press in "/Rests/" disables the box menu's first six items; outside it they come back.
    w->FeelClick(nullptr);
    w->rest1MouseDown(w->rests[11], mbRight, {}, 0, 0);
    EXPECT_FALSE(w->setend->Enabled());
    w->FeelClick(nullptr);
    w->rest1MouseDown(w->rests[11], mbRight, {}, 0, 0);
    EXPECT_TRUE(w->setend->Enabled());
    EXPECT_FALSE(w->Keyboard1->Enabled());
    EXPECT_EQ(w->rests[11]->PopupMenu(), w->StoresPop);
    EXPECT_EQ(w->rests[10]->PopupMenu(), nullptr);
    EXPECT_EQ(ArpF3->rests[10]->PopupMenu(), ArpF3->StoresPop);
    EXPECT_EQ(ArpF2->rests[15]->PopupMenu(), nullptr);
}

TEST_F(ArpTest, RecordingChordsReplaceThePlayingSlot)
{
    TArpBase *w = ArpForm;
    w->cycleback->setChecked(false);
    w->FeelClick(nullptr);
    load(w, {60, 64, 67});
    w->rests[1]->setChecked(true);
    mp->storebox2 = mp->storebox3 = -2;
    w->FeelClick(nullptr);  // "/Play/Rec"
    w->poptg = 1;
    w->Startat1Click(nullptr);
    w->ArpTimer1Timer(nullptr);  // box 1 plays
    EXPECT_EQ(w->istore, 1);
    // A list loads another chord and marks it; "List Clk" lets the next cycle re-record.
    w->curset.clear();
    for (int n : {59, 62, 67})
        w->curset.add(n);
    w->recstoreact = true;
    w->listclk->setChecked(true);
    for (int i = 0; i < 3; ++i)
        w->ArpTimer1Timer(nullptr);
    EXPECT_EQ(members(w->storelist[1].nos), (std::vector<int>{59, 62, 67}));
    EXPECT_FALSE(w->recstoreact);
}

TEST_F(ArpTest, PrevSwapsTheChordsAndEmptiesAfterTheFirstLoad)
{
    TArpBase *w = ArpF3;
    load(w, {60, 64, 67});
    w->Arp1str = "C";
    w->muteButtClick(nullptr);
    EXPECT_EQ(w->arparcnt, 0) << "no chord before the first";
    w->muteButtClick(nullptr);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64, 67}));
    load(w, {62, 65, 69, 110});
    w->notes.mark(62, 2);  // the window sounds the chord
    mem->clearSent();
    w->muteButtClick(nullptr);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(sent().front(), off(2, 62)) << "the sounding chord is released first";
    w->muteButtClick(nullptr);
    EXPECT_EQ(notesOf(w), (std::vector<int>{62, 65, 69})) << "110 is outside 24..103";
    EXPECT_TRUE(arp2run);

    // The undo path loads the chord the Mix window saved.
    w->arporig.clear();
    for (int n : {55, 59, 62})
        w->arporig.add(n);
    w->muteButt2();
    EXPECT_EQ(notesOf(w), (std::vector<int>{55, 59, 62}));
    EXPECT_EQ(members(w->prevset), (std::vector<int>{62, 65, 69}));

    // "Play" on a menu box plays its stored chord through Prev.
    TArpBase *a = ArpForm;
    a->FeelClick(nullptr);
    load(a, {48, 52, 55});
    a->rests[12]->setChecked(true);
    load(a, {60, 64, 67});
    mp->storebox2 = mp->storebox3 = -2;
    a->FeelClick(nullptr);  // "/Play/Rec": a load keeps the sequence's position
    a->poptg = 12;
    a->Play1Click(nullptr);
    EXPECT_EQ(mp->storebox1, 12);
    EXPECT_EQ(notesOf(a), (std::vector<int>{48, 52, 55}));
    a->poptg = 25;
    a->Play1Click(nullptr);
    EXPECT_EQ(mp->storebox1, 1) << "beyond the sequence's end: box 1, which holds nothing";
}

// "Play" with "Fretboard Voicings Played": the stored chord's voices are marked on the
// fretboard, which is shown and redrawn, so its shown cells are those of the drawn chord again.
TEST_F(ArpTest, PlayOnTheFretboardRedrawsIt)
{
    TArpBase *a = ArpForm;
    a->FeelClick(nullptr);
    load(a, {48, 52, 55});
    a->rests[12]->setChecked(true);
    a->FeelClick(nullptr);
    const pcset gm = GuitarGraph->gmr2set;
    GuitarGraph->gmr2set = classes({C, E, G});
    Form1->Fretboard1->setChecked(true);
    auto shownClasses = [] {
        int k = 0;
        for (int pc = 1; pc <= 12; ++pc)
            k += fretpos[pc]->shown[1] && fretpos[pc]->shown[6];
        return k;
    };
    auto markedVoices = [] {
        int k = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                k += fretpos[pc]->marked[s];
        return k;
    };
    a->poptg = 12;
    a->Play1Click(nullptr);
    EXPECT_TRUE(GuitarGraph->Showing());
    EXPECT_EQ(markedVoices(), 3) << "one voice of each stored note";
    EXPECT_EQ(shownClasses(), 3) << "the redraw shows the chord's cells on every string";
    EXPECT_EQ(graphset, classes({C, E, G}));
    // A box whose rest is not checked shows nothing and leaves the board as it is.
    GuitarGraph->loaddriv(0);
    a->rests[12]->setChecked(false);
    a->Fretboard1Click(nullptr);
    EXPECT_EQ(shownClasses(), 3);
    Form1->Keyboard1->setChecked(true);
    GuitarGraph->gmr2set = gm;
    GuitarGraph->Hide();
}

TEST_F(ArpTest, SmallerPatternAndBackKeepsTheChord)
{
    TArpBase *w = ArpForm;
    w->pattern(1234)->setChecked(true);
    load(w, {60, 64, 67, 71});
    w->Arpone2->setChecked(true);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64}));
    w->pattern(1234)->setChecked(true);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64, 67, 71})) << "the cut notes come back";
    w->pattern(123456)->setChecked(true);
    EXPECT_EQ(notesOf(w), (std::vector<int>{60, 64, 67, 71, 0, 0})) << "beyond the chord: pitch 0";
    load(w, {50, 53});
    w->pattern(1234)->setChecked(true);
    EXPECT_EQ(notesOf(w), (std::vector<int>{50, 53, 0, 0})) << "a new load forgets the old notes";
}
