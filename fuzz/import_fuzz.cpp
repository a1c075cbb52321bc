// libFuzzer target for the MIDI text import: any text gives notes a player can send as they are.
#include "songfile/MidiTextImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace miditext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ImportResult r = importText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!r.read && (!r.notes.empty() || r.notelines != 0))
        std::abort();
    if (static_cast<size_t>(r.notelines) != r.notes.size())
        std::abort();
    for (const ImportNote &n : r.notes)
        if (n.midichan < 1 || n.midichan > 16 || n.midinote < 1 || n.midinote > 12 ||
            n.midinum < 0 || n.midinum > 127 || n.vol < 0 || n.vol > 127)
            std::abort();
    for (int16_t p : r.programs)
        if (p < -1 || p > 127)
            std::abort();
    if (r.chanlabset & ~0x1FFFEu)
        std::abort();
    (void)channelLabel(r.chanlabset);
    return 0;
}
