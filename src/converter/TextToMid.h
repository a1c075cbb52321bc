#pragma once
// MIDI text to MIDI file. The whole text is read into a list of chunks first and the MIDI
// file is written only when the text had no error, so a failed conversion never leaves a
// half-written or wrong MIDI file behind.
#include "converter/ConvOptions.h"
#include "converter/TextReader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scorvex {

// One event of the MIDI file to write.
struct MidiOutEvent {
    uint32_t Time = 0;            // absolute ticks
    uint8_t Status = 0;           // channel status, 0xF0, 0xF7, or 0xFF for a meta event
    uint8_t Meta = 0;             // meta type when Status is 0xFF
    std::vector<uint8_t> Data;    // channel data bytes, meta payload, or the bytes after F0/F7
    bool operator==(const MidiOutEvent &) const = default;
};

// A track or an unknown chunk, in file order.
struct MidiOutChunk {
    bool Track = true;
    std::array<char, 4> ID = {'M', 'T', 'r', 'k'};
    std::vector<MidiOutEvent> Events;   // tracks
    std::vector<uint8_t> Bytes;         // unknown chunks
};

struct MidiOutFile {
    uint16_t Format = 0;
    uint16_t NumTracks = 1;
    uint16_t Division = 192;
    std::vector<MidiOutChunk> Chunks;
};

// Receives each message line of a conversion (warnings, stuck-note lists).
using MessageSink = std::function<void(const std::string &)>;

class TextToMid {
public:
    // baseDir: folder against which map and filter file names are resolved.
    TextToMid(const ConvOptions &opts, MessageSink sink, std::string baseDir = {});

    // Reads a whole MIDI text. 0, or an error number with ErrorLine() telling its line
    // (0 when no line was read).
    int Parse(std::string text, MidiOutFile &out);
    int ErrorLine() const { return errorLine_; }

    // The bytes of the MIDI file; 0 or a MIDI file library error number.
    static int Encode(const MidiOutFile &file, std::vector<uint8_t> &bytes);

private:
    struct Impl;
    const ConvOptions &opts_;
    MessageSink sink_;
    std::string baseDir_;
    int errorLine_ = 0;
};

// "Make &MIDI": converts the text file `path` into the MIDI file of the same name with ".mid".
// The text file becomes opts.LastTextFile. Warnings go to `sink`. Returns 0 or an error
// number; *errorLine receives the line of a reader error (0 when none).
int TextToMidi(const std::string &path, ConvOptions &opts, const MessageSink &sink, int *errorLine = nullptr);

// The final message of a failed conversion: the MIDI file library's text for its numbers,
// else the converter's message, after "Line N: " when a line is known.
std::string ConversionErrorText(int error, int line = 0);

// True when both names lead to the same file (or would, for a file not yet there).
bool SameFile(const std::string &a, const std::string &b);

} // namespace scorvex
