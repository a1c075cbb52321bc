// The MIDI backend on JACK, with ports of our own.
//
// Our ports: an output port "Quorvantix" on the client `clientName` ("Quorvantix") and an input
// port "Quorvantix" on the client `clientName` + " In" (two clients, so both ports keep the
// names patchbays know). Both are made when the backend is first used and kept for its life:
// choosing a device connects it to our port by name, closing disconnects only that device, so
// what other programs connected to our ports stays connected.
//
// Output never waits: sendShort puts the message into the output's sender (OutputSender), the
// sender into a lock-free ring, and our process callback moves what fits into the period's MIDI
// buffer. Closing an output lets what was handed to it reach the wire (bounded) before the
// device is disconnected. A new connection is live from JACK's next period on, so nothing goes
// out in the period it is made.
//
// The server: when it goes away (a restart, a crash) the shutdown callback tells the sender at
// once (what it is handed is dropped from then on), and a thread of ours, never the caller's,
// looks for the server every 250 ms; once it is back our ports are made again under the same
// names and the chosen devices are connected again by name. A chosen device whose port comes
// again (the keyboard's program restarted) is connected again too: JACK tells of new ports in a
// callback, which only wakes our thread. The owner hears of these changes through
// setChangeListener, on our thread.
#pragma once

#include "mididevice/MidiDevice.h"

#include <memory>
#include <string>

// The text every failure carries while there is no server.
inline constexpr const char *JackNotRunning = "The JACK server is not running.";
// A device call's text when the server did not answer our other request in time.
inline constexpr const char *JackNotAnswering = "The JACK server does not answer.";

// nullptr when the program was built without JACK.
std::unique_ptr<MidiBackend> makeJackBackend(const std::string &clientName = "Quorvantix");
