#pragma once
// Player 1's Acc and Acc2 loops: their step state, their stores and the controls of the
// "Acc  Store / Play" and "Acc2" groups. Tmidiplayer inherits it, so the names below are the
// player's own fields.
#include "controls/Controls.h"
#include "midi/PartNotes.h"
#include "player/HeldNotes.h"
#include "shared/Shared.h"

#include <bitset>

struct PlayerAccFields {
    // ---- the Acc step
    int32_t taddcnt2 = 0;                       // Acc steps taken, for the hold-still rule
    int32_t accloopfromvar = 0, acclooptovar = 0;  // the Acc section window
    int16_t ww1tmp = 0;                         // the jazz rest walker's restart value
    bool gotz = false, nomute2 = true, allgoo2 = false, ply3 = true;
    bool accexgo = false;  // the Acc trigger may reset the output
    int16_t mun = 0;                            // the last selected note-on of the walk
    noteset accnegoff;                          // Acc notes let through while "accneg" is on
    HeldNotes accheld, acc2held;                // Acc and Acc2 notes their slice jumps end
    PartNotes accnotes, acc2notes;             // the Acc's and the Acc2's notes on the wire
    int32_t acc2fltr = 0;                       // Acc2 pass counter
    // The counters' values at the last Acc and Acc2 step: a note length ends its slice queue
    // as a counter comes to a multiple of it.
    int32_t accslicecount = 0, acc2slicecount = 0;
    // The Acc's steps since its slice began: slicing holds acc1fltr, so a note length counts these.
    int32_t accslicesteps = 0;
    // Switched on while the Main loop plays: the Acc's and the Acc2's next step joins Main's.
    bool accjoin = false, acc2join = false;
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
    // ---- on-point Acc, Chan Pulse and Acc Pulse
    int16_t lastaccnum = 0, qlasttrigaccnum2 = 0;   // the Acc trigger note sent last
    int16_t chanpulsenum = 0;                       // the note Chan Pulse sent last
    uint16_t lstsustime = 0;                        // time of the last Acc note under Chan Only
    bool lstsusbool = false, letdoo = false;
    bool playdaccboolgo = false;                    // the delayed "On-Point Acc=/#" series counts
    bool accexr2 = false;                           // the Acc filter takes ply4 (reversed)
    bool srpt3 = false;                             // "Offset2" of the Acc: phases alternate
    int16_t repup = 0, repdn = 0;                   // Acc firing window around its counter
    int32_t repmtimercntrep = 1, replastsftimrep = 0;  // Chan Pulse counter, its last note
    Array1<uint8_t, 16> qrepeatoffset{}, qtimesftV2{};  // Acc Pulse phase and accent per channel
    int16_t qtimesftV = 0;
    noteset repeatvnum2;                            // notes pulsed in this Acc step or call
    int32_t lastacctime = -1;                       // Acc step time of the last pulse note
    Array1<int32_t, 16> lasttmacc{};                // per channel, the step of its last pulse
    int32_t tcnttmplst = -1;                        // Acc step time of the last keyboard fire
    int16_t sects = 1;                              // pulse section counter 1..samSpin
    uint32_t resettickdone = 0;                     // the tick whose all-notes-off went out
    // ---- section pitch sets and the Lp trigger
    bool shifttriginsect = false, shiftaccinsect = false;
    int32_t secrepv = 0, secrepv2 = 0, lasttimerlp2 = -1;
    bool secdanceall = false, secdanceall2 = false;
    int16_t lastlpnum2 = 0;
    bool alparpsinvrs = false;  // the Acc dance plays every section but asect
    // ---- the pulse controls
    Array1<uint8_t, 16> repeatvartmp{}, qrepeatvartmp{};  // saved periods per channel
    uint8_t repeatupto = 0, qrepeatupto = 0;               // tops of the period ladders
    ArrayR<uint8_t, 0, 50> qrepeatuptoar{};                // the Acc Pulse period ladder
    std::bitset<256> nlyset, nlyset2;                      // note-on times 0..250 of the lists
    int16_t srpt3num = 1;
    uint8_t qfastcnt = 0;
    // ---- Acc note hand-offs
    bool accarphold = false;
    bool arpnorange = false;  // the arpeggiator step leaves glbnum alone
    uint8_t ArpFormchn1 = 0, ArpF3chn1 = 0, ArpF2chn1 = 0, ArpFormchn2 = 0, ArpF3chn2 = 0, ArpF2chn2 = 0;
};


