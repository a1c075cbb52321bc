#pragma once
// The program frame of Scorvex: its command line, one conversion as the buttons and the
// command line run it, the single-instance rule and main().
#include "converter/ConvOptions.h"
#include "converter/MidToText.h"
#include "converter/TextToMid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QLockFile;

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
// is no such device: what conversions write for "Port #" events.
std::optional<std::string> SystemOutputDeviceName(unsigned port);

// One conversion as "Make &Text" / "Make &MIDI" run it: "Making the ... file...", the
// warnings, then the final line, all given to `sink`. Returns 0 or the error number; the
// final line (success or error text) is also put in *finalLine.
int RunConversion(Direction dir, const std::string &path, ConvOptions &opts, const MessageSink &sink,
                  std::string *finalLine = nullptr);

// One running program per user: the first start holds a lock file in `dir`; a later start
// knocks on a second file there, which brings the first one's window to the front, and steps back.
class SingleInstance {
public:
    SingleInstance(std::string dir, std::string name);
    ~SingleInstance();
    // True when this is the first instance (it then watches for later starts). Otherwise the
    // first one is told to come to the front.
    bool Acquire();
    // Called in the first instance when a later start knocks.
    std::function<void()> OnActivate;

private:
    std::string lockPath_, knockPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

// Folder and name of this user's instance files.
std::string InstanceDir();
std::string InstanceName();

// Product version and copyright line shown in the About box.
extern const char *const ProductVersion;
extern const char *const CopyrightLine;

// The whole program. Returns the exit code: 0 when the conversion asked for on the command
// line succeeded (or none was asked for), 1 when it ended on an error, 2 for a use without
// display and without a file, 3 when another instance took the start.
int ScorvexMain(int argc, char **argv);

} // namespace scorvex
