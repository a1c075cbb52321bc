// The base of every control: a thin wrapper over one QWidget that keeps the original library's
// properties and events, so window code reads control state back as program state.
#pragma once

#include "controls/Graphics.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QEvent;
class TForm;
class TPopupMenu;
class ControlBridge;

class TControl : public TComponent {
public:
    // parent: the form or container the control sits in (nullptr only for forms).
    explicit TControl(TControl *parent, const std::string &name = "");
    ~TControl() override;
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    QWidget *widget() const;
    virtual QWidget *clientWidget() const;  // where children are placed
    TControl *Parent() const { return parent_; }
    // Moves the control into another window or container, keeping its bounds (now in the new
    // parent's client pixels) and its visibility; a parent font follows the new parent.
    void setParent(TControl *p);
    TForm *ParentForm() const;
    const std::vector<TControl *> &Controls() const { return children_; }
    int ControlCount() const { return int(children_.size()); }
    void setName(const std::string &n) override;

    // Caption and Text are the same property on every control.
    std::string Caption() const { return getText(); }
    void setCaption(const std::string &s)
    {
        settleWindow();
        setTextValue(s);
    }
    std::string Text() const { return getText(); }
    void setText(const std::string &s)
    {
        settleWindow();
        setTextValue(s);
    }

    bool Enabled() const;
    virtual void setEnabled(bool b);
    bool Visible() const;
    virtual void setVisible(bool b);
    bool Showing() const;  // visible on screen (with all parents)
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    std::string Hint() const { return hint_; }
    void setHint(const std::string &h);
    bool ShowHint() const { return showHint_; }
    void setShowHint(bool b);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // A move keeps a size still to be worked out pending: the move alone needs no measure.
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v) { setBounds(Left(), Top(), v, Height()); }
    void setHeight(int v) { setBounds(Left(), Top(), Width(), v); }
    virtual void setBounds(int l, int t, int w, int h);
    TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    virtual void setClientWidth(int w);
    virtual void setClientHeight(int h);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    // Docking to a side of the parent (or filling it), kept on every resize of the parent.
    TAlign Align() const { return align_; }
    void setAlign(TAlign a);
    void Realign();  // places the children that have an Align
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TColor Color() const { return color_; }
    virtual void setColor(TColor c);
    TFont &Font() { return font_; }
    const TFont &Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void setParentFont(bool b);
    int Cursor() const { return cursor_; }
    void setCursor(int c);
    TPopupMenu *PopupMenu() const { return popup_; }
    void setPopupMenu(TPopupMenu *m) { popup_ = m; }

    virtual void Click();     // what a user's click does: OnClick (and the control's own effect)
    virtual void DblClick();
    virtual void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    virtual void Repaint();
    virtual void Invalidate();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();
    // Scales position, size and font by M/D, children included (window zoom).
    virtual void ScaleBy(int M, int D);
    // The width at which the control shows its whole caption under the skin in force (check
    // mark or frame and padding included); its present width when it shows no caption.
    int CaptionFitWidth() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // Mouse: X, Y in the control's client pixels; Shift holds keys and buttons.
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Wheel: X, Y are screen coordinates (the original's MousePos); a window gets the wheel of
    // its controls that leave it unhandled.
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    // Before a right-click pop-up: MousePos in client pixels; Handled stops the pop-up.
    std::function<void(TObject *Sender, TPoint MousePos, bool &Handled)> OnContextPopup;

    // ---- used by the implementation ----
    // Event entry points; they run the handlers with the original library's order.
    virtual void doMouseDown(TMouseButton b, TShiftState s, int x, int y);
    virtual void doMouseUp(TMouseButton b, TShiftState s, int x, int y);
    virtual void doMouseMove(TShiftState s, int x, int y);
    virtual void doDblClick(TShiftState s, int x, int y);
    // Returns false when the key must go no further (a handler set it to 0).
    virtual bool doKeyDown(uint16_t &key, TShiftState s);
    virtual bool doKeyUp(uint16_t &key, TShiftState s);
    virtual bool doKeyPress(char &key);
    virtual bool doMouseWheel(TShiftState s, int delta, int x, int y);
    virtual void doEnter();
    virtual void doExit();
    virtual void scaleControl(int M, int D);
    // The part of the client area that aligned children share.
    virtual TRect alignRect() const { return ClientRect(); }
    // True for controls that react to a plain mouse click with OnClick themselves (buttons, lists);
    // the others get OnClick from a left press and release over them.
    virtual bool ownClick() const { return false; }
    // True for controls that take the Return key themselves (memos, buttons); in any other
    // control Return runs the window's default button.
    virtual bool wantsReturn() const { return false; }
    // Re-applies colours and font to the widget; a widget not yet polished takes the colours when
    // it is, unless `now`.
    void applyLook(bool now = false);

protected:
    // Subclasses create their widget as a child of parentWidget() and hand it over here.
    QWidget *parentWidget() const;
    void setWidget(QWidget *w, int defWidth, int defHeight);
    virtual std::string getText() const;
    virtual void setTextValue(const std::string &s);
    virtual void fontChanged();
    virtual void showFont();  // the widget shows font_
    // Extra style sheet text for this control (colour rules); empty = none.
    virtual std::string lookStyle() const;
    std::string lookSelector() const;
    // rules wrapped in this control's selector (sub: a descendant selector); empty stays empty.
    std::string lookRule(const std::string &rules, const char *sub = "") const;
    bool defaultColor() const { return color_ == clDefault || color_ == defaultColor_; }
    void setDefaultColor(TColor c) { color_ = defaultColor_ = c; }
    void runClick() { if (OnClick) OnClick(this); }
    static TShiftState currentShift();
    // A control whose size waits for a costly measure (an auto-sized label in a window not yet
    // polished) sets sizePending_; every read of its size first settles it through settleSize.
    virtual void settleSize() {}
    void settle() const
    {
        settleWindow();
        if (sizePending_)
            const_cast<TControl *>(this)->settleSize();
    }
    // A window whose layout waits for a costly measure (captions fitted to the skin) defers it:
    // the layout runs through settleLayout when the window is polished (shown, grabbed or
    // measured), or first when code reads or changes the geometry, caption, visibility or font of
    // anything in it. A new skin while the window is hidden defers it again.
    void deferLayout();
    virtual void settleLayout() {}
    void settleWindow() const
    {
        if (layoutsPending_)
            settleWindowNow();
    }

    TControl *parent_ = nullptr;
    std::vector<TControl *> children_;
    TFont font_;
    TColor color_ = clBtnFace;
    TColor defaultColor_ = clBtnFace;
    std::string caption_;
    std::string hint_;
    bool showHint_ = true;
    bool parentFont_ = true;
    int cursor_ = crDefault;
    TAlign align_ = alNone;
    bool aligning_ = false;
    TPopupMenu *popup_ = nullptr;
    bool pressedLeft_ = false;
    bool mouseDown_ = false;  // a button is held over the control (set before the widget sees it)
    bool sizePending_ = false;
    ControlBridge *bridge_ = nullptr;

private:
    friend class ControlBridge;
    friend class FormWidget;
    void settleWindowNow() const;
    void restyledHidden();
    static int layoutsPending_;  // windows with a deferred layout: none, no walk to the window
    bool layoutPending_ = false;
    bool layoutDefers_ = false;  // the window lays itself out on demand
    struct WidgetHolder;
    std::unique_ptr<WidgetHolder> holder_;
};
