// The running program on the JACK server scripts/test starts, its output routed to an outside
// listener, and what the port reset sends last; shared by the end-to-end tests that play through
// the running program.
#pragma once

#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

// The program started on JACK under the client `client`; skipped without QUORVANTIX_E2E.
// A test's own state goes back in tidy(); then the clock stops and the ports close.
class ProgramOnJackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUORVANTIX_E2E"))
            GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
        dlg = &startProgramOn(makeRtMidiBackend(MidiApiChoice::Jack, client));
        ASSERT_EQ(midiBackend().apiName(), "jack");
        mp = midiplayer;
    }
    void TearDown() override
    {
        if (!Form1 || !mp)
            return;
        tidy();
        mp->Timer1->setEnabled(false);
        Form1->shutdownPorts();
        processEvents();
    }
    virtual void tidy() {}
    const std::string client = unique("qv-prog");
    ScriptedDialogs *dlg = nullptr;
    Tmidiplayer *mp = nullptr;
};

// Waits until the listener takes connections, then chooses it under "Midi Out".
inline ::testing::AssertionResult routeOutputTo(Listener &listener)
{
    if (!listener.running())
        return ::testing::AssertionFailure() << "jack_midi_dump did not start";
    if (!listener.waitUntilReady())
        return ::testing::AssertionFailure() << "the listener never took a connection";
    int out = -2;
    if (!waitFor([&] { return (out = findOutput(midiBackend(), listener.port())) >= 0; }))
        return ::testing::AssertionFailure() << listener.port() << " is not listed as an output";
    Form1->MidiOutItemClick(out);
    if (!LayoutForm->FMIDIPortOk)
        return ::testing::AssertionFailure() << "the output port did not open";
    return ::testing::AssertionSuccess();
}

// Runs the program's event loop (its clock, the input's queued calls) for a while.
inline void runFor(std::chrono::milliseconds d)
{
    const auto end = Clock::now() + d;
    while (Clock::now() < end) {
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the outside client `client` is listed, then chooses it under "Midi In"; with
// `clock`, "Receive Midi Clock " is checked too.
inline ::testing::AssertionResult takeInputFrom(const std::string &client, bool clock)
{
    int in = -2;
    if (!waitFor([&] { return (in = findInput(midiBackend(), client + ":out")) >= 0; }))
        return ::testing::AssertionFailure() << client << ":out is not listed as an input";
    Form1->MidiInItemClick(in);
    if (Form1->MidiInput1->State() != misOpen)
        return ::testing::AssertionFailure() << "the input did not open";
    if (clock && !Form1->Defain->Checked())
        Form1->DefainClick(nullptr);
    if (clock && !Form1->Defain->Checked())
        return ::testing::AssertionFailure() << "\"Receive Midi Clock \" stays unchecked";
    return ::testing::AssertionSuccess();
}

// The reset of a stopped play: sustain off and all notes off, channel by channel.
inline void appendPortReset(std::vector<Bytes> &messages)
{
    for (uint8_t ch = 0; ch < 16; ++ch) {
        messages.push_back({uint8_t(0xB0 | ch), 64, 0});
        messages.push_back({uint8_t(0xB0 | ch), 123, 0});
    }
}

}  // namespace e2e
