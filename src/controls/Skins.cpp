#include "controls/Skins.h"

#include "controls/FormSlot.h"
#include "controls/Forms.h"
#include "controls/Internal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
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
// A program window and its client area host blocks: each widget right inside them takes the skin
// as a sheet of its own, and the window itself carries only its own look. Restyling a sheet
// restyles every widget under it at once, so a window of hundreds of controls can take a new skin
// block by block, each block a fraction of a clock's tick gap.
const char *const kBlockHost = "qvBlockHost";
const char *const kBlockSkin = "qvBlockSkin";  // the skin a block's sheet holds, or a program window's ground
const char *const kGroundRound = "qvGroundRound";  // the skin a window's ground and own look took piecewise
const char *const kProbe = "qvProbe";          // draws a skin's ground; never dressed itself
const char *const kBlockMark = "qvBlock";      // its sheet is a block's (skin and own look)

// The widgets that host blocks. Asked on every widget made or reparented and on every polish, show
// and paint: a set, since reading a widget's dynamic property by name first searches every
// declared property of its class chain.
QSet<const QWidget *> &blockHosts()
{
    static QSet<const QWidget *> hosts;
    return hosts;
}

bool hostsBlocks(const QWidget *w)
{
    return w && blockHosts().contains(w);
}

void hostBlocks(QWidget *w)
{
    w->setProperty(kBlockHost, true);
    if (!blockHosts().contains(w)) {
        blockHosts().insert(w);
        QObject::connect(w, &QObject::destroyed, [w] { blockHosts().remove(w); });
    }
}

// A program window's block: a widget right inside the window or its client area.
bool isBlock(const QWidget *w)
{
    return !w->isWindow() && !hostsBlocks(w) && hostsBlocks(w->parentWidget());
}

// The block `w` belongs to (itself, or the one it lies in), or null outside a program window's blocks.
QWidget *blockOf(QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (isBlock(w))
            return w;
    return nullptr;
}

// The widget that carries the skin for `w`: its window, or the program window its block is in.
QWidget *dressRoot(QWidget *w)
{
    return w->window();
}

// A program window's blocks, in the order they lie: the window's own (the menu bar) first.
std::vector<QWidget *> blocksOf(QWidget *window)
{
    std::vector<QWidget *> blocks;
    auto add = [&](QWidget *host) {
        for (QObject *o : host->children())
            if (o->isWidgetType() && isBlock(static_cast<QWidget *>(o)))
                blocks.push_back(static_cast<QWidget *>(o));
    };
    add(window);
    for (QObject *o : window->children())
        if (o->isWidgetType() && hostsBlocks(static_cast<QWidget *>(o)))
            add(static_cast<QWidget *>(o));
    return blocks;
}

// A block's own look goes after the skin in the block's sheet. A widget's own sheet wins over
// the sheets of the widgets around it whatever its selectors; in one sheet the more specific
// rule wins, so each of its selectors names the control thrice and so outweighs any skin rule.
QString ownAfterSkin(const QString &skin, const QString &own)
{
    if (own.isEmpty())
        return skin;
    static const QRegularExpression id(QStringLiteral("(\\[qvid=\"\\d+\"\\])"));
    QString strong = own;
    strong.replace(id, QStringLiteral("\\1\\1\\1"));
    return skin.isEmpty() ? strong : skin + '\n' + strong;
}

// The own look rules of controls not yet polished. Setting a sheet makes Qt restyle the widget
// at once; most controls are made in windows not on screen, so their rules wait for the polish
// that comes when the window is shown, grabbed or measured.
QHash<const QWidget *, QString> &pendingLooks()
{
    static QHash<const QWidget *, QString> looks;
    return looks;
}

// The sheet a block carries: the skin it took, then its own look.
void giveBlockSheet(QWidget *b)
{
    b->setProperty(kBlockMark, true);
    const QString sheet = ownAfterSkin(b->property(kBlockSkin).toString(), b->property(kOwnLook).toString());
    if (b->styleSheet() != sheet)
        b->setStyleSheet(sheet);
}

void givePendingLook(QWidget *w)
{
    auto &pending = pendingLooks();
    auto it = pending.find(w);
    if (it == pending.end())
        return;
    const QString look = *it;
    pending.erase(it);
    if (isBlock(w)) {
        w->setProperty(kOwnLook, look.isEmpty() ? QVariant() : QVariant(look));
        giveBlockSheet(w);
    } else if (w->styleSheet() != look) {
        w->setStyleSheet(look);
    }
}

// The widgets that carry a skin (windows, and the rare widget that did as a window and was put
// inside another since): a new skin looks at these, not at every widget of the program.
std::vector<QPointer<QWidget>> &dressedWidgets()
{
    static std::vector<QPointer<QWidget>> dressed;
    return dressed;
}

// Under a style sheet Qt passes no font down to widgets without one of their own; one that took
// its parent's font before the sheet came keeps it until its font is resolved again. Resolve them
// now, so a window looks the same whether it was made under the skin or took it later.
void resolveFonts(QWidget *w)
{
    if (!w->testAttribute(Qt::WA_SetFont))
        w->setFont(QFont());
    for (QWidget *c : w->findChildren<QWidget *>())
        if (!c->testAttribute(Qt::WA_SetFont))
            c->setFont(QFont());
}

// Own looks given while a skin spreads to controls whose block still waits for it: the block's
// restyle restyles them anyway, so they take their look with it rather than each on its own now.
std::vector<std::pair<QPointer<QWidget>, QString>> &looksWithBlock()
{
    static std::vector<std::pair<QPointer<QWidget>, QString>> looks;
    return looks;
}

void giveLooksWithBlock(QWidget *b)
{
    auto &looks = looksWithBlock();
    if (looks.empty())
        return;
    std::vector<std::pair<QPointer<QWidget>, QString>> keep;
    for (auto &[w, look] : looks) {
        if (!w)
            continue;
        if (w != b && !b->isAncestorOf(w)) {
            keep.emplace_back(w, look);
            continue;
        }
        if (w == b)
            w->setProperty(kOwnLook, look.isEmpty() ? QVariant() : QVariant(look));
        else if (w->styleSheet() != look)
            w->setStyleSheet(look);
    }
    looks.swap(keep);
}

// The skin's rules, each with the classes its selectors style (of each selector the type of its
// last part; empty for one that styles any widget).
struct SkinRule {
    QString text;
    QStringList subjects;
};

std::vector<SkinRule> splitSkin(const QString &sheet)
{
    std::vector<SkinRule> rules;
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression combinator(QStringLiteral("[\\s>+~]+"));
    const QString text = QString(sheet).remove(comment);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf('{', at), close = open < 0 ? -1 : text.indexOf('}', open);
        if (close < 0)
            break;
        SkinRule r;
        r.text = text.mid(at, close + 1 - at).trimmed();
        for (const QString &sel : text.mid(at, open - at).split(',')) {
            const QStringList parts = sel.trimmed().split(combinator, Qt::SkipEmptyParts);
            const QString last = parts.isEmpty() ? QString() : parts.last();
            qsizetype end = 0;
            while (end < last.size() && (last[end].isLetterOrNumber() || last[end] == '_'))
                ++end;
            const QString type = last.left(end);
            r.subjects << (type == QLatin1String("QWidget") ? QString() : type);
        }
        rules.push_back(std::move(r));
        at = close + 1;
    }
    return rules;
}

// The classes a block's sheet holds the skin's rules for.
QHash<const QWidget *, QSet<QString>> &blockClasses()
{
    static QHash<const QWidget *, QSet<QString>> classes;
    return classes;
}

void addClasses(QSet<QString> &to, const QWidget *w)
{
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass())
        to.insert(QLatin1String(m->className()));
}

// The part of the skin that can style `b` or a widget inside it: the rules for the classes found
// there, for every widget, and for the menus and tool tips that inherit the block's sheet. Each
// block parses its sheet and keeps its rules apart: the whole skin on every block of a large
// window cost more than making its controls.
QString skinFor(QWidget *b)
{
    static QString splitFrom;
    static std::vector<SkinRule> rules;
    if (splitFrom != skinSheet) {
        rules = splitSkin(skinSheet);
        splitFrom = skinSheet;
    }
    QSet<QString> classes{QStringLiteral("QMenu"), QStringLiteral("QToolTip")};
    addClasses(classes, b);
    for (const QWidget *c : b->findChildren<QWidget *>())
        addClasses(classes, c);
    QString out;
    for (const SkinRule &r : rules)
        for (const QString &s : r.subjects)
            if (s.isEmpty() || classes.contains(s)) {
                out += r.text;
                out += '\n';
                break;
            }
    auto &known = blockClasses();
    if (!known.contains(b))
        QObject::connect(b, &QObject::destroyed, [b] { blockClasses().remove(b); });
    known.insert(b, std::move(classes));
    return out;
}

// True when the sheet block `b` took holds the skin's rules for every class `w` is.
bool blockSheetCovers(const QWidget *b, const QWidget *w)
{
    auto it = blockClasses().constFind(b);
    if (it == blockClasses().constEnd())
        return true;
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass())
        if (!it->contains(QLatin1String(m->className())))
            return false;
    return true;
}

// A block of a program window takes the skin in force, after which its own look.
void dressBlock(QWidget *b)
{
    giveLooksWithBlock(b);
    b->setProperty(kSkinRound, skinRound);
    if (skinSheet.isEmpty())
        blockClasses().remove(b);
    b->setProperty(kBlockSkin, skinSheet.isEmpty() ? QVariant() : QVariant(skinFor(b)));
    const QString before = b->styleSheet();
    giveBlockSheet(b);
    if (b->styleSheet() != before)
        resolveFonts(b);
}

// The part of a program window its blocks do not cover: its ground.
QRegion groundOf(QWidget *window)
{
    QRegion ground(window->rect());
    for (QWidget *b : blocksOf(window))
        if (b->isVisible())
            ground -= QRect(b->mapTo(window, QPoint(0, 0)), b->size());
    return ground;
}

// A plain widget under `sheet`, never shown, named as `as` (a window) is: it draws a skin's ground
// and holds the palette the sheet gives that window. The last few sheets keep theirs.
QWidget *probeFor(const QString &sheet, const QWidget *as = nullptr)
{
    static std::vector<std::pair<QString, QWidget *>> probes;
    const QString key = as ? sheet + QStringLiteral("\n/*") + as->property("qvid").toString() + "*/" : sheet;
    auto it = std::find_if(probes.begin(), probes.end(), [&](const auto &e) { return e.first == key; });
    if (it != probes.end())
        return it->second;
    if (probes.size() >= 6) {
        delete probes.front().second;
        probes.erase(probes.begin());
    }
    auto *probe = new QWidget();
    probe->setProperty(kProbe, true);
    if (as)
        probe->setProperty("qvid", as->property("qvid"));
    probe->setAttribute(Qt::WA_DontShowOnScreen);
    probe->setStyleSheet(sheet);
    probe->ensurePolished();
    probes.emplace_back(key, probe);
    return probe;
}

// The palette the skin a program window's ground carries and its own look give the window.
void givePalette(QWidget *window)
{
    const QString skin = window->property(kBlockSkin).toString(), own = window->property(kOwnLook).toString();
    if (skin.isEmpty() && own.isEmpty())
        window->setPalette(QPalette());
    else
        window->setPalette(probeFor(skin.isEmpty() ? own : own.isEmpty() ? skin : skin + '\n' + own, window)->palette());
}

// A program window's ground takes the skin in force (drawn anew when it changes), and the window
// the palette the skin and its own look give it: what is drawn on it and in it reads it.
void dressGround(QWidget *window)
{
    const QVariant ground = skinSheet.isEmpty() ? QVariant() : QVariant(skinSheet);
    if (window->property(kBlockSkin) == ground)
        return;
    window->setProperty(kBlockSkin, ground);
    givePalette(window);
    window->update(groundOf(window));
}

// The window's own look, without a skin: what a program window's own sheet holds.
void giveOwnSheet(QWidget *w)
{
    const QString own = w->property(kOwnLook).toString();
    if (w->styleSheet() != own) {
        w->setStyleSheet(own);
        resolveFonts(w);
    }
}

void finishQueued(QWidget *w);

// Puts the skin in force and the window's own look rules on `w`, a window. Its own look comes
// after the skin and its selector names the window, so it wins as it did over a skin held by the
// application. A program window takes it block by block, here all at once.
void dressWindow(QWidget *w)
{
    finishQueued(w);
    if (w->property(kRestyleQueued).isValid())
        w->setProperty(kRestyleQueued, QVariant());
    if (!w->property(kSkinRound).isValid())
        dressedWidgets().emplace_back(w);
    w->setProperty(kSkinRound, skinRound);
    if (hostsBlocks(w)) {
        giveOwnSheet(w);
        dressGround(w);
        for (QWidget *b : blocksOf(w))
            if (b->property(kSkinRound).toInt() != skinRound)
                dressBlock(b);
        return;
    }
    QString sheet = skinSheet;
    const QString own = w->property(kOwnLook).toString();
    if (!own.isEmpty())
        sheet = sheet.isEmpty() ? own : sheet + '\n' + own;
    if (w->styleSheet() == sheet)
        return;
    w->setStyleSheet(sheet);
    resolveFonts(w);
}

// A widget that carried a skin as a window and now sits inside another keeps only its own look:
// it inherits the skin from its new window, or takes it as a block.
void undressWidget(QWidget *w)
{
    w->setProperty(kSkinRound, QVariant());
    const QString own = w->property(kOwnLook).toString();
    if (isBlock(w)) {
        QWidget *top = w->window();
        if (top->property(kSkinRound).isValid())
            dressBlock(w);
        return;
    }
    if (w->styleSheet() != own)
        w->setStyleSheet(own);
}

const char *const kPaintHeld = "qvPaintHeld";  // a block of a window shown mid-restyle, drawn once restyled

// The windows a new skin reaches at once (on screen, or shown while it spreads), restyled in
// slices while the event loop is free: restyling a large window costs tens of milliseconds, and
// all of them in one go would hold the clock's tick for as long. A slice restyles blocks of the
// windows in turn and draws them, within a budget; between slices the clock runs.
class RestyleQueue : public QObject {
public:
    RestyleQueue()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // A slice waits for its moment (just after a clock tick), so the tick after it is
            // held only by what a slice costs beyond the gap between ticks.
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
    int waited_ = 0;      // ms waited for the current slice
    qint64 budgetNs = 6'000'000;
    qint64 longestNs = 0;  // the longest slice since the last look
    bool spreading = false;  // a skin put in force stepwise is still spreading
    void clear()
    {
        for (const QPointer<QWidget> &w : windows_)
            if (w)
                release(w);
        if (current_)
            release(current_);
        windows_.clear();
        current_ = nullptr;
        blocks_.clear();
        spreading = false;
    }
    void add(QWidget *w)
    {
        if (w->property(kRestyleQueued).toBool())
            return;
        w->setProperty(kRestyleQueued, true);
        windows_.emplace_back(w);
    }
    // A program window shown while a skin spreads: it shows its ground at once and each block
    // as the block takes the skin.
    void addShown(QWidget *w)
    {
        for (QWidget *b : blocksOf(w))
            if (b->updatesEnabled() && b->property(kSkinRound).toInt() != skinRound) {
                b->setProperty(kPaintHeld, true);
                b->setUpdatesEnabled(false);
            }
        add(w);
        start();
    }
    void start()
    {
        if (left())
            timer_.start(0);
        else
            timer_.stop();
    }
    // One slice: blocks take the skin in force and are drawn, until the budget is spent (at least
    // one block); false when nothing is left.
    bool step()
    {
        QElapsedTimer t;
        t.start();
        bool more;
        if (first_) {
            if (!first_(budgetNs))
                first_ = nullptr;
            more = true;
        } else if (!pieces_.empty()) {
            runPiece();
            more = left() > 0;
        } else {
            more = slice(t);
        }
        longestNs = std::max(longestNs, t.nsecsElapsed());
        if (!more)
            spreading = false;
        return more;
    }
    int left() const
    {
        int n = int(pieces_.size()) + (current_ ? 1 : 0) + (first_ ? 1 : 0);
        for (const QPointer<QWidget> &w : windows_)
            if (w && w != current_ && waits(w))
                ++n;
        return n;
    }
    // Work of a skin change around the restyle, run one piece per step before the restyle goes on.
    void later(std::function<void()> piece)
    {
        if (pieces_.empty() && !inPiece_)
            ++change_;
        pieces_.push_back(std::move(piece));
        start();
    }
    int underWay() const { return pieces_.empty() && !inPiece_ && !first_ ? 0 : change_; }
    bool inPiece() const { return inPiece_; }
    void finishPieces()
    {
        if (inPiece_)
            return;
        first_ = nullptr;
        finishing_ = true;
        while (!pieces_.empty())
            runPiece();
        finishing_ = false;
    }
    // From within a piece: `work` runs in the steps before the piece runs again.
    bool first(std::function<bool(qint64)> work)
    {
        if (!inPiece_ || finishing_)
            return false;
        first_ = std::move(work);
        return true;
    }
    // A program window that carries the skin in force, shown while a skin spreads: its blocks are
    // drawn a few at a time, as the blocks of a window taking the skin.
    void drawShownByBlocks(QWidget *w)
    {
        if (!spreading || !hostsBlocks(w) || w->property(kSkinRound).toInt() != skinRound)
            return;
        for (QWidget *b : blocksOf(w))
            if (b->updatesEnabled() && !b->isHidden()) {
                b->setProperty(kPaintHeld, true);
                b->setUpdatesEnabled(false);
            }
        if (hasHeld(w)) {
            add(w);
            start();
        }
    }
    // `w` takes the skin at once elsewhere: it leaves the queue, its blocks drawn again.
    void take(QWidget *w)
    {
        if (!w->property(kRestyleQueued).toBool() && current_ != w)
            return;
        release(w);
        windows_.erase(std::remove(windows_.begin(), windows_.end(), QPointer<QWidget>(w)), windows_.end());
        if (current_ == w) {
            current_ = nullptr;
            blocks_.clear();
        }
    }

private:
    // How long restyling and drawing a block of `widgets` widgets will take, from the blocks done
    // so far (both grow with the widgets a block holds).
    qint64 foreseen(int widgets) const { return qint64(perWidgetNs_ * (widgets + 2)); }
    void learn(int widgets, qint64 ns)
    {
        if (widgets >= 8)
            perWidgetNs_ = 0.7 * perWidgetNs_ + 0.3 * double(ns) / (widgets + 2);
    }
    static int widgetsIn(const QWidget *b) { return 1 + int(b->findChildren<QWidget *>().size()); }
    // A slice restyles blocks and draws each at once, until the budget is spent; it starts no
    // block that would overrun it, but at least one. A block that alone would overrun it is
    // restyled held (the screen keeps its old look) in one slice and drawn in the next.
    bool slice(const QElapsedTimer &t)
    {
        bool did = false;
        while (!did || t.nsecsElapsed() < budgetNs) {
            if (!current_ && !nextWindow())
                return did;
            QWidget *w = current_;
            if (!hostsBlocks(w)) {
                current_ = nullptr;
                if (w->property(kSkinRound).toInt() != skinRound) {
                    dressWindow(w);
                    w->repaint();
                    did = true;
                }
                continue;
            }
            if (!grounded_) {
                grounded_ = true;
                // The window's new palette reaches every widget in it, and each would be drawn
                // anew at once: the blocks still to restyle keep what the screen shows until
                // their turn, and only the ground is drawn now (with the first block).
                for (QWidget *b : blocksOf(w)) {
                    blocks_.emplace_back(b);
                    if (b->isVisible() && b->updatesEnabled() && b->property(kSkinRound).toInt() != skinRound) {
                        b->setProperty(kPaintHeld, true);
                        b->setUpdatesEnabled(false);
                    }
                }
                giveOwnSheet(w);
                dressGround(w);
                if (w->isVisible())
                    w->repaint(groundOf(w));
                continue;
            }
            while (next_ < blocks_.size()) {
                QWidget *b = blocks_[next_];
                const bool held = b && b->property(kPaintHeld).toBool();
                const bool restyled = b && b->property(kSkinRound).toInt() == skinRound;
                if (!b || (restyled && !held)) {
                    ++next_;  // took it already (measured, or made meanwhile)
                    continue;
                }
                const int widgets = widgetsIn(b);
                const qint64 begun = t.nsecsElapsed();
                const qint64 cost = foreseen(widgets) / (restyled ? 2 : 1);
                if (did && begun + cost > budgetNs)
                    return true;
                const bool visible = b->isVisible() && w->isVisible();
                if (!restyled && visible && !did && cost > budgetNs && widgets >= 8) {
                    // Restyled now without being drawn; drawn in the next slice.
                    if (!held) {
                        b->setProperty(kPaintHeld, true);
                        b->setUpdatesEnabled(false);
                    }
                    dressBlock(b);
                    learn(widgets, 2 * (t.nsecsElapsed() - begun));
                    return true;
                }
                ++next_;
                if (!restyled)
                    dressBlock(b);
                if (held) {
                    b->setProperty(kPaintHeld, QVariant());
                    b->setUpdatesEnabled(true);
                }
                if (visible)
                    w->repaint(QRect(b->mapTo(w, QPoint(0, 0)), b->size()));
                if (!restyled)
                    learn(widgets, t.nsecsElapsed() - begun);
                did = true;
            }
            // Every block took it: so does the window.
            w->setProperty(kRestyleQueued, QVariant());
            if (!w->property(kSkinRound).isValid())
                dressedWidgets().emplace_back(w);
            w->setProperty(kSkinRound, skinRound);
            current_ = nullptr;
            blocks_.clear();
            next_ = 0;
            grounded_ = false;
        }
        return true;
    }
    void runPiece()
    {
        std::function<void()> piece = std::move(pieces_.front());
        pieces_.pop_front();
        inPiece_ = true;
        piece();
        inPiece_ = false;
        // It asked for work first: it runs again after that work.
        if (first_)
            pieces_.push_front(std::move(piece));
    }
    bool nextWindow()
    {
        while (!windows_.empty()) {
            QPointer<QWidget> w = windows_.front();
            windows_.erase(windows_.begin());
            if (w && waits(w)) {
                current_ = w;
                blocks_.clear();
                next_ = 0;
                grounded_ = false;
                return true;
            }
            if (w)
                w->setProperty(kRestyleQueued, QVariant());
        }
        return false;
    }
    // A window in the queue has work left: it takes the skin, or (shown in it already, as a window
    // made ready before a change showed it) has blocks held undrawn until their turn.
    static bool waits(QWidget *w) { return w->property(kSkinRound).toInt() != skinRound || hasHeld(w); }
    static bool hasHeld(QWidget *w)
    {
        if (!hostsBlocks(w))
            return false;
        for (QWidget *b : blocksOf(w))
            if (b->property(kPaintHeld).toBool())
                return true;
        return false;
    }
    // Lets the held blocks of `w` draw themselves again.
    static void release(QWidget *w)
    {
        w->setProperty(kRestyleQueued, QVariant());
        if (!hostsBlocks(w))
            return;
        for (QWidget *b : blocksOf(w))
            if (b->property(kPaintHeld).toBool()) {
                b->setProperty(kPaintHeld, QVariant());
                b->setUpdatesEnabled(true);
            }
    }

    QTimer timer_;
    std::vector<QPointer<QWidget>> windows_;
    QPointer<QWidget> current_;                // the window whose blocks are being restyled
    std::vector<QPointer<QWidget>> blocks_;    // its blocks
    size_t next_ = 0;                          // the next of them
    bool grounded_ = false;                    // its ground took the skin
    std::deque<std::function<void()>> pieces_;  // a skin change's work still to do, in order
    bool inPiece_ = false;
    bool finishing_ = false;               // what is left of the change runs at once
    std::function<bool(qint64)> first_;    // work before the piece that asked for it runs again
    int change_ = 0;  // the last skin change that gave pieces
    double perWidgetNs_ = 150'000;             // what restyling and drawing a block costs per widget
};

RestyleQueue &restyleQueue()
{
    static RestyleQueue *q = new RestyleQueue();
    return *q;
}

void finishQueued(QWidget *w)
{
    restyleQueue().take(w);
}

// A widget put inside another becomes a block of a program window, or stops being one: its sheet
// follows.
void blockOrNot(QWidget *w)
{
    if (w->isWindow())
        return;
    // A widget being made (no marks of any kind yet) matters only as a new block.
    if (!isBlock(w) && w->dynamicPropertyNames().isEmpty())
        return;
    const bool block = isBlock(w), was = w->property(kBlockMark).toBool();
    // A window put inside another keeps only its own look and inherits the skin there.
    if (!block && !was && w->property(kSkinRound).isValid()) {
        undressWidget(w);
        return;
    }
    if (block == was)
        return;
    if (was) {
        const QString own = w->property(kOwnLook).toString();
        for (const char *p : {kBlockMark, kSkinRound, kBlockSkin, kOwnLook})
            w->setProperty(p, QVariant());
        if (w->styleSheet() != own)
            w->setStyleSheet(own);
        return;
    }
    // A window put inside another kept its own look apart from the skin.
    const QString own = w->property(kSkinRound).isValid() ? w->property(kOwnLook).toString() : w->styleSheet();
    if (own.isEmpty() && !w->window()->property(kSkinRound).isValid())
        return;
    w->setProperty(kOwnLook, own.isEmpty() ? QVariant() : QVariant(own));
    if (w->window()->property(kSkinRound).isValid())
        dressBlock(w);
    else
        giveBlockSheet(w);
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
        if (t == QEvent::ParentChange && o->isWidgetType())
            blockOrNot(static_cast<QWidget *>(o));
        if ((t != QEvent::Polish && t != QEvent::PolishRequest && t != QEvent::Show && t != QEvent::Paint) ||
            !o->isWidgetType())
            return false;
        // (Probes are never on screen: the flag is cheaper to ask than the property.)
        if (static_cast<QWidget *>(o)->testAttribute(Qt::WA_DontShowOnScreen) && o->property(kProbe).isValid())
            return false;
        if (t == QEvent::Polish && !pendingLooks().isEmpty())
            givePendingLook(static_cast<QWidget *>(o));
        QWidget *top = dressRoot(static_cast<QWidget *>(o));
        RestyleQueue &queue = restyleQueue();
        const bool queued = top->property(kRestyleQueued).toBool();
        // A control made later in a program window that took (or is taking) the skin: its block
        // takes it too.
        if (t == QEvent::Polish && hostsBlocks(top) && (queued || top->property(kSkinRound).toInt() == skinRound))
            if (QWidget *b = blockOf(static_cast<QWidget *>(o));
                b && (b->property(kSkinRound).toInt() != skinRound || !blockSheetCovers(b, static_cast<QWidget *>(o))))
                dressBlock(b);
        if (top->property(kSkinRound).toInt() == skinRound)
            return false;
        // A program window shown while a skin spreads takes it block by block as the others.
        // (Qt shows the controls inside before the window itself.)
        if (t == QEvent::Show && hostsBlocks(top) && queue.spreading && top->testAttribute(Qt::WA_WState_Polished)) {
            if (!queued) {
                giveOwnSheet(top);
                dressGround(top);
                queue.addShown(top);
            }
            return false;
        }
        // A window on screen waiting in the restyle queue keeps drawing in the skin it carries
        // until its turn; a window other than a program window shown anew takes it at once.
        if (top->isVisible() && queued && !(t == QEvent::Show && o == top))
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
        if (!w->isWindow()) {
            undressWidget(w);
            continue;
        }
        still.push_back(p);
        // A window inside a window on screen (a list's drop-down) is small: it goes with them.
        if (w->isVisible() || (w->parentWidget() && w->parentWidget()->window()->isVisible()))
            now.push_back(w);
        else if (w->property(kShown).toBool() || !w->property(kDressOnShow).toBool())
            later.push_back(w);
    }
    dressed.swap(still);
    // A polished window that never carried a skin (the watch came after it) takes one too,
    // unless it waits for its first show.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget() && w->testAttribute(Qt::WA_WState_Polished) && !w->property(kSkinRound).isValid() &&
            !w->property(kProbe).isValid() &&
            (w->isVisible() || !w->property(kDressOnShow).toBool()))
            (w->isVisible() ? now : later).push_back(w);
    if (stepwise) {
        queue.spreading = true;
        for (QWidget *w : now)
            queue.add(w);
    } else {
        now.insert(now.end(), later.begin(), later.end());
        for (QWidget *w : now)
            dressWindow(w);
    }
    queue.start();
}

// A look given to `w` now replaces one waiting for its block.
void forgetLookWithBlock(QWidget *w)
{
    auto &looks = looksWithBlock();
    if (!looks.empty())
        looks.erase(std::remove_if(looks.begin(), looks.end(), [w](const auto &e) { return e.first == w; }), looks.end());
}

}  // namespace

void setWidgetLook(QWidget *w, const QString &look, bool now)
{
    if (w->parentWidget() || !w->isWindow()) {
        auto &pending = pendingLooks();
        if (!now && !w->testAttribute(Qt::WA_WState_Polished) &&
            qobject_cast<QApplication *>(QCoreApplication::instance())) {
            watchPolish();
            if (look == (isBlock(w) ? w->property(kOwnLook).toString() : w->styleSheet())) {
                pending.remove(w);
                return;
            }
            if (!pending.contains(w))
                QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [w] { pendingLooks().remove(w); });
            pending.insert(w, look);
            forgetLookWithBlock(w);
            return;
        }
        if (!pending.isEmpty())
            pending.remove(w);
        if (QWidget *b = blockOf(w); b && restyleQueue().spreading && b->property(kSkinRound).toInt() != skinRound &&
                                     b->window()->property(kRestyleQueued).toBool()) {
            auto &looks = looksWithBlock();
            auto it = std::find_if(looks.begin(), looks.end(), [w](const auto &e) { return e.first == w; });
            if (it != looks.end())
                it->second = look;
            else
                looks.emplace_back(w, look);
            return;
        }
        forgetLookWithBlock(w);
        if (isBlock(w)) {
            w->setProperty(kOwnLook, look.isEmpty() ? QVariant() : QVariant(look));
            giveBlockSheet(w);
        } else if (w->styleSheet() != look) {
            w->setStyleSheet(look);
        }
        return;
    }
    watchPolish();
    w->setProperty(kOwnLook, look.isEmpty() ? QVariant() : QVariant(look));
    if (hostsBlocks(w)) {
        if (w->property(kSkinRound).isValid() || w->testAttribute(Qt::WA_WState_Polished)) {
            giveOwnSheet(w);
            givePalette(w);
        }
        return;
    }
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
    QWidget *top = dressRoot(w);
    if (top->property(kSkinRound).toInt() == skinRound)
        return;
    // Measuring a control of a program window needs the skin on its block only.
    if (QWidget *b = hostsBlocks(top) ? blockOf(w) : nullptr) {
        if (b->property(kSkinRound).toInt() != skinRound)
            dressBlock(b);
        return;
    }
    dressWindow(top);
}

namespace {
std::function<bool()> &hiddenRestyleBusy()
{
    static std::function<bool()> busy;
    return busy;
}
}  // namespace

void holdHiddenRestyleWhile(std::function<bool()> busy)
{
    hiddenRestyleBusy() = std::move(busy);
}

bool hiddenRestyleHeld()
{
    return hiddenRestyleBusy() && hiddenRestyleBusy()();
}

bool dressWindowPiece(QWidget *window, int mostWidgets)
{
    QWidget *top = dressRoot(window);
    if (top->property(kSkinRound).toInt() == skinRound)
        return false;
    if (hostsBlocks(top)) {
        if (top->property(kGroundRound).toInt() != skinRound) {
            top->setProperty(kGroundRound, skinRound);
            giveOwnSheet(top);
            dressGround(top);
            return true;
        }
        for (QWidget *b : blocksOf(top))
            if (b->property(kSkinRound).toInt() != skinRound) {
                if (mostWidgets > 0 && 1 + int(b->findChildren<QWidget *>().size()) > mostWidgets)
                    return false;
                dressBlock(b);
                return true;
            }
    }
    dressWindow(top);  // every block took it: what is left is the window's own record
    return true;
}

void dressWindowSoon(QWidget *window)
{
    QWidget *top = dressRoot(window);
    if (restyleQueue().spreading && hostsBlocks(top) && top->testAttribute(Qt::WA_WState_Polished))
        return;
    dressWindowOf(top);
}

QString skinSheetInForce()
{
    return skinSheet;
}

void dressByBlocks(QWidget *window, QWidget *client)
{
    hostBlocks(window);
    hostBlocks(client);
}

void paintSkinGround(QWidget *window, QPainter &p)
{
    const QString sheet = window->property(kBlockSkin).toString();
    if (sheet.isEmpty())
        return;
    // The skin's rule for a plain widget is what a window under it would draw.
    QWidget *probe = probeFor(sheet);
    probe->resize(window->size());
    QStyleOption opt;
    opt.initFrom(probe);
    opt.rect = window->rect();
    probe->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, probe);
}

long long longestRestyleSliceNs()
{
    RestyleQueue &q = restyleQueue();
    return std::exchange(q.longestNs, 0);
}

long long setRestyleBudget(long long ns)
{
    return std::exchange(restyleQueue().budgetNs, ns);
}

bool restyleStep()
{
    return restyleQueue().step();
}

int windowsAwaitingRestyle()
{
    return restyleQueue().left();
}

void skinChangeLater(std::function<void()> piece)
{
    restyleQueue().later(std::move(piece));
}

void finishSkinChange()
{
    restyleQueue().finishPieces();
}

int skinChangeUnderWay()
{
    return restyleQueue().underWay();
}

bool inSkinChangePiece()
{
    return restyleQueue().inPiece();
}

bool skinChangeFirst(std::function<bool(long long budgetNs)> work)
{
    return restyleQueue().first(std::move(work));
}

void drawShownByBlocks(QWidget *window)
{
    restyleQueue().drawShownByBlocks(dressRoot(window));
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
        formslots::makeAll();
        skinSheet = sheet;
        redressAll(stepwise_);
        hiddenWindowsRestyled();
    }
}
