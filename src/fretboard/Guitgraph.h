#pragma once
// The fretboard view: the chord the program is looking at, drawn as cells on a six-string neck
// of twelve frets with its own tuning. It voices the chord inside a fret window that walks
// along the neck, sounds and releases it, keeps 20 stored positions, edits the chord by click
// and plays notes by click or by pointing.
#include "controls/Controls.h"
#include "fretboard/FretModel.h"
#include "keyboard/PointerSound.h"
#include "midi/PartNotes.h"
#include "player/PlayerPictures.h"
#include "shared/Shared.h"

#include <bitset>
#include <vector>

class TArpBase;

// The fret window of the chord play and the arpeggiator loads, in cell x units.
extern int32_t fretwinlo, fretwinhi;
// A stored position may be recalled (one recall per press of the arrows).
extern bool fretready;

class TGuitarGraph : public TForm {
public:
    TGuitarGraph();
    void FormCreate();

    // ---------------------------------------------------------------- controls
    TPaintBox *board = nullptr;  // the drawn neck, x 0..640, y 0..140
    TCheckBox *playonmouse = nullptr;   // "On Point"
    TCheckBox *onptchan = nullptr;      // "Trig"
    TCheckBox *gplayonclick = nullptr;  // "On Clk"
    TCheckBox *Store = nullptr;         // "Add/Rmv"
    TCheckBox *KeepPosition = nullptr;  // "Keep Pos"
    TCheckBox *InvertNeck = nullptr;    // "Invert Neck"
    TCheckBox *InvertStrings = nullptr; // "Inv.Strings"
    TRadioButton *octRadio1 = nullptr, *octRadio2 = nullptr, *octRadio3 = nullptr;  // "H" "N" "L"
    Array1<TCheckBox *, 6> strs{};      // str1..str6, no captions (Tag 1..6)
    Array1<TEdit *, 6> Edits{};         // Edit1..Edit6: string names
    Array1<TUpDown *, 6> UpDowns{};     // UpDown1..UpDown6: tuning steps 0..11
    TButton *playButt = nullptr;        // "Store"
    TUpDown *UpDownfret = nullptr;      // stored position arrows
    TButton *fretclear = nullptr;       // "ClearV"
    TButton *Button1 = nullptr;         // "Instr"
    // Trigger strip
    TCheckBox *acck = nullptr;          // "Trig Acc"
    TLabel *acclab = nullptr;           // r of the logistic walk, hidden until Trig on
    TButton *reset59 = nullptr;         // "Syncop.0"
    TButton *Tm = nullptr;              // "Shift"
    TUpDown *TrigUpD = nullptr;         // time offset and second trigger point
    TLabel *trigupdlab = nullptr;
    TButton *gmodsync = nullptr;        // "==" swing
    TUpDown *slowUpDown = nullptr;      // slow/fast step
    TLabel *slowlab = nullptr;          // "  S      F"
    TSpinEdit *cntrptSpin = nullptr;    // "Trig Dice Time"
    TLabel *cntrptlab = nullptr;
    TUpDown *chnUpDown1 = nullptr;      // "Chn" of the trigger list
    TLabel *chnlab = nullptr;
    TUpDown *sUpDown1 = nullptr;        // "Tm Shift" of the trigger list
    TLabel *slab = nullptr;
    // Play and hand-off strip
    TLabel *gchanlab = nullptr;         // "Chan"
    TSpinEdit *gchanSpin = nullptr;     // the fretboard's channel
    TButton *gplayBut = nullptr;        // "Play"
    TButton *ShowChan = nullptr;        // "Show Chan Vc"
    TButton *fretmidioff = nullptr;     // "MIDI Off"
    TButton *menubut = nullptr;         // "Menu"
    TPopupMenu *posPopup = nullptr;
    TMenuItem *ScaleList1 = nullptr, *guitExtensions = nullptr, *ExtMod = nullptr, *R1 = nullptr;
    Array1<TMenuItem *, 3> varItems{}, varModItems{};  // "Variance" and "Variance Modulate" 1..3
    TButton *Arp1play = nullptr;        // "Arp1"
    TButton *arp2play = nullptr;        // "2" (to "Arp2")
    TButton *playarp2 = nullptr;        // "3" (to "Arp3")

    // ---------------------------------------------------------------- chord and drawing
    pcset gmr2set = 0;  // the chord shown
    int16_t moct = 12;  // octave offset: 24 "H", 12 "N", 0 "L"
    bool fnd = false;   // the last naming found a library row
    Array1<int16_t, 6> lastupdn{};  // tuning step of each string at its previous change

    // ---------------------------------------------------------------- stored positions
    Array1<pcset, 20> hislist{};
    Array1<Array1<Array1<bool, 6>, 12>, 20> hislistint{};
    uint16_t hisi = 1, sthisi = 1;
    bool keepplay = false;

    // ---------------------------------------------------------------- chord play
    int16_t guitarchan = 4;
    uint16_t fretdis = 220;
    int16_t dir = 1;
    bool firstpos = false;
    Array1<bool, 6> stplay{};
    int16_t voicecnt = 0;
    int16_t chndx = 0;
    noteset midnumset, tsetstrum;
    int16_t globnum = 0, globchn = 0;
    bool fretorigtmp = false;

    // ---------------------------------------------------------------- clicks and wheel
    bool keyplayingchecked = false, lftclk = false, rtclk = false;
    int16_t numglob = 0;
    uint16_t poncnote = 0;
    // What an "On Clk" press sounded (cells and the open string), released together.
    struct ClickNote {
        int16_t note, pc, s;
    };
    std::vector<ClickNote> clicknotes;

    // ---------------------------------------------------------------- on-point play
    // Pointer 0 is the real pointer, 1..6 the string pointers; "On Clk" shares the real
    // pointer's zglob and pglob.
    struct Pointer {
        int16_t zglob = 0, pglob = 0, lastzglob = 0, gnnum = 0, lastnnum = 0, lastoff = 0;
        onpoint::Held sound;  // the note it sounds
    };
    std::array<Pointer, fret::Pointers> ptr{};
    // The notes the pointers hold on the wire: every strike and release of theirs goes through
    // it, and leaving the board, unticking "On Point" or closing the window ends what it holds.
    PartNotes pointernotes;
    void pointersletgo();
    // One row of the recording list while the recording runs.
    void appendRecEvent(int vol, int midinote, int midioct, int midinum, bool on, int chan);
    Array1<uint8_t, 12> onpt{};
    noteset trigacc2, nmset;
    bool trigaccf = false, gotrigaccf = false, onpointing = false;

    // ---------------------------------------------------------------- trigger settings
    Array1<bool, 6> withstr{}, cntrstr{};
    bool onpnt2 = false, filterfrets = false, main10 = false, main11 = false, acc10 = false,
         markedpattern = false, uselength = false, filled = false, usefretnotes = true;
    int16_t mainsfv = 2, trigslow = 1, trigslowrem = 0, accint = 12, withvar = 100, woct = 0,
            gtmoffset = 0, cntrptvar = 316;
    double xt = 0.59, accconst = 0.0;
    // The trigger walk: next pattern entry, the map's previous x, the note the walk reached and
    // the last note that left the range.
    int16_t trigaccfi = 1, trigaccnum = 0, lasttrigaccnum = 0, lasttrigaccfi = 0;
    noteset trigplayed;   // source notes that fired the trigger
    noteset trigplayed2;  // Main notes played under "Trig" (notes 16..127)
    // The note the played-note trigger sent last and its channel (0: none sounding).
    int16_t lastsent = 0;
    int lastsentchan = 0;
    double xo = 0.0;
    int16_t gt2 = 0;      // extra offset of the second trigger point
    int16_t gremain = 0;  // swing phase of "=="
    std::bitset<32> trigslowset;  // phases kept by right-clicks on "Shift" (0..20)
    int32_t lpnm = 0;     // loop length of the copied list, the wrap of "Tm Shift"
    bool dupp = false;    // the last arrow click of "Chn" or slow/fast pointed up
    chanset32 trigchans = ALLBUT10;

    // ---------------------------------------------------------------- geometry and drawing
    void loaddriv(int octave);
    // Paints Player 1's picture while it is active, else the view's own chord.
    void FormPaint(TObject *Sender);
    // What Player 1 sounds; the view's own redraw replaces it.
    FretboardPicture playerpic;
    void drawplayerpic();
    void setformname(int getset);
    void normaltuning();
    void inverttuning();
    void InvertNeckClick(TObject *Sender);
    // The change of string s's tuning up-down to position p.
    void UpDownChanging(int s, int p);
    // String s's cells back to the (mirrored) normal layout.
    void posString(int s);

    // ---------------------------------------------------------------- stored positions
    void playButtClick(TObject *Sender);
    void UpDownfretClick(TObject *Sender, TUDBtnType Button);
    void UpDownfretMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fretclearClick(TObject *Sender);
    void fretclearMouseEnter(TObject *Sender);
    void StoreMouseEnter(TObject *Sender);

    // ---------------------------------------------------------------- chord play
    void notplayeddn(int chn);
    void notplayedup(int chn);
    void noteperchn(int16_t vz, uint16_t vnum, int16_t vchn);
    void AllChannel();

    // ---------------------------------------------------------------- clicks, wheel, life
    void FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gplayonclikocmdown(int x, int y, int mark);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormClose(TObject *Sender);

    // ---------------------------------------------------------------- on-point play
    void FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);

    // ---------------------------------------------------------------- small controls
    void octRadio1Click(TObject *Sender);
    void octRadio2Click(TObject *Sender);
    void octRadio3Click(TObject *Sender);
    void playonmouseClick(TObject *Sender);
    void str1Click(TObject *Sender);
    void Button1Click(TObject *Sender);

    // ---------------------------------------------------------------- trigger settings
    void onptchanClick(TObject *Sender);
    void onptchanMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acckMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acclabMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reset59MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TmMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TrigUpDChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void TrigUpDMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gmodsyncClick(TObject *Sender);
    void gmodsyncMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void slowUpDownChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void slowUpDownMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void cntrptSpinChange(TObject *Sender);
    void chnUpDown1ChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void chnUpDown1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sUpDown1ChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    // One step of the r table: forward or backward.
    void steprtable(bool forward);
    // Trig or Trig Acc is checked: the player runs the fretboard trigger.
    bool trigOn() const;

    // ---------------------------------------------------------------- window controls
    void gplayonclickClick(TObject *Sender);
    void gplayonclickMouseEnter(TObject *Sender);
    void gchanSpinChange(TObject *Sender);
    void gplayButMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gplayButMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShowChanMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShowChanClick(TObject *Sender);
    void ShowChanMouseEnter(TObject *Sender);
    void fretmidioffClick(TObject *Sender);
    void menubutMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ScaleList1Click(TObject *Sender);
    void guitExtensionsClick(TObject *Sender);
    void ExtModClick(TObject *Sender);
    void R1Click(TObject *Sender);

    // ---------------------------------------------------------------- arpeggiator hand-off
    void arp1notplayeddn();
    void arp3notplayeddn();
    void arp2notplayeddn(unsigned chn);
    void Arp1playMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Arp1playMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void arp2playMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void arp2playMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playarp2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playarp2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Showarp1Click(TObject *Sender);
    void show2Click(TObject *Sender);
    void show3Click(TObject *Sender);
    void N11Click(TObject *Sender);
    void N21Click(TObject *Sender);
    void N31Click(TObject *Sender);
    void N12Click(TObject *Sender);
    void N22Click(TObject *Sender);
    void N32Click(TObject *Sender);

    // The table note of a cell plus the octave offset.
    int cellnote(int pc, int s) const;

private:
    void buildControls();
    void buildTrigControls();
    void buildPlayControls();
    void movefretwindow();
    void windowload(TArpBase *w, bool arp3, int chn);
    void soundnow(int pc, int s, int note, int chn);
    void arpbuttondown(int which, TMouseButton Button, TShiftState Shift);
    void showarp(TArpBase *w);
    void variance(int n);
    void variancemodulate(int n);
    // The player's trigger list becomes a copy of the nodes of `src` that `keep` accepts.
    template <typename Keep>
    void copytriglist(midifpointer src, Keep keep);
    void setOctave(int offset);
    void drawBoard(int octave);
    // Inlays of frets 3, 5, 7, 9 and 12 (mirrored with the neck): `cross` at the 12th fret.
    static void drawInlays(TCanvas &c, bool invNeck, TBrushStyle cross);
    // The six strings, thin at the top (the other way round inverted), in the pen's colour.
    static void drawStrings(TCanvas &c, bool invStrings);
    void wheel(int step, TShiftState Shift);
    void recordRec(int pc, int note, int chn);
    void pointerMove(int k, int X, int Y, onpoint::Sink &out);
    void handToKbPnt(int k, int note, int pc);
    void releaseTrigger(int k);
};
extern FormSlot<TGuitarGraph> GuitarGraph;

// The player's velocity as a data byte.
int fbVelocity();
