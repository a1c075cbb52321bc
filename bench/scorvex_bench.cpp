// Scorvex speed in process: a large generated MIDI file converted to text and its text back
// to MIDI, both from and to files; the MIDI file reader alone. The whole program against
// midicsv and csvmidi is in scorvex_peers_bench.
#include "converter/MidToText.h"
#include "converter/SmfLib.h"
#include "converter/TextToMid.h"
#include "scorvex_songs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace scorvex;

namespace {

// A song-like file of 4 MB.
const std::vector<uint8_t> &bigFile()
{
    static const std::vector<uint8_t> bytes = songFile(size_t{4} << 20);
    return bytes;
}

struct Files {
    std::string dir, mid, txt, mid2;
    Files()
    {
        char tmpl[] = "/tmp/scorvex-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        mid = dir + "/big.mid";
        txt = dir + "/big.txt";
        mid2 = dir + "/back.mid";
        const auto &b = bigFile();
        std::ofstream(mid, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
        ConvOptions o;
        if (MidToText(o).ConvertFile(mid, txt) != 0)
            std::abort();
    }
    ~Files()
    {
        for (const std::string &f : {mid, txt, mid2})
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
};

Files &files()
{
    static Files f;
    return f;
}

void setCounters(benchmark::State &state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bigFile().size()));
}

void BM_MidiToTextFile(benchmark::State &state)
{
    ConvOptions o;
    o.TabWidth = static_cast<uint8_t>(state.range(0));
    MidToText conv(o);
    for (auto _ : state)
        if (conv.ConvertFile(files().mid, files().txt) != 0)
            state.SkipWithError("conversion failed");
    setCounters(state);
}
BENCHMARK(BM_MidiToTextFile)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TextToMidiFile(benchmark::State &state)
{
    ConvOptions o;
    for (auto _ : state) {
        TextToMid conv(o, {});
        std::vector<uint8_t> bytes;
        if (conv.ConvertFile(files().txt, bytes) != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    setCounters(state);
}
BENCHMARK(BM_TextToMidiFile)->Unit(benchmark::kMillisecond);

void BM_SmfReadOnly(benchmark::State &state)
{
    MidiCallbacks cb;
    uint64_t sum = 0;
    cb.Standard = [&](MidiFile &mf) {
        sum += mf.Data[0];
        return 0;
    };
    for (auto _ : state) {
        MidiFile mf;
        mf.Callbacks = &cb;
        MidiReadMemory(mf, bigFile().data(), bigFile().size());
    }
    benchmark::DoNotOptimize(sum);
    setCounters(state);
}
BENCHMARK(BM_SmfReadOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
