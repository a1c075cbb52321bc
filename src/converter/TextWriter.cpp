#include "converter/TextWriter.h"

#include <cstring>

namespace scorvex {

namespace {
constexpr char Hex[] = "0123456789ABCDEF";

void appendHex(std::string &s, uint8_t b)
{
    s += '0';
    s += 'x';
    s += Hex[b >> 4];
    s += Hex[b & 15];
}
} // namespace

std::string TabCompress(std::string_view line, unsigned width)
{
    std::string out;
    out.reserve(line.size());
    TabCompressInto(out, line, width);
    return out;
}

void TabCompressInto(std::string &out, std::string_view line, unsigned width)
{
    if (width == 0) {
        out.append(line);
        return;
    }
    size_t i = 0;
    while (line.size() - i > width) {
        const std::string_view cell = line.substr(i, width);
        size_t keep = cell.size();
        while (keep > 0 && cell[keep - 1] == ' ')
            --keep;
        if (cell.size() - keep >= 2) {
            out.append(cell.substr(0, keep));
            out += '\t';
        } else {
            out.append(cell);
        }
        i += width;
    }
    out.append(line.substr(i));
}

std::string TextDataLine(const uint8_t *bytes, size_t n)
{
    std::string s(12, ' ');
    for (size_t k = 0; k < n; ++k) {
        appendHex(s, bytes[k]);
        s += ' ';
    }
    if (s.size() < 67)
        s.append(67 - s.size(), ' ');
    s += '<';
    for (size_t k = 0; k < n; ++k) {
        const uint8_t b = bytes[k];
        s += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    s += '>';
    return s;
}

std::string SysexDataLine(const uint8_t *bytes, size_t n)
{
    std::string s(12, ' ');
    for (size_t k = 0; k < n; ++k) {
        if (k)
            s += ' ';
        appendHex(s, bytes[k]);
    }
    return s;
}

TextWriter::TextWriter(Sink sink, unsigned tabWidth)
    : sink_(std::move(sink)), tab_(tabWidth > 16 ? 16 : tabWidth), buf_(new char[BLOCK + LineBuf::CAPACITY + 64])
{
}

namespace {

// Bytes of a word that are blanks: the high bit of each such byte set.
inline uint64_t blankBytes(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low7 = ones * 0x7F, high = ones * 0x80;
    const uint64_t t = w ^ (ones * ' ');
    return ~(((t & low7) + low7) | t) & high;
}

// How many of the first k bytes of a word (k 1 to 8) stand before its trailing blanks.
inline size_t keptBytes(uint64_t w, size_t k)
{
    constexpr uint64_t high = 0x8080808080808080ull;
    uint64_t other = ~blankBytes(w) & high;
    if (k < 8)
        other &= (uint64_t{1} << (8 * k)) - 1;
    return other ? size_t(63 - __builtin_clzll(other)) / 8 + 1 : 0;
}

// 16 bytes from src to dst (both with room for them).
inline void copy16(char *dst, const char *src)
{
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + 8, &b, 8);
}

// The line and its CR LF at `out`, tab compressed (width 1 to 16); returns the end. The cells
// that hold the CR or LF end in no blank, so only the cells within the line are compressed.
// Bytes are moved 16 at a time: the line has readable room behind it, and what lands behind
// the written part is written over by what follows.
char *compressLine(char *out, const char *line, size_t n, unsigned w)
{
    size_t i = 0;
    for (; i + w <= n; i += w) {
        const char *cell = line + i;
        copy16(out, cell);
        uint64_t a, b;
        std::memcpy(&a, cell, 8);
        size_t keep;
        if (w > 8) {
            std::memcpy(&b, cell + 8, 8);
            const size_t kb = keptBytes(b, w - 8);
            keep = kb ? 8 + kb : keptBytes(a, 8);
        } else {
            keep = keptBytes(a, w);
        }
        if (w - keep >= 2) {
            out += keep;
            *out++ = '\t';
        } else {
            out += w;
        }
    }
    for (size_t k = i; k < n; k += 16)
        copy16(out + (k - i), line + k);
    out += n - i;
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

bool TextWriter::writeQueued()
{
    const LineBuf *q = queued_;
    queued_ = nullptr;
    return q ? putLine(*q) : !failed_;
}

bool TextWriter::QueueLine(const LineBuf &line)
{
    if (!writeQueued())
        return false;
    queued_ = &line;
    return true;
}

bool TextWriter::WriteLine(const LineBuf &line)
{
    return writeQueued() && putLine(line);
}

bool TextWriter::putLine(const LineBuf &line)
{
    if (failed_)
        return false;
    const size_t n = line.size();
    if (used_ + n + 2 > BLOCK && !Flush())
        return false;
    char *out = buf_.get() + used_;
    if (tab_ == 0) {
        for (size_t k = 0; k < n; k += 16)
            copy16(out + k, line.data() + k);
        out[n] = '\r';
        out[n + 1] = '\n';
        used_ += n + 2;
    } else {
        used_ = size_t(compressLine(out, line.data(), n, tab_) - buf_.get());
    }
    return true;
}

bool TextWriter::WriteLine(std::string_view line)
{
    if (failed_)
        return false;
    if (!writeQueued())
        return false;
    if (line.size() > LineBuf::CAPACITY) {
        // Not a line this writer makes; kept whole all the same.
        if (!Flush())
            return false;
        std::string l(line);
        l += "\r\n";
        if (!sink_ || !sink_(TabCompress(l, tab_)))
            failed_ = true;
        return !failed_;
    }
    copy_.clear();
    copy_ += line;
    return putLine(copy_);
}

bool TextWriter::Flush()
{
    if (!writeQueued())
        return false;
    if (used_ > 0) {
        if (!sink_ || !sink_(std::string_view(buf_.get(), used_)))
            failed_ = true;
        used_ = 0;
    }
    return !failed_;
}

} // namespace scorvex
