// The device layer as seen by the converter: loaded only when a conversion meets a "Port #"
// event, so that other conversions start no MIDI client and map none of its libraries.
#include "mididevice/MidiDevice.h"

#include <cstring>
#include <iostream>
#include <string>

#include <dlfcn.h>

namespace {

// The MIDI libraries under RtMidi print their own diagnostics (ALSA's "cannot open sequencer",
// JACK's "cannot connect to server") when no such service runs. A name lookup that finds no
// device is no error here: the event is left out, and the user reads only Scorvex's lines.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}
void quietJack(const char *) {}

void silenceMidiLibraries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Our own JACK backend installs its filter of the library's lines when it starts.
    quietMidiLibraries();
    // The libraries came in with this module; RTLD_NOLOAD only finds them, never loads one.
    if (void *alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
        using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
            set(quietAlsa);
        ::dlclose(alsa);
    }
    if (void *jack = ::dlopen("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
        using SetFunction = void (*)(void (*)(const char *));
        for (const char *name : {"jack_set_error_function", "jack_set_info_function"})
            if (auto set = reinterpret_cast<SetFunction>(::dlsym(jack, name)))
                set(quietJack);
        ::dlclose(jack);
    }
}

// RtMidi writes to the error stream when it fails before an error handler can be given to it
// (while it makes its client); that stream says nothing during the lookup.
class QuietErrorStream {
public:
    QuietErrorStream() : old_(std::cerr.rdbuf(nullptr)) {}
    ~QuietErrorStream()
    {
        std::cerr.rdbuf(old_);
        std::cerr.clear();
    }
    QuietErrorStream(const QuietErrorStream &) = delete;
    QuietErrorStream &operator=(const QuietErrorStream &) = delete;

private:
    std::streambuf *old_;
};

}  // namespace

// The name of MIDI output device `port`: its length (0 when there is no such device), and
// the name itself in `buf` when it fits in `size` bytes.
extern "C" __attribute__((visibility("default"))) int scorvex_output_device_name(unsigned port, char *buf,
                                                                                  unsigned size)
{
    silenceMidiLibraries();
    QuietErrorStream quiet;
    try {
        const std::string name = midiBackend().outputName(int(port));
        if (name.size() <= size)
            std::memcpy(buf, name.data(), name.size());
        return int(name.size());
    } catch (...) {
        return 0;
    }
}
