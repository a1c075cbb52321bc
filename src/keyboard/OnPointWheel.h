#pragma once
// One wheel notch over the keyboard view: a single on-point edit chosen by the checked boxes,
// mostly a rotation of the counted notes against the wheel capture, at most once per clock
// tick and with the clock held. Pure over the list, the record and the options below.
#include "keyboard/KbTrig.h"
#include "keyboard/OnPointTime.h"

#include <bitset>
#include <vector>

namespace onpoint {

// One position of the time capture: the note-on's channel and time.
struct midicint {
    uint8_t chn = 0;
    int16_t tm = 0;
};

// What a notch does besides the list.
struct WheelSink : Sink {
    virtual void zoom(int /*percent*/) {}
    virtual void holdclock() {}
    virtual void resumeclock() {}
    // The repeat-count commands: 1 Main repeat count, 2 "Add Acc R.C.", 3 Acc with Acc2,
    // 4 Acc2 repeat count; then, for the Main list on the way down, the repeat division.
    virtual void repeatcommand(int /*which*/) {}
    virtual void repdo() {}
};

// Which edit a notch runs (the first that matches), for the tests and the handler.
enum class WheelEdit { none, repeat, velocity, selection, noteoff, snap, midiin, time, mutetime,
                       merge, pitch, channel, pattern };

struct WheelIn {
    bool up = true, shift = false, spinused = false;
    // edit range
    int atloop = 0, numinloop = 0, lastl = 1;
    bool stayslice = false, accsel = false, patloop = false;
    int32_t mainloop = 0;
    // pulse phase
    bool srpt2 = false, srpt3 = false;
    // the clock counter
    int32_t arpseqtim = 0;
    // chord tones: the Grid's orig, and the kept set (with "Kp")
    const noteset *orig = nullptr, *origtmp = nullptr;
    // pointer notes
    bool mbelow = true;
    int moct = 0;
    // boxes
    bool velo = false, select = false, solosel = false, notelen = false, mvtm = false,
         merge = false, tmneg = false, snapto = false, acctm = false, midiinq = false,
         mvvc = false, mute = false, mvchn = false, contain = false;
    bool trig = false, acctrig = false, lp = false, accpulse = false;
    bool holdonptchan = false, holdacc = false, holdonptlp = false;
    int kbchan = 1;
    int selective = 0;        // first checked Selective item of the "Mv Tm" popup, 0 none
    // repeat counts
    Source source = Source::Main;
    bool repeatbool = false, repeatbooldub = false, repeatboolacc2 = false,
         repeatbooldub2 = false, kpandacc2 = false;
    int rcnumb = 1;
    // lists: the plain choice of the source radios, and with the Assembly override
    midifpointer plain = nullptr, assembly = nullptr, main = nullptr;
    chanset32 plainchans = 0, assemblychans = 0;
    int chanplay = 0, playchanspin = 0;
    bool distrchans = false;
    chanset32 mixbset = 0;
    chansets *sustar = nullptr, *sustaroff = nullptr;
    const std::bitset<256> *tmonlyset = nullptr;
    const std::vector<midicint> *cintime = nullptr;
};

// The fields a notch writes outside the list and the record.
struct WheelVars {
    int32_t lastarpseqtim = 0;
    int16_t trg = 0;
    bool usevol = false, usevolacc = false, usevollp = false;
    int16_t volvartrig = 80, volvar = 80, volvarlp = 80;
    bool uselength = false, uselengthacc = false;
    kbtrig::pattern *onpt = nullptr, *onptacc = nullptr, *onptloop = nullptr;
    Array1<uint8_t, 16> *chnopt = nullptr;
    bool shiftrepeat = false;
    bool selfilter = false;
};

// One notch. Returns the edit that ran (none when the notch edited nothing).
WheelEdit wheel(OnPointState &s, WheelVars &v, const WheelIn &in, WheelSink &out);

// The wheel's Selective filter of a node (note-on flag, channel, time, pitch).
bool selectv(const WheelIn &in, bool on, int chan, uint16_t time, int pitch);

}  // namespace onpoint
