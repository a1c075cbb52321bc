// The chord list's and the scale selector's popup items on the running program: what each shows
// on the keyboard and fretboard, what it opens, copies and stores in the views' histories.
#include "../keyboard/KbFixture.h"
#include "common/GenSwitches.h"

#include "chordlists/Extensions.h"
#include "controls/Dialogs.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "player/PlayerUnit.h"

#include <bit>

namespace {
const pcset CEG = classes({C, E, G});
const pcset CMAJOR = classes({C, D, E, F, G, A, B});

// A scale selector line: 22 characters of notes (3 a note), then a name part holding a note name
// of its own (F#), so the items that read only the first 22 characters can be told apart.
const std::string SCALETEXT = "C  E  G" + std::string(15, ' ') + "F# ";
}  // namespace

class GenPopupItems : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        g = Generate;
        g->FormCreate();
        Form1->Keyboard1->setChecked(true);
        Form1->Fretboard1->setChecked(false);
        genlistnum = 0;
        g->outlist->Items().Clear();
        g->engine.cstrings.clear();
        clipboard().Clear();
        pg->hisi = GuitarGraph->hisi = 1;
        for (int i = 1; i <= 20; ++i)
            pg->hislist[i] = GuitarGraph->hislist[i] = 0;
        GuitarGraph->Hide();
        PianoGraph->Hide();
        KeyPickForm->Hide();
    }
    void TearDown() override
    {
        g->Hide();
        GuitarGraph->Hide();
        PianoGraph->Hide();
        KeyPickForm->Hide();
        extsubchords->Hide();
        genlistnum = 0;
        g->outlist->Items().Clear();
        g->engine.cstrings.clear();
        KeyboardTest::TearDown();
    }
    // A list of rows with the given sets and plain note texts, row 1 selected.
    void list(std::initializer_list<std::pair<pcset, const char *>> rows)
    {
        for (const auto &[s, text] : rows) {
            ++genlistnum;
            genlist[genlistnum] = listrowtype{};
            genlist[genlistnum].rowset = s;
            genlist[genlistnum].rownum = int16_t(std::popcount(unsigned(s)));
            g->outlist->Items().Add(std::string(text) + " - line " + std::to_string(genlistnum));
            g->engine.cstrings.push_back(text);
        }
        g->outlist->setItemIndex(0);
    }
    static void markEverything()
    {
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                keypos[pc]->marked[o] = fretpos[pc]->marked[o] = true;
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 3; o <= 6; ++o)
                PianoGraph->pintptmp[pc][o] = true;
    }
    static int keyMarks()
    {
        int n = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                n += keypos[pc]->marked[o];
        return n;
    }
    static int fretMarks()
    {
        int n = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 1; o <= 6; ++o)
                n += fretpos[pc]->marked[o];
        return n;
    }
    static int pointMarks()
    {
        int n = 0;
        for (int pc = 1; pc <= 12; ++pc)
            for (int o = 3; o <= 6; ++o)
                n += PianoGraph->pintptmp[pc][o];
        return n;
    }
    TGenerate *g = nullptr;
};

// ------------------------------------------------------------------ the list popup

TEST_F(GenPopupItems, RightClickSelectsTheLineUnderThePointerAndNoneBelowTheLast)
{
    list({{CEG, "C  E  G  "}, {classes({D, Fs, A}), "D  F# A  "}, {classes({E, Gs, B}), "E  G# B  "}});
    g->Show();
    const TRect second = g->outlist->ItemRect(1);
    g->outlistContextPopup(second.Left + 5, second.Top + 2);
    EXPECT_EQ(g->outlist->ItemIndex(), 1);
    const TRect last = g->outlist->ItemRect(2);
    g->outlistContextPopup(last.Left + 5, last.Bottom + 3 * g->outlist->ItemHeight());
    EXPECT_EQ(g->outlist->ItemIndex(), -1);
}

TEST_F(GenPopupItems, KeyboardItemShowsTheRowOrAddsItUnderCombn)
{
    list({{CEG, "C  E  G  "}, {classes({D, Fs, A}), "D  F# A  "}});
    mp->keyplaying->setChecked(true);
    mp->arpedit = true;
    for (TButton *b : {pg->arp1play, pg->arp2play, pg->playarp2})
        b->Font().setStyle({fsBold});
    // With the generator hidden the row is not shown; the keyboard still comes up.
    graphset = classes({Cs});
    markEverything();
    g->ListKeyboardClick(nullptr);
    EXPECT_NE(graphset, CEG);
    EXPECT_FALSE(mp->keyplaying->Checked());
    EXPECT_FALSE(mp->arpedit);
    for (TButton *b : {pg->arp1play, pg->arp2play, pg->playarp2})
        EXPECT_FALSE(b->Font().Style().has(fsBold)) << b->Caption();
    EXPECT_EQ(keyMarks(), 0);
    EXPECT_EQ(pointMarks(), 0) << "the temporary point marks go with the marks";
    EXPECT_TRUE(pg->setnamev);
    EXPECT_TRUE(pg->Showing());
    // Showing: the row's chord; with "Combn" joined to what was shown.
    g->Show();
    g->ListKeyboardClick(nullptr);
    EXPECT_EQ(graphset, CEG);
    pg->keepshow->setChecked(true);
    g->outlist->setItemIndex(1);
    g->ListKeyboardClick(nullptr);
    EXPECT_EQ(graphset, CEG | classes({D, Fs, A}));
    EXPECT_EQ(g->aset, CEG);
    pg->keepshow->setChecked(false);
    // No line chosen: nothing.
    mp->keyplaying->setChecked(true);
    g->outlist->setItemIndex(-1);
    g->ListKeyboardClick(nullptr);
    EXPECT_TRUE(mp->keyplaying->Checked());
}

TEST_F(GenPopupItems, FretboardScaleListAndExtensionsItemsOpenOnTheRow)
{
    list({{CEG, "C  E  G  "}});
    // "Fretboard": the fretboard's chord and its copy, the player's "Fretbd" box off.
    mp->fretplaying->setChecked(true);
    g->FretBoard3Click(nullptr);
    EXPECT_FALSE(mp->fretplaying->Checked());
    EXPECT_EQ(GuitarGraph->gmr2set, CEG);
    EXPECT_EQ(g->globmr2set, CEG);
    EXPECT_TRUE(GuitarGraph->Showing());
    // "Scale List": the Scale List lists the scales holding the row's notes.
    TKeyPickForm *k = KeyPickForm;
    k->CombineItems->setChecked(true);
    Form1->scalebut = true;
    inscale = CMAJOR;
    g->Keylist1Click(nullptr);
    EXPECT_FALSE(k->CombineItems->Checked());
    EXPECT_FALSE(Form1->scalebut);
    EXPECT_EQ(k->cbkeypick->Text(), "C  E  G  ");
    EXPECT_EQ(k->shownset, CEG) << "the list is coloured against the set it is built around";
    EXPECT_TRUE(k->Showing());
    ASSERT_GT(k->numscales, 0);
    for (int n = 1; n <= k->numscales; ++n)
        EXPECT_EQ(k->rowScale(n) & CEG, CEG) << n;
    // "Extensions": the window's caption names the chosen line.
    listflats = true;
    useflats = false;
    g->Extensions2Click(nullptr);
    EXPECT_TRUE(useflats);
    EXPECT_EQ(extsubchords->Caption(), "Ext of C  E  G   - line 1");
    EXPECT_FALSE(extsubchords->rl.fromext);
    EXPECT_FALSE(extsubchords->rl.fromscale);
    listflats = useflats = false;
}

TEST_F(GenPopupItems, StoreInGraphicsListGoesToTheCheckedViews)
{
    list({{CEG, "C  E  G  "}});
    struct Case {
        bool fret, kb;
        int fretHisi, kbHisi;
    };
    // (The two display items are one radio group: at most one is checked.)
    for (const Case &c : {Case{false, false, 1, 1}, Case{true, false, 2, 1}, Case{false, true, 1, 2}}) {
        pg->hisi = GuitarGraph->hisi = 1;
        pg->hislist[2] = GuitarGraph->hislist[2] = 0;
        graphset = 0;
        Form1->Fretboard1->setChecked(c.fret);
        Form1->Keyboard1->setChecked(c.kb);
        g->StoreinGaphicsClick(nullptr);
        EXPECT_EQ(graphset, CEG);
        EXPECT_EQ(GuitarGraph->hisi, c.fretHisi) << c.fret << c.kb;
        EXPECT_EQ(pg->hisi, c.kbHisi) << c.fret << c.kb;
        EXPECT_EQ(GuitarGraph->hislist[2], c.fret ? CEG : 0);
        EXPECT_EQ(pg->hislist[2], c.kb ? CEG : 0);
    }
    // The slot's marks are the view's marked keys; the 21st store overwrites slot 1.
    Form1->Fretboard1->setChecked(false);
    Form1->Keyboard1->setChecked(true);
    keypos[E]->marked[4] = true;
    pg->hisi = 20;
    g->StoreinGaphicsClick(nullptr);
    EXPECT_EQ(pg->hisi, 1);
    EXPECT_EQ(pg->hislist[1], CEG);
    EXPECT_TRUE(pg->hislistint[1][E][4]);
    EXPECT_FALSE(pg->hislistint[1][C][4]);
}

// ------------------------------------------------------------------ the scale selector's popup

TEST_F(GenPopupItems, ScaleItemsReadTheFirst22CharactersOrTheWholeLine)
{
    ASSERT_EQ(Form1->cvttoset(SCALETEXT.substr(0, 22)), CEG);
    ASSERT_EQ(Form1->cvttoset(SCALETEXT), CEG | classes({Fs}));
    g->ComboBox1->setText(SCALETEXT);
    // "Keyboard": the marks stay.
    keypos[G]->marked[3] = true;
    mp->arpedit = true;
    g->Keyboard2Click(nullptr);
    EXPECT_EQ(graphset, CEG);
    EXPECT_FALSE(mp->arpedit);
    EXPECT_TRUE(keypos[G]->marked[3]);
    EXPECT_TRUE(pg->Showing());
    // ... and under "Combn" it joins the shown chord.
    pg->keepshow->setChecked(true);
    graphset = classes({Cs});
    g->Keyboard2Click(nullptr);
    EXPECT_EQ(graphset, CEG | classes({Cs}));
    pg->keepshow->setChecked(false);
    // "Fretboard"
    GuitarGraph->gmr2set = 0;
    g->Fretboard1Click(nullptr);
    EXPECT_EQ(GuitarGraph->gmr2set, CEG);
    EXPECT_EQ(g->globmr2set, CEG);
    EXPECT_TRUE(GuitarGraph->Showing());
    // "Copy": the first 22 characters, or a shorter line whole.
    g->Copy1Click(nullptr);
    EXPECT_EQ(clipboard().AsText(), SCALETEXT.substr(0, 22));
    g->ComboBox1->setText("C  E  G");
    g->Copy1Click(nullptr);
    EXPECT_EQ(clipboard().AsText(), "C  E  G");
    // "Store in Graphics list" reads the whole line; "___ Both" stores into both views.
    g->ComboBox1->setText(SCALETEXT);
    g->scaleStore(true, true);
    EXPECT_EQ(graphset, CEG | classes({Fs}));
    EXPECT_EQ(GuitarGraph->hislist[2], CEG | classes({Fs}));
    EXPECT_EQ(pg->hislist[2], CEG | classes({Fs}));
    g->scaleStore(false, true);
    EXPECT_EQ(GuitarGraph->hisi, 2);
    EXPECT_EQ(pg->hisi, 3);
}

TEST_F(GenPopupItems, ShowNeighboringScalesOfTheSelectorLine)
{
    const std::string cmajor = "C  D  E  F  G  A  B   -C Major";
    g->ComboBox1->setText(cmajor);
    Form1->scalebut = true;
    g->ShowneighboringKeys1Click(nullptr);
    TKeyPickForm *k = KeyPickForm;
    EXPECT_FALSE(Form1->scalebut);
    EXPECT_EQ(graphset, CMAJOR);
    EXPECT_EQ(k->Caption(), "Neighboring for  " + cmajor);
    EXPECT_TRUE(k->Showing());
    ASSERT_GT(k->numscales, 1);
    for (int n = 1; n <= k->numscales; ++n) {
        const pcset S = k->rowScale(n);
        const int out = std::popcount(unsigned(S & ~CMAJOR & ALLCLASSES));
        EXPECT_TRUE(out <= 1 || (CMAJOR & ~S & ALLCLASSES) == 0) << n;
    }
}

TEST_F(GenPopupItems, DoubleClickOnTheScaleCaptionShowsTheInputScale)
{
    inscale = CMAJOR;
    struct Case {
        bool kb, fret;
    };
    for (const Case &c : {Case{true, false}, Case{false, true}}) {
        PianoGraph->Hide();
        GuitarGraph->Hide();
        markEverything();
        graphset = 0;
        Form1->Keyboard1->setChecked(c.kb);
        Form1->Fretboard1->setChecked(c.fret);
        g->KeyfieldLabDblClick(nullptr);
        EXPECT_EQ(graphset, CMAJOR);
        EXPECT_EQ(keyMarks(), 0);
        EXPECT_EQ(fretMarks(), 0);
        EXPECT_EQ(PianoGraph->Showing(), c.kb);
        EXPECT_EQ(GuitarGraph->Showing(), c.fret);
    }
    inscale = ALLCLASSES;
}
