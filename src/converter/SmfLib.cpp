/*
 * Reads and writes Standard MIDI Files through callbacks on a MidiFile, which carries one event at
 * a time in both directions. Reading checks the chunk lengths in readAll and then lets readTrack
 * fill the fields and call the callback that fits. Writing runs the other way: writeAll calls
 * Header, TrackStart and Standard, and putEvent encodes what they left in the fields. The byte
 * functions need such a call to be running, because mf.impl then points to state on the stack of
 * MidiReadMemory or writeAll. A nonzero result from a callback stops the work and is returned.
 */
#include "converter/SmfLib.h"

#include "converter/FileIo.h"

#include <cstring>
#include <new>

namespace scorvex {

// Two separate halves share this type: reading uses data, size and pos, and writing uses out and
// what follows it. A new one is made for a read or write, and the previous pointer is put back
// afterwards.
struct MidiFile::Impl {
    // Reading: the data of the current event or chunk.
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    // Stays within 0 to size: MidiReadBytes clamps and MidiSeek refuses, so size - pos cannot
    // wrap.
    uint32_t pos = 0;

    // Writing.
    std::vector<uint8_t> *out = nullptr;
    bool inTrack = false;
    size_t trackLenPos = 0;
    uint64_t lastTime = 0;
    uint8_t running = 0;
    bool inChunk = false;
    size_t chunkLenPos = 0;
    bool inData = false;        // a data callback is supplying an event's bytes
    uint32_t expected = 0;
    // Never above expected; MidiWriteBytes relies on that when it subtracts the two.
    uint32_t written = 0;
};

namespace {

constexpr size_t MAX_FILE = size_t{1} << 30;   // 1 GiB: far beyond any real MIDI file

uint32_t be32(const uint8_t *p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t le32(const uint8_t *p) { return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]; }

// Reads a variable-length quantity (at most 4 bytes) at p[i], i < end.
int readVlq(const uint8_t *p, size_t &i, size_t end, uint32_t &value)
{
    value = 0;
    for (int k = 0; k < 4; ++k) {
        if (i >= end)
            return MIDIERR_BAD_VLQ;
        const uint8_t b = p[i++];
        // Seven bits a byte, highest group first: the bytes 0x81 0x48 give (1 << 7) | 0x48 = 200.
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80))
            return 0;
    }
    // The fourth byte still asked for another, so the largest number read is 0x0FFFFFFF.
    return MIDIERR_BAD_VLQ;
}

// Wipes what one event could leave for the next. Time, Flags, TrackNum and the chunk fields are
// kept, so callers reset those themselves where needed.
void clearEvent(MidiFile &mf)
{
    mf.Status = 0;
    std::memset(mf.Data, 0, sizeof mf.Data);
    mf.EventSize = 0;
    mf.Tempo = 0;
    mf.SeqNumber = 0;
    mf.SeqName.clear();
    mf.DataPtr = nullptr;
}

int call(const MidiCallback &cb, MidiFile &mf)
{
    return cb ? cb(mf) : 0;
}

// Nothing is copied: p points into the file's bytes, which MidiReadBytes then hands out. EventSize
// starts as the full length and becomes the number of bytes left as they are read.
void setData(MidiFile &mf, const uint8_t *p, uint32_t n)
{
    mf.impl->data = p;
    mf.impl->size = n;
    mf.impl->pos = 0;
    mf.EventSize = n;
}

// One track chunk's events.
int readTrack(MidiFile &mf, const MidiCallbacks &cb, const uint8_t *p, size_t len)
{
    int rc = call(cb.TrackStart, mf);
    if (rc)
        return rc;
    uint64_t time = 0;
    uint8_t running = 0;
    bool sysexOpen = false;
    size_t i = 0;
    while (i < len) {
        uint32_t delta;
        if ((rc = readVlq(p, i, len, delta)))
            return rc;
        time += delta;
        if (i >= len)
            return MIDIERR_EVENT_PAST_END;
        clearEvent(mf);
        mf.Flags &= static_cast<uint16_t>(~MIDI_FLAG_SYSEX);
        mf.Time = time;
        setData(mf, nullptr, 0);
        uint8_t status = p[i];
        // A byte below 0x80 is already data, so running status applies and i stays put. After an
        // event 90 3C 40, the bytes 00 3E 40 are a zero delta and another 0x90 event with data 3E
        // 40.
        if (status < 0x80) {
            if (!running)
                return MIDIERR_NO_STATUS;
            status = running;
        } else {
            ++i;
        }
        mf.Status = status;
        if (status < 0xF0) {
            running = status;
            const uint8_t hi = status & 0xF0;
            const size_t n = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
            if (len - i < n)
                return MIDIERR_EVENT_PAST_END;
            for (size_t k = 0; k < n; ++k) {
                if (p[i + k] & 0x80)
                    return MIDIERR_BAD_DATA;
                mf.Data[k] = p[i + k];
            }
            i += n;
            if ((rc = call(cb.Standard, mf)))
                return rc;
        } else if (status == 0xFF) {
            if (i >= len)
                return MIDIERR_EVENT_PAST_END;
            const uint8_t type = p[i++];
            uint32_t l;
            // A length that runs out exactly at the end of the chunk is reported as an event past
            // the end, not as a bad number.
            if ((rc = readVlq(p, i, len, l)))
                return rc == MIDIERR_BAD_VLQ && i >= len ? MIDIERR_EVENT_PAST_END : rc;
            if (l > len - i)
                return MIDIERR_EVENT_PAST_END;
            const uint8_t *d = p + i;
            i += l;
            mf.Data[0] = type;
            setData(mf, d, l);
            if (type == 0x2F)
                return call(cb.EndOfTrack, mf);   // whatever follows in the chunk is ignored
            // Text and other types go to MetaText, and so does a known type whose length or value
            // does not fit its case. Its bytes can still be fetched with MidiReadBytes.
            const MidiCallback *target = &cb.MetaText;
            switch (type) {
            case 0x00:
                // Only this case looks whether its callback is set: without SeqNum the event goes
                // to MetaText, whereas a missing Tempo or Port callback drops the event.
                if (l == 2 && cb.SeqNum) {
                    mf.SeqNumber = be16(d);
                    target = &cb.SeqNum;
                }
                break;
            case 0x20:
                if (l == 1 && d[0] <= 15) { mf.Data[1] = d[0]; target = &cb.ChanPrefix; }
                break;
            case 0x21:
                if (l == 1 && d[0] <= 127) { mf.Data[1] = d[0]; target = &cb.Port; }
                break;
            case 0x51:
                if (l == 3) {
                    const uint32_t us = (uint32_t{d[0]} << 16) | (uint32_t{d[1]} << 8) | d[2];
                    if (us) {   // a zero tempo has no BPM: passed on as it stands
                        mf.Tempo = us;
                        target = &cb.Tempo;
                    }
                }
                break;
            case 0x54:
                if (l == 5) {
                    for (int k = 0; k < 5; ++k)
                        mf.Data[1 + k] = d[k];
                    target = &cb.Smpte;
                }
                break;
            case 0x58:
                if (l == 4 && d[0] > 0 && d[1] <= 7) {   // a zero numerator or a denominator beyond
                                                        // 1/128 is passed on as it stands
                    mf.Data[1] = d[0];
                    // The file holds a power of two: 06 03 is 6/8, as 1 << 3 = 8. The limit of 7
                    // gives 128, the highest power that fits a byte.
                    mf.Data[2] = static_cast<uint8_t>(1u << d[1]);
                    mf.Data[3] = d[2];
                    mf.Data[4] = d[3];
                    target = &cb.TimeSig;
                }
                break;
            case 0x59:
                if (l == 2) {
                    mf.Data[1] = d[0];
                    mf.Data[2] = d[1];
                    target = &cb.KeySig;
                }
                break;
            default:
                break;
            }
            // For a tempo EventSize carries the rounded beats per minute instead of a byte count:
            // 500000 microseconds give (60000000 + 250000) / 500000 = 120. Tempo is nonzero here,
            // since the case above checked it.
            if (target == &cb.Tempo)
                mf.EventSize = (60000000u + mf.Tempo / 2) / mf.Tempo;
            if ((rc = call(*target, mf)))
                return rc;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t l;
            if ((rc = readVlq(p, i, len, l)))
                return rc;
            if (l > len - i)
                return MIDIERR_EVENT_PAST_END;
            const uint8_t *d = p + i;
            i += l;
            if (status == 0xF0) {
                mf.Flags |= MIDI_FLAG_SYSEX;
                // A message without a closing 0xF7 stays open, and the 0xF7 events after it count
                // as its continuation until one ends in 0xF7. An empty message counts as closed. A
                // 0xF7 event with nothing open is passed on without MIDI_FLAG_SYSEX.
                sysexOpen = l > 0 && d[l - 1] != 0xF7;
            } else if (sysexOpen) {
                mf.Flags |= MIDI_FLAG_SYSEX;
                if (l > 0 && d[l - 1] == 0xF7)
                    sysexOpen = false;
            }
            setData(mf, d, l);
            if ((rc = call(cb.SysEx, mf)))
                return rc;
        } else {
            return MIDIERR_BAD_STATUS;
        }
    }
    // The chunk ended without an end-of-track event: report one at the last event's time.
    clearEvent(mf);
    mf.Flags &= static_cast<uint16_t>(~MIDI_FLAG_SYSEX);
    mf.Time = time;
    mf.Status = 0xFF;
    mf.Data[0] = 0x2F;
    setData(mf, nullptr, 0);
    return call(cb.EndOfTrack, mf);
}

int readAll(MidiFile &mf, const uint8_t *p, size_t size)
{
    if (!mf.Callbacks)
        return MIDIERR_NO_CALLBACK;
    const MidiCallbacks &cb = *mf.Callbacks;
    // A RIFF MIDI file wraps a standard file in its "data" chunk.
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "RMID", 4) == 0) {
        size_t i = 12;
        bool found = false;
        // Here and in the chunk loops below i never exceeds size, so the unsigned subtraction
        // cannot wrap. Fewer than 8 bytes left cannot hold a chunk head and are ignored.
        while (size - i >= 8) {
            const uint32_t l = le32(p + i + 4);
            if (std::memcmp(p + i, "data", 4) == 0) {
                if (l > size - i - 8)
                    return MIDIERR_TRUNCATED;
                // From here p and size describe the wrapped file alone, so the code below needs no
                // RIFF case.
                p += i + 8;
                size = l;
                found = true;
                break;
            }
            const size_t step = 8 + size_t{l} + (l & 1);   // chunks are padded to even lengths
            if (step > size - i)
                break;
            i += step;
        }
        if (!found)
            return MIDIERR_NOT_MIDI;
    }
    if (size < 8 || std::memcmp(p, "MThd", 4) != 0)
        return MIDIERR_NOT_MIDI;
    const uint32_t hlen = be32(p + 4);
    if (hlen < 6)
        return MIDIERR_BAD_HEADER;
    if (hlen > size - 8)
        return MIDIERR_TRUNCATED;
    const size_t first = 8 + size_t{hlen};

    // Count the track chunks and check every chunk length before anything is reported.
    size_t tracks = 0;
    for (size_t i = first; size - i >= 8;) {
        const uint32_t l = be32(p + i + 4);
        if (l > size - i - 8)
            return MIDIERR_TRUNCATED;
        if (std::memcmp(p + i, "MTrk", 4) == 0)
            ++tracks;
        i += 8 + size_t{l};
    }

    mf.Format = be16(p + 8);
    // The count comes from the MTrk chunks found, not from the header's own number at p + 10.
    mf.NumTracks = static_cast<uint16_t>(tracks > 0xFFFF ? 0xFFFF : tracks);
    mf.Division = be16(p + 12);
    mf.TrackNum = 0;
    clearEvent(mf);
    int rc = call(cb.Header, mf);
    if (rc)
        return rc;

    uint16_t trackNum = 0;
    // The lengths need no second check: the loop above has walked the same chunks with the same
    // steps.
    for (size_t i = first; size - i >= 8;) {
        const uint32_t l = be32(p + i + 4);
        const uint8_t *d = p + i + 8;
        if (std::memcmp(p + i, "MTrk", 4) == 0) {
            mf.TrackNum = trackNum++;
            std::memcpy(mf.ID, "MTrk", 4);
            mf.ChunkSize = l;
            clearEvent(mf);
            if ((rc = readTrack(mf, cb, d, l)))
                return rc;
        } else {
            std::memcpy(mf.ID, p + i, 4);
            mf.ChunkSize = l;
            clearEvent(mf);
            mf.Time = 0;
            setData(mf, d, l);
            if ((rc = call(cb.UnknownChunk, mf)))
                return rc;
        }
        i += 8 + size_t{l};
    }
    return 0;
}

// ---- writing ----

void put8(std::vector<uint8_t> &o, uint8_t b) { o.push_back(b); }
void put16(std::vector<uint8_t> &o, uint16_t v) { o.push_back(uint8_t(v >> 8)); o.push_back(uint8_t(v)); }
void put32(std::vector<uint8_t> &o, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        o.push_back(uint8_t(v >> s));
}
void patch32(std::vector<uint8_t> &o, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        o[at + k] = uint8_t(v >> (24 - 8 * k));
}
void putVlq(std::vector<uint8_t> &o, uint32_t v)
{
    // Groups are collected lowest first and pushed in reverse: 200 fills buf with 0x48, 0x81 and
    // comes out as 0x81 0x48. A full 32-bit value takes five groups, hence the size of buf.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7)
        buf[n++] = uint8_t((v & 0x7F) | 0x80);
    while (n)
        o.push_back(buf[--n]);
}

// Puts the variable data of the event just begun: from DataPtr or through the callback.
int putData(MidiFile &mf, const MidiCallback &cb)
{
    auto &st = *mf.impl;
    const uint32_t n = mf.EventSize;
    // DataPtr wins over the callback. Otherwise the callback must deliver exactly EventSize bytes
    // through MidiWriteBytes, in one call or several.
    if (mf.DataPtr) {
        st.out->insert(st.out->end(), mf.DataPtr, mf.DataPtr + n);
        return 0;
    }
    if (n == 0)
        return 0;
    if (!cb)
        return MIDIERR_NO_CALLBACK;
    // Makes MidiWriteBytes count towards this event and putEvent refuse, so a callback cannot
    // start an event inside another one's data.
    st.inData = true;
    st.expected = n;
    st.written = 0;
    const int rc = cb(mf);
    st.inData = false;
    if (rc)
        return rc;
    return st.written == n ? 0 : MIDIERR_DATA_COUNT;
}

int putMetaHead(MidiFile::Impl &st, uint32_t delta, uint8_t type, uint32_t len)
{
    putVlq(*st.out, delta);
    put8(*st.out, 0xFF);
    put8(*st.out, type);
    putVlq(*st.out, len);
    return 0;
}

// Shared by writeAll's loop and MidiWriteEvt. lastTime moves only on success, so the next delta is
// measured from the last event that was completed.
int putEvent(MidiFile &mf)
{
    auto &st = *mf.impl;
    auto &o = *st.out;
    if (!st.inTrack || st.inData)
        return MIDIERR_NO_CHUNK;
    if (mf.Time < st.lastTime)
        return MIDIERR_TIME_ORDER;
    const uint64_t d64 = mf.Time - st.lastTime;
    // The largest delta that fits four bytes, the most readVlq accepts back.
    if (d64 > 0x0FFFFFFF)
        return MIDIERR_DELTA_RANGE;
    const uint32_t delta = static_cast<uint32_t>(d64);
    const uint8_t status = mf.Status;
    const MidiCallbacks &cb = *mf.Callbacks;
    int rc = 0;

    if (status >= 0x80 && status < 0xF0) {
        const uint8_t hi = status & 0xF0;
        const int n = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
        for (int k = 0; k < n; ++k)
            if (mf.Data[k] > 0x7F)
                return MIDIERR_BAD_EVENT;
        // The whole event at once: delta time, status unless running, data.
        uint8_t b[8];
        // At most 4 delta bytes, a status and 2 data bytes: 7 of the 8 in b.
        int k = 0;
        uint8_t vlq[5];
        int nv = 0;
        vlq[nv++] = delta & 0x7F;
        for (uint32_t v = delta >> 7; v; v >>= 7)
            vlq[nv++] = uint8_t((v & 0x7F) | 0x80);
        while (nv)
            b[k++] = vlq[--nv];
        if (!((mf.Flags & MIDI_FLAG_RUNSTATUS) && st.running == status))
            b[k++] = status;
        st.running = status;
        for (int d = 0; d < n; ++d)
            b[k++] = mf.Data[d];
        o.insert(o.end(), b, b + k);
    } else if (status == 0xFF) {
        const uint8_t type = mf.Data[0];   // any type byte a read file had is written back
        st.running = 0;   // meta events end running status
        const bool raw = (mf.Flags & MIDI_FLAG_RAWMETA) != 0;
        if (raw) {
            putMetaHead(st, delta, type, mf.EventSize);
            rc = putData(mf, cb.MetaText);
        } else {
            switch (type) {
            case 0x00: {
                putMetaHead(st, delta, 0x00, 2);
                put16(o, mf.SeqNumber);
                // The name follows as a second event, type 0x03 at delta 0, so one call can put
                // out two events.
                if (!mf.SeqName.empty()) {
                    putMetaHead(st, 0, 0x03, static_cast<uint32_t>(mf.SeqName.size()));
                    o.insert(o.end(), mf.SeqName.begin(), mf.SeqName.end());
                }
                break;
            }
            case 0x20:
            case 0x21:
                if (mf.Data[1] > 0x7F)
                    return MIDIERR_BAD_EVENT;
                putMetaHead(st, delta, type, 1);
                put8(o, mf.Data[1]);
                break;
            case 0x2F:
                putMetaHead(st, delta, 0x2F, 0);
                break;
            case 0x51: {
                uint64_t us = mf.Tempo;
                // With MIDI_FLAG_BPM the tempo comes from EventSize: 120 gives (60000000 + 60) /
                // 120 = 500000 microseconds. The field has 24 bits, so 4 beats per minute
                // (15000000) still fits and 3 (20000000) is refused.
                if (mf.Flags & MIDI_FLAG_BPM) {
                    if (mf.EventSize == 0)
                        return MIDIERR_BAD_TEMPO;
                    us = (60000000u + mf.EventSize / 2) / mf.EventSize;
                }
                if (us == 0 || us > 0xFFFFFF)
                    return MIDIERR_BAD_TEMPO;
                putMetaHead(st, delta, 0x51, 3);
                put8(o, uint8_t(us >> 16));
                put8(o, uint8_t(us >> 8));
                put8(o, uint8_t(us));
                break;
            }
            case 0x54:
                putMetaHead(st, delta, 0x54, 5);
                for (int k = 1; k <= 5; ++k)
                    put8(o, mf.Data[k]);
                break;
            case 0x58: {
                const unsigned den = mf.Data[2];
                // den & (den - 1) clears the lowest set bit, so for a nonzero den it is zero just
                // for powers of two: 8 & 7 = 0 passes, 6 & 5 = 4 is refused. For 8 the loop then
                // stops at dd = 3.
                if (mf.Data[1] == 0 || den == 0 || (den & (den - 1)) != 0)
                    return MIDIERR_BAD_TIMESIG;
                uint8_t dd = 0;
                while ((1u << dd) < den)
                    ++dd;
                putMetaHead(st, delta, 0x58, 4);
                put8(o, mf.Data[1]);
                put8(o, dd);
                put8(o, mf.Data[3]);
                put8(o, mf.Data[4]);
                break;
            }
            case 0x59:
                putMetaHead(st, delta, 0x59, 2);
                put8(o, mf.Data[1]);
                put8(o, mf.Data[2]);
                break;
            default:
                putMetaHead(st, delta, type, mf.EventSize);
                rc = putData(mf, cb.MetaText);
                break;
            }
        }
    } else if (status == 0xF0 || status == 0xF7) {
        st.running = 0;
        putVlq(o, delta);
        put8(o, status);
        putVlq(o, mf.EventSize);
        rc = putData(mf, cb.SysEx);
    } else {
        return MIDIERR_BAD_EVENT;
    }
    if (rc)
        return rc;
    st.lastTime = mf.Time;
    return 0;
}

// Calls the callbacks in a fixed order: Header once, then for each track TrackStart and Standard
// until it returns an end of track, and last UnknownChunk. Header must set Format, NumTracks and
// Division, as they are written right after it returns.
int writeAll(MidiFile &mf, std::vector<uint8_t> &out)
{
    if (!mf.Callbacks || !mf.Callbacks->Header || !mf.Callbacks->Standard)
        return MIDIERR_NO_CALLBACK;
    const MidiCallbacks &cb = *mf.Callbacks;
    MidiFile::Impl st;
    st.out = &out;
    MidiFile::Impl *saved = mf.impl;
    mf.impl = &st;
    // Puts mf.impl back on every way out, including an exception from a callback or a failed
    // allocation; otherwise it would point to the dead st.
    struct Restore {
        MidiFile &m;
        MidiFile::Impl *s;
        ~Restore() { m.impl = s; }
    } restore{mf, saved};

    mf.Flags |= MIDI_FLAG_WRITE;
    clearEvent(mf);
    mf.Time = 0;
    mf.TrackNum = 0;
    int rc = cb.Header(mf);
    if (rc)
        return rc;
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    put32(out, 6);
    put16(out, mf.Format);
    put16(out, mf.NumTracks);
    put16(out, mf.Division);
    // Copied, so that a callback changing mf.NumTracks cannot make the tracks differ from the
    // count already written.
    const uint16_t tracks = mf.NumTracks;
    for (uint16_t t = 0; t < tracks; ++t) {
        mf.TrackNum = t;
        clearEvent(mf);
        mf.Time = 0;
        if ((rc = call(cb.TrackStart, mf)))
            return rc;
        // Closes a chunk that TrackStart opened with MidiWriteHeader and left open, so its length
        // is filled in before MTrk begins.
        if (st.inChunk && (rc = MidiCloseChunk(mf)))
            return rc;
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        st.trackLenPos = out.size();
        put32(out, 0);
        st.inTrack = true;
        st.lastTime = 0;
        st.running = 0;
        mf.Time = 0;
        for (;;) {
            clearEvent(mf);
            // Both flags describe a single event; left set, they would change how the next one is
            // encoded.
            mf.Flags &= static_cast<uint16_t>(~(MIDI_FLAG_BPM | MIDI_FLAG_RAWMETA));
            if ((rc = cb.Standard(mf)))
                return rc;
            // Decided before putEvent, whose data callback may change mf. A raw 0x2F event does
            // not end the track.
            const bool eot = mf.Status == 0xFF && mf.Data[0] == 0x2F && !(mf.Flags & MIDI_FLAG_RAWMETA);
            if ((rc = putEvent(mf)))
                return rc;
            if (eot)
                break;
        }
        st.inTrack = false;
        // The length leaves out its own 4 bytes. If the first track follows the header directly
        // and holds just 00 FF 2F 00, the field is at 18 and out ends at 26, so 26 - 18 - 4 = 4.
        patch32(out, st.trackLenPos, static_cast<uint32_t>(out.size() - st.trackLenPos - 4));
    }
    clearEvent(mf);
    if ((rc = call(cb.UnknownChunk, mf)))
        return rc;
    if (st.inChunk && (rc = MidiCloseChunk(mf)))
        return rc;
    return 0;
}

} // namespace

int MidiReadMemory(MidiFile &mf, const uint8_t *data, size_t size)
{
    MidiFile::Impl st;
    MidiFile::Impl *saved = mf.impl;
    mf.impl = &st;
    mf.Flags &= static_cast<uint16_t>(~MIDI_FLAG_WRITE);
    int rc;
    try {
        rc = readAll(mf, data, size);
    } catch (const std::bad_alloc &) {
        rc = MIDIERR_READ;
    }
    mf.impl = saved;
    return rc;
}

int MidiReadFile(MidiFile &mf)
{
    FileBytes bytes;
    switch (bytes.Load(mf.FileName, MAX_FILE)) {
    case FileBytes::Ok:
        return MidiReadMemory(mf, bytes.data(), bytes.size());
    case FileBytes::CantOpen:
        return MIDIERR_OPEN;
    default:
        return MIDIERR_READ;
    }
}

// On failure out keeps whatever was written so far, so it is a complete file only after a return
// of 0.
int MidiWriteMemory(MidiFile &mf, std::vector<uint8_t> &out)
{
    out.clear();
    try {
        return writeAll(mf, out);
    } catch (const std::bad_alloc &) {
        return MIDIERR_WRITE;
    }
}

int MidiWriteFile(MidiFile &mf)
{
    std::vector<uint8_t> out;
    const int rc = MidiWriteMemory(mf, out);
    if (rc)
        return rc;
    // The old file is replaced only by a complete new one.
    SaveFile f;
    if (!f.Open(mf.FileName))
        return MIDIERR_CREATE;
    if (!f.Write(out.data(), out.size()) || !f.Commit())
        return MIDIERR_WRITE;
    return 0;
}

uint32_t MidiReadBytes(MidiFile &mf, uint8_t *buffer, uint32_t n)
{
    if (!mf.impl || mf.Flags & MIDI_FLAG_WRITE)
        return 0;
    auto &st = *mf.impl;
    const uint32_t left = st.size - st.pos;
    const uint32_t k = n < left ? n : left;
    if (k)
        std::memcpy(buffer, st.data + st.pos, k);
    st.pos += k;
    // Becomes the bytes still unread: with 10 bytes, two reads of 8 return 8 and 2 and leave
    // EventSize at 2 and 0.
    mf.EventSize = st.size - st.pos;
    return k;
}

// Moves relative to the current position. Stopping right at the end is allowed; a target outside
// the data gives an error and leaves the position as it was.
int MidiSeek(MidiFile &mf, int64_t offset)
{
    if (!mf.impl || mf.Flags & MIDI_FLAG_WRITE)
        return MIDIERR_SEEK;
    auto &st = *mf.impl;
    const int64_t np = static_cast<int64_t>(st.pos) + offset;
    if (np < 0 || np > static_cast<int64_t>(st.size))
        return MIDIERR_SEEK;
    st.pos = static_cast<uint32_t>(np);
    mf.EventSize = st.size - st.pos;
    return 0;
}

int MidiWriteBytes(MidiFile &mf, const uint8_t *buffer, uint32_t n)
{
    if (!mf.impl || !(mf.Flags & MIDI_FLAG_WRITE) || !mf.impl->out)
        return MIDIERR_NO_CHUNK;
    auto &st = *mf.impl;
    if (st.inData) {
        // Checked before the bytes go in, so an event cannot get more than its stated length; too
        // few are caught in putData.
        if (n > st.expected - st.written)
            return MIDIERR_DATA_COUNT;
        st.written += n;
    } else if (!st.inChunk || st.inTrack) {
        return MIDIERR_NO_CHUNK;
    }
    st.out->insert(st.out->end(), buffer, buffer + n);
    return 0;
}

int MidiWriteHeader(MidiFile &mf)
{
    if (!mf.impl || !(mf.Flags & MIDI_FLAG_WRITE) || !mf.impl->out)
        return MIDIERR_NO_CHUNK;
    auto &st = *mf.impl;
    // Chunks do not nest, so this works between tracks, from TrackStart or UnknownChunk, and not
    // from Standard.
    if (st.inTrack || st.inChunk || st.inData)
        return MIDIERR_NO_CHUNK;
    st.out->insert(st.out->end(), mf.ID, mf.ID + 4);
    st.chunkLenPos = st.out->size();
    put32(*st.out, 0);
    st.inChunk = true;
    return 0;
}

int MidiCloseChunk(MidiFile &mf)
{
    if (!mf.impl || !(mf.Flags & MIDI_FLAG_WRITE) || !mf.impl->out || !mf.impl->inChunk)
        return MIDIERR_NO_CHUNK;
    auto &st = *mf.impl;
    const size_t len = st.out->size() - st.chunkLenPos - 4;
    if (len > 0xFFFFFFFFu)
        return MIDIERR_WRITE;
    patch32(*st.out, st.chunkLenPos, static_cast<uint32_t>(len));
    st.inChunk = false;
    return 0;
}

int MidiWriteEvt(MidiFile &mf)
{
    if (!mf.impl || !(mf.Flags & MIDI_FLAG_WRITE) || !mf.impl->out)
        return MIDIERR_NO_CHUNK;
    // The end of track must come from Standard itself: the loop in writeAll looks for it there to
    // stop and fill in the track length.
    if (mf.Status == 0xFF && mf.Data[0] == 0x2F && !(mf.Flags & MIDI_FLAG_RAWMETA))
        return MIDIERR_BAD_EVENT;
    return putEvent(mf);
}

std::string MidiGetErr(int number)
{
    switch (number) {
    case MIDIERR_OPEN: return "Can't open the MIDI file!";
    case MIDIERR_READ: return "Error reading the MIDI file!";
    case MIDIERR_NOT_MIDI: return "This is not a MIDI file (no MThd chunk at its start)!";
    case MIDIERR_BAD_HEADER: return "Bad MThd chunk in the MIDI file!";
    case MIDIERR_TRUNCATED: return "The MIDI file is cut off: a chunk runs past the end of the file!";
    case MIDIERR_BAD_VLQ: return "Bad variable-length number in a track of the MIDI file!";
    case MIDIERR_NO_STATUS: return "A data byte without a status in a track of the MIDI file!";
    case MIDIERR_EVENT_PAST_END: return "An event runs past the end of its track in the MIDI file!";
    case MIDIERR_BAD_STATUS: return "Undefined status byte in a track of the MIDI file!";
    case MIDIERR_CREATE: return "Can't create the MIDI file!";
    case MIDIERR_WRITE: return "Had an error while writing the MIDI file!";
    case MIDIERR_TIME_ORDER: return "An event's time is before the previous event's!";
    case MIDIERR_BAD_EVENT: return "Bad event to write to the MIDI file!";
    case MIDIERR_DATA_COUNT: return "The number of data bytes differs from the event's length!";
    case MIDIERR_SEEK: return "Seek outside the event's data!";
    case MIDIERR_BAD_TEMPO: return "Tempo out of range!";
    case MIDIERR_BAD_TIMESIG: return "Bad time signature to write!";
    case MIDIERR_NO_CHUNK: return "Chunk data written outside a chunk!";
    case MIDIERR_DELTA_RANGE: return "Time between two events is too long!";
    case MIDIERR_NO_CALLBACK: return "A required callback is missing!";
    case MIDIERR_BAD_DATA: return "A data byte above 127 in a track of the MIDI file!";
    default: return {};
    }
}

uint8_t TrellonVersion() { return 1; }

} // namespace scorvex
