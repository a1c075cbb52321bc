// libFuzzer target for the MIDI text reader: any text either ends with a message or gives
// events that the MIDI file writer takes as they are and that read back as a MIDI file.
#include "converter/SmfLib.h"
#include "converter/TextToMid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace scorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ConvOptions opts;
    // Odd sizes also run the options that add and change events.
    if (size & 1)
        opts.Options = OPT_OFFTOON | OPT_MUTESTUCK | OPT_PGMNAME;
    size_t messages = 0;
    // Map and filter names resolve against a folder that is not there; absolute names can
    // still be opened, but only regular files and only for reading.
    TextToMid conv(opts, [&](const std::string &) { ++messages; }, "/nonexistent-fuzz-dir");
    MidiOutFile file;
    const int rc = conv.Parse(std::string(reinterpret_cast<const char *>(data), size), file);
    if (rc != 0)
        return 0;

    // What the reader accepted must be writable without complaint ...
    std::vector<uint8_t> bytes;
    if (TextToMid::Encode(file, bytes) != 0)
        __builtin_trap();

    // ... and must read back as a MIDI file.
    MidiCallbacks cb;
    MidiFile mf;
    mf.Callbacks = &cb;
    mf.Flags = MIDI_FLAG_INIT;
    if (MidiReadMemory(mf, bytes.data(), bytes.size()) != 0)
        __builtin_trap();
    return 0;
}
