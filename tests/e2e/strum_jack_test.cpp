// End to end over JACK: the generator's "Strum" checked with a chord shown on the keyboard view.
// The player's clock (its own timer, or an outside sender's MIDI clock) strums the chord one
// note per step: an outside listener hears the notes of the chord rising and wrapping, each
// released just before the next sounds, spaced by the strum step.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {


class StrumOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        Generate->Strum->setChecked(false);
        Form1->Keyboard1->setChecked(keyboardWas);
        Form1->Fretboard1->setChecked(fretboardWas);
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
    }

    // C major shown on the keyboard view's second octave and "Strum" checked: the strum set is
    // the shown chord's keys. Returns the notes in the order an upward sweep strikes them.
    std::vector<int> strumChord()
    {
        keyboardWas = Form1->Keyboard1->Checked();
        fretboardWas = Form1->Fretboard1->Checked();
        Form1->Keyboard1->setChecked(true);  // "Keyboard Voicings Played"
        Form1->Fretboard1->setChecked(false);
        Generate->Strum->setChecked(false);
        Generate->PlayonClick->setChecked(false);
        Generate->Strum->setChecked(true);
        mp->Timer1->setEnabled(false);  // started below, on a fresh schedule
        mp->strmvar = 0;
        mp->bbb = -1;
        mp->ch = 4;
        mp->vollast = 80;
        PianoGraph->distlist->setChecked(false);
        PianoGraph->pkeepposition->setChecked(true);
        PianoGraph->lastneckpos = 175;
        PianoGraph->keydis = 170;
        PianoGraph->neckpos = 345;
        graphset = 0;
        pcAdd(graphset, 11);
        pcAdd(graphset, 3);
        pcAdd(graphset, 6);
        PianoGraph->notplayeddn(PianoGraph->pianochan);
        std::vector<int> chord;
        for (int n = 20; n <= 120; ++n)
            if (PianoGraph->tsetstrum.has(n))
                chord.push_back(n);
        return chord;
    }

    // The note-ons and their times (ms) on the strum channel 4, and whether every note-on after
    // the first comes right after the release of the note before it.
    struct Heard {
        std::vector<int> notes;
        std::vector<double> ms;
        bool releasedFirst = true;
    };
    static Heard heard(const std::vector<Listener::Timed> &got)
    {
        Heard h;
        int sounding = -1;
        const Bytes *prev = nullptr;
        for (const auto &m : got) {
            if (m.bytes.size() == 3 && m.bytes[0] == 0x93 && m.bytes[2] > 0) {
                if (sounding >= 0 && !(prev && prev->size() == 3 && (*prev)[0] == 0x83 && (*prev)[1] == sounding))
                    h.releasedFirst = false;
                h.notes.push_back(m.bytes[1]);
                h.ms.push_back(m.frames * 1000.0 / JackSampleRate);
                sounding = m.bytes[1];
            }
            prev = &m.bytes;
        }
        return h;
    }

    // The heard notes follow the sweep (the chord rising, then again from its lowest note), one
    // per step, each spaced by `stepMs` within `toleranceMs`.
    static e2e::Heard asStrummed(const Heard &h, const std::vector<int> &chord, size_t steps, double stepMs,
                           double toleranceMs, int attempt)
    {
        if (h.notes.size() < steps) {
            std::fprintf(stderr, "attempt %d: %zu strum notes, want %zu\n", attempt, h.notes.size(), steps);
            return e2e::Heard::WrongNotes;
        }
        for (size_t i = 0; i < steps; ++i)
            if (h.notes[i] != chord[i % chord.size()]) {
                std::fprintf(stderr, "attempt %d: note %zu is %d, want %d\n", attempt, i, h.notes[i],
                             chord[i % chord.size()]);
                return e2e::Heard::WrongNotes;
            }
        for (size_t i = 1; i < steps; ++i) {
            const double gap = h.ms[i] - h.ms[i - 1];
            if (std::fabs(gap - stepMs) > toleranceMs) {
                std::fprintf(stderr, "attempt %d: gap %zu is %.1f ms, want %.0f +- %.0f\n", attempt, i, gap, stepMs,
                             toleranceMs);
                return h.releasedFirst ? e2e::Heard::Late : e2e::Heard::WrongNotes;
            }
        }
        if (!h.releasedFirst)
            std::fprintf(stderr, "attempt %d: a note-on came before the release of the note before\n", attempt);
        return h.releasedFirst ? e2e::Heard::Right : e2e::Heard::WrongNotes;
    }

    bool keyboardWas = true, fretboardWas = false;
};

TEST_F(StrumOnJack, TimerStrumsTheKeyboardChordOneNotePerStep)
{
    constexpr double TickMs = 20;        // the player's clock interval
    constexpr double ToleranceMs = 15;   // per gap: timer lateness plus one JACK period (5.3 ms)
    TimedAttempts tries = timedAttempts();
    while (tries.next()) {
        const int attempt = tries.attempt();
        Listener listener(unique("qv-strum-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        const std::vector<int> chord = strumChord();
        ASSERT_EQ(chord.size(), 3u) << "the shown C major: three keys";
        const int stepTicks = Generate->sition;  // the strum strikes on every sition-th count
        ASSERT_GE(stepTicks, 1);
        const size_t steps = chord.size() * 2 + 1;  // a sweep, its wrap and another sweep
        mp->Timer1->setInterval(int(TickMs));
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(int(stepTicks * TickMs * (steps + 2))));
        mp->Timer1->setEnabled(false);
        Generate->Strum->setChecked(false);
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            return asStrummed(heard(got), chord, steps, stepTicks * TickMs, ToleranceMs, attempt);
        });
    }
    tries.conclude();
}

TEST_F(StrumOnJack, OutsideMidiClockStrumsTheKeyboardChordOneNotePerStep)
{
    constexpr double ClockMs = 10;       // the outside sender's clock spacing
    constexpr double ToleranceMs = 15;   // per gap: our sleep lateness plus one JACK period each way
    TimedAttempts tries = timedAttempts();
    static int made = 0;
    while (tries.next()) {
        const int attempt = tries.attempt();
        const std::string tag = "-" + std::to_string(++made);
        Listener listener(unique("qv-strumclk-dump") + tag, true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        const std::string senderClient = unique("qv-strumclk-send") + tag;
        OutsideSender sender(senderClient);
        GIVE_UP_ATTEMPT_UNLESS(takeInputFrom(senderClient, true));
        const std::vector<int> chord = strumChord();
        ASSERT_EQ(chord.size(), 3u);
        ASSERT_FALSE(mp->Timer1->Enabled()) << "the clock comes from outside";
        const int stepClocks = Generate->sition;
        const size_t steps = chord.size() * 2 + 1;
        const uint8_t clock[] = {0xF8};
        const int clocks = int(stepClocks * (steps + 1));
        auto next = Clock::now();
        for (int i = 0; i < clocks; ++i) {
            sender.out.sendMessage(clock, sizeof clock);
            next += std::chrono::microseconds(int(ClockMs * 1000));
            while (Clock::now() < next) {
                processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The last clocks reach the program and strum the last steps: wait for their notes.
        waitFor([&] {
            processEvents();
            return heard(listener.read()).notes.size() >= steps;
        });
        processEvents();
        Generate->Strum->setChecked(false);
        Form1->DefainClick(nullptr);
        mp->Timer1->setEnabled(false);
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        tries.judge(got, [&](const std::vector<Listener::Timed> &got) {
            return asStrummed(heard(got), chord, steps, stepClocks * ClockMs, ToleranceMs, attempt);
        });
    }
    tries.conclude();
}

}  // namespace
