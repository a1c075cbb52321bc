#pragma once
// The control states one call of the Main loop step reads, taken once at its start.
struct MainReads {
    bool snapOn, chanPulse, accPulse, kbTrigOnly, stayAt, chop, chopRuns, mutechan2, silence,
        subLoop, mutesel, setmain, invrtsolo, playtmonly, chanOnly, playvconly, fretTrig,
        popused, trigArps, accnegharm;
    int taddspin, playchanspin;
    // Sections and triggers
    bool selectFiltered, triggerAcc, lparps, overlap, kbTrig, kbAcc, kbLp, trigtrig, xtrigacc,
        sectionacc, lpnew, expand, keybd, fretbd, keybd3;
    // Read per node otherwise: the Mix window showing, the Grid's "Mute" and "Skip Marked".
    bool mixShown, markMute, markSkip;
};

// The Main step visits every node of the list, none passed over: the reference the passing-over
// of idle nodes is checked against (tests set it; the player never does).
inline bool mainwalkfull = false;
