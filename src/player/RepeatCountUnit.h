#pragma once
// The Repeat Count of Player 1: its walkers bound to the player's fields, the block of the clock
// tick that runs them, the tick stages around the pulses and sections, and the controls that set
// the patterns up. One unit per player window, holding the Repeat Count's own fields.
#include "player/PlayerUnit.h"
#include "player/RepeatCount.h"

class RcUnit : public RepeatCountFields {
public:
    explicit RcUnit(Tmidiplayer &player) : p(player) {}
    RcUnit(const RcUnit &) = delete;
    RcUnit &operator=(const RcUnit &) = delete;
    Tmidiplayer &p;
    // The fields back to their start values (the window's start state).
    void reset() { static_cast<RepeatCountFields &>(*this) = RepeatCountFields{}; }
    // The tick stages the player hands over.
    void repeatcountstage();
    void midiinrepeatstage();
    void pulsestages();
    void fretslowstage();
    void accsectionstage();
    void sectiondisplaystage();
    // ---- the Repeat Count block of the tick (the walkers, their steps and releases)
    enum class RcList { Main, AccMain, Dub, Acc2, Follow };
    RcWalker rcwalker(RcList which);
    bool rcswing(int16_t &w, bool &up, int v);
    void mainrcstep(bool run);
    void rcslice(RcList which, int32_t &played, int32_t loop);
    void mainrcplay(bool run);
    void mainrcnote(midifpointer n, int32_t lo, int32_t hi, bool run);
    void rcafterstep(bool run);
    void rcbetweensteps();
    // The keyboard shows the Main list's lit keys ("Keybd" on, "Lp" off, "Main" source).
    bool rckeysshown() const;
    // Redraws the keyboard when a key is lit, then clears the lit and highlighted flags.
    void rckeyredraw();
    // The pitch name of a played note into its empty cell while the Grid shows list (radio item).
    void rcgridname(midifpointer n, int list, int64_t col);
    void rcaccpunch(bool accsfvtest);
    // The fields of one on-point pulse (Acc or Trig) that a step arms and the ticks between
    // steps repeat.
    struct RcPulse {
        bool &go, &godel, &pd, &boolgo;
        int16_t &var, &vardel;
        bool dbool, del, deleco;
        int spin;
    };
    RcPulse rcpulse(bool acc);
    void rcarm(bool acc);
    void rcrepeat(bool acc);
    int rcchannel(int chan) const;
    void followstep();
    bool rcaccfilter() const;
    void accmainrcstep();
    void dubrcstep();
    void acc2rcstep();
    static int labno(midifpointer n);
    void rcacclabel(midifpointer n, bool acc2);
    bool rclightlabel(int lab);
    // The count labels lit during one step's notes, restyled once when the step's notes end.
    struct LitLabels {
        int depth = 0, first = 0, lit = 0;
        std::bitset<33> seen;
    };
    LitLabels litlabels;
    void labelsbegin();
    void labelsend();
    void rcaccdelay(midifpointer n, bool acc2);
    bool rcacckeysshown(bool acc2) const;
    void rcaccnote(midifpointer n, RcList which);
    void rcaccplay(midifpointer head, bool newpass, int32_t centre, int16_t dn, int16_t up, chanset32 mix, RcList which);
    // The Grid shows the Acc list.
    bool accgridshows() const;
    bool rcaccexpandapplies(midifpointer n) const;
    void rcaccexpand(midifpointer n);
    void cyclehandover();
    void rctagtime(int32_t v);
    void rctickduties();
    void rconpointreleases();
    template <int N>
    void rcflush(offqueue<N> &q, uint8_t &chn, int16_t &num, int last = 60);
    // Stages of the tick around the pulses and the section display.
    void pulsecall(bool acc, bool pair);
    void pulseblock(bool acc);
    void accmicountdown();
    void showsection(bool rc);
    // ---- the Repeat Count's menu, count arrows and labels
    TMenuItem *offrc = nullptr;            // "Off"
    TMenuItem *PauseRepeatAcc = nullptr;   // "Acc Repeat Count"
    TMenuItem *PauseRepeatAcc2 = nullptr;  // "____Add Acc2 R.C."
    TMenuItem *Acc2RC = nullptr;           // "Acc2 Repeat Count"
    TMenuItem *kpandacc2 = nullptr;        // "______Add Acc2 R.C."
    TUpDown *UpDnplaycnt = nullptr;        // the count arrows
    void offrcClick(TObject *Sender);
    void PauseRepeat1Click(TObject *Sender);
    void PauseRepeatAccClick(TObject *Sender);
    void PauseRepeatAcc2Click(TObject *Sender);
    // The patterns a set-up fits: Main, the standalone modes on the Main fields over the Acc list
    // (or the Acc2 list), the added Acc pattern, the added Acc2 pattern over its channels and over
    // all channels ("______Add Acc2 R.C.").
    enum class RcSet { Main, StandAcc, StandAcc2, Acc, Acc2, AddedAcc2 };
    // A running Main Repeat Count gives normal play back; every pattern's flag clears.
    void rcstopall();
    // A standalone start or re-fit on the Main fields (StandAcc or StandAcc2).
    void PauseRepeatAccAcc(RcSet which);
    void kpandaccClick(TObject *Sender);
    void kpandacc2Click(TObject *Sender);
    void UpDnplaycntClick(TObject *Sender, TUDBtnType Button);
    void UpDnplaycntMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void UpDnplaycntMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playcnt2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DeleteCountAtClick(TObject *Sender);
    void Label11MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    bool rctrimspin(int v);
    void rcshiftpoints(bool up);
    void rcacc2fromacc();
    void rclabelclick(TLabel *l, int n, TMouseButton Button);
    void acc2rcwalkplay();
    void rcbuildcontrols();
    void resetoutput();
    // The count actions: place a point at the count, step the count, the row fill after a set-up.
    void rcplace(std::bitset<256> &kps, int16_t &placed, RcRow &row, uint16_t count, uint8_t value);
    void rcfill(RcRow &row, uint8_t value, int single);
    void rcstart(bool refit, std::bitset<256> &times, uint8_t &value);
    // One pattern's set-up fields: its row and value, the note times of its list and channels
    // that choose the value, and the entry a count-only re-fit writes.
    struct RcSetup {
        RcRow &row;
        uint8_t &value;
        std::bitset<256> &times;
        midifpointer list;
        chanset32 chans;
        bool prollonly;
        int single;
    };
    RcSetup rcsetup(RcSet which);
    // The value chosen from the note times (when choose), 0 left out, then the row filled.
    void rcfit(RcSet which, bool refit, bool choose);
    // A fresh pattern's count and walker positions start at the loop's step, at 1 past step 249;
    // the indicator shows the count. True when it started at the step.
    bool rcstartcount(uint16_t &count, std::initializer_list<int32_t *> starts);
    // An added pattern afresh: no points, no delay, every count and the value 3, its clock at 3.
    void rcclear(std::bitset<256> &kps, int16_t &placed, int16_t &cnst, RcRow &row, uint8_t &value, int32_t &clock);
};

// Player 1's Repeat Count (made with the window).
RcUnit &rcunit(Tmidiplayer &p);
