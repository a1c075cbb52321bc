// End to end over JACK: "Main Repeat Count" on a stored loop with three points; an outside
// listener hears each point's note in walk order, spaced by the count times the clock interval,
// and "Off" ends the note still sounding.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {
class RepeatOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        rcunit(*mp).offrcClick(nullptr);
        rcunit(*mp).reset();  // a failed attempt leaves its walker mid-walk
        mp->repeatkps.reset();
        mp->repeatkpscnt = 0;
        storeplay = playpause = false;
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};
}  // namespace

// The points are set as a musician sets them: a right release places the count, a left one moves
// it on by the dice step, and the count rests on the last point (a count left past it would be a
// stop of the walk of its own, an empty step in the rhythm).
TEST_F(RepeatOnJack, MainRepeatCountPlaysThePointsInWalkOrder)
{
    constexpr double TickMs = 15;
    constexpr int Count = 5;                // the divisor vote over 10, 20, 30
    constexpr double ToleranceMs = 15;      // per gap: timer lateness plus one JACK period
    const std::vector<int> walk = {60, 64, 67, 60, 64, 67};
    RcUnit *rc = &rcunit(*mp);
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-rc-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(int(TickMs));
        tidy();  // a failed attempt leaves its points and walk behind
        list = newlist();
        for (const auto &[t, n] : {std::pair{10, 60}, std::pair{20, 64}, std::pair{30, 67}})
            for (bool on : {true, false}) {
                midiftype v;
                v.miditime = t + (on ? 0 : 2);
                v.midinum = int16_t(n);
                v.midion = on;
                v.midichan = 1;
                v.vol = 90;
                appendnode(list, v);
            }
        mainst = list;
        mainloop = 40;
        storeplay = true;
        // The Mix rows a played slot leaves: every channel sounds.
        voiceinfo->mixchns = voiceinfo->mixchns2 = voiceinfo->mixchns3 = 0x1FFFE;
        mp->mtimercnt = 10;
        mp->playcnt2->setCaption("10");
        // The menu item, then right releases on the count arrows at 10, 20 and 30, left ones between.
        mp->PauseRepeat1->Click();
        ASSERT_TRUE(mp->repeatbool);
        ASSERT_EQ(mp->repeatv, Count);
        rc->nxt = true;
        mp->tadd = 10;
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                rc->UpDnplaycntMouseUp(rc->UpDnplaycnt, mbLeft, {}, 5, 5);
            rc->UpDnplaycntMouseUp(rc->UpDnplaycnt, mbRight, {}, 5, 5);
        }
        ASSERT_EQ(mp->repeatkpscnt, 3);
        ASSERT_EQ(rc->repeatcnt, 30);
        mp->repeatpat = 3;
        rc->incr1 = false;  // as in a window just made: the first step plays the start
        mp->mainsftim = 0;
        mp->arpseqtim = 0;
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(int(TickMs * Count * 8)));
        mp->counterPop->Items()->Find("Off")->Click();
        mp->Timer1->setEnabled(false);
        processEvents();
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            Heard h = heardInSteps(noteOnsOf(got), walk, Count * TickMs, ToleranceMs, attempt);
            // Every note-on has its note-off by the end ("Off" releases the last one).
            int balance = 0;
            for (const auto &m : got)
                if (m.bytes.size() == 3 && m.bytes[1] >= 60 && m.bytes[1] <= 67) {
                    if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                        ++balance;
                    else if ((m.bytes[0] & 0xF0) == 0x80 || (m.bytes[0] & 0xF0) == 0x90)
                        --balance;
                }
            if (balance > 0) {
                std::fprintf(stderr, "attempt %d: notes left sounding\n", attempt);
                h = Heard::WrongNotes;
            }
            return h;
        });
    }
    tries.conclude();
}
