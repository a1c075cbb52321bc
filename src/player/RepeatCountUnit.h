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
    void rcslice(int32_t &played, int32_t loop, bool run);
    void mainrcplay(bool run);
    void mainrcnote(midifpointer n, int32_t lo, int32_t hi, bool run);
    void rcafterstep(bool run);
    void rcbetweensteps();
    void rcaccpunch(bool accsfvtest);
    void rcaccpulse(bool withcombn);
    void rctrigpulse(bool withcombn);
    int rcchannel(int chan) const;
    void followstep();
    bool rcaccfilter() const;
    void accmainrcstep();
    void dubrcstep();
    void acc2rcstep();
    static int labno(midifpointer n);
    void rcaccnote(midifpointer n, int lab, const std::bitset<40> &interrupt, bool acc);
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
    void PauseRepeatAccAcc1();
    void PauseRepeatAccAcc2();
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
};

// Player 1's Repeat Count (made with the window).
RcUnit &rcunit(Tmidiplayer &p);
