#pragma once
// The help window: the user guide on twelve pages, a plain search over the first page, and
// the one entry the context help of other windows searches through.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <array>
#include <string>

// ---- pure parts
// Page captions in notebook order (trailing blanks belong to them).
const std::array<const char *, 12> &helpPageCaptions();
// The guide read from its file: twelve pages. A file that cannot be read gives loaded = false,
// page 1 naming the file and the other pages empty.
struct HelpGuide {
    bool loaded = false;
    std::array<std::string, 12> pages;
};
HelpGuide readHelpFile(const std::string &path);
// Where the guide is installed: the Help folder beside the program.
std::string helpFilePath();
// The text searched for what was typed: every caption starting with "[Syncop" finds the one
// entry of that control.
std::string helpSearchText(const std::string &typed);
// First position of `what` in text at or after start within length characters, ignoring
// case, as plain text; -1 when none.
int helpFind(const std::string &text, const std::string &what, int start, int length);

// ---- the find dialog of the help window
class THelpFindDialog : public TForm {
public:
    THelpFindDialog();
    TLabel *FindLabel = nullptr;  // "Find what:"
    TEdit *FindText = nullptr;
    TButton *FindNext = nullptr;  // "Find Next"
    TButton *Cancel = nullptr;    // "Cancel"
    TNotifyEvent OnFind;
};

class THelpForm : public TForm {
public:
    THelpForm();
    void FormCreate();

    // The notebook: a row of page tabs over the twelve texts.
    TPanel *TabbedNotebook1 = nullptr;
    Array1<TSpeedButton *, 12> tabs{};
    TRichEdit *RichEdit1 = nullptr;       // page 1, the whole guide
    Array1<TMemo *, 12> pageText{};       // the text control of each page (1 = RichEdit1)
    TButton *search = nullptr;            // "Search"
    TUpDown *sUpDown1 = nullptr;          // text size
    THelpFindDialog *FindDialog1 = nullptr;

    std::string txt, txt2, txt3;
    int FoundAt = -1;
    int StartPos = 0;
    int toend = 0;
    int8_t prevform = 0;  // 1 Player, 2 keyboard, 3 Grid shown again on close; 0 none
    bool guideLoaded = false;
    std::string guidePath;

    int PageIndex() const { return pageIndex_; }
    void setPageIndex(int p);  // 0..11; runs TabbedNotebook1Change

    void loadGuide(const std::string &path);
    void TabbedNotebook1Change(TObject *Sender, int NewTab);
    void RichEdit1DblClick(TObject *Sender);
    void RichEdit1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RichEdit1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RichEdit1SelectionChange(TObject *Sender);
    void searchClick(TObject *Sender);
    void FindDialog1Find(TObject *Sender);
    void sUpDown1ChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormClose(TObject *Sender);
    void FormHide(TObject *Sender);
    // The context help of another window: search the guide for this text.
    void searchFor(const std::string &text);

private:
    void layoutPages();
    void showPrevForm();
    int pageIndex_ = 0;
};
extern FormSlot<THelpForm> HelpForm;

// Shift plus the wheel scales a window by 105 % (up) or 95 % (down), at most once per count
// of Player 1's arpeggiator clock. Returns true when the window was scaled.
bool zoomOnWheel(TForm &form, TShiftState shift, bool up);
