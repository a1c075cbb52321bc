#include "mididevice/MidiDevice.h"

#include "mididevice/MemoryBackend.h"
#include "mididevice/RtMidiBackend.h"

#include <atomic>
#include <cstdlib>

namespace {

std::unique_ptr<MidiBackend> &current()
{
    // Never destroyed at exit: closing a JACK client from the exit handlers can wait forever
    // inside the JACK library (seen on a loaded machine), and the program would not end. The
    // ports are closed before exit; the server drops the clients of a process that ended.
    static auto *backend = new std::unique_ptr<MidiBackend>();
    return *backend;
}

std::atomic<bool> quiet{false};

} // namespace

void quietMidiLibraries() { quiet.store(true); }
bool midiLibrariesQuiet() { return quiet.load(); }

std::string MidiBackend::outputName(int device)
{
    MidiCaps caps;
    return outputCaps(device, caps) == midierr::Ok ? caps.productName : std::string();
}

std::string MidiBackend::inputName(int device)
{
    MidiCaps caps;
    return inputCaps(device, caps) == midierr::Ok ? caps.productName : std::string();
}

std::unique_ptr<MidiBackend> createMidiBackend(std::string_view api)
{
    if (api == "memory")
        return std::make_unique<MemoryBackend>();
    if (api == "alsa")
        return makeRtMidiBackend(MidiApiChoice::Alsa);
    if (api == "jack")
        return makeRtMidiBackend(MidiApiChoice::Jack);
    return makeRtMidiBackend(MidiApiChoice::Default);
}

MidiBackend &midiBackend()
{
    auto &backend = current();
    if (!backend) {
        const char *api = std::getenv("QUORVANTIX_MIDI_API");
        backend = createMidiBackend(api ? api : "");
    }
    return *backend;
}

void setMidiBackend(std::unique_ptr<MidiBackend> backend)
{
    auto &slot = current();
    slot.reset(); // the old one closes its devices before the new one may open them
    slot = std::move(backend);
}
