#pragma once
// MIDI file to MIDI text: the callbacks given to the MIDI file reader format each header,
// track, event and unknown chunk as lines of the MIDI text format, under the user's
// settings (event types, measure range, Summary, tab width, instrument).
#include "converter/ConvOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace scorvex {

// Name of this computer's MIDI output device with the given number; nullopt when there
// is no such device ("Port #" events are then left out).
using OutputDeviceNameFn = std::function<std::optional<std::string>(unsigned port)>;

class MidToText {
public:
    explicit MidToText(const ConvOptions &opts, OutputDeviceNameFn deviceName = {});

    // Converts the MIDI file `midiPath` into the text file `textPath` (replaced only when
    // the conversion succeeds; never the file being read). 0 or an error number.
    int ConvertFile(const std::string &midiPath, const std::string &textPath);
    // Converts MIDI file bytes into text in memory. 0 or an error number.
    int ConvertBytes(const uint8_t *data, size_t size, std::string &text);

private:
    const ConvOptions &opts_;
    OutputDeviceNameFn deviceName_;
};

// The whole conversion of one file as the "Make &Text" button runs it: the output is the
// input's name with ".txt"; once written it becomes opts.LastTextFile. 0 or an error number.
int MidiToText(const std::string &path, ConvOptions &opts, OutputDeviceNameFn deviceName = {});

// The message for a result of MidiToText / TextToMidi: the MIDI file library's own text
// when the number is one of its errors, else the converter's message.
std::string ConvErrorText(int number);

} // namespace scorvex
