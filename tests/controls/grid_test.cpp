// The string grid: cells, sizes, current cell and selection, hit testing, drawing.
#include "Helpers.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
// Exercises the string grid through a form that holds a 300 x 200 pixel grid of 300 columns by 100
// rows. Each test builds its own window, so nothing carries over between them. Cell text, current
// cell and selection are checked without showing the form, while the hit-testing and input tests
// call Show() first and the drawing test renders through grabForm. The pixel positions expected
// below rest on a pitch of 16: a 15-pixel cell plus one grid line.
struct GridWindow : TForm {
    TStringGrid g{this, "grid"};
    GridWindow()
    {
        setBounds(0, 0, 400, 300);
        g.setBounds(0, 0, 300, 200);
        g.setDefaultColWidth(15);
        g.setDefaultRowHeight(15);
        g.setColCount(300);
        g.setRowCount(100);
    }
};
}

TEST(Grid, CellsKeepTheirTextAcrossResizesAndIgnoreBadIndices)
{
    GridWindow w;
    w.g.setCells(0, 0, "name");
    w.g.setCells(5, 0, "X");
    w.g.setCells(299, 99, "last");
    EXPECT_EQ(w.g.Cells(5, 0), "X");
    EXPECT_EQ(w.g.Cells(299, 99), "last");
    // Column 300 is the first past the end, as indices run from 0 to 299. Writes outside the grid
    // are dropped and reads there give an empty string.
    w.g.setCells(300, 0, "out");
    w.g.setCells(-1, 3, "out");
    EXPECT_EQ(w.g.Cells(300, 0), "");
    EXPECT_EQ(w.g.Cells(0, 100), "");

    w.g.setColCount(10);  // shrinking keeps what still fits
    EXPECT_EQ(w.g.Cells(5, 0), "X");
    EXPECT_EQ(w.g.Cells(0, 0), "name");
    w.g.setColCount(20);
    EXPECT_EQ(w.g.Cells(15, 0), "");
    w.g.setRowCount(2);
    EXPECT_EQ(w.g.Cells(5, 0), "X");
    w.g.clearAll();
    EXPECT_EQ(w.g.Cells(5, 0), "");
}

TEST(Grid, CurrentCellAsksOnSelectCellThenClicks)
{
    GridWindow w;
    std::vector<std::string> ran;
    bool allow = true;
    w.g.OnSelectCell = [&](TObject *, int c, int r, bool &can) {
        ran.push_back("select " + std::to_string(c) + "," + std::to_string(r));
        can = allow;
    };
    w.g.OnClick = [&](TObject *) { ran.push_back("click"); };
    w.g.setRow(4);
    w.g.setRow(4);  // same row: nothing
    allow = false;
    // The handler is asked about the candidate cell, 7,4, before the move, so its refusal leaves
    // the column at 1.
    w.g.setCol(7);  // refused, but the click still comes, as in the original
    EXPECT_EQ(w.g.Col(), 1);
    EXPECT_EQ(w.g.Row(), 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"select 1,4", "click", "select 7,4", "click"}));
    ran.clear();
    // allow is still false, so an unchanged row alone would prove little. The empty log shows that
    // both calls are dropped before the handler is asked.
    w.g.setRow(0);   // fixed row: not a current cell
    w.g.setCol(500);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(w.g.Row(), 4);
}

TEST(Grid, SelectionFollowsOptions)
{
    GridWindow w;
    // The rectangle is left, top, right, bottom, and its bottom right corner, 6,5, becomes the
    // current cell.
    w.g.setSelection(TGridRect{2, 3, 6, 5});
    EXPECT_EQ(w.g.Selection(), (TGridRect{2, 3, 6, 5}));
    EXPECT_EQ(w.g.Col(), 6);
    EXPECT_EQ(w.g.Row(), 5);
    // Row selection widens the columns to every unfixed one, 1 to 299, and keeps rows 3 to 5.
    w.g.setOptions(TGridOptions{goRowSelect, goRangeSelect});
    EXPECT_EQ(w.g.Selection(), (TGridRect{1, 3, 299, 5}));
    // Without goRangeSelect the selection shrinks to the current cell, which the widening had not
    // moved.
    w.g.setOptions(TGridOptions{goVertLine});
    EXPECT_EQ(w.g.Selection(), (TGridRect{6, 5, 6, 5}));
}

TEST(Grid, MouseToCellCountsFixedCellsGridLinesAndScrolling)
{
    GridWindow w;
    w.Show();
    // Cell n covers pixels 16n to 16n + 15, so x = 50 falls in column 3 and y = 33 in row 2. One
    // negative coordinate makes both results -1.
    struct Case {
        int x, y, col, row;
    } cases[] = {
        {0, 0, 0, 0}, {14, 14, 0, 0}, {15, 15, 0, 0},  // the grid line belongs to the cell before
        {16, 16, 1, 1}, {16 * 3 + 2, 16 * 2 + 1, 3, 2}, {-1, 5, -1, -1}, {5, -3, -1, -1},
    };
    for (const Case &c : cases) {
        int col, row;
        w.g.MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    w.g.setTopRow(10);
    w.g.setLeftCol(20);
    int col, row;
    w.g.MouseToCell(16 + 5, 16 + 5, col, row);
    EXPECT_EQ(col, 20);
    EXPECT_EQ(row, 10);
    // y = 37 lies in the third 16-pixel band: the fixed row, then row 10, then row 11.
    w.g.MouseToCell(5, 16 * 2 + 5, col, row);  // fixed column, second scrolled row
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 11);
    // The rectangle leaves out the grid line: 16 to 31 is 15 pixels wide.
    EXPECT_EQ(w.g.CellRect(20, 10), Rect(16, 16, 31, 31));
    EXPECT_TRUE(w.g.CellRect(5, 5).IsEmpty());  // scrolled out of view
}

TEST(Grid, MouseSelectsAndKeysMoveAndScroll)
{
    GridWindow w;
    w.Show();
    std::vector<std::string> ran;
    w.g.OnSelectCell = [&](TObject *, int c, int r, bool &) { ran.push_back("sel " + std::to_string(c) + "," + std::to_string(r)); };
    w.g.OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ran.push_back("down"); };
    w.g.OnClick = [&](TObject *) { ran.push_back("click"); };
    w.g.OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ran.push_back("up"); };
    QWidget *vp = w.g.widget()->findChild<QWidget *>("qt_scrollarea_viewport");
    ASSERT_NE(vp, nullptr);
    // The point is 53,37, which is cell 3,2. The cell is selected before OnMouseDown runs, and
    // OnClick comes before OnMouseUp.
    qvtest::click(vp, QPoint(16 * 3 + 5, 16 * 2 + 5));
    EXPECT_EQ(ran, (std::vector<std::string>{"sel 3,2", "down", "click", "up"}));
    EXPECT_EQ(w.g.Col(), 3);
    EXPECT_EQ(w.g.Row(), 2);

    w.g.SetFocus();
    int visible = w.g.VisibleRowCount();
    ASSERT_GT(visible, 3);
    // Two presses more than the rows in view carry the current row past the bottom edge, which
    // forces a scroll.
    for (int i = 0; i < visible + 2; ++i)
        qvtest::key(w.g.widget(), Qt::Key_Down);
    EXPECT_EQ(w.g.Row(), 2 + visible + 2);
    EXPECT_GT(w.g.TopRow(), 1);  // scrolled so the current row shows
    int r = w.g.Row();
    EXPECT_FALSE(w.g.CellRect(3, r).IsEmpty());
}

TEST(Grid, DrawCellHookPaintsOverTheDefaultAndOnlyVisibleCellsArePainted)
{
    GridWindow w;
    w.g.setCells(2, 2, "X");
    int calls = 0;
    w.g.OnDrawCell = [&](TObject *, int c, int r, TRect rect, TGridDrawState st) {
        ++calls;
        if (c == 2 && r == 2) {
            w.g.Canvas().Brush().setColor(clLime);
            w.g.Canvas().FillRect(rect);
        }
        EXPECT_EQ(st.has(gdFixed), c == 0 || r == 0);
    };
    QImage img = grabForm(w);
    TRect cell = w.g.CellRect(2, 2);
    QWidget *vp = w.g.widget()->findChild<QWidget *>("qt_scrollarea_viewport");
    // CellRect is relative to the grid's viewport, but the image shows the whole form, so the
    // point is mapped before its pixel is read.
    QPoint p = vp->mapTo(w.widget(), QPoint(cell.Left + 5, cell.Top + 5));
    EXPECT_EQ(img.pixelColor(p), QColor(0, 255, 0));
    // 300 x 100 cells, but only those in the 300 x 200 view get drawn.
    EXPECT_GT(calls, 0);
    // About 19 columns by 13 rows fit, 247 cells. The limit of 560 leaves room for a second paint
    // yet stays far below the 30000 cells of the grid.
    EXPECT_LT(calls, 2 * 20 * 14);
}
