/*
 * Joins controls to the Qt widgets that show them. An event filter on the widget turns mouse, key,
 * wheel, focus and menu events into control terms and hands them to the do... methods, which run
 * the On... handlers. In the other direction the control pushes geometry, font, colours, cursor
 * and visibility to its widget and lays out aligned children. A table from widget to control,
 * shared by both sides, answers who owns a widget. Until setWidget has run, or once Qt has deleted
 * the widget, most methods do nothing or return a neutral value. Handlers may destroy the control,
 * so the event code checks that it still exists before going on.
 */
#include "controls/Control.h"

#include "controls/FormSlot.h"
#include "controls/Forms.h"
#include "controls/HeldKeys.h"
#include "controls/Internal.h"
#include "controls/Menus.h"
#include "controls/Skins.h"
#include "controls/StdCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>

// Reads the bytes as UTF-8 and passes the length along, so a zero byte inside the string does not
// cut it short. ss() is the way back and gives UTF-8 too.
QString qs(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string ss(const QString &s)
{
    return s.toStdString();
}

// Which control owns a widget. A table rather than a dynamic property: setting a property costs
// a name search and an event per widget, thousands of them at start.
static std::unordered_map<const QWidget *, TControl *> &owners()
{
    // Built on first use, so the table is ready whatever order static objects are constructed in.
    static std::unordered_map<const QWidget *, TControl *> table;
    return table;
}

// Climbs from w to the nearest widget in the table, so an inner part such as a viewport resolves
// to the control around it. Null, or a chain without an entry, gives null.
TControl *controlOf(const QWidget *w)
{
    const auto &table = owners();
    for (; w; w = w->parentWidget())
        if (auto it = table.find(w); it != table.end())
            return it->second;
    return nullptr;
}

// The QPointer turns null when Qt deletes the widget, for instance together with its parent
// widget, so widget() then reports none instead of a dangling address. The id becomes the widget's
// "qvid" property, which lookSelector matches.
struct TControl::WidgetHolder {
    QPointer<QWidget> w;
    int id = 0;
};

// ================================================================== bridge
ControlBridge::ControlBridge(TControl *c, QWidget *main) : QObject(main), ctl_(c), main_(main), owned_(main)
{
    main->installEventFilter(this);
    owners()[main] = c;
}

// A child of its widget: goes when the widget goes, whoever deletes it, and takes the widget's
// entry along before the address can be reused.
ControlBridge::~ControlBridge()
{
    // The address serves as a key only. When the widget's own destruction brings us here, it is
    // too late to call anything on it.
    owners().erase(owned_);
}

// Adds an inner widget whose events count as the control's own. With clientOrigin its coordinates
// are used as they are; otherwise clientPos maps them to the main widget. Mouse propagation is
// switched off because an event the inner widget ignored would otherwise climb to the main widget
// and run the handlers twice.
void ControlBridge::watch(QWidget *w, bool clientOrigin)
{
    if (!w)
        return;
    extra_.emplace_back(w, clientOrigin);
    w->installEventFilter(this);
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_NoMousePropagation);
}

bool ControlBridge::watched(QObject *o) const
{
    if (o == main_)
        return true;
    for (auto &e : extra_)
        if (e.first == o)
            return true;
    return false;
}

// Handlers expect positions in the control's own coordinates. For an inner widget placed at (2,
// 20) in the main one, a point (5, 5) becomes (7, 25); if it was watched with clientOrigin it
// stays (5, 5).
QPoint ControlBridge::clientPos(QObject *obj, QPointF pos) const
{
    QPoint p = pos.toPoint();
    if (obj == main_)
        return p;
    for (auto &e : extra_)
        if (e.first == obj) {
            if (e.second || !main_)
                return p;
            return e.first->mapTo(main_, p);
        }
    return p;
}

TShiftState ControlBridge::shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    TShiftState s;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

TMouseButton ControlBridge::buttonOf(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return mbRight;
    if (b == Qt::MiddleButton)
        return mbMiddle;
    return mbLeft;
}

// Translates a Qt key to a Windows virtual key code, or 0 if it has none here. Keypad digits and
// operators are taken first, since Qt gives them the same key values as the main block: 7 on the
// keypad becomes VK_NUMPAD0 + 7, on the main block '7'. Other keypad keys, such as Enter or the
// arrows, fall through to the common table.
uint16_t ControlBridge::keyCode(const QKeyEvent *e)
{
    int k = e->key();
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return uint16_t(VK_NUMPAD0 + (k - Qt::Key_0));
        switch (k) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Slash: return VK_DIVIDE;
        // Depending on the keyboard layout, the keypad's decimal key arrives as a period or a
        // comma.
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        default: break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return uint16_t('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return uint16_t('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return uint16_t(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    // Shifted symbols of a US keyboard give the code of their key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    // The keypad's asterisk has returned above, so this one is Shift+8.
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Escape: return VK_ESCAPE;
    // Qt reports Shift+Tab as Backtab; handlers get VK_TAB and tell the two apart by the shift
    // state.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Help: return VK_HELP;
    // With 0, keyEvent skips the key-down and key-up handlers, but a character the key produces,
    // such as an accented letter, still reaches the key-press handlers.
    default: return 0;
    }
}

namespace {
// The window's default button that Return runs: shown and enabled.
TButton *defaultButton(TControl *c)
{
    // Depth first in child order: a match nested in an earlier child wins over a later sibling.
    // The form passed in is not tested itself.
    for (TControl *k : c->Controls()) {
        if (auto *b = dynamic_cast<TButton *>(k); b && b->Default() && b->Showing() && b->Enabled())
            return b;
        if (TButton *b = defaultButton(k))
            return b;
    }
    return nullptr;
}
}  // namespace

// Runs the key handlers before the widget sees the key. True means the key is used up and the
// widget does not get it. A press goes through key-down, then the default button, then key-press;
// a handler stops the chain by setting the key or character to 0.
bool ControlBridge::keyEvent(QObject *obj, QKeyEvent *e, bool down)
{
    // A key the focused child left unhandled travels up to the parents; it belongs to the
    // focused control only.
    QWidget *fw = QApplication::focusWidget();
    auto *ow = static_cast<QWidget *>(obj);
    // Skips a key seen again on its way up: the focus is in another control, or in a widget of
    // this one that is watched and has already passed the filter. An inner widget of this control
    // that is not watched is let through, as the key is met here for the first time.
    if (fw && fw != ow && ow->isAncestorOf(fw) && (controlOf(fw) != ctl_ || watched(fw)))
        return false;
    TForm *form = ctl_->ParentForm();
    TShiftState s = shiftOf(e->modifiers(), QApplication::mouseButtons());
    uint16_t key = keyCode(e);
    // A handler may close the window and delete the control and this bridge with it. self must be
    // tested before a member is touched after such a call.
    QPointer<ControlBridge> self(this);
    TControl *c = ctl_;
    if (down) {
        bool go = true;
        if (key) {
            go = form ? form->dispatchKeyDown(c, key, s) : c->doKeyDown(key, s);
            if (!self || !ctl_)
                return true;
        }
        if (!go)
            return true;
        // Return that no handler took runs the default button, in every window that has one
        // (not only inside a modal dialog).
        if (key == VK_RETURN && form && !c->wantsReturn() && !s.has(ssShift) && !s.has(ssCtrl) && !s.has(ssAlt))
            if (TButton *b = defaultButton(form)) {
                // The key is used up here, so neither the key-press handlers nor the focused
                // widget see this Return.
                b->Click();
                return true;
            }
        QString text = e->text();
        // Key-press handlers take a single char, so only text of one character below 256 goes to
        // them; longer text or other scripts go straight to the widget.
        if (text.size() == 1 && text[0].unicode() < 256) {
            char ch = char(text[0].unicode());
            char orig = ch;
            bool ok = form ? form->dispatchKeyPress(c, ch) : c->doKeyPress(ch);
            if (!self || !ctl_)
                return true;
            if (!ok || ch == 0)
                return true;
            // Where char is signed, 0xE9 is held as -23; the cast through uchar below restores 233
            // before it becomes a QChar.
            if (ch != orig) {
                // The handler changed the character: hand the widget the new one.
                QKeyEvent repl(e->type(), e->key(), e->modifiers(), QString(QChar(uchar(ch))),
                               e->isAutoRepeat(), ushort(e->count()));
                // passing_ marks the replacement so that eventFilter lets it through; without this
                // the handlers would run again on the changed character. The previous value is put
                // back because this can happen while another event is being passed.
                QEvent *outer = passing_;
                passing_ = &repl;
                QApplication::sendEvent(obj, &repl);
                if (self)
                    passing_ = outer;
                return true;
            }
        }
        return false;
    }
    // A held key stays down: a window system whose auto-repeat sends a release before each
    // repeated press has no key-up handler take it for the key coming up.
    if (!key || releaseOfHeldKey(e))
        return false;
    bool go = form ? form->dispatchKeyUp(c, key, s) : c->doKeyUp(key, s);
    return !go;
}

// Offers the click to OnContextPopup first, with a local position. If that does not handle it, the
// nearest control upwards with an automatic popup menu shows it, at the screen position.
bool ControlBridge::contextMenu(QPoint global, QPoint local)
{
    if (ctl_->OnContextPopup) {
        bool handled = false;
        ctl_->OnContextPopup(ctl_, TPoint{local.x(), local.y()}, handled);
        if (handled || !ctl_)
            return true;
    }
    for (TControl *c = ctl_; c; c = c->Parent()) {
        TPopupMenu *m = c->PopupMenu();
        if (m && m->AutoPopup()) {
            // The menu may belong to a parent, but its handlers are told the control that was
            // clicked.
            m->setPopupComponent(ctl_);
            m->Popup(global.x(), global.y());
            return true;
        }
    }
    return false;
}

// Lets the widget handle ev now; false when the control went away meanwhile.
bool ControlBridge::passThrough(QObject *obj, QEvent *ev)
{
    QPointer<ControlBridge> self(this);
    // sendEvent comes back into eventFilter with this same event, which passing_ makes it ignore,
    // so the widget handles it. The outer value is kept because the widget's reaction can start
    // further events before it returns.
    QEvent *outer = passing_;
    passing_ = ev;
    QApplication::sendEvent(obj, ev);
    if (!self)
        return false;
    passing_ = outer;
    return ctl_ != nullptr;
}

bool ControlBridge::eventFilter(QObject *obj, QEvent *ev)
{
    if (!ctl_ || ev == passing_ || !watched(obj))
        return false;
    // A disabled control takes no input, as on the original platform.
    if (ev->isInputEvent() && !static_cast<QWidget *>(obj)->isEnabled())
        return false;
    QPointer<ControlBridge> self(this);
    switch (ev->type()) {
    case QEvent::MouseButtonPress: {
        // The widget reacts first (selection, focus, button state), then the handlers run, as
        // the original library did.
        auto *e = static_cast<QMouseEvent *>(ev);
        // Position, shift state and button are read before the widget reacts, since its reaction
        // may move or scroll the widget and so change the mapping.
        QPoint p = clientPos(obj, e->position());
        TShiftState s = shiftOf(e->modifiers(), e->buttons());
        TMouseButton b = buttonOf(e->button());
        ctl_->mouseDown_ = true;
        if (!passThrough(obj, ev))
            return true;
        ctl_->doMouseDown(b, s, p.x(), p.y());
        // The widget has had the event already; returning false would deliver it a second time.
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(ev);
        QPoint p = clientPos(obj, e->position());
        // ssDouble keeps doMouseDown from arming another click. A double click thus runs Click
        // once, on the first release, then DblClick, and the second release adds no click.
        TShiftState s = shiftOf(e->modifiers(), e->buttons()) | ssDouble;
        Qt::MouseButton qb = e->button();
        ctl_->mouseDown_ = true;
        if (!passThrough(obj, ev))
            return true;
        if (qb == Qt::LeftButton)
            ctl_->doDblClick(s, p.x(), p.y());
        else
            ctl_->doMouseDown(buttonOf(qb), s, p.x(), p.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(ev);
        QPoint p = clientPos(obj, e->position());
        TShiftState s = shiftOf(e->modifiers(), e->buttons());
        TMouseButton b = buttonOf(e->button());
        // Qt leaves the released button out of buttons(). If left and right are held and right
        // comes up, left remains, so mouseDown_ stays set until the last one is released.
        bool last = e->buttons() == Qt::NoButton;
        if (!passThrough(obj, ev))
            return true;
        if (last)
            ctl_->mouseDown_ = false;
        ctl_->doMouseUp(b, s, p.x(), p.y());
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(ev);
        QPoint p = clientPos(obj, e->position());
        ctl_->doMouseMove(shiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
        // Here the handlers run first and the widget gets the move afterwards, unless the control
        // is gone, when the event must stop.
        return !self || !ctl_;
    }
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(ev);
        // Only vertical turning reaches the handlers; a purely horizontal turn is left to the
        // widget.
        int delta = e->angleDelta().y();
        if (delta == 0)
            return false;
        QPoint g = e->globalPosition().toPoint();
        TShiftState s = shiftOf(e->modifiers(), e->buttons());
        bool handled = ctl_->doMouseWheel(s, delta, g.x(), g.y());
        if (!self || !ctl_)
            return true;
        if (!handled) {
            // The form is asked only after the control declined. ParentForm returns a form for
            // itself, so the comparison keeps a form from being asked twice. If nobody handles the
            // wheel, the widget scrolls as usual.
            TForm *f = ctl_->ParentForm();
            if (f && f != ctl_)
                handled = f->dispatchWheel(s, delta, g.x(), g.y());
        }
        return handled;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return keyEvent(obj, static_cast<QKeyEvent *>(ev), ev->type() == QEvent::KeyPress);
    case QEvent::FocusIn: {
        auto *e = static_cast<QFocusEvent *>(ev);
        // hasFocus_ makes doEnter run once per stay, though the focus may move between inner
        // widgets. It is set before the call, so a handler that shifts the focus finds the state
        // up to date.
        if (!hasFocus_ && e->reason() != Qt::PopupFocusReason) {
            hasFocus_ = true;
            ctl_->doEnter();
        }
        return false;
    }
    case QEvent::FocusOut: {
        auto *e = static_cast<QFocusEvent *>(ev);
        // A menu opening or the window losing activation does not count as leaving. hasFocus_
        // stays set, so coming back does not run doEnter again.
        if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
            return false;
        QWidget *fw = QApplication::focusWidget();
        // The focus only moved to another part of the same control, so there is no exit.
        if (fw && main_ && (fw == main_ || main_->isAncestorOf(fw)) && controlOf(fw) == ctl_)
            return false;
        if (hasFocus_) {
            hasFocus_ = false;
            ctl_->doExit();
        }
        return false;
    }
    case QEvent::Enter:
        if (obj == main_ && ctl_->OnMouseEnter)
            ctl_->OnMouseEnter(ctl_);
        return false;
    case QEvent::Leave:
        if (obj == main_ && ctl_->OnMouseLeave)
            ctl_->OnMouseLeave(ctl_);
        return false;
    case QEvent::ContextMenu: {
        auto *e = static_cast<QContextMenuEvent *>(ev);
        return contextMenu(e->globalPos(), clientPos(obj, e->pos()));
    }
    default:
        return false;
    }
}

// ================================================================== TControl
TControl::TControl(TControl *parent, const std::string &name)
    : TComponent(name), parent_(parent), holder_(std::make_unique<WidgetHolder>())
{
    static int nextId = 0;
    holder_->id = ++nextId;
    if (parent_) {
        parent_->children_.push_back(this);
        // Copied before OnChange is connected below, so taking the parent's font does not count as
        // a change of this control's own.
        font_ = parent_->font_;
    }
    // A change made to the font directly detaches the control from its parent's font. Code that
    // copies the parent's font must therefore set parentFont_ again afterwards.
    font_.OnChange = [this] { parentFont_ = false; fontChanged(); };
}

TControl::~TControl()
{
    if (layoutPending_)
        --layoutsPending_;
    layoutPending_ = false;
    // Let go before the widget is deleted: the deletion can still send events, which must not
    // reach a half destroyed control.
    if (bridge_)
        bridge_->release();
    // Child control objects are not deleted, only cut loose, so their destructors do not touch
    // this one's list later. Their widgets, being inside this widget, do go with it.
    for (TControl *c : children_)
        c->parent_ = nullptr;
    if (parent_) {
        auto &v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    if (holder_->w) {
        QWidget *w = holder_->w;
        // The bridge's destructor erases the same key again during the delete, which has no effect
        // the second time.
        owners().erase(w);
        w->blockSignals(true);
        delete w;
    }
}

QWidget *TControl::widget() const
{
    return holder_->w;
}

QWidget *TControl::clientWidget() const
{
    return holder_->w;
}

QWidget *TControl::parentWidget() const
{
    return parent_ ? parent_->clientWidget() : nullptr;
}

// Moves the control to the end of another parent's children. A null parent is ignored, so this
// cannot detach a control. Both the old and the new parent lay out again if the control is
// aligned.
void TControl::setParent(TControl *p)
{
    if (!p || p == parent_ || p == this)
        return;
    for (const TControl *c = p; c; c = c->parent_)
        if (c == this)
            return;  // never into its own child
    if (parent_) {
        auto &v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (align_ != alNone)
            parent_->Realign();
    }
    parent_ = p;
    p->children_.push_back(this);
    settle();
    if (QWidget *w = widget()) {
        // Qt hides a widget and may reset its position when its parent changes, so both are noted
        // here and put back after.
        const bool wasHidden = w->isHidden();
        const QRect g = w->geometry();
        w->setParent(p->clientWidget());
        w->setGeometry(g);
        w->setVisible(!wasHidden);
    }
    if (parentFont_) {
        font_ = p->font_;
        parentFont_ = true;
        fontChanged();
    }
    if (align_ != alNone)
        p->Realign();
}

// The search starts at the control itself, so a form returns itself.
TForm *TControl::ParentForm() const
{
    for (const TControl *c = this; c; c = c->parent_)
        if (auto *f = dynamic_cast<const TForm *>(c))
            return const_cast<TForm *>(f);
    return nullptr;
}

// Ties the control to its widget. The holder is filled first because the later steps, showFont
// among them, find the widget through it.
void TControl::setWidget(QWidget *w, int defWidth, int defHeight)
{
    holder_->w = w;
    if (!Name().empty())
        w->setObjectName(qs(Name()));
    w->setProperty("qvid", holder_->id);
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_NoMousePropagation);
    // Not deleted by the control: the bridge makes itself a child of w, and Qt deletes it with the
    // widget.
    bridge_ = new ControlBridge(this, w);
    // An explicit resize also marks the widget as sized, which setVisible tests for. Without both
    // defaults the size is left to Qt.
    if (defWidth > 0 && defHeight > 0)
        w->resize(defWidth, defHeight);
    // Shows with its parent, as in the original library. A child of a window not yet shown is
    // already marked to show with it; setVisible would polish it against the skin now, long
    // before anyone sees it.
    if (parent_ && w->isHidden())
        w->setVisible(true);
    showFont();
}

// A control that follows its parent's font and already shows it (its widget inherited it) needs
// no font of its own to resolve and propagate. A container's inner client widget carries the font
// itself: Qt keeps an inherited size when a parent's font changes a second time.
void TControl::showFont()
{
    QWidget *w = widget();
    if (!w)
        return;
    const QFont f = font_.toQFont();
    // Equal and explicit already (a change of colour alone): nothing to resolve again.
    const bool shown = w->font() == f && w->testAttribute(Qt::WA_SetFont);
    if (!shown)
        w->setFont(f);
    if (QWidget *c = clientWidget(); c && c != w && c->font() != f)
        c->setFont(f);
}

void TControl::setName(const std::string &n)
{
    TComponent::setName(n);
    if (widget())
        widget()->setObjectName(qs(n));
}

std::string TControl::getText() const
{
    return caption_;
}

void TControl::setTextValue(const std::string &s)
{
    caption_ = s;
}

bool TControl::Enabled() const
{
    // Looks only at the control's own setting. Inside a disabled parent it still returns true,
    // although the widget then takes no input.
    return widget() && !widget()->testAttribute(Qt::WA_ForceDisabled);
}

void TControl::setEnabled(bool b)
{
    if (widget())
        widget()->setEnabled(b);
}

bool TControl::Visible() const
{
    // The control's own wish to show: true also inside a window not yet on screen. Showing() tells
    // whether it is really visible there.
    return widget() && !widget()->isHidden();
}

void TControl::setVisible(bool b)
{
    QWidget *w = widget();
    if (!w)
        return;
    settleWindow();
    // Inside a window not on screen a control shown again only marks itself to show with the
    // window, as a new control does: showing it now would polish it and all inside it against
    // the skin long before anyone sees it. (One never sized keeps Qt's own path, which sizes it.)
    if (b && !w->isWindow() && (w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) &&
        w->testAttribute(Qt::WA_Resized) && !w->window()->isVisible()) {
        w->setAttribute(Qt::WA_WState_ExplicitShowHide);
        w->setAttribute(Qt::WA_WState_Hidden, false);
        // Qt sends this event itself when a child is marked to show; since the flags were set by
        // hand, it has to be sent by hand too.
        QEvent toParent(QEvent::ShowToParent);
        QCoreApplication::sendEvent(w, &toParent);
    } else {
        w->setVisible(b);
    }
    // Realign skips hidden children, so showing or hiding one frees or takes space for its
    // siblings.
    if (align_ != alNone && parent_)
        parent_->Realign();
}

bool TControl::Showing() const
{
    return widget() && widget()->isVisible();
}

void TControl::setHint(const std::string &h)
{
    hint_ = h;
    if (widget())
        widget()->setToolTip(showHint_ ? qs(h) : QString());
}

void TControl::setShowHint(bool b)
{
    showHint_ = b;
    // Sets the tooltip anew from the stored hint, which is kept while hints are off.
    setHint(hint_);
}

int TControl::Left() const
{
    settleWindow();
    return widget() ? widget()->x() : 0;
}

int TControl::Top() const
{
    settleWindow();
    return widget() ? widget()->y() : 0;
}
int TControl::Width() const
{
    settle();
    return widget() ? widget()->width() : 0;
}

int TControl::Height() const
{
    settle();
    return widget() ? widget()->height() : 0;
}

void TControl::setLeft(int v)
{
    settleWindow();
    // While sizePending_ is set the widget is only moved. Going through setBounds would ask
    // Width() and Height(), which settle the control.
    if (sizePending_ && widget())
        widget()->move(v, widget()->y());
    else
        setBounds(v, Top(), Width(), Height());
}

void TControl::setTop(int v)
{
    settleWindow();
    if (sizePending_ && widget())
        widget()->move(widget()->x(), v);
    else
        setBounds(Left(), v, Width(), Height());
}

// Negative sizes become 0. The size is read back from the widget, since Qt may hold it within a
// minimum or maximum, and the children are laid out again only if it really changed; a plain move
// leaves them alone.
void TControl::setBounds(int l, int t, int w, int h)
{
    if (!widget())
        return;
    settleWindow();
    QSize old = widget()->size();
    widget()->setGeometry(l, t, std::max(0, w), std::max(0, h));
    if (widget()->size() != old)
        Realign();
}

void TControl::setAlign(TAlign a)
{
    if (a == align_)
        return;
    align_ = a;
    if (parent_)
        parent_->Realign();
}

void TControl::Realign()
{
    // Placing children can lead back here through their size changes; the flag stops the nested
    // round.
    if (aligning_)
        return;
    bool any = false;
    for (TControl *c : children_)
        any = any || (c->align_ != alNone && c->align_ != alCustom);
    if (!any)
        return;
    aligning_ = true;
    // r is the space still free. With 200 x 100, a top child 20 high gets (0, 0, 200, 20), a left
    // child 50 wide then gets (0, 20, 50, 80), and an alClient child gets the remaining (50, 20,
    // 150, 80). Among children of one side, the earlier in the list lies further out.
    TRect r = alignRect();
    // Sides first, in the order of the original library, then what is left for alClient.
    for (TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl *c : children_) {
            if (c->align_ != side || !c->Visible())
                continue;
            switch (side) {
            case alTop:
                c->setBounds(r.Left, r.Top, r.Width(), c->Height());
                // Height is read again after setBounds, so the space taken is what the widget
                // really got.
                r.Top += c->Height();
                break;
            case alBottom:
                c->setBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
                r.Bottom -= c->Height();
                break;
            case alLeft:
                c->setBounds(r.Left, r.Top, c->Width(), std::max(0, r.Height()));
                r.Left += c->Width();
                break;
            case alRight:
                c->setBounds(r.Right - c->Width(), r.Top, c->Width(), std::max(0, r.Height()));
                r.Right -= c->Width();
                break;
            default:
                // r is not reduced, so several alClient children lie on top of one another.
                c->setBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
                break;
            }
        }
    }
    aligning_ = false;
}

int TControl::ClientWidth() const
{
    settle();
    QWidget *c = clientWidget();
    return c ? c->width() : 0;
}

int TControl::ClientHeight() const
{
    settle();
    QWidget *c = clientWidget();
    return c ? c->height() : 0;
}

void TControl::setClientWidth(int w)
{
    // The difference is the frame around the client area: with Width 104 and ClientWidth 100,
    // asking for 200 sets the width to 204.
    setWidth(w + (Width() - ClientWidth()));
}

void TControl::setClientHeight(int h)
{
    setHeight(h + (Height() - ClientHeight()));
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    QWidget *c = clientWidget();
    if (!c)
        return p;
    QPoint g = c->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    QWidget *c = clientWidget();
    if (!c)
        return p;
    QPoint l = c->mapFromGlobal(QPoint(p.x, p.y));
    return {l.x(), l.y()};
}

void TControl::setColor(TColor c)
{
    if (c == color_)
        return;
    color_ = c;
    applyLook();
}

void TControl::setParentFont(bool b)
{
    parentFont_ = b;
    if (b && parent_) {
        font_ = parent_->font_;
        // Set again because the font's OnChange clears the flag if the assignment sets it off.
        // Turning the flag off keeps the current font.
        parentFont_ = true;
    }
}

void TControl::setCursor(int c)
{
    cursor_ = c;
    if (!widget())
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (c) {
    case crCross: shape = Qt::CrossCursor; break;
    case crIBeam: shape = Qt::IBeamCursor; break;
    case crSizeNESW: shape = Qt::SizeBDiagCursor; break;
    case crSizeNS: shape = Qt::SizeVerCursor; break;
    case crSizeNWSE: shape = Qt::SizeFDiagCursor; break;
    case crSizeWE: shape = Qt::SizeHorCursor; break;
    case crUpArrow: shape = Qt::UpArrowCursor; break;
    case crHourGlass: shape = Qt::WaitCursor; break;
    case crDrag: shape = Qt::DragMoveCursor; break;
    case crNoDrop:
    case crNo: shape = Qt::ForbiddenCursor; break;
    case crHSplit: shape = Qt::SplitHCursor; break;
    case crVSplit: shape = Qt::SplitVCursor; break;
    case crAppStart: shape = Qt::BusyCursor; break;
    case crHelp: shape = Qt::WhatsThisCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    case crSizeAll: shape = Qt::SizeAllCursor; break;
    // Other numbers, the default cursor included, drop the widget's own cursor, so it shows its
    // parent's.
    default: widget()->unsetCursor(); return;
    }
    widget()->setCursor(shape);
}

void TControl::Click()
{
    runClick();
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::SetFocus()
{
    if (!widget())
        return;
    // Qt gives the keyboard only to a widget in the active window; in an inactive one the focus is
    // merely remembered until the window is activated.
    if (TForm *f = ParentForm(); f && f != this && f->Visible())
        f->widget()->activateWindow();
    widget()->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const
{
    QWidget *fw = QApplication::focusWidget();
    // Focus in an inner part counts, but not focus in a child control, which controlOf resolves to
    // that child.
    return fw && widget() && (fw == widget() || (widget()->isAncestorOf(fw) && controlOf(fw) == this));
}

bool TControl::CanFocus() const
{
    return widget() && widget()->isEnabled() && widget()->isVisible() && widget()->focusPolicy() != Qt::NoFocus;
}

void TControl::Repaint()
{
    if (widget())
        widget()->repaint();
}

void TControl::Invalidate()
{
    // Only queues a paint, and several calls merge into one. Repaint and Update paint before they
    // return.
    if (widget())
        widget()->update();
}

void TControl::Update()
{
    if (widget())
        widget()->repaint();
}

void TControl::BringToFront()
{
    if (widget())
        widget()->raise();
}

void TControl::SendToBack()
{
    if (widget())
        widget()->lower();
}

// Computes v * m / d rounded to nearest, halves away from zero, with a 64-bit product so the
// multiplication does not overflow. 7 * 3 / 2 gives (21 + 1) / 2 = 11, and -7 gives -11. A zero
// divisor returns v; the rounding expects d to be positive.
int mulDiv(int v, int m, int d)
{
    if (d == 0)
        return v;
    long long r = (long long)v * m;
    return int(r >= 0 ? (r + d / 2) / d : (r - d / 2) / d);
}

void TControl::scaleControl(int M, int D)
{
    // Scales the edges, not the width, so that touching controls still touch. At 3/2, controls
    // spanning 0 to 5 and 5 to 10 become 0 to 8 and 8 to 15; scaling the second one's width of 5
    // to 8 would push it to 16.
    int l = mulDiv(Left(), M, D), t = mulDiv(Top(), M, D);
    int r = mulDiv(Left() + Width(), M, D), b = mulDiv(Top() + Height(), M, D);
    setBounds(l, t, r - l, b - t);
    // A font of its own is scaled, at least to 1. setSize runs OnChange, which would clear
    // parentFont_, hence the saved copy. A font that follows the parent is copied instead: ScaleBy
    // treats a parent before its children, so scaling it here as well would do it twice.
    if (!parentFont_ || !parent_) {
        bool pf = parentFont_;
        font_.setSize(std::max(1, mulDiv(font_.Size(), M, D)));
        parentFont_ = pf;
    } else {
        font_ = parent_->font_;
        parentFont_ = true;
    }
}

void TControl::ScaleBy(int M, int D)
{
    if (M <= 0 || D <= 0)
        return;
    // Loops over a copy, since resizing can run code that changes the list of children. The
    // control itself is not scaled, only what is inside it.
    for (TControl *c : std::vector<TControl *>(children_)) {
        c->scaleControl(M, D);
        c->ScaleBy(M, D);
    }
}

TShiftState TControl::currentShift()
{
    return ControlBridge::shiftOf(QApplication::keyboardModifiers(), QApplication::mouseButtons());
}

void TControl::doMouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    if (b == mbLeft && !s.has(ssDouble))
        pressedLeft_ = true;
    if (OnMouseDown)
        OnMouseDown(this, b, s, x, y);
}

void TControl::doMouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    if (b == mbLeft && pressedLeft_) {
        // A click needs a left press that began here and a release within the client area;
        // dragging out cancels it. The flag is cleared before Click, so a handler that runs its
        // own event loop finds no press left over. Click comes before OnMouseUp. Controls with
        // ownClick() are left out here.
        pressedLeft_ = false;
        if (!ownClick() && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight())
            Click();
    }
    if (OnMouseUp)
        OnMouseUp(this, b, s, x, y);
}

void TControl::doMouseMove(TShiftState s, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, s, x, y);
}

void TControl::doDblClick(TShiftState s, int x, int y)
{
    // Disarms the click, then runs DblClick before the mouse-down handler, which gets ssDouble in
    // s.
    pressedLeft_ = false;
    DblClick();
    doMouseDown(mbLeft, s, x, y);
}

bool TControl::doKeyDown(uint16_t &key, TShiftState s)
{
    if (OnKeyDown)
        OnKeyDown(this, key, s);
    // The handler gets the key by reference and may set it to 0 to use it up; false tells the
    // caller to go no further. doKeyUp and doKeyPress work the same way.
    return key != 0;
}

bool TControl::doKeyUp(uint16_t &key, TShiftState s)
{
    if (OnKeyUp)
        OnKeyUp(this, key, s);
    return key != 0;
}

bool TControl::doKeyPress(char &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    return key != 0;
}

bool TControl::doMouseWheel(TShiftState s, int delta, int x, int y)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, s, delta, x, y, handled);
    // The general wheel handler has the first say; the handler for the direction runs only if that
    // one left the turn unhandled. A negative delta means down.
    if (!handled) {
        if (delta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(this, s, x, y, handled);
        else if (delta > 0 && OnMouseWheelUp)
            OnMouseWheelUp(this, s, x, y, handled);
    }
    return handled;
}

// The focus moves without a musician's act too (a window shown takes it): its handlers run with
// every window made, as other handlers do.
void TControl::doEnter()
{
    if (OnEnter) {
        formslots::makeAll();
        OnEnter(this);
    }
}

void TControl::doExit()
{
    if (OnExit) {
        formslots::makeAll();
        OnExit(this);
    }
}

void TControl::fontChanged()
{
    settleWindow();
    showFont();
    // Children that follow this font follow it here too.
    for (TControl *c : children_)
        if (c->parentFont_) {
            // Followers keep following: their own OnChange clears parentFont_ if the copy sets it
            // off, so it is set again.
            c->font_ = font_;
            c->parentFont_ = true;
        }
    applyLook();
}

std::string TControl::lookSelector() const
{
    // Matches this one widget by its property, for id 7 as [qvid="7"], so the rule does not spill
    // over to the widgets inside it.
    return "[qvid=\"" + std::to_string(holder_->id) + "\"]";
}

std::string TControl::lookRule(const std::string &rules, const char *sub) const
{
    // Without rules the result is empty, not an empty block, so a control with nothing set adds no
    // style.
    return rules.empty() ? rules : lookSelector() + sub + " { " + rules + " }";
}

std::string cssOf(TColor c)
{
    // TColor holds red in the lowest byte and CSS wants it first, so the bytes are written from
    // the low end: 0x112233 becomes #332211.
    TColor v = ColorToRGB(c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buf;
}

std::string TControl::lookStyle() const
{
    return std::string();
}

void TControl::applyLook(bool now)
{
    if (!widget())
        return;
    std::string css = lookStyle();
    setWidgetLook(widget(), qs(css), now);
    widget()->update();
}

// The number of controls whose layoutPending_ is set. deferLayout raises it; settleWindowNow and
// the destructor lower it. Flag and count must change together.
int TControl::layoutsPending_ = 0;

// Repeated calls count once while a layout is pending. layoutDefers_ stays set afterwards, so
// restyledHidden knows this control may defer again.
void TControl::deferLayout()
{
    layoutDefers_ = true;
    if (!layoutPending_) {
        layoutPending_ = true;
        ++layoutsPending_;
    }
}

void TControl::settleWindowNow() const
{
    // The pending flag is looked up on the topmost control, whichever control inside asked. The
    // method is const because getters such as Left() need the layout done first.
    const TControl *top = this;
    while (top->parent_)
        top = top->parent_;
    if (!top->layoutPending_)
        return;
    auto *t = const_cast<TControl *>(top);
    // The layout measures under the skin: the window takes it first, while the layout still
    // counts as pending, so taking it defers nothing again.
    if (QWidget *w = t->widget())
        dressWindowSoon(w);
    // Cleared before the layout runs: settleLayout may read positions, which would otherwise start
    // it again from within.
    t->layoutPending_ = false;
    --layoutsPending_;
    t->settleLayout();
}

void TControl::restyledHidden()
{
    if (layoutDefers_)
        deferLayout();
}

int TControl::CaptionFitWidth() const
{
    QWidget *w = widget();
    if (!w)
        return Width();
    // The measurement depends on the skin's font and margins, so the skin must be in force before
    // it is taken.
    dressWindowOf(w);
    w->ensurePolished();
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return static_cast<QAbstractButton *>(w)->text().isEmpty() ? Width() : w->sizeHint().width();
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        if (b->text().isEmpty())
            return Width();
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int text = QFontMetrics(b->font()).horizontalAdvance(QString(b->text()).remove('&'));
        // The present frame plus the caption, measured without its '&' marks. A button 80 wide
        // with 64 for contents and a caption of 90 needs 80 - 64 + 90 + 2 = 108.
        return w->width() - contents.width() + text + 2;
    }
    return Width();
}

// Replaces the system colours listed below by the skin's palette entry for w; other colours, and
// calls without a widget, come back unchanged. The widget is dressed and polished first, because
// its palette may not carry the skin's colours until then.
TColor skinColor(TColor c, const QWidget *w)
{
    if (!w)
        return c;
    QPalette::ColorRole role;
    switch (c) {
    case clWindow: role = QPalette::Base; break;
    case clWindowText: role = QPalette::Text; break;
    case clHighlight: role = QPalette::Highlight; break;
    case clHighlightText: role = QPalette::HighlightedText; break;
    case clBtnFace: role = QPalette::Window; break;
    default: return c;
    }
    dressWindowOf(const_cast<QWidget *>(w));
    const_cast<QWidget *>(w)->ensurePolished();
    return fromQColor(w->palette().color(role));
}

// Colour rules shared by the controls: set colours win over the skin.
std::string colorRules(const TControl &c, bool background, bool text, TColor defBack)
{
    // Stays empty if nothing differs from the defaults, which lookRule passes on as no rule.
    // defBack is the background the control has anyway: with clBtnFace both there and as Color(),
    // no background rule is written and the skin shows.
    std::string r;
    if (background && c.Color() != clDefault && c.Color() != defBack)
        r += "background-color: " + cssOf(c.Color()) + ";";
    if (text && c.Font().Color() != clWindowText && c.Font().Color() != clDefault)
        r += "color: " + cssOf(c.Font().Color()) + ";";
    return r;
}
