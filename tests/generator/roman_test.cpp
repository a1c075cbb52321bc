// The Roman numeral tonic boxes of the Roman Numeral window and of the generator: opening the
// list names the tonics in the current spelling, a choice from the opened list switches Roman
// numerals on (or off) and both boxes show the tonic.
#include "common/ProgramFixture.h"
#include "gen_fixture.h"

#include "generator/Arp1Chan.h"
#include "generator/Unit2.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"

#include <QApplication>
#include <QWidget>

namespace {

class RomanTonic : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        reset();
    }
    void TearDown() override
    {
        reset();
        ProgramTest::TearDown();
    }
    static void reset()
    {
        romanon = false;
        useflats = false;
        Form1->RomanNumerals->setChecked(false);
        Arp1Chan->Hide();
        Arp1Chan->romanindx = 0;
        Arp1Chan->dropped = false;
        Arp1Chan->tonic2->setText("Off");
        Generate->engine.romanindx = 0;
        Generate->dropped = false;
        Generate->tonic2->setItemIndex(0);
    }
    // What a user does: open the list, pick item i.
    static void choose(TComboBox *box, int i)
    {
        box->setDroppedDown(true);
        box->setDroppedDown(false);
        box->setItemIndex(i);
        box->userChose(i);
    }
};

TEST_F(RomanTonic, OpeningTheListNamesTheTonicsInTheCurrentSpelling)
{
    for (TComboBox *box : {Arp1Chan->tonic2, Generate->tonic2}) {
        for (bool flats : {true, false}) {
            useflats = flats;
            box->setDroppedDown(true);
            box->setDroppedDown(false);
            ASSERT_EQ(box->Items().Count(), 13);
            EXPECT_EQ(box->Items().Strings(0), "Off");
            EXPECT_EQ(box->Items().Strings(3), flats ? "Bb" : "A#");
            EXPECT_EQ(box->Items().Strings(12), flats ? "Db" : "C#");
        }
    }
    EXPECT_TRUE(Arp1Chan->dropped);
    EXPECT_TRUE(Generate->dropped);
}

TEST_F(RomanTonic, AChoiceFromTheOpenedListSetsTheTonic)
{
    struct Case {
        const char *what;
        bool fromGenerator, flats;
        int index;
        std::string text;
        bool on;
    } const cases[] = {
        {"A# in the Roman window", false, false, 3, "A# ", true},
        {"Db in the generator", true, true, 12, "Db ", true},
        {"C in the generator", true, false, 1, "C  ", true},
        {"Gb in the Roman window", false, true, 7, "Gb ", true},
        {"Off in the Roman window", false, false, 0, "OFF", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        useflats = c.flats;
        TComboBox *box = c.fromGenerator ? Generate->tonic2 : Arp1Chan->tonic2;
        TComboBox *other = c.fromGenerator ? Arp1Chan->tonic2 : Generate->tonic2;
        choose(box, c.index);
        EXPECT_EQ(romanon, c.on);
        EXPECT_EQ(Form1->RomanNumerals->Checked(), c.on);
        EXPECT_EQ(Generate->engine.romanindx, c.index);
        if (!c.fromGenerator) {
            EXPECT_EQ(Arp1Chan->romanindx, c.index);
        }
        EXPECT_TRUE(Arp1Chan->Visible());
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(other->Text(), c.text);
        EXPECT_FALSE(Arp1Chan->dropped || Generate->dropped);
    }
}

TEST_F(RomanTonic, OnlyAChoiceFromTheOpenedListCounts)
{
    for (TComboBox *box : {Arp1Chan->tonic2, Generate->tonic2}) {
        box->setItemIndex(4);
        box->userChose(4);
        EXPECT_FALSE(romanon);
        EXPECT_EQ(Generate->engine.romanindx, 0);
        EXPECT_FALSE(Arp1Chan->Visible());
    }
    // Once chosen, the next choice needs the list opened again.
    choose(Arp1Chan->tonic2, 4);
    ASSERT_TRUE(romanon);
    Arp1Chan->tonic2->setItemIndex(0);
    Arp1Chan->tonic2->userChose(0);
    EXPECT_TRUE(romanon);
    EXPECT_EQ(Arp1Chan->romanindx, 4);
}

TEST_F(RomanTonic, TheNextNamingPassUsesTheTonic)
{
    fillNameTables();
    smallLibrary();
    choose(Generate->tonic2, 1);  // C
    listRows({"C E G", "G B D"});
    Generate->engine.prepromr2();
    EXPECT_EQ(genlist[1].rowname.substr(0, 3), "I  ");
    EXPECT_EQ(genlist[2].rowname.substr(0, 3), "V  ");
}

// The window as the program starts it: its box reads "Off" until a tonic is chosen, and its
// label says that a tonic shows at the next Run; in every skin the label stays whole inside
// the window, beside the box.
TEST_F(RomanTonic, TheRomanNumeralWindowAsCreated)
{
    TArp1Chan w;
    w.FormCreate();
    EXPECT_EQ(w.Caption(), "Roman Numeral");
    EXPECT_EQ(w.tonic2->Text(), "Off");
    ASSERT_NE(w.runLabel, nullptr);
    EXPECT_EQ(w.runLabel->Caption(), "Roman Numerals  (Run)");
    const std::string skinWas = Form1->sSkinManager1->SkinDirectory();
    Form1->sSkinManager1->setSkinDirectory(std::string(QV_SOURCE_DIR) + "/Skins/");
    for (int i = 0; i < skinItemCount; ++i) {
        Form1->skinItemClick(i);
        w.Show();
        QApplication::processEvents();
        const char *skin = skinItems()[static_cast<size_t>(i)].caption;
        const TControl *l = w.runLabel, *b = w.tonic2;
        EXPECT_TRUE(l->Visible()) << skin;
        const int textWidth = std::max(l->Width(), w.runLabel->widget()->sizeHint().width());
        EXPECT_LE(l->Left() + textWidth, w.ClientWidth()) << skin;
        EXPECT_LE(l->Top() + l->Height(), w.ClientHeight()) << skin;
        const bool apart = l->Left() >= b->Left() + b->Width() || l->Top() >= b->Top() + b->Height();
        EXPECT_TRUE(apart) << skin << ": the label covers the box";
        w.Hide();
    }
    Form1->skinItemClick(skinIndex("Fluent Night"));
    Form1->sSkinManager1->setSkinDirectory(skinWas);
}

}  // namespace
