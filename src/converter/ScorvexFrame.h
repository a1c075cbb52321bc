#pragma once
// The window program of Scorvex: the single-instance rule and its main(); the command-line
// side it shares with the program without a window is in ScorvexCli.h.
#include "converter/ConvOptions.h"
#include "converter/ScorvexCli.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QLockFile;

namespace scorvex {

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
