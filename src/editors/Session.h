#pragma once
// The "Assembly" window: Player 1's 64 store slots against the 16 channels in four grids, the
// cell insert and remove, the row-note operations and drag edits on the list chosen by
// Main/Acc1/Acc2, its undo, and the edit boxes. The list edits themselves are in
// editors/AssemblyEdits.h; this class gathers control state and calls them.
//   Session.cpp        window, grids, initbut, octave boxes, list selectors, note display
//   Session_mouse.cpp  press, move and release of the four grids (one handler, a traits table),
//                      the cell click and the Mix updates
//   Session_drag.cpp   the drag steps: per-note edits, row-note operations, snap, add
//   Session_boxes.cpp  the edit boxes
//   Session_undo.cpp   undo and redo copies
#include "controls/Controls.h"
#include "editors/AssemblyEdits.h"
#include "player/ClockHold.h"
#include "shared/Shared.h"

#include <vector>

class TSessionForm : public TForm {
public:
    TSessionForm();
    ~TSessionForm() override;
    void FormCreate();
    void FormClose(TObject *Sender);
    void FormMouseWheel(bool down, TShiftState Shift);

    // ---------------------------------------------------------------- controls
    Array1<TStringGrid *, 4> SG{};  // SG1..SG4
    TLabel *sLabel1 = nullptr, *sLabel2 = nullptr;  // "Channels  --->", "Oct:"
    TCheckBox *low = nullptr, *med = nullptr, *high = nullptr, *high2 = nullptr;  // "L" "M" "H" "H2"
    TRadioButton *main = nullptr, *acc1 = nullptr, *acc2 = nullptr;
    TCheckBox *shownotes = nullptr;
    TButton *midioff = nullptr;  // hidden
    TLabel *chn = nullptr;       // hidden: last header channel clicked
    TLabel *but = nullptr;       // hidden: the playing slot
    TCheckBox *Solo = nullptr;   // hidden "Solo Chan"
    TButton *stop1 = nullptr;    // hidden "Stop"
    TCheckBox *shade = nullptr;  // hidden "Shade"
    TButton *undo = nullptr;
    TCheckBox *mvvc = nullptr, *mvvel = nullptr, *mvtm = nullptr, *mvkb = nullptr, *strch = nullptr,
              *add = nullptr, *rec = nullptr, *one = nullptr, *two = nullptr;

    // ---------------------------------------------------------------- state
    int ACol = 0, ARow = 0, downcol = 0, downrow = 0, lastrow = 0, lastcol = 0;
    int16_t gridnum = 1;
    int8_t sxty = 60;
    assembly::Revrow revrow = assembly::startrevrow();
    bool dashes = false, dashes2 = false, dashes3 = false, dashes4 = false;
    chanset32 soloset = 0;
    bool mdown = false, rightfnd = false, chanfnd = false;
    int8_t cstore = 0, rstore = 0;
    bool usebuttag = false;
    int16_t buttag = 0;
    bool mplayboolvar = false;
    bool midijon = false, usemidiin = false, Distrib45 = false;
    int16_t chnotesel = 0;
    chanset32 mixchnstmp = 0, chanset3tmp = 0;
    assembly::SnapSets snaps;  // sestmonlyset .. sestm5onlyset3
    chanset32 sustset = 0;
    // The undo copy with the list it came from and the loop length; the redo copy.
    midifpointer mfcop2st = nullptr, mfcopst = nullptr, undosource = nullptr;
    uint16_t aloopnumbu = 0;

    // ---------------------------------------------------------------- window (Session.cpp)
    // Refreshes the grids: every cell but "X" cleared, "ON" in the channels of the playing slot.
    void initbut();
    // Writes "ON"/"OFF" into the cell of channel c in the playing slot's row.
    void setplayingcell(int c, const char *text);
    bool mainchecked() const;  // the list radio "Main"
    void uncheckrec();         // "Rec" unchecked
    // "@" marks of a Main note the clock plays (Show Notes).
    void markmain(const midiftype &n, bool clip);
    // "@" marks of an Acc or Acc2 note the clock plays (acc2: the "Acc2" radio).
    void markacc(const midiftype &n, bool acc2);
    // Player 1's loop player clears midimoveud of what it plays while this window records
    // into the list (0 Main, 1 Acc1, 2 Acc2).
    bool recordsinto(int list) const;
    // The snap sets take the keyboard view's MIDI-in note times.
    void takemidiintimes(const std::bitset<256> &times, const std::bitset<256> &times5);
    void lowClick(TObject *Sender);
    void medClick(TObject *Sender);
    void highClick(TObject *Sender);
    void high2Click(TObject *Sender);
    void mainClick(TObject *Sender);
    void acc1Click(TObject *Sender);
    void acc2Click(TObject *Sender);
    void mainMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acc1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acc2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void midioffClick(TObject *Sender);

    // The list the radios choose (Main mainst, Acc1 Player 1's mfsustst, Acc2 ntrlst).
    midifpointer selectedlist() const;
    // Grid membership of the grid touched last.
    assembly::Member member() const;
    int rownote(int row) const;  // revrow + sxty + the keyboard's moct
    int snappedrow(int row) const;  // rownote moved to the nearest shown note

    // ---------------------------------------------------------------- cells (Session_mouse.cpp)
    void SGMouseDown(int g, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SGMouseMove(int g, TShiftState Shift, int X, int Y);
    void SGMouseUp(int g, TMouseButton Button, TShiftState Shift, int X, int Y);
    void cellclick(int g, int c, int r);
    void insertslot(int g, int c, int t);
    void mf12remove(int c, int t);
    void playrow(int g, int r);
    void mixupdate(char kind, int c);  // Mix updates 'A', 'B', 'C'
    void moveshaperelAll();
    void chndrag(int updn);
    void distribute();
    void notesft(int dnup);
    void deletechann();
    void undeletechann();
    void chnplussoff();
    void unchnplussoff();
    void chnselect();
    void DTmClick(bool down);
    void movetmrightdrag(int s);
    void Tmonly(bool up);
    void StretchCom(bool compress);
    void addchann(assembly::AddKind kind);

    // ---------------------------------------------------------------- boxes (Session_boxes.cpp)
    void mvvcClick(TObject *Sender);
    void mvvcMouseUp(TMouseButton Button);
    void mvvelClick(TObject *Sender);
    void mvvelMouseUp(TMouseButton Button);
    void mvtmClick(TObject *Sender);
    void mvtmMouseUp(TMouseButton Button);
    void mvkbClick(TObject *Sender);
    void mvkbMouseUp(TMouseButton Button);
    void strchClick(TObject *Sender);
    void strchMouseUp(TMouseButton Button);
    void addClick(TObject *Sender);
    void addMouseUp(TMouseButton Button);
    void recClick(TObject *Sender);
    void recMouseUp(TMouseButton Button);
    void oneClick(TObject *Sender);
    void twoClick(TObject *Sender);
    void shownotesClick(TObject *Sender);
    // A slot starts (or Clip Mode starts): with "Show Notes" checked the note display follows
    // the slot's first two banks.
    void followslot(int tag);
    void midpointmarks(const std::function<bool(const midiftype &)> &take);

    // ---------------------------------------------------------------- undo (Session_undo.cpp)
    void Cop2chan();
    void copymf();
    void Undo1Click();
    void Undo1forchans();
    edits::Pass chanpass() const;
    void undoClick(TObject *Sender);
    void undoMouseUp(TMouseButton Button);
    bool prundo() const;  // the Grid window's prundo
    // Holds Player 1's clock off the lists for the length of an edit.
    static ClockHold holdclock();

    // The keyboard view's edit boxes and commands a "KB" drag uses.
    bool kbselect() const;
    bool kbmute() const;
    bool kbmvchn() const;
    void kbarrange();
    void kbwheel(bool down, TShiftState Shift);

private:
    void buildControls();
    void buildGrid(int g);
    void checkoctave(TCheckBox *self, int sxtyv, int radio);
    void exclusive(std::initializer_list<TCheckBox *> boxes);
    void captiontoggle(TCheckBox *b, const char *first, const char *second);
    void allnotesoff();
    void locate(int g, int X, int Y);
    void solotoggle(int g, int c);
    chanset32 &mixset();  // the Mix set of the selected list
    void restoreplaying(bool wasplaying);
};
extern FormSlot<TSessionForm> SessionForm;
