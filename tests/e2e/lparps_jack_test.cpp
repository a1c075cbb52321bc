// End to end over JACK: a loop stored in a slot plays with "Lp" checked, so each move of the
// section indicator steps "Arp1 " from the stored note at the trigger counter; the outside
// listener hears Arp1's note at the section boundaries, on the channels of those stored notes,
// each released before the next, and every note-on ended once "Stop" is pressed.
#include "common/ProgramFixture.h"
#include "arps/ArpWindow.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "common/WireModel.h"

#include "arps/Arp.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {
class LpArpsOnJack : public ProgramOnJackTest {
protected:
    void SetUp() override
    {
        ProgramOnJackTest::SetUp();
        if (!mp)
            return;
        TArpBase *w = ArpForm;
        found = {w->arpgchn, mp->ArpFormchn, w->cycleback->Checked(), w->nlSpin1->Value()};
    }
    // Each stored note that steps Arp1 names its channel, which Arp1 keeps after the play (as a
    // musician's would): the test puts Arp1 back as it found it, with the boxes it set.
    void tidy() override
    {
        storeplay = false;
        arp1run = false;
        ArpForm->offmidi();
        ArpForm->Hide();
        mp->lparps->setChecked(false);
        ArpForm->arpgchn = found.chan;
        mp->ArpFormchn = found.kept;
        ArpForm->cycleback->setChecked(found.cycleback);
        ArpForm->nlSpin1->setValue(found.length);
    }
    struct {
        int32_t chan;
        uint8_t kept;
        bool cycleback;
        int length;
    } found{};
    // Slot 1 holds a rolled chord at the loop start: note 40 + k on channel 2 + k at step 2 + k,
    // all released at step 8; and on channel 7 a short note at each section start (steps 11, 22,
    // 33: notes 71, 72, 73), the listener's mark of when the player reaches it. A loop of 40
    // steps.
    void storerolledchord()
    {
        midifpointer l = newlist();
        auto node = [&](int time, int note, bool on, int chan) {
            midiftype v;
            v.miditime = time;
            v.midinum = static_cast<int16_t>(note);
            v.midion = on;
            v.midichan = static_cast<uint8_t>(chan);
            v.vol = on ? 90 : 0;
            appendnode(l, v);
        };
        for (int k = 0; k < 4; ++k)
            node(2 + k, 40 + k, true, 2 + k);
        for (int k = 0; k < 4; ++k)
            node(8, 40 + k, false, 2 + k);
        for (int k = 1; k <= 3; ++k) {
            node(11 * k, 70 + k, true, 7);
            node(11 * k + 1, 70 + k, false, 7);
        }
        if (mp->slothead(1) && mp->slothead(1) != mainst)
            freelist(mp->slothead(1));
        mp->slothead(1) = l;
        mp->slotcursor(1) = lastnode(l);
        mp->slotsaved(1) = true;
        mp->loopnums[1] = 40;
    }
    // "Arp1 " shown holding G-C-E, its own clock stopped: each step sounds the lowest note.
    static void arp1holdschord()
    {
        TArpBase *w = ArpForm;
        w->Show();
        w->cycleback->setChecked(false);
        w->ArpUp->setChecked(true);
        w->ArpUpClick(w->ArpUp);
        w->nlSpin1->setValue(1);
        arpwin::load(w, {55, 60, 64});
        arp1run = false;
    }
};

// Every note-on is followed by a note-off of the same note and channel before that key sounds
// again or the recording ends.
// (An all-notes-off ends none.)
bool everyNoteEnded(const std::vector<Listener::Timed> &got, int attempt)
{
    WireModel wire(WireModel::EndsNothing);
    for (const Listener::Timed &t : got)
        wire.feed(t.bytes, 0);
    std::string faults = wire.told();
    for (const auto &[key, at] : wire.sounding())
        faults += "ch" + std::to_string(key.first) + " note " + std::to_string(key.second) + " never ended\n";
    if (!faults.empty())
        std::fprintf(stderr, "attempt %d:\n%s", attempt, faults.c_str());
    return faults.empty();
}
}  // namespace

TEST_F(LpArpsOnJack, SectionMovesOfAStoredLoopStepArp1)
{
    constexpr double ToleranceMs = 11;  // two JACK periods: sent in one tick, they may straddle one
    const std::vector<int> chans = {2, 3, 4, 5};
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-lparps-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->samSpin->setValue(4);
        storerolledchord();
        arp1holdschord();
        mp->lparps->setChecked(true);
        mp->trig->setChecked(true);
        mp->arpcntrep = 1;  // the trigger counter as the player starts it
        // A take on channel 1 played before left the player's channels at its own. Pressed as a
        // musician presses it, the button's release completes the start: the player's channels
        // become the loop's, whose notes then step Arp1.
        mp->chanset = chanset32{1} << 1;
        mp->playbuts[1]->doMouseDown(mbLeft, {}, 5, 5);
        mp->playbuts[1]->Click();
        mp->playbuts[1]->doMouseUp(mbLeft, {}, 5, 5);
        ASSERT_TRUE(mp->Timer1->Enabled());
        ASSERT_EQ(mp->numinloop, 11);
        // Four moves of the indicator: the counter stands at 5 after them. A loaded machine may
        // delay ticks, so the wait is for the moves, not for a time.
        EXPECT_TRUE(waitFor([&] {
            processEvents();
            return mp->arpcntrep >= 5;
        }, std::chrono::milliseconds(8000)));
        runFor(std::chrono::milliseconds(100));
        mp->stopstoreplay->Click();
        mp->Timer1->setEnabled(false);
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            const HeardNotes all = noteOnsOf(got);
            HeardNotes arp, marks;
            for (size_t i = 0; i < all.notes.size(); ++i)
                if (all.notes[i] == 55) {
                    arp.chans.push_back(all.chans[i]);
                    arp.ms.push_back(all.ms[i]);
                } else if (all.chans[i] == 7 && marks.ms.size() < 3) {
                    marks.notes.push_back(all.notes[i]);
                    marks.ms.push_back(all.ms[i]);
                }
            Heard h = arp.chans == chans && marks.notes == std::vector<int>{71, 72, 73} ? Heard::Right : Heard::WrongNotes;
            if (h != Heard::Right)
                std::fprintf(stderr, "attempt %d: %zu Arp1 notes, %zu section marks\n", attempt, arp.chans.size(),
                             marks.ms.size());
            // The indicator moves at the section starts, steps 11, 22 and 33 (40 div 4 + 1 steps a
            // section), in the same tick as the mark stored there; and at the loop start: first,
            // when the play starts on a new step, else after step 33.
            const size_t b = h == Heard::Right && arp.ms[0] < marks.ms[0] - ToleranceMs ? 1 : 0;
            for (size_t i = 0; h == Heard::Right && i < 3; ++i)
                if (std::abs(arp.ms[b + i] - marks.ms[i]) > ToleranceMs) {
                    std::fprintf(stderr, "attempt %d: Arp1 note %zu at %.1f ms, its section starts at %.1f\n", attempt,
                                 b + i, arp.ms[b + i], marks.ms[i]);
                    h = Heard::Late;
                }
            if (!everyNoteEnded(got, attempt))
                h = Heard::WrongNotes;
            if (getenv("QV_E2E_VERBOSE"))
                for (const auto &m : got)
                    if ((m.bytes[0] & 0xF0) != 0xB0)
                        std::fprintf(stderr, "%.0f: %02x %d\n", m.frames, m.bytes[0], m.bytes.size() > 1 ? m.bytes[1] : 0);
            return h;
        });
    }
    tries.conclude();
}
