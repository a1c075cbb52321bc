#pragma once
// MIDI text to MIDI file. The whole text is read into a list of chunks first and the MIDI
// file is written only when the text had no error, so a failed conversion never leaves a
// half-written or wrong MIDI file behind.
#include "converter/ConvOptions.h"
#include "converter/TextReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace scorvex {

// The data bytes of one event. Channel events (nearly all of a file) keep theirs inline, so a
// large file costs no allocation per event.
class EventBytes {
public:
    EventBytes() = default;
    EventBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    EventBytes(const std::vector<uint8_t> &bytes) { assign(bytes.data(), bytes.size()); }
    EventBytes(const EventBytes &o) { assign(o.data(), o.size()); }
    EventBytes(EventBytes &&o) noexcept = default;
    EventBytes &operator=(const EventBytes &o)
    {
        if (this != &o)
            assign(o.data(), o.size());
        return *this;
    }
    EventBytes &operator=(EventBytes &&o) noexcept = default;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t *data() const { return big_ ? big_.get() : small_; }
    const uint8_t *begin() const { return data(); }
    const uint8_t *end() const { return data() + size_; }
    uint8_t operator[](size_t i) const { return data()[i]; }
    bool operator==(const EventBytes &o) const { return size_ == o.size_ && std::equal(begin(), end(), o.begin()); }

private:
    void assign(const uint8_t *p, size_t n)
    {
        big_.reset();
        size_ = uint32_t(n);
        if (n > sizeof small_) {
            big_ = std::make_unique<uint8_t[]>(n);
            std::copy(p, p + n, big_.get());
        } else if (n) {
            std::copy(p, p + n, small_);
        }
    }
    uint32_t size_ = 0;
    uint8_t small_[12] = {};
    std::unique_ptr<uint8_t[]> big_;
};

// One event of the MIDI file to write.
struct MidiOutEvent {
    uint32_t Time = 0;            // absolute ticks
    uint8_t Status = 0;           // channel status, 0xF0, 0xF7, or 0xFF for a meta event
    uint8_t Meta = 0;             // meta type when Status is 0xFF
    EventBytes Data;              // channel data bytes, meta payload, or the bytes after F0/F7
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
    // The same, reading the text file as it goes; MSG_CANT_READ_TEXT when it cannot be read.
    int ParseFile(const std::string &path, MidiOutFile &out);
    int ErrorLine() const { return errorLine_; }

    // The bytes of the MIDI file; 0 or a MIDI file library error number.
    static int Encode(const MidiOutFile &file, std::vector<uint8_t> &bytes);

    // Reads the text file as the MIDI file library writes, holding only the MIDI file's bytes:
    // what Parse and Encode give together. 0 or an error number (ErrorLine() tells its line).
    int ConvertFile(const std::string &path, std::vector<uint8_t> &bytes);

private:
    struct Impl;
    int parse(LineSource lines, MidiOutFile &out);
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

} // namespace scorvex
