// Paint boxes and timers.
#pragma once

#include "controls/Control.h"

class QImage;
class QTimer;

// A surface the program draws on in OnPaint. Drawing through Canvas() outside OnPaint lands on
// the box's picture and shows at once, until the next full repaint (as on the original).
class TPaintBox : public TControl {
public:
    explicit TPaintBox(TControl *parent, const std::string &name = "");
    ~TPaintBox() override;
    TCanvas &Canvas();
    TNotifyEvent OnPaint;
    void Repaint() override;
    void Invalidate() override;

    void paint(QPainter &p);

private:
    PaintSurface surface_;
};

// Interval in ms (at least 1), Enabled (on at creation, as in the original library), OnTimer;
// a precise Qt timer underneath.
class TTimer : public TComponent {
public:
    explicit TTimer(TControl *owner = nullptr, const std::string &name = "");
    ~TTimer() override;
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;
    unsigned Interval() const { return interval_; }
    void setInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool b);
    bool running() const;  // the Qt timer is active
    TNotifyEvent OnTimer;
    void fire();  // runs OnTimer (what one tick does)

private:
    void update();
    QTimer *timer_ = nullptr;
    unsigned interval_ = 1000;
    bool enabled_ = true;
};
