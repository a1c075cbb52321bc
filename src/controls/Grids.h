// The string grid: one custom-painted widget that draws only the cells in view.
#pragma once

#include "controls/Control.h"

class GridWidget;
struct GridAxis;

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect &o) const = default;
};
struct TGridCoord {
    int X = 0, Y = 0;
    bool operator==(const TGridCoord &o) const = default;
};

enum TGridOption : uint32_t {
    goFixedVertLine = 1u << 0, goFixedHorzLine = 1u << 1, goVertLine = 1u << 2, goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4, goDrawFocusSelected = 1u << 5, goRowSizing = 1u << 6,
    goColSizing = 1u << 7, goRowMoving = 1u << 8, goColMoving = 1u << 9, goEditing = 1u << 10,
    goTabs = 1u << 11, goRowSelect = 1u << 12, goAlwaysShowEditor = 1u << 13, goThumbTracking = 1u << 14
};
using TGridOptions = FlagSet<TGridOption, uint32_t, false>;

enum TGridDrawFlag : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
struct TGridDrawState {
    uint8_t bits = 0;
    constexpr bool has(TGridDrawFlag f) const { return (bits & f) != 0; }
};

enum TScrollStyleGrid { gsNone, gsHorizontal, gsVertical, gsBoth };

using TDrawCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;

// Cells(col,row). Columns and rows count from 0; the first FixedCols/FixedRows are fixed (not
// scrolled, not selectable). Moving the current cell (Col, Row, from code, mouse or keys) asks
// OnSelectCell and, when allowed, runs OnClick, as the original library does. Out-of-range
// indices are ignored (reads give ""). Painting: with DefaultDrawing the grid fills and writes
// each cell, then OnDrawCell (when set) draws over it with Canvas(); without DefaultDrawing
// OnDrawCell draws alone.
class TStringGrid : public TControl {
public:
    explicit TStringGrid(TControl *parent, const std::string &name = "");
    ~TStringGrid() override;

    std::string Cells(int col, int row) const;
    void setCells(int col, int row, const std::string &s);
    intptr_t Objects(int col, int row) const;
    void setObjects(int col, int row, intptr_t o);
    int ColCount() const { return colCount_; }
    void setColCount(int n);
    int RowCount() const { return rowCount_; }
    void setRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int Col() const { return col_; }
    void setCol(int c);
    int Row() const { return row_; }
    void setRow(int r);
    TGridRect Selection() const;
    void setSelection(const TGridRect &r);
    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int w);  // resets every column width
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int h);  // resets every row height
    int ColWidths(int i) const;
    void setColWidths(int i, int w);
    int RowHeights(int i) const;
    void setRowHeights(int i, int h);
    int GridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int w);
    int TopRow() const { return topRow_; }
    void setTopRow(int r);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int c);
    int VisibleColCount() const;  // fully visible scrolling columns
    int VisibleRowCount() const;
    TGridOptions Options() const { return options_; }
    void setOptions(TGridOptions o);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void setDefaultDrawing(bool b);
    TColor FixedColor() const { return fixedColor_; }
    void setFixedColor(TColor c);
    TScrollStyleGrid ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyleGrid s);
    TCanvas &Canvas() { return canvas_; }

    // Cell under a point of the control, or -1/-1 outside the cells.
    void MouseToCell(int x, int y, int &col, int &row) const;
    TGridCoord MouseCoord(int x, int y) const;
    TRect CellRect(int col, int row) const;  // empty rectangle when not in view
    void clearAll();                         // empties every cell (fast)

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

    // ---- used by the implementation ----
    void paintCells(QPainter &p, const TRect &dirty);
    void doMouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void doMouseMove(TShiftState s, int x, int y) override;
    void doMouseUp(TMouseButton b, TShiftState s, int x, int y) override;
    bool doKeyDown(uint16_t &key, TShiftState s) override;
    void scaleControl(int M, int D) override;
    bool ownClick() const override { return true; }
    void scrolled(int topRow, int leftCol);
    void viewResized();

private:
    bool moveCurrent(int c, int r, bool moveAnchor, bool runClick);
    void scrollInView(int c, int r);
    void updateScrollBars();
    GridAxis across() const;  // the columns
    GridAxis down() const;    // the rows
    void resizeCells();
    bool validCell(int c, int r) const { return c >= 0 && c < colCount_ && r >= 0 && r < rowCount_; }
    size_t at(int c, int r) const { return size_t(r) * size_t(colCount_) + size_t(c); }  // into cells_
    void topLeftMoved();  // TopRow/LeftCol changed: bars, repaint, OnTopLeftChanged

    GridWidget *grid_ = nullptr;
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int col_ = 1, row_ = 1;
    int anchorCol_ = 1, anchorRow_ = 1;
    int topRow_ = 1, leftCol_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
    std::vector<int> colWidths_, rowHeights_;
    std::vector<std::string> cells_;  // [row * colCount_ + col]
    std::vector<intptr_t> objects_;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    bool defaultDrawing_ = true;
    TColor fixedColor_ = clBtnFace;
    TScrollStyleGrid scrollBars_ = gsBoth;
    TCanvas canvas_;
    bool selecting_ = false;
};
