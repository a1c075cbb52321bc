#pragma once
// The Mix window: the channel rows of the Main, Acc and Acc2 lists and of MIDI input, their
// colour-driven channel sets for both players, distribution mode, the range marks, the
// channel moves and transforms, resets, mutes, pause and delete, keys, wheel and stretch.
// The state lives in `m` (editors/MixModel.h); the labels are painted from it.
#include "controls/Controls.h"
#include "editors/MixModel.h"
#include "shared/Shared.h"

#include <array>

class Tvoiceinfo : public TForm {
public:
    Tvoiceinfo();
    void FormCreate();
    void FormClose(TObject *Sender);
    // Player 1's "Mix..." button: brings the window up, or shows it with its rows coloured from
    // the lists and Player 1's "Mute " / "Ch/Range Only" boxes.
    void openfromplayer();

    mix::Model m;
    // The window's sets under their own names: the players read them.
    chanset32 &mixchns = m.mixchns, &mixchns2 = m.mixchns2, &mixchns3 = m.mixchns3;
    bool &Vmute = m.Vmute, &Vmute2 = m.Vmute2;
    bool &selected = m.selected, &selected2 = m.selected2, &selected3 = m.selected3;
    bool f1 = false, f2 = false, f3 = false, chndrag = false, syncop = false, selectedkb = false,
         vcrt = true, dleetsust = true, frst = false;
    TColor fc = clGray;
    int oldwidth = 461, oldheight = 203;
    int8_t hlmvar = 0;
    int16_t v = 0, vlow = 150, vmid = 70, thrd = 6;

    // Rows, by channel.
    Array1<TLabel *, 16> main{}, acc{}, acc2{}, mi{};
    TLabel *Label1 = nullptr, *Label2 = nullptr, *acc2lab = nullptr, *sLabel5 = nullptr;
    TLabel *voicelab = nullptr, *Label3 = nullptr, *dellab = nullptr;
    // Which Grid chop layer the wheel moves, per triple (Main, Acc, Acc included, Acc2 included).
    bool st2bool = false, st3bool = false, st2boolacc = false, st3boolacc = false, a1st2bool = false,
         a1st3bool = false, a2st2bool = false, a2st3bool = false, a1st2boolacc = false,
         a1st3boolacc = false, a2st2boolacc = false, a2st3boolacc = false;
    TCheckBox *mutev = nullptr;      // "Mute Blue Channels"
    TCheckBox *selchans = nullptr;   // "Select Yellow Channels"
    TCheckBox *selchans2 = nullptr;  // "KB Trig Blue Channels"
    TCheckBox *kbacc = nullptr;      // "KB Acc Blue Channels"
    TCheckBox *setdistrib = nullptr; // "Set Dsitrib Chan"
    TCheckBox *usekb = nullptr;      // "Harmonize Wheel with KB."
    TCheckBox *rec = nullptr;        // "Rec"
    TRadioButton *none = nullptr, *high = nullptr, *low = nullptr, *mid = nullptr;
    TLabel *filterlab = nullptr;     // "Range1".."Range3"
    TGroupBox *sGroupBox1 = nullptr; // "Right-click chan"
    TLabel *sLabel1 = nullptr, *sLabel3 = nullptr, *sLabel4 = nullptr;  // "Vc"/"Vel", "Tm", "Strch"
    TUpDown *VcUpDn = nullptr, *TmUpDn = nullptr, *sUpDown1 = nullptr;
    TButton *voiceinfook = nullptr, *reset2 = nullptr, *reset3 = nullptr;
    TButton *midioff = nullptr, *undov1 = nullptr;
    TButton *maindelete = nullptr, *sButton1 = nullptr, *sButton3 = nullptr;

    // Paints every row label from the model (colours and font styles).
    void paint();
    // The players mark a channel of a row sounding (underline) or silent; the window paints
    // after the tick. Row 0 Main, 1 Acc, 2 Acc2.
    void markactive(int row, int chan, bool on);
    // A channel that got a recorded note turns yellow in its row.
    void markrecorded(int row, int chan);
    // Paints once the running tick or handler has ended.
    void paintlater();
    bool paintqueued = false;

    // The Main and Acc rows take the channels the lists played (the Assembly's right release):
    // what the rows switched stays switched; a Main channel that played and showed unused is on.
    void takeplayed(chanset32 mainplayed, chanset32 accplayed);
    // A loop started while the window is hidden: the channels `on` are the Main row's set, and
    // the row shows them on and the others unused, as a reset would once the window opens.
    void takeloop(chanset32 on);
    // The Assembly moved Main notes from one channel to another: the row shows the new channel
    // on (unless the user turned it off) and the old one unused once no note is left on it.
    void channelmoved(int from, int to);

    // Channel switches of the rows (also called by the Assembly window).
    void selchnsyellow(int ch);
    void selchnsblue(int ch);
    void selchnsyellow2(int ch);
    void selchnsblue2(int ch);
    void highlowmid(int hlm);

    // Row labels
    void mainClick(int c);
    void accClick(int c);
    void acc2Click(int c);
    void miClick(int c);
    void labelMouseDown(mix::RowId r, int c, TMouseButton Button, int top);
    void labelMouseMove(mix::RowId r, int c, int top);
    void labelMouseUp(mix::RowId r);
    void FormMouseDown(TMouseButton Button);
    void FormMouseUp(TMouseButton Button);

    // Moves and transforms
    void mvchan(int source, int target);
    void mvchan2(int source, int target);
    void mvchan3(int source, int target);
    void TmUpDnChangingEx(bool up);
    void VcUpDnChangingEx(bool up);
    void sLabel1MouseUp(TMouseButton Button);
    void recClick(TObject *Sender);
    void recMouseUp(TMouseButton Button);
    void undov1Click(TObject *Sender);
    void undov1MouseDown(TMouseButton Button);
    void undov1MouseUp(TMouseButton Button);
    // The Grid wrote its undo copy back over the whole list (the Mix's Undo, the Grid's own, a
    // keyboard undo): a channel move that copy was taken for goes back on the labels and sets.
    void copyrestored();
    // Ends the notes the row's stored loop sounds on channel ch; swept: the output sweep
    // follows and ends notes 20..120 of channels other than 10, whose marks stay with keepswept
    // (for a release that runs before the sweep).
    void releasesounding(mix::RowId row, int ch, bool swept, bool keepswept = false);
    // What the Main, Acc and Acc2 loops sound that the output sweep will not end (channel 10,
    // notes outside 20..120) ends now; the other marks stay.
    void releaseunswept();

    // Reset, mute, pause, delete
    void voiceinfookClick(TObject *Sender);
    void voiceinfookMouseUp(TMouseButton Button);
    void reset2Click(TObject *Sender);
    void reset2MouseUp(TMouseButton Button);
    void accmuted();  // ends the Acc's notes on the channels its row mutes
    void reset3Click(TObject *Sender);
    void reset3MouseUp(TMouseButton Button);
    void resetMouseDown(int row, TMouseButton Button);
    // After Player 1 stores into the Acc (row 1) or Acc2 (row 2) list: the row is rebuilt, its
    // yellow labels turn blue and its set is emptied, so nothing of the new list sounds yet.
    void storedblue(int row);
    // The keyboard's distribution switched off: every Main and Acc label back to bold.
    void boldrows();
    void deleteClick(int row);
    void deleteMouseUp(int row, TMouseButton Button);

    // Boxes and radios
    void mutevClick(TObject *Sender);
    void selchansMouseUp();
    void selchans2MouseUp();
    void kbaccMouseUp();
    void setdistribMouseUp();
    void noneClick(TObject *Sender);
    void lowClick(TObject *Sender);
    void midClick(TObject *Sender);
    void midMouseUp(TMouseButton Button);
    void highClick(TObject *Sender);
    void filterlabMouseUp();
    void midioffClick(TObject *Sender);
    void rowtitleMouseUp(int row);

    // Keys, wheel, stretch
    void FormKeyPress(char Key);
    void FormKeyUp(uint16_t Key);
    void FormMouseWheel(bool down, TShiftState Shift);
    void StretchCom(bool Comp);

private:
    // The Main row's set is `on`: those channels show on, the others unused.
    void showMainOn(chanset32 on);
    // What a channel move changed of its row's labels and sets, so that the Undo that puts the
    // notes back puts them back too. `taken` names the Grid's undo copy the move took.
    struct MoveLabels {
        bool valid = false;
        mix::RowId row = mix::mainrow;
        int chans[2] = {0, 0};
        mix::Colour colour[2] = {};
        std::array<chanset32, 3> bits{};
        unsigned taken = 0;
    };
    MoveLabels moved;
    std::array<chanset32 *, 3> movesets(mix::RowId r);
    void keepmove(mix::RowId r, int source, int target);
    void takemove(MoveLabels &into);
    void buildControls();
    Array1<TLabel *, 16> &labels(mix::RowId r);
    void colourloop();        // step 5 of selchnsyellow
    void afterchange();       // steps 6, 8 and 9
    // "Set Dsitrib Chan" with the keyboard's "Distrib Chan" checked: clicks edit the
    // distribution lists instead of switching channels.
    bool distributing() const;
    void distinsert(bool accrow, int ch);
    void distremove(bool accrow, int ch);
    void accgroove(int offch = 0);  // offch: the Acc channel turned blue, ended too
    void rangeprelude();
    // Ends the keyboard triggers' notes of `nmset` on channel ch (a take records them with rec).
    void endtrignotes(int ch, bool rec);
    void assemblycell(int c, const char *text);
    std::string rangecaption() const { return filterlab->Caption(); }
};
extern FormSlot<Tvoiceinfo> voiceinfo;
