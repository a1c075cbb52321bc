#pragma once
// The tolerant reader of MIDI text files: lines, numbers in three notations, time columns,
// event type names, fields, key pairs and data lines. Nothing here knows about MIDI files;
// TextToMid combines them.
#include "converter/ConvOptions.h"
#include "converter/FileIo.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scorvex {

// Further reader refusals: input that would otherwise give a MIDI file that does not say what
// the text says.
constexpr int MSG_EXTRA_DATA = 160;      // more data on a line than len= leaves room for
constexpr int MSG_TIME_TOO_LARGE = 161;  // an event time beyond what a MIDI file can hold
constexpr int MSG_VALUE_MOD128 = 162;    // a warning: a data value above 127 was taken modulo 128
constexpr int MSG_CHUNK_ID = 163;        // an unknown chunk under the ID of a header or track chunk

// Text of any converter message: the converter's own, then the two above.
std::string MessageText(int number);

// A failure that ends a conversion: message number and the line it was found on (0: none).
struct ReadError {
    int Msg = 0;
    int Line = 0;
};

constexpr size_t MAX_TEXT_LINE = 259;   // longer lines are read as several lines

// Lines of a text held in memory or read from a file as they are needed. Lines end at LF,
// CR LF or CR; a tab reads as a blank.
class LineSource {
public:
    LineSource() = default;
    explicit LineSource(std::string data, size_t maxLine = MAX_TEXT_LINE);
    LineSource(LineSource &&o) noexcept;
    LineSource &operator=(LineSource &&o) noexcept;
    LineSource(const LineSource &) = delete;
    LineSource &operator=(const LineSource &) = delete;
    ~LineSource();

    // Reads the file from its start; false when it cannot be opened.
    bool open(const std::string &path, size_t maxLine = MAX_TEXT_LINE);
    // The next line; false at the end of the text. The view stays valid until the next call.
    bool next(std::string_view &line);
    bool next(std::string &line);
    int lineNumber() const { return line_; }   // number of the line last given, from 1
    bool readError() const;

private:
    char *base() { return file_ ? buf_.get() : data_.data(); }
    // Reads on from the file until a whole line (with its line end) or the file's end is there.
    void fill();

    std::string data_;                // a text held in memory
    std::unique_ptr<char[]> buf_;     // the part of a file read so far
    std::unique_ptr<FileReader> file_;
    size_t pos_ = 0, end_ = 0;
    size_t maxLine_ = MAX_TEXT_LINE;
    int line_ = 0;
    bool eof_ = true;
};

// ---- characters and numbers
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit; -1 for any other character.
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
inline void skipBlanks(std::string_view s, size_t &pos)
{
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
}
inline std::string_view trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i]))
            return false;
    return true;
}
bool containsNoCase(std::string_view text, std::string_view part);

// Numbers saturate at this value so that no input overflows; callers range-check.
constexpr uint64_t NUMBER_LIMIT = 0xFFFFFFFFFFull;

// An unsigned number at `pos` (blanks before it skipped): decimal, "0x" hexadecimal or
// leading-0 octal. Moves `pos` past it; false (pos unchanged) when no number stands there.
bool readUnsigned(std::string_view s, size_t &pos, uint64_t &value);
// A decimal number with an optional sign at `pos` (blanks skipped).
bool readSignedDecimal(std::string_view s, size_t &pos, int64_t &value);
// An unsigned decimal number at `pos` (blanks skipped).
bool readDecimal(std::string_view s, size_t &pos, uint64_t &value);
// The first number of a text in any of the three notations, wherever it stands.
bool findUnsigned(std::string_view s, uint64_t &value);
// The number (any notation) a field's value begins with; none, or one above `max`, ends with
// MSG_BAD_VALUE on line `lineNumber`.
uint64_t readFieldValue(std::string_view value, uint64_t max, int lineNumber);

// ---- event lines

// Index of the first event type (in table order) whose name begins with `name` (blanks
// around it and case ignored); -1 when none. Only the first `count` types are searched.
int findEventType(std::string_view name, int count = EVENT_TYPES);

// An event line cut at its first two bars.
struct EventLineParts {
    std::string_view Time;     // before the first bar
    std::string_view Type;     // between the first and the second bar, trimmed
    std::string_view Fields;   // after the second bar
    bool HasType = false;      // a second bar was found
};
// False when the line has no bar at all (it is skipped).
bool splitEventLine(std::string_view line, EventLineParts &parts);

// Up to three unsigned decimal numbers separated by anything but digits; returns how many.
int readTimeNumbers(std::string_view text, uint64_t nums[3]);

// One "name=value" part of a line; parts are separated by bars.
struct Field {
    std::string_view Name;    // trimmed; empty when the part has no "="
    std::string_view Value;   // the text after "=", untrimmed; the whole part when no "="
    bool HasEquals = false;
};
std::vector<Field> splitFields(std::string_view text);
void splitFields(std::string_view text, std::vector<Field> &out);   // into `out`, whose room is kept

// A field name matches a key when it begins with it, case ignored.
inline bool fieldIs(std::string_view name, std::string_view key) { return startsWithNoCase(name, key); }

// ---- header line
struct TextHeader {
    uint16_t Format = 0;
    uint16_t NumTracks = 1;
    uint16_t Division = 192;   // as stored in a MIDI file (SMPTE: high byte negative)
    bool Smpte = false;
};
// Reads the header fields of `line` (the first line holding a bar). Unknown fields add their
// line's warning to `warnings`; values that cannot be stored end with a ReadError.
void readHeaderLine(std::string_view line, int lineNumber, TextHeader &hdr, std::vector<int> &warnings);

// ---- key signatures
// Reads a key pair ("C", "F#", "Bb", " C", "cb") at `pos`: sharps (+) or flats (-), -7..7;
// false when the pair is not in the key table.
bool readKeyPair(std::string_view text, size_t &pos, int &sharps);

// ---- data lines

// What a data line gives.
enum class DataLine {
    Nothing,   // no number and no character column: skipped
    Bytes,     // values were appended
    Bar,       // the line holds a bar outside its character column (an event line)
};
// Text data: the numbers before any "<" (decimal, hex, octal, "-" allowed, -128..255), or else
// the characters between "<" and the next ">". Values outside a byte end with MSG_BAD_VALUE.
DataLine readTextDataLine(std::string_view line, int lineNumber, std::vector<uint8_t> &out);
// Sysex data: every number is one value (0xF0 skipped when `skipF0`); values above 255 end
// with MSG_BAD_VALUE.
DataLine readSysexDataLine(std::string_view line, int lineNumber, bool skipF0, std::vector<uint32_t> &out);

} // namespace scorvex
