#pragma once
// The seeded edit walks' engine: a walk is a list of steps (ticks to wait, an action, its
// argument) drawn from a seed; a walk that fails is printed as its steps and, when asked
// (QV_WALK_REDUCE=1), reduced by delta reduction to a shorter walk showing the same fault.
#include "common/WireModel.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace walk {

struct Step {
    int wait;  // ticks before the action
    int action;
    int arg;
};

struct Outcome {
    std::vector<WireModel::Fault> faults;
    bool failed() const { return !faults.empty(); }
};

// An action of a walk: its name, how many arguments it draws from (0..args-1).
struct Named {
    const char *name;
    int args;
};

inline std::vector<Step> draw(unsigned seed, int length, const std::vector<Named> &actions)
{
    std::mt19937 rng(seed);
    std::vector<Step> w;
    for (int i = 0; i < length; ++i) {
        Step s;
        s.wait = int(rng() % 14);
        s.action = int(rng() % unsigned(actions.size()));
        s.arg = int(rng() % unsigned(actions[size_t(s.action)].args));
        w.push_back(s);
    }
    return w;
}

inline std::string text(const std::vector<Step> &w, const std::vector<Named> &actions)
{
    std::ostringstream o;
    for (const Step &s : w)
        o << "  +" << s.wait << " " << actions[size_t(s.action)].name << "(" << s.arg << ")\n";
    return o.str();
}

inline std::string text(const Outcome &o)
{
    std::ostringstream s;
    size_t k = 0;
    for (const auto &f : o.faults) {
        if (++k > 8) {
            s << "  ... " << o.faults.size() - 8 << " more\n";
            break;
        }
        s << "  tick " << f.tick << ": " << f.what << "\n";
    }
    return s.str();
}

// A shorter walk for which `fails` still holds (delta reduction over the steps).
inline std::vector<Step> reduce(std::vector<Step> w, const std::function<bool(const std::vector<Step> &)> &fails)
{
    size_t chunks = 2;
    while (w.size() >= 2) {
        const size_t size = (w.size() + chunks - 1) / chunks;
        bool smaller = false;
        for (size_t from = 0; from < w.size(); from += size) {
            std::vector<Step> rest(w.begin(), w.begin() + long(from));
            rest.insert(rest.end(), w.begin() + long(std::min(w.size(), from + size)), w.end());
            if (fails(rest)) {
                w = rest;
                chunks = std::max<size_t>(chunks - 1, 2);
                smaller = true;
                break;
            }
        }
        if (!smaller) {
            if (chunks >= w.size())
                break;
            chunks = std::min(w.size(), chunks * 2);
        }
    }
    return w;
}

// Walks seed `seed`; returns "" when the walk passes, else the report: the faults, the walk,
// and with QV_WALK_REDUCE=1 a shorter walk showing the same kind of fault in the same part
// (`part` maps a channel to its part).
inline std::string walkseed(unsigned seed, int length, const std::vector<Named> &actions,
                            const std::function<Outcome(const std::vector<Step> &)> &run,
                            const std::function<int(int)> &part)
{
    const std::vector<Step> w = draw(seed, length, actions);
    const Outcome o = run(w);
    if (!o.failed())
        return "";
    std::string msg = "seed " + std::to_string(seed) + ":\n" + text(o) + "the walk:\n" + text(w, actions);
    if (const char *r = std::getenv("QV_WALK_REDUCE"); r && *r == '1') {
        const WireModel::Fault f = o.faults.front();
        const std::vector<Step> small = reduce(w, [&](const std::vector<Step> &v) {
            for (const auto &g : run(v).faults)
                if (g.kind == f.kind && part(g.chan) == part(f.chan))
                    return true;
            return false;
        });
        msg += "reduced to:\n" + text(small, actions) + "which gives:\n" + text(run(small));
    }
    return msg;
}

// The seeds of the longer run: QV_WALK_SEEDS=n seeds from QV_WALK_FIRST (1 when unset); none
// without QV_WALK_SEEDS.
inline std::vector<unsigned> seedsfromenv()
{
    std::vector<unsigned> v;
    const char *n = std::getenv("QV_WALK_SEEDS");
    if (!n)
        return v;
    const char *first = std::getenv("QV_WALK_FIRST");
    const unsigned from = first ? unsigned(std::atoi(first)) : 1u;
    for (unsigned s = from; s < from + unsigned(std::atoi(n)); ++s)
        v.push_back(s);
    return v;
}

}  // namespace walk
