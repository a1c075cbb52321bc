#include "controls/Spin.h"

#include "controls/Internal.h"
#include "controls/Skins.h"

#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {
// A skin pads its tool buttons for captions and icons; in a button as small as a spin arrow that
// padding leaves no room to draw the arrow (up and down come out as the same dash). The arrow
// buttons keep the skin's frame and colours and give up only the padding.
void arrowLook(QToolButton *b)
{
    setWidgetLook(b, QStringLiteral("QToolButton { padding: 0px; }"));
}
}  // namespace

// A widget with two arrow buttons, made when it is first polished (shown, grabbed or measured):
// the arrows of the spin edits and up-downs of windows a musician may never open were a seventh of
// all the widgets made at start. `armed` wires a new pair up.
class ArrowHost : public QWidget {
public:
    using QWidget::QWidget;
    QToolButton *first = nullptr;   // up, or right
    QToolButton *second = nullptr;  // down, or left
    std::function<void()> armed;

    void setVertical(bool v)
    {
        vertical_ = v;
        if (first)
            pointArrows();
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Polish && !first)
            makeArrows();
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent *) override { place(); }
    // Lays out the arrows (and whatever else the widget holds) in its present size.
    virtual void place() = 0;
    bool vertical_ = true;

private:
    void makeArrows()
    {
        first = new QToolButton(this);
        second = new QToolButton(this);
        for (QToolButton *b : {first, second}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            arrowLook(b);
        }
        pointArrows();
        if (armed)
            armed();
        if (isVisible()) {  // made inside a widget already on screen: they show as it does
            first->show();
            second->show();
        }
    }
    void pointArrows()
    {
        first->setArrowType(vertical_ ? Qt::UpArrow : Qt::RightArrow);
        second->setArrowType(vertical_ ? Qt::DownArrow : Qt::LeftArrow);
        place();
    }
};

// An edit with two small arrow buttons on its right.
class SpinWidget : public ArrowHost {
public:
    explicit SpinWidget(QWidget *parent) : ArrowHost(parent)
    {
        edit = new QLineEdit(this);
        setFocusProxy(edit);
    }
    QLineEdit *edit;

protected:
    void place() override
    {
        int bw = std::min(17, width() / 2);
        edit->setGeometry(0, 0, width() - bw, height());
        if (!first)
            return;
        first->setGeometry(width() - bw, 0, bw, height() / 2);
        second->setGeometry(width() - bw, height() / 2, bw, height() - height() / 2);
    }
};

// ================================================================== TSpinEdit
TSpinEdit::TSpinEdit(TControl *parent, const std::string &name) : TControl(parent, name)
{
    setDefaultColor(clWindow);
    spin_ = new SpinWidget(parentWidget());
    setWidget(spin_, 121, 22);
    bridge_->watch(spin_->edit);
    spin_->edit->setText("0");
    QObject::connect(spin_->edit, &QLineEdit::textChanged, spin_, [this] {
        if (OnChange)
            OnChange(this);
    });
    spin_->armed = [this] {
        QObject::connect(spin_->first, &QToolButton::clicked, spin_, [this] { UpClick(); });
        QObject::connect(spin_->second, &QToolButton::clicked, spin_, [this] { DownClick(); });
    };
}

// Under a skin Qt passes no font down to a widget without one of its own: the inner edit carries
// the control's font itself, as every other control's text does.
void TSpinEdit::showFont()
{
    TControl::showFont();
    const QFont f = font_.toQFont();
    if (!(spin_->edit->font() == f && spin_->edit->testAttribute(Qt::WA_SetFont)))
        spin_->edit->setFont(f);
}

std::string TSpinEdit::getText() const
{
    return ss(spin_->edit->text());
}

void TSpinEdit::setTextValue(const std::string &s)
{
    setLineText(spin_->edit, s);
}

int TSpinEdit::Value() const
{
    return clamp(StrToIntDef(getText(), 0));
}

void TSpinEdit::setValue(int v)
{
    setTextValue(IntToStr(clamp(v)));
}

void TSpinEdit::doExit()
{
    // A typed value outside the range is shown as the value it reads as.
    const std::string t = getText();
    if (StrToIntDef(t, 0) != Value())
        setValue(Value());
    TControl::doExit();
}

int TSpinEdit::clamp(int v) const
{
    if (maxValue_ != minValue_) {
        if (v < minValue_)
            v = minValue_;
        else if (v > maxValue_)
            v = maxValue_;
    }
    return v;
}

void TSpinEdit::step(long long delta)
{
    if (ReadOnly())
        return;
    setValue(int(std::clamp<long long>((long long)Value() + delta, INT32_MIN, INT32_MAX)));
}

void TSpinEdit::UpClick()
{
    step(increment_);
}

void TSpinEdit::DownClick()
{
    step(-(long long)increment_);
}

bool TSpinEdit::doKeyDown(uint16_t &key, TShiftState s)
{
    bool step = key == VK_UP || key == VK_DOWN;
    if (key == VK_UP)
        UpClick();
    else if (key == VK_DOWN)
        DownClick();
    bool go = TControl::doKeyDown(key, s);
    return go && !step;
}

bool TSpinEdit::doKeyPress(char &key)
{
    // Only what can make a number gets into the text.
    unsigned char k = static_cast<unsigned char>(key);
    bool valid = (k >= '0' && k <= '9') || k == '+' || k == '-' || k == '.' || (k < 32 && k != VK_RETURN);
    if (valid && !editorEnabled_ && (k >= 32 || k == VK_BACK))
        valid = false;
    if (!valid) {
        key = 0;
        return false;
    }
    return TControl::doKeyPress(key);
}

bool TSpinEdit::ReadOnly() const
{
    return spin_->edit->isReadOnly() && editorEnabled_;
}

void TSpinEdit::setReadOnly(bool b)
{
    spin_->edit->setReadOnly(b || !editorEnabled_);
    readOnly_ = b;
}

void TSpinEdit::setEditorEnabled(bool b)
{
    editorEnabled_ = b;
    spin_->edit->setReadOnly(readOnly_ || !b);
}

int TSpinEdit::SelStart() const
{
    return lineSelStart(spin_->edit);
}

void TSpinEdit::setSelStart(int i)
{
    setLineSelStart(spin_->edit, i);
}

int TSpinEdit::SelLength() const
{
    return int(spin_->edit->selectedText().size());
}

void TSpinEdit::setSelLength(int n)
{
    setLineSelLength(spin_->edit, n);
}

void TSpinEdit::SelectAll()
{
    spin_->edit->selectAll();
}

std::string TSpinEdit::lookStyle() const
{
    return lookRule(colorRules(*this, true, true, clWindow), " QLineEdit");
}

// ================================================================== TUpDown
namespace {
// The arrows alone: `first` is the next arrow, `second` the previous one.
class UpDownWidget : public ArrowHost {
public:
    using ArrowHost::ArrowHost;

protected:
    void place() override
    {
        if (!first)
            return;
        if (vertical_) {
            first->setGeometry(0, 0, width(), height() / 2);
            second->setGeometry(0, height() / 2, width(), height() - height() / 2);
        } else {
            second->setGeometry(0, 0, width() / 2, height());
            first->setGeometry(width() / 2, 0, width() - width() / 2, height());
        }
    }
};
}

// An arrow acts at the press, as the platform's up-down control does: OnMouseDown, then the step
// and OnClick, again and again while the arrow is held, and OnMouseUp at the release. The mouse
// handlers see the arrows' presses in the control's own coordinates.
TUpDown::TUpDown(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *w = new UpDownWidget(parentWidget());
    setWidget(w, 17, 25);
    w->armed = [this, w] {
        for (QToolButton *b : {w->first, w->second}) {
            bridge_->watch(b);
            // Emitted at the press too, before the mouse-down handler runs: only the repeats of an
            // arrow already stepped by its press step here.
            const TUDBtnType t = b == w->first ? btNext : btPrev;
            QObject::connect(b, &QToolButton::pressed, w, [this, t] {
                if (held_ == int(t))
                    press(t);
            });
        }
    };
}

void TUpDown::doMouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    QPointer<QWidget> alive(widget());
    TControl::doMouseDown(b, s, x, y);
    if (!alive || b != mbLeft)
        return;
    auto *w = static_cast<UpDownWidget *>(alive.data());
    // The arrow took the press (it is down) unless the press missed it or the control is off.
    const int t = !w->first ? -1 : w->first->isDown() ? int(btNext) : w->second->isDown() ? int(btPrev) : -1;
    if (t < 0)
        return;
    held_ = t;
    press(TUDBtnType(t));
}

void TUpDown::doMouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    if (b == mbLeft)
        held_ = -1;
    TControl::doMouseUp(b, s, x, y);
}

void TUpDown::setPosition(int p)
{
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    position_ = std::clamp(p, lo, hi);
    showInAssociate();
}

void TUpDown::setMin(int v)
{
    min_ = v;
    setPosition(position_);
}

void TUpDown::setMax(int v)
{
    max_ = v;
    setPosition(position_);
}

void TUpDown::setOrientation(TUDOrientation o)
{
    orientation_ = o;
    static_cast<UpDownWidget *>(widget())->setVertical(o == udVertical);
}

void TUpDown::setAssociate(TControl *c)
{
    associate_ = c;
    showInAssociate();
}

void TUpDown::showInAssociate()
{
    if (!associate_)
        return;
    std::string s = IntToStr(position_);
    if (thousands_) {
        // Group digits by three as the platform control does.
        bool neg = !s.empty() && s[0] == '-';
        std::string d = neg ? s.substr(1) : s;
        std::string g;
        int n = int(d.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += ',';
            g += d[size_t(i)];
        }
        s = (neg ? "-" : "") + g;
    }
    associate_->setText(s);
}

void TUpDown::press(TUDBtnType b)
{
    if (!Enabled())
        return;
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    long long np = (long long)position_ + (b == btNext ? increment_ : -increment_);
    if (np > hi)
        np = wrap_ ? lo : hi;
    else if (np < lo)
        np = wrap_ ? hi : lo;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (allow && OnChangingEx)
        OnChangingEx(this, allow, int(np), b == btNext ? updUp : updDown);
    if (!allow)
        return;
    position_ = int(np);
    showInAssociate();
    if (OnClick)
        OnClick(this, b);
}

// ================================================================== TTrackBar
TTrackBar::TTrackBar(TControl *parent, const std::string &name) : TControl(parent, name)
{
    auto *s = new QSlider(Qt::Horizontal, parentWidget());
    setWidget(s, 150, 45);
    showRange();
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(frequency_);
    QObject::connect(s, &QSlider::valueChanged, s, [this](int v) { userMoved(v); });
}

void TTrackBar::showRange()
{
    auto *s = static_cast<QSlider *>(widget());
    QSignalBlocker block(s);
    s->setRange(min_, std::max(min_, max_));
    s->setValue(position_);
    s->setSingleStep(lineSize_);
    s->setPageStep(pageSize_);
}

void TTrackBar::userMoved(int v)
{
    if (v == position_)
        return;
    position_ = v;
    if (OnChange)
        OnChange(this);
}

void TTrackBar::setPosition(int p)
{
    p = std::clamp(p, min_, std::max(min_, max_));
    if (p == position_)
        return;
    position_ = p;
    showRange();
    if (OnChange)
        OnChange(this);
}

void TTrackBar::setMin(int v)
{
    min_ = v;
    if (max_ < min_)
        max_ = min_;
    showRange();
    setPosition(position_);
}

void TTrackBar::setMax(int v)
{
    max_ = v;
    if (min_ > max_)
        min_ = max_;
    showRange();
    setPosition(position_);
}

void TTrackBar::setFrequency(int f)
{
    frequency_ = std::max(1, f);
    static_cast<QSlider *>(widget())->setTickInterval(frequency_);
}

void TTrackBar::setLineSize(int v)
{
    lineSize_ = std::max(1, v);
    showRange();
}

void TTrackBar::setPageSize(int v)
{
    pageSize_ = std::max(1, v);
    showRange();
}

void TTrackBar::setOrientation(TTrackBarOrientation o)
{
    orientation_ = o;
    auto *s = static_cast<QSlider *>(widget());
    s->setOrientation(o == trVertical ? Qt::Vertical : Qt::Horizontal);
    // The platform's vertical bar has its minimum at the top.
    s->setInvertedAppearance(o == trVertical);
    s->setInvertedControls(o == trVertical);
}

void TTrackBar::setTickStyle(TTickStyle t)
{
    tickStyle_ = t;
    static_cast<QSlider *>(widget())->setTickPosition(t == tsNone ? QSlider::NoTicks : QSlider::TicksBelow);
}
