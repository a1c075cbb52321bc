/*
 * Turns font, pen and brush settings into QPainter calls. A TCanvas drawing call asks painter()
 * for a target, sets up the painter, draws and ends in drawn(). The target is the painter passed
 * to beginPaint(), or else one opened on the image at first use and kept open until flush(). That
 * open painter must be closed before its image is read, shown, replaced or freed, which explains
 * the flush() calls throughout. PaintSurface keeps such an image, has onPaint fill it when needed
 * and copies it to the window.
 */
#include "controls/Graphics.h"

#include <cmath>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

// ------------------------------------------------------------------ TFont
TFont::TFont()
{
    QFont f = QGuiApplication::font();
    name_ = f.family().toStdString();
    // pointSize() is -1 for a font set in pixels, hence the fallback of 9.
    size_ = f.pointSize() > 0 ? f.pointSize() : 9;
}

// OnChange is left out, so changing the copy does not notify the owner of the source.
TFont::TFont(const TFont &o) : name_(o.name_), size_(o.size_), color_(o.color_), style_(o.style_) {}

TFont &TFont::operator=(const TFont &o)
{
    if (this == &o)
        return *this;
    // The comparison has to come before the fields are overwritten; the owner then hears once,
    // after the whole description is in place, and not at all for an equal font.
    bool diff = !(*this == o);
    name_ = o.name_;
    size_ = o.size_;
    color_ = o.color_;
    style_ = o.style_;
    if (diff)
        changed();
    return *this;
}

bool TFont::operator==(const TFont &o) const
{
    return name_ == o.name_ && size_ == o.size_ && color_ == o.color_ && style_ == o.style_;
}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}

// Like the other setters, it notifies only on a real change, so setting the same value again
// causes no repaint.
void TFont::setName(const std::string &n)
{
    if (n != name_) {
        name_ = n;
        changed();
    }
}

void TFont::setSize(int s)
{
    if (s <= 0)
        s = 1;
    if (s != size_) {
        size_ = s;
        changed();
    }
}

// Points to pixels at 96 dpi, rounded to the nearest by adding half of 72: size 8 gives (768 + 36)
// / 72 = 11, returned as -11.
int TFont::Height() const
{
    return -(size_ * 96 + 36) / 72;
}

// The inverse of Height(), with the sign ignored: -11 gives (792 + 48) / 96 = 8 points again. A
// height of 0 ends as size 1 through setSize().
void TFont::setHeight(int h)
{
    if (h < 0)
        h = -h;
    setSize((h * 72 + 48) / 96);
}

void TFont::setColor(TColor c)
{
    if (c != color_) {
        color_ = c;
        changed();
    }
}

void TFont::setStyle(TFontStyles s)
{
    if (!(s == style_)) {
        style_ = s;
        changed();
    }
}

QFont TFont::toQFont() const
{
    // Nearly every control asks for the same font, often several times: the last one made is
    // handed out again (a QFont copy is shared). Kept to the end of the process: a font released
    // after the application is gone would free its engines after the font system.
    struct Last {
        std::string name;
        int size = 0;
        TFontStyles style;
        QFont font;
        bool valid = false;
    };
    thread_local Last &last = *new Last;
    // Colour is not compared because a QFont carries none; TextOut() and TextRect() set it on the
    // painter. There is one slot per thread, so alternating between two fonts rebuilds the QFont
    // each time.
    if (last.valid && last.size == size_ && last.style == style_ && last.name == name_)
        return last.font;
    QFont f(QString::fromStdString(name_));
    f.setPointSize(size_ > 0 ? size_ : 8);
    f.setBold(style_.has(fsBold));
    f.setItalic(style_.has(fsItalic));
    f.setUnderline(style_.has(fsUnderline));
    f.setStrikeOut(style_.has(fsStrikeOut));
    last.name = name_;
    last.size = size_;
    last.style = style_;
    last.font = f;
    last.valid = true;
    return f;
}

void TFont::setFromQFont(const QFont &f)
{
    name_ = f.family().toStdString();
    // A font set in pixels reports -1 here, and the old size then stays.
    if (f.pointSize() > 0)
        size_ = f.pointSize();
    TFontStyles s;
    if (f.bold())
        s.add(fsBold);
    if (f.italic())
        s.add(fsItalic);
    if (f.underline())
        s.add(fsUnderline);
    if (f.strikeOut())
        s.add(fsStrikeOut);
    style_ = s;
}

// ------------------------------------------------------------------ TCanvas
TCanvas::TCanvas()
{
    font_.setColor(clBlack);
}

TCanvas::TCanvas(QImage *image) : TCanvas()
{
    image_ = image;
}

TCanvas::~TCanvas()
{
    flush();
}

void TCanvas::beginPaint(QPainter *p)
{
    // Closes the painter on the image before drawing moves to p.
    flush();
    external_ = p;
    // The background is forgotten at each start, so setTextBackground() has to be called after
    // beginPaint(), not before.
    textBack_ = clNone;
}

namespace {
// Relative luminance from 0 (black) to 1 (white): each sRGB channel is made linear first, then
// weighted, with green counting most.
double luminance(const QColor &c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}
// Below this ratio coloured note names are hard to read; plain black on white is 21. Kept low
// enough that the program's own pure red and blue on a white list keep their colour.
constexpr double MinContrast = 3.0;
}  // namespace

// The order of the arguments does not matter, as the lighter colour goes on top. The 0.05 keeps
// the divisor above zero for black; equal colours give 1.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &text, const QColor &back)
{
    if (contrastRatio(text, back) >= MinContrast)
        return text;
    const QColor target =
        contrastRatio(Qt::white, back) > contrastRatio(Qt::black, back) ? QColor(Qt::white) : QColor(Qt::black);
    // Moves in tenths and stops at the first step that is readable. Pure yellow on white starts
    // near 1.07 and heads for black; step 3 gives about 2.3, step 4 gives (153, 153, 0) at about
    // 3.04, which is returned. If no step is enough, the target itself is used.
    for (int step = 1; step < 10; ++step) {
        const double t = step / 10.0;
        QColor mixed(int(text.red() + (target.red() - text.red()) * t),
                     int(text.green() + (target.green() - text.green()) * t),
                     int(text.blue() + (target.blue() - text.blue()) * t));
        if (contrastRatio(mixed, back) >= MinContrast)
            return mixed;
    }
    return target;
}

QColor TCanvas::textColor() const
{
    // With any brush but bsClear the text lies on the brush's own colour, so that is the
    // background to compare with; otherwise the colour from setTextBackground() counts, and clNone
    // leaves the text colour as it is.
    const TColor back = brush_.Style() != bsClear ? brush_.Color() : textBack_;
    const QColor text = toQColor(font_.Color());
    return back == clNone ? text : readableOn(text, toQColor(back));
}

void TCanvas::endPaint()
{
    external_ = nullptr;
}

// The image is not owned: the caller keeps it alive until another is set or the canvas is gone.
void TCanvas::setImage(QImage *image)
{
    flush();
    image_ = image;
}

// Harmless to call at any time: the next drawing call opens a new painter on the image.
void TCanvas::flush()
{
    if (own_) {
        own_->end();
        own_.reset();
    }
}

bool TCanvas::canDraw() const
{
    return external_ || (image_ && !image_->isNull());
}

QPainter *TCanvas::painter()
{
    if (external_)
        return external_;
    if (!image_ || image_->isNull())
        return nullptr;
    if (!own_) {
        own_ = std::make_unique<QPainter>(image_);
        own_->setRenderHint(QPainter::Antialiasing, false);
    }
    return own_.get();
}

// Silent between beginPaint() and endPaint(), where the drawing is already going to the screen.
void TCanvas::drawn()
{
    if (!external_ && OnDrawn)
        OnDrawn();
}

void TCanvas::applyPen(QPainter *p) const
{
    if (pen_.Style() == psClear) {
        p->setPen(Qt::NoPen);
        return;
    }
    QPen pen(toQColor(pen_.Color()));
    // Width 0 is Qt's cosmetic pen, which stays one pixel wide whatever the painter's scaling.
    pen.setWidth(pen_.Width() > 1 ? pen_.Width() : 0);
    switch (pen_.Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    p->setPen(pen);
    switch (pen_.Mode()) {
    case pmXor:
    case pmNotXor:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case pmNot:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

void TCanvas::applyBrush(QPainter *p) const
{
    Qt::BrushStyle st = Qt::SolidPattern;
    switch (brush_.Style()) {
    case bsClear: p->setBrush(Qt::NoBrush); return;
    case bsHorizontal: st = Qt::HorPattern; break;
    case bsVertical: st = Qt::VerPattern; break;
    case bsFDiagonal: st = Qt::FDiagPattern; break;
    case bsBDiagonal: st = Qt::BDiagPattern; break;
    case bsCross: st = Qt::CrossPattern; break;
    case bsDiagCross: st = Qt::DiagCrossPattern; break;
    default: break;
    }
    p->setBrush(QBrush(toQColor(brush_.Color()), st));
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    QPainter *p = painter();
    TPoint from = penPos_;
    // The pen position moves even when there is nothing to draw on.
    penPos_ = {x, y};
    if (!p)
        return;
    applyPen(p);
    // The end point itself is not drawn; for straight lines that is exact.
    int ex = x, ey = y;
    // Steps back one pixel towards the start: from (2,3) to (6,3) the line ends at x = 5, and from
    // (6,3) to (2,3) it ends at x = 3. Slanted lines keep their end point.
    if (from.y == y && x != from.x)
        ex = x > from.x ? x - 1 : x + 1;
    else if (from.x == x && y != from.y)
        ey = y > from.y ? y - 1 : y + 1;
    else if (from.x == x && from.y == y)
        return;
    p->drawLine(from.x, from.y, ex, ey);
    drawn();
}

void TCanvas::Rectangle(int l, int t, int r, int b)
{
    QPainter *p = painter();
    if (!p || r <= l || b <= t)
        return;
    applyPen(p);
    applyBrush(p);
    // Without an outline the fill stops one pixel short at right and bottom: (0, 0, 10, 10) fills
    // 9 by 9 pixels.
    if (pen_.Style() == psClear) {
        if (brush_.Style() != bsClear)
            p->fillRect(QRect(l, t, r - l - 1, b - t - 1), p->brush());
    } else {
        // Qt's one-pixel outline reaches one pixel past the rectangle's size, so (0, 0, 10, 10) is
        // passed as 9 by 9 and covers pixels 0 to 9. A wider pen is centred on the edge, so the
        // rectangle shrinks by half the width on each side: width 3 gives 1.5 to 8.5, and the
        // stroke stays within 0 to 10.
        int w = pen_.Width();
        if (w <= 1)
            p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
        else
            p->drawRect(QRectF(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w));
    }
    drawn();
}

void TCanvas::FillRect(const TRect &r)
{
    QPainter *p = painter();
    if (!p || r.IsEmpty() || brush_.Style() == bsClear)
        return;
    applyBrush(p);
    // A pen in an xor or not mode leaves its composition mode on the painter, so methods that draw
    // without the pen set the normal one themselves.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), p->brush());
    drawn();
}

void TCanvas::FrameRect(const TRect &r)
{
    QPainter *p = painter();
    if (!p || r.IsEmpty())
        return;
    // The frame takes the brush's colour whatever its style, and is one pixel thick; the pen plays
    // no part.
    QColor c = toQColor(brush_.Color());
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
    drawn();
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h)
{
    QPainter *p = painter();
    if (!p || r <= l || b <= t)
        return;
    applyPen(p);
    applyBrush(p);
    // w and h are the full width and height of the corner ellipse, while Qt wants radii, hence the
    // halving.
    p->drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), w / 2.0, h / 2.0);
    drawn();
}

void TCanvas::Ellipse(int l, int t, int r, int b)
{
    QPainter *p = painter();
    if (!p || r <= l || b <= t)
        return;
    applyPen(p);
    applyBrush(p);
    p->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    drawn();
}

static QPolygon toPolygon(const std::vector<TPoint> &points)
{
    QPolygon poly;
    for (const TPoint &pt : points)
        poly << QPoint(pt.x, pt.y);
    return poly;
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    QPainter *p = painter();
    if (!p || points.size() < 2)
        return;
    const QPolygon poly = toPolygon(points);
    applyPen(p);
    applyBrush(p);
    p->drawPolygon(poly);
    drawn();
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    QPainter *p = painter();
    if (!p || points.size() < 2)
        return;
    const QPolygon poly = toPolygon(points);
    applyPen(p);
    p->drawPolyline(poly);
    // Unlike Polygon(), this moves the pen, so a following LineTo() carries on from the last
    // point.
    penPos_ = points.back();
    drawn();
}

void TCanvas::TextOut(int x, int y, const std::string &s)
{
    QPainter *p = painter();
    if (!p)
        return;
    QFont f = font_.toQFont();
    p->setFont(f);
    // Measured for the device being drawn on, so the filled background matches the text's width
    // there.
    QFontMetrics fm(f, p->device());
    QString text = QString::fromStdString(s);
    int w = fm.horizontalAdvance(text);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (brush_.Style() != bsClear)
        p->fillRect(QRect(x, y, w, fm.height()), toQColor(brush_.Color()));
    p->setPen(textColor());
    // y is the top of the text, but Qt places text by its baseline, so the ascent is added.
    p->drawText(x, y + fm.ascent(), text);
    penPos_ = {x + w, y};
    drawn();
}

void TCanvas::TextRect(const TRect &r, int x, int y, const std::string &s)
{
    QPainter *p = painter();
    if (!p || r.IsEmpty())
        return;
    QFont f = font_.toQFont();
    p->setFont(f);
    QFontMetrics fm(f, p->device());
    // Save and restore confine the clip to this call; intersecting keeps any clip already on the
    // painter, such as that of a paint event. The whole rectangle is filled, not just the area
    // behind the text, and the pen position stays.
    p->save();
    QRect clip(r.Left, r.Top, r.Width(), r.Height());
    p->setClipRect(clip, Qt::IntersectClip);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (brush_.Style() != bsClear)
        p->fillRect(clip, toQColor(brush_.Color()));
    p->setPen(textColor());
    p->drawText(x, y + fm.ascent(), QString::fromStdString(s));
    p->restore();
    drawn();
}

int TCanvas::TextWidth(const std::string &s) const
{
    QFontMetrics fm(font_.toQFont());
    return fm.horizontalAdvance(QString::fromStdString(s));
}

int TCanvas::TextHeight(const std::string &) const
{
    QFontMetrics fm(font_.toQFont());
    return fm.height();
}

TColor TCanvas::Pixels(int x, int y) const
{
    if (!image_ || image_->isNull() || !image_->rect().contains(x, y))
        return clNone;
    // Drawing still under way must be finished before the pixels are read. The cast is needed
    // because flush() drops the open painter.
    const_cast<TCanvas *>(this)->flush();
    return fromQColor(image_->pixelColor(x, y));
}

void TCanvas::setPixels(int x, int y, TColor c)
{
    QPainter *p = painter();
    if (!p)
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(x, y, 1, 1), toQColor(c));
    drawn();
}

void TCanvas::Draw(int x, int y, const QImage &img)
{
    QPainter *p = painter();
    if (!p)
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(x, y, img);
    drawn();
}

void TCanvas::StretchDraw(const TRect &r, const QImage &img)
{
    QPainter *p = painter();
    if (!p)
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), img);
    drawn();
}

// ------------------------------------------------------------------ PaintSurface
PaintSurface::PaintSurface() = default;

// Closes the painter while the picture it draws on still exists.
PaintSurface::~PaintSurface() { canvas_.flush(); }

// Keeps the picture when the size is unchanged; otherwise replaces it with a transparent one, and
// what was drawn is lost. Sizes below 1 become 1, since an empty QImage could not be painted on.
bool PaintSurface::fit(int width, int height)
{
    const QSize sz = QSize(width, height).expandedTo(QSize(1, 1));
    if (picture_ && picture_->size() == sz)
        return false;
    // Must come before the old picture is freed, as the open painter still points at it.
    canvas_.flush();
    picture_ = std::make_unique<QImage>(sz, QImage::Format_ARGB32_Premultiplied);
    picture_->fill(Qt::transparent);
    canvas_.setImage(picture_.get());
    return true;
}

TCanvas &PaintSurface::canvas(int width, int height)
{
    // While onPaint runs the picture is left alone, since replacing it would throw away what has
    // been drawn so far.
    if (!inPaint_)
        fit(width, height);
    return canvas_;
}

void PaintSurface::paint(QPainter &p, int width, int height, const std::function<void()> &onPaint)
{
    // A surface with no handler that was never drawn on makes no picture at all.
    if (!onPaint && !picture_)
        return;
    const bool resized = fit(width, height);
    if (needFull_ || resized) {
        // Cleared before onPaint runs, so an invalidate() from inside it still counts for the next
        // paint. The first paint gets here through resized, because fit() has just made the
        // picture.
        needFull_ = false;
        canvas_.flush();
        picture_->fill(Qt::transparent);
        if (onPaint) {
            // While this is set, the hook from setOnDrawn() keeps quiet, so drawing in onPaint
            // does not ask for another repaint.
            inPaint_ = true;
            onPaint();
            inPaint_ = false;
        }
    }
    canvas_.flush();
    p.drawImage(0, 0, *picture_);
}
