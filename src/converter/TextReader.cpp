/*
 * Turns the text form of a MIDI file into lines, fields and numbers for a converter. LineSource
 * hands out one line at a time as a view, from a string it owns or from a file read in blocks;
 * free functions then split that line at its bars and read numbers, names, keys and data bytes
 * from the pieces. Most number parsers take a position by reference and move it only on success,
 * so a caller can try another form at the same place. Bad values throw ReadError with the line
 * number, while unknown header fields only add a warning. Split results are views too, so they
 * must not outlive the line they came from.
 */
#include "converter/TextReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace scorvex {

std::string MessageText(int number)
{
    switch (number) {
    case MSG_EXTRA_DATA: return "More data values or text than len indicates!";
    case MSG_TIME_TOO_LARGE: return "Event time is too large for a MIDI file!";
    case MSG_VALUE_MOD128: return "Value above 127 was taken modulo 128!";
    case MSG_CHUNK_ID: return "An Unknown Chunk needs an ID other than MThd and MTrk!";
    default: return std::string(ConvMessageText(number));
    }
}

// ---------------------------------------------------------------------------------------------
namespace {

constexpr size_t READ_BLOCK = size_t{1} << 20;

// The first CR or LF among the n characters at p, eight at a time; p + n when there is none.
// Tabs before it become blanks on the way: the reader takes both alike everywhere.
char *lineEnd(char *p, size_t n)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low7 = ones * 0x7F, high = ones * 0x80;
    // Sets the top bit of exactly those bytes that are zero. Adding 0x7F to the low seven bits
    // cannot exceed 0xFE, so no carry reaches the next byte and there are no false hits.
    auto zeroBytes = [](uint64_t t) { return ~(((t & low7) + low7) | t) & high; };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // XOR with a repeated tab makes tab bytes zero. Shifting the marks right by 7 leaves 1 in
        // each such byte, and multiplying by 0x29 (blank XOR tab) gives the mask that turns 0x09
        // into 0x20. Tabs behind a line end in the same eight bytes change too, which does no harm
        // because the next line would have them replaced anyway.
        if (const uint64_t tabs = zeroBytes(w ^ (ones * '\t'))) {
            w ^= (tabs >> 7) * uint64_t(' ' ^ '\t');
            std::memcpy(p + i, &w, 8);
        }
        if (const uint64_t found = zeroBytes(w ^ (ones * '\r')) | zeroBytes(w ^ (ones * '\n')))
            return p + i + size_t(__builtin_ctzll(found) / 8);
    }
    for (; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n')
            return p + i;
        if (p[i] == '\t')
            p[i] = ' ';
    }
    return p + n;
}

} // namespace

// With eof_ true from the start, next() never calls fill(), which needs a file and a block buffer
// that a string source does not have.
LineSource::LineSource(std::string data, size_t maxLine)
    : data_(std::move(data)), end_(data_.size()), maxLine_(maxLine), eof_(true)
{
}

LineSource::LineSource(LineSource &&o) noexcept
    : data_(std::move(o.data_)), buf_(std::move(o.buf_)), file_(std::move(o.file_)), pos_(o.pos_), end_(o.end_),
      maxLine_(o.maxLine_), line_(o.line_), eof_(o.eof_)
{
    o.pos_ = o.end_ = 0;
}

LineSource &LineSource::operator=(LineSource &&o) noexcept
{
    if (this != &o) {
        data_ = std::move(o.data_);
        buf_ = std::move(o.buf_);
        file_ = std::move(o.file_);
        pos_ = o.pos_;
        end_ = o.end_;
        maxLine_ = o.maxLine_;
        line_ = o.line_;
        eof_ = o.eof_;
        o.pos_ = o.end_ = 0;
    }
    return *this;
}

LineSource::~LineSource() = default;

// May be called again on the same object: position and line count start over and the block buffer
// is kept. After a failure the source is empty and at its end, so next() gives false.
bool LineSource::open(const std::string &path, size_t maxLine)
{
    data_.clear();
    pos_ = end_ = 0;
    line_ = 0;
    maxLine_ = maxLine;
    file_ = std::make_unique<FileReader>();
    if (!file_->Open(path)) {
        file_.reset();
        eof_ = true;
        return false;
    }
    if (!buf_)
        buf_.reset(new char[READ_BLOCK + MAX_TEXT_LINE + 8]);
    eof_ = false;
    return true;
}

// Tells a failed read from a normal end, since fill() treats a Read of 0 bytes as the end in both
// cases. It is also false for a string source and after a failed open(), as neither holds a file.
bool LineSource::readError() const
{
    return file_ && file_->Failed();
}

// Moves and overwrites the buffer, so views given out by earlier next() calls become invalid here.
void LineSource::fill()
{
    // Keep only what is not read yet, then read the next block behind it.
    char *b = buf_.get();
    const size_t left = end_ - pos_;
    if (pos_ > 0 && left > 0)
        std::memmove(b, b + pos_, left);
    pos_ = 0;
    end_ = left;
    // Read may give less than asked for, so the loop goes on until the block is full or Read gives
    // 0.
    while (!eof_ && end_ < READ_BLOCK) {
        const size_t got = file_->Read(b + end_, READ_BLOCK - end_);
        if (got == 0) {
            eof_ = true;
            break;
        }
        end_ += got;
    }
}

// The view lasts only until the next call. CR, LF and CR LF each count as one line end; an empty
// line gives true with an empty view, and a last line without a line end is still delivered. A
// line longer than maxLine_ comes in pieces, each counted as a line: with a limit of 10, 12
// characters come as 10 and then 2.
bool LineSource::next(std::string_view &line)
{
    // A whole line and the two characters of its end must be at hand.
    if (!eof_ && end_ - pos_ < maxLine_ + 2)
        fill();
    if (pos_ >= end_) {
        line = {};
        return false;
    }
    char *p = base() + pos_;
    const size_t lim = std::min(end_ - pos_, maxLine_);
    const char *stop = lineEnd(p, lim);
    const size_t n = size_t(stop - p);
    line = std::string_view(p, n);
    pos_ += n;
    // A line that fills the buffer exactly still owns the line end that follows it.
    const char *b = base();
    if (pos_ < end_ && b[pos_] == '\r')
        ++pos_;
    if (pos_ < end_ && b[pos_] == '\n')
        ++pos_;
    ++line_;
    return true;
}

bool LineSource::next(std::string &line)
{
    std::string_view v;
    const bool ok = next(v);
    line.assign(v);
    return ok;
}

// ---------------------------------------------------------------------------------------------
bool containsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (startsWithNoCase(text.substr(i), part))
            return true;
    return false;
}

// The digits of one base from `p` on (saturating at NUMBER_LIMIT); `p` ends past them.
static uint64_t readDigits(std::string_view s, size_t &p, unsigned base)
{
    uint64_t v = 0;
    for (int d; p < s.size() && (d = hexValue(s[p])) >= 0 && unsigned(d) < base; ++p) {
        v = v * base + unsigned(d);
        if (v > NUMBER_LIMIT)
            v = NUMBER_LIMIT;
    }
    return v;
}

// Reads C-style numbers: "0x1F" is 31 and "010" is 8. Reading stops at the first character that is
// no digit of the base, so "09" gives 0 with pos at the 9, and "0x" without a hex digit behind it
// gives 0 with pos at the x. When no digit is found, pos and value stay untouched.
bool readUnsigned(std::string_view s, size_t &pos, uint64_t &value)
{
    size_t p = pos;
    skipBlanks(s, p);
    if (p >= s.size() || !isDigit(s[p]))
        return false;
    unsigned base = 10;
    if (s[p] == '0' && p + 2 < s.size() && (s[p + 1] == 'x' || s[p + 1] == 'X') && hexValue(s[p + 2]) >= 0) {
        p += 2;
        base = 16;
    } else if (s[p] == '0') {
        base = 8;
    }
    value = readDigits(s, p, base);
    pos = p;
    return true;
}

// A leading zero has no special meaning here, unlike in readUnsigned: "010" is 10.
bool readDecimal(std::string_view s, size_t &pos, uint64_t &value)
{
    size_t p = pos;
    skipBlanks(s, p);
    if (p >= s.size() || !isDigit(s[p]))
        return false;
    value = readDigits(s, p, 10);
    pos = p;
    return true;
}

// Blanks may stand before the sign and also between sign and digits, because readDecimal skips
// them again: "- 5" is -5.
bool readSignedDecimal(std::string_view s, size_t &pos, int64_t &value)
{
    size_t p = pos;
    skipBlanks(s, p);
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
        neg = s[p] == '-';
        ++p;
    }
    uint64_t v = 0;
    if (!readDecimal(s, p, v))
        return false;
    value = neg ? -int64_t(v) : int64_t(v);
    pos = p;
    return true;
}

// Whatever precedes the first digit is passed over, a minus sign included, so "-5" gives 5.
bool findUnsigned(std::string_view s, uint64_t &value)
{
    for (size_t p = 0; p < s.size(); ++p)
        if (isDigit(s[p]))
            return readUnsigned(s, p, value);
    return false;
}

// Only the start of the value is checked; text behind the number is ignored.
uint64_t readFieldValue(std::string_view value, uint64_t max, int lineNumber)
{
    size_t p = 0;
    uint64_t v = 0;
    if (!readUnsigned(value, p, v) || v > max)
        throw ReadError{MSG_BAD_VALUE, lineNumber};
    return v;
}

// ---------------------------------------------------------------------------------------------
namespace {

// For each first letter (case ignored), the event types whose name begins with it, in table
// order; made once.
struct TypesByLetter {
    std::array<std::array<int8_t, EVENT_TYPES + 1>, 256> list{};
    TypesByLetter()
    {
        for (auto &l : list)
            l.fill(-1);
        std::array<int, 256> n{};
        for (int i = 0; i < EVENT_TYPES; ++i) {
            const auto c = static_cast<unsigned char>(lowerAscii(EventTypeNames[size_t(i)][0]));
            list[c][size_t(n[c]++)] = int8_t(i);
        }
    }
};

const TypesByLetter &typesByLetter()
{
    static const TypesByLetter t;
    return t;
}

} // namespace

// The name may be shortened to any beginning of a type name, and the first match in table order
// wins, so reordering the table changes what abbreviations mean. Only the first count types are
// considered.
int findEventType(std::string_view name, int count)
{
    name = trim(name);
    count = std::min(count, EVENT_TYPES);
    if (name.empty())
        return count > 0 ? 0 : -1;   // every name begins with nothing
    const auto &cands = typesByLetter().list[static_cast<unsigned char>(lowerAscii(name[0]))];
    for (int8_t i : cands) {
        // Indexes in a row ascend, so the first one at or above count rules out the rest.
        if (i < 0 || i >= count)
            break;
        if (startsWithNoCase(EventTypeNames[size_t(i)], name))
            return i;
    }
    return -1;
}

// With a single bar, Type still receives the text behind it but HasType stays false, which lets
// the caller tell the two forms apart. Bars after the second remain in Fields.
bool splitEventLine(std::string_view line, EventLineParts &parts)
{
    parts = {};
    const size_t bar1 = line.find('|');
    if (bar1 == std::string_view::npos)
        return false;
    parts.Time = line.substr(0, bar1);
    const size_t bar2 = line.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos) {
        parts.Type = trim(line.substr(bar1 + 1));
        return true;
    }
    parts.HasType = true;
    parts.Type = trim(line.substr(bar1 + 1, bar2 - bar1 - 1));
    parts.Fields = line.substr(bar2 + 1);
    return true;
}

// Anything that is not a digit separates numbers, so "12:3:480" gives 12, 3 and 480. A fourth
// number is ignored, and entries of nums beyond the returned count are not written.
int readTimeNumbers(std::string_view text, uint64_t nums[3])
{
    int n = 0;
    size_t p = 0;
    while (n < 3 && p < text.size()) {
        if (isDigit(text[p]))
            readDecimal(text, p, nums[n++]);
        else
            ++p;
    }
    return n;
}

std::vector<Field> splitFields(std::string_view text)
{
    std::vector<Field> out;
    splitFields(text, out);
    return out;
}

namespace {

// The first '|' or '=' from p on (eight characters at a time), or end.
inline const char *barOrEquals(const char *p, const char *end)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low7 = ones * 0x7F, high = ones * 0x80;
    auto zeroBytes = [](uint64_t t) { return ~(((t & low7) + low7) | t) & high; };
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (const uint64_t hit = zeroBytes(w ^ (ones * '|')) | zeroBytes(w ^ (ones * '=')))
            return p + __builtin_ctzll(hit) / 8;
    }
    while (p < end && *p != '|' && *p != '=')
        ++p;
    return p;
}

} // namespace

// Empty parts count: empty text gives one empty field, and "a|" gives two. Names are trimmed,
// values are not.
void splitFields(std::string_view text, std::vector<Field> &out)
{
    // One pass: each part ends at a bar or the end, its name at its first "=".
    out.clear();
    const char *p = text.data(), *const end = p + text.size();
    const char *start = p, *eq = nullptr;
    for (;;) {
        // Once the name is found only a bar can end the part, so further equals signs belong to
        // the value: "N=a=b|x" gives name N with value "a=b", then a nameless field "x".
        p = eq ? static_cast<const char *>(std::memchr(p, '|', size_t(end - p))) : barOrEquals(p, end);
        if (!p)
            p = end;
        if (p < end && *p == '=') {
            eq = p++;
            continue;
        }
        Field f;
        if (eq) {
            f.HasEquals = true;
            f.Name = trim(std::string_view(start, size_t(eq - start)));
            f.Value = std::string_view(eq + 1, size_t(p - eq - 1));
        } else {
            f.Value = std::string_view(start, size_t(p - start));
        }
        out.push_back(f);
        if (p == end)
            break;
        start = ++p;
        eq = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
void readHeaderLine(std::string_view line, int lineNumber, TextHeader &hdr, std::vector<int> &warnings)
{
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos || !startsWithNoCase(trim(line.substr(0, bar)), "MThd"))
        throw ReadError{MSG_NO_MTHD, lineNumber};
    hdr = TextHeader{};
    auto fields = splitFields(line.substr(bar + 1));
    for (const Field &f : fields) {
        if (!f.HasEquals) {
            if (!trim(f.Value).empty())
                warnings.push_back(MSG_UNKNOWN_MTHD_FIELD);
            continue;
        }
        size_t p = 0;
        if (fieldIs(f.Name, "Format")) {
            hdr.Format = uint16_t(readFieldValue(f.Value, 2, lineNumber));
        } else if (fieldIs(f.Name, "# of Tracks")) {
            hdr.NumTracks = uint16_t(readFieldValue(f.Value, 0xFFFF, lineNumber));
        } else if (fieldIs(f.Name, "Division")) {
            int64_t v = 0;
            if (!readSignedDecimal(f.Value, p, v))
                throw ReadError{MSG_BAD_VALUE, lineNumber};
            // A negative number is an SMPTE frame rate and needs "/" and ticks per frame. "-25/40"
            // packs -25 as 0xE7 in the high byte and 40 as 0x28 in the low one, giving 0xE728.
            if (v < 0) {
                skipBlanks(f.Value, p);
                uint64_t tpf = 0;
                if (v < -128 || p >= f.Value.size() || f.Value[p] != '/' || !readDecimal(f.Value, ++p, tpf) ||
                    tpf < 1 || tpf > 255)
                    throw ReadError{MSG_BAD_VALUE, lineNumber};
                hdr.Division = uint16_t((uint16_t(uint8_t(int8_t(v))) << 8) | uint16_t(tpf));
                hdr.Smpte = true;
            } else {
                // The limit of 0x7FFF keeps the top bit clear, since that bit marks the SMPTE
                // form.
                if (v < 1 || v > 0x7FFF)
                    throw ReadError{MSG_BAD_VALUE, lineNumber};
                hdr.Division = uint16_t(v);
                hdr.Smpte = false;
            }
        } else {
            warnings.push_back(MSG_UNKNOWN_MTHD_FIELD);
        }
    }
    // Checked after the loop because the fields may come in any order.
    if (hdr.Format == 0 && hdr.NumTracks > 1)
        throw ReadError{MSG_FORMAT0_ONE_TRACK, lineNumber};
}

// ---------------------------------------------------------------------------------------------
bool readKeyPair(std::string_view text, size_t &pos, int &sharps)
{
    size_t p = pos;
    skipBlanks(text, p);
    if (p >= text.size())
        return false;
    char letter = text[p];
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    const char second = p + 1 < text.size() ? text[p + 1] : ' ';
    char pair[2];
    if (second == 'b' || second == '#') {
        pair[0] = letter;
        pair[1] = second;
    } else if (isBlank(second)) {
        pair[0] = ' ';
        pair[1] = letter;
    } else {
        return false;
    }
    for (size_t i = 0; i + 1 < KeyNames.size(); i += 2) {
        if (KeyNames[i] == pair[0] && KeyNames[i + 1] == pair[1]) {
            // The table runs from seven flats to seven sharps, two characters per key: a match at
            // i = 18 is pair 9, hence 2 sharps, and one at i = 6 is pair 3, hence -4, four flats.
            sharps = int(i / 2) - 7;
            pos = p + (pair[0] == ' ' ? 1 : 2);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
DataLine readTextDataLine(std::string_view line, int lineNumber, std::vector<uint8_t> &out)
{
    const size_t lt = line.find('<');
    const std::string_view head = line.substr(0, lt);
    if (head.find('|') != std::string_view::npos)
        return DataLine::Bar;
    if (std::any_of(head.begin(), head.end(), isDigit)) {
        for (size_t p = 0; p < head.size();) {
            bool neg = false;
            if (head[p] == '-' && p + 1 < head.size() && isDigit(head[p + 1])) {
                neg = true;
                ++p;
            }
            if (!isDigit(head[p])) {
                ++p;
                continue;
            }
            uint64_t v = 0;
            readUnsigned(head, p, v);
            // Negative values are stored in two's complement, so -1 becomes 255 and -128 becomes
            // 128.
            if (neg ? v > 128 : v > 255)
                throw ReadError{MSG_BAD_VALUE, lineNumber};
            out.push_back(neg ? uint8_t(-int(v)) : uint8_t(v));
        }
        return DataLine::Bytes;
    }
    if (lt == std::string_view::npos)
        return DataLine::Nothing;
    size_t gt = line.find('>', lt + 1);
    // Without a closing ">" the text runs to the end of the line.
    if (gt == std::string_view::npos)
        gt = line.size();
    for (size_t i = lt + 1; i < gt; ++i)
        out.push_back(uint8_t(line[i]));
    return DataLine::Bytes;
}

DataLine readSysexDataLine(std::string_view line, int lineNumber, bool skipF0, std::vector<uint32_t> &out)
{
    if (line.find('|') != std::string_view::npos)
        return DataLine::Bar;
    bool any = false;
    for (size_t p = 0; p < line.size();) {
        if (!isDigit(line[p])) {
            ++p;
            continue;
        }
        uint64_t v = 0;
        readUnsigned(line, p, v);
        // Set before the 0xF0 test, so a line holding nothing but a skipped 0xF0 still counts as a
        // data line.
        any = true;
        if (v > 255)
            throw ReadError{MSG_BAD_VALUE, lineNumber};
        // Drops every 0xF0 on the line, not just a leading one.
        if (skipF0 && v == 0xF0)
            continue;
        out.push_back(uint32_t(v));
    }
    return any ? DataLine::Bytes : DataLine::Nothing;
}

} // namespace scorvex
