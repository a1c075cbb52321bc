// Fonts, pens, brushes and the drawing canvas.
#pragma once

#include "controls/Classes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QImage;
class QFont;
class QWidget;

// A font description; every change tells the owner (the control repaints).
class TFont {
public:
    TFont();
    TFont(const TFont &o);
    TFont &operator=(const TFont &o);  // copies the description, keeps this font's owner

    const std::string &Name() const { return name_; }
    void setName(const std::string &n);
    int Size() const { return size_; }  // points
    void setSize(int s);
    int Height() const;  // pixels, negative as in the original (character height)
    void setHeight(int h);
    TColor Color() const { return color_; }
    void setColor(TColor c);
    TFontStyles Style() const { return style_; }
    void setStyle(TFontStyles s);
    void Assign(const TFont &o) { *this = o; }
    bool operator==(const TFont &o) const;

    QFont toQFont() const;
    void setFromQFont(const QFont &f);  // keeps Color; does not notify

    std::function<void()> OnChange;  // the owner's repaint hook

private:
    void changed();
    std::string name_;
    int size_ = 8;
    TColor color_ = clWindowText;
    TFontStyles style_;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };

class TPen {
public:
    TColor Color() const { return color_; }
    void setColor(TColor c) { if (c != color_) { color_ = c; changed(); } }
    int Width() const { return width_; }
    void setWidth(int w) { if (w < 1) w = 1; if (w != width_) { width_ = w; changed(); } }
    TPenStyle Style() const { return style_; }
    void setStyle(TPenStyle s) { if (s != style_) { style_ = s; changed(); } }
    TPenMode Mode() const { return mode_; }
    void setMode(TPenMode m) { if (m != mode_) { mode_ = m; changed(); } }
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush {
public:
    TColor Color() const { return color_; }
    void setColor(TColor c) { if (c != color_) { color_ = c; changed(); } }
    TBrushStyle Style() const { return style_; }
    void setStyle(TBrushStyle s) { if (s != style_) { style_ = s; changed(); } }
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Drawing surface. It draws through a painter handed in by a paint event, or onto an image
// (off-screen surfaces, tests). Without either, drawing does nothing.
// Geometry follows the original library: right and bottom edges are exclusive, LineTo does not
// set the end point, TextOut fills the text background with the brush unless it is bsClear.
class TCanvas {
public:
    TCanvas();
    explicit TCanvas(QImage *image);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen &Pen() { return pen_; }
    TBrush &Brush() { return brush_; }
    TFont &Font() { return font_; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void setPenPos(TPoint p) { penPos_ = p; }
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect &r);
    void FrameRect(const TRect &r);
    void RoundRect(int l, int t, int r, int b, int w, int h);
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polygon(const std::vector<TPoint> &points);
    void Polyline(const std::vector<TPoint> &points);
    void TextOut(int x, int y, const std::string &s);
    void TextRect(const TRect &r, int x, int y, const std::string &s);
    int TextWidth(const std::string &s) const;
    int TextHeight(const std::string &s) const;
    TColor Pixels(int x, int y) const;  // clNone when there is no image to read
    void setPixels(int x, int y, TColor c);
    void Draw(int x, int y, const QImage &img);
    void StretchDraw(const TRect &r, const QImage &img);

    // Wiring used by the controls.
    // Text drawn with a clear brush is kept readable against this colour (clNone: not known).
    void setTextBackground(TColor c) { textBack_ = c; }
    void beginPaint(QPainter *p);  // draw through p until endPaint
    void endPaint();
    void setImage(QImage *image);  // draw on this image when no painter is given
    void flush();                  // close the painter opened on the image
    bool canDraw() const;
    std::function<void()> OnDrawn;  // told after drawing onto the image outside a paint event

private:
    QPainter *painter();
    QColor textColor() const;
    TColor textBack_ = clNone;
    void applyPen(QPainter *p) const;
    void applyBrush(QPainter *p) const;
    void drawn();

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    QPainter *external_ = nullptr;
    QImage *image_ = nullptr;
    std::unique_ptr<QPainter> own_;
};

// The kept picture of a window's client area or a paint box: OnPaint draws it anew after an
// invalidation, a resize or showing; other repaints just show it; drawing through the canvas
// outside OnPaint lands on it and shows at once (as on the original).
class PaintSurface {
public:
    PaintSurface();
    ~PaintSurface();
    PaintSurface(const PaintSurface &) = delete;
    PaintSurface &operator=(const PaintSurface &) = delete;

    // The canvas for drawing outside OnPaint, on a picture of the given size.
    TCanvas &canvas(int width, int height);
    // Shows the picture on p, running onPaint first when it must be drawn anew.
    void paint(QPainter &p, int width, int height, const std::function<void()> &onPaint);
    void invalidate() { needFull_ = true; }
    // Told after drawing outside OnPaint, so the owner can schedule a repaint.
    void setOnDrawn(std::function<void()> f)
    {
        canvas_.OnDrawn = [this, f = std::move(f)] {
            if (!inPaint_)
                f();
        };
    }
    void flush() { canvas_.flush(); }

private:
    bool fit(int width, int height);  // true when the picture was made anew

    std::unique_ptr<QImage> picture_;
    TCanvas canvas_;
    bool inPaint_ = false;
    bool needFull_ = false;
};

// The text colour to draw on `back`: `text` itself when it stands out enough (luminance ratio
// 3 or more), otherwise `text`
// moved towards black or white (whichever lies farther from the background) until it does,
// so a colour keeps its hue where it can. Contrast as the luminance ratio of the two colours.
double contrastRatio(const QColor &a, const QColor &b);
QColor readableOn(const QColor &text, const QColor &back);

