/*
 * Builds the program's small windows in code: about box, close question, two info boxes, the text
 * window and two empty shells. Constructors create the controls and connect the handlers, while
 * FormCreate holds separate set-up such as centring a window or filling the memo. The close
 * question reports its answer twice, through the global flags closeyes, closeno and closecancel
 * and through the modal result. The other windows share no state with one another, though one info
 * box goes on to open the keyboard and fretboard windows.
 */
#include "mainwindow/SmallForms.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/ShellLinks.h"
#include "player/PlayerUnit.h"

namespace {
// Sets a position but no size. The parent is passed to the constructor, and the returned pointer
// is for the caller's field.
TLabel *label(TControl *parent, const char *name, const std::string &caption, int x, int y)
{
    auto *l = new TLabel(parent, name);
    l->setCaption(caption);
    l->setLeft(x);
    l->setTop(y);
    return l;
}

TButton *button(TControl *parent, const char *name, const char *caption, int x, int y)
{
    auto *b = new TButton(parent, name);
    b->setCaption(caption);
    b->setBounds(x, y, 75, 27);
    return b;
}
}  // namespace

// ---------------------------------------------------------------- About

FormSlot<TAboutBox> AboutBox;

TAboutBox::TAboutBox()
{
    setName("AboutBox");
    setCaption("About");
    setBorderStyle(bsDialog);
    setClientWidth(340);
    setClientHeight(170);
    ProductName = label(this, "ProductName", "Quorvantix", 24, 20);
    ProductName->Font().setSize(14);
    ProductName->Font().setStyle({fsBold});
    Version = label(this, "Version", "Version 1.0", 24, 56);
    Comments = label(this, "Comments", "A real-time MIDI chord tool.", 24, 82);
    // With the fixed width of 75, the button ends at 207 and leaves 133 of the 340 free on the
    // right, which centres it.
    OKButton = button(this, "OKButton", "OK", 132, 128);
    OKButton->OnClick = [this](TObject *s) { OKButtonClick(s); };
}

void TAboutBox::FormCreate() {}

void TAboutBox::OKButtonClick(TObject *) { Close(); }

// ---------------------------------------------------------------- Close Message

bool closeyes = false, closeno = false, closecancel = false;

FormSlot<TSaveForm> SaveForm;

TSaveForm::TSaveForm()
{
    setName("SaveForm");
    setCaption("Close Message");
    setBorderStyle(bsDialog);
    setClientWidth(260);
    setClientHeight(110);
    Label1 = label(this, "Label1", "Close Quorvantix?", 70, 20);
    yes = button(this, "yes", "Yes", 40, 64);
    yes->OnClick = [this](TObject *s) { yesClick(s); };
    no = button(this, "no", "No", 145, 64);
    no->OnClick = [this](TObject *s) { noClick(s); };
    // It spans 92 to 167 and so overlaps both Yes (40 to 115) and No (145 to 220); showing it
    // would need a new layout.
    cancel = button(this, "cancel", "Cancel", 92, 64);
    cancel->setVisible(false);
    cancel->setEnabled(false);
    cancel->OnClick = [this](TObject *s) { cancelClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

void TSaveForm::FormCreate()
{
    closeyes = closeno = closecancel = false;
    // Centred on the screen.
    setLeft(std::max(0, (Screen.Width() - Width()) / 2));
    // The lower limit of 0 keeps the top edge on the screen when the window is taller than it. A
    // screen height of 1080 and a window height of 110 give 485.
    setTop(std::max(0, (Screen.Height() - Height()) / 2));
}

// The answer buttons only hide the window, so the flags of an earlier answer would still be set at
// the next showing without this reset.
void TSaveForm::FormShow(TObject *) { closeyes = closeno = closecancel = false; }

void TSaveForm::yesClick(TObject *)
{
    // The flag and the modal result are set together, so a caller may read either one.
    closeyes = true;
    // Of the three answers, only Yes stops the player's timer; No and Cancel leave it as it is.
    midiplayer->Timer1->setEnabled(false);
    setModalResult(mrYes);
    Hide();
}

void TSaveForm::noClick(TObject *)
{
    closeno = true;
    setModalResult(mrNo);
    Hide();
}

void TSaveForm::cancelClick(TObject *)
{
    closecancel = true;
    setModalResult(mrCancel);
    Hide();
}

// ---------------------------------------------------------------- Name Chord Type

FormSlot<Tnamechordtype> namechordtype;

Tnamechordtype::Tnamechordtype()
{
    setName("namechordtype");
    setCaption("Name Chord Type");
}

// Nothing opens this window, so it stays an empty shell.
void Tnamechordtype::FormCreate() {}

// ---------------------------------------------------------------- Info (note fields)

FormSlot<TInputinfo> Inputinfo;

TInputinfo::TInputinfo()
{
    setName("Inputinfo");
    setCaption("Info");
    setFormStyle(fsStayOnTop);
    setBorderStyle(bsDialog);
    setClientWidth(330);
    setClientHeight(120);
    Label1 = label(this, "Label1", "Enter notes on the fretboard or keyboard", 20, 16);
    Label2 = label(this, "Label2", "And right-click on line to select 'Paste'.", 20, 40);
    OK = button(this, "OK", "OK", 127, 80);
    OK->OnClick = [this](TObject *s) { OKClick(s); };
}

void TInputinfo::FormCreate() {}

void TInputinfo::OKClick(TObject *)
{
    // This window stays on top, so it is closed before the others are shown. Both ticks are then
    // tested separately: one, both or neither of the windows may open.
    Close();
    if (Form1->Keyboard1->Checked()) {
        showRestored(PianoGraph);
        PianoGraph->loaddriv(0);
    }
    if (Form1->Fretboard1->Checked()) {
        showRestored(GuitarGraph);
        // The same loaddriv(0) call as for the keyboard, made through the link function.
        shelllink::fretLoaddriv();
    }
}

// ---------------------------------------------------------------- Text

FormSlot<TTextForm> TextForm;

TTextForm::TTextForm()
{
    setName("TextForm");
    setCaption("Text");
    setBounds(100, 100, 720, 420);
    Memo1 = new TMemo(this, "Memo1");
    Memo1->setAlign(alClient);
    // Wrapping would break the wide keyboard and fretboard rows, whose parts line up by row; long
    // lines are reached by the horizontal scroll bar instead.
    Memo1->setWordWrap(false);
    Memo1->setScrollBars(ssBoth);
    OnMouseWheelUp = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelUp(s, sh, x, y, h); };
    OnMouseWheelDown = [this](TObject *s, TShiftState sh, int x, int y, bool &h) { FormMouseWheelDown(s, sh, x, y, h); };
}

void TTextForm::FormCreate()
{
    // Cleared first, so the memo begins with just the hint and a line of ten blanks, and pasted
    // text follows below them.
    Memo1->Lines().Clear();
    Memo1->Lines().Add("***Right-click to copy selection and paste to word processor***");
    Memo1->Lines().Add(std::string(10, ' '));
}

// The two wheel handlers differ only in the direction flag they pass on. The Handled argument is
// unnamed and stays as the caller set it.
void TTextForm::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &) { zoomOnWheel(*this, Shift, true); }

void TTextForm::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &) { zoomOnWheel(*this, Shift, false); }

// ---------------------------------------------------------------- web window

FormSlot<TWebForm> WebForm;

TWebForm::TWebForm()
{
    setName("WebForm");
    setCaption("");
}

// Nothing opens this window; it is kept empty (no browser).
void TWebForm::FormCreate() {}

// ---------------------------------------------------------------- Info (MIDI input)

FormSlot<TMidiinfoForm4> MidiinfoForm4;

TMidiinfoForm4::TMidiinfoForm4()
{
    setCaption("Info");
    setClientWidth(260);
    setClientHeight(60);
    setBorderStyle(bsDialog);
    Label1 = new TLabel(this, "Label1");
    // This label gets a full rectangle: 16 + 228 = 244, which leaves the same margin of 16 on the
    // right of the 260 wide window.
    Label1->setBounds(16, 20, 228, 20);
    Label1->setCaption("Select Device (Main Menu)");
}

void TMidiinfoForm4::FormCreate() {}
