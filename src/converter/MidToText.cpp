#include "converter/MidToText.h"
#include "converter/TextReader.h"
#include "converter/TextToMid.h"

#include "converter/GmNames.h"
#include "converter/SmfLib.h"
#include "converter/TextWriter.h"

#include "converter/FileIo.h"
#include "converter/LineBuf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace scorvex {

namespace {

constexpr size_t MAX_TIMESIGS = 4096;

void appendNum(LineBuf &s, uint64_t v)
{
    if (v < 1000) {
        // Data bytes and most counts: written in place.
        const size_t n = v < 10 ? 1 : v < 100 ? 2 : 3;
        char *o = s.extend(n);
        for (size_t i = n; i-- > 0; v /= 10)
            o[i] = char('0' + v % 10);
        return;
    }
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    s.append(std::string_view(b, size_t(r.ptr - b)));
}

void appendInt(LineBuf &s, int64_t v)
{
    if (v < 0) {
        s += '-';
        appendNum(s, uint64_t(0) - uint64_t(v));
    } else {
        appendNum(s, uint64_t(v));
    }
}

// Number right-aligned in `width` columns (at most 11; wider numbers take the room they need).
void appendRight(LineBuf &s, uint64_t v, size_t width)
{
    char digits[20];
    char *const end = digits + sizeof digits;
    char *p = end;
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    const size_t n = size_t(end - p);
    const size_t pad = n < width ? width - n : 0;
    char *o = s.extend(pad + n);
    for (size_t i = 0; i < pad; ++i)
        o[i] = ' ';
    for (size_t i = 0; i < n; ++i)
        o[pad + i] = p[i];
}

// Text padded with blanks on the right up to `width` columns.
void appendLeft(LineBuf &s, std::string_view t, size_t width)
{
    s.append(t);
    if (t.size() < width)
        s.append(width - t.size(), ' ');
}

// Pads the line with blanks so that it has `width` characters from position `from`.
void padFrom(LineBuf &s, size_t from, size_t width)
{
    if (s.size() < from + width) {
        const size_t k = from + width - s.size();
        char *o = s.extend(k);
        for (size_t i = 0; i < k; ++i)
            o[i] = ' ';
    }
}

struct SigEntry {
    uint64_t time;
    uint32_t num;
    uint64_t beatLen;
    uint8_t clocks;
    uint8_t n32;
};

struct Position {
    uint64_t measure = 0, beat = 0, tick = 0;
    bool operator==(const Position &) const = default;
};

// Positions are copied field by field: a copy in one wide move right after the fields were
// written one by one waits for the writes to land (it is made for every event).
inline void copyPosition(Position &to, const Position &from)
{
    uint64_t m = from.measure, b = from.beat, t = from.tick;
    asm("" : "+r"(m), "+r"(b), "+r"(t));   // kept apart, not joined into one wide move
    to.measure = m;
    to.beat = b;
    to.tick = t;
}

// One conversion: the state the reader's callbacks share.
class Conversion {
public:
    // `create` makes the text file when the header has been read; `sink` takes its text.
    Conversion(const ConvOptions &opts, const OutputDeviceNameFn &deviceName, std::function<bool()> create,
               TextWriter::Sink sink)
        : opts_(opts), deviceName_(deviceName), create_(std::move(create)), sinkFn_(std::move(sink))
    {
        cb_.Header = [this](MidiFile &mf) { return header(mf); };
        cb_.TrackStart = [this](MidiFile &mf) { return trackStart(mf); };
        cb_.UnknownChunk = [this](MidiFile &mf) { return unknownChunk(mf); };
        cb_.MetaText = [this](MidiFile &mf) { return metaText(mf); };
        cb_.SysEx = [this](MidiFile &mf) { return sysex(mf); };
        cb_.Standard = [this](MidiFile &mf) { return channelEvent(mf); };
        cb_.SeqNum = [this](MidiFile &mf) { return numberEvent(mf, EV_SEQNUM, mf.SeqNumber); };
        cb_.TimeSig = [this](MidiFile &mf) { return timeSig(mf); };
        cb_.KeySig = [this](MidiFile &mf) { return keySig(mf); };
        cb_.Tempo = [this](MidiFile &mf) { return tempo(mf); };
        cb_.Smpte = [this](MidiFile &mf) { return smpte(mf); };
        cb_.EndOfTrack = [this](MidiFile &mf) { return endOfTrack(mf); };
        cb_.Port = [this](MidiFile &mf) { return port(mf); };
        cb_.ChanPrefix = [this](MidiFile &mf) { return numberEvent(mf, EV_CHANPREFIX, mf.Data[1]); };
        begin_ = uint64_t{opts.BeginMeasure} + 1;
        hasEnd_ = opts.EndMeasure != NO_END_MEASURE;
        end_ = opts.EndMeasure;
        summary_ = (opts.Options & OPT_SUMMARY) != 0;
        for (unsigned v = 0; v < 1000; ++v)
            putRight(digits3_[v].data(), v, 3);
        // The parts that most lines share, made once (and kept with room behind them for
        // copies of fixed size).
        for (int t = 0; t < EVENT_TYPES; ++t) {
            LineBuf l;
            l += '|';
            appendLeft(l, EventTypeNames[size_t(t)], 12);
            l += "| ";
            typeColumn_[size_t(t)].set(l);
        }
        for (unsigned ch = 0; ch < 16; ++ch) {
            LineBuf l;
            l += "chan=";
            appendRight(l, ch + 1, 2);
            l += "   | ";
            channelPart_[ch].set(l);
        }
        for (unsigned n = 0; n < 128; ++n) {
            std::string name = MidiNumToPitch(n);
            for (bool lower : {false, true}) {
                // "pitch=" and the note name in a field of twelve; an off note's letter in lower case.
                if (lower && !name.empty())
                    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
                LineBuf l;
                l += "pitch=";
                l += name;
                padFrom(l, 6, 12);
                l += "| ";
                (lower ? pitchPartLower_ : pitchPart_)[n].set(l);
            }
            controllers_[n] = MidiGetCtlStr(n);
        }
        instrument_ = opts.Instrument;
        if (instrument_ == NO_INSTRUMENT) {
            unsigned st = 0;
            instrument_ = MidiNextInstrument(st);
        }
    }

    const MidiCallbacks &callbacks() const { return cb_; }

    // Reserves the time-signature table; false when there is no memory for it.
    bool reserve()
    {
        try {
            table_.reserve(64);
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }

    // Hands the rest of the text to the sink; 0 or the write error.
    int finish()
    {
        if (!out_)
            return 0;
        return out_->Flush() ? 0 : MSG_TEXT_WRITE_ERROR;
    }

private:
    // ---- output ----
    int writeLine(std::string_view line)
    {
        return out_->WriteLine(line) ? 0 : MSG_TEXT_WRITE_ERROR;
    }
    int writeLine(const LineBuf &line)
    {
        if (&line == &lines_[building_]) {
            // An event line waits for the next line, which is built in the other buffer.
            building_ ^= 1;
            return out_->QueueLine(line) ? 0 : MSG_TEXT_WRITE_ERROR;
        }
        return out_->WriteLine(line) ? 0 : MSG_TEXT_WRITE_ERROR;
    }

    static constexpr size_t TEXT_PER_LINE = 11;    // bytes of a text data line
    static constexpr size_t SYSEX_PER_LINE = 13;   // bytes of a sysex data line

    int writeTextData(MidiFile &mf)
    {
        uint8_t buf[TEXT_PER_LINE];
        while (mf.EventSize > 0) {
            const uint32_t n = MidiReadBytes(mf, buf, TEXT_PER_LINE);
            if (n == 0)
                break;
            if (int rc = writeLine(TextDataLine(buf, n)))
                return rc;
        }
        return 0;
    }

    // Bytes held in memory as data lines of `perLine` bytes, each made by `format`.
    int writeDataLines(const uint8_t *p, size_t n, size_t perLine, std::string (*format)(const uint8_t *, size_t))
    {
        for (size_t i = 0; i < n; i += perLine)
            if (int rc = writeLine(format(p + i, std::min(perLine, n - i))))
                return rc;
        return 0;
    }

    // ---- time ----
    void resetSignature()
    {
        cur_ = SigEntry{0, 4, beatLenFor(4), 24, 8};
        base_ = Position{};
        next_ = 0;
        lastValid_ = false;
    }

    uint64_t beatLenFor(unsigned den) const
    {
        const uint64_t len = den ? uint64_t{division_} * 4 / den : 0;
        return len ? len : 1;   // a zero beat (division 0, or too fine a denominator) counts as one tick
    }

    // Position of time t. Each time signature carries on from the position where it
    // stands, with whole beats and measures carried over, so that a signature that does
    // not fall on a bar line still gives beats below its numerator and ticks below its beat.
    Position positionAt(uint64_t t)
    {
        while (next_ < table_.size() && table_[next_].time <= t) {
            const SigEntry &e = table_[next_];
            base_ = advance(e.time);
            cur_ = e;
            ++next_;
            lastValid_ = false;
        }
        // Events come in time order: most lie in the beat of the one before.
        Position p = lastValid_ && t >= lastTime_ ? step(last_, t - lastTime_) : advance(t);
        lastTime_ = t;
        copyPosition(last_, p);
        lastValid_ = true;
        ++p.measure;
        ++p.beat;
        return p;
    }

    // A position (counted from 0, beat and tick within their bounds) moved on by d ticks.
    Position step(Position p, uint64_t d) const
    {
        p.tick += d;
        if (p.tick >= cur_.beatLen) {
            // Mostly into the next beat, and from the last beat into the next measure: no
            // division needed then.
            if (p.tick < 2 * cur_.beatLen) {
                p.tick -= cur_.beatLen;
                ++p.beat;
            } else {
                p.beat += p.tick / cur_.beatLen;
                p.tick %= cur_.beatLen;
            }
            if (p.beat >= cur_.num) {
                if (p.beat < 2 * uint64_t{cur_.num}) {
                    p.beat -= cur_.num;
                    ++p.measure;
                } else {
                    p.measure += p.beat / cur_.num;
                    p.beat %= cur_.num;
                }
            }
        }
        return p;
    }

    // The base position moved on to time t under the current signature (counted from 0).
    Position advance(uint64_t t) const
    {
        const uint64_t bar = cur_.beatLen * cur_.num;
        uint64_t v = base_.beat * cur_.beatLen + base_.tick + (t - cur_.time);
        Position p;
        p.measure = base_.measure + v / bar;
        v %= bar;
        p.beat = v / cur_.beatLen;
        p.tick = v % cur_.beatLen;
        return p;
    }

    // Puts v right-aligned in w columns at o.
    static void putRight(char *o, uint64_t v, int w)
    {
        for (int i = w - 1; i >= 0; --i) {
            o[i] = (v || i == w - 1) ? char('0' + v % 10) : ' ';
            v /= 10;
        }
    }

    void appendTimeColumn(LineBuf &line, const Position &p)
    {
        if (p.measure <= 9999 && p.beat <= 99 && p.tick <= 999) {
            // The usual case: every part fits its columns.
            char *o = line.extend(12);
            std::memcpy(o, "    :  :    ", 12);
            const bool sameMeasure = prevValid_ && p.measure == prev_.measure;
            const bool sameBeat = sameMeasure && p.beat == prev_.beat;
            if (!sameMeasure) {
                if (p.measure < 1000)
                    std::memcpy(o + 1, digits3_[p.measure].data(), 3);
                else
                    putRight(o, p.measure, 4);
            } else {
                o[4] = ' ';
            }
            if (!sameBeat)
                std::memcpy(o + 5, digits3_[p.beat].data() + 1, 2);
            else
                o[7] = ' ';
            if (!(sameBeat && p.tick == prev_.tick))
                std::memcpy(o + 8, digits3_[p.tick].data(), 3);
        } else if (prevValid_ && p == prev_) {
            line.append(12, ' ');
        } else {
            const size_t start = line.size();
            appendRight(line, p.measure, 4);
            line += ':';
            const size_t mEnd = line.size();
            appendRight(line, p.beat, 2);
            line += ':';
            const size_t bEnd = line.size();
            appendRight(line, p.tick, 3);
            line += ' ';
            if (prevValid_ && p.measure == prev_.measure) {
                const size_t blankTo = p.beat == prev_.beat ? bEnd : mEnd;
                for (size_t i = start; i < blankTo; ++i)
                    line[i] = ' ';
            }
        }
        copyPosition(prev_, p);
        prevValid_ = true;
    }

    // Starts an event line with its time column, name and "| ". False when the event lies
    // outside the chosen measures; rc receives a write error of the lines written first.
    bool beginLine(LineBuf &line, const MidiFile &mf, int type, int &rc)
    {
        rc = 0;
        line.clear();
        if (absolute_) {
            appendRight(line, mf.Time, 11);
            line += ' ';
        } else {
            Position p = positionAt(mf.Time);
            if (type == EV_ENDOFTRACK && hasEnd_) {
                p = Position{end_, 1, 0};
            } else if (type == EV_ENDOFTRACK && p.measure < begin_) {
                p = Position{begin_, 1, 0};   // keeps the track readable when all of it lies before Begin
            } else if (p.measure < begin_ || (hasEnd_ && p.measure >= end_)) {
                return false;
            }
            if (begin_ > 1 && !prefixDone_) {
                prefixDone_ = true;
                if ((rc = writePrefix(type)))
                    return false;
            }
            p.measure = p.measure >= begin_ ? p.measure - (begin_ - 1) : 1;
            appendTimeColumn(line, p);
        }
        appendTypeColumn(line, type);
        return true;
    }

    void appendTypeColumn(LineBuf &line, int type) const
    {
        const Part &p = typeColumn_[size_t(type & 31)];
        line.appendFixed<Part::SIZE>(p.text, p.len);
    }

    // The signature and tempo in force, at the start of a range that begins after measure 1.
    int writePrefix(int type)
    {
        LineBuf l;
        const Position first{1, 1, 0};
        if (type != EV_TIMESIG) {
            appendTimeColumn(l, first);
            appendTypeColumn(l, EV_TIMESIG);
            timeSigFields(l, cur_.num, static_cast<unsigned>(uint64_t{division_} * 4 / cur_.beatLen), cur_.clocks, cur_.n32);
            if (int rc = writeLine(l))
                return rc;
        }
        if (type != EV_TEMPO) {
            l.clear();
            appendTimeColumn(l, first);
            appendTypeColumn(l, EV_TEMPO);
            tempoFields(l, bpm_, micros_);
            if (int rc = writeLine(l))
                return rc;
        }
        return 0;
    }

    static void timeSigFields(LineBuf &l, unsigned num, unsigned den, unsigned clocks, unsigned n32)
    {
        appendRight(l, num, 2);
        l += '/';
        const size_t at = l.size();
        appendNum(l, den);
        padFrom(l, at, 7);
        l += "| MIDI-clocks\\click=";
        appendNum(l, clocks);
        l += " | 32nds\\quarter=";
        appendNum(l, n32);
    }

    static void tempoFields(LineBuf &l, uint32_t bpm, uint32_t micros)
    {
        l += "BPM=";
        const size_t at = l.size();
        appendNum(l, bpm);
        padFrom(l, at, 6);
        l += "| micros\\quarter=";
        appendNum(l, micros);
    }

    static void lenField(LineBuf &l, uint64_t n)
    {
        const size_t at = l.size();
        l += "len=";
        appendNum(l, n);
        padFrom(l, at, 10);
    }

    bool wanted(int type) const { return (opts_.EventMask >> type) & 1u; }

    // Counts an event as `countAs` and, unless only counting or filtered out, starts its line
    // in lineBuf() named as `type`. False when no line follows; rc then holds any write error.
    bool openLine(const MidiFile &mf, int countAs, int type, int &rc)
    {
        ++counts_[countAs];
        rc = 0;
        return !summary_ && wanted(countAs) && beginLine(lineBuf(), mf, type, rc);
    }
    bool openLine(const MidiFile &mf, int type, int &rc) { return openLine(mf, type, type, rc); }

    // ---- callbacks ----
    int header(MidiFile &mf)
    {
        banks_.fill(BANK_NONE);
        if (create_ && !create_())
            return MSG_CANT_CREATE_TEXT;
        format_ = mf.Format;
        division_ = mf.Division;
        out_ = std::make_unique<TextWriter>(sinkFn_, opts_.TabWidth);
        LineBuf l;
        if (!summary_)
            l += "MThd | ";
        l += "Format=";
        appendNum(l, mf.Format);
        l += " | # of Tracks=";
        appendNum(l, mf.NumTracks);
        l += " | Division=";
        if (mf.Division & 0x8000) {
            absolute_ = true;
            appendInt(l, static_cast<int8_t>(mf.Division >> 8));
            l += '/';
            appendNum(l, mf.Division & 0xFF);
        } else {
            absolute_ = false;
            appendNum(l, mf.Division);
        }
        prefixDone_ = false;
        micros_ = 500000;
        bpm_ = 120;
        return writeLine(l);
    }

    int trackStart(MidiFile &mf)
    {
        counts_.fill(0);
        if (format_ == 2)
            table_.clear();
        resetSignature();
        prevValid_ = false;
        packet_ = 0;
        LineBuf l;
        l += "Track #";
        appendNum(l, mf.TrackNum);
        l += ' ';
        l.append(42, '*');
        if (int rc = writeLine(std::string_view()))
            return rc;
        if (int rc = writeLine(l))
            return rc;
        return writeLine(summary_ ? "   Total      Event" : "    Time       Event");
    }

    int unknownChunk(MidiFile &mf)
    {
        LineBuf l;
        l += "Unknown Chunk | ID=<";
        for (char c : mf.ID)
            l += (c >= 0x20 && c <= 0x7E) ? c : '.';
        l += "> | len=";
        appendNum(l, mf.ChunkSize);
        l += ' ';
        l.append(24, '*');
        if (int rc = writeLine(std::string_view()))
            return rc;
        if (int rc = writeLine(l))
            return rc;
        return summary_ ? 0 : writeTextData(mf);
    }

    int metaText(MidiFile &mf)
    {
        const uint8_t t = mf.Data[0];
        const int type = t == 0x7F ? int{EV_SPECIFIC} : (t >= 1 && t <= 9) ? int{t} : int{EV_UNKNOWNMETA};
        int rc;
        if (!openLine(mf, type, rc))
            return rc;
        LineBuf &l = lineBuf();
        lenField(l, mf.EventSize);
        l += '|';
        if (type == EV_UNKNOWNMETA) {
            l += " type=0x";
            constexpr char hex[] = "0123456789ABCDEF";
            l += hex[t >> 4];
            l += hex[t & 15];
            l += " |";
        }
        if ((rc = writeLine(l)))
            return rc;
        return writeTextData(mf);
    }

    int sysex(MidiFile &mf)
    {
        const uint8_t status = mf.Status;
        const uint32_t n = mf.EventSize;
        const bool inMessage = (mf.Flags & MIDI_FLAG_SYSEX) != 0;
        uint8_t first = 0;
        const bool hasFirst = MidiReadBytes(mf, &first, 1) == 1;
        int type = EV_ESCAPE;
        if (!hasFirst) {
            if (status == 0xF0)
                type = EV_SYSEX;
            else if (inMessage)
                type = EV_PACKET;
        } else if (inMessage && (first < 0x80 || first == 0xF7)) {
            uint8_t last = first;
            if (n > 1) {
                if (MidiSeek(mf, static_cast<int64_t>(n) - 2) || MidiReadBytes(mf, &last, 1) != 1 ||
                    MidiSeek(mf, -(static_cast<int64_t>(n) - 1)))
                    return MIDIERR_SEEK;
            }
            if (status == 0xF0)
                type = last == 0xF7 ? EV_SYSEX : EV_FIRSTPACKET;
            else
                type = last == 0xF7 ? EV_LASTPACKET : EV_PACKET;
        }
        if (type == EV_FIRSTPACKET)
            packet_ = 1;
        else if (type == EV_PACKET || type == EV_LASTPACKET)
            ++packet_;
        const bool sysexKind = type != EV_ESCAPE;
        const int countAs = sysexKind ? EV_SYSEX : EV_ESCAPE;
        int rc;
        if (!openLine(mf, countAs, type, rc))
            return rc;
        LineBuf &l = lineBuf();
        std::vector<uint8_t> bytes;
        bytes.reserve(n + 1);
        const bool withF0 = status == 0xF0 && (type == EV_SYSEX || type == EV_FIRSTPACKET);
        if (withF0)
            bytes.push_back(0xF0);
        if (hasFirst)
            bytes.push_back(first);
        const size_t have = bytes.size();
        bytes.resize(have + mf.EventSize);
        bytes.resize(have + MidiReadBytes(mf, bytes.data() + have, mf.EventSize));
        lenField(l, bytes.size());
        l += "| ";
        if (type == EV_FIRSTPACKET || type == EV_PACKET || type == EV_LASTPACKET) {
            l += '#';
            appendNum(l, packet_);
        }
        if ((rc = writeLine(l)))
            return rc;
        return writeDataLines(bytes.data(), bytes.size(), SYSEX_PER_LINE, SysexDataLine);
    }

    void channelPart(LineBuf &l, unsigned ch) const
    {
        const Part &p = channelPart_[ch & 15];
        l.appendFixed<Part::SIZE>(p.text, p.len);
    }

    void pitchPart(LineBuf &l, unsigned note, bool lower) const
    {
        const Part &p = (lower ? pitchPartLower_ : pitchPart_)[note & 127];
        l.appendFixed<Part::SIZE>(p.text, p.len);
    }

    int channelEvent(MidiFile &mf)
    {
        const unsigned hi = mf.Status >> 4, ch = mf.Status & 15;
        int type = static_cast<int>(hi) + 2;
        if (hi == 0x9 && mf.Data[1] == 0)
            type = EV_OFFNOTE0;
        int rc;
        if (!openLine(mf, type, rc))
            return rc;
        LineBuf &l = lineBuf();
        channelPart(l, ch);
        switch (type) {
        case EV_ONNOTE:
        case EV_OFFNOTE:
            pitchPart(l, mf.Data[0], type == EV_OFFNOTE);
            l += "vol=";
            appendNum(l, mf.Data[1]);
            break;
        case EV_OFFNOTE0:
            pitchPart(l, mf.Data[0], true);
            break;
        case EV_AFTERTOUCH:
            pitchPart(l, mf.Data[0], false);
            l += "press=";
            appendRight(l, mf.Data[1], 3);
            break;
        case EV_CONTROLLER: {
            const std::string &name = controllers_[mf.Data[0] & 127];
            l += "contr=";
            if (!name.empty()) {
                l += name;
                if (mf.Data[0] == 0)
                    banks_[ch] = static_cast<uint16_t>((banks_[ch] & 0x00FF) | (mf.Data[1] << 8));
                else if (mf.Data[0] == 32)
                    banks_[ch] = static_cast<uint16_t>((banks_[ch] & 0xFF00) | mf.Data[1]);
            } else {
                appendRight(l, mf.Data[0], 3);
            }
            l += " | value=";
            appendRight(l, mf.Data[1], 3);
            break;
        }
        case EV_PROGRAM: {
            l += "pgm #=";
            appendRight(l, mf.Data[0] + 1u, 3);
            std::string name;
            if (const NamesLock lock(-1); lock.held())
                name = MidiGetPgmName(mf.Data[0], banks_[ch], instrument_);
            if (!name.empty()) {
                l += ' ';
                l += name;
            }
            break;
        }
        case EV_POLYPRESS:
            l += "press=";
            appendRight(l, mf.Data[0], 3);
            break;
        case EV_PITCHWHEEL:
            l += "bend=";
            appendInt(l, static_cast<int>(MidiDataToNum(mf.Data[0], mf.Data[1])) - 8192);
            break;
        default:
            break;
        }
        return writeLine(l);
    }

    // "Seq #" and "Chan #": one number in a ten-wide field.
    int numberEvent(const MidiFile &mf, int type, unsigned value)
    {
        int rc;
        if (!openLine(mf, type, rc))
            return rc;
        LineBuf &l = lineBuf();
        const size_t at = l.size();
        appendNum(l, value);
        padFrom(l, at, 10);
        l += '|';
        return writeLine(l);
    }

    int timeSig(MidiFile &mf)
    {
        ++counts_[EV_TIMESIG];
        if (summary_)
            return 0;
        const unsigned num = mf.Data[1] ? mf.Data[1] : 1, den = mf.Data[2];
        // The line stands where the signature before it puts it (a reader checks it so);
        // every later line is measured under the new one.
        LineBuf &l = lineBuf();
        int rc = 0;
        const bool show = wanted(EV_TIMESIG) && beginLine(l, mf, EV_TIMESIG, rc);
        if (rc)
            return rc;
        if (table_.size() >= MAX_TIMESIGS)
            return MSG_TOO_MANY_TIMESIGS;
        const SigEntry e{mf.Time, num, beatLenFor(den), mf.Data[3], mf.Data[4]};
        try {
            // Tracks of a format 1 file add their entries in file order; keep the table in time order.
            size_t at = table_.size();
            while (at > next_ && table_[at - 1].time > e.time)
                --at;
            table_.insert(table_.begin() + static_cast<std::ptrdiff_t>(at), e);
        } catch (const std::bad_alloc &) {
            return MSG_ALLOC_ERROR;
        }
        if (!show)
            return 0;
        timeSigFields(l, mf.Data[1], den, mf.Data[3], mf.Data[4]);
        return writeLine(l);
    }

    int keySig(MidiFile &mf)
    {
        const int sf = static_cast<int8_t>(mf.Data[1]);
        const unsigned mi = mf.Data[2];
        if (sf < -7 || sf > 7 || mi > 1) {
            // No name for such a key: kept as the bytes it has, which read back unchanged.
            int rc;
            if (!openLine(mf, EV_UNKNOWNMETA, rc))
                return rc;
            LineBuf &l = lineBuf();
            lenField(l, 2);
            l += "| type=0x59 |";
            if ((rc = writeLine(l)))
                return rc;
            const uint8_t b[2] = {mf.Data[1], mf.Data[2]};
            return writeDataLines(b, 2, TEXT_PER_LINE, TextDataLine);
        }
        int rc;
        if (!openLine(mf, EV_KEYSIG, rc))
            return rc;
        LineBuf &l = lineBuf();
        l += KeyNames.substr(static_cast<size_t>(2 * (sf + 7)), 2);
        l += ' ';
        appendLeft(l, mi ? "Minor" : "Major", 7);
        l += '|';
        return writeLine(l);
    }

    int tempo(MidiFile &mf)
    {
        ++counts_[EV_TEMPO];
        if (summary_)
            return 0;
        micros_ = mf.Tempo;
        bpm_ = mf.EventSize;
        if (!wanted(EV_TEMPO))
            return 0;
        LineBuf &l = lineBuf();
        int rc;
        if (!beginLine(l, mf, EV_TEMPO, rc))
            return rc;
        tempoFields(l, bpm_, micros_);
        return writeLine(l);
    }

    int smpte(MidiFile &mf)
    {
        int rc;
        if (!openLine(mf, EV_SMPTE, rc))
            return rc;
        LineBuf &l = lineBuf();
        static constexpr const char *names[5] = {"hour=", " | min=", " | sec=", " | frame=", " | subs="};
        for (int k = 0; k < 5; ++k) {
            l += names[k];
            appendNum(l, mf.Data[1 + k]);
        }
        return writeLine(l);
    }

    int port(MidiFile &mf)
    {
        ++counts_[EV_PORT];
        if (summary_ || !deviceName_)
            return 0;
        const std::optional<std::string> name = deviceName_(mf.Data[1]);
        if (!name || !wanted(EV_DEVICENAME))
            return 0;
        LineBuf &l = lineBuf();
        int rc;
        if (!beginLine(l, mf, EV_DEVICENAME, rc))
            return rc;
        lenField(l, name->size());
        l += '|';
        if ((rc = writeLine(l)))
            return rc;
        return writeDataLines(reinterpret_cast<const uint8_t *>(name->data()), name->size(), TEXT_PER_LINE, TextDataLine);
    }

    int endOfTrack(MidiFile &mf)
    {
        if (summary_) {
            for (int t = 0; t < SUMMARY_TYPES; ++t) {
                if (!counts_[t])
                    continue;
                LineBuf l;
                appendNum(l, counts_[t]);
                l += ' ';
                l += EventTypeNames[t];
                l += " events.";
                if (int rc = writeLine(l))
                    return rc;
            }
            return 0;
        }
        // Written whatever the event mask says: a track without its end cannot be read back.
        LineBuf &l = lineBuf();
        int rc;
        if (!beginLine(l, mf, EV_ENDOFTRACK, rc))
            return rc;
        return writeLine(l);
    }

    const ConvOptions &opts_;
    const OutputDeviceNameFn &deviceName_;
    std::function<bool()> create_;
    TextWriter::Sink sinkFn_;
    std::unique_ptr<TextWriter> out_;
    MidiCallbacks cb_;

    uint64_t begin_ = 1, end_ = NO_END_MEASURE;
    bool hasEnd_ = false, summary_ = false;
    unsigned instrument_ = 0;

    uint16_t format_ = 0, division_ = 0;
    bool absolute_ = false;
    bool prefixDone_ = false;
    uint32_t micros_ = 500000, bpm_ = 120;
    std::array<uint16_t, 16> banks_{};
    std::array<uint32_t, COUNTED_TYPES> counts_{};
    unsigned packet_ = 0;

    LineBuf lines_[2];       // the event line being built, and the one before it while it waits
    unsigned building_ = 0;  // in the writer's queue
    LineBuf &lineBuf() { return lines_[building_]; }
    // A part of a line that many lines share, with room behind it for a copy of fixed size.
    struct Part {
        static constexpr size_t SIZE = 24;
        char text[SIZE] = {};
        uint8_t len = 0;
        void set(std::string_view s)
        {
            len = uint8_t(std::min(s.size(), SIZE));
            std::memcpy(text, s.data(), len);
        }
    };
    std::array<Part, EVENT_TYPES> typeColumn_;   // "|", the name in twelve columns, "| "
    std::array<Part, 16> channelPart_;           // "chan=", the channel, "   | "
    std::array<Part, 128> pitchPart_, pitchPartLower_;   // "pitch=", the name in twelve columns, "| "
    std::array<std::string, 128> controllers_;
    std::array<std::array<char, 4>, 1000> digits3_{};   // 0..999 right-aligned in three columns
    std::vector<SigEntry> table_;
    SigEntry cur_{0, 4, 1, 24, 8};
    Position base_;
    size_t next_ = 0;
    Position last_;            // the position of the last event placed, at lastTime_
    uint64_t lastTime_ = 0;
    bool lastValid_ = false;
    Position prev_;
    bool prevValid_ = false;
};

} // namespace

MidToText::MidToText(const ConvOptions &opts, OutputDeviceNameFn deviceName)
    : opts_(opts), deviceName_(std::move(deviceName))
{
}

int MidToText::ConvertBytes(const uint8_t *data, size_t size, std::string &text)
{
    text.clear();
    Conversion conv(opts_, deviceName_, {}, [&text](std::string_view s) {
        text.append(s);
        return true;
    });
    if (!conv.reserve())
        return MSG_NO_MEMORY;
    MidiFile mf;
    mf.Callbacks = &conv.callbacks();
    mf.Flags = MIDI_FLAG_INIT;
    int rc = MidiReadMemory(mf, data, size);
    const int frc = conv.finish();
    return rc ? rc : frc;
}

int MidToText::ConvertFile(const std::string &midiPath, const std::string &textPath)
{
    if (SameFile(midiPath, textPath))
        return MSG_SAME_FILE;
    // The text goes to a temporary file that replaces the old one only when complete.
    SaveFile file;
    bool opened = false;
    Conversion conv(
        opts_, deviceName_, [&] { return opened = file.Open(textPath); },
        [&](std::string_view s) { return file.Write(s.data(), s.size()); });
    if (!conv.reserve())
        return MSG_NO_MEMORY;
    MidiFile mf;
    mf.Callbacks = &conv.callbacks();
    mf.FileName = midiPath;
    mf.Flags = MIDI_FLAG_INIT;
    int rc = MidiReadFile(mf);
    const int frc = conv.finish();
    if (!rc)
        rc = frc;
    if (rc) {
        file.Cancel();
        return rc;
    }
    if (!opened)
        return MSG_CANT_CREATE_TEXT;
    return file.Commit() ? 0 : MSG_TEXT_WRITE_ERROR;
}

int MidiToText(const std::string &path, ConvOptions &opts, OutputDeviceNameFn deviceName)
{
    const std::string out = ChangeExtension(path, ".txt");
    MidToText conv(opts, std::move(deviceName));
    const int rc = conv.ConvertFile(path, out);
    if (rc == 0)
        opts.LastTextFile = out;   // the editor button opens it
    return rc;
}

std::string ConvErrorText(int number)
{
    return ConversionErrorText(number);
}

} // namespace scorvex
