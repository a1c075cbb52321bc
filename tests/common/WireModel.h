#pragma once
// What a listener at the far end of the MIDI cable would hear, built from the raw bytes the
// program handed over, with no help from the program's own classes: per channel and key, whether
// it sounds and since which tick it was last struck. It notes the faults a musician hears:
// a key struck again while it still sounds, a key left sounding longer than a pass since its
// strike, and (through the strike counts) a part that falls silent.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class WireModel {
public:
    using Key = std::pair<int, int>;  // channel 1..16, note
    enum Kind { Restruck, TooLong, Silent };
    struct Fault {
        long tick;
        std::string what;
        Kind kind;
        int chan;  // the key's channel; for Silent, one channel of the silent part
    };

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
                                  Restruck, chan});
            on_[k] = tick;
            ++strikes_[chan];
        } else if (kind == 0x80 || kind == 0x90) {
            on_.erase({chan, b[1]});
        } else if (kind == 0xB0 && (b[1] == 123 || b[1] == 120)) {
            // All notes off / all sound off end every key of the channel.
            for (auto it = on_.begin(); it != on_.end();)
                it = it->first.first == chan ? on_.erase(it) : std::next(it);
        }
    }

    // Notes every key that at `tick` has sounded longer than `limit` ticks since its strike
    // (once per strike).
    void checklength(long tick, long limit)
    {
        for (const auto &[k, at] : on_)
            if (tick - at > limit && told_[k] != at) {
                told_[k] = at;
                faults.push_back({tick, "ch" + std::to_string(k.first) + " note " + std::to_string(k.second) +
                                            " sounds since tick " + std::to_string(at) + ", longer than a pass",
                                  TooLong, k.first});
            }
    }

    // Strike counts per channel start again from 0.
    void countfromhere() { strikes_.clear(); }
    int strikes(int chan) const
    {
        auto it = strikes_.find(chan);
        return it == strikes_.end() ? 0 : it->second;
    }
    const std::map<Key, long> &sounding() const { return on_; }

    std::vector<Fault> faults;

private:
    std::map<Key, long> on_;  // key -> tick of its last strike
    std::map<Key, long> told_;
    std::map<int, int> strikes_;
};
