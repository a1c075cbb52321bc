// Scorvex speed in process: a large generated MIDI file converted to text and its text back
// to MIDI, both from and to files; the MIDI file reader alone; replacing a file of the sizes
// a conversion writes (the wait on the disk included). The whole program against midicsv and
// csvmidi is in scorvex_peers_bench.
#include "converter/FileIo.h"
#include "converter/MidToText.h"
#include "converter/SmfLib.h"
#include "converter/TextToMid.h"
#include "scorvex_songs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A file of the given size written in 64 KB blocks beside one of the same name and moved over
// it, as each conversion does: the wall time, as most of it is spent waiting on the file system.
void BM_SaveFileReplace(benchmark::State &state)
{
    const size_t size = size_t(state.range(0));
    const std::string target = files().dir + "/replaced.txt";
    std::vector<char> block(size_t{64} << 10, 'x');
    for (auto _ : state) {
        SaveFile f;
        bool ok = f.Open(target);
        for (size_t done = 0; ok && done < size; done += block.size())
            ok = f.Write(block.data(), std::min(block.size(), size - done));
        if (!ok || !f.Commit())
            state.SkipWithError("the file could not be replaced");
    }
    unlink(target.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SaveFileReplace)->Arg(16 << 10)->Arg(640 << 10)->Arg(10 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
