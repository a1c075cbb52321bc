/*
 * Wraps Qt actions, menus and menu bars in a tree of items, where each item holds its own state
 * and copies it to its QAction. A parent keeps its children in items_, in the order shown, and
 * each child points back through parent_, so the two must change together. A user's click reaches
 * the item as the action's triggered signal and goes on through Click to OnClick. The root item of
 * a main menu puts its children's actions in the bar, and other items put theirs in a submenu made
 * on first need.
 */
#include "controls/Menus.h"

#include "controls/Forms.h"
#include "controls/Internal.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

// A single '&' is dropped, at the end of the text too, and of a pair one is kept: "Cu&t && Paste"
// gives "Cut & Paste".
std::string StripHotkey(const std::string &caption)
{
    std::string r;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                r += '&';
                ++i;
            }
            continue;
        }
        r += caption[i];
    }
    return r;
}

// ================================================================== TMenuItem
TMenuItem::TMenuItem()
{
    init();
}

TMenuItem::TMenuItem(TMenuItem *parent, const std::string &name) : TComponent(name)
{
    init();
    if (parent)
        parent->Add(this);
}

TMenuItem::TMenuItem(TControl *, const std::string &name) : TComponent(name)
{
    init();
}

void TMenuItem::init()
{
    action_ = new QAction();
    QObject::connect(action_, &QAction::triggered, action_, [this] { triggered(); });
}

TMenuItem::~TMenuItem()
{
    // Leaves the parent while the action still exists, since detachChild takes that action out of
    // the parent's widget.
    if (parent_)
        parent_->detachChild(this);
    // Children may outlive this item, so each loses its back pointer. This must come before owned_
    // is cleared: the destructor of an owned child would otherwise call detachChild on an item
    // already being destroyed.
    for (TMenuItem *c : items_)
        c->parent_ = nullptr;
    items_.clear();
    owned_.clear();
    action_->blockSignals(true);
    delete action_;
    delete menu_;
}

// Giving the action a menu turns the item into one that opens a submenu, so this is called only
// when a submenu is really wanted.
QMenu *TMenuItem::menu()
{
    if (!menu_) {
        menu_ = new QMenu();
        action_->setMenu(menu_);
    }
    return menu_;
}

QWidget *TMenuItem::container()
{
    if (bar_)
        return bar_;
    return menu();
}

void TMenuItem::setCaption(const std::string &c)
{
    caption_ = c;
    action_->setSeparator(c == "-");
    action_->setText(qs(c));
}

// Sends the tick to the action with its signals blocked. A ticked item is made checkable even when
// it is neither a radio item nor AutoCheck, so that its tick can show.
void TMenuItem::showChecked()
{
    QSignalBlocker block(action_);
    action_->setCheckable(checked_ || radioItem_ || autoCheck_);
    action_->setChecked(checked_);
}

// Does nothing without a parent or for an item that is not a radio item. Each sibling unticked
// here updates its own action, and no handler runs.
void TMenuItem::turnSiblingsOff()
{
    if (!parent_ || !radioItem_)
        return;
    for (TMenuItem *s : parent_->items_)
        if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
            s->checked_ = false;
            s->showChecked();
        }
}

void TMenuItem::setChecked(bool b)
{
    if (b == checked_)
        return;
    checked_ = b;
    if (b)
        turnSiblingsOff();
    showChecked();
}

void TMenuItem::setRadioItem(bool b)
{
    radioItem_ = b;
    if (b && checked_)
        turnSiblingsOff();
    showChecked();
}

void TMenuItem::setAutoCheck(bool b)
{
    autoCheck_ = b;
    showChecked();
}

void TMenuItem::setEnabled(bool b)
{
    enabled_ = b;
    action_->setEnabled(b);
}

void TMenuItem::setVisible(bool b)
{
    visible_ = b;
    action_->setVisible(b);
}

void TMenuItem::setHint(const std::string &h)
{
    hint_ = h;
    action_->setStatusTip(qs(h));
    action_->setToolTip(qs(h));
}

void TMenuItem::setShortCut(TShortCut s)
{
    shortCut_ = s;
    if (s == scNone) {
        action_->setShortcut(QKeySequence());
        return;
    }
    // The low byte holds the key and the higher bits the modifiers. Letters and digits have the
    // same codes in Qt, so 'S' with scCtrl becomes Qt::Key_S | Qt::CTRL; function keys are shifted
    // by their distance from F1, so VK_F5 gives Qt::Key_F1 + 4.
    int key = s & 0xFF;
    int qk = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        qk = key;
    else if (key >= VK_F1 && key <= VK_F12)
        qk = Qt::Key_F1 + (key - VK_F1);
    else {
        switch (key) {
        case VK_DELETE: qk = Qt::Key_Delete; break;
        case VK_INSERT: qk = Qt::Key_Insert; break;
        case VK_RETURN: qk = Qt::Key_Return; break;
        case VK_ESCAPE: qk = Qt::Key_Escape; break;
        case VK_SPACE: qk = Qt::Key_Space; break;
        case VK_LEFT: qk = Qt::Key_Left; break;
        case VK_RIGHT: qk = Qt::Key_Right; break;
        case VK_UP: qk = Qt::Key_Up; break;
        case VK_DOWN: qk = Qt::Key_Down; break;
        case VK_HOME: qk = Qt::Key_Home; break;
        case VK_END: qk = Qt::Key_End; break;
        case VK_PRIOR: qk = Qt::Key_PageUp; break;
        case VK_NEXT: qk = Qt::Key_PageDown; break;
        default: break;
        }
    }
    if (!qk)
        return;
    int mods = 0;
    if (s & scShift)
        mods |= Qt::SHIFT;
    if (s & scCtrl)
        mods |= Qt::CTRL;
    if (s & scAlt)
        mods |= Qt::ALT;
    action_->setShortcut(QKeySequence(qk | mods));
}

// The item must already stand in items_ at `index`: the action after it is looked up at index + 1.
// With N inserted at 1 into A, B, the list is A, N, B and N's action goes before B's; for the last
// item `before` stays null, which appends.
void TMenuItem::attachChild(int index, TMenuItem *item)
{
    QWidget *c = container();
    QAction *before = nullptr;
    if (index + 1 < int(items_.size()))
        before = items_[size_t(index + 1)]->action_;
    c->insertAction(before, item->action_);
}

void TMenuItem::detachChild(TMenuItem *item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    // Asks for the existing bar or submenu rather than container(), which would make a submenu
    // just to remove from it.
    if (QWidget *c = bar_ ? static_cast<QWidget *>(bar_) : static_cast<QWidget *>(menu_))
        c->removeAction(item->action_);
    item->parent_ = nullptr;
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item || item == this)
        return;
    // Detaching comes before the clamp because it may shorten this very list: moving A to 3 in A,
    // B, C leaves two items, so the index becomes 2, the end.
    if (item->parent_)
        item->parent_->detachChild(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    attachChild(index, item);
    // A ticked radio item that joins a group wins over the one ticked there.
    if (item->radioItem_ && item->checked_)
        item->turnSiblingsOff();
}

TMenuItem *TMenuItem::AddNew(const std::string &caption, TNotifyEvent onClick)
{
    auto item = std::make_unique<TMenuItem>();
    item->setCaption(caption);
    item->OnClick = std::move(onClick);
    TMenuItem *raw = item.get();
    owned_.push_back(std::move(item));
    Add(raw);
    return raw;
}

// Detaching first clears parent_, so the destructor of an owned item finds no parent to leave. An
// item that is not owned is only taken out.
void TMenuItem::Remove(TMenuItem *item)
{
    detachChild(item);
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto &p) { return p.get() == item; });
    if (it != owned_.end())
        owned_.erase(it);
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    Remove(items_[size_t(index)]);
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        Remove(items_.back());
}

TMenuItem *TMenuItem::Items(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return items_[size_t(i)];
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)] == item)
            return i;
    return -1;
}

TMenuItem *TMenuItem::Find(const std::string &caption) const
{
    std::string want = StripHotkey(caption);
    for (TMenuItem *i : items_)
        if (SameText(StripHotkey(i->caption_), want))
            return i;
    return nullptr;
}

void TMenuItem::Click()
{
    // Only AutoCheck items tick themselves; other items, radio items included, are ticked by
    // their handler, which may fail before it gets there.
    if (autoCheck_)
        setChecked(radioItem_ ? true : !checked_);
    if (OnClick)
        OnClick(this);
}

void TMenuItem::triggered()
{
    // Qt toggled a checkable action itself; the item decides.
    showChecked();
    if (!enabled_)
        return;
    Click();
}

// ================================================================== TMainMenu
TMainMenu::TMainMenu(TControl *owner, const std::string &name) : TComponent(name)
{
    bar_ = new QMenuBar();
    bar_->setNativeMenuBar(false);
    // The bar goes with its window when that window goes first.
    QObject::connect(bar_, &QObject::destroyed, [this] {
        bar_ = nullptr;
        form_ = nullptr;
        root_.setBar(nullptr);
    });
    root_.setBar(bar_);
    if (auto *f = dynamic_cast<TForm *>(owner); f && !f->Menu())
        f->setMenu(this);
}

// When the window has already destroyed the bar, nothing is left to do. Otherwise the form lets go
// of the menu while the bar still exists, and the destroyed handler is disconnected so that it
// does not run for the deletion made here.
TMainMenu::~TMainMenu()
{
    if (!bar_)
        return;
    if (form_ && form_->Menu() == this)
        form_->setMenu(nullptr);
    QMenuBar *b = bar_;
    QObject::disconnect(b, &QObject::destroyed, nullptr, nullptr);
    root_.setBar(nullptr);
    bar_ = nullptr;
    delete b;
}

QMenuBar *TMainMenu::bar() const
{
    return bar_;
}

// ================================================================== TPopupMenu
TPopupMenu::TPopupMenu(TControl *, const std::string &name) : TComponent(name) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y)
{
    // The point is stored and OnPopup run before the menu is shown, so the handler can read
    // PopupPoint and still change the items.
    popupPoint_ = {x, y};
    if (OnPopup)
        OnPopup(this);
    root_.menu()->popup(QPoint(x, y));
}
