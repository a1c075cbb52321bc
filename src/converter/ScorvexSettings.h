#pragma once
// Named settings environments: each a group "Software/Scorvex/<name>" in the settings store
// (the user's registry on Windows, an INI file elsewhere) holding "Editr", "Inst1", "Times",
// "Opts" and "Event".
#include "converter/ConvOptions.h"

#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace scorvex {

class ScorvexSettings {
public:
    // The user's own store.
    ScorvexSettings();
    // A store in the given INI file (tests, portable use).
    explicit ScorvexSettings(const std::string &iniFile);
    ~ScorvexSettings();

    // A name that may become a key: 1 to `maxLen` letters or digits. Anything else (empty,
    // separators, dots) could address other keys than one environment's.
    static bool ValidName(const std::string &name, size_t maxLen = 3);

    // Replaces the environment with the settings. False when the store could not be written.
    bool Save(const std::string &name, const ConvOptions &opts);
    // Loads the values that are present; false (nothing changed) when the environment is not
    // there. Loading forgets the last text file.
    bool Load(const std::string &name, ConvOptions &opts);
    // The environments in the store (names of up to 5 characters), sorted.
    std::vector<std::string> List();
    bool Remove(const std::string &name);

    // The packed values, as stored.
    static uint32_t PackOpts(const ConvOptions &o) { return uint32_t(o.TabWidth) | (uint32_t(o.Options) << 8); }
    static uint32_t PackTimes(const ConvOptions &o) { return uint32_t(o.BeginMeasure) | (uint32_t(o.EndMeasure) << 16); }

private:
    std::unique_ptr<QSettings> store_;
};

// The editor used when none is set: the platform's plain text editor.
std::string DefaultEditor();

} // namespace scorvex
