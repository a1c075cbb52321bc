// "Clear All" of the generator's input-key popup, and "Run List" running it when lists are
// categorized under scales.
#include "mainwindow/form_fixture.h"

namespace {

class ClearAll : public MainWindowTest {
protected:
    void giveAScale()
    {
        f().keyfield->Items().Clear();
        f().keyfield->Items().Add("C  Major ");
        f().keyfield->Items().Add("G  Major ");
        f().keyfield->setText("G  Major ");
        inscale = pcs({1, 3, 5, 6, 8, 10, 11});  // G major: G A B C D E F#
    }
    void TearDown() override
    {
        f().Catagorize->setChecked(false);
        MainWindowTest::TearDown();
    }
};

TEST_F(ClearAll, EmptiesTheInputScaleAndAllowsEveryClass)
{
    giveAScale();
    Generate->ClearInpurKey1Click(nullptr);
    EXPECT_EQ(f().keyfield->Items().Count(), 0);
    EXPECT_EQ(f().keyfield->Text(), "");
    EXPECT_EQ(inscale, 8190);
}

TEST_F(ClearAll, RunListClearsTheInputScaleOnlyWhenCategorizing)
{
    put(1, "C  E  G  ");
    for (bool categorize : {false, true}) {
        SCOPED_TRACE(categorize ? "categorized" : "not categorized");
        giveAScale();
        f().Catagorize->setChecked(categorize);
        f().run2->Click();
        EXPECT_EQ(f().keyfield->Items().Count(), categorize ? 0 : 2);
        EXPECT_EQ(f().keyfield->Text(), categorize ? "" : "G  Major ");
    }
}

}  // namespace
