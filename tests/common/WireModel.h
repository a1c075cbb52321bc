#pragma once
// What a listener at the far end of the MIDI cable would hear, built from the raw bytes the
// program handed over, with no help from the program's own classes: per channel and key, whether
// it sounds and since which tick it was last struck. It notes the faults a musician hears:
// a key struck again while it sounds, a key left sounding longer than a pass since its
// strike, and (through the strike counts) a part that falls silent. It keeps the strikes and
// the releases it heard, for tests that judge when notes began and ended.
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class WireModel {
public:
    using Key = std::pair<int, int>;  // channel 1..16, note
    using Keys = std::set<Key>;       // a key sounds or not: a second strike is a fault, one release ends it
    using Msgs = std::vector<std::vector<uint8_t>>;
    enum Kind { Restruck, TooLong, Silent };
    struct Fault {
        long tick;
        std::string what;
        Kind kind;
        int chan;       // the key's channel; for Silent, one channel of the silent part
        int note = -1;  // the key's note; none for Silent
    };
    // What a channel's all-notes-off or all-sound-off does. A synth ends the channel's keys with
    // it; a test that holds each part to ending its own notes one by one takes it as ending
    // nothing, so a blanket reset cannot hide a note the part forgot.
    enum AllOff { EndsKeys, EndsNothing };
    struct Strike {
        long tick;
        int chan, note;
    };
    struct Release {
        long tick;
        int chan, note;
        long struck;  // the tick of the strike it ends
    };

    explicit WireModel(AllOff alloff = EndsKeys) : alloff_(alloff) {}
    // Heard from a moment when `sounding` sounded (struck at tick 0).
    WireModel(const Keys &sounding, AllOff alloff) : alloff_(alloff)
    {
        for (const Key &k : sounding)
            on_[k] = 0;
    }
    // The keys `msgs` leave sounding, heard from silence, as a test reads one handler's bytes.
    explicit WireModel(const Msgs &msgs, AllOff alloff = EndsKeys) : alloff_(alloff) { feed(msgs, 0); }

    // The keys `msgs` leave sounding and the faults heard on the way, each message a tick after
    // the one before, as a test reads a send log.
    static WireModel inturn(const Msgs &msgs, AllOff alloff = EndsKeys)
    {
        WireModel w(alloff);
        long t = 0;
        for (const auto &b : msgs)
            w.feed(b, ++t);
        return w;
    }

    // The keys `msgs` leave sounding when `before` sounded.
    static Keys after(const Msgs &msgs, const Keys &before, AllOff alloff)
    {
        WireModel w(before, alloff);
        w.feed(msgs, 1);
        return w.keys();
    }

    // Takes one message as it went out at `tick`.
    void feed(const std::vector<uint8_t> &b, long tick)
    {
        if (b.empty() || b[0] < 0x80 || b[0] >= 0xF0)
            return;
        const int kind = b[0] & 0xF0, chan = (b[0] & 15) + 1;
        if (b.size() < 3)
            return;
        if (kind == 0x90 && b[2] > 0) {
            const Key k{chan, b[1]};
            if (auto it = on_.find(k); it != on_.end())
                faults.push_back({tick, "ch" + std::to_string(chan) + " note " + std::to_string(b[1]) +
                                            " struck again while it sounds (struck at tick " +
                                            std::to_string(it->second) + ")",
                                  Restruck, chan, b[1]});
            on_[k] = tick;
            ++strikes_[chan];
            strikelog.push_back({tick, chan, b[1]});
        } else if (kind == 0x80 || kind == 0x90) {
            if (auto it = on_.find({chan, b[1]}); it != on_.end()) {
                releaselog.push_back({tick, chan, b[1], it->second});
                on_.erase(it);
            } else {
                ++needless;
                needlesslog.push_back({chan, b[1]});
            }
        } else if (kind == 0xB0 && (b[1] == 123 || b[1] == 120) && alloff_ == EndsKeys) {
            for (auto it = on_.begin(); it != on_.end();)
                it = it->first.first == chan ? on_.erase(it) : std::next(it);
        }
    }
    // Takes the messages that went out together at `tick`.
    void feed(const Msgs &msgs, long tick)
    {
        for (const auto &b : msgs)
            feed(b, tick);
    }

    // The keys that at `tick` have sounded longer than `limit` ticks since their strike.
    std::vector<Key> stale(long tick, long limit) const
    {
        std::vector<Key> v;
        for (const auto &[k, at] : on_)
            if (tick - at > limit)
                v.push_back(k);
        return v;
    }
    // Notes every key that at `tick` has sounded longer than `limit` ticks since its strike
    // (once per strike).
    void checklength(long tick, long limit)
    {
        for (const Key &k : stale(tick, limit)) {
            const long at = on_.at(k);
            if (auto it = told_.find(k); it != told_.end() && it->second == at)
                continue;
            told_[k] = at;
            faults.push_back({tick, "ch" + std::to_string(k.first) + " note " + std::to_string(k.second) +
                                        " sounds since tick " + std::to_string(at) + ", longer than a pass",
                              TooLong, k.first, k.second});
        }
    }
    // The faults noted so far, one a line ("" when there are none).
    std::string told() const
    {
        std::string s;
        for (const Fault &f : faults)
            s += "tick " + std::to_string(f.tick) + ": " + f.what + "\n";
        return s;
    }

    // Nothing sounds and no fault was heard.
    bool clean() const { return on_.empty() && faults.empty(); }
    // What still sounds and the faults, for a failure message.
    std::string summary() const
    {
        std::string s;
        for (const auto &[k, at] : on_)
            s += " ch" + std::to_string(k.first) + ":" + std::to_string(k.second);
        for (const Fault &f : faults)
            s += "; " + f.what;
        return s;
    }

    // Strike counts start again from 0.
    void countfromhere() { strikes_.clear(); }
    int strikes(int chan) const
    {
        auto it = strikes_.find(chan);
        return it == strikes_.end() ? 0 : it->second;
    }
    // Strikes on every channel.
    int strikes() const
    {
        int n = 0;
        for (const auto &[chan, count] : strikes_)
            n += count;
        return n;
    }
    const std::map<Key, long> &sounding() const { return on_; }
    Keys keys() const
    {
        Keys v;
        for (const auto &[k, at] : on_)
            v.insert(k);
        return v;
    }
    std::vector<Key> soundingkeys() const
    {
        std::vector<Key> v;
        for (const auto &[k, at] : on_)
            v.push_back(k);
        return v;
    }
    bool sounds(int chan, int note) const { return on_.count({chan, note}) > 0; }

    std::vector<Fault> faults;
    std::vector<Strike> strikelog;
    std::vector<Release> releaselog;
    int needless = 0;               // note-offs of keys that did not sound
    std::vector<Key> needlesslog;   // their keys, in turn

private:
    AllOff alloff_;
    std::map<Key, long> on_;  // key -> tick of its last strike
    std::map<Key, long> told_;  // key -> the strike its overlong sound was noted for
    std::map<int, int> strikes_;
};
