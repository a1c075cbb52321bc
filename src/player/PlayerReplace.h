#pragma once
// Player 1's replace group ("Replace Channel Harmony "): the "Transpose" selector, "Replace"
// and its option boxes, the mode step and the chromatic spread; and fitting the loop into a
// chord, which the chord-showing windows call. The list work is in Transforms; this gathers the
// controls' state and holds Player 1's clock around it.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <array>
#include <string>
#include <vector>

class Tmidiplayer;

// A note picked on the keyboard or fretboard view for the click replace, and the note to put
// in its place; the views fill it before each call of changemmf1c.
struct PickFields {
    int16_t toreplace = 0;
    int32_t totime = 0;            // tick the picked note was heard at
    int16_t replacemidinotez = 0;  // class of replacewith
    int16_t replacewith = 0;
    bool cuthole = false;
};

// A player's "Replace Channel Harmony" state as the chord windows' scale fit reads it: Player 1
// gathers it from its replace group at each call, Player 2 (whose group is hidden) keeps it.
struct ReplaceCtl {
    int modeSpin = 0;           // extra semitones, 0..11
    bool downrepl = false;      // "Lp Up/Down"
    bool arrange = false;       // "Distribute/Mode"
    bool modeused = false;      // a mode step set lpsets
    Array1<pcset, 16> lpsets{}; // per section, the classes the mode step put there
    std::string Label7 = "Transpose";
    bool modeSpined = false;    // a mode step is pending
    bool midinrep = false;      // the "Replace" button asks for the shown chord
    bool mcrepup = true, mcrepupdn = true;  // the direction arrows
};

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
    // The press of a list button changed the list: its mouse-up resets the output only then.
    bool pressmoved = false;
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
    // A press on the chord name: the generator's menus, or the named row in the list in front.
    void Label22MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Sends the note-off of a stored note that a transform re-pitches.
    static void transformoff(int note, int chan);

    // The "Transpose" label for list row value of the window in front; false leaves the label
    // as it was (a value naming no row).
    bool rowlabel(int value, std::string &text) const;
    // The keyboard view's Acc and Trig patterns re-seeded from globrepset after a replace.
    void reseedtriggers();
    // With "Lp" and "Main": the first n section note sets lit on the keyboard view.
    void sectionrefresh(int n);

    // Click replace of a picked note (keyboard and fretboard views).
    PickFields pick;
    int16_t toreplace2 = 0, toreplace3 = 0;
    void changemmf1c();

    // "Expand": its mode lives in the caption.
    bool extused = false;
    void expandClick(TObject *Sender);
    void expandMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void expandMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The Acc list takes the Main list's voicing, note-ons and note-offs in order.
    void inclAcc();

    // The inverted list of the Extensions (1), Variance (2) or second Variance (3) window:
    // the source chords mirrored around the axis of that window's key box.
    static void Invertlist(int which);

private:
    // Each returns the notes it moved.
    int spread(bool up);
    void stepmode(bool withreplace);
    int negflip(bool partial);
    int mirror(bool keep);
};
