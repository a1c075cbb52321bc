// End to end over JACK: a chord handed to "Arp1 " from the keyboard view is stepped by the
// player's clock and reaches an outside listener as the arpeggiated notes, spaced by the step
// length times the clock interval.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "arps/Arp.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {
class ArpsOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (TCheckBox *b = ArpForm->swbox(1))
            b->setChecked(false);
        arp1run = arp2run = arp3run = arp1altrun = false;
        ArpForm->alttog->setValue(0);
        ArpForm->Hide();
    }
};
}  // namespace

TEST_F(ArpsOnJack, ChordFromTheKeyboardArrivesArpeggiated)
{
    constexpr int StepTicks = 4;   // the window steps on every 4th tick
    constexpr double TickMs = 22;  // the player's clock interval
    constexpr double ToleranceMs = 15;  // per gap: timer lateness plus one JACK period (5.3 ms)
    const std::vector<int> pattern = {55, 60, 64, 55, 60, 64};
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-arp-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));

        // The player's own tick steps the arpeggiator. The clock runs from start-up; stopped here,
        // the load must start it, on a fresh schedule (a running clock would catch up at once the
        // ticks missed while this set-up kept the event loop busy).
        midiplayer->Timer1->setEnabled(false);
        midiplayer->Timer1->setInterval(int(TickMs));
        TArpBase *w = ArpForm;
        w->Show();
        w->cycleback->setChecked(false);
        w->ArpUp->setChecked(true);
        w->ArpUpClick(w->ArpUp);
        w->nlSpin1->setValue(1);
        w->arpgchn = 1;  // where the listener looks (a stored loop's steps move Arp1's channel)
        w->arptempoval = StepTicks;
        // C major in the key window over the keyboard's second octave (G 55, C 60, E 64).
        PianoGraph->pkeepposition->setChecked(true);
        PianoGraph->lastneckpos = 175;
        PianoGraph->keydis = 170;
        PianoGraph->neckpos = 345;
        graphset = 0;
        pcAdd(graphset, 11);
        pcAdd(graphset, 3);
        pcAdd(graphset, 6);
        PianoGraph->loaddriv(0);
        PianoGraph->arp1notplayeddn();
        ASSERT_TRUE(arp1run);
        ASSERT_TRUE(midiplayer->Timer1->Enabled()) << "the load starts the clock";
        playTicksOf(std::chrono::milliseconds(int(StepTicks * TickMs * 8)));
        midiplayer->Timer1->setEnabled(false);
        arp1run = false;
        w->offmidi();
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            Heard h = heardInSteps(noteOnsOf(got, 0x90), pattern, StepTicks * TickMs, ToleranceMs, attempt);
            // The first note is released by the next step's sweep, just before the second sounds.
            size_t firstOn = got.size(), secondOn = got.size();
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i].bytes.size() == 3 && got[i].bytes[0] == 0x90 && got[i].bytes[2] > 0) {
                    if (firstOn == got.size())
                        firstOn = i;
                    else if (secondOn == got.size())
                        secondOn = i;
                }
            if (!(secondOn < got.size() && secondOn == firstOn + 2 && got[firstOn + 1].bytes == Bytes{0x80, 55, 0})) {
                std::fprintf(stderr, "attempt %d: the first note not released just before the second\n", attempt);
                h = Heard::WrongNotes;
            }
            if (getenv("QV_E2E_VERBOSE"))
                for (const auto &m : got)
                    std::fprintf(stderr, "%.0f: %02x %02x\n", m.frames, m.bytes[0], m.bytes.size() > 1 ? m.bytes[1] : 0);
            return h;
        });
    }
    tries.conclude();
}

// "Arp Alt" 3 alternates the two families on the clock: a count whose remainder by 3 is 0 steps
// "Arp1 Alt." (channel 4), the two others "Arp1 " (channel 1); an outside listener hears the
// channels in that alternation.
TEST_F(ArpsOnJack, ArpAltAlternatesArp1AndArp1AltOnTheirChannels)
{
    constexpr double TickMs = 15;
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-arpalt-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        midiplayer->Timer1->setEnabled(false);
        midiplayer->Timer1->setInterval(int(TickMs));
        ArpForm->Show();
        ArpForm->alttog->setValue(3);
        for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpForm2)}) {
            w->arpgchn = w == ArpForm ? 1 : 4;  // the channels the listener tells them by
            w->ArpUp->setChecked(true);
            w->ArpUpClick(w->ArpUp);
            w->nlSpin1->setValue(1);
            w->arparcnt = 0;
            w->arprec.clear();
            for (int n : {60, 64, 67}) {
                arprectype r;
                r.arpnotes = static_cast<int16_t>(n + (w == ArpForm2 ? 12 : 0));
                r.zz = static_cast<int16_t>(noteClass(n));
                r.qq = 1;
                w->arprec.push_back(r);
                ++w->arparcnt;
            }
            w->arprectemp.resize(w->arprec.size());
            w->sortloaded();
            w->arpplay();
            w->arptempoval = 1;
        }
        ASSERT_TRUE(arp1run && arp1altrun);
        midiplayer->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(int(TickMs * 20)));
        midiplayer->Timer1->setEnabled(false);
        arp1run = arp1altrun = false;
        ArpForm->offmidi();
        ArpForm2->offmidi();
        ArpForm->alttog->setValue(0);
        LayoutForm->closePort();
        std::string chans;
        for (const auto &m : listener.readThroughTimed(PortResetEnd))
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                chans += char('1' + (m.bytes[0] & 0x0F));
        // Every note-on is on channel 1 or 4; after the first "4", each "4" follows two "1"s.
        const size_t first = chans.find('4');
        ok = chans.size() >= 9 && first != std::string::npos &&
             chans.find_first_not_of("14") == std::string::npos;
        for (size_t i = first; ok && i < chans.size(); ++i)
            ok = chans[i] == ((i - first) % 3 == 0 ? '4' : '1');
        if (!ok)
            std::fprintf(stderr, "attempt %d: channels %s\n", attempt, chans.c_str());
    }
    EXPECT_TRUE(ok);
}

// "Arp1->Arp2->Arp3" on the player's clock: the three windows, each holding the keyboard's C major,
// first sound together, then hand over in turn; an outside listener hears whole three-note turns
// on the Arp2, Arp3 and Arp1 channels in that order, the notes of a turn one step apart.
TEST_F(ArpsOnJack, Arp1Arp2Arp3HandOverInWholeTurns)
{
    constexpr double TickMs = 20;
    constexpr int StepTicks = 2;
    constexpr double ToleranceMs = 15;
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-arpsw-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        midiplayer->Timer1->setEnabled(false);
        midiplayer->Timer1->setInterval(int(TickMs));
        PianoGraph->pkeepposition->setChecked(true);
        PianoGraph->lastneckpos = 0;
        PianoGraph->keydis = 180;
        PianoGraph->neckpos = 180;
        graphset = 0;
        for (int pc : {0, 4, 7})
            pcAdd(graphset, pc);
        PianoGraph->loaddriv(0);
        PianoGraph->arp1notplayeddn();
        PianoGraph->arp3notplayeddn();  // "Arp2 "
        PianoGraph->arp2notplayeddn();  // "Arp3"
        // Arp1, Arp2 and Arp3 on channels 1, 2 and 3, by which the listener tells the turns.
        int chan = 0;
        for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)}) {
            ASSERT_EQ(w->arparcnt, 3) << w->Caption();
            w->arpgchn = ++chan;
            w->cycleback->setChecked(false);
            w->nlSpin1->setValue(1);
            w->arptempoval = StepTicks;
        }
        ArpForm->Show();
        ArpForm->swbox(1)->setChecked(true);
        ASSERT_TRUE(arp1run && arp2run && arp3run);
        midiplayer->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(int(TickMs * StepTicks * 24)));
        midiplayer->Timer1->setEnabled(false);
        ArpForm->swbox(1)->setChecked(false);
        arp1run = arp2run = arp3run = false;
        for (TArpBase *w : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3),
                            static_cast<TArpBase *>(ArpF2)})
            w->offmidi();
        LayoutForm->closePort();
        // The turns' order and lengths are the program's; a gap off its step is timing, which the
        // attempts tell from a loaded machine by what the program itself sent and when.
        tries.judge(listener.readThroughTimed(PortResetEnd), [&](const std::vector<Listener::Timed> &got) {
            const HeardNotes heard = noteOnsOf(got);
            const std::vector<int> &chans = heard.chans;
            const std::vector<double> &times = heard.ms;
            // The first cycle sounds the three windows together (nine notes); then turns.
            bool ok = chans.size() >= 9 + 9, onTime = true;
            std::vector<int> turns, lengths;
            for (size_t i = 9; ok && i < chans.size(); ++i) {
                const bool newturn = turns.empty() || turns.back() != chans[i];
                if (newturn) {
                    turns.push_back(chans[i]);
                    lengths.push_back(0);
                }
                ++lengths.back();
                // Inside a turn the notes are one step apart; the next window takes over on the
                // step that ends the turn or on the one after.
                const double gap = times[i] - times[i - 1];
                const bool fits = newturn ? gap < StepTicks * TickMs + ToleranceMs
                                          : std::fabs(gap - StepTicks * TickMs) <= ToleranceMs;
                if (i > 9 && !fits) {
                    std::fprintf(stderr, "attempt %d: gap before note %zu is %.1f ms\n", attempt, i, gap);
                    onTime = false;
                }
            }
            static const int order[3] = {2, 3, 1};
            for (size_t k = 0; ok && k < turns.size(); ++k)
                ok = turns[k] == order[k % 3] && (k + 1 == lengths.size() || lengths[k] == 3);
            if (!ok) {
                std::string channels;
                for (int c : chans)
                    channels += char('0' + c);
                std::fprintf(stderr, "attempt %d: channels %s\n", attempt, channels.c_str());
            }
            return !ok ? Heard::WrongNotes : onTime ? Heard::Right : Heard::Late;
        });
    }
    tries.conclude();
}
