// libFuzzer target for the song file reader: any bytes are refused with a message or give a
// song that writes and reads back to the same song, and whose sections a player can take.
#include "songfile/SongFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace songfile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    ParseResult r = parse(bytes);
    if (!r.ok) {
        if (r.message.empty() || r.line < 1)
            std::abort();
        return 0;
    }
    for (const SongSection &s : r.song.sections) {
        if (!validSlotId(s.id))
            std::abort();
        for (bool p1 : {true, false})
            for (const TakeEvent &e : takeEvents(s, p1, r.song.current))
                if (e.midichan < 1 || e.midichan > 16 || e.midinum > 127 || e.vol > 127)
                    std::abort();
    }
    // Written once, the song reads back as itself and writes the same bytes again.
    const std::string once = write(r.song);
    ParseResult again = parse(once);
    if (!again.ok)
        std::abort();
    if (write(again.song) != once)
        std::abort();
    return 0;
}
