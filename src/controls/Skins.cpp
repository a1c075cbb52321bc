#include "controls/Skins.h"

#include "controls/Forms.h"
#include "controls/Internal.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// The skin sits on each outermost window rather than on the application: a sheet on the
// application has Qt match its rules for every widget as it is made and polished, and the program
// makes all its windows at start. A program window takes the skin when it is first shown or
// measured, so a window never seen costs nothing; what lives inside a window (dialogs, tool tips)
// inherits the skin through its parents; other windows (parentless popup menus, message boxes)
// take it when they are polished, before they measure themselves.
namespace {

QString skinSheet;   // the sheet in force, empty for the default look
int skinRound = 1;   // counts the sheets put in force; a window records the one it carries

const char *const kSkinRound = "qvSkinRound";
const char *const kOwnLook = "qvOwnLook";
const char *const kDressOnShow = "qvDressOnShow";
const char *const kShown = "qvShown";  // a program window shown (or grabbed) at least once
const char *const kRestyleQueued = "qvRestyleQueued";  // waits in the restyle queue for a new skin

QWidget *outermost(QWidget *w)
{
    while (QWidget *p = w->parentWidget())
        w = p;
    return w;
}

// The own look rules of controls not yet polished. Setting a sheet makes Qt restyle the widget
// at once; most controls are made in windows not on screen, so their rules wait for the polish
// that comes when the window is shown, grabbed or measured.
QHash<const QWidget *, QString> &pendingLooks()
{
    static QHash<const QWidget *, QString> looks;
    return looks;
}

void givePendingLook(QWidget *w)
{
    auto &pending = pendingLooks();
    auto it = pending.find(w);
    if (it == pending.end())
        return;
    const QString look = *it;
    pending.erase(it);
    if (w->styleSheet() != look)
        w->setStyleSheet(look);
}

// The widgets that carry a skin (windows, and the rare widget that did as a window and was put
// inside another since): a new skin looks at these, not at every widget of the program.
std::vector<QPointer<QWidget>> &dressedWidgets()
{
    static std::vector<QPointer<QWidget>> dressed;
    return dressed;
}

// Puts the skin in force and the window's own look rules on `w`, an outermost window. Its own
// look comes after the skin and its selector names the window, so it wins as it did over a skin
// held by the application.
void dressWindow(QWidget *w)
{
    if (w->property(kRestyleQueued).isValid())
        w->setProperty(kRestyleQueued, QVariant());
    if (!w->property(kSkinRound).isValid())
        dressedWidgets().emplace_back(w);
    QString sheet = skinSheet;
    const QString own = w->property(kOwnLook).toString();
    if (!own.isEmpty())
        sheet = sheet.isEmpty() ? own : sheet + '\n' + own;
    w->setProperty(kSkinRound, skinRound);
    if (w->styleSheet() == sheet)
        return;
    w->setStyleSheet(sheet);
    // Under a style sheet Qt passes no font down to widgets without one of their own; one that
    // took its parent's font before the sheet came keeps it until its font is resolved again.
    // Resolve them now, so a window looks the same whether it was made under the skin or took
    // it later.
    if (!w->testAttribute(Qt::WA_SetFont))
        w->setFont(QFont());
    for (QWidget *c : w->findChildren<QWidget *>())
        if (!c->testAttribute(Qt::WA_SetFont))
            c->setFont(QFont());
}

// A widget that carried a skin as a window and now sits inside another keeps only its own look:
// it inherits the skin from its new window.
void undressWidget(QWidget *w)
{
    w->setProperty(kSkinRound, QVariant());
    const QString own = w->property(kOwnLook).toString();
    if (w->styleSheet() != own)
        w->setStyleSheet(own);
}

// The windows a new skin reaches at once (on screen, or seen before), restyled one per step
// while the event loop is free: restyling a window costs milliseconds per window, and all of them
// in one go would hold the clock's tick for as long. A step dresses one window; between steps the
// clock runs.
class RestyleQueue : public QObject {
public:
    RestyleQueue()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // A step waits for its moment (just after a clock tick), so the tick after it is
            // held only by what a step costs beyond the gap between ticks.
            // A clock that does not come for long does not stop the restyle.
            if (const int ms = stepWait ? stepWait() : 0; ms > 0 && waited_ < 50) {
                waited_ += ms;
                timer_.start(ms);
                return;
            }
            waited_ = 0;
            if (step())
                timer_.start(0);
        });
    }
    std::function<int()> stepWait;
    int waited_ = 0;  // ms waited for the current step
    void clear()
    {
        releasePaint();
        for (const QPointer<QWidget> &w : windows_)
            if (w)
                w->setProperty(kRestyleQueued, QVariant());
        windows_.clear();
        next_ = 0;
    }
    void add(QWidget *w)
    {
        w->setProperty(kRestyleQueued, true);
        windows_.emplace_back(w);
    }
    void start()
    {
        if (left())
            timer_.start(0);
        else
            timer_.stop();
    }
    // Dresses the next window that still waits, or repaints the one dressed in the step before;
    // false when nothing is left. Restyling a window and drawing it anew each cost about as much
    // (Player 1: some 45 and 20 ms on a loaded machine), so they go in steps of their own, each
    // after a tick: the window keeps showing its old look in between.
    bool step()
    {
        if (releasePaint())
            return true;
        while (next_ < windows_.size()) {
            QWidget *w = windows_[next_++];
            if (w && w->property(kSkinRound).toInt() != skinRound) {
                if (w->isVisible() && w->updatesEnabled()) {
                    w->setUpdatesEnabled(false);
                    unpainted_ = w;
                }
                dressWindow(w);
                return true;
            }
        }
        windows_.clear();
        next_ = 0;
        return false;
    }
    // The window dressed but not yet drawn anew, if any.
    QWidget *unpainted() const { return unpainted_; }
    // The windows still waiting to take the new skin or to be drawn in it.
    int left() const
    {
        int n = unpainted_ ? 1 : 0;
        for (size_t i = next_; i < windows_.size(); ++i)
            if (windows_[i] && windows_[i]->property(kSkinRound).toInt() != skinRound)
                ++n;
        return n;
    }
    // Lets the window dressed last draw itself again (the whole window, in its new look).
    bool releasePaint()
    {
        if (!unpainted_)
            return false;
        QPointer<QWidget> w = unpainted_;
        unpainted_ = nullptr;
        if (w)
            w->setUpdatesEnabled(true);
        return true;
    }

private:
    QTimer timer_;
    std::vector<QPointer<QWidget>> windows_;
    size_t next_ = 0;
    QPointer<QWidget> unpainted_;  // dressed in the last step, drawn in the next
};

RestyleQueue &restyleQueue()
{
    static RestyleQueue *q = new RestyleQueue();
    return *q;
}

class WindowDresser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Show && o->isWidgetType() && !static_cast<QWidget *>(o)->parentWidget() &&
            !o->property(kShown).toBool())
            o->setProperty(kShown, true);
        if ((t != QEvent::Polish && t != QEvent::PolishRequest && t != QEvent::Show && t != QEvent::Paint) ||
            !o->isWidgetType())
            return false;
        if (t == QEvent::Polish && !pendingLooks().isEmpty())
            givePendingLook(static_cast<QWidget *>(o));
        QWidget *top = outermost(static_cast<QWidget *>(o));
        // A window dressed by the restyle and shown anew before its repaint step draws at once.
        if (t == QEvent::Show && o == top && top == restyleQueue().unpainted())
            restyleQueue().releasePaint();
        if (top->property(kSkinRound).toInt() == skinRound)
            return false;
        // A window on screen waiting in the restyle queue keeps drawing in the skin it carries
        // until its turn; shown anew, it takes the new one at once.
        if (top->isVisible() && top->property(kRestyleQueued).toBool() && !(t == QEvent::Show && o == top))
            return false;
        // Qt polishes every new widget once the event loop runs, shown or not: a program window
        // not on screen takes the skin only when it is shown, measured or painted (grabbed while
        // hidden), and skips those polishes meanwhile.
        const bool waits = !top->isVisible() && top->property(kDressOnShow).toBool();
        if (waits && t == QEvent::PolishRequest)
            return true;
        // A window polished itself is being shown, grabbed or measured as a whole.
        if (waits && t == QEvent::Polish && o != top)
            return false;
        dressWindow(top);
        if (t == QEvent::Paint)
            top->ensurePolished();
        return false;
    }
};

void watchPolish()
{
    static QPointer<QCoreApplication> watched;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watched == app || !qobject_cast<QApplication *>(app))
        return;
    watched = app;
    app->installEventFilter(new WindowDresser(app));
}

// Every window that already carries a skin and has been seen takes the new one, shown or not: a
// window is polished only once, so a hidden one would otherwise keep the old skin when shown
// again. A program window never shown (skinned ahead by the idle work) takes it as before its first
// show: when shown, measured or painted, or when the idle work reaches it again; restyling them
// all here would hold the clock for as long as restyling every control of the program takes.
// Stepwise, the windows on screen go to the restyle queue instead, and a hidden one takes the new
// skin when it is shown, measured or painted again: restyling a window seen before costs as much
// hidden as on screen.
void redressAll(bool stepwise)
{
    ++skinRound;
    RestyleQueue &queue = restyleQueue();
    queue.clear();
    std::vector<QWidget *> now, later;
    auto &dressed = dressedWidgets();
    std::vector<QPointer<QWidget>> still;
    still.reserve(dressed.size());
    for (const QPointer<QWidget> &p : dressed) {
        QWidget *w = p;
        if (!w || !w->property(kSkinRound).isValid())
            continue;
        if (w->parentWidget()) {
            undressWidget(w);
            continue;
        }
        still.push_back(p);
        if (w->isVisible())
            now.push_back(w);
        else if (w->property(kShown).toBool() || !w->property(kDressOnShow).toBool())
            later.push_back(w);
    }
    dressed.swap(still);
    // A polished window that never carried a skin (the watch came after it) takes one too,
    // unless it waits for its first show.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget() && w->testAttribute(Qt::WA_WState_Polished) && !w->property(kSkinRound).isValid() &&
            (w->isVisible() || !w->property(kDressOnShow).toBool()))
            (w->isVisible() ? now : later).push_back(w);
    if (stepwise) {
        for (QWidget *w : now)
            queue.add(w);
    } else {
        now.insert(now.end(), later.begin(), later.end());
        for (QWidget *w : now)
            dressWindow(w);
    }
    queue.start();
}

}  // namespace

void setWidgetLook(QWidget *w, const QString &look, bool now)
{
    if (w->parentWidget() || !w->isWindow()) {
        auto &pending = pendingLooks();
        if (!now && !w->testAttribute(Qt::WA_WState_Polished) &&
            qobject_cast<QApplication *>(QCoreApplication::instance())) {
            watchPolish();
            if (look == w->styleSheet()) {
                pending.remove(w);
                return;
            }
            if (!pending.contains(w))
                QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [w] { pendingLooks().remove(w); });
            pending.insert(w, look);
            return;
        }
        if (!pending.isEmpty())
            pending.remove(w);
        if (w->styleSheet() != look)
            w->setStyleSheet(look);
        return;
    }
    watchPolish();
    w->setProperty(kOwnLook, look.isEmpty() ? QVariant() : QVariant(look));
    // A window not yet polished takes its look with the skin when it is.
    if (w->property(kSkinRound).isValid() || w->testAttribute(Qt::WA_WState_Polished))
        dressWindow(w);
}

void dressOnFirstShow(QWidget *window)
{
    watchPolish();
    window->setProperty(kDressOnShow, true);
}

bool carriesSkinInForce(const QWidget *window)
{
    return window->property(kSkinRound).toInt() == skinRound;
}

bool takesSkinWhenShown(const QWidget *window)
{
    return !carriesSkinInForce(window) && window->property(kShown).toBool();
}

void dressWindowOf(QWidget *w)
{
    QWidget *top = outermost(w);
    if (top->property(kSkinRound).toInt() != skinRound)
        dressWindow(top);
}

QString skinSheetInForce()
{
    return skinSheet;
}

bool restyleStep()
{
    return restyleQueue().step();
}

int windowsAwaitingRestyle()
{
    return restyleQueue().left();
}

void setRestyleStepWait(std::function<int()> wait)
{
    restyleQueue().stepWait = std::move(wait);
}

TsSkinManager::TsSkinManager(TControl *, const std::string &name) : TComponent(name)
{
    watchPolish();
}

std::string TsSkinManager::SkinFile() const
{
    std::string dir = skinDirectory_;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir + skinName_ + ".qss";
}

void TsSkinManager::setSkinDirectory(const std::string &d)
{
    skinDirectory_ = d;
    if (active_)
        apply();
}

void TsSkinManager::setSkinName(const std::string &n)
{
    skinName_ = n;
    if (active_)
        apply();
}

void TsSkinManager::setActive(bool b)
{
    active_ = b;
    apply();
}

void TsSkinManager::UpdateSkin()
{
    apply();
    // Stepwise, each window is repainted as it takes the skin: repainting them all here would
    // hold the clock for as long as drawing every window on screen takes.
    if (stepwise_)
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
}

void TsSkinManager::apply()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QString sheet;
    loaded_ = false;
    if (active_ && !skinName_.empty()) {
        QFile f(qs(SkinFile()));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            sheet = QString::fromUtf8(f.readAll());
            loaded_ = true;
        }
    }
    // A skin that cannot be read leaves the default look.
    watchPolish();
    if (sheet != skinSheet) {
        skinSheet = sheet;
        redressAll(stepwise_);
        hiddenWindowsRestyled();
    }
}
