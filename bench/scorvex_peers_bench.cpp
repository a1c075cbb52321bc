// Scorvex against midicsv and csvmidi as whole programs, on song-like files of 50 KB, 1 MB and
// 10 MB (16 tracks of notes, controllers, bends, sysex and metas), both ways; and the start-up
// of a conversion of a 1 KB file with and without the device layer.
//
// Every benchmark runs the two programs in turns on the same files and reports the medians
// of the wall time of each and their ratio (scorvex / peer), and the peak memory of each
// (maximum resident set size of one more run, through /usr/bin/time). The time shown by the
// benchmark itself is Scorvex's median.
#include "converter/FileIo.h"
#include "converter/MidToText.h"
#include "converter/SmfLib.h"
#include "scorvex_songs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace scorvex;

namespace {

struct Run {
    double seconds = 0;
    int status = -1;
};

// Runs a program to its end with the given environment changes; wall time and peak memory.
Run runProgram(const std::vector<std::string> &argv, const std::vector<std::string> &unset = {},
               const std::map<std::string, std::string> &set = {})
{
    std::vector<std::string> envs;
    for (char **e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        if (std::find(unset.begin(), unset.end(), key) == unset.end() && !set.count(key))
            envs.push_back(kv);
    }
    for (const auto &[k, v] : set)
        envs.push_back(k + "=" + v);
    std::vector<char *> envp, args;
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = argv;
    for (auto &s : a)
        args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) == 0) {
        int st = 0;
        if (waitpid(pid, &st, 0) == pid)
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

// Peak memory of one run in KB: the maximum resident set size as /usr/bin/time reports it
// (the size a process reports of itself after being started by a large one counts its
// starter's pages too); -1 without that tool.
long peakKb(const std::string &dir, const std::vector<std::string> &argv, const std::vector<std::string> &unset = {},
            const std::map<std::string, std::string> &set = {})
{
    if (access("/usr/bin/time", X_OK) != 0)
        return -1;
    const std::string out = dir + "/peak";
    std::vector<std::string> a = {"/usr/bin/time", "-f", "%M", "-o", out};
    a.insert(a.end(), argv.begin(), argv.end());
    if (runProgram(a, unset, set).status != 0)
        return -1;
    long kb = -1;
    if (FILE *f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &kb) != 1)
            kb = -1;
        std::fclose(f);
    }
    return kb;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string which(const char *tool)
{
    const char *path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (size_t s = 0; s <= p.size();) {
        size_t e = p.find(':', s);
        if (e == std::string::npos)
            e = p.size();
        const std::string cand = p.substr(s, e - s) + "/" + tool;
        if (access(cand.c_str(), X_OK) == 0)
            return cand;
        s = e + 1;
    }
    return {};
}

// The files of one size in a folder of their own, and the programs.
struct Setup {
    std::string dir, scorvex, midicsv, csvmidi;
    std::map<size_t, std::string> mid;   // by target size
    std::map<size_t, size_t> midSize;

    Setup()
    {
        char tmpl[] = "/tmp/scorvex-peers-XXXXXX";
        dir = mkdtemp(tmpl);
        scorvex = ProgramFolder() + "/../src/scorvex";
        midicsv = which("midicsv");
        csvmidi = which("csvmidi");
    }
    ~Setup()
    {
        if (std::getenv("SCORVEX_BENCH_KEEP")) {   // to look at the files, or profile on them
            std::fprintf(stderr, "files kept in %s\n", dir.c_str());
            return;
        }
        const std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }

    // base.mid of about `size` bytes, with base.txt (Scorvex's text of it) and base.csv.
    std::string files(size_t size)
    {
        if (mid.count(size))
            return mid[size];
        const std::string base = dir + "/song" + std::to_string(size);
        const std::vector<uint8_t> bytes = songFile(size);
        std::ofstream(base + ".mid", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        midSize[size] = bytes.size();
        runProgram({scorvex, base + ".mid"}, {"DISPLAY", "WAYLAND_DISPLAY"}, {{"XDG_CONFIG_HOME", dir}});
        if (!midicsv.empty())
            runProgram({midicsv, base + ".mid", base + ".csv"});
        return mid[size] = base;
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// Scorvex and a peer in turns, `rounds` times each.
void sideBySide(benchmark::State &state, bool toText)
{
    Setup &s = setup();
    const std::string peer = toText ? s.midicsv : s.csvmidi;
    if (peer.empty() || access(s.scorvex.c_str(), X_OK) != 0) {
        state.SkipWithError("scorvex, midicsv or csvmidi is missing");
        return;
    }
    const size_t size = size_t(state.range(0));
    const std::string base = s.files(size);
    // A small file's time is mostly the wait on the disk, which varies a lot from run to run:
    // more rounds for a steady median.
    const int rounds = size >= (size_t{8} << 20) ? 7 : size >= (size_t{1} << 20) ? 15 : 101;
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", s.dir}};
    const std::string in = base + (toText ? ".mid" : ".txt");
    std::vector<double> mine, theirs;
    long myRss = 0, peerRss = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            // Each goes first in every other round: the one that follows may find the disk
            // still busy with the file the other just wrote.
            auto runMine = [&] { return runProgram({s.scorvex, toText ? in : ":" + in}, unset, env); };
            auto runPeer = [&] {
                return toText ? runProgram({peer, base + ".mid", base + ".peer.csv"})
                              : runProgram({peer, base + ".csv", base + ".peer.mid"});
            };
            Run a, b;
            if (r % 2 == 0) {
                a = runMine();
                b = runPeer();
            } else {
                b = runPeer();
                a = runMine();
            }
            ok = ok && a.status == 0 && b.status == 0;
            mine.push_back(a.seconds);
            theirs.push_back(b.seconds);
        }
        state.SetIterationTime(median(mine));
    }
    myRss = peakKb(s.dir, {s.scorvex, toText ? in : ":" + in}, unset, env);
    peerRss = toText ? peakKb(s.dir, {peer, base + ".mid", base + ".peer.csv"})
                     : peakKb(s.dir, {peer, base + ".csv", base + ".peer.mid"});
    if (!ok)
        state.SkipWithError("a conversion failed");
    state.counters["scorvex_ms"] = median(mine) * 1e3;
    state.counters["peer_ms"] = median(theirs) * 1e3;
    state.counters["ratio"] = median(mine) / median(theirs);
    state.counters["scorvex_MB"] = double(myRss) / 1024;
    state.counters["peer_MB"] = double(peerRss) / 1024;
    state.counters["mid_KB"] = double(s.midSize[size]) / 1024;
    state.counters["in_KB"] = [&] {
        uint64_t n = 0;
        IsRegularFile(toText ? in : base + ".txt", &n);
        return double(n) / 1024;
    }();
}

void BM_MidiToTextVsMidicsv(benchmark::State &state) { sideBySide(state, true); }
void BM_TextToMidiVsCsvmidi(benchmark::State &state) { sideBySide(state, false); }
BENCHMARK(BM_MidiToTextVsMidicsv)->Arg(50 << 10)->Arg(1 << 20)->Arg(10 << 20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToMidiVsCsvmidi)->Arg(50 << 10)->Arg(1 << 20)->Arg(10 << 20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The start-up: a 1 KB file converted to text, once without a "Port #" event and once with
// one, whose device name needs the device layer (the memory backend, so that no MIDI system
// is needed; the layer's libraries are loaded all the same).
void BM_StartUp1KB(benchmark::State &state)
{
    Setup &s = setup();
    const bool port = state.range(0) != 0;
    std::vector<uint8_t> bytes = songFile(1000);
    if (port) {
        // A port event after the track name of the first track.
        const uint8_t ev[] = {0x00, 0xFF, 0x21, 0x01, 0x00};
        const size_t at = 14 + 8 + 4 + 15;   // header, track head, the name event (4 + 15 bytes)
        bytes.insert(bytes.begin() + std::ptrdiff_t(at), ev, ev + sizeof ev);
        const uint32_t len = (uint32_t(bytes[18]) << 24 | uint32_t(bytes[19]) << 16 | uint32_t(bytes[20]) << 8 | bytes[21]) + 5;
        for (int k = 0; k < 4; ++k)
            bytes[size_t(18 + k)] = uint8_t(len >> (24 - 8 * k));
    }
    const std::string path = s.dir + (port ? "/small-port.mid" : "/small.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<double> mine, peer;
    long rss = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int r = 0; r < 41; ++r) {
            auto runPeer = [&] {
                if (!s.midicsv.empty())
                    peer.push_back(runProgram({s.midicsv, path, path + ".csv"}).seconds);
            };
            if (r % 2)
                runPeer();   // first in every other round, as above
            const Run a = runProgram({s.scorvex, path}, {"DISPLAY", "WAYLAND_DISPLAY"},
                                     {{"XDG_CONFIG_HOME", s.dir}, {"QUORVANTIX_MIDI_API", "memory"}});
            ok = ok && a.status == 0;
            mine.push_back(a.seconds);
            if (r % 2 == 0)
                runPeer();
        }
        state.SetIterationTime(median(mine));
    }
    rss = peakKb(s.dir, {s.scorvex, path}, {"DISPLAY", "WAYLAND_DISPLAY"},
                 {{"XDG_CONFIG_HOME", s.dir}, {"QUORVANTIX_MIDI_API", "memory"}});
    if (!ok)
        state.SkipWithError("a conversion failed");
    state.counters["scorvex_ms"] = median(mine) * 1e3;
    state.counters["midicsv_ms"] = median(peer) * 1e3;
    state.counters["scorvex_MB"] = double(rss) / 1024;
    state.counters["file_B"] = double(bytes.size());
}
BENCHMARK(BM_StartUp1KB)->ArgName("port")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
