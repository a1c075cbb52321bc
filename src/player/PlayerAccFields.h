#pragma once
// Player 1's Acc and Acc2 loops: their step state, their stores and the controls of the
// "Acc  Store / Play" and "Acc2" groups. Tmidiplayer inherits it, so the names below are the
// player's own fields.
#include "controls/Controls.h"
#include "shared/Shared.h"

struct PlayerAccFields {
    // ---- the Acc step
    int32_t taddcnt2 = 0;                       // Acc steps taken, for the hold-still rule
    int32_t accloopfromvar = 0, acclooptovar = 0;  // the Acc section window
    int16_t ww1tmp = 0;                         // the jazz rest walker's restart value
    bool gotz = false, nomute2 = true, allgoo2 = false, ply3 = true;
    bool accexgo = false;  // the Acc trigger may reset the output
    int16_t mun = 0;                            // the last selected note-on of the walk
    noteset accnegoff;                          // Acc notes let through while "accneg" is on
    int32_t acc2fltr = 0;                       // Acc2 pass counter
    // Offsets of the Grid's Acc chop row markers; the second and third in use.
    int16_t stacc = 0, st2acc = 0, st3acc = 0;
    bool st2goacc = false, st3goacc = false;
    // ---- the Acc2 step
    midifpointer ntrlc = nullptr;
    int32_t mtimercntntrl = 0, lastsftimacc2 = 0;
    int32_t acc2loopfromvar = 0, acc2looptovar = 0;
    bool gotzacc2 = false, storesavedntrl = false;
    int16_t ntrloffset = 0;
    // ---- controls
    TButton *playsust = nullptr;    // "Off"/"On": the Acc loop plays
    TButton *samechans = nullptr;   // "Store Chans"
    TButton *contplay = nullptr;    // "Diff. Chans"
    TButton *AddChnn = nullptr;     // "Add"
    TPopupMenu *Addpopup = nullptr;
    TMenuItem *AddChan1 = nullptr;      // "Add/Blend-in Chan"
    TMenuItem *ReplaceChan1 = nullptr;  // "Add/Replace Chan"
    TLabel *sustainonoff = nullptr, *pushbutonoff = nullptr, *tmoffsetlb = nullptr;  // hidden mirrors
    TSpinEdit *taddspin2 = nullptr;     // Acc dice count
    TButton *ntrlstore = nullptr;   // "S"
    TButton *ntrlplay = nullptr;    // "Off"/"On": the Acc2 loop plays
    TUpDown *ntrlUpDn = nullptr;    // Acc2 time offset
    TLabel *ntrlOffsetlb = nullptr;
    TUpDown *acc2sf = nullptr;      // Acc2 speed
};
