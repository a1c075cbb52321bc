#pragma once
// The Scale List window: every scale transposition around a note set, a playing surface for
// them, and the commands that hand the selected scale to the views, the arpeggiators, the input
// scale list, the relation lists and the players' loops. The rows come from KeyPickModel; the
// loop fittings from ScaleFit.
#include "controls/Controls.h"
#include "generator/KeyPickModel.h"
#include "shared/Shared.h"

#include <string>

class TKeyPickForm : public TForm {
public:
    TKeyPickForm();
    void FormCreate();
    void FormClose(TObject *Sender);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift);

    // ---- controls
    TListBox *KeyPickList = nullptr;
    TPopupMenu *KeyPickPopup = nullptr;
    TLabel *havingLab = nullptr;
    TComboBox *cbkeypick = nullptr;          // "Having Notes"
    TButton *AddItem = nullptr;              // "Add "
    TButton *DeleteItem = nullptr;           // "Delete"
    TCheckBox *CombineItems = nullptr;       // "Combine  Added"
    TButton *AddtoDropdownlist = nullptr;    // "Add to Input List"
    TButton *runsc = nullptr;                // "Run"
    TButton *runscales = nullptr;            // "Run "
    TButton *clearinputkey = nullptr;        // "Clear Input Scale"
    TLabel *cataLab = nullptr;
    TButton *Catafromkeywin = nullptr;       // "&Yes"
    TCheckBox *play = nullptr;               // "Play"
    TMenuItem *Copy1 = nullptr, *Fretboard1 = nullptr, *Keyboard1 = nullptr,
              *ShowNeighboringKeys1 = nullptr, *AddtoInput = nullptr, *Storein = nullptr,
              *Fretboardstore = nullptr, *Keyboardstore = nullptr, *Both1 = nullptr,
              *Arp1 = nullptr, *Arp2 = nullptr, *Arp3 = nullptr, *Chordlist = nullptr,
              *ChordList2 = nullptr, *modnhlist = nullptr, *ModNHList2 = nullptr, *M1 = nullptr,
              *StoreToChan1 = nullptr;

    // ---- data model
    Array1<keypick::Entry, keypick::MAXROWS> keysar{};
    uint16_t numscales = 0;
    int extsubnums = 0;
    Array1<Array1<TColor, keypick::CELLS>, keypick::COLOURROWS> extcolorar{};
    pcset shownset = 0, shoset = 0;
    pcset s = 0;          // the notes a scale must have ("Having Notes")
    pcset aset = 0;       // the keyboard's chord kept for "Combn"; free classes of a fitting
    std::string strforrun;
    int16_t m = 1;        // first search direction of the fittings
    bool keydowned = false;
    // Fitting state shared with the players' "Replace".
    pcset mmmset = 0, rep = 0;
    bool forsam1 = false;
    // Drag-play.
    int downx = 0, downy = 0, lastx = 0;
    int16_t lastindx = 0;
    bool klistplayed = false;
    int16_t dragdir = 1;  // direction of the last sideways drag step

    // The row the selection names, 0 when none (or beyond the built rows).
    int selectedRow() const;
    // The scale of a row (1-based), 0 for none.
    pcset rowScale(int row) const;
    pcset selectedScale() const { return rowScale(selectedRow()); }
    std::string selectedText() const;
    keypick::KeyPickEnv env() const;

    // ---- builders (8.104)
    void NKeys(pcset V);
    void NeighboringKeys(pcset V);
    void modifykeypick(pcset V);
    void FillKeyPickList();
    void defextcolorar(pcset S, int n);
    void applySize();
    // A new skin: the list's ground and its rows' note colours follow its dark flag.
    void skinChanged();

    // ---- commands (8.104)
    void runscalesClick(TObject *Sender);
    void runscClick(TObject *Sender);
    void ShowNeighboringKeys1Click(TObject *Sender);
    void KeyPickListClick(TObject *Sender);
    void KeyPickListContextPopup(int x, int y);
    void Copy1Click(TObject *Sender);
    void Fretboard1Click(TObject *Sender);
    void storeGraphics(bool fret, bool kb);  // FretboardstoreClick, KeyboardstoreClick, Both1Click
    void FretboardstoreClick(TObject *) { storeGraphics(true, false); }
    void KeyboardstoreClick(TObject *) { storeGraphics(false, true); }
    void Both1Click(TObject *) { storeGraphics(true, true); }
    void AddtoInputClick(TObject *Sender);
    void arpClick(int n);  // "Arp1", "Arp2", "Arp3"
    void Arp1Click(TObject *) { arpClick(1); }
    void Arp2Click(TObject *) { arpClick(2); }
    void Arp3Click(TObject *) { arpClick(3); }
    void clearinputkeyClick(TObject *Sender);
    void CatafromkeywinClick(TObject *Sender);

    // ---- Having Notes box and its commands (8.111)
    void cbkeypickChange(TObject *Sender);
    void cbkeypickDblClick(TObject *Sender);
    void cbkeypickKeyDown(TObject *Sender);
    void cbkeypickKeyUp(TObject *Sender);
    void AddItemClick(TObject *Sender);
    void DeleteItemClick(TObject *Sender);
    void CombineItemsClick(TObject *Sender);
    void AddtoDropdownlistClick(TObject *Sender);
    void ChordlistClick(TObject *Sender);
    void ChordList2Click(TObject *Sender);
    void Keyboard1Click(TObject *Sender);

    // ---- relation lists into the scale (8.112)
    void modnhlistClick(TObject *Sender);
    void ModNHList2Click(TObject *Sender);
    void M1Click(TObject *Sender);

    // ---- the loop into a scale (8.113, 8.114)
    void N13Cl(TObject *Sender);
    void StoreToChan1Click(TObject *Sender);

    // ---- drag-play (8.110)
    void KeyPickListDrawItem(TControl *Control, int Index, TRect Rect, TCanvas &Canvas);
    void KeyPickListMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KeyPickListMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void KeyPickListMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KeyPickListDblClick(TObject *Sender);
    void KeyPickListKeyPress(TObject *Sender, char &Key);
    void KeyPickListKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);

private:
    void buildControls();
    void showRows(const keypick::Built &b, bool colours);
    void showScale(pcset S);  // graphset and the view redraw of a row click
    bool playOnRelease() const;
    void releaseSounding(bool fret);
    void dragStoredNotes(TMouseButton button);
};
extern FormSlot<TKeyPickForm> KeyPickForm;
