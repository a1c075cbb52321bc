#pragma once
// Player 1's state of sections, Stay At, slices, the on-point trigger steps of the Main loop,
// its hand-offs, Expand and the section displays. Tmidiplayer inherits it, so the names below
// are the player's own fields.
#include "shared/Shared.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

struct PlayerSectionFields {
    // ---- sections and the chooser
    int16_t lspin = 0;               // the chooser's value, taken on every change
    int16_t lftv = 0;                // section shift while slicing ("stayshift")
    int16_t splrsp = 0;              // added to looptovar for the Stay At end test
    Array1<uint8_t, 16> stayln{};    // length code per section 1..16 (0 whole .. 5 three quarters)
    uint32_t stayset = 0;            // sections 0..31 chosen for slicing
    int16_t labselnum = 0;           // the section a middle click selected (0 none)
    int32_t repslicenum = 0;         // the section the slicer plays
    int16_t repslicecnt = 0;
    bool repslicego = false;
    // ---- Stay At and the slice order
    Array1<uint8_t, 16> stayar{};    // slice order: sections in playing order (0 a silent slice)
    uint8_t lpindex = 0;             // entries of the order
    uint16_t raccfromvar = 0;        // first step of the slice section
    uint16_t numinloopsr = 0, numinloopsrtmp = 0;
    bool stayzero = false, snaptovaronly = false, Mousedn = false, frstslc = false;
    int16_t lastag = 0;
    // Alternation of two slicers or two repeat counts, cycle by cycle (cycleslice, acc2sliceon
    // and the slicers' own cycle sections are the player's, beside the slicer fields).
    bool accsliceon = false;
    int32_t cycleslicecnt = 0;
    // Kb Lp numbers chosen while playing, and humanize.
    int16_t lastsel = 0, labssel = 0;
    std::bitset<40> lastselset;
    int32_t afromvar = 0, atovar = 0;
    int16_t time2cnt = 0, time2max = 0;
    uint16_t secdance2 = 0;
    int16_t asecdance = 0;
    bool secdancemid2 = false, kblpleft2 = false, lparpsinvrs = false, lparpsinvrs2 = false,
         Lp2used = false, lpnewfltr = false, repeatsecdancemid = false;
    int16_t repeatcnt2 = 0;
    // ---- on-point triggers of the Main loop
    int16_t reptrigvardel = 0, repaccvar = 0, repaccvardel = 0;
    bool reptriggo = false, repaccgo = false, reptriggodel = false, repaccgodel = false,
         sltdelayacc = false, sltdelayacceco = false, combnt = false, combn = false,
         playdfill = false, keeplp = false, keeplpright = false;
    // The Lp pattern memory: per step a flag and a note, steps 0..mainloop.
    std::vector<bool> lptimes;
    std::vector<uint8_t> lpvalues;
    uint8_t mainlpchn = 4;
    int32_t lasttimerlp = -1;
    uint32_t lasttrigtick = 0;  // the tick of the Trig's last fire on a played note
    int16_t lastlpnum = 0, lasttrignum = 0;
    int16_t pulsetrignum = 0;           // the note the Trig inside Chan Pulse sent last
    Array1<uint16_t, 16> lasttm{};      // per channel: the step its pulse's Trig last sounded
    Array1<uint8_t, 16> repeatoffset{};  // per channel pulse offset
    int16_t timesftV = 0;
    bool selunfilt = false;          // the Syncop filter selects the other notes
    // The trigger chord follow: the rows the triggered notes hit, and the allowed set it saw.
    pcset fallowset = 0;
    noteset trigacc2bu;
    // ---- hand-offs
    uint32_t accpunchcalls = 0;  // Acc steps asked for while the Acc step has no body of its own
    bool triggacc = false, trigarphold = false, AccTrigArp1 = false, pushplaysust2 = false,
         msustainkeep = false;
    int16_t glbnum = 0, tmoffset2 = 0;
    midifpointer mfsust2c = nullptr;
    // ---- Expand
    Array1<uint8_t, 16> chanxnum{}, accchanxnum{};
    double xxo = 0;                  // the map's previous value
    int16_t midnumtp = 0, midnumtim = 0, lasteq = 0, lownset = 0;
    bool extused = false, lp2bool = false;
    midifpointer mfcop2c = nullptr;
    // ---- displays
    uint16_t numinlooplp = 2;
    Array1<noteset, 32> lporig2{};
    bool keybdovrd = false;          // the key marks show unselected notes too
    bool goshow = false, chanchanged = false, getv = false, firstplaystored = false;
    bool showchns = true;  // the channel labels follow the Main notes
};
