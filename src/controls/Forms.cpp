#include "controls/Forms.h"

#include "controls/Dialogs.h"
#include "controls/FormSlot.h"
#include "controls/HeldKeys.h"
#include "controls/Internal.h"
#include "controls/Menus.h"
#include "controls/Skins.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <string_view>

TApplication Application;
TScreen Screen;

class FormWidget;
static bool prepareBeforeShow(QWidget *window);
namespace {
// Every form's window, in the order they were made.
std::vector<FormWidget *> &formWindows()
{
    static std::vector<FormWidget *> all;
    return all;
}
}  // namespace

// The top-level window of a form.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm *f) : QWidget(nullptr, Qt::Window), form(f) { formWindows().push_back(this); }
    ~FormWidget() override
    {
        auto &all = formWindows();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    TForm *form;
    // Settles the form's deferred layout, if any.
    void settleLayout()
    {
        if (form)
            form->settleWindow();
    }
    // A new skin reached the program while the window was not on screen.
    void restyledHidden()
    {
        if (form)
            static_cast<TControl *>(form)->restyledHidden();
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (form)
            form->Close();
    }
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (form && !e->spontaneous())
            form->shown();
    }
    void hideEvent(QHideEvent *e) override
    {
        QWidget::hideEvent(e);
        if (form && !e->spontaneous())
            form->hidden();
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (form)
            form->resized();
    }
    bool event(QEvent *e) override
    {
        // Grabbed while hidden after a new skin: the window was polished before, so the paint is
        // the first sign it is wanted.
        if (form && e->type() == QEvent::Paint && !isVisible())
            form->settleWindow();
        const bool done = QWidget::event(e);
        // Shown, grabbed or measured: a deferred layout is needed now.
        if (form && e->type() == QEvent::Polish)
            form->settleWindow();
        return done;
    }
    void changeEvent(QEvent *e) override
    {
        QWidget::changeEvent(e);
        if (form && e->type() == QEvent::ActivationChange)
            form->activated(isActiveWindow());
        // A new skin on a hidden window: its layout waits for the next need, in that skin.
        if (form && e->type() == QEvent::StyleChange && !isVisible())
            static_cast<TControl *>(form)->restyledHidden();
    }
    void paintEvent(QPaintEvent *) override
    {
        QStyleOption opt;
        opt.initFrom(this);
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
        // The skin's ground covers the window's own colour, as the client area under the skin did.
        paintSkinGround(this, p);
    }
};

// The client area: the program's drawing surface under the menu bar.
class FormClient : public QWidget {
public:
    FormClient(TForm *f, QWidget *parent) : QWidget(parent), form(f) {}
    TForm *form;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!form)
            return;
        QPainter p(this);
        form->paintClient(p);
    }
};

TForm::TForm(TControl *, const std::string &name) : TControl(nullptr, name)
{
    useScreenColormaps();
    repeatHeldKeysAsPresses();
    form_ = new FormWidget(this);
    client_ = new FormClient(this, form_);
    client_->setObjectName("client");
    dressOnFirstShow(form_);
    dressByBlocks(form_, client_);
    setWidget(form_, 0, 0);
    bridge_->watch(client_, true);
    form_->setFocusPolicy(Qt::StrongFocus);
    form_->resize(320, 240);
    layoutClient();
    lastW_ = form_->width();
    lastH_ = form_->height();
    surface_.setOnDrawn([this] { client_->update(); });
}

TForm::~TForm()
{
    if (Application.MainForm() == this)
        Application.setMainForm(nullptr);
    if (menu_)
        menu_->setForm(nullptr);
    surface_.flush();
    if (form_) {
        static_cast<FormWidget *>(form_)->form = nullptr;
        static_cast<FormClient *>(client_)->form = nullptr;
    }
}

QWidget *TForm::clientWidget() const
{
    return client_;
}

std::string TForm::getText() const
{
    return ss(form_->windowTitle());
}

void TForm::setTextValue(const std::string &s)
{
    form_->setWindowTitle(qs(s));
}

std::string TForm::lookStyle() const
{
    if (defaultColor())
        return std::string();
    return lookRule("background-color: " + cssOf(color_) + ";");
}

void TForm::setColor(TColor c)
{
    TControl::setColor(c);
    surface_.invalidate();
    client_->update();
}

int TForm::menuHeight() const
{
    if (!menu_ || !menu_->bar() || menu_->bar()->parentWidget() != form_ || menu_->bar()->isHidden())
        return 0;
    dressWindowOf(menu_->bar());
    return menu_->bar()->sizeHint().height();
}

void TForm::layoutClient()
{
    int mh = menuHeight();
    if (mh > 0)
        menu_->bar()->setGeometry(0, 0, form_->width(), mh);
    client_->setGeometry(0, mh, form_->width(), std::max(0, form_->height() - mh));
}

void TForm::setMenu(TMainMenu *m)
{
    if (menu_ == m)
        return;
    if (menu_ && menu_->bar() && menu_->bar()->parentWidget() == form_) {
        menu_->bar()->hide();
        menu_->bar()->setParent(nullptr);
    }
    if (menu_)
        menu_->setForm(nullptr);
    menu_ = m;
    if (menu_)
        menu_->setForm(this);
    if (menu_ && menu_->bar()) {
        menu_->bar()->setParent(form_);
        menu_->bar()->show();
    }
    layoutClient();
}

void TForm::Show()
{
    setVisible(true);
    if (QGuiApplication::platformName() != "offscreen")
        form_->raise();
}

void TForm::Hide()
{
    setVisible(false);
}

void TForm::setVisible(bool b)
{
    // A skin change still under way (closing and showing windows) comes first, as if done at once;
    // a window closed meanwhile is not shown again by what is left of it, as it would not be after
    // the change done at once.
    const bool piece = inSkinChangePiece();
    if (b && !piece) {
        closedInChange_ = 0;
        finishSkinChange();
    }
    if (b && piece && closedInChange_ && closedInChange_ == skinChangeUnderWay())
        return;
    // (Also one not on screen yet: a window the change is still making ready to show.)
    if (!b && !piece)
        closedInChange_ = skinChangeUnderWay();
    if (b == form_->isVisible())
        return;
    // Shown by a skin change while a clock runs: a window never shown is made ready (dressed,
    // polished and laid out) in budgeted steps first; dressing and drawing it whole on show would
    // hold the clock's tick for tens of milliseconds. So is one polished in an older skin (by the
    // start-up's leftover work): its show handler measuring its controls would dress it whole.
    if (b && piece) {
        if ((!form_->testAttribute(Qt::WA_WState_Polished) || !carriesSkinInForce(form_)) && prepareBeforeShow(form_))
            return;
        drawShownByBlocks(form_);
    }
    // Polished once, in the skin, rather than plain first and again when the skin arrives.
    if (b)
        dressWindowSoon(form_);
    form_->setVisible(b);
}

void TForm::shown()
{
    layoutClient();
    surface_.invalidate();
    if (OnShow)
        OnShow(this);
}

void TForm::hidden()
{
    if (OnHide)
        OnHide(this);
    if (modalLoop_)
        modalLoop_->exit();
}

void TForm::resized()
{
    layoutClient();
    Realign();
    if (form_->width() != lastW_ || form_->height() != lastH_) {
        lastW_ = form_->width();
        lastH_ = form_->height();
        if (OnResize)
            OnResize(this);
    }
}

void TForm::activated(bool on)
{
    if (on && OnActivate)
        OnActivate(this);
    if (!on && OnDeactivate)
        OnDeactivate(this);
}

void TForm::Close()
{
    if (inClose_)
        return;
    if (modalLoop_) {
        setModalResult(mrCancel);
        return;
    }
    inClose_ = true;
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (canClose) {
        if (OnClose)
            OnClose(this);
        Hide();
        if (Application.MainForm() == this)
            Application.Terminate();
    }
    inClose_ = false;
}

bool TForm::userClose()
{
    bool was = form_->isVisible();
    Close();
    return was && !form_->isVisible();
}

int TForm::ShowModal()
{
    return dialogs().ShowModal(*this);
}

void TForm::setModalResult(int r)
{
    modalResult_ = r;
    if (modalLoop_ && r != mrNone)
        modalLoop_->exit();
}

int TForm::runModal()
{
    if (modalLoop_)
        return mrCancel;
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = mrNone;
    bool wasVisible = form_->isVisible();
    if (wasVisible)
        form_->hide();
    form_->setWindowModality(Qt::ApplicationModal);
    Show();
    for (;;) {
        if (form_->isVisible() && modalResult_ == mrNone)
            loop.exec();
        if (!form_->isVisible())
            break;
        if (modalResult_ != mrNone) {
            bool can = true;
            if (OnCloseQuery)
                OnCloseQuery(this, can);
            if (can) {
                if (OnClose)
                    OnClose(this);
                modalLoop_ = nullptr;
                Hide();
                break;
            }
            modalResult_ = mrNone;
        }
    }
    modalLoop_ = nullptr;
    form_->setWindowModality(Qt::NonModal);
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

bool TForm::Active() const
{
    return form_->isActiveWindow();
}

void TForm::BringToFront()
{
    form_->raise();
    form_->activateWindow();
}

int TForm::ClientWidth() const
{
    return form_->width();
}

int TForm::ClientHeight() const
{
    return std::max(0, form_->height() - menuHeight());
}

void TForm::setClientWidth(int w)
{
    setBounds(Left(), Top(), w, form_->height());
}

void TForm::setClientHeight(int h)
{
    setBounds(Left(), Top(), form_->width(), h + menuHeight());
}

void TForm::setBounds(int l, int t, int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    if (OnCanResize && (w != form_->width() || h != form_->height())) {
        bool ok = true;
        OnCanResize(this, w, h, ok);
        if (!ok) {
            w = form_->width();
            h = form_->height();
        }
    }
    form_->move(l, t);
    form_->resize(w, h);
    // A hidden window gets its resize event only when shown; keep the client in step now.
    resized();
}

void TForm::setFormStyle(TFormStyle s)
{
    if (s == formStyle_)
        return;
    formStyle_ = s;
    bool vis = form_->isVisible();
    form_->setWindowFlag(Qt::WindowStaysOnTopHint, s == fsStayOnTop);
    if (vis)
        form_->show();
}

void TForm::setBorderStyle(TFormBorderStyle b)
{
    if (b == borderStyle_)
        return;
    borderStyle_ = b;
    bool vis = form_->isVisible();
    form_->setWindowFlag(Qt::FramelessWindowHint, b == bsNone);
    form_->setWindowFlag(Qt::Tool, b == bsToolWindow || b == bsSizeToolWin);
    if (vis)
        form_->show();
}

TWindowState TForm::WindowState() const
{
    Qt::WindowStates st = form_->windowState();
    if (st & Qt::WindowMinimized)
        return wsMinimized;
    if (st & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::setWindowState(TWindowState s)
{
    Qt::WindowStates st = form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (s == wsMinimized)
        st |= Qt::WindowMinimized;
    else if (s == wsMaximized)
        st |= Qt::WindowMaximized;
    form_->setWindowState(st);
}

TControl *TForm::ActiveControl() const
{
    QWidget *fw = form_->focusWidget();
    TControl *c = fw ? controlOf(fw) : nullptr;
    return c == this ? nullptr : c;
}

void TForm::setActiveControl(TControl *c)
{
    if (c && c->widget())
        c->widget()->setFocus(Qt::OtherFocusReason);
}

TCanvas &TForm::Canvas()
{
    return surface_.canvas(client_->width(), client_->height());
}

void TForm::paintClient(QPainter &p)
{
    // Repaints caused by children or the window system just show the kept picture.
    std::function<void()> draw;
    if (OnPaint)
        draw = [this] { OnPaint(this); };
    surface_.paint(p, client_->width(), client_->height(), draw);
}

void TForm::Repaint()
{
    surface_.invalidate();
    client_->repaint();
    form_->repaint();
}

void TForm::Invalidate()
{
    surface_.invalidate();
    client_->update();
    form_->update();
}

void TForm::ScaleBy(int M, int D)
{
    if (M <= 0 || D <= 0)
        return;
    font_.setSize(std::max(1, mulDiv(font_.Size(), M, D)));
    TControl::ScaleBy(M, D);
    int cw = mulDiv(ClientWidth(), M, D), ch = mulDiv(ClientHeight(), M, D);
    setBounds(Left(), Top(), cw, ch + menuHeight());
}

namespace {
// With KeyPreview the window sees a control's key first; clearing it there stops the key.
template <class Handler, class Key, class... Rest>
bool passesPreview(TForm *form, bool preview, TControl *from, const Handler &handler, Key &key, Rest... rest)
{
    if (preview && from != form) {
        if (handler)
            handler(form, key, rest...);
        if (key == 0)
            return false;
    }
    return true;
}
}

bool TForm::dispatchKeyDown(TControl *from, uint16_t &key, TShiftState s)
{
    return passesPreview(this, keyPreview_, from, OnKeyDown, key, s) && from->doKeyDown(key, s);
}

bool TForm::dispatchKeyUp(TControl *from, uint16_t &key, TShiftState s)
{
    return passesPreview(this, keyPreview_, from, OnKeyUp, key, s) && from->doKeyUp(key, s);
}

bool TForm::dispatchKeyPress(TControl *from, char &key)
{
    return passesPreview(this, keyPreview_, from, OnKeyPress, key) && from->doKeyPress(key);
}

bool TForm::dispatchWheel(TShiftState s, int delta, int x, int y)
{
    return doMouseWheel(s, delta, x, y);
}

QImage grabForm(TForm &form)
{
    QWidget *w = form.widget();
    // A picture shows the skin in force, also of a window still waiting for it.
    dressWindowOf(w);
    bool hidden = !w->isVisible();
    if (hidden) {
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
    }
    QImage img = w->grab().toImage();
    if (hidden) {
        w->hide();
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return img;
}

// ================================================================== a window made ready in steps
namespace {
// What restyling a widget of a block costs, about: a block of more than a step's budget of them
// waits for the next step.
constexpr long long kWidgetRestyleNs = 150'000;

// The controls of a window not yet polished, polished one at a time, innermost first (polishing a
// control polishes all inside it).
class PolishInward {
public:
    void list(QWidget *w)
    {
        left_.clear();
        for (QWidget *c : w->findChildren<QWidget *>())
            if (!c->testAttribute(Qt::WA_WState_Polished))
                left_.emplace_back(c);
    }
    void clear() { left_.clear(); }
    // False when none was left.
    bool polishOne()
    {
        while (!left_.empty()) {
            QPointer<QWidget> c = left_.back();
            left_.pop_back();
            if (c && !c->testAttribute(Qt::WA_WState_Polished)) {
                c->ensurePolished();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> left_;  // outermost first
};

// A window never shown takes the skin block by block, its controls are polished a few at a time
// (innermost first: polishing a control polishes all inside it), then it is laid out.
class WindowPrep {
public:
    explicit WindowPrep(FormWidget *w) : w_(w) {}
    // Work for about `budget` nanoseconds, at least one piece; false when the window is ready.
    bool slice(long long budget)
    {
        QElapsedTimer t;
        t.start();
        bool did = false;
        while (!did || t.nsecsElapsed() < budget) {
            if (!w_ || w_->isVisible())
                return false;
            if (!carriesSkinInForce(w_)) {
                const long long left = std::max(0LL, budget - t.nsecsElapsed());
                const int most = did ? int(left / kWidgetRestyleNs) : 0;
                if (did && most < 1)
                    return true;
                if (!dressWindowPiece(w_, most) && !carriesSkinInForce(w_))
                    return true;  // its next block is too large for what is left
                did = true;
                continue;
            }
            // Polished before: dressed, it is ready; its show lays it out.
            if (w_->testAttribute(Qt::WA_WState_Polished))
                return did;
            if (!listed_) {
                listed_ = true;
                unpolished_.list(w_);
                did = true;
                continue;
            }
            if (unpolished_.polishOne()) {
                did = true;
                continue;
            }
            if (did)
                return true;
            w_->ensurePolished();
            w_->settleLayout();
            return false;
        }
        return true;
    }

private:
    QPointer<FormWidget> w_;
    bool listed_ = false;
    PolishInward unpolished_;
};
}  // namespace

static bool prepareBeforeShow(QWidget *window)
{
    auto prep = std::make_shared<WindowPrep>(static_cast<FormWidget *>(window));
    return skinChangeFirst([prep](long long budget) { return prep->slice(budget); });
}

// ================================================================== deferred start-up work
namespace {
constexpr int kMostWidgetsWhilePlaying = 40;

class DeferredWork : public QObject {
public:
    DeferredWork()
    {
        timer_.setInterval(0);  // runs when the event loop has nothing else to do
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { slice(); });
    }
    void start()
    {
        next_ = 0;
        held_ = false;
        timer_.setInterval(0);
        current_ = nullptr;
        unpolished_.clear();
        timer_.start();
    }
    bool left() const { return timer_.isActive(); }

private:
    // A couple of milliseconds of work, at least one step.
    void slice()
    {
        QElapsedTimer t;
        t.start();
        do {
            QElapsedTimer one;
            one.start();
            const char *what = step();
            if (stepWatch && what)
                stepWatch(what, shownFor_, one.nsecsElapsed());
            if (!what) {
                timer_.stop();
                return;
            }
            if (what == std::string_view("wait"))
                return;
        } while (t.nsecsElapsed() < 2'000'000);
    }
    // One step: a window takes a piece of the skin, one control is polished, or a window is
    // finished; what it was, or null when nothing was left.
    const char *step()
    {
        if (!current_ && !nextWindow()) {
            if (!held_)
                return nullptr;
            // Windows left for the clock to stop: looked at again now and then.
            if (hiddenRestyleHeld()) {
                timer_.setInterval(250);
                return "wait";
            }
            timer_.setInterval(0);
            held_ = false;
            next_ = 0;
            return "again";
        }
        FormWidget *w = current_;
        shownFor_ = w;
        if (w->isVisible()) {  // shown meanwhile: Qt did the rest
            current_ = nullptr;
            return "shown";
        }
        // A window seen before takes a new skin when it is shown again: restyling its polished
        // controls here would cost as much as restyling it on screen.
        if (takesSkinWhenShown(w)) {
            current_ = nullptr;
            return "seen";
        }
        // Restyling a block costs with the controls in it; a whole window in one step would hold
        // the clock's tick for tens of milliseconds. While the clock runs, a window whose next
        // block is large (some forty widgets restyle in a restyle step's budget) waits.
        if (!carriesSkinInForce(w)) {
            if (!dressWindowPiece(w, hiddenRestyleHeld() ? kMostWidgetsWhilePlaying : 0) && !carriesSkinInForce(w)) {
                held_ = true;
                current_ = nullptr;
                return "held";
            }
            return "skin";
        }
        if (!collected_) {
            // Taken from the back, innermost first: polishing a control polishes all inside it.
            collected_ = true;
            unpolished_.list(w);
            return "list";
        }
        if (unpolished_.polishOne())
            return "polish";
        w->ensurePolished();
        w->settleLayout();
        current_ = nullptr;
        return "settle";
    }
    bool nextWindow()
    {
        const auto &all = formWindows();
        while (next_ < all.size()) {
            FormWidget *w = all[next_++];
            if (!w->isVisible()) {
                current_ = w;
                collected_ = false;
                return true;
            }
        }
        return false;
    }

    QTimer timer_;
    size_t next_ = 0;
    QPointer<FormWidget> current_;
    bool collected_ = false;                     // its controls not yet polished are listed
    bool held_ = false;                          // a window waits for the clock to stop
    PolishInward unpolished_;                    // the current window's controls
    const QWidget *shownFor_ = nullptr;          // the window of the last step

public:
    std::function<void(const char *, const QWidget *, long long)> stepWatch;
};

DeferredWork *deferredWork = nullptr;
}  // namespace

void finishDeferredWhenIdle()
{
    if (!deferredWork)
        deferredWork = new DeferredWork();
    deferredWork->start();
}

void watchDeferredSteps(std::function<void(const char *what, const QWidget *window, long long ns)> watch)
{
    if (!deferredWork)
        deferredWork = new DeferredWork();
    deferredWork->stepWatch = std::move(watch);
}

bool deferredWorkLeft()
{
    return deferredWork && deferredWork->left();
}

void hiddenWindowsRestyled()
{
    for (FormWidget *w : formWindows())
        if (!w->isVisible())
            w->restyledHidden();
    if (deferredWork)
        deferredWork->start();
}

// ================================================================== windows made on first use
namespace formslots {
namespace {
void (*maker)(const void *) = nullptr;
void (*allMaker)() = nullptr;
}  // namespace
void makeThrough(const void *slot)
{
    if (maker)
        maker(slot);
}
void makeAll()
{
    if (waiting && allMaker)
        allMaker();
}
void setMaker(void (*m)(const void *), void (*all)())
{
    maker = m;
    allMaker = all;
}
}  // namespace formslots

// ================================================================== TApplication
TApplication::TApplication() : TComponent("Application") {}

void TApplication::setTitle(const std::string &t)
{
    title_ = t;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // quit() would first ask every window to close and give up while one stays open (our
    // windows hide instead of closing); the program ends here whatever else is open.
    QCoreApplication::exit(0);
}

void TApplication::Minimize()
{
    if (mainForm_)
        mainForm_->setWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (mainForm_)
        mainForm_->setWindowState(wsNormal);
}

void TApplication::BringToFront()
{
    if (mainForm_)
        mainForm_->BringToFront();
}

int TApplication::MessageBox(const std::string &text, const std::string &caption, int flags)
{
    return dialogs().MessageBox(text, caption, flags);
}

std::string TApplication::ExeName() const
{
    return ss(QCoreApplication::applicationFilePath());
}

std::string TApplication::ExeDir() const
{
    return ss(QCoreApplication::applicationDirPath()) + "/";
}

int TScreen::Width() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

void TScreen::setCursor(int c)
{
    if (c == cursor_)
        return;
    if (cursor_ != crDefault)
        QApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (c != crDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

TForm *TScreen::ActiveForm() const
{
    QWidget *w = QApplication::activeWindow();
    return dynamic_cast<TForm *>(controlOf(w));
}
