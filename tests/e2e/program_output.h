// The program's output routed to an outside listener, and what the port reset sends last; shared
// by the end-to-end tests that play through the running program.
#pragma once

#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"

#include <gtest/gtest.h>

namespace e2e {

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

// The reset of a stopped play: sustain off and all notes off, channel by channel.
inline void appendPortReset(std::vector<Bytes> &messages)
{
    for (uint8_t ch = 0; ch < 16; ++ch) {
        messages.push_back({uint8_t(0xB0 | ch), 64, 0});
        messages.push_back({uint8_t(0xB0 | ch), 123, 0});
    }
}

}  // namespace e2e
