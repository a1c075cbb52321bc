#include "converter/TextWriter.h"

namespace scorvex {

namespace {
constexpr char Hex[] = "0123456789ABCDEF";
constexpr size_t FLUSH_AT = 1 << 18;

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

TextWriter::TextWriter(Sink sink, unsigned tabWidth) : sink_(std::move(sink)), tab_(tabWidth)
{
    buf_.reserve(FLUSH_AT + 512);
}

bool TextWriter::WriteLine(std::string_view line)
{
    if (failed_)
        return false;
    if (tab_ == 0) {
        buf_.append(line);
        buf_ += "\r\n";
    } else {
        line_.assign(line);
        line_ += "\r\n";
        TabCompressInto(buf_, line_, tab_);
    }
    if (buf_.size() >= FLUSH_AT)
        return Flush();
    return true;
}

bool TextWriter::Flush()
{
    if (failed_)
        return false;
    if (!buf_.empty()) {
        if (!sink_ || !sink_(buf_))
            failed_ = true;
        buf_.clear();
    }
    return !failed_;
}

} // namespace scorvex
