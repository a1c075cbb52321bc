// Scorvex speed in process: a large generated MIDI file converted to text and its text back
// to MIDI, both from and to files; the MIDI file reader alone. The whole program against
// midicsv and csvmidi is in scorvex_peers_bench.
#include "converter/MidToText.h"
#include "converter/SmfLib.h"
#include "converter/TextToMid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace scorvex;

namespace {

constexpr int TRACKS = 16;
constexpr int NOTES_PER_TRACK = 25000;   // each with its note-off and a controller or bend

// 16 tracks of notes, controllers, bends, text and sysex; running status as most files use.
const std::vector<uint8_t> &bigFile()
{
    static const std::vector<uint8_t> bytes = [] {
        MidiCallbacks cb;
        uint32_t step = 0;
        cb.Header = [](MidiFile &mf) {
            mf.Format = 1;
            mf.NumTracks = TRACKS;
            mf.Division = 480;
            mf.Flags |= MIDI_FLAG_RUNSTATUS;
            return 0;
        };
        cb.TrackStart = [&](MidiFile &) {
            step = 0;
            return 0;
        };
        static const uint8_t text[] = "Generated track";
        static const uint8_t sysex[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
        cb.Standard = [&](MidiFile &mf) {
            const uint32_t n = step++;
            const uint8_t ch = static_cast<uint8_t>(mf.TrackNum & 15);
            const uint32_t note = n / 3;
            mf.Time = uint64_t{note} * 120 + (n % 3) * 40;
            if (n == 0) {
                mf.Status = 0xFF;
                mf.Data[0] = 0x03;
                mf.EventSize = sizeof text - 1;
                mf.DataPtr = text;
            } else if (note >= NOTES_PER_TRACK) {
                mf.Status = 0xFF;
                mf.Data[0] = 0x2F;
            } else if (note % 1000 == 999 && n % 3 == 2) {
                mf.Status = 0xF0;
                mf.EventSize = sizeof sysex;
                mf.DataPtr = sysex;
            } else if (n % 3 == 0) {
                mf.Status = 0x90 | ch;
                mf.Data[0] = static_cast<uint8_t>(36 + note % 60);
                mf.Data[1] = 100;
            } else if (n % 3 == 1) {
                mf.Status = 0x90 | ch;
                mf.Data[0] = static_cast<uint8_t>(36 + note % 60);
                mf.Data[1] = 0;
            } else if (note % 2) {
                mf.Status = 0xB0 | ch;
                mf.Data[0] = 7;
                mf.Data[1] = static_cast<uint8_t>(note % 128);
            } else {
                mf.Status = 0xE0 | ch;
                mf.Data[0] = 0;
                mf.Data[1] = static_cast<uint8_t>(note % 128);
            }
            return 0;
        };
        MidiFile mf;
        mf.Callbacks = &cb;
        std::vector<uint8_t> out;
        if (MidiWriteMemory(mf, out) != 0)
            std::abort();
        return out;
    }();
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
    state.counters["events"] = TRACKS * (NOTES_PER_TRACK * 3.0 + 2);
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
