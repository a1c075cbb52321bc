// Choosing the backend, and how the RtMidi backend reports a MIDI system that is not there.
#include "mididevice/JackBackend.h"
#include "mididevice/MemoryBackend.h"
#include "mididevice/RtMidiBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char *name, const std::string &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char *name_;
    std::string old_;
};

} // namespace

TEST(BackendChoice, ByName)
{
    EXPECT_EQ(createMidiBackend("memory")->apiName(), "memory");
    EXPECT_EQ(createMidiBackend("jack")->apiName(), "jack");
    EXPECT_EQ(createMidiBackend("alsa")->apiName(), "alsa");
}

TEST(BackendChoice, ProcessBackendFollowsTheEnvironmentUntilReplaced)
{
    EnvVar api("QUORVANTIX_MIDI_API", "memory");
    setMidiBackend(nullptr);
    EXPECT_EQ(midiBackend().apiName(), "memory");
    ASSERT_NE(memoryBackend(), nullptr);

    auto replacement = std::make_unique<MemoryBackend>();
    MemoryBackend *raw = replacement.get();
    setMidiBackend(std::move(replacement));
    EXPECT_EQ(memoryBackend(), raw);
    setMidiBackend(nullptr);
    EXPECT_NE(memoryBackend(), nullptr);
    setMidiBackend(nullptr);
}

// A JACK server that is not running: no devices, and opening our port fails with a number
// whose text says what went wrong.
TEST(RtMidiBackend, JackWithoutServerFailsReadably)
{
    EnvVar server("JACK_DEFAULT_SERVER", "quorvantix-absent-" + std::to_string(getpid()));
    auto backend = makeRtMidiBackend(MidiApiChoice::Jack, "qv-absent-" + std::to_string(getpid()));
    // No call waits for the backend's first look for the server: until it comes, that is said.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (backend->systemProblem() == JackAsking && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(backend->outputCount(), 0);
    EXPECT_EQ(backend->inputCount(), 0);

    MidiHandle h = 5;
    EXPECT_EQ(backend->openOutput(0, h), midierr::BadDeviceId);
    const int outErr = backend->openOutput(-1, h);
    EXPECT_GE(outErr, midierr::DriverTextBase);
    EXPECT_EQ(h, 0u);
    EXPECT_NE(backend->errorText(outErr).find("JACK"), std::string::npos) << backend->errorText(outErr);
    EXPECT_EQ(backend->sendShort(h, 0x643C90), midierr::InvalidHandle);

    EXPECT_EQ(backend->errorText(outErr), "The JACK server is not running.");
    EXPECT_EQ(backend->systemProblem(), "The JACK server is not running.");
    // Our input port alone opens: it is made once a server runs, and read then.
    EXPECT_EQ(backend->openInput(-1, nullptr, nullptr, h), midierr::Ok);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(backend->closeInput(h), midierr::Ok);
    // The same report keeps its number.
    EXPECT_EQ(backend->openOutput(-1, h), outErr);
}
