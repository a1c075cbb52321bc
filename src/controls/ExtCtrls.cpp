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
    canvas_.OnDrawn = [this] {
        if (!inPaint_)
            widget()->update();
    };
}

TPaintBox::~TPaintBox()
{
    canvas_.flush();
    if (widget())
        static_cast<PaintBoxWidget *>(widget())->owner = nullptr;
}

TCanvas &TPaintBox::Canvas()
{
    if (!inPaint_) {
        QSize sz = widget()->size().expandedTo(QSize(1, 1));
        if (!picture_ || picture_->size() != sz) {
            canvas_.flush();
            picture_ = std::make_unique<QImage>(sz, QImage::Format_ARGB32_Premultiplied);
            picture_->fill(Qt::transparent);
            canvas_.setImage(picture_.get());
        }
    }
    return canvas_;
}

void TPaintBox::paint(QPainter &p)
{
    // As the window's client area: the picture persists between repaints; OnPaint draws it
    // anew after Invalidate/Repaint, a resize or showing.
    QSize sz = widget()->size().expandedTo(QSize(1, 1));
    if (!OnPaint && !picture_)
        return;
    bool resized = !picture_ || picture_->size() != sz;
    if (resized) {
        canvas_.flush();
        picture_ = std::make_unique<QImage>(sz, QImage::Format_ARGB32_Premultiplied);
        picture_->fill(Qt::transparent);
        canvas_.setImage(picture_.get());
    }
    if (needFull_ || resized) {
        needFull_ = false;
        canvas_.flush();
        picture_->fill(Qt::transparent);
        if (OnPaint) {
            inPaint_ = true;
            OnPaint(this);
            inPaint_ = false;
        }
    }
    canvas_.flush();
    p.drawImage(0, 0, *picture_);
}

void TPaintBox::Repaint()
{
    needFull_ = true;
    widget()->repaint();
}

void TPaintBox::Invalidate()
{
    needFull_ = true;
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
    if (ms > 0x7FFFFFFFu)
        ms = 0x7FFFFFFFu;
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
