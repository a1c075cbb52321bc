#pragma once
// Player 1's replace group ("Replace Channel Harmony "): the "Transpose" selector, "Replace"
// and its option boxes, the mode step and the chromatic spread; and fitting the loop into a
// chord, which the chord-showing windows call. The list work is in Transforms; this gathers the
// controls' state and holds Player 1's clock around it.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <array>

class Tmidiplayer;

class TReplaceGroup {
public:
    explicit TReplaceGroup(Tmidiplayer *player);
    Tmidiplayer *p;

    TLabel *Label22 = nullptr;          // "Transpose" / "List"
    TSpinEdit *TransSpin = nullptr;     // list row or transposition
    TSpinEdit *modeSpin = nullptr;      // mode step and walk order 0..11
    TButton *excute = nullptr;          // "Replace"
    TButton *distribute = nullptr;      // "Chromatic Up"
    TButton *Distribut2 = nullptr;      // "Down"
    TCheckBox *arrange = nullptr;       // "Distribute/Mode"
    TCheckBox *downrepl = nullptr;      // "Lp Up/Down"
    TCheckBox *KeepVc = nullptr;        // "Auto Undo"
    TCheckBox *Usechans = nullptr;      // "Select All"
    TCheckBox *IncludeAcc = nullptr;    // "Include Acc" (hidden)
    TLabel *neglab2 = nullptr;          // "N.Harmony    Invert"
    TComboBox *neglist2 = nullptr;      // key of both flips, "C" .. "B"
    TButton *negharm = nullptr;         // "Flip 1"
    TButton *invert = nullptr;          // "Flip 2"

    int16_t transchange = 0, modeSp = 0, lastlist = 0;
    bool excutecliked = false, listchanged = false, transpused = false, modeSpined = false,
         Distrib45 = false, modeused = false, midinrep = false;
    chanset32 chansetbu = 0;
    int idd = 0;                        // key index of neglist2
    bool invertused = false;
    pcset globrepset = 0;               // chord of the last replace, or the lit keys' classes
    std::array<pcset, 17> lpsets{};     // per section: its classes before the last mode step
    noteset origtmp, origtmp2;          // the keyboard view's chord-difference sets

    void arange(pcset val);
    void modego2();
    void modego(TObject *Sender);
    void modeSpinChange(TObject *Sender);
    void distributeClick(TObject *Sender);
    void Distribut2Click(TObject *Sender);
    void distributeMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Distribut2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void dnnClick(TObject *Sender);
    void TransSpinChange(TObject *Sender);
    void excuteClick(TObject *Sender);
    void excuteMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void excuteMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void replace(TObject *Sender);
    void arrangeClick(TObject *Sender);
    void KeepVcClick(TObject *Sender);
    void UsechansClick(TObject *Sender);
    void negharmClick(TObject *Sender);
    void negharmMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void neglist2Change(TObject *Sender);
    void InvertClick(TObject *Sender);
    void invertMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Sends the note-off of a stored note that a transform re-pitches.
    static void transformoff(int note, int chan);

private:
    void spread(bool up);
    void stepmode(bool withreplace);
    void negflip(bool partial);
    void mirror(bool keep);
};
// Player 1's replace group; made with the player window.
extern TReplaceGroup *replacegroup;
