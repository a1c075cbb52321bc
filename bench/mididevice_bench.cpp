// What the GUI thread pays to send: the 1515 note-offs of the keyboard view's all-notes-off,
// one note, and a full reset, on the memory backend and on the real backends when their MIDI
// system is there (JACK: run with JACK_DEFAULT_SERVER set to a running server).
#include "mididevice/MemoryBackend.h"
#include "mididevice/RtMidiBackend.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// The keyboard view's flood: notes 20..120 on every channel but 10.
void send1515NoteOffs(MidiBackend &b, MidiHandle h)
{
    for (int note = 20; note <= 120; ++note)
        for (int ch = 1; ch <= 16; ++ch)
            if (ch != 10)
                b.sendShort(h, packShortMessage(uint8_t(0x80 + ch - 1), uint8_t(note), 0));
}

std::unique_ptr<MidiBackend> openBackend(const char *api, MidiHandle &h, benchmark::State &state)
{
    auto b = createMidiBackend(api);
    if (const int err = b->openOutput(-1, h)) {
        state.SkipWithError(("no " + std::string(api) + " output: " + b->errorText(err)).c_str());
        return nullptr;
    }
    return b;
}

// Between timed rounds: forget what the memory backend logged, or give a real sender time to
// empty its queue.
void drain(MidiBackend &b, int ms)
{
    if (auto *mem = dynamic_cast<MemoryBackend *>(&b))
        mem->clearSent();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void BM_1515NoteOffs(benchmark::State &state, const char *api)
{
    MidiHandle h = 0;
    auto b = openBackend(api, h, state);
    if (!b)
        return;
    for (auto _ : state) {
        send1515NoteOffs(*b, h);
        state.PauseTiming();
        drain(*b, 5);
        state.ResumeTiming();
    }
    b->closeOutput(h);
}

void BM_OneNote(benchmark::State &state, const char *api)
{
    MidiHandle h = 0;
    auto b = openBackend(api, h, state);
    if (!b)
        return;
    int i = 0;
    for (auto _ : state) {
        b->sendShort(h, packShortMessage(0x90, uint8_t(i++ & 127), 100));
        if ((i & 1023) == 0) {
            state.PauseTiming();
            drain(*b, 20);
            state.ResumeTiming();
        }
    }
    b->closeOutput(h);
}

// A reset with every note of every channel sounding (2080 messages).
void BM_FullReset(benchmark::State &state, const char *api)
{
    MidiHandle h = 0;
    auto b = openBackend(api, h, state);
    if (!b)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        for (int ch = 0; ch < 16; ++ch)
            for (int note = 0; note < 128; ++note)
                b->sendShort(h, packShortMessage(uint8_t(0x90 | ch), uint8_t(note), 1));
        drain(*b, 100);
        state.ResumeTiming();
        b->resetOutput(h);
    }
    b->closeOutput(h);
}

} // namespace

BENCHMARK_CAPTURE(BM_1515NoteOffs, memory, "memory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_1515NoteOffs, jack, "jack")->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_1515NoteOffs, alsa, "alsa")->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_OneNote, memory, "memory");
BENCHMARK_CAPTURE(BM_OneNote, jack, "jack")->Iterations(4096);
BENCHMARK_CAPTURE(BM_FullReset, memory, "memory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullReset, jack, "jack")->Unit(benchmark::kMicrosecond)->Iterations(10);

BENCHMARK_MAIN();
