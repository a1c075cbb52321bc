#pragma once
// The relation-list window family: the Variance, Var2 and Extensions windows are one design
// over RelTraits. This class holds the controls, moves the list content (RelList) to and from
// them and runs the handlers they share; the builders and rules are in RelList.h.
#include "chordlists/RelList.h"
#include "chordlists/RelPlay.h"
#include "chordlists/RelReplace.h"
#include "controls/Controls.h"

#include <functional>

class TRelForm : public TForm {
public:
    explicit TRelForm(RelKind k);
    RelList rl;
    RelKind kind() const { return rl.kind; }

    TListBox *list = nullptr;         // varsublist / varsublist2 / extsublist
    TComboBox *neglist = nullptr;     // axis key
    TLabel *neglab = nullptr;         // "Left List" / "Main List" / "Select Key"
    TButton *scale1 = nullptr;        // "Scale"
    TButton *nhButton = nullptr;      // "N.H." (negh3 / negh2); none in Var2
    TCheckBox *LargeCF = nullptr;     // "LCF" / "Large Chords First"; none in Var2
    TLabel *Label1 = nullptr;         // "History"
    TUpDown *histUpDown = nullptr;    // history arrows
    TButton *clearh = nullptr;        // "Clear H." (Extensions)
    TPopupMenu *listPopup = nullptr;
    TMenuItem *StoretoChannel1 = nullptr;  // "Replace Chan Selected"

    void FormCreate();
    // Caption and selected row from the controls into the content, and back.
    void pull();
    void push();
    // The other windows' state a build reads now.
    static RelEnv env();
    // Runs a build on this window's content and the Extensions window's (the same list for
    // the Extensions window itself), taken from the controls and put back after.
    void build(const std::function<void(RelList &self, RelList &ext, const RelEnv &e)> &f);

    // ---- window events
    void FormClose(TObject *Sender);
    void FormResize(TObject *Sender);
    void FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(bool up, TShiftState Shift);
    // ---- list events
    void listClick(TObject *Sender);
    void listDblClick(TObject *Sender);
    void listContextPopup(int X, int Y);
    void listKeyPress(char Key);
    void listKeyUp(uint16_t Key);
    void listDrawItem(TControl *Control, int Index, TRect Rect, TCanvas &Canvas);
    // ---- history
    void histClick(bool next);
    // ---- axis key and list chain
    void neglistChange(TObject *Sender);
    void neglistDropDown(TObject *Sender);
    void neglabMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void nhButtonClick(TObject *Sender);
    void nhButtonMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void scale1Click(TObject *Sender);
    // Renames the five sharp/flat items of the axis box.
    void renameAxisItems(bool flats);

    // Note colours of a row, for the builders of other windows (inverted lists, scale list).
    void defextcolorar(pcset set, int row);
    void defextcolormod(pcset accent, pcset set, int row);

    // The chord of the selected row; false when none is selected.
    bool selectedChord(pcset &chord);

    // ---- playing the list: press, release and drag (one algorithm, playTraits differ)
    int downx = 0, downy = 0, lastx = 0, lastlastindx = 0;
    bool rowheld = false;  // a left press on a row waits for its release
    pcset aset = 0;                 // with "Combn": the chord shown before the press
    genfit::FitWork fit;            // arpsetindx, arpsetall, arpsetdiff, listclked
    relreplace::ReplaceState rs;    // m, lm, mmmset, rep and the working set of the replace
    const relplay::PlayTraits &pt() const { return relplay::playTraits(rl.kind); }
    void listMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void listMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void listMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void arpfollow(bool press);     // with arpfillgaps
    void arpreload();
    void arpvoicespread();
    void listreplace();
    void listreplaceup();
    void N13Cl(TObject *Sender);
    void AllChanns();
    void AllChannels1Click(TObject *Sender);
    // The selected row's text ("" when none).
    std::string rowText() const;

    // ---- the list's popup menu (VarPopupMenu, Var2PopupMenu, ExtPopupMenu)
    void Keyboard1Click(TObject *Sender);
    void Fretboard1Click(TObject *Sender);
    void KeyList1Click(TObject *Sender);
    void Extensions1Click(TObject *Sender);
    void ExtensionsModulate1Click(TObject *Sender);
    void varianceClick(int n, bool modulate);   // "Variance" / "Variance Modulate" N
    void StoreinGraphicsList1Click(TObject *Sender);
    void StoretoChannel1Click(TObject *Sender);   // Var2 "Replace Channel"
    // "Arp1", "Arp2", "Arp3" by the item's caption number; the Var2 window swaps 2 and 3.
    void arpItemClick(int item);
    void altItemClick(int item);                  // "Arp1 Alt" .. "Arp3 Alt"
    void arpStop(int window);                     // arp2varStopClick, Stoparp1Click, ...
    void enableAlt(int item);                     // the Alt item of this number, for good
    Array1<TMenuItem *, 3> altItems{};            // A1, A2, A3 (none in Var2)
    Array1<TMenuItem *, 3> arpItems{};

private:
    void buildControls();
    void buildPopup();
    void pickRow(int X, int Y);
    void loadRow(int row, pcset chord);
    void dragStep(TMouseButton button, int X);
    void handOff(int window, bool stopFirst, bool setText);
    relreplace::ReplaceIn replaceIn(bool n13);
    bool isExt() const { return rl.kind == RelKind::Extensions; }
    bool isVar2() const { return rl.kind == RelKind::Var2; }
};

// The six arpeggiator windows as the list fits see them, in the follow's order ("Arp1",
// "Arp3", "Arp2", "Arp1 Alt.", "Arp3 Alt.", "Arp2 Alt."; a missing window is a null entry),
// copied in at construction and back by store(). A minimised window never follows; a
// maximised one does only where maximisedFollows says so.
struct ArpFits {
    explicit ArpFits(bool maximisedFollows);
    std::vector<genfit::FitWin> wins;
    std::vector<genfit::FitWin *> order;
    std::vector<genfit::FitWin *> mains() const;  // "Arp1", "Arp3", "Arp2"
    void store();
};

// The keyboard's Acc and Trig patterns refitted to the classes Player 1 was last re-harmonised
// to (the first step of a re-harmonising list press).
void trigrefitNow();

// List row colours on the list's own background (dark skin or light).
TColor relListBackground(bool dark);
