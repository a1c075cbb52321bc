// End to end through a running JACK server with an outside client as the musician's keyboard
// and another as the listener: takes from MIDI input on the player's own timer and under an
// outside MIDI clock, played back from their slot; and "Midi In Trig" on the timer.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "player/ChordTrig.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace e2e;
using namespace std::chrono;

namespace {

class MidiInOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (mp->realing)
            mp->StopStoringClick(mp->StopStoring);
        mp->stopstoreplayClick(mp->stopstoreplay);
        mp->storemidiin->setChecked(false);
        mp->storemidiin->setEnabled(false);
        mp->LinearStore->setChecked(false);
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mp->miset = mp->midiinchans = 0;
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
    }

    // A listener chosen under "Midi Out" and an outside keyboard under "Midi In", named anew
    // for each attempt.
    static bool rig(const std::string &stem, bool timed, std::unique_ptr<Listener> &listener,
                    std::unique_ptr<OutsideSender> &keys)
    {
        static int made = 0;
        const std::string tag = "-" + std::to_string(++made);
        listener = std::make_unique<Listener>(unique(stem + "-dump") + tag, timed);
        if (!routeOutputTo(*listener))
            return false;
        const std::string client = unique(stem + "-keys") + tag;
        keys = std::make_unique<OutsideSender>(client);
        return bool(takeInputFrom(client, false));
    }

    // n MIDI clocks at 120 BPM (24 a beat: one every 20.83 ms), `each` sending before clock i,
    // the program running meanwhile.
    static void clocksAt120(OutsideSender &s, int n, const std::function<void(int)> &each)
    {
        const uint8_t clk[] = {0xF8};
        auto next = Clock::now();
        for (int i = 0; i < n; ++i) {
            each(i);
            s.out.sendMessage(clk, 1);
            next += microseconds(20833);
            while (Clock::now() < next) {
                processEvents();
                std::this_thread::sleep_for(microseconds(500));
            }
        }
    }
    // Sends one message and lets the program take it.
    static void play(OutsideSender &s, std::initializer_list<uint8_t> m, milliseconds after)
    {
        std::vector<uint8_t> b(m);
        s.out.sendMessage(b.data(), b.size());
        runFor(after);
    }
    static std::vector<int> noteOns(const std::vector<Listener::Timed> &got, std::vector<double> *frames = nullptr)
    {
        std::vector<int> v;
        for (const auto &t : got)
            if (t.bytes.size() == 3 && (t.bytes[0] & 0xF0) == 0x90 && t.bytes[2] > 0) {
                v.push_back(t.bytes[1]);
                if (frames)
                    frames->push_back(t.frames);
            }
        return v;
    }
    // Whether every note-on heard but the last is released within `lo`..`hi` (in `unit`
    // frames) after it, before its note sounds again: no note of the loop sounds on into the
    // next pass. The last one is released by the test's Stop.
    static bool releasedInTime(const std::vector<Listener::Timed> &got, double unit, double lo, double hi)
    {
        auto isOn = [](const Bytes &b) { return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0; };
        auto isOff = [](const Bytes &b) {
            return b.size() == 3 && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0));
        };
        size_t last = got.size();
        for (size_t i = 0; i < got.size(); ++i)
            if (isOn(got[i].bytes))
                last = i;
        bool ok = true;
        for (size_t i = 0; i < got.size(); ++i) {
            if (i == last || !isOn(got[i].bytes))
                continue;
            const Bytes &on = got[i].bytes;
            double held = -1;
            for (size_t j = i + 1; j < got.size() && held < 0; ++j) {
                const Bytes &b = got[j].bytes;
                if (b[1] != on[1] || (b[0] & 0x0F) != (on[0] & 0x0F))
                    continue;
                if (isOff(b))
                    held = (got[j].frames - got[i].frames) / unit;
                else if (isOn(b))
                    break;  // struck again while still sounding
            }
            if (held < lo || held > hi) {
                std::fprintf(stderr, "note %d struck at frame %.0f: released after %.2f (want %.1f..%.1f)\n",
                             on[1], got[i].frames, held, lo, hi);
                ok = false;
            }
        }
        return ok;
    }
    // Whether the program itself sent `expected` (note-ons and note-offs, as the wire carries
    // them) since `forget`: then a listener that heard otherwise lost messages, and the take may
    // be tried again; a program that sent wrong is not given another try.
    static void forget()
    {
        if (sendLog)
            sendLog->sent.clear();
    }
    static bool listenerLost(const std::vector<Bytes> &expected)
    {
        if (!sendLog)
            return true;  // the program's own record is not at hand: as before
        std::vector<Bytes> sent;
        for (const SendLog::Sent &m : sendLog->sent) {
            const uint8_t status = uint8_t(m.message);
            if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80)
                sent.push_back({status, uint8_t(m.message >> 8), uint8_t(m.message >> 16)});
        }
        if (sent != expected)
            std::fprintf(stderr, "the program itself sent %zu note messages, not as expected\n", sent.size());
        return sent == expected;
    }
    // Store Real Time from MIDI input into slot n.
    void startTake(int n)
    {
        mp->LinearStore->setChecked(true);
        mp->storemidiin->setEnabled(true);
        mp->storemidiin->setChecked(true);
        ASSERT_TRUE(mp->storemidiin->Checked()) << "a Midi In device is chosen";
        mp->storebuts[n]->Click();
        ASSERT_TRUE(mp->startmidiin);
    }
    using TakeEv = std::array<int, 3>;  // step, note, on

    // A take from an outside keyboard chosen under "Midi In" while an outside clock is connected
    // to our input from outside, with a listener chosen under "Midi Out" and a witness that hears
    // the keyboard and the clock beside the program: a take is tried again only when JACK itself
    // lost what was sent, never for what the program made of it.
    struct ClockedTake {
        std::unique_ptr<Listener> listener, witness;
        std::unique_ptr<OutsideSender> keys, clock;
        std::string keysName;  // the keyboard's client
        // What the slot holds after the take, and what the witness heard.
        std::vector<TakeEv> got;
        size_t notesHeard = 0, clocksHeard = 0;
    };
    // Fails (saying which step) when JACK did not list or connect a client in time.
    ::testing::AssertionResult rigClockedTake(const std::string &stem, ClockedTake &t)
    {
        static int made = 0;
        const std::string tag = "-" + std::to_string(++made);
        t.listener = std::make_unique<Listener>(unique(stem + "-dump") + tag);
        if (::testing::AssertionResult routed = routeOutputTo(*t.listener); !routed)
            return routed;
        const std::string keysName = t.keysName = unique(stem + "-keys") + tag,
                          clockName = unique(stem + "-clock") + tag;
        t.keys = std::make_unique<OutsideSender>(keysName);
        t.clock = std::make_unique<OutsideSender>(clockName);
        t.witness = std::make_unique<Listener>(unique(stem + "-witness") + tag);
        if (!t.witness->waitUntilReady())
            return ::testing::AssertionFailure() << "the witness did not start";
        if (!connect(keysName + ":out", t.witness->port()) || !connect(clockName + ":out", t.witness->port()))
            return ::testing::AssertionFailure() << "the witness was not connected";
        if (::testing::AssertionResult taken = takeInputFrom(keysName, false); !taken)
            return taken;
        if (!connect(clockName + ":out", client + " In:Quorvantix"))
            return ::testing::AssertionFailure() << "the clock was not connected to our input";
        return ::testing::AssertionSuccess();
    }
    // Ends the take into slot 2 and reads what the slot and the witness hold.
    void endClockedTake(ClockedTake &t)
    {
        runFor(milliseconds(100));
        mp->StopStoringClick(mp->StopStoring);
        t.got.clear();
        for (midifpointer c = mp->slothead(2); c && c->link; c = c->link)
            t.got.push_back({int(c->miditime), c->midinum, c->midion ? 1 : 0});
        t.listener->stopAndReadTimed();
        t.notesHeard = t.clocksHeard = 0;
        for (const Bytes &b : t.witness->stopAndRead()) {
            t.notesHeard += !b.empty() && (b[0] & 0xE0) == 0x80;
            t.clocksHeard += !b.empty() && b[0] == 0xF8;
        }
        tidy();
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
    }
    void playSlot(int n)
    {
        mp->playbuts[n]->doMouseDown(mbLeft, {}, 5, 5);
        mp->playbuts[n]->Click();
        mp->playbuts[n]->doMouseUp(mbLeft, {}, 5, 5);
    }
};

}  // namespace

// On the player's own timer ("Receive Midi Clock " unchecked): twelve notes from the outside
// keyboard, one every three steps of the program's count, go into slot 2, and the slot plays them
// back to the listener in the same order and at the same spacing, within one step of the
// recording clock (two 22 ms ticks), each released after its step.
TEST_F(MidiInOnJack, ATakeOnTheTimerIsStoredAndPlaysBackInOrder)
{
    const std::vector<int> phrase{60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::unique_ptr<Listener> listener;
        std::unique_ptr<OutsideSender> keys;
        GIVE_UP_ATTEMPT_UNLESS(rig("qv-mi", true, listener, keys));
        ASSERT_FALSE(Form1->Defain->Checked());

        startTake(2);
        EXPECT_TRUE(mp->Timer1->Enabled());
        // The keys follow the program's own count, not the wall clock: each struck three steps
        // after the step the last one was taken at, released once a step has passed since its
        // own was taken (a loaded machine delays a key, which then counts from where it landed).
        const auto rowsNow = [] { return miditextform->rows().size(); };
        const auto takenStep = [] { return int(miditextform->rows().back().miditime); };
        const auto until = [&](const std::function<bool()> &done) { return runUntil(done, milliseconds(10000)); };
        const auto key = [&](uint8_t status, int note, uint8_t velocity) {
            const uint8_t b[] = {status, uint8_t(note), velocity};
            keys->out.sendMessage(b, 3);
        };
        std::vector<int> struckAt, heldSteps;
        bool keyed = true;
        for (size_t k = 0; k < phrase.size() && keyed; ++k) {
            const size_t rows = rowsNow();
            const int from = struckAt.empty() ? 0 : struckAt.back() + 3;
            keyed = until([&] { return mp->ctime >= from; });
            key(0x90, phrase[k], 100);
            keyed = keyed && until([&] { return rowsNow() > rows; });
            if (!keyed)
                break;
            struckAt.push_back(takenStep());
            keyed = until([&] { return mp->ctime >= struckAt.back() + 1; });
            key(0x80, phrase[k], 0);
            keyed = keyed && until([&] { return rowsNow() > rows + 1; });
            if (keyed)
                heldSteps.push_back(takenStep() - struckAt.back());
        }
        if (keyed)
            until([&] { return mp->ctime >= struckAt.back() + 3; });
        mp->StopStoringClick(mp->StopStoring);
        if (!keyed) {
            tidy();
            Form1->MidiInput1->Stop();
            Form1->MidiInput1->Close();
        }
        GIVE_UP_ATTEMPT_UNLESS(keyed);  // the keyboard's messages did not all arrive
        ASSERT_TRUE(mp->slotsaved(2));
        EXPECT_FALSE(mp->startmidiin);

        playSlot(2);
        // One pass of the loop: 12 notes x 120 ms, on a clock of 44 ms steps.
        playTicksOf(milliseconds(1800));
        mp->stopstoreplayClick(mp->stopstoreplay);
        runFor(milliseconds(200));
        const auto got = listener->stopAndReadTimed();
        tidy();
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            std::vector<double> frames;
            std::vector<int> heard = noteOns(got, &frames);
            if (heard.size() > phrase.size())
                heard.resize(phrase.size());  // the next pass may have begun
            report(attempt, heard, phrase);
            // 48 frames a millisecond; a step of the recording clock is 44 ms, and a tick of a
            // loaded machine may come a little late. Each note comes back at the steps the
            // program took it at.
            const double ms = 48.0, step = 44.0, slack = 12.0;
            bool timed = heard == phrase;
            for (size_t i = 1; timed && i < phrase.size(); ++i) {
                const double spacing = (frames[i] - frames[i - 1]) / ms;
                const double want = step * (struckAt[i] - struckAt[i - 1]);
                if (std::fabs(spacing - want) > step + slack) {
                    std::fprintf(stderr, "attempt %d: note %zu came %.1f ms after the one before, want %.0f\n", attempt,
                                 i, spacing, want);
                    timed = false;
                }
            }
            if (timed) {
                // The whole phrase: a take slower or faster by a third (the fault of a stretch that
                // counts the wrong clock) is off by some 500 ms; a loaded machine's late ticks by far less.
                const double span = (frames[phrase.size() - 1] - frames[0]) / ms;
                const double want = step * (struckAt.back() - struckAt.front());
                if (std::fabs(span - want) > 3 * step + slack) {
                    std::fprintf(stderr, "attempt %d: the phrase took %.1f ms, want %.0f\n", attempt, span, want);
                    timed = false;
                }
                // Each note back as long as it was held, in steps.
                const int longest = *std::max_element(heldSteps.begin(), heldSteps.end());
                timed = timed && releasedInTime(got, ms, step - slack, step * longest + step + slack);
            }
            return heard != phrase ? Heard::WrongNotes : timed ? Heard::Right : Heard::Late;
        });
    }
    // Played back in order, at the played spacing, each note released.
    tries.conclude();
}

// A sequencer's clock connected to the program's input port with jack_connect, a keyboard chosen
// under "Midi In": the connection survives the clock item's tick and a device choice, and the
// take made right after choosing the device keeps every chord with its time. Three chords, each
// struck and released between the clocks (the release three clocks before the next strike), come
// back from the slot with their notes together at their steps of three clocks; without the clock
// every note would pile up at the take's start.
TEST_F(MidiInOnJack, AClockConnectedFromOutsideTimesTheFirstTakeAfterADeviceChoice)
{
    using Ev = TakeEv;
    std::vector<Ev> want;
    const std::vector<std::vector<int>> chords{{60, 64, 67}, {62, 65, 69}, {64, 67, 71}};
    const int struck[] = {0, 4, 8}, released[] = {3, 6, 10};
    for (size_t k = 0; k < chords.size(); ++k) {
        for (int n : chords[k])
            want.push_back({struck[k], n, 1});
        for (int n : chords[k])
            want.push_back({released[k], n, 0});
    }
    std::vector<Ev> got;
    for (int attempt = 1; attempt <= Attempts && got != want; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ClockedTake take;
        GIVE_UP_ATTEMPT_UNLESS(rigClockedTake("qv-first", take));
        OutsideSender *keys = take.keys.get(), &clock = *take.clock;
        Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());
        GIVE_UP_ATTEMPT_UNLESS(takeInputFrom(take.keysName, false));
        startTake(2);
        // Each note after the clock it follows, well inside the gap to the next clock.
        auto send = [&](std::initializer_list<uint8_t> m) {
            std::vector<uint8_t> b(m);
            keys->out.sendMessage(b.data(), b.size());
        };
        for (int n : chords[0])
            send({0x90, uint8_t(n), 100});
        const uint8_t clk[] = {0xF8};
        auto next = Clock::now();
        for (int i = 0; i < 36; ++i) {
            clock.out.sendMessage(clk, 1);
            next += microseconds(20833);
            runFor(milliseconds(10));
            for (size_t k = 0; k < chords.size(); ++k) {
                for (int n : chords[k]) {
                    if (i + 1 == 3 * released[k])
                        send({0x80, uint8_t(n), 0});
                    if (k > 0 && i + 1 == 3 * struck[k])
                        send({0x90, uint8_t(n), 100});
                }
            }
            while (Clock::now() < next) {
                processEvents();
                std::this_thread::sleep_for(microseconds(500));
            }
        }
        endClockedTake(take);
        got = take.got;
        const size_t notesheard = take.notesHeard, clocksheard = take.clocksHeard;
        const bool lostbefore = notesheard != want.size() || clocksheard != 36;
        if (got != want) {
            for (const Ev &e : got)
                std::fprintf(stderr, "attempt %d: step %d note %d %s\n", attempt, e[0], e[1], e[2] ? "on" : "off");
            std::fprintf(stderr, "attempt %d: the witness heard %zu notes and %zu clocks\n", attempt, notesheard, clocksheard);
            if (!lostbefore)
                break;
        }
    }
    EXPECT_EQ(got, want);
}

// A take begun on the player's timer and switched to an outside clock in its middle: the chord
// played before the switch keeps the steps it was held on the timer (44 ms each), the chord
// after it the steps of the clock (three clocks each); neither is stretched by the other clock.
// The clock comes from an outside client connected to the program's input with jack_connect.
TEST_F(MidiInOnJack, ATakeSwitchedFromTheTimerToAClockKeepsBothParts)
{
    using Ev = TakeEv;
    const std::vector<int> first{60, 64}, second{62, 65};
    std::vector<Ev> got;
    bool judged = false;
    for (int attempt = 1; attempt <= Attempts && !judged; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ClockedTake take;
        GIVE_UP_ATTEMPT_UNLESS(rigClockedTake("qv-switch", take));
        OutsideSender &keys = *take.keys, &clock = *take.clock;
        ASSERT_FALSE(Form1->Defain->Checked());
        auto send = [&](const std::vector<int> &chord, bool on) {
            for (int n : chord) {
                const uint8_t b[] = {uint8_t(on ? 0x90 : 0x80), uint8_t(n), uint8_t(on ? 100 : 0)};
                keys.out.sendMessage(b, 3);
            }
        };
        // On the timer: held while the timer counts 8 steps from the step the program took the
        // keys at, then 2 steps of silence. The program's own count decides throughout (the step
        // each key's row was stored at): a loaded machine stretches the steps and delays the
        // keys' arrival, neither of which changes what the take must keep.
        startTake(2);
        ASSERT_TRUE(mp->Timer1->Enabled());
        const int before = mp->ctime;
        const size_t rows0 = miditextform->rows().size();
        const auto counted = [&](int steps) {
            return runUntil([&] { return mp->ctime - before >= steps; }, milliseconds(10000));
        };
        const auto taken = [&](size_t n) {  // the take holds n more rows
            return runUntil([&] { return miditextform->rows().size() >= rows0 + n; }, milliseconds(5000));
        };
        send(first, true);
        GIVE_UP_ATTEMPT_UNLESS(taken(first.size()));
        const int struck = int(miditextform->rows().back().miditime) - before;
        ASSERT_TRUE(counted(struck + 8)) << "the timer stopped counting";
        send(first, false);
        GIVE_UP_ATTEMPT_UNLESS(taken(2 * first.size()));
        // The step each key of the chord was taken at, struck and released, as the program stored it.
        std::vector<int> takenAt;
        for (size_t i = rows0; i < rows0 + 2 * first.size(); ++i)
            takenAt.push_back(int(miditextform->rows()[i].miditime) - before);
        ASSERT_TRUE(counted(takenAt.back() + 2)) << "the timer stopped counting";
        const int held = mp->ctime - before;  // the steps the timer counted meanwhile
        // The switch, then on the clock: struck after 6 clocks, released 24 clocks later.
        Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());
        ASSERT_EQ(mp->mainsfv, 3);
        clocksAt120(clock, 36, [&](int i) {
            if (i == 6)
                send(second, true);
            if (i == 30)
                send(second, false);
        });
        endClockedTake(take);
        got = take.got;
        if (take.notesHeard != 8 || take.clocksHeard != 36)
            continue;  // JACK lost what was sent: tried again
        judged = true;
        // The chord before the switch at the steps the program took its keys at, which the
        // switch and the take's end keep; the chord after it: exactly 8 steps of three clocks,
        // two steps after the switch.
        std::vector<Ev> want;
        const int switched = std::max(held, 0);
        for (size_t i = 0; i < first.size(); ++i)
            want.push_back({takenAt[i], first[i], 1});
        for (size_t i = 0; i < first.size(); ++i)
            want.push_back({takenAt[first.size() + i], first[i], 0});
        for (int n : second)
            want.push_back({switched + 2, n, 1});
        for (int n : second)
            want.push_back({switched + 10, n, 0});
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i));
            EXPECT_EQ(got[i][1], want[i][1]);
            EXPECT_EQ(got[i][2], want[i][2]);
            EXPECT_NEAR(got[i][0], want[i][0], 1);
        }
        EXPECT_GE(takenAt[first.size()] - takenAt[0], 8) << "held 8 steps of the timer";
    }
    EXPECT_TRUE(judged) << "JACK lost the keyboard's or the clock's messages on every attempt";
}

// "Midi In Trig" on the timer: a note from the outside keyboard fires the keyboard view's
// pattern on another channel, heard by the listener.
TEST_F(MidiInOnJack, MidiInTrigFiresOnTheTimer)
{
    const std::vector<Bytes> expected{{0x94, 60, 70}, {0x84, 60, 0}, {0x94, 67, 70}};
    std::vector<Bytes> got;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::unique_ptr<Listener> listener;
        std::unique_ptr<OutsideSender> keys;
        GIVE_UP_ATTEMPT_UNLESS(rig("qv-trig", false, listener, keys));
        ASSERT_FALSE(Form1->Defain->Checked());
        forget();

        mp->miset = 1u << 1;
        armChordTrig(mp);
        runFor(milliseconds(100));
        play(*keys, {0x90, 50, 90}, milliseconds(300));
        got.clear();
        for (auto &t : listener->stopAndReadTimed())
            if ((t.bytes[0] & 0xF0) == 0x90 || (t.bytes[0] & 0xF0) == 0x80)
                got.push_back(t.bytes);
        report(attempt, got, expected);
        const bool lost = got != expected && listenerLost(expected);
        mp->miacc->setChecked(false);
        PianoGraph->onptchan->setChecked(false);
        PianoGraph->onpointing = false;
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
        if (got != expected && !lost)
            break;
    }
    EXPECT_EQ(got, expected);
}

// Under an outside MIDI clock at 120 BPM (one clock every 20.83 ms, 1000 frames at 48 kHz): a
// phrase played, stored and played back keeps its note spacing within one clock, for a take
// right after opening Player 1 and for one after a Stop; over more than two passes of the loop
// every note is released about as long after its note-on as it was held (6 clocks, within 3),
// before the next pass strikes it again.
TEST_F(MidiInOnJack, APhraseOnMidiClockComesBackAtItsTempo)
{
    for (bool afterStop : {false, true}) {
        SCOPED_TRACE(afterStop ? "after a Stop" : "right after opening Player 1");
        TimedAttempts tries = timedAttempts();
        while (tries.next()) {
            const int attempt = tries.attempt();
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            std::unique_ptr<Listener> listener;
            std::unique_ptr<OutsideSender> keys;
            GIVE_UP_ATTEMPT_UNLESS(rig("qv-clk", true, listener, keys));
            Form1->DefainClick(nullptr);
            ASSERT_TRUE(Form1->Defain->Checked());
            if (afterStop) {
                mp->stopstoreplayClick(mp->stopstoreplay);
                ASSERT_FALSE(mp->dotimer);
            } else {
                mp->dotimer = true;  // as Player 1 opens
            }
            startTake(2);
            // Clocks at 120 BPM; a note every 12 clocks (an eighth), held 6 clocks.
            const std::vector<int> phrase{60, 62, 64, 65, 67};
            clocksAt120(*keys, int(phrase.size()) * 12, [&](int i) {
                if (i % 12 == 0) {
                    const uint8_t on[] = {0x90, uint8_t(phrase[size_t(i / 12)]), 100};
                    keys->out.sendMessage(on, 3);
                } else if (i % 12 == 6) {
                    const uint8_t off[] = {0x80, uint8_t(phrase[size_t(i / 12)]), 0};
                    keys->out.sendMessage(off, 3);
                }
            });
            runFor(milliseconds(100));
            mp->StopStoringClick(mp->StopStoring);
            ASSERT_TRUE(mp->slotsaved(2));

            playSlot(2);
            clocksAt120(*keys, 130, [](int) {});
            runFor(milliseconds(100));
            mp->stopstoreplayClick(mp->stopstoreplay);
            const auto got = listener->stopAndReadTimed();
            tidy();
            Form1->MidiInput1->Stop();
            Form1->MidiInput1->Close();
            tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
                std::vector<double> frames;
                const std::vector<int> heard = noteOns(got, &frames);
                Heard h = heard.size() >= 2 * phrase.size() &&
                                  std::vector<int>(heard.begin(), heard.begin() + long(phrase.size())) == phrase
                              ? Heard::Right
                              : Heard::WrongNotes;
                if (h != Heard::Right)
                    std::fprintf(stderr, "attempt %d: %zu note-ons heard\n", attempt, heard.size());
                for (size_t i = 1; h == Heard::Right && i < phrase.size(); ++i) {
                    const double spacing = (frames[i] - frames[i - 1]) / 1000.0;  // in clocks
                    if (std::fabs(spacing - 12.0) > 1.0) {
                        std::fprintf(stderr, "attempt %d: note %zu came %.2f clocks after the one before\n", attempt, i,
                                     spacing);
                        h = Heard::Late;
                    }
                }
                if (h == Heard::Right && !releasedInTime(got, 1000.0, 3.0, 9.0))  // held 6 clocks, before the next note
                    h = Heard::Late;
                return h;
            });
        }
        tries.conclude();
    }
}

// A sequencer's Stop, Continue and Start as a musician uses them, over JACK: under its clock a
// loop plays; Stop releases the loop's note at the listener at once, and the clock that the
// source goes on sending while stopped moves nothing; Continue goes on from where the loop
// stood, so the loop's note comes again only when its pass comes round.
TEST_F(MidiInOnJack, MidiStopReleasesAndHoldsTheLoopUntilContinue)
{
    const std::vector<Bytes> expected{{0x90, 60, 90}, {0x80, 60, 0}, {0x90, 60, 90}};
    std::vector<Bytes> got;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::unique_ptr<Listener> listener;
        std::unique_ptr<OutsideSender> keys;
        GIVE_UP_ATTEMPT_UNLESS(rig("qv-stop", false, listener, keys));
        Form1->DefainClick(nullptr);
        ASSERT_TRUE(Form1->Defain->Checked());
        forget();
        // Slot 2: note 60 struck at step 0, held until step 6 of an 8-step loop.
        midifpointer l = newlist();
        for (auto [t, on] : {std::pair{0, true}, std::pair{6, false}}) {
            midiftype v;
            v.miditime = t;
            v.midinum = 60;
            v.midion = on;
            v.midichan = 1;
            v.vol = 90;
            v.midinote = 11;
            appendnode(l, v);
        }
        if (mp->slotsaved(2) && mp->slothead(2) && mp->slothead(2) != mainst)
            freelist(mp->slothead(2));
        mp->slothead(2) = l;
        mp->slotcursor(2) = lastnode(l);
        mp->slotsaved(2) = true;
        mp->loopnums[2] = 8;
        playSlot(2);
        const uint8_t stop[] = {0xFC}, cont[] = {0xFB};
        clocksAt120(*keys, 12, [](int) {});  // four steps: 60 sounds
        keys->out.sendMessage(stop, 1);
        clocksAt120(*keys, 24, [](int) {});  // a clock going on while stopped
        keys->out.sendMessage(cont, 1);
        clocksAt120(*keys, 24, [](int) {});  // steps 4..7, then the next pass from step 0
        runFor(milliseconds(100));
        got.clear();
        for (const auto &t : listener->stopAndReadTimed())
            if (t.bytes.size() == 3 && ((t.bytes[0] & 0xF0) == 0x90 || (t.bytes[0] & 0xF0) == 0x80))
                got.push_back(t.bytes);
        report(attempt, got, expected);
        const bool lost = got != expected && listenerLost(expected);
        tidy();
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
        if (got != expected && !lost)
            break;
    }
    EXPECT_EQ(got, expected);
}
