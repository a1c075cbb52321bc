// Drawing: the canvas on an image, a window's canvas inside and outside OnPaint, paint boxes.
#include "Helpers.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
// A QImage starts with undefined pixels, so the white fill is what lets the tests read white as
// "nothing was drawn here".
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
TColor at(const QImage &img, int x, int y)
{
    return fromQColor(img.pixelColor(x, y));
}
}

TEST(Canvas, RectangleFillsWithTheBrushAndOutlinesWithThePenRightBottomExclusive)
{
    QImage img = blank(20, 20);
    TCanvas c(&img);
    c.Brush().setColor(clRed);
    c.Pen().setColor(clBlue);
    // The rectangle covers x 2 to 9 and y 3 to 11, so (9, 11) is its last outline pixel and (10,
    // 5) is already outside.
    c.Rectangle(2, 3, 10, 12);
    // The probes read the image itself, not the canvas, so the drawing is flushed before them.
    c.flush();
    struct Probe {
        int x, y;
        TColor expect;
    } probes[] = {
        {2, 3, clBlue}, {9, 11, clBlue}, {9, 3, clBlue}, {2, 11, clBlue},  // corners of the outline
        {5, 6, clRed}, {8, 10, clRed},                                     // inside
        {10, 5, clWhite}, {5, 12, clWhite}, {1, 5, clWhite},                // right/bottom exclusive
    };
    for (const Probe &p : probes)
        EXPECT_EQ(at(img, p.x, p.y), p.expect) << p.x << "," << p.y;
    EXPECT_EQ(c.Pixels(5, 6), clRed);
}

TEST(Canvas, FillRectFrameRectLinesAndClearBrush)
{
    QImage img = blank(30, 30);
    TCanvas c(&img);
    c.Brush().setColor(clLime);
    c.FillRect(Rect(0, 0, 5, 5));
    c.Brush().setColor(clBlack);
    // The frame takes the brush colour, not the pen's, and leaves the inside alone: (10, 15) turns
    // black while (15, 15) stays white.
    c.FrameRect(Rect(10, 10, 20, 20));
    c.Pen().setColor(clRed);
    c.MoveTo(0, 25);
    c.LineTo(10, 25);  // the end point is not drawn
    c.Brush().setStyle(bsClear);
    c.Pen().setColor(clBlue);
    c.Rectangle(22, 0, 30, 8);
    c.flush();
    EXPECT_EQ(at(img, 4, 4), clLime);
    EXPECT_EQ(at(img, 5, 5), clWhite);
    EXPECT_EQ(at(img, 10, 15), clBlack);
    EXPECT_EQ(at(img, 15, 15), clWhite);
    EXPECT_EQ(at(img, 0, 25), clRed);
    EXPECT_EQ(at(img, 9, 25), clRed);
    EXPECT_EQ(at(img, 10, 25), clWhite);
    // The pen rests on the end point although that pixel was not drawn, so a following LineTo
    // would start there.
    EXPECT_EQ(c.PenPos(), (TPoint{10, 25}));
    EXPECT_EQ(at(img, 22, 0), clBlue);
    EXPECT_EQ(at(img, 25, 4), clWhite);  // clear brush leaves the inside alone
}

TEST(Canvas, TextOutFillsItsBackgroundUnlessTheBrushIsClear)
{
    QImage img = blank(100, 40);
    TCanvas c(&img);
    c.Brush().setColor(clYellow);
    c.Font().setColor(clBlack);
    // The size depends on the font, so it is measured rather than assumed. The probes at (w - 1, h
    // - 1) hit the bottom right corner of the text's box, which these letters, having no
    // descenders, leave to the background.
    int w = c.TextWidth("CEG");
    int h = c.TextHeight("CEG");
    EXPECT_GT(w, 5);
    EXPECT_GT(h, 5);
    c.TextOut(0, 0, "CEG");
    c.Brush().setStyle(bsClear);
    c.TextOut(50, 0, "CEG");
    c.flush();
    EXPECT_EQ(at(img, w - 1, h - 1), clYellow);
    EXPECT_EQ(at(img, 50 + w - 1, h - 1), clWhite);
}

TEST(Canvas, WithoutASurfaceDrawingDoesNothing)
{
    TCanvas c;
    EXPECT_FALSE(c.canDraw());
    // These two calls have no result to check; they only have to return without a surface to draw
    // on.
    c.Rectangle(0, 0, 10, 10);
    c.TextOut(0, 0, "x");
    EXPECT_EQ(c.Pixels(0, 0), clNone);
}

TEST(FormCanvas, OnPaintDrawsAndOutsideDrawingShowsUntilTheNextRepaint)
{
    TForm f;
    f.setBounds(0, 0, 120, 80);
    int paints = 0;
    f.OnPaint = [&](TObject *) {
        ++paints;
        f.Canvas().Brush().setColor(clNavy);
        f.Canvas().FillRect(Rect(0, 0, 10, 10));
    };
    QImage a = grabForm(f);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(fromQColor(a.pixelColor(5, 5)), clNavy);

    // Drawing outside OnPaint (as a redraw routine called from a handler) shows at once and
    // stays when a child control over the window repaints.
    TLabel over(&f, "over");
    over.setAutoSize(false);
    // The label covers x 40 to 69 and y 40 to 52, so it overlaps only the top rows of the red
    // square drawn below: (55, 51) lies under it, (55, 58) does not.
    over.setBounds(40, 40, 30, 13);
    f.Canvas().Brush().setColor(clRed);
    f.Canvas().FillRect(Rect(50, 50, 60, 60));
    // Counted after the outside drawing, so a further OnPaint caused by the label's repaint or the
    // grab would show as a difference.
    int before = paints;
    // A blank caption keeps letter pixels away from the probe under the label.
    over.setCaption(" ");
    over.Repaint();
    QImage b = f.widget()->grab().toImage();
    EXPECT_EQ(fromQColor(b.pixelColor(55, 58)), clRed);
    EXPECT_EQ(fromQColor(b.pixelColor(55, 51)), clRed);  // under the label
    EXPECT_EQ(fromQColor(b.pixelColor(5, 5)), clNavy);
    EXPECT_EQ(paints, before);
    // A full repaint runs OnPaint again on a clean surface.
    f.Invalidate();
    QImage c = f.widget()->grab().toImage();
    EXPECT_NE(fromQColor(c.pixelColor(55, 55)), clRed);
    EXPECT_EQ(fromQColor(c.pixelColor(5, 5)), clNavy);
}

TEST(PaintBox, PaintsInOnPaintAndReportsMouse)
{
    TForm f;
    f.setBounds(0, 0, 200, 200);
    TPaintBox pb(&f, "pb");
    pb.setBounds(20, 20, 100, 100);
    pb.OnPaint = [&](TObject *) {
        pb.Canvas().Brush().setColor(clGreen);
        pb.Canvas().Rectangle(0, 0, 100, 100);
    };
    QImage img = grabForm(f);
    // Form point (70, 70) is (50, 50) in the box, well inside the outline, since the handler draws
    // in the box's own coordinates.
    EXPECT_EQ(fromQColor(img.pixelColor(70, 70)), clGreen);

    f.Show();
    std::vector<std::string> ran;
    pb.OnMouseDown = [&](TObject *, TMouseButton b, TShiftState s, int x, int y) {
        ran.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                      (s.has(ssRight) ? " R" : ""));
    };
    pb.OnClick = [&](TObject *) { ran.push_back("click"); };
    pb.OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ran.push_back("up"); };
    pb.OnDblClick = [&](TObject *) { ran.push_back("dbl"); };
    qvtest::click(pb.widget(), QPoint(7, 9));
    qvtest::click(pb.widget(), QPoint(7, 9), Qt::RightButton);
    qvtest::mouse(pb.widget(), QEvent::MouseButtonDblClick, QPoint(1, 1));
    // The left click runs OnClick between down and up, and the right one runs no OnClick. The
    // double-click event is sent without a release, so it gives "dbl", then a mouse-down, and no
    // "up".
    EXPECT_EQ(ran, (std::vector<std::string>{"down 0 7,9", "click", "up", "down 1 7,9 R", "up", "dbl",
                                             "down 0 1,1"}));
}
