/*
 * Backs a paint box with a Qt widget and a timer with a QTimer. Paint events reach paint(), which
 * gives the kept surface OnPaint as a callback; drawing on the surface in turn requests a widget
 * update. Changed timer settings go through update(), and each timeout runs OnTimer through
 * fire().
 */
#include "controls/ExtCtrls.h"

#include "controls/Internal.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {
class PaintBoxWidget : public QWidget {
public:
    PaintBoxWidget(TPaintBox *o, QWidget *parent) : QWidget(parent), owner(o) {}
    TPaintBox *owner;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!owner)
            return;
        QPainter p(this);
        owner->paint(p);
    }
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (owner)
            owner->Invalidate();
    }
};
}

TPaintBox::TPaintBox(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new PaintBoxWidget(this, parentWidget());
    setWidget(w, 105, 105);
    surface_.setOnDrawn([this] { widget()->update(); });
}

TPaintBox::~TPaintBox()
{
    surface_.flush();
    // With owner null, a paint or show event reaching the widget after this point no longer calls
    // into the destroyed box.
    if (widget())
        static_cast<PaintBoxWidget *>(widget())->owner = nullptr;
}

TCanvas &TPaintBox::Canvas()
{
    return surface_.canvas(widget()->width(), widget()->height());
}

void TPaintBox::paint(QPainter &p)
{
    // As the window's client area: the picture is kept between repaints.
    std::function<void()> draw;
    if (OnPaint)
        draw = [this] { OnPaint(this); };
    surface_.paint(p, widget()->width(), widget()->height(), draw);
}

void TPaintBox::Repaint()
{
    surface_.invalidate();
    // Paints a visible widget before returning, where Invalidate() leaves that to the event loop.
    widget()->repaint();
}

void TPaintBox::Invalidate()
{
    surface_.invalidate();
    widget()->update();
}

// ================================================================== TTimer
TTimer::TTimer(TControl *, const std::string &name) : TComponent(name)
{
    timer_ = new QTimer();
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { fire(); });
    update();
}

TTimer::~TTimer()
{
    delete timer_;
}

void TTimer::setInterval(unsigned ms)
{
    if (ms < 1)
        ms = 1;
    // QTimer takes a signed int: 3000000000 becomes 2147483647 here instead of turning negative in
    // update().
    if (ms > 0x7FFFFFFFu)
        ms = 0x7FFFFFFFu;
    // Compared after clamping, so setting 0 on a 1 ms timer doesn't restart its countdown.
    if (ms == interval_)
        return;
    interval_ = ms;
    update();
}

void TTimer::setEnabled(bool b)
{
    if (b == enabled_)
        return;
    enabled_ = b;
    update();
}

bool TTimer::running() const
{
    return timer_->isActive();
}

void TTimer::update()
{
    if (enabled_)
        timer_->start(int(interval_));
    else
        timer_->stop();
}

void TTimer::fire()
{
    if (OnTimer)
        OnTimer(this);
}
