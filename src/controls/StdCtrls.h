// Standard controls: buttons, check boxes, radio buttons, labels, edits, lists, containers.
#pragma once

#include "controls/Control.h"

#include <QString>

class QImage;
class StringsModel;

// ------------------------------------------------------------------ buttons
class TButton : public TControl {
public:
    explicit TButton(TControl *parent, const std::string &name = "");
    ~TButton() override;
    void Click() override;  // OnClick; a ModalResult is handed to the form
    int ModalResult() const { return modalResult_; }
    void setModalResult(int r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void setDefault(bool b);
    bool Cancel() const { return cancel_; }
    void setCancel(bool b) { cancel_ = b; }
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool b) { wordWrap_ = b; }
    bool ownClick() const override { return true; }
    bool wantsReturn() const override { return true; }

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    int modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
    bool wordWrap_ = false;
};

class TBitBtn : public TButton {
public:
    using TButton::TButton;
};

// A flat button. With GroupIndex > 0 it latches: a click puts it down and the others of its
// group (same parent, same GroupIndex) up; with AllowAllUp a click on a down button lifts it.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TControl *parent, const std::string &name = "");
    bool Down() const { return down_; }
    void setDown(bool b);  // from code: no OnClick
    int GroupIndex() const { return groupIndex_; }
    void setGroupIndex(int g) { groupIndex_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool b) { allowAllUp_ = b; }
    bool Flat() const { return flat_; }
    void setFlat(bool b);
    void Click() override;
    bool ownClick() const override { return true; }

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    void showDown();
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
};

// ------------------------------------------------------------------ check and radio
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Setting Checked from code to a new value runs OnClick, as a user click does.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TControl *parent, const std::string &name = "");
    bool Checked() const { return state_ == cbChecked; }
    void setChecked(bool b);
    TCheckBoxState State() const { return state_; }
    void setState(TCheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void setAllowGrayed(bool b) { allowGrayed_ = b; }
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    void Click() override;  // toggles, then OnClick
    bool ownClick() const override { return true; }

    void userToggled();  // the widget was clicked

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    void showState();
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

// Becoming checked (code or user) runs OnClick and unchecks the others of its group: the radio
// buttons with the same parent, or with the same GroupName in the same window when it is set.
class TRadioButton : public TControl {
public:
    explicit TRadioButton(TControl *parent, const std::string &name = "");
    ~TRadioButton() override;
    bool Checked() const { return checked_; }
    void setChecked(bool b);
    std::string GroupName() const { return groupName_; }
    void setGroupName(const std::string &g) { groupName_ = g; }
    void Click() override;  // checks it (OnClick runs when that is a change)
    bool ownClick() const override { return true; }

    void uncheckQuietly();

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    std::vector<TRadioButton *> group() const;
    bool checked_ = false;
    std::string groupName_;
};

// ------------------------------------------------------------------ label
enum TTextLayout { tlTop, tlCenter, tlBottom };

// An auto-sized label measures its caption when its size is first needed: read by code, or its
// window polished (shown, grabbed or measured). Measuring loads the font, and most labels sit
// in windows not yet on screen.
class TLabel : public TControl {
public:
    explicit TLabel(TControl *parent, const std::string &name = "");
    ~TLabel() override;
    bool Transparent() const { return transparent_; }
    void setTransparent(bool b);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool b);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void setLayout(TTextLayout l);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool b);
    void setBounds(int l, int t, int w, int h) override;

protected:
    void setTextValue(const std::string &s) override;
    void fontChanged() override;
    std::string lookStyle() const override;
    void settleSize() override;

private:
    friend class TLabelWidget;
    void adjust();
    bool transparent_ = false;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
};

// ------------------------------------------------------------------ edits
enum TCharCase { ecNormal, ecUpperCase, ecLowerCase };

// OnChange runs on every change of the text, from code or user.
class TEdit : public TControl {
public:
    explicit TEdit(TControl *parent, const std::string &name = "");
    bool ReadOnly() const;
    void setReadOnly(bool b);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);  // 0 = no limit
    int SelStart() const;
    void setSelStart(int i);
    int SelLength() const;
    void setSelLength(int n);
    std::string SelText() const;
    void setSelText(const std::string &s);
    void SelectAll();
    void Clear() { setText(""); }
    bool Modified() const { return modified_; }
    void setModified(bool b) { modified_ = b; }
    char PasswordChar() const { return passwordChar_; }
    void setPasswordChar(char c);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    TNotifyEvent OnChange;

    void textEdited();  // the user changed the text

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    int maxLength_ = 0;
    bool modified_ = false;
    char passwordChar_ = 0;
    TAlignment alignment_ = taLeftJustify;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text. Lines() always reflects what the widget shows.
class TMemo : public TControl {
public:
    explicit TMemo(TControl *parent, const std::string &name = "");
    ~TMemo() override;
    TStrings &Lines();
    bool ReadOnly() const;
    void setReadOnly(bool b);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool b);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle s);
    int SelStart() const;
    void setSelStart(int i);
    int SelLength() const;
    void setSelLength(int n);
    std::string SelText() const;
    void setSelText(const std::string &s);
    void SelectAll();
    void Clear() { setText(""); }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Finds text from position start (characters); the position found or -1.
    int FindText(const std::string &what, int start, int length, bool matchCase = false) const;
    void ScrollToCaret();

    TNotifyEvent OnChange;

    void widgetTextChanged();
    bool wantsReturn() const override { return true; }

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    TStrings lines_;
    bool syncing_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
};

class TRichEdit : public TMemo {
public:
    using TMemo::TMemo;
};

// ------------------------------------------------------------------ lists
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using TDrawItemEvent = std::function<void(TControl *Control, int Index, TRect Rect, TCanvas &Canvas)>;

// ItemIndex set from code runs nothing; a user's selection runs OnClick.
class TListBox : public TControl {
public:
    explicit TListBox(TControl *parent, const std::string &name = "");
    ~TListBox() override;
    TStrings &Items() { return items_; }
    int ItemIndex() const;
    void setItemIndex(int i);
    bool Selected(int i) const;
    void setSelected(int i, bool b);
    int SelCount() const;
    bool MultiSelect() const { return multiSelect_; }
    void setMultiSelect(bool b);
    bool ExtendedSelect() const { return extendedSelect_; }
    void setExtendedSelect(bool b);
    int TopIndex() const;
    void setTopIndex(int i);
    int ItemHeight() const { return itemHeight_; }
    void setItemHeight(int h);
    TListBoxStyle Style() const { return style_; }
    void setStyle(TListBoxStyle s);
    bool Sorted() const { return sorted_; }
    void setSorted(bool b);
    int Count() const { return items_.Count(); }
    void Clear() { items_.Clear(); }
    void ClearSelection();
    void SelectAll();
    // The item at a point of the control, or -1 (Existing: only real items count).
    int ItemAtPos(int x, int y, bool existing = true) const;
    TRect ItemRect(int index) const;
    TCanvas &Canvas() { return canvas_; }
    bool ownClick() const override { return true; }

    TDrawItemEvent OnDrawItem;

    // ---- used by the implementation ----
    void drawItem(QPainter &p, int index, const TRect &r, bool selected, bool focused);
    void userSelected();
    void userClicked();

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    TStrings items_;
    StringsModel *model_ = nullptr;
    TCanvas canvas_;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    int itemHeight_ = 13;
    TListBoxStyle style_ = lbStandard;
    int fromCode_ = 0;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A user's choice from the list runs OnClick, then OnSelect (or OnChange when OnSelect is empty);
// typing runs OnChange. Changes from code run nothing. Opening the list, by the user or by
// setDroppedDown, runs OnDropDown first; closing it runs OnCloseUp.
class TComboBox : public TControl {
public:
    explicit TComboBox(TControl *parent, const std::string &name = "");
    ~TComboBox() override;
    TStrings &Items() { return items_; }
    int ItemIndex() const;
    void setItemIndex(int i);
    TComboBoxStyle Style() const { return style_; }
    void setStyle(TComboBoxStyle s);
    int DropDownCount() const { return dropDownCount_; }
    void setDropDownCount(int n);
    bool Sorted() const { return sorted_; }
    void setSorted(bool b);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);
    bool DroppedDown() const;
    void setDroppedDown(bool b);
    void Clear();
    bool ownClick() const override { return true; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void userChose(int index);
    void userTyped();
    // The list is about to open (OnDropDown, which may still change the items) / has closed.
    void droppingDown();
    void closedUp();
    // Gives the widget its font, edit field and colours; done when it is first polished or dropped
    // down.
    void complete();

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;
    void showFont() override;

private:
    bool editableStyle() const;
    void makeEditable();
    QString editText() const;
    void keepText(const QString &s);
    void itemsChanged(TStringsChange what, int index);
    TStrings items_;
    StringsModel *model_ = nullptr;
    TComboBoxStyle style_ = csDropDown;
    bool complete_ = false;
    bool keepsText_ = false;  // before complete: the edit text is keptText_, not the current item's
    QString keptText_;
    int indexBefore_ = -1;
    bool changingItems_ = false;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    bool sorted_ = false;
    int fromCode_ = 0;
};

// ------------------------------------------------------------------ containers and decor
class TGroupBox : public TControl {
public:
    explicit TGroupBox(TControl *parent, const std::string &name = "");
    TRect alignRect() const override;

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNoBorder, bsSingleBorder };

// A container that shows its caption centred and a bevel.
class TPanel : public TControl {
public:
    explicit TPanel(TControl *parent, const std::string &name = "");
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TPanelBevel b);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void setBevelInner(TPanelBevel b);
    int BevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment a);
    void setColor(TColor c) override;

    void paint(QPainter &p);

protected:
    void setTextValue(const std::string &s) override;

private:
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    TAlignment alignment_ = taCenter;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    explicit TBevel(TControl *parent, const std::string &name = "");
    TBevelShape Shape() const { return shape_; }
    void setShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void setStyle(TBevelStyle s);
    void paint(QPainter &p);

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TControl {
public:
    explicit TShape(TControl *parent, const std::string &name = "");
    TShapeType Shape() const { return shape_; }
    void setShape(TShapeType s);
    TBrush &Brush() { return brush_; }
    TPen &Pen() { return pen_; }
    void paint(QPainter &p);

private:
    TShapeType shape_ = stRectangle;
    TBrush brush_;
    TPen pen_;
};

// A picture. Its Canvas draws on the picture, which is then shown.
class TImage : public TControl {
public:
    explicit TImage(TControl *parent, const std::string &name = "");
    ~TImage() override;
    bool LoadFromFile(const std::string &path);  // false when the file is no readable picture
    bool Stretch() const { return stretch_; }
    void setStretch(bool b);
    bool Center() const { return center_; }
    void setCenter(bool b);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool b);
    TCanvas &Canvas();
    const QImage &picture() const;
    void setPicture(const QImage &img);
    void paint(QPainter &p);

private:
    void ensurePicture();
    std::unique_ptr<QImage> picture_;
    TCanvas canvas_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

// A group of radio buttons built from Items. ItemIndex set to a new item (from code or user)
// runs OnClick; -1 unchecks all and runs nothing.
class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TControl *parent, const std::string &name = "");
    ~TRadioGroup() override;
    TStrings &Items() { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    int Columns() const { return columns_; }
    void setColumns(int c);
    void setBounds(int l, int t, int w, int h) override;
    // The radio button widget of an item (layout and tests).
    QWidget *button(int i) const;

    void buttonClicked(int i);

protected:
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;
    void fontChanged() override;

private:
    void rebuild();
    void showChecked();
    void arrange();
    TStrings items_;
    std::vector<QWidget *> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
};
