// The running program on the JACK server scripts/test starts, its output routed to an outside
// listener, and what the port reset sends last; shared by the end-to-end tests that play through
// the running program.
#pragma once

#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/ports_jack.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "fretboard/Guitgraph.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"

#include <algorithm>
#include <array>
#include <vector>
#include <tuple>
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

// What the wire carries of what the program hands to the port, kept by the test itself (no
// record of the port's or the sender's is asked): a note-on sounds its key; a note-off goes out
// only for a key that was struck more often than released (the port drops the others), an
// all-notes-off or all-sound-off controller ends its channel's keys, and the port's reset sends
// a note-off per key it left sounding, then sustain off and all notes off, channel by channel.
class WireRecord {
public:
    // False when the wire does not carry the message (a note-off of a silent key).
    bool carries(const uint8_t *b, int length)
    {
        if (length < 3)
            return true;
        const int kind = b[0] & 0xF0, ch = b[0] & 15, key = b[1] & 127;
        if (kind == 0x90 && b[2] > 0) {
            ++count[ch][key];
            sounds[ch][key] = true;
            return true;
        }
        if (kind == 0x80 || kind == 0x90) {
            sounds[ch][key] = false;
            if (count[ch][key] == 0)
                return false;
            --count[ch][key];
            return true;
        }
        if (kind == 0xB0 && (b[1] == 120 || b[1] == 123)) {
            count[ch].fill(0);
            sounds[ch].fill(false);
        }
        return true;
    }
    // The port's reset, as packed messages in wire order.
    std::vector<uint32_t> reset() const
    {
        std::vector<uint32_t> v;
        for (int ch = 0; ch < 16; ++ch) {
            for (int key = 0; key < 128; ++key)
                if (sounds[ch][key])
                    v.push_back(uint32_t(0x80 | ch) | uint32_t(key) << 8);
            v.push_back(uint32_t(0xB0 | ch) | 64u << 8);
            v.push_back(uint32_t(0xB0 | ch) | 123u << 8);
        }
        return v;
    }

private:
    std::array<std::array<int, 128>, 16> count{};
    std::array<std::array<bool, 128>, 16> sounds{};
};

// A backend that hands every call on to the JACK backend it wraps; a test's wrapper overrides
// only the calls it watches.
class PassingBackend : public MidiBackend {
public:
    explicit PassingBackend(std::unique_ptr<MidiBackend> inner) : in(std::move(inner)) {}

    std::string apiName() const override { return in->apiName(); }
    int outputCount() override { return in->outputCount(); }
    int outputCaps(int d, MidiCaps &c) override { return in->outputCaps(d, c); }
    int openOutput(int d, MidiHandle &h) override { return in->openOutput(d, h); }
    int sendShort(MidiHandle h, uint32_t m) override { return in->sendShort(h, m); }
    int resetOutput(MidiHandle h) override { return in->resetOutput(h); }
    int closeOutput(MidiHandle h) override { return in->closeOutput(h); }
    int inputCount() override { return in->inputCount(); }
    int inputCaps(int d, MidiCaps &c) override { return in->inputCaps(d, c); }
    int openInput(int d, MidiInCallback cb, void *u, MidiHandle &h) override { return in->openInput(d, cb, u, h); }
    int startInput(MidiHandle h) override { return in->startInput(h); }
    int stopInput(MidiHandle h) override { return in->stopInput(h); }
    int resetInput(MidiHandle h) override { return in->resetInput(h); }
    int closeInput(MidiHandle h) override { return in->closeInput(h); }
    int prepareSysexBuffer(MidiHandle h, MidiHdr *b) override { return in->prepareSysexBuffer(h, b); }
    int unprepareSysexBuffer(MidiHandle h, MidiHdr *b) override { return in->unprepareSysexBuffer(h, b); }
    int addSysexBuffer(MidiHandle h, MidiHdr *b) override { return in->addSysexBuffer(h, b); }
    std::string errorText(int e) const override { return in->errorText(e); }
    std::string systemProblem() override { return in->systemProblem(); }
    void setChangeListener(std::function<void()> f) override { in->setChangeListener(std::move(f)); }
    void awaitInput(const std::string &name) override { in->awaitInput(name); }

protected:
    std::unique_ptr<MidiBackend> in;
};

// The program's own record of what it sent and when: the JACK backend with every short message
// noted on the steady clock as the program hands it over, as the wire carries it.
class SendLog : public PassingBackend {
public:
    using PassingBackend::PassingBackend;
    struct Sent {
        Clock::time_point at;
        uint32_t message;
    };
    std::vector<Sent> sent;  // GUI thread only

    int sendShort(MidiHandle h, uint32_t m) override
    {
        const int err = in->sendShort(h, m);
        if (err == 0)
            note(m);
        return err;
    }
    int resetOutput(MidiHandle h) override
    {
        const std::vector<uint32_t> reset = wire.reset();
        const int err = in->resetOutput(h);
        if (err == 0)
            for (uint32_t m : reset)
                note(m);
        return err;
    }

private:
    // The bytes of a short message the wire can carry, or none (a bad status or data byte).
    static std::vector<uint8_t> bytesof(uint32_t m)
    {
        const uint8_t status = uint8_t(m);
        size_t n = 0;
        if (status >= 0x80 && status < 0xF0)
            n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        else if (status == 0xF1 || status == 0xF3)
            n = 2;
        else if (status == 0xF2)
            n = 3;
        else if (status >= 0xF6 && status != 0xF7)
            n = 1;
        std::vector<uint8_t> b;
        for (size_t i = 0; i < n; ++i)
            b.push_back(uint8_t(m >> (8 * i)));
        for (size_t i = 1; i < b.size(); ++i)
            if (b[i] > 127)
                return {};
        return b;
    }
    void note(uint32_t m)
    {
        const std::vector<uint8_t> b = bytesof(m);
        if (!b.empty() && wire.carries(b.data(), int(b.size())))
            sent.push_back({Clock::now(), m});
    }
    WireRecord wire;
};

inline SendLog *sendLog = nullptr;

// How unevenly JACK carried the note-ons from the program to the listener: each heard note-on
// is paired in order with the program's send of the same bytes, and the spread of
// (heard - sent) over the pairs is returned, in ms. A spread of a period or two is the
// server's cycle; more is a server or listener that did not get the processor in time.
inline double deliverySpreadMs(const std::vector<Listener::Timed> &heard, const std::vector<SendLog::Sent> &sent)
{
    auto isOn = [](uint32_t m) { return (m & 0xF0) == 0x90 && ((m >> 16) & 0x7F) > 0; };
    double lo = 1e300, hi = -1e300;
    size_t j = 0;
    for (const auto &h : heard) {
        if (h.bytes.size() != 3 || (h.bytes[0] & 0xF0) != 0x90 || h.bytes[2] == 0)
            continue;
        const uint32_t m = h.bytes[0] | (uint32_t(h.bytes[1]) << 8) | (uint32_t(h.bytes[2]) << 16);
        while (j < sent.size() && !(isOn(sent[j].message) && sent[j].message == m))
            ++j;
        if (j == sent.size())
            break;
        const double sentMs = std::chrono::duration<double, std::milli>(sent[j].at - sent[0].at).count();
        const double d = h.frames * 1000.0 / JackSampleRate - sentMs;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        ++j;
    }
    return hi >= lo ? hi - lo : 0;
}

// Runs the program's event loop until `done` holds, within a bound (false once the bound passed).
template <class Pred>
bool runUntil(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    return waitFor(
        [&] {
            processEvents();
            return done();
        },
        limit);
}

// The program started on JACK under the client `client`; skipped without QUORVANTIX_E2E.
// A test's own state goes back in tidy(); then the clock stops and the ports close.
class ProgramOnJackTest : public ::testing::Test, public ProgramWatch {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUORVANTIX_E2E"))
            GTEST_SKIP() << "QUORVANTIX_E2E is not set (scripts/test starts a JACK server)";
        auto log = std::make_unique<SendLog>(makeRtMidiBackend(MidiApiChoice::Jack, client));
        SendLog *made = log.get();
        dlg = &startProgramOn(std::move(log));  // the first start in the process keeps its backend
        if (&midiBackend() == made)
            sendLog = made;
        ASSERT_EQ(midiBackend().apiName(), "jack");
        backToStartState();
        mp = midiplayer;
        divisors = {mp->mainsfv, mp->mainsfvtmp, mp->accsfv, mp->acc2sfv, GuitarGraph->mainsfv};
        // Each tick notes how far behind its deadline it ran: the program's own view of the load.
        tick = mp->Timer1->OnTimer;
        mp->Timer1->OnTimer = [this](TObject *s) {
            tickLateMs = std::max(tickLateMs, std::chrono::duration<double, std::milli>(
                                                  TPlayerClock::clock::now() - mp->Timer1->deadline()).count());
            ++ticks;
            tick(s);
        };
        restarts = mp->Timer1->restarts();
    }
    void TearDown() override
    {
        if (!Form1 || !mp)
            return;
        mp->Timer1->OnTimer = tick;
        tidy();
        mp->Timer1->setEnabled(false);
        // Following an outside clock raised the clock divisors; a test that set them itself
        // leaves them for the next test's clock otherwise.
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        Form1->shutdownPorts();
        mp->Timer1->setEnabled(false);
        std::tie(mp->mainsfv, mp->mainsfvtmp, mp->accsfv, mp->acc2sfv, GuitarGraph->mainsfv) = divisors;
        processEvents();
    }
    virtual void tidy() {}
    // Plays on (runs the event loop) until the Player's clock has ticked as often as it does in
    // `d` on a machine that keeps time: the program's own count decides how much is played, so a
    // loaded machine makes the run longer, not shorter (within a bound; false past it).
    bool playTicksOf(std::chrono::milliseconds d)
    {
        const int want = ticks + int(d.count() / std::max(1u, mp->Timer1->Interval()));
        return runUntil([&] { return ticks >= want; }, 10 * d + std::chrono::milliseconds(5000));
    }
    // The attempts of a timing check, told how late the Player's clock ran (a schedule started
    // anew after a stall counts as a stall) and how evenly JACK carried what the program sent.
    TimedAttempts timedAttempts() { return TimedAttempts(this); }
    void restart() override
    {
        tickLateMs = 0;
        ticks = 0;
        restarts = mp->Timer1->restarts();
        if (sendLog)
            sendLog->sent.clear();
    }
    std::vector<Listener::Timed> sent() override
    {
        std::vector<Listener::Timed> v;
        if (!sendLog || sendLog->sent.empty())
            return v;
        for (const SendLog::Sent &m : sendLog->sent) {
            Listener::Timed t;
            t.frames = std::chrono::duration<double>(m.at - sendLog->sent[0].at).count() * JackSampleRate;
            const uint8_t status = uint8_t(m.message);
            const size_t n = (status >= 0xC0 && status < 0xE0) || status == 0xF1 || status == 0xF3 ? 2
                             : status >= 0xF6                                                   ? 1
                                                                                                : 3;
            for (size_t i = 0; i < n; ++i)
                t.bytes.push_back(uint8_t(m.message >> (8 * i)));
            v.push_back(t);
        }
        return v;
    }
    LoadSeen seen(const std::vector<Listener::Timed> &got) override
    {
        LoadSeen l;
        l.clockTicked = ticks > 0;
        l.clockLateMs = tickLateMs;
        if (mp->Timer1->restarts() != restarts)
            l.clockLateMs = std::max(l.clockLateMs, double(mp->Timer1->maxcatchup().count()));
        if (sendLog)
            l.deliverySpreadMs = deliverySpreadMs(got, sendLog->sent);
        return l;
    }
    TNotifyEvent tick;
    double tickLateMs = 0;
    int ticks = 0;
    uint32_t restarts = 0;
    const std::string client = unique("qv-prog");
    ScriptedDialogs *dlg = nullptr;
    Tmidiplayer *mp = nullptr;
    std::tuple<int16_t, int16_t, int16_t, int16_t, int16_t> divisors;
};

// Waits until the listener takes connections, then chooses it under "Midi Out".
// Opens the port menu and clicks the item captioned `port` in `items` with `click`, as a
// musician does: the items are the devices listed as the menu opened, and a port coming or going
// meanwhile moves the backend's list, not the captions. False when no item shows the port.
template <class Items, class Click>
bool clickItemCaptioned(const Items &items, const std::string &port, Click click)
{
    Form1->PortMenuPopup();
    for (int d = 0; d <= 20; ++d)
        if (items[d]->Visible() && items[d]->Caption() == port) {
            click(d);
            return true;
        }
    return false;
}
inline bool clickMidiOut(const std::string &port)
{
    return clickItemCaptioned(Form1->midiOutItems, port, [](int d) { Form1->MidiOutItemClick(d); });
}
inline bool clickMidiIn(const std::string &port)
{
    return clickItemCaptioned(Form1->midiInItems, port, [](int d) { Form1->MidiInItemClick(d); });
}

inline ::testing::AssertionResult routeOutputTo(Listener &listener)
{
    if (!listener.running())
        return ::testing::AssertionFailure() << "jack_midi_dump did not start";
    if (!listener.waitUntilReady())
        return ::testing::AssertionFailure() << "the listener never took a connection";
    int out = -2;
    if (!waitFor([&] { return (out = findOutput(midiBackend(), listener.port())) >= 0; }))
        return ::testing::AssertionFailure() << listener.port() << " is not listed as an output";
    if (!waitFor([&] { return clickMidiOut(listener.port()); }))
        return ::testing::AssertionFailure() << listener.port() << " is not in the \"Midi Out\" menu";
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
    if (!waitFor([&] { return clickMidiIn(client + ":out"); }))
        return ::testing::AssertionFailure() << client << ":out is not in the \"Midi In\" menu";
    if (Form1->MidiInput1->State() != misOpen)
        return ::testing::AssertionFailure() << "the input did not open";
    if (!connectedSoon(client + ":out"))
        return ::testing::AssertionFailure() << client << ":out was never connected to the input";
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
