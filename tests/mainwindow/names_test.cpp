// Input names: the spelling they are given in, how long a name holds, and the notes a typed chord
// stands for on the views.
#include "mainwindow/form_fixture.h"

#include "common/GenSwitches.h"
#include "midi/layout.h"

#include <vector>

namespace {

class InputNames : public MainWindowTest {
protected:
    void TearDown() override
    {
        genswitch::reset();
        f().keySpanClick(0);  // "12 Keys", as at start
        MainWindowTest::TearDown();
    }
    // The key list's choice with the generator shown: under "Calculated" the key sets the
    // spelling.
    void chooseKey(const std::string &key)
    {
        Generate->Show();
        f().keyfield->Items().Clear();
        f().keyfield->Items().Add(key);
        f().keyfield->setItemIndex(0);
        f().keyfield->userChose(0);
        Generate->Hide();
    }
    std::vector<std::string> shownNames(int count)
    {
        std::vector<std::string> v;
        for (int k = 1; k <= count; ++k)
            v.push_back(f().Edit[16 + k]->Text());
        return v;
    }
    void visit(int p) { f().page->setValue(p); }
};

// A chord typed at start-up is named in sharps, the spelling in force ("Calculated" with sharps),
// and the keyboard view names it the same. Once a key turns the calculated spelling to flats, a
// chord typed then is named in flats, and every name holds while its text and the spelling item
// stay: leaving the box, page visits, Copy and Paste Page. "Sharps" and "Flats" name every input
// of every page in their spelling.
TEST_F(InputNames, NamedInTheSpellingInForceAndKeptUntilTextOrSpellingItemChange)
{
    put(1, "F# A  C# E  ");
    put(2, "F# A# C# E  ");
    put(3, "Db F  Ab ");
    EXPECT_EQ(shownNames(3), (std::vector<std::string>{"F#  m7 ", "F#  7 ", "C#  M "}));
    f().Edit[3]->DblClick();
    EXPECT_EQ(PianoGraph->Caption(), "C#  M ") << "the keyboard view names it as its box does";

    chooseKey("C  C# D  ");
    ASSERT_TRUE(useflats) << "C and C# would share a letter in sharps";
    ASSERT_TRUE(f().Cal->Checked());
    put(4, "A# D  F  ");
    const std::vector<std::string> names = {"F#  m7 ", "F#  7 ", "C#  M ", "Bb  M "};
    EXPECT_EQ(shownNames(4), names) << "typed";
    for (int k = 1; k <= 4; ++k)
        f().EditExit(k);
    EXPECT_EQ(shownNames(4), names) << "boxes left unchanged";
    visit(2);
    visit(1);
    EXPECT_EQ(shownNames(4), names) << "page visited";
    EXPECT_EQ(inputrecs[1].sixset, pcs({5, 8, 12, 3})) << "the visit parsed the page";

    f().Copyall1->Click();
    visit(3);
    f().Pasteall1->Click();
    EXPECT_EQ(shownNames(4), names) << "pasted";
    visit(1);
    visit(3);
    EXPECT_EQ(shownNames(4), names) << "pasted page visited";

    // A changed text is named anew, in the spelling in force.
    put(2, "F# A# C# ");
    EXPECT_EQ(f().Edit[18]->Text(), "Gb  M ");

    f().Sharps1->Click();
    const std::vector<std::string> sharps = {"F#  m7 ", "F#  M ", "C#  M ", "A#  M "};
    EXPECT_EQ(shownNames(4), sharps) << "Sharps";
    EXPECT_EQ(chordpages[1].chnms[2], "F#  7 ") << "Sharps on a page not shown";
    EXPECT_EQ(chordpages[1].chnms[4], "A#  M ");
    visit(1);
    EXPECT_EQ(shownNames(4), (std::vector<std::string>{"F#  m7 ", "F#  7 ", "C#  M ", "A#  M "}));

    f().Flats1->Click();
    EXPECT_EQ(shownNames(4), (std::vector<std::string>{"Gb  m7 ", "Gb  7 ", "Db  M ", "Bb  M "})) << "Flats";
    visit(3);
    EXPECT_EQ(shownNames(4), (std::vector<std::string>{"Gb  m7 ", "Gb  M ", "Db  M ", "Bb  M "}));

    // Back to "Calculated" from "Sharps": the spelling the key calculated (flats) comes back and
    // the names given under "Sharps" follow it on every page.
    f().Sharps1->Click();
    f().Cal->Click();
    EXPECT_TRUE(useflats);
    EXPECT_EQ(shownNames(4), (std::vector<std::string>{"Gb  m7 ", "Gb  M ", "Db  M ", "Bb  M "})) << "Calculated";
    visit(1);
    EXPECT_EQ(shownNames(4), (std::vector<std::string>{"Gb  m7 ", "Gb  7 ", "Db  M ", "Bb  M "}));
}

// A chord spelled with Cb, Fb, E# or B# is one chord on every path: its name typed and after a
// page visit, the keyboard view's chord from the "Keyboard" button and from a double click on
// the box, and the notes the view's "Play" button sends.
TEST_F(InputNames, RareSpellingsAreTheSameChordOnEveryPath)
{
    struct Case {
        std::string text, name;
        pcset set;
    } const cases[] = {
        {"G# B# D# F# ", "G#  7 ", pcs({7, 11, 2, 5})},
        {"Cb Eb Gb ", "B   M ", pcs({10, 2, 5})},
        {"E# G# B# ", "F   m ", pcs({4, 7, 11})},
        {"Fb Ab Cb ", "E   M ", pcs({3, 7, 10})},
    };
    LayoutForm->NoteOn(60, 0, 1);  // the port opens
    genswitch::play(true);
    f().keySpanClick(3);  // "43 Keys": the "Play" button sounds every shown key, not a window of them
    // The pitch classes of the notes the keyboard view's "Play" button sends.
    auto played = [&] {
        mem->clearSent();
        PianoGraph->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
        pcset s = 0;
        for (const std::vector<uint8_t> &b : mem->sentBytes())
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0)
                pcAdd(s, (b[1] % 12 + 11) % 12 == 0 ? 12 : (b[1] % 12 + 11) % 12);
        PianoGraph->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
        return s;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        put(1, c.text);
        EXPECT_EQ(f().Edit[17]->Text(), c.name) << "typed";
        EXPECT_EQ(curpage.chordsets[1], c.set);

        f().KeyboardButton->Click();
        EXPECT_EQ(graphset, c.set) << "Keyboard button";
        EXPECT_EQ(played(), c.set) << "Keyboard button";

        graphset = 0;
        f().Edit[1]->DblClick();
        EXPECT_EQ(graphset, c.set) << "double click";
        EXPECT_EQ(PianoGraph->Caption(), c.name) << "double click";
        EXPECT_EQ(played(), c.set) << "double click";

        // The same text brought to page 2 unnamed: a visit names it from its parse.
        chordpages[2] = {};
        chordpages[2].lett = true;
        chordpages[2].chords[1] = c.text;
        visit(2);
        EXPECT_EQ(f().Edit[17]->Text(), c.name) << "page visited";
        visit(1);
    }
}

}  // namespace
