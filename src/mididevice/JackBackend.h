// The MIDI backend on JACK, with ports of our own.
//
// Our ports: an output port "Quorvantix" on the client `clientName` ("Quorvantix") and an input
// port "Quorvantix" on the client `clientName` + " In" (two clients, so both ports keep the
// names patchbays know). Both are made when the backend is first used and kept for its life:
// choosing a device connects it to our port by name, closing disconnects only that device, so
// what other programs connected to our ports stays connected.
//
// Threads: the caller's thread never makes a JACK request. A thread of ours makes every one
// (opening and closing our clients, listing ports, connecting), and all such threads of the
// process take turns, so no client is ever opened while another closes. The caller reads the
// device lists our thread made last (the first one is told through the change listener), and a
// choice or a close is noted for our thread to carry out: no call of the caller waits for our
// thread. A server that stops answering holds only our thread, and the caller is told "The
// JACK server does not answer." meanwhile. A choice our thread then cannot connect (the device
// went, JACK refused) is undone and told through the change listener (takeChoiceFailures);
// what was sent right after a choice waits in the output until the device is connected.
// Only awaitDelivery, at the program's end, waits for what a close handed over to reach the
// device (while our thread makes headway).
//
// Output never waits: sendShort puts the message into the output's sender (OutputSender), the
// sender into a lock-free ring while a server runs and the chosen device is connected, and our
// process callback moves what fits into the period's MIDI buffer. What waited longer than a
// second (the server stalled) is not played late: it goes back to the sender, which owes the
// releases of what it held. Without a server the sink takes nothing, so the sender keeps the
// releases of the notes that sound and sends them first once the chosen device is connected
// again. Closing an output lets what was handed to it reach the wire (bounded) before our thread
// disconnects the device. A new connection is live from JACK's next period on, so nothing goes
// out in the period it is made.
//
// The server: when it goes away (a restart, a crash) the shutdown callback tells the sink at
// once, and our thread looks for the server every 250 ms; once it is back our ports are made
// again under the names they had there (so two copies of the program do not swap names) and
// the chosen devices are connected again by name. A chosen device whose port appears again (the
// keyboard's program restarted) is connected again too; one whose connection was cut from
// outside while its port stayed is left as it is. JACK tells of new ports in a callback, which
// only wakes our thread. The owner hears of these changes through setChangeListener, on our
// thread. The JACK library's messages while the server is away are cut to one line per outage.
#pragma once

#include "mididevice/MidiDevice.h"

#include <memory>
#include <mutex>
#include <string>

// The text every failure carries while there is no server.
inline constexpr const char *JackNotRunning = "The JACK server is not running.";
// A device call's text when the server did not answer our other request in time.
inline constexpr const char *JackNotAnswering = "The JACK server does not answer.";
// The text while our first look for the server has not come back yet.
inline constexpr const char *JackAsking = "The JACK server is being asked for its devices.";

// nullptr when the program was built without JACK.
std::unique_ptr<MidiBackend> makeJackBackend(const std::string &clientName = "Quorvantix");

// The turn every JACK call of this process that may talk to the server takes: the JACK library
// can wait for good when one thread opens, starts or closes a client while another does. The
// backends' threads take it for each of their calls; other code of the process with JACK clients
// of its own takes it around opening, starting and closing them.
std::mutex &jackClientTurn();
