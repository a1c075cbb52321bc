// Value helpers and string lists.
#include "controls/Controls.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QTemporaryDir>

// Checks number and colour conversions, flag sets and string lists by comparing their results with
// fixed expectations. Each test builds its own objects, so none depends on another having run
// first. The list tests watch edits through a listener callback as well as through the stored
// lines, so both contents and notifications are pinned down.
TEST(Values, StrToIntDefReadsNumbersAndFallsBack)
{
    struct Case {
        const char *text;
        // No row holds a valid -1, so that result can only be the fallback. Leading blanks are
        // accepted but a trailing one is refused, and $1F gives 1 * 16 + 15 = 31. The lowest int
        // is written as a subtraction because 2147483648 does not fit an int literal.
        int expect;
    } cases[] = {
        {"12", 12}, {"-7", -7}, {"+3", 3}, {"  42", 42}, {"$1F", 31}, {"0x10", 16},
        {"", -1}, {"abc", -1}, {"12a", -1}, {"4 ", -1}, {"-", -1}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"2147483648", -1}, {"99999999999", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToIntDef(c.text, -1), c.expect) << '"' << c.text << '"';
    EXPECT_EQ(IntToStr(-15), "-15");
}

TEST(Values, ColoursKeepWindowsOrderAndSystemColoursStayDistinct)
{
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(clBlue), QColor(0, 0, 255));
    EXPECT_EQ(toQColor(RGBToColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(fromQColor(QColor(10, 20, 30)), RGBToColor(10, 20, 30));
    // System colours compare as themselves but draw as plain colours.
    EXPECT_NE(clWindow, clWhite);
    EXPECT_NE(clBtnShadow, clGray);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(toQColor(clNone).alpha(), 0);
}

TEST(Values, ShiftStatesAndFontStylesAreSets)
{
    TShiftState s = ssShift | ssLeft;
    EXPECT_TRUE(s.has(ssShift));
    EXPECT_TRUE(s.has(ssLeft));
    EXPECT_FALSE(s.has(ssCtrl));
    EXPECT_TRUE(TShiftState().empty());

    TFontStyles st{fsBold};
    st.add(fsItalic);
    EXPECT_TRUE(st.has(fsBold) && st.has(fsItalic));
    st.remove(fsBold);
    EXPECT_EQ(st, TFontStyles{fsItalic});
}

TEST(Strings, EditsNotifyAndIgnoreBadIndices)
{
    TStrings s;
    std::vector<std::pair<TStringsChange, int>> seen;
    s.listener = [&](TStringsChange w, int i) { seen.emplace_back(w, i); };
    EXPECT_EQ(s.Add("a"), 0);
    EXPECT_EQ(s.Add("b"), 1);
    // The list goes from a, b to a, x, b, then A, x, b, and the delete at 2 leaves A, x.
    s.Insert(1, "x");
    s.setStrings(0, "A");
    s.Delete(2);
    EXPECT_EQ(s.Text(), "A\nx");
    // Two adds, an insert, a replacement and a delete make five notices; stopping here on a
    // mismatch keeps the indexing below in range.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2], std::make_pair(TStringsChange::Inserted, 1));
    EXPECT_EQ(seen[4], std::make_pair(TStringsChange::Deleted, 2));

    // Out-of-range indices are ignored, never a crash.
    seen.clear();
    s.Delete(5);
    s.Delete(-1);
    s.setStrings(9, "no");
    s.Insert(7, "no");
    EXPECT_EQ(s[9], "");
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(seen.empty());

    EXPECT_EQ(s.IndexOf("a"), 0);  // case is ignored
    s.setCaseSensitive(true);
    EXPECT_EQ(s.IndexOf("a"), -1);
}

TEST(Strings, TextSplitsAllLineEndsAndBatchesNotices)
{
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        TStrings s;
        int notices = 0;
        s.listener = [&](TStringsChange, int) { ++notices; };
        s.setText(c.text);
        EXPECT_EQ(s.lines(), c.lines) << c.text;
        // Zero is allowed too, since setting empty text on an empty list changes nothing.
        EXPECT_LE(notices, 1) << c.text;
    }
}

TEST(Strings, SortedListKeepsOrderAndFinds)
{
    TStringList l;
    l.setSorted(true);
    // C must land between b and d, which a plain byte comparison would not do, as capitals sort
    // before small letters there.
    for (const char *s : {"d", "b", "C", "a", "b"})
        l.Add(s);
    EXPECT_EQ(l.lines(), (std::vector<std::string>{"a", "b", "C", "d"}));  // duplicate ignored
    EXPECT_EQ(l.IndexOf("c"), 2);
    EXPECT_EQ(l.IndexOf("e"), -1);
    l.setDuplicates(dupAccept);
    l.Add("b");
    EXPECT_EQ(l.Count(), 5);
    l.Insert(0, "zz");  // a sorted list places items itself
    EXPECT_EQ(l.Count(), 5);
}

TEST(Strings, FilesRoundTripAndMissingFileFails)
{
    QTemporaryDir dir;
    std::string path = (dir.path() + "/list.txt").toStdString();
    TStringList a;
    // The blank third line must survive the trip through the file.
    a.setText("one\ntwo\n\nfour");
    ASSERT_TRUE(a.SaveToFile(path));
    TStringList b;
    ASSERT_TRUE(b.LoadFromFile(path));
    EXPECT_EQ(b.lines(), a.lines());
    EXPECT_FALSE(b.LoadFromFile(path + ".missing"));
    // A failed load must leave the earlier lines in place.
    EXPECT_EQ(b.lines(), a.lines());
}
