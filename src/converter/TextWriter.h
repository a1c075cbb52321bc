#pragma once
// Line output of the MIDI text format: CR LF endings, tab compression, and the two kinds of
// data lines (text bytes with their characters, sysex bytes).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "converter/LineBuf.h"

namespace scorvex {

// Replaces the blanks that end each cell of `width` characters (two or more) by one tab.
// `line` is the finished line including its CR LF; width 0 leaves it as it is.
std::string TabCompress(std::string_view line, unsigned width);
void TabCompressInto(std::string &out, std::string_view line, unsigned width);   // appends to out

// Twelve blanks, "0xNN " per byte (at most 11), blanks up to column 66, then the bytes as
// characters between "<" and ">" (a byte that is no letter, digit, punctuation or blank as ".").
std::string TextDataLine(const uint8_t *bytes, size_t n);
// Twelve blanks and "0xNN" per byte (at most 13) separated by single blanks.
std::string SysexDataLine(const uint8_t *bytes, size_t n);

// Writes finished lines to a sink in large blocks: each line goes once into the block, tab
// compressed on the way.
class TextWriter {
public:
    using Sink = std::function<bool(std::string_view)>;
    TextWriter(Sink sink, unsigned tabWidth);
    // Appends CR LF, compresses and queues the line; false once the sink has failed.
    bool WriteLine(const LineBuf &line);
    bool WriteLine(std::string_view line);
    // The same, done with the next call: the caller leaves the line as it is until then (and
    // builds the next one elsewhere), so that the line is read when its writing has settled.
    bool QueueLine(const LineBuf &line);
    // Hands everything queued to the sink; false when it failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    static constexpr size_t BLOCK = size_t{1} << 16;
    Sink sink_;
    unsigned tab_;
    std::unique_ptr<char[]> buf_;   // BLOCK and room for one more line
    size_t used_ = 0;
    bool putLine(const LineBuf &line);
    bool writeQueued();
    LineBuf copy_;
    const LineBuf *queued_ = nullptr;
    bool failed_ = false;
};

} // namespace scorvex
