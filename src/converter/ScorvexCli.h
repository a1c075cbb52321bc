#pragma once
// The command-line side of Scorvex, which needs nothing but the C and C++ libraries: its
// command line, one conversion with its messages, the settings environment read at start,
// and the way to the window program and to the device layer, both loaded only when needed.
#include "converter/ConvOptions.h"
#include "converter/MidToText.h"
#include "converter/TextToMid.h"

#include <optional>
#include <string>
#include <vector>

namespace scorvex {

// What the command line asks for.
struct CommandLine {
    enum Kind { None, ToText, ToMidi };
    Kind What = None;
    std::string Path;
};

// The arguments after the program's name form one argument, optionally in double quotes; a
// leading ":" (inside the quotes when quoted) asks for text to MIDI.
CommandLine ParseCommandLine(const std::vector<std::string> &args);

// True when no window can be shown: no display in the environment, or the offscreen platform.
bool NoDisplay();

enum class Direction { ToText, ToMidi };

// The name of this computer's MIDI output device `port` (0 = the first), or none when there
// is no such device: what conversions write for "Port #" events. The device layer is loaded
// on the first call, from the program's own folder.
std::optional<std::string> SystemOutputDeviceName(unsigned port);

// One conversion as "Make &Text" / "Make &MIDI" run it: "Making the ... file...", the
// warnings, then the final line, all given to `sink`. Returns 0 or the error number; the
// final line (success or error text) is also put in *finalLine.
int RunConversion(Direction dir, const std::string &path, ConvOptions &opts, const MessageSink &sink,
                  std::string *finalLine = nullptr);

// The values an environment holds, as far as they are present and readable.
struct StoredValues {
    std::optional<std::string> Editor;       // "Editr"
    std::optional<std::string> Instrument;   // "Inst1": the instrument's name
    std::optional<uint32_t> Times;           // Begin Measure - 1 | End Measure << 16
    std::optional<uint32_t> Opts;            // tab width | options << 8
    std::optional<uint32_t> Event;           // the event mask
};
// Puts them into the settings (out-of-range values made sound) and forgets the last text file.
void ApplyStoredValues(const StoredValues &values, ConvOptions &opts);

// The settings files of this user, in the order they are searched (the user's own first).
std::vector<std::string> UserSettingsFiles();

// Loads the named environment from the settings files, as the window program's settings
// store reads it: each value only where present; false (nothing changed) when the
// environment is not there. The last text file is forgotten.
bool LoadEnvironmentFiles(const std::vector<std::string> &files, const std::string &name, ConvOptions &opts);

// A conversion without a window: the command line's file converted with environment "1",
// messages on standard error. Exit code 0 on success, 1 on an error, 2 without a file.
int RunWithoutWindow(int argc, char **argv);

// The window program beside this one, started in this program's place with the same
// arguments; returns only when it could not be started.
void StartWindowProgram(char **argv);

} // namespace scorvex
