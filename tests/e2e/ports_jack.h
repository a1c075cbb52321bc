// A JACK client of a test's own, for what RtMidi cannot do: a port that is listed while its
// client does not run yet, and looking at who is connected to whom; and a listener read while
// it listens.
#pragma once

#include "e2e/jack_support.h"

#include <jack/jack.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct JackClient {
    jack_client_t *client = nullptr;
    explicit JackClient(const std::string &name, bool withOutput = false)
    {
        client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (client && withOutput)
            jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    }
    ~JackClient()
    {
        if (client)
            jack_client_close(client);
    }
    JackClient(const JackClient &) = delete;
    JackClient &operator=(const JackClient &) = delete;
    bool connected(const std::string &from, const std::string &to) const
    {
        const jack_port_t *port = client ? jack_port_by_name(client, from.c_str()) : nullptr;
        return port && jack_port_connected_to(port, to.c_str());
    }
    // A client sees a change of connections only from the server's next period on: this waits
    // (within a bound) until it sees `from` connected to `to` or not, as wanted.
    bool sees(const std::string &from, const std::string &to, bool wanted) const
    {
        return waitFor([&] { return connected(from, to) == wanted; }, std::chrono::milliseconds(3000));
    }
};

// Connects a port of its own to `to` and waits until `look` sees it: every change of
// connections made before is then seen too.
inline bool settle(const JackClient &look, const std::string &stem, const std::string &to)
{
    static int made = 0;
    const std::string name = stem + "-mark" + std::to_string(++made);
    JackClient mark(name, true);
    return mark.client && jack_activate(mark.client) == 0 && connect(name + ":out", to) &&
           look.sees(name + ":out", to, true);
}

// jack_midi_dump with its output line by line, so it can be read while it listens.
class LiveListener {
public:
    explicit LiveListener(const std::string &name)
        : name_(name), file_("/tmp/" + name + ".live"),
          pid_(start({"stdbuf", "-oL", "timeout", "120", "jack_midi_dump", name}, file_))
    {
    }
    ~LiveListener()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!waitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::milliseconds(2000))) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        std::remove(file_.c_str());
    }
    std::string port() const { return name_ + ":input"; }
    // The messages heard so far, as bytes.
    std::vector<Bytes> heard() const
    {
        std::vector<Bytes> messages;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            Bytes b;
            std::istringstream words(line.substr(colon + 1));
            for (std::string word; words >> word && word.size() == 2 && isxdigit(word[0]) && isxdigit(word[1]);)
                b.push_back(uint8_t(std::stoi(word, nullptr, 16)));
            if (!b.empty())
                messages.push_back(b);
        }
        return messages;
    }
    bool heardMessage(const Bytes &m) const
    {
        const std::vector<Bytes> h = heard();
        return std::find(h.begin(), h.end(), m) != h.end();
    }
    // Note-ons (with a velocity) heard so far.
    int noteOns() const
    {
        int n = 0;
        for (const Bytes &b : heard())
            n += b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0;
        return n;
    }
    // Waits until the listener takes connections (see Listener::waitUntilReady).
    bool waitUntilReady()
    {
        OutsideSender probe(name_ + "-probe");
        return waitFor([&] { return connect(name_ + "-probe:out", port()); }, std::chrono::milliseconds(30000));
    }

private:
    std::string name_, file_;
    pid_t pid_;
};

}  // namespace e2e
