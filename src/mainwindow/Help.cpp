/*
 * Shows a user guide of twelve text pages, read from one file, and searches its first page.
 * FormCreate resets the search state, selects page 1 and loads the file; readHelpFile splits it
 * and loadGuide puts the parts into the text controls. Searching runs through FindDialog1Find,
 * whether started from the find dialog or by searchFor. The selection in RichEdit1 links the mouse
 * handlers with the search: it fills the find box and also sets where the next search starts.
 * Closing or hiding the window shows the window numbered in prevform again.
 */
#include "mainwindow/Help.h"

#include "editors/pianorollUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/ShellLinks.h"
#include "player/PlayerUnit.h"

#include <QPlainTextEdit>

#include <cctype>
#include <fstream>
#include <sstream>

FormSlot<THelpForm> HelpForm;

// ---------------------------------------------------------------- pure parts

const std::array<const char *, 12> &helpPageCaptions()
{
    static const std::array<const char *, 12> captions{
        "Getting Started   ", "Player   ",          "Slicer / Repeater   ", "Keyboard   ",
        "Fretboard",          "Arps   ",            "Chord/Scale List   ",  "Export   ",
        "Midi In/Out   ",     "Assembly   ",        "P. R. Grid   ",        "Mix"};
    return captions;
}

std::string helpFilePath() { return Application.ExeDir() + "Help/quorvantix-help.txt"; }

// The file holds the pages in order, each opened by a line "@page N" (N = 1..12); lines before
// the first page line and page lines out of range are ignored.
HelpGuide readHelpFile(const std::string &path)
{
    HelpGuide g;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        g.pages[0] = "The help file " + path + " is missing or cannot be read.";
        return g;
    }
    g.loaded = true;
    int page = -1;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("@page ", 0) == 0) {
            // The number starts after the six characters of the marker: "@page 3" gives 3 and
            // index 2. "@page 13", or text that is no number, gives -1, so the lines after it are
            // dropped until the next valid marker.
            const int n = StrToIntDef(line.substr(6), 0);
            page = n >= 1 && n <= 12 ? n - 1 : -1;
            continue;
        }
        if (page < 0)
            continue;
        std::string &text = g.pages[static_cast<size_t>(page)];
        // The line break goes between lines, not after them. Blank lines at the top of a page
        // therefore add nothing, and a page number that comes twice continues the same text.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    for (std::string &text : g.pages)
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
    return g;
}

std::string helpSearchText(const std::string &typed)
{
    // Padded to seven characters so that a shorter text compares as a whole: "[Syn" becomes "[Syn"
    // and three blanks and does not match. The comparison minds case, unlike helpFind.
    std::string first7(7, ' ');
    first7.replace(0, std::min<size_t>(7, typed.size()), typed.substr(0, 7));
    return first7 == "[Syncop" ? std::string("[Syncopate]") : typed;
}

int helpFind(const std::string &text, const std::string &what, int start, int length)
{
    if (what.empty() || start < 0 || start > static_cast<int>(text.size()))
        return -1;
    // The match has to end inside the range, not only begin in it. Searching "abcabc" for "C" from
    // 3 with length 3 gives end 6 and position 5; with length 2 the end is 5 and the result -1.
    const int end = std::min(static_cast<int>(text.size()), start + std::max(0, length));
    const int n = static_cast<int>(what.size());
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (int i = start; i + n <= end; ++i) {
        int k = 0;
        while (k < n && lower(text[static_cast<size_t>(i + k)]) == lower(what[static_cast<size_t>(k)]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- shared window zoom

bool zoomOnWheel(TForm &form, TShiftState shift, bool up)
{
    if (!shift.has(ssShift))
        return false;
    // A reference to a count kept outside the form, so windows that zoom through here share it.
    // One window's step uses up the count for the others, and while the clock stands still further
    // wheel steps do nothing.
    int32_t &last = shelllink::lastarpseqtim();
    if (last == shelllink::arpseqtim())
        return false;
    last = shelllink::arpseqtim();
    // The factor applies to the current size, so steps multiply: one up and one down gives 1.05 *
    // 0.95 = 0.9975 of the size before.
    form.ScaleBy(up ? 105 : 95, 100);
    return true;
}

// ---------------------------------------------------------------- find dialog

THelpFindDialog::THelpFindDialog()
{
    setName("FindDialog1");
    setCaption("Find");
    setBorderStyle(bsDialog);
    setFormStyle(fsStayOnTop);
    setClientWidth(360);
    setClientHeight(76);
    FindLabel = new TLabel(this, "FindLabel");
    FindLabel->setCaption("Find what:");
    FindLabel->setBounds(10, 14, 70, 18);
    FindText = new TEdit(this, "FindText");
    FindText->setBounds(84, 10, 170, 24);
    FindNext = new TButton(this, "FindNext");
    FindNext->setCaption("Find Next");
    FindNext->setBounds(266, 8, 84, 27);
    FindNext->setDefault(true);
    FindNext->OnClick = [this](TObject *s) {
        if (OnFind)
            OnFind(s);
    };
    Cancel = new TButton(this, "Cancel");
    Cancel->setCaption("Cancel");
    Cancel->setBounds(266, 42, 84, 27);
    Cancel->OnClick = [this](TObject *) { Close(); };
}

// ---------------------------------------------------------------- help window

THelpForm::THelpForm()
{
    setName("HelpForm");
    setCaption("Help");
    setHint("Selecting or Double clicking a word sets up Search.");
    setBounds(120, 80, 800, 580);
    TabbedNotebook1 = new TPanel(this, "TabbedNotebook1");
    TabbedNotebook1->setBevelOuter(bvNone);
    for (int p = 1; p <= 12; ++p) {
        auto *tab = new TSpeedButton(TabbedNotebook1, "Tab" + std::to_string(p));
        tab->setCaption(helpPageCaptions()[static_cast<size_t>(p - 1)]);
        tab->setGroupIndex(1);
        tab->OnClick = [this, p](TObject *) { setPageIndex(p - 1); };
        tabs[p] = tab;
    }
    // The text control of each page, named as the guide's pages have always been named.
    static constexpr int memoNumber[12] = {0, 2, 10, 3, 8, 4, 5, 6, 7, 9, 1, 11};
    // Page 1 has its own control type, so the first entry of memoNumber is not used. The others
    // map page to name: page 3 becomes Memo10 and page 11 becomes Memo1.
    RichEdit1 = new TRichEdit(TabbedNotebook1, "RichEdit1");
    pageText[1] = RichEdit1;
    for (int p = 2; p <= 12; ++p)
        pageText[p] = new TMemo(TabbedNotebook1, "Memo" + std::to_string(memoNumber[p - 1]));
    for (int p = 1; p <= 12; ++p) {
        pageText[p]->setReadOnly(true);
        pageText[p]->setScrollBars(ssVertical);
        pageText[p]->Font().setSize(10);
        pageText[p]->setVisible(p == 1);
    }
    search = new TButton(this, "search");
    search->setCaption("Search");
    search->setHint("Selecting or Double clicking a word sets up Search.");
    search->OnClick = [this](TObject *s) { searchClick(s); };
    sUpDown1 = new TUpDown(this, "sUpDown1");
    sUpDown1->setMin(-100);
    sUpDown1->setMax(100);
    sUpDown1->OnChangingEx = [this](TObject *s, bool &allow, int v, TUpDownDirection d) {
        sUpDown1ChangingEx(s, allow, v, d);
    };
    FindDialog1 = new THelpFindDialog();
    FindDialog1->OnFind = [this](TObject *s) { FindDialog1Find(s); };

    RichEdit1->OnDblClick = [this](TObject *s) { RichEdit1DblClick(s); };
    RichEdit1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseDown(s, b, sh, x, y);
    };
    RichEdit1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseUp(s, b, sh, x, y);
    };
    // The guide's selection goes to the clipboard whenever it changes (mouse or keys).
    if (auto *ed = qobject_cast<QPlainTextEdit *>(RichEdit1->widget()))
        QObject::connect(ed, &QPlainTextEdit::selectionChanged, ed, [this] { RichEdit1SelectionChange(RichEdit1); });
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
    OnClose = [this](TObject *s) { FormClose(s); };
    OnHide = [this](TObject *s) { FormHide(s); };
    OnResize = [this](TObject *) { layoutPages(); };
    layoutPages();
}

// Places the controls by hand from the client size: three rows of four tabs, the text below them
// and a strip of 36 pixels at the bottom for the buttons. With a width of 800 a tab column is (800
// - 8) / 4 = 198 wide, so tab 6 lands in the second column and second row at x 202, y 28.
void THelpForm::layoutPages()
{
    const int w = std::max(200, ClientWidth()), h = std::max(200, ClientHeight());
    constexpr int tabH = 24, rowW = 4;
    TabbedNotebook1->setBounds(0, 0, w, h - 36);
    const int tabW = (w - 8) / rowW;
    for (int p = 1; p <= 12; ++p)
        tabs[p]->setBounds(4 + ((p - 1) % rowW) * tabW, 4 + ((p - 1) / rowW) * tabH, tabW - 2, tabH - 2);
    const int top = 4 + 3 * tabH + 2;
    for (int p = 1; p <= 12; ++p)
        pageText[p]->setBounds(4, top, w - 8, h - 36 - top - 4);
    search->setBounds(8, h - 32, 90, 26);
    sUpDown1->setBounds(106, h - 32, 20, 26);
}

void THelpForm::FormCreate()
{
    prevform = 0;
    FoundAt = -1;
    StartPos = toend = 0;
    txt.clear();
    txt2.clear();
    txt3.clear();
    setPageIndex(0);
    loadGuide(helpFilePath());
}

void THelpForm::loadGuide(const std::string &path)
{
    const HelpGuide g = readHelpFile(path);
    guideLoaded = g.loaded;
    guidePath = path;
    for (int p = 1; p <= 12; ++p)
        pageText[p]->setText(g.pages[static_cast<size_t>(p - 1)]);
}

void THelpForm::setPageIndex(int p)
{
    if (p < 0 || p > 11)
        return;
    pageIndex_ = p;
    for (int k = 1; k <= 12; ++k) {
        pageText[k]->setVisible(k == p + 1);
        tabs[k]->setDown(k == p + 1);
    }
    TabbedNotebook1Change(TabbedNotebook1, p);
}

// The search works on page 1 only, so its button is hidden on the others.
void THelpForm::TabbedNotebook1Change(TObject *, int NewTab) { search->setVisible(NewTab == 0); }

void THelpForm::RichEdit1DblClick(TObject *)
{
    FindDialog1->FindText->setText(RichEdit1->SelText());
    FindDialog1->Show();
}

void THelpForm::RichEdit1MouseDown(TObject *, TMouseButton, TShiftState, int, int) { FindDialog1->Close(); }

void THelpForm::RichEdit1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        FindDialog1->FindText->setText(RichEdit1->SelText());
}

void THelpForm::RichEdit1SelectionChange(TObject *)
{
    // Clearing the selection also raises this event; the test keeps the clipboard from being
    // emptied then.
    const std::string sel = RichEdit1->SelText();
    if (!sel.empty())
        clipboard().setAsText(sel);
}

void THelpForm::searchClick(TObject *) { FindDialog1->Show(); }

void THelpForm::FindDialog1Find(TObject *)
{
    setPageIndex(0);
    txt = FindDialog1->FindText->Text();
    // Read before the selection is moved further down, since the end of the old selection is where
    // this search starts.
    const bool hasSelection = RichEdit1->SelLength() > 0;
    const int selEnd = RichEdit1->SelStart() + RichEdit1->SelLength();
    // New text resets the player start position to 0, the same text again moves it to the
    // selection end, and the same text without a selection leaves it alone.
    if (txt != txt3)
        shelllink::setPlayerStartPos(0);
    else if (hasSelection)
        shelllink::setPlayerStartPos(selEnd);
    // Kept as typed, before helpSearchText may replace it, so that the next call compares like
    // with like.
    txt3 = txt;
    txt2 = std::string(7, ' ');
    txt2.replace(0, std::min<size_t>(7, txt.size()), txt.substr(0, 7));
    txt = helpSearchText(txt);
    showRestored(this);
    // Starting after the selection makes a repeated search move on: a five-character match
    // selected at 40 sends the next search to 45. There is no wrap to the top, and a selection
    // counts even when the search text is new.
    StartPos = hasSelection ? selEnd : 0;
    const std::string text = RichEdit1->Text();
    toend = static_cast<int>(text.size()) - StartPos;
    // A guide that could not be read holds only the note about its file: nothing to find.
    FoundAt = guideLoaded ? helpFind(text, txt, StartPos, toend) : -1;
    if (FoundAt < 0)
        return;
    RichEdit1->SetFocus();
    RichEdit1->setSelStart(FoundAt);
    RichEdit1->setSelLength(static_cast<int>(FindDialog1->FindText->Text().size()));
    RichEdit1->ScrollToCaret();
}

void THelpForm::searchFor(const std::string &text)
{
    FindDialog1->FindText->setText(text);
    FindDialog1Find(this);
}

// Only the direction matters; the control's own value is not read. Sizes change by one and stop at
// 1, each page from its own current size.
void THelpForm::sUpDown1ChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    const int d = Direction == updUp ? 1 : -1;
    for (int p = 1; p <= 12; ++p) {
        TFont &f = pageText[p]->Font();
        f.setSize(std::max(1, f.Size() + d));
    }
}

void THelpForm::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &) { zoomOnWheel(*this, Shift, true); }

void THelpForm::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &) { zoomOnWheel(*this, Shift, false); }

// Runs on closing and on hiding alike and leaves prevform as it is, so the number stays in force
// until something else sets it.
void THelpForm::showPrevForm()
{
    switch (prevform) {
    case 1: midiplayer->Show(); break;
    case 2: PianoGraph->Show(); break;
    case 3: pianoroll->Show(); break;
    default: break;
    }
}

void THelpForm::FormClose(TObject *) { showPrevForm(); }

void THelpForm::FormHide(TObject *) { showPrevForm(); }
