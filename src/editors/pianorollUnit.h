#pragma once
// The Grid window: a piano roll of one section of Player 1's playing loop. The notes, marks
// and edits live in the model (editors/GridModel.h, GridEdits.h, GridChop.h); this class holds
// the controls and turns their events into model calls.
#include "controls/Controls.h"
#include "editors/pianorollUnit.h"
#include "editors/GridEdits.h"
#include "shared/Shared.h"

class Tpianoroll : public TForm {
public:
    Tpianoroll();
    void FormCreate();

    // ---- controls
    TStringGrid *StringGrid1 = nullptr;  // the roll
    TStringGrid *StringGrid2 = nullptr;  // the Acc chop row
    TRadioGroup *RadioGroup1 = nullptr;  // "Main", "Acc", "Acc2"
    TSpinEdit *addchn = nullptr;         // channel 0..16
    TButton *hideshow = nullptr;         // "Show" / "Hide"
    TButton *Button1 = nullptr;          // ">"
    TLabel *Label2 = nullptr;            // section
    TLabel *Label1 = nullptr;            // step
    TCheckBox *StayAtLp = nullptr;       // "Stay At"
    TButton *hm = nullptr, *hm2 = nullptr;  // "H.Mark"
    TButton *undoBut = nullptr;          // "Undo"
    TButton *arrange = nullptr;          // "Arrange"
    TButton *invrt = nullptr;            // "Invert Select"
    TCheckBox *mutesel = nullptr;        // "Solo Select"
    TCheckBox *loopselect = nullptr;     // "Loop Select"
    TCheckBox *Add = nullptr, *Cut = nullptr, *dup = nullptr, *vol = nullptr, *shape = nullptr,
              *keep = nullptr;           // "Add", "Cut", "Dup", "Vol", "Shape", "Rec"
    TCheckBox *harmv = nullptr;          // "Harmonize Add/Move"
    TCheckBox *usekeybd = nullptr;       // "Use Keybd"
    TCheckBox *accgroove = nullptr;      // "Acc Groove"
    TUpDown *UpDnplaycnt = nullptr;      // step-pause arrows

    // Header menu of the roll and of the Acc chop row.
    TPopupMenu *gridpop = nullptr, *grid2pop = nullptr;
    TMenuItem *O1 = nullptr, *StayAt1 = nullptr, *CountbetweenX1 = nullptr, *SkipbetweenX1 = nullptr,
              *Off1 = nullptr, *SubLoop = nullptr, *Mute1 = nullptr, *Remove = nullptr, *AccChop = nullptr,
              *DeleteCH = nullptr, *s1 = nullptr, *ClearX1 = nullptr;
    TMenuItem *O2 = nullptr, *StayAt2 = nullptr, *CountbetweenX3 = nullptr, *SkipbetweenX3 = nullptr,
              *Mute2 = nullptr, *Remove2 = nullptr, *s2 = nullptr, *CloseAccchop = nullptr;
    // The "Add" box's menu.
    TPopupMenu *PopupMenu1 = nullptr;  // AddPopup
    TMenuItem *OnCell1 = nullptr, *OnClick1 = nullptr, *Dall = nullptr, *Atnotes = nullptr,
              *BetweenNotes = nullptr, *K1 = nullptr, *crd = nullptr;
    TMenuItem *atnotesmi = nullptr;       // "Drag At Notes Only (MI)"
    TMenuItem *BetweenNotesmi = nullptr;  // "Drag Between Notes Only (MI)"

    // ---- state
    grid::Marks marks, marks2;  // the Main and Acc mark rows
    grid::Cells cells;          // what the players drew
    grid::Undo undo;
    noteset orig, origall;
    bool AllRad = true, LpRad = false;  // pointer edits on every section / the one in view
    bool gostat = false, popused = false, Countblank = false, Countblank2 = false;
    // Under Chop the Main step has struck its notes and stands until the next move: a step of
    // several ticks strikes once.
    bool chopstruck = false;
    bool invrtsolo = false, loopselect2 = false;
    bool harmvacc = false, harmvaccunison = true, origonly = false, origonly2 = false;
    bool linkm = true, linkmsust = true, groovebool = false;
    bool shpall = false, shprel = false, shpacc = false;
    bool selects = false, Slctall = false, draged = false, addmoved = false, shapemoved = false,
         duplicate = false, upvol = false, pianorollcoped = false, spinused = false, prundo = false;
    int16_t lastltmp = 0, addv = 0;
    int ACol = -1, ARow = -1, AColtmp = -1, ARowtmp = -1, lastcol = -1, lastrow = -1;
    int newnum = 0, playnum = 0, newnumvar = 0, rowmod2 = 0, arrangestep = 0;
    int16_t volstep = 0;
    int accumrow = 0, accumcol = 0, SelectionLeft = 0;
    TGridCoord SelectionTopLeft;
    int32_t gfromvar = 0, gtovar = 0, gfromvarls = 0, gtovarls = 0;

    // ---- what Player 1 reads and calls
    // Chop runs ("Chop" checked and gostat).
    bool chopruns() const;
    bool markmute() const;   // "Mute Marked"
    bool markskip() const;   // "Skip Marked"
    bool subloop() const;    // "Sub Loop Chan"
    bool solo() const;       // "Solo Select"
    bool loopselecting() const;
    bool drawing() const;    // showing with "Hide" on its button
    // The channel rule at a section boundary and at the loop start.
    void gridchannels();
    // One played note into its cell: the pitch name, or the channel on alternate passes.
    void drawnote(int32_t time, int note, int chan, bool bychannel);
    void clearcells();
    // A played Acc (list 1) or Acc2 (list 2) note while the Grid shows that list: the cells after
    // its column are cleared, then the note is drawn.
    void drawaccnote(const midiftype &n, int list, bool bychannel);

    // ---- window
    void open();  // the one opening routine of the main window and Player 1
    void StringGridupdate();
    void FormClose(TObject *Sender);
    void RadioGroup1Click(TObject *Sender);
    void addchnChange(TObject *Sender);
    void hideshowClick(TObject *Sender);
    void Button1MouseDown();
    void Button1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label2MouseUp();
    void StayAtLpMouseUp();
    void FormMouseWheel(bool down, TShiftState Shift);

    // ---- pointer
    void StringGrid1MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGrid1MouseMove(TShiftState Shift, int X, int Y);
    void StringGrid1MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void StringGrid2MouseDown(TMouseButton Button, int X, int Y);
    void StringGrid2MouseMove(TShiftState Shift, int X, int Y);
    void movemute();
    void movecut();
    void movevol();
    void moveadd();
    void moveshape();

    // ---- marks and selection
    void hmClick(TObject *Sender);
    void hmMouseUp(TMouseButton Button);
    void hm2Click(TObject *Sender);
    void hm2MouseUp(TMouseButton Button);
    void ClearX1Click(TObject *Sender);
    void s1Click(TObject *Sender);
    void invrtClick();
    void muteselClick(TObject *Sender);
    void muteselMouseUp(TMouseButton Button);
    void loopselectClick(TObject *Sender);
    void loopselectMouseUp(TMouseButton Button);

    // ---- modes
    void AddClick(TObject *Sender);
    void CutClick(TObject *Sender);
    void CutMouseUp(TMouseButton Button);
    void shapeClick(TObject *Sender);
    void shapeMouseUp(TMouseButton Button);
    void keepClick(TObject *Sender);
    void volClick(TObject *Sender);
    void dupClick(TObject *Sender);
    void harmvClick(TObject *Sender);
    void harmvMouseUp(TMouseButton Button);
    void accgrooveClick(TObject *Sender);
    void addpopupClick(TMenuItem *item);
    // Channel choice of "Add" and "Cut".
    void choosechannels();

    // ---- chop menus and layers
    void countskipClick(bool count);
    void Mute1Click(TObject *Sender);
    void RemoveClick(TObject *Sender);
    void StayAt1Click(TObject *Sender);
    void SubLoopClick(TObject *Sender);
    void O1Click(TObject *Sender);
    void Off1Click(TObject *Sender);
    void endchop();  // what the Main's chop left sounding ends
    void AccChopClick(TObject *Sender);
    void acccountskipClick(bool count);
    void Mute2Click(TObject *Sender);
    void Remove2Click(TObject *Sender);
    void O2Click(TObject *Sender);
    void CloseAccchopClick(TObject *Sender);
    void FormMouseUp(TMouseButton Button);
    void DeleteCHClick(TObject *Sender);
    void arrangeClick(TObject *Sender);

    // ---- undo
    void Cop2chan();
    void undoButClick();
    void undoButMouseUp(TMouseButton Button);
    void undoB(bool chansonly);

    // The list RadioGroup1 names.
    midifpointer chosenlist() const;
    // What an edit sees: the chosen list, the player's loop and section, the Grid's channels.
    grid::Where where() const;
    // Player 1's "Stay At/Slice": pointer edits on the section in view (or every section),
    // unless the Grid edits at a single time.
    void chooseslice(bool section);
    bool TmRad = false;  // "Single"
    // Row cut's and the release edits' body clear while the window shows.
    bool editable() const;

private:
    void buildControls();
    void buildMenus();
    void offall();
    void choptriple(bool acc, int step);
    void graylabels();
    void counteron();
    void accplayon();
    void setlastltmp();
    void rebuildmarks();
    void setoptions(bool rangeselect);
};
extern FormSlot<Tpianoroll> pianoroll;
