// Menus: items, the window's menu bar and pop-up menus.
#pragma once

#include "controls/Control.h"

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TForm;

// One menu item. Setting Checked from code runs nothing; ticking a RadioItem unticks the radio
// items of the same GroupIndex under the same parent. Click() does what a user's click does:
// an AutoCheck item toggles (an AutoCheck RadioItem ticks), then OnClick runs; without
// AutoCheck, radio items included, only the handler ticks the item.
// Add() does not take ownership (items are usually members of their window); AddNew() makes an
// item that belongs to its parent and is freed with it, by Delete() or by Clear().
class TMenuItem : public TComponent {
public:
    TMenuItem();
    explicit TMenuItem(TMenuItem *parent, const std::string &name = "");
    explicit TMenuItem(TControl *owner, const std::string &name = "");
    ~TMenuItem() override;
    TMenuItem(const TMenuItem &) = delete;
    TMenuItem &operator=(const TMenuItem &) = delete;

    std::string Caption() const { return caption_; }
    void setCaption(const std::string &c);  // "-" makes a separator
    bool Checked() const { return checked_; }
    void setChecked(bool b);
    bool RadioItem() const { return radioItem_; }
    void setRadioItem(bool b);
    bool AutoCheck() const { return autoCheck_; }
    void setAutoCheck(bool b);
    int GroupIndex() const { return groupIndex_; }
    void setGroupIndex(int g) { groupIndex_ = g; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool b);
    bool Visible() const { return visible_; }
    void setVisible(bool b);
    std::string Hint() const { return hint_; }
    void setHint(const std::string &h);
    TShortCut ShortCut() const { return shortCut_; }
    void setShortCut(TShortCut s);
    bool IsLine() const { return caption_ == "-"; }

    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    TMenuItem *AddNew(const std::string &caption, TNotifyEvent onClick = {});
    void Remove(TMenuItem *item);  // takes it out (freed when the parent owned it)
    void Delete(int index);
    void Clear();
    int Count() const { return int(items_.size()); }
    TMenuItem *Items(int i) const;
    TMenuItem *operator[](int i) const { return Items(i); }
    int IndexOf(const TMenuItem *item) const;
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    TMenuItem *Parent() const { return parent_; }
    // The child whose caption matches, ignoring '&' and case; nullptr when none.
    TMenuItem *Find(const std::string &caption) const;

    void Click();

    TNotifyEvent OnClick;

    // ---- used by the implementation ----
    QAction *action() const { return action_; }
    QMenu *menu();                        // the submenu (made on first use)
    void setBar(QMenuBar *bar) { bar_ = bar; }
    void triggered();

private:
    void init();
    QWidget *container();
    void attachChild(int index, TMenuItem *item);
    void detachChild(TMenuItem *item);
    void showChecked();
    void turnSiblingsOff();

    std::string caption_;
    bool checked_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    int groupIndex_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    std::string hint_;
    TShortCut shortCut_ = scNone;
    TMenuItem *parent_ = nullptr;
    std::vector<TMenuItem *> items_;
    std::vector<std::unique_ptr<TMenuItem>> owned_;
    QAction *action_ = nullptr;
    QMenu *menu_ = nullptr;
    QMenuBar *bar_ = nullptr;
};

// The menu bar of a window. Made with a TForm as owner it becomes that window's menu.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TControl *owner = nullptr, const std::string &name = "");
    ~TMainMenu() override;
    TMainMenu(const TMainMenu &) = delete;
    TMainMenu &operator=(const TMainMenu &) = delete;
    TMenuItem *Items() { return &root_; }
    QMenuBar *bar() const;
    void setForm(TForm *f) { form_ = f; }  // told by the window that shows it

private:
    QMenuBar *bar_ = nullptr;
    TForm *form_ = nullptr;
    TMenuItem root_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

// A pop-up menu; a control whose PopupMenu is this one shows it on a right click.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TControl *owner = nullptr, const std::string &name = "");
    ~TPopupMenu() override;
    TPopupMenu(const TPopupMenu &) = delete;
    TPopupMenu &operator=(const TPopupMenu &) = delete;
    TMenuItem *Items() { return &root_; }
    void Popup(int x, int y);  // screen coordinates; does not block
    TControl *PopupComponent() const { return popupComponent_; }
    void setPopupComponent(TControl *c) { popupComponent_ = c; }
    bool AutoPopup() const { return autoPopup_; }
    void setAutoPopup(bool b) { autoPopup_ = b; }
    TPopupAlignment Alignment() const { return alignment_; }
    void setAlignment(TPopupAlignment a) { alignment_ = a; }
    TPoint PopupPoint() const { return popupPoint_; }

    TNotifyEvent OnPopup;

private:
    TMenuItem root_;
    TControl *popupComponent_ = nullptr;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TPoint popupPoint_;
};

// Removes '&' mnemonics ("&&" stays one '&').
std::string StripHotkey(const std::string &caption);
