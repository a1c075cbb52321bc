// End to end over JACK: with the Acc playing and "Acc Pulse" on for its channel, the keyboard
// view's Acc pattern note is pulsed at the channel's period between the Acc's own notes, and
// every pulse ends the one before it.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/KbTrig.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {
class AccPulseOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        if (mp->msustain)
            mp->playsustClick();
        TPianoGraph &kb = *PianoGraph;
        mp->chanrepeat2->setChecked(false);
        kb.acctrig->setChecked(false);
        kb.trA = kbtrig::TrigFields{};
        mp->qrepeatvar.fill(1);
        voiceinfo->mixchns2 = 0;
        mp->msustinit = false;
        mp->loopnums[17] = 0;
        if (saved) {
            freelist(mp->mfsustst);
            mp->mfsustst = saved;
            saved = nullptr;
        }
    }
    midifpointer saved = nullptr;
};
}  // namespace

TEST_F(AccPulseOnJack, PulsesThePatternNoteAtTheChannelPeriodBetweenTheAccNotes)
{
    TPianoGraph &kb = *PianoGraph;
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-accpulse-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        // An Acc of one note on channel 2 (steps 5..7 of 20); no Main notes.
        if (!saved)
            saved = mp->mfsustst;
        else
            freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        for (bool on : {true, false}) {
            midiftype v;
            v.miditime = on ? 5 : 7;
            v.midinum = 50;
            v.midion = on;
            v.midichan = 2;
            v.vol = 90;
            appendnode(mp->mfsustst, v);
        }
        mp->loopnums[17] = 20;
        mp->msustinit = true;
        mainst = mp->mf12st;
        mainloop = 200;
        voiceinfo->mixchns2 = chanset32{1} << 2;
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        if (!mp->msustain)
            mp->playsustClick();  // the Acc "On"
        mp->accsfv = 1;
        mp->chanrepeat2->setChecked(true);  // "Acc Pulse"
        kb.acctrig->setChecked(true);       // the keyboard view's "Acc"
        // The keyboard's Acc pattern: one slot, 70, a walk that stands still.
        kb.trA = kbtrig::TrigFields{};
        kb.trA.pat.fill(kbtrig::EMPTY);
        kb.trA.pat[1] = 70;
        kb.trA.allowed.add(70);
        kb.trA.walk = kb.trA.gotnotes = kb.trA.onpointing = true;
        kb.trA.r = 0;
        kb.trA.x = kb.trA.xo = 0;
        kb.trA.fi = 1;
        kb.accchano = false;
        mp->qrepeatvar[2] = 4;  // channel 2 pulses every fourth step
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(60 * 10 + 100));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        int pulses = 0, accnotes = 0;
        bool open = false, restruck = false;
        for (const Bytes &b : got) {
            if (b.size() != 3 || (b[0] & 0x0F) != 1)
                continue;
            const bool noteon = (b[0] & 0xF0) == 0x90 && b[2] > 0;
            if (b[1] == 70) {
                if (noteon) {
                    restruck = restruck || open;
                    open = true;
                    ++pulses;
                } else {
                    open = false;
                }
            } else if (b[1] == 50 && noteon) {
                ++accnotes;
            }
        }
        // About fifteen pulses in sixty steps; the Acc's own note once a pass of twenty.
        ok = pulses >= 6 && accnotes >= 1 && !restruck;
        if (!ok)
            why = "pulses " + std::to_string(pulses) + ", Acc notes " + std::to_string(accnotes) +
                  ", struck while sounding " + std::to_string(restruck);
    }
    EXPECT_TRUE(ok) << why;
}
