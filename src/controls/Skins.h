// The skin manager: a skin is a Qt style sheet "<SkinDirectory>/<SkinName>.qss" applied to every
// window. A missing or unreadable file leaves the default look.
#pragma once

#include "controls/Classes.h"

#include <QString>

#include <functional>

class QPainter;
class QWidget;
class TControl;

// Gives a widget its own look rules; on a window they go with the skin it carries. A widget not
// yet polished takes them when it is, unless `now`.
void setWidgetLook(QWidget *w, const QString &look, bool now = false);
// A program window takes the skin when it is first shown or measured, not when Qt polishes it.
void dressOnFirstShow(QWidget *window);
// Puts the skin in force on the window holding `w` now (on its block, for a control of a program
// window): measuring a control needs it.
void dressWindowOf(QWidget *w);
// Before a window is shown or laid out: it takes the skin in force now, unless a new skin spreads
// stepwise and the window was shown before; it then takes it a few blocks at a time once shown
// (and a control measured meanwhile on its block at once).
void dressWindowSoon(QWidget *window);
// A program window not on screen takes the skin in force a piece at a time: its own look and
// ground first, then one block per call, then its own record. False when it did nothing: the
// window carried the skin already, or (`mostWidgets` > 0) its next block holds more widgets.
bool dressWindowPiece(QWidget *window, int mostWidgets = 0);
// While `busy` says so (a clock runs), a window not on screen whose next block is large waits to
// take the skin until it says otherwise or the window is shown: restyling a block costs with the
// controls in it, and a large one alone would hold the clock's tick past a restyle step's budget.
void holdHiddenRestyleWhile(std::function<bool()> busy);
bool hiddenRestyleHeld();
// True when the outermost window `window` carries the skin in force.
bool carriesSkinInForce(const QWidget *window);
// True when the outermost window `window`, seen before, waits to take the skin in force until it
// is shown, measured or painted again.
bool takesSkinWhenShown(const QWidget *window);
// The skin sheet every window takes, empty for the default look.
QString skinSheetInForce();
// A new skin put in force stepwise reaches the windows on screen (and those shown while it spreads)
// a few blocks at a time, while the event loop is free. One step: blocks take the skin and are
// drawn anew until the step's budget is spent; false when nothing is left.
bool restyleStep();
// A program window and its client area: each widget right inside them takes the skin as a sheet
// of its own (its block), so a large window takes a new skin a few blocks at a time. The window
// draws the skin's ground itself (paintSkinGround).
void dressByBlocks(QWidget *window, QWidget *client);
// Draws the ground of the skin a program window carries, if any, over the whole window.
void paintSkinGround(QWidget *window, QPainter &p);
// A restyle step restyles and draws blocks for about `ns` nanoseconds (at least one block); returns
// the budget before.
long long setRestyleBudget(long long ns);
// The longest restyle step since the last call, in nanoseconds.
long long longestRestyleSliceNs();
// How many windows still wait to take the skin in force or to be drawn in it, and pieces of a
// skin change (skinChangeLater) still to run.
int windowsAwaitingRestyle();
// Work a skin change does around the restyle (closing and showing windows, each a few
// milliseconds) while a clock runs: the pieces run in order, one per restyle step (so each just
// after a tick), before the restyle of the windows goes on.
void skinChangeLater(std::function<void()> piece);
// Runs at once what is left of the pieces given to skinChangeLater (not from within one): a
// window shown meanwhile comes after them, as it would after the change done at once.
void finishSkinChange();
// The skin change whose pieces (skinChangeLater) still wait, a number each change takes anew; 0
// when none waits.
int skinChangeUnderWay();
// True while a piece of a skin change runs.
bool inSkinChangePiece();
// From within a piece of a skin change: `work` runs in the restyle steps that follow, each time
// with the step's budget, until it returns false; then the piece runs again. False (and nothing
// asked) when the change is being finished at once.
bool skinChangeFirst(std::function<bool(long long budgetNs)> work);
// A program window that carries the skin in force and is about to be shown while a skin spreads:
// its blocks are drawn a few per restyle step rather than all in the first paint.
void drawShownByBlocks(QWidget *window);
// Before each step the event loop runs, `wait` says how many milliseconds it must wait first
// (0 or less: none); a running clock puts the steps just after its ticks.
void setRestyleStepWait(std::function<int()> wait);

class TsSkinManager : public TComponent {
public:
    explicit TsSkinManager(TControl *owner = nullptr, const std::string &name = "");
    std::string SkinDirectory() const { return skinDirectory_; }
    void setSkinDirectory(const std::string &d);
    std::string SkinName() const { return skinName_; }
    void setSkinName(const std::string &n);
    bool Active() const { return active_; }
    void setActive(bool b);
    bool SkinLoaded() const { return loaded_; }  // a style sheet is in force
    std::string SkinFile() const;                // the file for the current name
    void UpdateSkin();                           // reloads and repaints every window
    // While set, a new skin reaches the windows one window per step of the event loop instead of
    // all at once, so a running clock's ticks go on between them.
    bool Stepwise() const { return stepwise_; }
    void setStepwise(bool b) { stepwise_ = b; }
    void RepaintForms() { UpdateSkin(); }

private:
    void apply();
    std::string skinDirectory_;
    std::string skinName_;
    bool active_ = false;
    bool loaded_ = false;
    bool stepwise_ = false;
};

using SkinManager = TsSkinManager;
