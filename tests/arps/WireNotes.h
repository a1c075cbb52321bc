#pragma once
// A model of the wire of the tests' own, read tick by tick from the bytes the program sent: per
// channel and note, whether it sounds and the tick of the strike that sounds. It reports a note
// struck again while it sounds and a note sounding longer than a limit since its strike.
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The wire, tick by tick: per channel and note the tick of the strike that sounds.
class WireNotes {
public:
    void read(int tick, const std::vector<std::vector<uint8_t>> &msgs)
    {
        for (const std::vector<uint8_t> &b : msgs) {
            if (b.size() < 3)
                continue;
            const int kind = b[0] & 0xF0, chan = (b[0] & 0x0F) + 1;
            if (kind == 0xB0 && (b[1] == 120 || b[1] == 123)) {
                for (auto it = on_.begin(); it != on_.end();)
                    it = it->first.first == chan ? on_.erase(it) : std::next(it);
                continue;
            }
            if (kind != 0x80 && kind != 0x90)
                continue;
            const std::pair<int, int> key{chan, b[1]};
            if (kind == 0x90 && b[2] > 0) {
                ++strikes;
                if (on_.count(key))
                    note(tick, key, "struck while it sounds");
                on_[key] = tick;
            } else {
                on_.erase(key);
            }
        }
    }
    // After a tick: every note struck `limit` or more ticks ago has ended.
    void check(int tick, int limit)
    {
        for (const auto &[key, at] : on_)
            if (tick - at >= limit)
                note(tick, key, "still sounds, struck at tick " + std::to_string(at));
    }
    std::string faults;
    int strikes = 0;

private:
    void note(int tick, std::pair<int, int> key, const std::string &what)
    {
        // One line per note and kind is enough to see the fault.
        const std::string line = "channel " + std::to_string(key.first) + " note " +
                                 std::to_string(key.second) + " " + what;
        if (faults.find(line) == std::string::npos)
            faults += "tick " + std::to_string(tick) + ": " + line + "\n";
    }
    std::map<std::pair<int, int>, int> on_;
};
