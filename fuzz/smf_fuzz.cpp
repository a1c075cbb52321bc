// libFuzzer target for the MIDI file reader.
// 1. Any bytes: the reader and the MIDI-to-text conversion must end with a result, never
//    crash, hang or read outside the input (run it under AddressSanitizer).
// 2. Whatever the reader accepts, written back by the writer, reads back to the same events.
#include "converter/MidToText.h"
#include "converter/SmfLib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace scorvex;

namespace {

// One event in a form that can be compared. Status 0xFF marks a meta event, and two events are
// equal when time, status and all bytes agree.
struct Event {
    uint64_t time;
    uint8_t status;
    std::vector<uint8_t> bytes;   // channel data; meta: type then payload; sysex: data
    bool operator==(const Event &) const = default;
};

// Tracks and unknown chunks share one list, so their order in the file is compared too. A track
// fills events and leaves bytes empty; an unknown chunk does the opposite.
struct Chunk {
    bool track;
    char id[4];
    std::vector<Event> events;
    std::vector<uint8_t> bytes;
    bool operator==(const Chunk &o) const
    {
        return track == o.track && std::memcmp(id, o.id, 4) == 0 && events == o.events && bytes == o.bytes;
    }
};

// The track count is not kept here: writeSong takes it from the chunks found, so a header that
// claims another number does not count as a difference.
struct Song {
    uint16_t format = 0, division = 0;
    std::vector<Chunk> chunks;
    bool operator==(const Song &) const = default;
};

// Takes the unread bytes of the current event or chunk. A short read shrinks the vector to what
// really arrived, so no filler zeros enter the comparison.
std::vector<uint8_t> rest(MidiFile &mf)
{
    std::vector<uint8_t> d(mf.EventSize);
    d.resize(MidiReadBytes(mf, d.data(), mf.EventSize));
    return d;
}

// Records what the reader reports through its callbacks and returns the reader's own result, 0 for
// success. The event callbacks append to the last chunk, so they count on TrackStart having pushed
// one.
int readSong(const uint8_t *data, size_t size, Song &song)
{
    MidiCallbacks cb;
    cb.Header = [&](MidiFile &mf) {
        song.format = mf.Format;
        song.division = mf.Division;
        return 0;
    };
    cb.TrackStart = [&](MidiFile &) {
        song.chunks.push_back({true, {'M', 'T', 'r', 'k'}, {}, {}});
        return 0;
    };
    cb.UnknownChunk = [&](MidiFile &mf) {
        Chunk c{false, {}, {}, rest(mf)};
        std::memcpy(c.id, mf.ID, 4);
        song.chunks.push_back(c);
        return 0;
    };
    // One handler serves all the meta callbacks below; the type goes first, since the payload
    // alone would not tell a tempo from a text.
    auto meta = [&](MidiFile &mf) {
        std::vector<uint8_t> b{mf.Data[0]};
        // Known forms: the callback got decoded fields, the bytes are still there to read.
        const auto payload = rest(mf);
        b.insert(b.end(), payload.begin(), payload.end());
        song.chunks.back().events.push_back({mf.Time, 0xFF, b});
        return 0;
    };
    cb.MetaText = meta;
    cb.SeqNum = meta;
    cb.TimeSig = meta;
    cb.KeySig = meta;
    cb.Tempo = meta;
    cb.Smpte = meta;
    cb.Port = meta;
    cb.ChanPrefix = meta;
    cb.EndOfTrack = [&](MidiFile &mf) {
        song.chunks.back().events.push_back({mf.Time, 0xFF, {0x2F}});
        return 0;
    };
    cb.SysEx = [&](MidiFile &mf) {
        song.chunks.back().events.push_back({mf.Time, mf.Status, rest(mf)});
        return 0;
    };
    cb.Standard = [&](MidiFile &mf) {
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, other channel
        // messages two: status 0x93 gives 0x90 and so two.
        const uint8_t hi = mf.Status & 0xF0;
        const size_t n = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
        song.chunks.back().events.push_back({mf.Time, mf.Status, std::vector<uint8_t>(mf.Data, mf.Data + n)});
        return 0;
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    mf.Flags = MIDI_FLAG_INIT;
    return MidiReadMemory(mf, data, size);
}

// The writer pulls the song through callbacks: TrackStart opens a track, then Standard hands over
// one event a call. chunkAt walks all chunks and eventAt the current track, so both must advance
// in step with the writer.
int writeSong(const Song &song, std::vector<uint8_t> &out, bool running)
{
    std::vector<const Chunk *> tracks;
    for (const auto &c : song.chunks)
        if (c.track)
            tracks.push_back(&c);
    size_t chunkAt = 0, eventAt = 0;
    // For chunks U1, T1, U2, T2, U3 the first TrackStart writes U1, the second U2, and the closing
    // UnknownChunk call, with all set, writes U3.
    auto writeUnknownUpTo = [&](MidiFile &mf, bool all) {
        while (chunkAt < song.chunks.size() && (all || !song.chunks[chunkAt].track)) {
            const Chunk &c = song.chunks[chunkAt];
            if (c.track) {
                ++chunkAt;
                continue;
            }
            std::memcpy(mf.ID, c.id, 4);
            if (int rc = MidiWriteHeader(mf))
                return rc;
            if (!c.bytes.empty())
                if (int rc = MidiWriteBytes(mf, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())))
                    return rc;
            if (int rc = MidiCloseChunk(mf))
                return rc;
            ++chunkAt;
        }
        return 0;
    };
    MidiCallbacks cb;
    cb.Header = [&](MidiFile &mf) {
        mf.Format = song.format;
        mf.NumTracks = static_cast<uint16_t>(tracks.size());
        mf.Division = song.division;
        if (running)
            mf.Flags |= MIDI_FLAG_RUNSTATUS;
        return 0;
    };
    cb.TrackStart = [&](MidiFile &mf) {
        const int rc = writeUnknownUpTo(mf, false);
        ++chunkAt;   // the track itself
        eventAt = 0;
        return rc;
    };
    cb.UnknownChunk = [&](MidiFile &mf) { return writeUnknownUpTo(mf, true); };
    cb.Standard = [&](MidiFile &mf) {
        const Chunk &t = *tracks[mf.TrackNum];
        // A request beyond the recorded events gets a nonzero code instead of a read past the
        // vector.
        if (eventAt >= t.events.size())
            return 90;
        const Event &e = t.events[eventAt++];
        mf.Time = e.time;
        mf.Status = e.status;
        if (e.status == 0xFF) {
            mf.Data[0] = e.bytes[0];
            // Other metas go out raw, so the payload is written as it was read; DataPtr skips the
            // type byte and points into song, which must outlive the write.
            if (e.bytes[0] != 0x2F) {
                mf.Flags |= MIDI_FLAG_RAWMETA;
                mf.DataPtr = e.bytes.data() + 1;
                mf.EventSize = static_cast<uint32_t>(e.bytes.size() - 1);
            }
        } else if (e.status >= 0xF0) {
            mf.DataPtr = e.bytes.data();
            mf.EventSize = static_cast<uint32_t>(e.bytes.size());
        } else {
            for (size_t i = 0; i < e.bytes.size(); ++i)
                mf.Data[i] = e.bytes[i];
        }
        return 0;
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    mf.Flags = MIDI_FLAG_INIT;
    return MidiWriteMemory(mf, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the text options; the rest is the file.
    const uint8_t sel = data[0];
    // A first byte of 0x35 gives a tab width of 5, the summary, and measures 1 to 3.
    ConvOptions o;
    o.TabWidth = sel & 0x0F;
    if (sel & 0x10)
        o.Options |= OPT_SUMMARY;
    if (sel & 0x20) {
        o.BeginMeasure = 1;
        o.EndMeasure = 3;
    }
    if (sel & 0x40)
        o.EventMask = 0x5555AAAAu;
    ++data;
    --size;

    std::string text;
    // The lookup knows port 1 and no other, so the converter meets both a named and an unnamed
    // port.
    MidToText conv(o, [](unsigned port) -> std::optional<std::string> {
        if (port == 1)
            return std::string("Fuzz synth");
        return std::nullopt;
    });
    conv.ConvertBytes(data, size, text);

    Song first;
    // Refused input is a normal end, not a failure. The limit of 4096 chunks also keeps the track
    // count within the header's 16 bits.
    if (readSong(data, size, first) != 0 || first.chunks.size() > 4096)
        return 0;
    std::vector<uint8_t> out;
    const int wrc = writeSong(first, out, (sel & 0x80) != 0);
    if (wrc != 0)
        std::abort();   // everything the reader accepts must be writable
    Song second;
    if (readSong(out.data(), out.size(), second) != 0 || !(second == first))
        std::abort();
    return 0;
}
