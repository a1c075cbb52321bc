// The device layer as seen by the converter: loaded only when a conversion meets a "Port #"
// event, so that other conversions start no MIDI client and map none of its libraries.
#include "mididevice/MidiDevice.h"

#include <cstring>
#include <string>

// The name of MIDI output device `port`: its length (0 when there is no such device), and
// the name itself in `buf` when it fits in `size` bytes.
extern "C" __attribute__((visibility("default"))) int scorvex_output_device_name(unsigned port, char *buf,
                                                                                  unsigned size)
{
    try {
        const std::string name = midiBackend().outputName(int(port));
        if (name.size() <= size)
            std::memcpy(buf, name.data(), name.size());
        return int(name.size());
    } catch (...) {
        return 0;
    }
}
