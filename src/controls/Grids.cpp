/*
 * Stores a table of strings with its own width per column and height per row, and paints the part
 * in view on the viewport of a Qt scroll area. GridAxis converts between cell indices and pixels
 * for one direction, and a fresh one is built for each question. Mouse, key and Col/Row moves go
 * through moveCurrent, which asks OnSelectCell, stores the current cell and scrolls it into view.
 * The scroll bars carry TopRow and LeftCol as their values, so updateScrollBars must follow a
 * change of counts, sizes or fixed cells.
 */
#include "controls/Grids.h"

#include "controls/Internal.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// One direction of the grid: the column widths across or the row heights down. The first
// `fixed` cells never scroll; the scrolled ones are shown from `first` (LeftCol / TopRow).
struct GridAxis {
    // Held by reference: an axis is for immediate use, as a later change to the grid's size
    // vectors or counts leaves it stale.
    const std::vector<int> &sizes;
    // The grid keeps fixed <= count - 1 and first >= fixed, so at least one cell can scroll and
    // the index loops stay in range. line and view are pixels: grid line thickness and viewport
    // length.
    int count, fixed, first, line, view;

    bool hidden(int i) const { return i >= fixed && i < first; }
    int fixedExtent() const
    {
        int e = 0;
        for (int k = 0; k < fixed; ++k)
            e += sizes[size_t(k)] + line;
        return e;
    }
    // Where cell i starts in the view, or -1 when it is not shown.
    int edge(int i) const
    {
        if (i < 0 || i >= count || hidden(i))
            return -1;
        // Adds up the fixed cells before i, then the scrolled ones from first. With sizes of 64, a
        // line of 1, one fixed cell and first = 3, cell 4 starts at 65 + 65 = 130. The second loop
        // gives up once x passes the view, so a far cell costs no full walk.
        int x = 0;
        for (int k = 0; k < std::min(i, fixed); ++k)
            x += sizes[size_t(k)] + line;
        if (i >= fixed)
            for (int k = first; k < i && x < view; ++k)
                x += sizes[size_t(k)] + line;
        return x < view ? x : -1;
    }
    // The cell at a view position (a grid line belongs to the cell before it), or -1.
    int at(int pos) const
    {
        int x = 0;
        for (int i = 0; i < count; ++i) {
            if (hidden(i))
                continue;
            x += sizes[size_t(i)] + line;
            if (pos < x)
                return i;
        }
        return -1;
    }
    // Scrolled cells shown whole.
    int visible() const
    {
        int x = fixedExtent(), n = 0;
        for (int i = first; i < count; ++i) {
            // The line after a cell need not fit for the cell to count as whole. With one fixed
            // cell, sizes of 64 and a line of 1, a view of 259 holds three scrolled cells: they
            // end at 129, 194 and 259.
            x += sizes[size_t(i)];
            if (x > view)
                break;
            x += line;
            ++n;
        }
        return n;
    }
    // The highest first cell that still fills the view.
    int maxFirst() const
    {
        // Walks back from the last cell while whole cells still fit beside the fixed ones. Ten
        // cells of 64 with a line of 1, one of them fixed, in a view of 259 leave a room of 194:
        // cells 9, 8 and 7 fit (64, 129, 194), so the result is 7.
        int room = view - fixedExtent();
        int t = count - 1, acc = 0;
        while (t >= fixed && acc + sizes[size_t(t)] <= room) {
            acc += sizes[size_t(t)] + line;
            --t;
        }
        // When not even the last cell fits, t + 1 equals count, and the inner min brings it back
        // to the last cell.
        return std::max(fixed, std::min(count - 1, t + 1));
    }
    // The first cell to show so that cell i is in view (first itself when it already is).
    int firstShowing(int i) const
    {
        // Fixed cells are outside the scrolled part, so no scrolling is needed for them.
        if (i < fixed)
            return first;
        // A cell scrolled off before first becomes the first one itself, the smallest move that
        // shows it.
        if (i < first)
            return i;
        int fixedExt = fixedExtent();
        // Smallest first that shows cell i whole.
        int acc = sizes[size_t(i)];
        // Steps back from i while the cell before it still fits, but no further than first. With
        // one fixed cell, sizes of 64, a line of 1, a view of 259 and first = 1, cell 5 takes in 4
        // and 3 (194, then 259 pixels) and the result is 3.
        int t = i;
        while (t > first && fixedExt + acc + line + sizes[size_t(t - 1)] <= view) {
            acc += line + sizes[size_t(t - 1)];
            --t;
        }
        // A cell too big for the room stops the loop at once, so t is still i and the cell is
        // shown from its start.
        return fixedExt + acc > view || t > first ? t : first;
    }
};

// The Qt side of the grid: it hands paint, resize and scroll events to the TStringGrid and keeps
// no cell data of its own.
class GridWidget : public QAbstractScrollArea {
public:
    GridWidget(TStringGrid *g, QWidget *parent) : QAbstractScrollArea(parent), grid(g)
    {
        // paintCells fills the whole background itself, so Qt need not do it first.
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Not owned. The grid's destructor sets it to null, which is why the handlers test it before
    // use.
    TStringGrid *grid;
    // True while updateScrollBars changes the bars, so that scrollContentsBy does not take those
    // changes for the user's scrolling.
    bool updatingBars = false;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        if (!grid)
            return;
        QPainter p(viewport());
        QRect r = e->rect();
        // QRect's right and bottom are the last pixels inside, while the grid's rectangle ends one
        // past them: a QRect over pixels 0 to 9 becomes 0 to 10.
        grid->paintCells(p, Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        if (grid)
            grid->viewResized();
    }
    void scrollContentsBy(int, int) override
    {
        // The bars count in rows and columns, not pixels, so their values are passed on as TopRow
        // and LeftCol and the pixel offsets are ignored.
        if (grid && !updatingBars)
            grid->scrolled(verticalScrollBar()->value(), horizontalScrollBar()->value());
    }
    bool viewportEvent(QEvent *e) override
    {
        // Mouse handling is the grid's own (through its control); keep Qt's scrolling off it.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return QAbstractScrollArea::viewportEvent(e);
        }
    }
};

TStringGrid::TStringGrid(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    grid_ = new GridWidget(this, parentWidget());
    setWidget(grid_, 320, 120);
    bridge_->watch(grid_->viewport(), true);
    // The cells and both size vectors must be filled before updateScrollBars, which reads the
    // sizes up to the row and column counts.
    resizeCells();
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    font_.setColor(clWindowText);
    updateScrollBars();
}

TStringGrid::~TStringGrid()
{
    // Cuts the widget's way back, so an event that reaches it after this no longer calls into a
    // destroyed grid.
    if (grid_)
        grid_->grid = nullptr;
}

// ------------------------------------------------------------------ cells
std::string TStringGrid::Cells(int col, int row) const
{
    if (!validCell(col, row))
        return std::string();
    return cells_[at(col, row)];
}

void TStringGrid::setCells(int col, int row, const std::string &s)
{
    if (!validCell(col, row))
        return;
    std::string &c = cells_[at(col, row)];
    // Writing the same text again costs no repaint, which matters to programs that refresh their
    // cells often.
    if (c == s)
        return;
    c = s;
    TRect r = CellRect(col, row);
    // Only this cell is repainted. A cell scrolled out of view has an empty rectangle and needs
    // nothing until it is scrolled in.
    if (!r.IsEmpty())
        grid_->viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

intptr_t TStringGrid::Objects(int col, int row) const
{
    if (!validCell(col, row))
        return 0;
    return objects_[at(col, row)];
}

void TStringGrid::setObjects(int col, int row, intptr_t o)
{
    if (validCell(col, row))
        objects_[at(col, row)] = o;
}

void TStringGrid::clearAll()
{
    // Only the texts go; the counts, the sizes and the values in objects_ stay.
    for (auto &c : cells_)
        c.clear();
    grid_->viewport()->update();
}

void TStringGrid::resizeCells()
{
    // A different total starts over with empty cells. setColCount and setRowCount do not come
    // through here, as they keep contents.
    size_t n = size_t(colCount_) * size_t(rowCount_);
    if (cells_.size() == n)
        return;
    cells_.assign(n, std::string());
    objects_.assign(n, 0);
}

void TStringGrid::setColCount(int n)
{
    n = std::max(1, n);
    if (n == colCount_)
        return;
    // Keep the cells that remain.
    std::vector<std::string> cells(size_t(n) * size_t(rowCount_));
    // Cells are stored row by row, so another column count moves nearly every index and the
    // contents must be copied to new vectors.
    std::vector<intptr_t> objs(cells.size(), 0);
    int keep = std::min(n, colCount_);
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < keep; ++c) {
            // at() still works with the old column count here. Going from 5 columns to 3, cell (1,
            // 2) moves from 2 * 5 + 1 = 11 to 2 * 3 + 1 = 7.
            size_t from = at(c, r), to = size_t(r) * size_t(n) + size_t(c);
            cells[to] = std::move(cells_[from]);
            objs[to] = objects_[from];
        }
    cells_.swap(cells);
    objects_.swap(objs);
    // Changed only after the copy, since at() depends on it.
    colCount_ = n;
    colWidths_.resize(size_t(n), defaultColWidth_);
    // Leaves at least one column that scrolls. This has to come before the clamps below:
    // std::clamp needs its lower bound not above its upper one.
    if (fixedCols_ >= n)
        fixedCols_ = n - 1;
    col_ = std::clamp(col_, fixedCols_, n - 1);
    anchorCol_ = std::clamp(anchorCol_, fixedCols_, n - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, n - 1);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setRowCount(int n)
{
    n = std::max(1, n);
    if (n == rowCount_)
        return;
    // Rows lie one after another, so adding or dropping them at the end leaves the other cells at
    // their index and a plain resize is enough.
    cells_.resize(size_t(colCount_) * size_t(n));
    objects_.resize(cells_.size(), 0);
    rowCount_ = n;
    rowHeights_.resize(size_t(n), defaultRowHeight_);
    // As with columns, one scrolling row remains and the bounds of the clamps below stay in order.
    if (fixedRows_ >= n)
        fixedRows_ = n - 1;
    row_ = std::clamp(row_, fixedRows_, n - 1);
    anchorRow_ = std::clamp(anchorRow_, fixedRows_, n - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, n - 1);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setFixedCols(int n)
{
    // The upper limit keeps one column scrollable; a grid of one column therefore has no fixed
    // one.
    n = std::clamp(n, 0, colCount_ - 1);
    fixedCols_ = n;
    // Current cell, anchor and LeftCol are pushed out of the fixed part but not pulled back when
    // it shrinks. OnSelectCell is not asked.
    col_ = std::max(col_, n);
    anchorCol_ = std::max(anchorCol_, n);
    leftCol_ = std::max(leftCol_, n);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setFixedRows(int n)
{
    n = std::clamp(n, 0, rowCount_ - 1);
    fixedRows_ = n;
    row_ = std::max(row_, n);
    anchorRow_ = std::max(anchorRow_, n);
    topRow_ = std::max(topRow_, n);
    updateScrollBars();
    grid_->viewport()->update();
}

// ------------------------------------------------------------------ sizes
int TStringGrid::ColWidths(int i) const
{
    return i >= 0 && i < colCount_ ? colWidths_[size_t(i)] : defaultColWidth_;
}

void TStringGrid::setColWidths(int i, int w)
{
    if (i < 0 || i >= colCount_)
        return;
    // A column of width 0 shows no content but still takes up its grid line.
    colWidths_[size_t(i)] = std::max(0, w);
    updateScrollBars();
    grid_->viewport()->update();
}

int TStringGrid::RowHeights(int i) const
{
    return i >= 0 && i < rowCount_ ? rowHeights_[size_t(i)] : defaultRowHeight_;
}

void TStringGrid::setRowHeights(int i, int h)
{
    if (i < 0 || i >= rowCount_)
        return;
    rowHeights_[size_t(i)] = std::max(0, h);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setDefaultColWidth(int w)
{
    defaultColWidth_ = std::max(0, w);
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setDefaultRowHeight(int h)
{
    defaultRowHeight_ = std::max(0, h);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setGridLineWidth(int w)
{
    gridLineWidth_ = std::max(0, w);
    updateScrollBars();
    grid_->viewport()->update();
}

void TStringGrid::setOptions(TGridOptions o)
{
    options_ = o;
    grid_->viewport()->update();
}

void TStringGrid::setDefaultDrawing(bool b)
{
    defaultDrawing_ = b;
    grid_->viewport()->update();
}

void TStringGrid::setFixedColor(TColor c)
{
    fixedColor_ = c;
    grid_->viewport()->update();
}

void TStringGrid::setScrollBars(TScrollStyleGrid s)
{
    scrollBars_ = s;
    updateScrollBars();
}

// ------------------------------------------------------------------ geometry
GridAxis TStringGrid::across() const
{
    // The order of the values must match the fields of GridAxis.
    return {colWidths_, colCount_, fixedCols_, leftCol_, gridLineWidth_, grid_->viewport()->width()};
}

GridAxis TStringGrid::down() const
{
    return {rowHeights_, rowCount_, fixedRows_, topRow_, gridLineWidth_, grid_->viewport()->height()};
}

TRect TStringGrid::CellRect(int col, int row) const
{
    int x = across().edge(col), y = down().edge(row);
    // edge() gives -1 for indices out of range too, so this test also protects the lookups below.
    // The rectangle leaves out the grid lines.
    if (x < 0 || y < 0)
        return TRect{};
    return Bounds(x, y, colWidths_[size_t(col)], rowHeights_[size_t(row)]);
}

void TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = row = -1;
    if (x < 0 || y < 0)
        return;
    col = across().at(x);
    row = down().at(y);
    if (col < 0 || row < 0)
        col = row = -1;
}

TGridCoord TStringGrid::MouseCoord(int x, int y) const
{
    TGridCoord c;
    MouseToCell(x, y, c.X, c.Y);
    return c;
}

int TStringGrid::VisibleColCount() const
{
    return across().visible();
}

int TStringGrid::VisibleRowCount() const
{
    return down().visible();
}

// Brings the range, page size, visibility and position of both bars in line with the grid. It does
// not repaint or call OnTopLeftChanged; callers do that where needed.
void TStringGrid::updateScrollBars()
{
    if (!grid_)
        return;
    int maxTop = down().maxFirst();
    int maxLeft = across().maxFirst();
    // Without this flag, setRange or setValue could come back through scrolled() with one bar
    // still at its old value, and overwrite TopRow or LeftCol.
    grid_->updatingBars = true;
    QScrollBar *v = grid_->verticalScrollBar(), *h = grid_->horizontalScrollBar();
    // A bar's value is the index of the first scrolled row, so it starts at fixedRows_, and ends
    // where the last rows fill the view.
    v->setRange(fixedRows_, maxTop);
    h->setRange(fixedCols_, maxLeft);
    v->setPageStep(std::max(1, VisibleRowCount()));
    h->setPageStep(std::max(1, VisibleColCount()));
    bool vOn = scrollBars_ == gsVertical || scrollBars_ == gsBoth;
    bool hOn = scrollBars_ == gsHorizontal || scrollBars_ == gsBoth;
    grid_->setVerticalScrollBarPolicy(vOn && maxTop > fixedRows_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(hOn && maxLeft > fixedCols_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    v->setValue(topRow_);
    h->setValue(leftCol_);
    grid_->updatingBars = false;
}

void TStringGrid::viewResized()
{
    updateScrollBars();
}

// Takes over a position the bars already have, so unlike topLeftMoved it does not set them again.
void TStringGrid::scrolled(int topRow, int leftCol)
{
    if (topRow == topRow_ && leftCol == leftCol_)
        return;
    topRow_ = std::clamp(topRow, fixedRows_, rowCount_ - 1);
    leftCol_ = std::clamp(leftCol, fixedCols_, colCount_ - 1);
    grid_->viewport()->update();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TStringGrid::setTopRow(int r)
{
    r = std::clamp(r, fixedRows_, rowCount_ - 1);
    if (r == topRow_)
        return;
    topRow_ = r;
    topLeftMoved();
}

void TStringGrid::setLeftCol(int c)
{
    c = std::clamp(c, fixedCols_, colCount_ - 1);
    if (c == leftCol_)
        return;
    leftCol_ = c;
    topLeftMoved();
}

void TStringGrid::scrollInView(int c, int r)
{
    int top = down().firstShowing(r), left = across().firstShowing(c);
    // Both directions are stored before one call to topLeftMoved, so a diagonal move raises
    // OnTopLeftChanged once.
    if (top != topRow_ || left != leftCol_) {
        topRow_ = top;
        leftCol_ = left;
        topLeftMoved();
    }
}

void TStringGrid::topLeftMoved()
{
    updateScrollBars();
    grid_->viewport()->update();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// ------------------------------------------------------------------ current cell and selection
TGridRect TStringGrid::Selection() const
{
    TGridRect r;
    if (options_.has(goRangeSelect)) {
        // Anchor and current cell are opposite corners in either order: anchor (4, 2) and current
        // (1, 5) give columns 1 to 4 and rows 2 to 5.
        r.Left = std::min(anchorCol_, col_);
        r.Right = std::max(anchorCol_, col_);
        r.Top = std::min(anchorRow_, row_);
        r.Bottom = std::max(anchorRow_, row_);
    } else {
        r.Left = r.Right = col_;
        r.Top = r.Bottom = row_;
    }
    // Applied last, so it widens a range as well as a single cell to whole rows, leaving out the
    // fixed columns.
    if (options_.has(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = colCount_ - 1;
    }
    return r;
}

// Left/Top becomes the anchor and Right/Bottom the current cell. Unlike moveCurrent, this neither
// asks OnSelectCell, runs a click nor scrolls.
void TStringGrid::setSelection(const TGridRect &r)
{
    auto cc = [&](int c) { return std::clamp(c, fixedCols_, colCount_ - 1); };
    auto cr = [&](int v) { return std::clamp(v, fixedRows_, rowCount_ - 1); };
    anchorCol_ = cc(r.Left);
    anchorRow_ = cr(r.Top);
    col_ = cc(r.Right);
    row_ = cr(r.Bottom);
    grid_->viewport()->update();
}

// moveAnchor puts the anchor on the new cell and so collapses the selection; without it the range
// stretches from the old anchor. click is false for the mouse, where doMouseUp runs one click for
// the whole press and drag.
bool TStringGrid::moveCurrent(int c, int r, bool moveAnchor, bool click)
{
    if (c < fixedCols_ || r < fixedRows_ || c >= colCount_ || r >= rowCount_)
        return false;
    bool can = true;
    // Asked before anything is stored, so the handler still sees the old Col and Row.
    if (OnSelectCell)
        OnSelectCell(this, c, r, can);
    if (can) {
        col_ = c;
        row_ = r;
        // Without range selection the anchor follows the current cell, so switching goRangeSelect
        // on later does not bring up an old range.
        if (moveAnchor || !options_.has(goRangeSelect)) {
            anchorCol_ = c;
            anchorRow_ = r;
        }
        scrollInView(c, r);
        grid_->viewport()->update();
    }
    if (click)
        runClick();
    return can;
}

void TStringGrid::setCol(int c)
{
    if (c == col_ || c < fixedCols_ || c >= colCount_)
        return;
    moveCurrent(c, row_, true, true);
}

void TStringGrid::setRow(int r)
{
    if (r == row_ || r < fixedRows_ || r >= rowCount_)
        return;
    moveCurrent(col_, r, true, true);
}

// ------------------------------------------------------------------ mouse and keys
void TStringGrid::doMouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    if (!Focused())
        widget()->setFocus(Qt::MouseFocusReason);
    // The second press of a double click neither moves the cell nor sets selecting_, so its
    // release runs no further click here.
    if (b == mbLeft && !s.has(ssDouble)) {
        int c, r;
        MouseToCell(x, y, c, r);
        // Also turns away points outside the cells, where both indices are -1 and the fixed counts
        // are at least 0.
        if (c >= fixedCols_ && r >= fixedRows_) {
            bool extend = s.has(ssShift) && options_.has(goRangeSelect);
            moveCurrent(c, r, !extend, false);
            selecting_ = true;
        }
    }
    TControl::doMouseDown(b, s, x, y);
}

void TStringGrid::doMouseMove(TShiftState s, int x, int y)
{
    if (selecting_ && options_.has(goRangeSelect)) {
        int c, r;
        MouseToCell(x, y, c, r);
        // Moves only when the pointer enters another cell, so OnSelectCell is not asked again for
        // each pixel within the current one.
        if (c >= fixedCols_ && r >= fixedRows_ && (c != col_ || r != row_))
            moveCurrent(c, r, false, false);
    }
    TControl::doMouseMove(s, x, y);
}

void TStringGrid::doMouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    if (b == mbLeft && selecting_) {
        selecting_ = false;
        runClick();
    }
    TControl::doMouseUp(b, s, x, y);
}

bool TStringGrid::doKeyDown(uint16_t &key, TShiftState s)
{
    // The base class goes first and can stop the key. Since key is a reference, the switch below
    // uses the value it leaves.
    if (!TControl::doKeyDown(key, s))
        return false;
    int c = col_, r = row_;
    int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_UP: --r; break;
    case VK_DOWN: ++r; break;
    case VK_LEFT: --c; break;
    case VK_RIGHT: ++c; break;
    // May run far out of range; the clamps below bring it back. From row 3 with a page of 10 and
    // one fixed row, -7 becomes 1.
    case VK_PRIOR: r -= page; break;
    case VK_NEXT: r += page; break;
    case VK_HOME:
        if (s.has(ssCtrl))
            r = fixedRows_;
        c = fixedCols_;
        break;
    case VK_END:
        if (s.has(ssCtrl))
            r = rowCount_ - 1;
        c = colCount_ - 1;
        break;
    // Keys the grid does not use are reported as unhandled by true; the ones above return false
    // even at an edge where nothing moves.
    default: return true;
    }
    c = std::clamp(c, fixedCols_, colCount_ - 1);
    r = std::clamp(r, fixedRows_, rowCount_ - 1);
    if (c != col_ || r != row_) {
        bool extend = s.has(ssShift) && options_.has(goRangeSelect);
        moveCurrent(c, r, !extend, true);
    }
    return false;
}

void TStringGrid::scaleControl(int M, int D)
{
    TControl::scaleControl(M, D);
    // Rounds to the nearest pixel: 27 at 120/96 gives (3240 + 48) / 96 = 34. The product is taken
    // in long long so that it cannot overflow an int.
    auto sc = [&](int v) { return int(((long long)v * M + D / 2) / D); };
    defaultColWidth_ = sc(defaultColWidth_);
    defaultRowHeight_ = sc(defaultRowHeight_);
    for (int &w : colWidths_)
        w = sc(w);
    for (int &h : rowHeights_)
        h = sc(h);
    updateScrollBars();
    grid_->viewport()->update();
}

// ------------------------------------------------------------------ painting
void TStringGrid::paintCells(QPainter &p, const TRect &dirty)
{
    int vw = grid_->viewport()->width(), vh = grid_->viewport()->height();
    QColor back = toQColor(color_);
    p.fillRect(QRect(0, 0, vw, vh), back);
    TGridRect sel = Selection();
    bool focused = Focused();
    TColor lineColor = ColorToRGB(color_) == clSilver ? clGray : clSilver;
    canvas_.beginPaint(&p);
    // Rows: fixed ones, then the scrolled ones from TopRow; columns likewise.
    int y = 0;
    for (int r = 0; r < rowCount_ && y < vh; ++r) {
        // Same rule as GridAxis::hidden. The steps of x and y here must match edge() and at(), or
        // clicks and CellRect would miss the painted cells.
        if (r >= fixedRows_ && r < topRow_)
            continue;
        int h = rowHeights_[size_t(r)];
        if (y + h + gridLineWidth_ <= dirty.Top || y >= dirty.Bottom) {
            // A row outside the dirty area is not drawn but still moves y on, or the rows after it
            // would land too high.
            y += h + gridLineWidth_;
            continue;
        }
        int x = 0;
        for (int c = 0; c < colCount_ && x < vw; ++c) {
            if (c >= fixedCols_ && c < leftCol_)
                continue;
            int w = colWidths_[size_t(c)];
            if (x + w + gridLineWidth_ > dirty.Left && x < dirty.Right) {
                TRect cell = Bounds(x, y, w, h);
                TGridDrawState st;
                // Fixed cells get neither the focused nor the selected flag, even when goRowSelect
                // or a range passes by them.
                bool fixed = r < fixedRows_ || c < fixedCols_;
                if (fixed) {
                    st.bits |= gdFixed;
                } else {
                    if (focused && r == row_ && c == col_)
                        st.bits |= gdFocused;
                    if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                        st.bits |= gdSelected;
                }
                // The focused cell normally keeps its plain colours inside a selection. The event
                // still gets gdSelected for it, so a handler can choose otherwise.
                bool highlight = st.has(gdSelected) &&
                                 (!st.has(gdFocused) || options_.has(goDrawFocusSelected) || options_.has(goRowSelect));
                // Font, brush and pen are set again for each cell, so changes an OnDrawCell
                // handler makes to the canvas do not reach the next cell.
                canvas_.Font() = font_;
                canvas_.Brush().setStyle(bsSolid);
                // System colours are the skin's, so default cells keep the skin's look.
                if (highlight) {
                    canvas_.Brush().setColor(skinColor(clHighlight, widget()));
                    canvas_.Font().setColor(skinColor(clHighlightText, widget()));
                } else {
                    canvas_.Brush().setColor(skinColor(fixed ? fixedColor_ : color_, widget()));
                    canvas_.Font().setColor(skinColor(font_.Color(), widget()));
                }
                canvas_.setTextBackground(canvas_.Brush().Color());
                canvas_.Pen().setColor(clBlack);
                canvas_.Pen().setWidth(1);
                canvas_.Pen().setStyle(psSolid);
                if (defaultDrawing_) {
                    canvas_.TextRect(cell, cell.Left + 2, cell.Top + 2, cells_[at(c, r)]);
                    if (st.has(gdFocused) && !options_.has(goRowSelect)) {
                        p.save();
                        QPen pen(toQColor(highlight ? clHighlightText : clWindowText));
                        pen.setStyle(Qt::DotLine);
                        p.setPen(pen);
                        p.setBrush(Qt::NoBrush);
                        // Qt's outline with a thin pen covers one pixel more than the given size,
                        // so 63 by 23 frames a cell of 64 by 24.
                        p.drawRect(QRect(cell.Left, cell.Top, cell.Width() - 1, cell.Height() - 1));
                        p.restore();
                    }
                }
                if (OnDrawCell) {
                    p.save();
                    // Keeps the handler's drawing inside its cell; restore then removes the clip
                    // before the grid lines, which lie outside the cell.
                    p.setClipRect(QRect(cell.Left, cell.Top, cell.Width(), cell.Height()));
                    OnDrawCell(this, c, r, cell, st);
                    p.restore();
                }
                // Grid lines right of and below the cell.
                if (gridLineWidth_ > 0) {
                    // A line that is switched off still takes its width, and the background filled
                    // at the start shows there.
                    bool vline = fixed ? options_.has(goFixedVertLine) : options_.has(goVertLine);
                    bool hline = fixed ? options_.has(goFixedHorzLine) : options_.has(goHorzLine);
                    QColor lc = toQColor(fixed ? clBlack : lineColor);
                    // Both lines run on by gridLineWidth_, so that the corner where they meet is
                    // filled whichever of them is on.
                    if (vline)
                        p.fillRect(QRect(x + w, y, gridLineWidth_, h + gridLineWidth_), lc);
                    if (hline)
                        p.fillRect(QRect(x, y + h, w + gridLineWidth_, gridLineWidth_), lc);
                }
            }
            x += w + gridLineWidth_;
        }
        y += h + gridLineWidth_;
    }
    canvas_.endPaint();
}
