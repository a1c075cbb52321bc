// Number entry: spin edits, up-down arrows and track bars.
#pragma once

#include "controls/Control.h"

class SpinWidget;

// Value() reads the text: empty or non-numeric text reads as 0. Every value is kept inside
// MinValue..MaxValue (when they differ), whoever sets it: setValue and the arrows clamp, a typed
// value out of range reads clamped and is rewritten when the focus leaves. The arrows and arrow
// keys step by Increment. OnChange runs on every change of the text, from code or user.
class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TControl *parent, const std::string &name = "");
    int Value() const;
    void setValue(int v);
    int MinValue() const { return minValue_; }
    void setMinValue(int v) { minValue_ = v; }
    int MaxValue() const { return maxValue_; }
    void setMaxValue(int v) { maxValue_ = v; }
    int Increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    bool ReadOnly() const;
    void setReadOnly(bool b);
    bool EditorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool b);
    int SelStart() const;
    void setSelStart(int i);
    int SelLength() const;
    void setSelLength(int n);
    void SelectAll();
    void UpClick();    // a click on the up arrow
    void DownClick();  // a click on the down arrow

    TNotifyEvent OnChange;

    bool doKeyDown(uint16_t &key, TShiftState s) override;
    bool doKeyPress(char &key) override;

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;
    void showFont() override;
    void doExit() override;

private:
    int clamp(int v) const;
    void step(long long delta);  // the arrows: by delta, clamped
    SpinWidget *spin_ = nullptr;
    int minValue_ = 0;
    int maxValue_ = 100;
    int increment_ = 1;
    bool editorEnabled_ = true;
    bool readOnly_ = false;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
enum TUpDownDirection { updNone, updUp, updDown };
enum TUDAlignButton { udLeft, udRight };

using TUDClickEvent = std::function<void(TObject *Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject *Sender, bool &AllowChange)>;
using TUDChangingEventEx = std::function<void(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction)>;

// Two arrows that step Position between Min and Max. A user's press on an arrow (and each
// auto-repeat while it is held) asks OnChanging and OnChangingEx, moves, shows Position in
// Associate, then runs OnClick, between OnMouseDown and OnMouseUp. Setting Position from
// code clamps it and runs nothing.
class TUpDown : public TControl {
public:
    explicit TUpDown(TControl *parent, const std::string &name = "");
    int Position() const { return position_; }
    void setPosition(int p);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void setWrap(bool b) { wrap_ = b; }
    bool Thousands() const { return thousands_; }
    void setThousands(bool b) { thousands_ = b; showInAssociate(); }
    TUDOrientation Orientation() const { return orientation_; }
    void setOrientation(TUDOrientation o);
    TControl *Associate() const { return associate_; }
    void setAssociate(TControl *c);
    bool ArrowKeys() const { return arrowKeys_; }
    void setArrowKeys(bool b) { arrowKeys_ = b; }
    void press(TUDBtnType b);  // what a click on one arrow does

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;

    void Click() override { press(btNext); }
    void doMouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void doMouseUp(TMouseButton b, TShiftState s, int x, int y) override;

protected:
    bool ownClick() const override { return true; }  // the arrows step at their press

private:
    void showInAssociate();
    int held_ = -1;  // the arrow held down since its press stepped (a TUDBtnType), or -1
    int position_ = 0;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    bool wrap_ = false;
    bool thousands_ = true;
    bool arrowKeys_ = true;
    TUDOrientation orientation_ = udVertical;
    TControl *associate_ = nullptr;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };

// Position is kept within Min..Max; every change (code or user) runs OnChange.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TControl *parent, const std::string &name = "");
    int Position() const { return position_; }
    void setPosition(int p);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Frequency() const { return frequency_; }
    void setFrequency(int f);
    int LineSize() const { return lineSize_; }
    void setLineSize(int v);
    int PageSize() const { return pageSize_; }
    void setPageSize(int v);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void setOrientation(TTrackBarOrientation o);
    TTickStyle TickStyle() const { return tickStyle_; }
    void setTickStyle(TTickStyle t);

    TNotifyEvent OnChange;

    void userMoved(int v);

private:
    void showRange();
    int position_ = 0;
    int min_ = 0;
    int max_ = 10;
    int frequency_ = 1;
    int lineSize_ = 1;
    int pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickStyle tickStyle_ = tsAuto;
};
