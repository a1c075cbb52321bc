// A JACK client of a test's own, for what RtMidi cannot do: a port that is listed while its
// client does not run yet, and looking at who is connected to whom.
#pragma once

#include "e2e/jack_support.h"
#include "mididevice/JackBackend.h"

#include <jack/jack.h>

#include <string>
#include <vector>

namespace e2e {

struct JackClient {
    jack_client_t *client = nullptr;
    // With an output port, the client runs a period of its own once activated, as every MIDI
    // program does: JACK runs no client whose input is connected to a client that does not run,
    // so a device without one would hold our input client still.
    // Opened, started and closed in turn with the backend's JACK calls (see jackClientTurn).
    explicit JackClient(const std::string &name, bool withOutput = false)
    {
        std::lock_guard turn(jackClientTurn());
        client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (client && withOutput) {
            jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            jack_set_process_callback(client, [](jack_nframes_t, void *) { return 0; }, nullptr);
        }
    }
    ~JackClient()
    {
        std::lock_guard turn(jackClientTurn());
        if (client)
            jack_client_close(client);
    }
    bool activate()
    {
        std::lock_guard turn(jackClientTurn());
        return client && jack_activate(client) == 0;
    }
    JackClient(const JackClient &) = delete;
    JackClient &operator=(const JackClient &) = delete;
    bool connected(const std::string &from, const std::string &to) const
    {
        // Both ports looked up first: the library complains on stderr of a name it does not know.
        const jack_port_t *port = client ? jack_port_by_name(client, from.c_str()) : nullptr;
        return port && jack_port_by_name(client, to.c_str()) && jack_port_connected_to(port, to.c_str());
    }
    // A client sees a change of connections only from the server's next period on: this waits
    // (within a bound) until it sees `from` connected to `to` or not, as wanted.
    bool sees(const std::string &from, const std::string &to, bool wanted) const
    {
        return waitFor([&] { return connected(from, to) == wanted; }, std::chrono::milliseconds(3000));
    }
};

// Waits (within a bound) until JACK shows the port `from` connected to some port: the backend
// connects a chosen input device on a thread of its own, and what the device sends before the
// connection is there reaches no one.
inline bool connectedSoon(const std::string &from)
{
    JackClient look(unique("qv-in-look"));
    return look.client && waitFor([&] {
        const jack_port_t *p = jack_port_by_name(look.client, from.c_str());
        return p && jack_port_connected(p) > 0;
    }, std::chrono::milliseconds(5000));
}

// Connects a port of its own to `to` and waits until `look` sees it: every change of
// connections made before is then seen too. A failure says which step failed.
inline testing::AssertionResult settle(const JackClient &look, const std::string &stem, const std::string &to)
{
    static int made = 0;
    const std::string name = stem + "-mark" + std::to_string(++made);
    JackClient mark(name, true);
    if (!mark.client)
        return testing::AssertionFailure() << "the mark's client " << name << " did not open";
    if (!mark.activate())
        return testing::AssertionFailure() << "the mark's client " << name << " did not start";
    const std::string said = "/tmp/" + name + ".said";
    const pid_t connecting = start({"jack_connect", name + ":out", to}, said);
    int status = 0;
    const bool connected = connecting > 0 && waitpid(connecting, &status, 0) == connecting && WIFEXITED(status) &&
                           WEXITSTATUS(status) == 0;
    std::ifstream saidFile(said);
    const std::string saying((std::istreambuf_iterator<char>(saidFile)), std::istreambuf_iterator<char>());
    std::remove(said.c_str());
    if (!connected) {
        const auto there = [&](const std::string &port) {
            return jack_port_by_name(look.client, port.c_str()) ? " is there" : " is missing";
        };
        return testing::AssertionFailure() << "jack_connect " << name << ":out " << to << " failed (" << saying
                                           << "); now " << to << there(to) << ", " << name << ":out"
                                           << there(name + ":out");
    }
    if (!look.sees(name + ":out", to, true))
        return testing::AssertionFailure() << name << ":out was not seen connected to " << to;
    return testing::AssertionSuccess();
}

}  // namespace e2e
