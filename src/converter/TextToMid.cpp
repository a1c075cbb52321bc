/*
 * Turns a MIDI text listing into MIDI file bytes. Impl walks the text line by line: it reads the
 * header line, then for each track the option line and the event lines, and turns each event line
 * into zero or more finished events in a small queue. One route collects these in a MidiOutFile,
 * which Encode can write later; ConvertFile instead lets the library's write callbacks pull
 * header, tracks and events straight from the text. Both depend on reading strictly forwards,
 * since times, channels, notes and time signatures carry over from earlier lines. Reader failures
 * travel as ReadError and become a message number plus a line at the public methods.
 */
#include "converter/TextToMid.h"

#include "converter/GmNames.h"
#include "converter/SmfLib.h"

#include "converter/FileIo.h"

#include <new>
#include <optional>

namespace scorvex {

namespace {

// Counted in "Time Sig" lines, not in distinct signatures, so repeats use up room too.
constexpr size_t MAX_TIMESIGS = 4096;
constexpr int64_t MAX_TIME = 0x0FFFFFFF;        // a MIDI file's times are 28-bit numbers
constexpr uint64_t MAX_EVENT_LEN = 0x0FFFFFFF;
constexpr uint64_t MAX_TEXT_FILE = uint64_t{512} << 20;    // larger texts are not MIDI text files
constexpr uint64_t MAX_SIDE_FILE = uint64_t{16} << 20;    // map and filter files
constexpr size_t MAX_MAP_LINE = 255;

// The defaulted comparison goes by measure, then beat, then tick. Members must stay in this order,
// because the time order check and the search in the signature table both rely on it.
struct Position {
    int64_t m = 0, b = 0, t = 0;   // measure, beat, tick, counted from 0
    auto operator<=>(const Position &) const = default;
};

// A time signature together with the place it starts at. The times of later lines are computed
// from the latest entry at or before them, so Time and Pos must describe the same moment.
struct TimeSigEntry {
    int64_t Time = 0;      // ticks of the line, without the track's time offset
    int64_t Num = 4;
    // Ticks per beat of the signature's denominator: with a division of 192, a quarter beat has
    // 192 ticks and an eighth beat 192 * 4 / 8 = 96.
    int64_t BeatLen = 192;
    Position Pos;
    bool operator==(const TimeSigEntry &) const = default;
};

// Per-track state, reset at every track header.
struct TrackState {
    // Counted from 0. It also serves as the sequence number when a sequence number line gives
    // none.
    int Number = 0;
    int HeaderLine = 0;
    // Last position in measure mode. Lines that leave out the measure or the beat take it from
    // here, and no line may lie before it.
    Position PrevPos;
    int64_t PrevTick = 0;      // absolute mode
    int64_t PrevTime = 0;      // final time of the previous event
    // Ticks added to each musical time of the track; may be negative, as long as no resulting time
    // drops below 0.
    int64_t Offset = 0;
    int ChanOverride = 0;      // 0: none
    int VolPercent = -1;       // -1: none
    int Transpose = 0;
    // Target note for each note after transposition; 255 means the note is dropped, which cannot
    // clash with a real target because those end at 127.
    std::array<uint8_t, 128> Map{};
    // Bit n stands for event type n. Events of a set type are left out, but their times are still
    // checked.
    uint32_t Filter = 0;
    uint32_t Excluded = 0;     // bit n: channel n (1..16)
    // From here to LastVel are the values that a line without the field takes over from earlier
    // lines. Chan is the channel as written, 1 to 16, before any override.
    int Chan = 1;
    int Note = 60;
    int Contr = 1;
    int Press = 0;
    // The velocity as last written, after scaling and clipping.
    int LastVel = 64;
    bool VelSet = false;
    std::array<uint8_t, 5> Smpte{};
    // Number of note-ons still sounding, by output channel (0 to 15) and output note. Both indexes
    // are taken after override, transposition and mapping, so note-on and note-off meet in the
    // same cell.
    std::array<std::array<uint32_t, 128>, 16> OnCount{};
};

// Replaces the first "%u" only; a text without one comes back unchanged.
std::string formatU(std::string_view text, unsigned v)
{
    std::string s(text);
    const size_t p = s.find("%u");
    if (p != std::string::npos)
        s.replace(p, 2, std::to_string(v));
    return s;
}

// Reads a whole side file into `data`. Any load result but Ok, including a file above `limit`,
// gives false and leaves `data` as it was.
bool readRegularFile(const std::string &path, uint64_t limit, std::string &data)
{
    FileBytes f;
    if (f.Load(path, limit) != FileBytes::Ok)
        return false;
    if (f.size())
        data.assign(reinterpret_cast<const char *>(f.data()), f.size());
    else
        data.clear();
    return true;
}

} // namespace

// The reader's state for one conversion. It is driven either by run(), which fills `out`, or from
// outside in the order readHeader, then for each track beginTrack and nextEvent until the End of
// track event, then readRest. The options, sink and folder are held by reference and must outlive
// it.
struct TextToMid::Impl {
    const ConvOptions &opts;
    const MessageSink &sink;
    const std::string &baseDir;
    MidiOutFile &out;

    LineSource src;
    // A view into the source's buffer, replaced by each src.next(). Anything cut from it, such as
    // field names and values, must be used up before data lines are read.
    std::string_view line;
    TextHeader hdr;
    // Signatures in position order. In formats other than 2 the table outlives the track, so
    // signatures met in the first track also shape the measures of the later ones.
    std::vector<TimeSigEntry> table;
    size_t sigLines = 0;       // "Time Sig" lines counted against the table's room
    // Index of the first table entry not yet reached by the current track; `cur` holds the
    // signature in force before it.
    size_t nextEntry = 0;
    TimeSigEntry cur;
    Position lastPos;          // position of the event line being read (measure mode)
    int64_t lastMusical = 0;   // its time without the offset
    // Bank per output channel, high byte from controller 0 and low byte from controller 32. It is
    // not reset at a track header, so a bank chosen in one track still counts in the next.
    std::array<uint16_t, 16> bank{};
    unsigned instrument = 0;
    bool noWarnings = false;
    TrackState tr;
    // Kept as a member so that its room is reused from line to line.
    std::vector<Field> fieldsOfLine;       // the fields of the event line being read
    std::vector<MidiOutEvent> queue;       // events of the line being read
    size_t queuePos = 0;
    bool trackDone = false;
    std::vector<MidiOutChunk> pending;     // unknown chunks not yet handed on

    Impl(const ConvOptions &o, const MessageSink &s, const std::string &dir, MidiOutFile &file, LineSource lines)
        : opts(o), sink(s), baseDir(dir), out(file), src(std::move(lines))
    {
        bank.fill(BANK_NONE);
        noWarnings = (opts.Options & OPT_NOWARNINGS) != 0;
        instrument = opts.Instrument;
        // Program names need an instrument to be looked up in. When none is set, or the set one
        // has no name, the first one that MidiNextInstrument gives from state 0 is taken.
        if (instrument == NO_INSTRUMENT || MidiGetInstrumentName(instrument).empty()) {
            unsigned state = 0;
            instrument = MidiNextInstrument(state);
        }
    }

    int ln() const { return src.lineNumber(); }
    // A negative `line` means the line being read. Map and filter files pass their own line
    // numbers, so an error's line may belong to such a side file.
    [[noreturn]] void fail(int msg, int line = -1) const { throw ReadError{msg, line < 0 ? ln() : line}; }

    void say(const std::string &s) const
    {
        if (sink)
            sink(s);
    }
    void warn(int msg, int line = -1) const
    {
        say(std::string(ConvMessageText(MSG_LINE)) + std::to_string(line < 0 ? ln() : line) + ": " +
            MessageText(msg));
    }

    // ---- the file
    // The whole text into `out`.
    void run()
    {
        readHeader();
        out.Format = hdr.Format;
        out.NumTracks = hdr.NumTracks;
        out.Division = hdr.Division;
        // Unknown chunks found before a track header are handed on before the track itself, which
        // keeps the chunk order of the text. A header that promises more tracks than the text
        // holds ends in beginTrack with MSG_LESS_TRACKS.
        for (int t = 0; t < hdr.NumTracks; ++t) {
            beginTrack(t);
            takeChunks(out.Chunks);
            MidiOutChunk chunk;
            // The event is moved out of the queue. That is allowed because nextEvent gives each
            // queue element once and clears the queue before the next line.
            while (MidiOutEvent *e = nextEvent())
                chunk.Events.push_back(std::move(*e));
            out.Chunks.push_back(std::move(chunk));
        }
        readRest();
        takeChunks(out.Chunks);
    }

    // After the last track only unknown chunks are still written.
    void readRest()
    {
        // Tracks beyond the header's count are passed over line by line, each with a warning, so
        // that unknown chunks standing behind them are still found.
        while (src.next(line)) {
            const std::string_view l = trim(line);
            if (startsWithNoCase(l, "Unknown Chunk"))
                readUnknownChunk();
            else if (startsWithNoCase(l, "Track #"))
                warn(MSG_UNWRITTEN_TRACK);
        }
    }

    void takeChunks(std::vector<MidiOutChunk> &to)
    {
        // Chunks keep the order they were read in. The moved-from elements are removed right
        // after, so a second call adds nothing.
        for (MidiOutChunk &c : pending)
            to.push_back(std::move(c));
        pending.clear();
    }

    void readHeader()
    {
        while (src.next(line)) {
            // Lines without a bar before the header are taken as free text and skipped. The first
            // line with a bar is the header, whatever it holds.
            if (line.find('|') == std::string::npos)
                continue;
            std::vector<int> warnings;
            readHeaderLine(line, ln(), hdr, warnings);
            for (int w : warnings)
                warn(w);
            return;
        }
        fail(MSG_NO_MTHD);
    }

    // ---- tracks
    // Up to and with the header line of the next track; unknown chunks on the way go to `pending`.
    void beginTrack(int number)
    {
        tr = TrackState{};
        tr.Number = number;
        // The default map is all zeros, which would send each note to note 0, so every note is
        // first mapped to itself. A map file then changes single entries.
        for (int n = 0; n < 128; ++n)
            tr.Map[size_t(n)] = uint8_t(n);
        // Tracks of a format 2 file are independent sequences, so signatures of the previous track
        // must not shape this one's measures.
        if (hdr.Format == 2) {
            table.clear();
            sigLines = 0;
        }
        nextEntry = 0;
        // Until a signature is reached, 4/4 counts from tick 0, with the division as beat length.
        // A "Time Sig" line giving 4/4 at the very start equals this entry and is therefore not
        // added to the table.
        cur = TimeSigEntry{0, 4, hdr.Division, {}};
        queue.clear();
        queuePos = 0;
        trackDone = false;

        for (;;) {
            if (!src.next(line))
                fail(MSG_LESS_TRACKS);
            const std::string_view l = trim(line);
            if (startsWithNoCase(l, "Track #"))
                break;
            // This call reads on through the chunk's data lines, so the views of the current line
            // are no longer valid after it.
            if (startsWithNoCase(l, "Unknown Chunk"))
                readUnknownChunk();
        }
        tr.HeaderLine = ln();
        readTrackOptions(line);
    }

    // The next event of the track, read from as many lines as it takes; nullptr after the
    // track's End of track.
    MidiOutEvent *nextEvent()
    {
        // A loop, because a line may give no event (no bar, filtered, excluded or dropped) or
        // several, such as a program's name and its change. The pointer returned, and the data
        // behind it, hold only until the next call, which may clear the queue.
        while (queuePos >= queue.size()) {
            if (trackDone)
                return nullptr;
            queue.clear();
            queuePos = 0;
            readEventLine();
        }
        return &queue[queuePos++];
    }

    void readEventLine()
    {
        // Both the end of the text and the next track header mean that End of track is missing.
        // The error is put on the line after this track's header, not where the reading stopped.
        if (!src.next(line) || startsWithNoCase(trim(line), "Track #"))
            fail(MSG_NO_END_OF_TRACK, tr.HeaderLine + 1);
        EventLineParts parts;
        if (!splitEventLine(line, parts))
            return;
        // The time is read before the type is known and before filtering. A filtered line thus
        // still moves the position on, and later lines that give only a beat or a tick depend on
        // it.
        const int64_t time = readTime(parts.Time);
        if (!parts.HasType)
            fail(MSG_MISSING_TYPE);
        const int type = findEventType(parts.Type);
        if (type < 0)
            fail(MSG_UNDEFINED_TYPE);
        const bool filtered = type < COUNTED_TYPES && ((tr.Filter >> type) & 1u);
        // A filtered line is still read when it carries data lines (so they are not
        // taken for event lines) or a time signature (which the times of later lines need).
        if (filtered && !hasDataLines(type) && type != EV_TIMESIG)
            return;
        trackDone = event(type, parts.Fields, uint32_t(time), filtered, queue);
    }

    // Tells which types are followed by data lines. The comparisons use the order of the type
    // numbers: text-like types at the low end, packets at the high end, so a new type must be
    // placed with care.
    static bool hasDataLines(int type)
    {
        return type <= EV_DEVICENAME || type == EV_UNKNOWNMETA || type == EV_SYSEX || type == EV_ESCAPE ||
               type >= EV_PACKET;
    }

    void readTrackOptions(std::string_view l)
    {
        const size_t bar = l.find('|');
        // A track header without a bar has no options and keeps the defaults.
        if (bar == std::string_view::npos)
            return;
        size_t p = bar + 1;
        while (p < l.size()) {
            skipBlanks(l, p);
            if (p >= l.size())
                break;
            if (l[p] == '|') {
                ++p;
                continue;
            }
            const size_t eq = l.find('=', p);
            size_t nextBar = l.find('|', p);
            if (nextBar == std::string_view::npos)
                nextBar = l.size();
            // An "=" behind the next bar belongs to a later field. This part then has no value of
            // its own and is skipped with a warning.
            if (eq == std::string_view::npos || eq > nextBar) {
                warn(MSG_UNKNOWN_TRACK_FIELD);
                p = nextBar + 1;
                continue;
            }
            const std::string_view name = trim(l.substr(p, eq - p));
            const std::string_view value = l.substr(eq + 1, nextBar - eq - 1);
            size_t v = 0;
            // fieldIs accepts any name that begins with the key, so "Channel" matches "chan". The
            // first match in this chain wins.
            if (fieldIs(name, "chan")) {
                int64_t c = 0;
                if (!readSignedDecimal(value, v, c) || c < 1 || c > 16)
                    fail(MSG_BAD_CHANNEL);
                tr.ChanOverride = int(c);
            } else if (fieldIs(name, "vol")) {
                tr.VolPercent = int(readFieldValue(value, 255, ln()));
            } else if (fieldIs(name, "transpose")) {
                int64_t tp = 0;
                if (!readSignedDecimal(value, v, tp) || tp < -127 || tp > 127)
                    fail(MSG_BAD_VALUE);
                tr.Transpose = int(tp);
            } else if (fieldIs(name, "time")) {
                tr.Offset = readOffset(value);
            } else if (fieldIs(name, "map") || fieldIs(name, "filter")) {
                const bool isMap = fieldIs(name, "map");
                // File names are read from the whole line, not from `value`, because a quoted name
                // may contain bars. The next bar is therefore searched again behind the name.
                size_t q = eq + 1;
                const std::string file = readFileName(l, q);
                if (isMap)
                    loadMap(file);
                else
                    loadFilter(file);
                nextBar = l.find('|', q);
                if (nextBar == std::string_view::npos)
                    nextBar = l.size();
            } else if (fieldIs(name, "exclude")) {
                // Anything but a digit separates the channels, so "1,3" and "1-3" both exclude
                // channels 1 and 3; there are no ranges. Channel c sets bit c, leaving bit 0
                // unused.
                for (size_t q = 0; q < value.size();) {
                    if (!isDigit(value[q])) {
                        ++q;
                        continue;
                    }
                    uint64_t c = 0;
                    readDecimal(value, q, c);
                    if (c < 1 || c > 16)
                        fail(MSG_BAD_EXCLUDE);
                    tr.Excluded |= 1u << c;
                }
            } else {
                warn(MSG_UNKNOWN_TRACK_FIELD);
            }
            p = nextBar + 1;
        }
    }

    // The numbers of a time column; none may lie beyond what a MIDI file can hold.
    int timeNumbers(std::string_view text, uint64_t n[3]) const
    {
        const int k = readTimeNumbers(text, n);
        for (int i = 0; i < k; ++i)
            if (n[i] > uint64_t(MAX_TIME))
                fail(MSG_TIME_TOO_LARGE);
        return k;
    }

    // An offset is an amount, so measures and beats count from 0, unlike the positions of event
    // lines. With a division of 192, "-1:2:10" gives 1 * 768 + 2 * 192 + 10 = 1162, returned as
    // -1162.
    int64_t readOffset(std::string_view value)
    {
        size_t p = 0;
        skipBlanks(value, p);
        const bool neg = p < value.size() && value[p] == '-';
        uint64_t n[3] = {0, 0, 0};
        // The sign is taken separately, since the number reader treats "-" as a mere separator.
        // Missing parts are the leading ones: two numbers are beat and tick, one is a tick.
        const int k = timeNumbers(value.substr(p), n);
        int64_t m = 0, b = 0, t = 0;
        if (hdr.Smpte) {
            t = k > 0 ? int64_t(n[0]) : 0;
        } else if (k == 3) {
            m = int64_t(n[0]), b = int64_t(n[1]), t = int64_t(n[2]);
        } else if (k == 2) {
            b = int64_t(n[0]), t = int64_t(n[1]);
        } else if (k == 1) {
            t = int64_t(n[0]);
        }
        const int64_t div = hdr.Smpte ? 0 : hdr.Division;
        // A measure here is four quarter beats, whatever signatures the track holds. Each number
        // is at most 28 bits, so the 64-bit sum cannot overflow.
        const int64_t off = m * 4 * div + b * div + t;
        if (off > MAX_TIME)
            fail(MSG_TIME_TOO_LARGE);
        return neg ? -off : off;
    }

    // Reads a file name at `p` and leaves `p` behind it. A quoted name may hold blanks and bars
    // and runs to the closing quote, or to the end of the line when that is missing; an unquoted
    // one ends at a blank or bar.
    static std::string readFileName(std::string_view l, size_t &p)
    {
        skipBlanks(l, p);
        std::string name;
        if (p < l.size() && l[p] == '"') {
            const size_t close = l.find('"', p + 1);
            const size_t end = close == std::string_view::npos ? l.size() : close;
            name.assign(l.substr(p + 1, end - p - 1));
            p = close == std::string_view::npos ? l.size() : close + 1;
        } else {
            const size_t start = p;
            while (p < l.size() && !isBlank(l[p]) && l[p] != '|')
                ++p;
            name.assign(l.substr(start, p - start));
        }
        return name;
    }

    std::string resolve(const std::string &name) const
    {
        return PathIn(baseDir, name);
    }

    // Each line is "note=note" or "=note". Lines are applied in order, so a later line for the
    // same note replaces an earlier one; lines that do not fit the form are skipped, while notes
    // outside the range end the conversion.
    void loadMap(const std::string &name)
    {
        std::string data;
        if (name.empty() || !readRegularFile(resolve(name), MAX_SIDE_FILE, data))
            fail(MSG_CANT_OPEN_MAP);
        LineSource map(std::move(data), MAX_MAP_LINE);
        std::string ml;
        while (map.next(ml)) {
            const int line = map.lineNumber();
            std::string_view l = ml;
            size_t p = 0;
            skipBlanks(l, p);
            // Stays -1 when the line begins with "=", which marks the form that drops a note.
            int from = -1;
            if (p < l.size() && l[p] != '=') {
                size_t end = 0;
                const unsigned n = MidiPitchToNum(l.substr(p), &end);
                if (n == PITCH_OUT_OF_RANGE)
                    fail(MSG_MAP_NOTE_RANGE, line);
                if (n > 127)
                    continue;
                from = int(n);
                p += end;
                skipBlanks(l, p);
            }
            if (p >= l.size() || l[p] != '=')
                continue;
            ++p;
            size_t end = 0;
            const unsigned to = MidiPitchToNum(l.substr(p), &end);
            if (to == PITCH_OUT_OF_RANGE)
                fail(MSG_MAP_NOTE_RANGE, line);
            if (to > 127)
                continue;
            if (from < 0)
                tr.Map[to] = 255;   // "=note": the note is dropped
            else
                tr.Map[size_t(from)] = uint8_t(to);
        }
    }

    void loadFilter(const std::string &name)
    {
        std::string data;
        if (name.empty() || !readRegularFile(resolve(name), MAX_SIDE_FILE, data))
            fail(MSG_CANT_OPEN_FILTER);
        LineSource filter(std::move(data));
        std::string fl;
        while (filter.next(fl)) {
            const std::string_view t = trim(fl);
            if (t.empty())
                continue;
            const int type = findEventType(t, COUNTED_TYPES);
            if (type < 0)
                fail(MSG_BAD_FILTER_TYPE, filter.lineNumber());
            // Toggles instead of setting: a type named twice, in one file or in two filter files
            // of the track, is not filtered. A name matches by its beginning, within the first
            // COUNTED_TYPES types.
            tr.Filter ^= 1u << type;
        }
    }

    // ---- times
    int64_t readTime(std::string_view text)
    {
        uint64_t n[3] = {0, 0, 0};
        const int k = timeNumbers(text, n);
        int64_t time = 0;
        if (hdr.Smpte) {
            // A line without a time repeats the previous tick. Only the first number of the column
            // counts in this mode.
            if (k > 0)
                tr.PrevTick = int64_t(n[0]);
            lastMusical = tr.PrevTick;
            time = tr.PrevTick + tr.Offset;
        } else {
            // Starts from the previous position, so missing leading parts are taken over: two
            // numbers keep the measure, one keeps measure and beat, none repeats the position.
            // Measures and beats are written from 1 and ticks from 0; "2:1:0" becomes {1, 0, 0}.
            Position p = tr.PrevPos;
            if (k == 3) {
                if (n[0] == 0)
                    fail(MSG_TIME_ORDER);
                if (n[1] == 0)
                    fail(MSG_TIME_EXCEEDS_SIG);
                p = {int64_t(n[0]) - 1, int64_t(n[1]) - 1, int64_t(n[2])};
            } else if (k == 2) {
                if (n[0] == 0)
                    fail(MSG_TIME_EXCEEDS_SIG);
                p.b = int64_t(n[0]) - 1;
                p.t = int64_t(n[1]);
            } else if (k == 1) {
                p.t = int64_t(n[0]);
            }
            // Must come before the signature search, which only moves forward and could not go
            // back to an earlier entry.
            if (p < tr.PrevPos)
                fail(MSG_TIME_ORDER);
            // An entry counts from its own position on, hence "<=". When several stand at one
            // position, the last one is in force.
            while (nextEntry < table.size() && table[nextEntry].Pos <= p)
                cur = table[nextEntry++];
            if (p.b >= cur.Num || p.t >= cur.BeatLen)
                fail(MSG_TIME_EXCEEDS_SIG);
            // Counts beats from the start of the signature in force. Example: division 192 and 6/8
            // from measure 5 at time 3072 (beat length 96). Position "6:3:10" is {5, 2, 10},
            // giving ((5 - 4) * 6 + 2) * 96 + 10 + 3072 = 3850.
            const int64_t musical =
                ((p.m - cur.Pos.m) * cur.Num + p.b - cur.Pos.b) * cur.BeatLen + p.t - cur.Pos.t + cur.Time;
            tr.PrevPos = p;
            lastPos = p;
            lastMusical = musical;
            time = musical + tr.Offset;
        }
        // Negative or decreasing times cannot be stored as delta times.
        if (time < 0 || time < tr.PrevTime)
            fail(MSG_TIME_ORDER);
        if (time > MAX_TIME)
            fail(MSG_TIME_TOO_LARGE);
        // Holds the time with the offset, which is the one that reaches the file, so the order
        // check covers both time modes.
        tr.PrevTime = time;
        return time;
    }

    // Makes a signature valid from the line just read. It relies on readTime having set lastPos,
    // lastMusical and `cur` for this same line.
    void addTimeSig(int64_t num, int64_t beatLen)
    {
        // Every "Time Sig" line takes a place in the table, also one that repeats the
        // signature in force (which adds nothing to the measures).
        if (++sigLines > MAX_TIMESIGS)
            fail(MSG_TOO_MANY_TIMESIGS);
        if (hdr.Smpte)
            return;   // absolute times need no measures
        TimeSigEntry e{lastMusical, num, beatLen, lastPos};
        if (e == cur)
            return;   // the same signature repeated in another track
        // Entries stay in position order: every entry before nextEntry lies at or before this line.
        table.insert(table.begin() + std::ptrdiff_t(nextEntry), e);
        cur = e;
        ++nextEntry;
    }

    // ---- data lines
    void gatherText(uint64_t len, std::vector<uint8_t> &bytes)
    {
        // With a length of 0 no line is read at all. Lines without data are skipped, but a line
        // with a bar means that an event line was reached too early.
        while (bytes.size() < len) {
            if (!src.next(line))
                fail(MSG_LESS_BYTES);
            if (readTextDataLine(line, ln(), bytes) == DataLine::Bar)
                fail(MSG_LESS_TEXT_DATA);
        }
        if (bytes.size() > len)
            fail(MSG_EXTRA_DATA);
    }

    void gatherSysex(uint64_t count, bool escape, std::vector<uint8_t> &bytes)
    {
        std::vector<uint32_t> values;
        // Line of the first value above 127; 0 means none, as line numbers start at 1.
        int highLine = 0;
        size_t highIndex = 0;
        while (values.size() < count) {
            if (!src.next(line))
                fail(MSG_LESS_BYTES);
            const size_t before = values.size();
            if (readSysexDataLine(line, ln(), !escape, values) == DataLine::Bar)
                fail(MSG_LESS_SYSEX_DATA);
            for (size_t i = before; i < values.size(); ++i)
                if (values[i] > 0x7F && !highLine) {
                    highLine = ln();
                    highIndex = i;
                }
        }
        if (values.size() > count)
            fail(MSG_EXTRA_DATA);
        // Only the last byte of a system-exclusive message may be a status (F7); an escape
        // carries any bytes.
        if (!escape && highLine && highIndex + 1 < values.size())
            fail(MSG_SYSEX_OVER_127, highLine);
        bytes.assign(values.begin(), values.end());
    }

    // ---- values
    uint8_t mod128(uint64_t v)
    {
        if (v > 127)
            warn(MSG_VALUE_MOD128);
        // Keeps the low seven bits: 200 becomes 72.
        return uint8_t(v & 0x7F);
    }

    // A value starting with a digit is a decimal note number, anything else a note name. Callers
    // need only test for a result above 127, which covers a number out of range, an empty value
    // and an unknown name.
    static unsigned readPitch(std::string_view v)
    {
        v = trim(v);
        if (v.empty())
            return PITCH_NOT_A_NAME;
        if (isDigit(v[0])) {
            size_t p = 0;
            uint64_t n = 0;
            readDecimal(v, p, n);
            return n > 127 ? PITCH_OUT_OF_RANGE : unsigned(n);
        }
        return MidiPitchToNum(v);
    }

    static void metaEvent(std::vector<MidiOutEvent> &evs, uint32_t time, uint8_t type, std::vector<uint8_t> data)
    {
        evs.push_back(MidiOutEvent{time, 0xFF, type, std::move(data)});
    }

    // ---- one event line; true at the end of the track
    bool event(int type, std::string_view fieldsText, uint32_t time, bool filtered, std::vector<MidiOutEvent> &evs)
    {
        std::vector<Field> &fields = fieldsOfLine;
        splitFields(fieldsText, fields);
        if (type >= EV_OFFNOTE && type <= EV_OFFNOTE0) {
            channelEvent(type, fields, time, evs);
            return false;
        }
        switch (type) {
        case EV_SYSEX: case EV_ESCAPE: case EV_PACKET: case EV_LASTPACKET: case EV_FIRSTPACKET: {
            uint64_t len = 0;
            for (const Field &f : fields) {
                if (!f.HasEquals)
                    continue;   // "#2": the packet number
                if (fieldIs(f.Name, "len"))
                    len = readFieldValue(f.Value, MAX_EVENT_LEN, ln());
                else
                    warn(MSG_UNKNOWN_EVENT_FIELD);
            }
            const bool withF0 = type == EV_SYSEX || type == EV_FIRSTPACKET;
            // The length of a message that starts with F0 includes that byte, but the data do not:
            // len=6 asks for 5 values. An F0 written in the data lines is skipped and does not
            // count.
            const uint64_t count = withF0 ? (len > 0 ? len - 1 : 0) : len;
            std::vector<uint8_t> data;
            gatherSysex(count, type == EV_ESCAPE, data);
            if (!filtered)
                evs.push_back(MidiOutEvent{time, uint8_t(withF0 ? 0xF0 : 0xF7), 0, std::move(data)});
            return false;
        }
        case EV_TIMESIG: {
            int64_t num = 4, den = 4;
            uint64_t clocks = 24, n32 = 8;
            bool fraction = false;
            for (const Field &f : fields) {
                size_t p = 0;
                if (!f.HasEquals) {
                    // Only the first bare part that is not blank is read as the fraction; later
                    // ones are ignored.
                    if (fraction || trim(f.Value).empty())
                        continue;
                    fraction = true;
                    std::string_view v = f.Value;
                    if (!readSignedDecimal(v, p, num))
                        fail(MSG_BAD_TIMESIG);
                    skipBlanks(v, p);
                    if (p >= v.size() || v[p] != '/' || !readSignedDecimal(v, ++p, den))
                        fail(MSG_BAD_TIMESIG);
                } else if (containsNoCase(f.Name, "click")) {
                    if (!readUnsigned(f.Value, p, clocks))
                        clocks = 24;
                } else if (containsNoCase(f.Name, "32nds")) {
                    if (!readUnsigned(f.Value, p, n32))
                        n32 = 8;
                } else {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                }
            }
            // The denominator is stored as a power of two and must give whole ticks per beat.
            const bool power2 = den >= 2 && den <= 128 && (den & (den - 1)) == 0;
            if (num < 1 || num > 255 || !power2 || clocks > 255 || n32 > 255 ||
                (!hdr.Smpte && (int64_t(hdr.Division) * 4) % den != 0))
                fail(MSG_BAD_TIMESIG);
            // Done for a filtered line too, since the measures of later lines depend on it.
            addTimeSig(num, hdr.Smpte ? 1 : int64_t(hdr.Division) * 4 / den);
            uint8_t dd = 0;
            // Finds the exponent that is stored: a denominator of 8 gives 3.
            while ((1 << dd) < den)
                ++dd;
            if (!filtered)
                metaEvent(evs, time, 0x58, {uint8_t(num), dd, uint8_t(clocks), uint8_t(n32)});
            return false;
        }
        case EV_TEMPO: {
            std::optional<uint64_t> bpm, micros;
            for (const Field &f : fields) {
                if (!f.HasEquals)
                    continue;
                size_t p = 0;
                uint64_t v = 0;
                if (fieldIs(f.Name, "BPM")) {
                    if (readUnsigned(f.Value, p, v))
                        bpm = v;
                } else if (containsNoCase(f.Name, "micros")) {
                    if (readUnsigned(f.Value, p, v))
                        micros = v;
                } else {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                }
            }
            // Without a readable value the tempo is 500000 microseconds per quarter, or 120 BPM.
            // Microseconds win over BPM when both are given.
            uint64_t us = 500000;
            if (micros)
                us = *micros;
            else if (bpm)
                us = *bpm == 0 ? 0 : (60000000ull + *bpm / 2) / *bpm;
            if (us == 0 || us > 0xFFFFFF)
                fail(MSG_BAD_VALUE);
            metaEvent(evs, time, 0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
            return false;
        }
        case EV_SMPTE: {
            static constexpr std::string_view names[5] = {"hour", "min", "sec", "frame", "subs"};
            for (const Field &f : fields) {
                if (!f.HasEquals)
                    continue;
                int which = -1;
                for (int i = 0; i < 5; ++i)
                    if (fieldIs(f.Name, names[i]))
                        which = i;
                if (which < 0) {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                    continue;
                }
                // Stored in the track state, so fields that a line leaves out repeat those of the
                // track's previous SMPTE event.
                tr.Smpte[size_t(which)] = uint8_t(readFieldValue(f.Value, 255, ln()));
            }
            metaEvent(evs, time, 0x54, std::vector<uint8_t>(tr.Smpte.begin(), tr.Smpte.end()));
            return false;
        }
        case EV_KEYSIG: {
            bool found = false, minor = false;
            int sharps = 0;
            for (const Field &f : fields) {
                if (f.HasEquals) {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                    continue;
                }
                if (found || trim(f.Value).empty())
                    continue;
                size_t p = 0;
                if (!readKeyPair(f.Value, p, sharps))
                    fail(MSG_BAD_KEYSIG);
                found = true;
                minor = startsWithNoCase(trim(f.Value.substr(p)), "Minor");
            }
            if (!found)
                fail(MSG_BAD_KEYSIG);
            // Flats are stored as a negative byte in two's complement: three flats, -3, become
            // 0xFD.
            metaEvent(evs, time, 0x59, {uint8_t(int8_t(sharps)), uint8_t(minor ? 1 : 0)});
            return false;
        }
        case EV_SEQNUM: {
            std::optional<uint64_t> number;
            std::optional<std::string> name;
            for (const Field &f : fields) {
                if (f.HasEquals && fieldIs(f.Name, "Name")) {
                    // The name runs to the end of the line: it may hold bars.
                    std::string_view rest = fieldsText.substr(size_t(f.Value.data() - fieldsText.data()));
                    const size_t lt = rest.find('<');
                    if (lt != std::string_view::npos) {
                        // The last ">" closes the name, so "<a|b>c>" gives "a|b>c". Without one,
                        // the name runs to the end of the line.
                        const size_t gt = rest.rfind('>');
                        rest = rest.substr(lt + 1, gt == std::string_view::npos || gt < lt ? std::string_view::npos
                                                                                           : gt - lt - 1);
                    } else {
                        rest = trim(rest);
                    }
                    name = std::string(rest);
                    break;
                }
                if (f.HasEquals) {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                    continue;
                }
                uint64_t v = 0;
                if (!number && findUnsigned(f.Value, v))
                    number = v;
            }
            const uint64_t n = number.value_or(uint64_t(tr.Number));
            if (n > 0xFFFF)
                fail(MSG_BAD_VALUE);
            metaEvent(evs, time, 0x00, {uint8_t(n >> 8), uint8_t(n)});
            if (name)
                metaEvent(evs, time, 0x03, std::vector<uint8_t>(name->begin(), name->end()));
            return false;
        }
        case EV_PORT:
        case EV_CHANPREFIX: {
            // Without a number the event is written with 0. Channels are given here as stored,
            // from 0 to 15, unlike the "chan" fields.
            uint64_t n = 0;
            bool have = false;
            for (const Field &f : fields) {
                if (f.HasEquals) {
                    warn(MSG_UNKNOWN_EVENT_FIELD);
                    continue;
                }
                if (!have)
                    have = findUnsigned(f.Value, n);
            }
            if (type == EV_PORT && n > 127)
                fail(MSG_BAD_VALUE);
            if (type == EV_CHANPREFIX && n > 15)
                fail(MSG_BAD_CHANNEL);
            metaEvent(evs, time, type == EV_PORT ? 0x21 : 0x20, {uint8_t(n)});
            return false;
        }
        case EV_ENDOFTRACK:
            for (const Field &f : fields)
                if (f.HasEquals)
                    warn(MSG_UNKNOWN_EVENT_FIELD);
            // Must come before the End of track event, so that added note-offs still lie inside
            // the track.
            stuckNotes(time, evs);
            metaEvent(evs, time, 0x2F, {});
            return true;
        default:
            break;
        }

        // Text-like meta events: "Specific", "Text" ... "Device Name", "Unknown Meta".
        uint64_t len = 0, metaType = 0x7F;
        for (const Field &f : fields) {
            if (!f.HasEquals)
                continue;
            if (fieldIs(f.Name, "len")) {
                len = readFieldValue(f.Value, MAX_EVENT_LEN, ln());
            } else if (fieldIs(f.Name, "type")) {
                if (type == EV_UNKNOWNMETA)
                    metaType = readFieldValue(f.Value, 0x7F, ln());
            } else {
                warn(MSG_UNKNOWN_EVENT_FIELD);
            }
        }
        // Apart from "Specific", the number of a text type in the event table is itself the meta
        // type written, so renumbering these types would change the output.
        if (type != EV_UNKNOWNMETA)
            metaType = type == EV_SPECIFIC ? 0x7F : uint64_t(type);
        std::vector<uint8_t> data;
        gatherText(len, data);
        if (!filtered)
            metaEvent(evs, time, uint8_t(metaType), std::move(data));
        return false;
    }

    void channelEvent(int type, const std::vector<Field> &fields, uint32_t time, std::vector<MidiOutEvent> &evs)
    {
        const bool noteLike = type == EV_OFFNOTE || type == EV_ONNOTE || type == EV_OFFNOTE0 || type == EV_AFTERTOUCH;
        // Values given on this line. Those missing are taken over from the track state or replaced
        // by a default below, depending on the event.
        std::optional<unsigned> pitch;
        std::optional<uint8_t> vol, press, contr, value;
        std::optional<int> bend;
        std::optional<std::string_view> pgm;
        for (const Field &f : fields) {
            if (!f.HasEquals)
                continue;   // text after a value, such as the program's name
            size_t p = 0;
            uint64_t v = 0;
            // Names told apart by their first letter before they are compared.
            const char c0 = f.Name.empty() ? '\0' : lowerAscii(f.Name[0]);
            if (c0 == 'c' && fieldIs(f.Name, "chan")) {
                int64_t c = 0;
                if (!readSignedDecimal(f.Value, p, c) || c < 1 || c > 16)
                    fail(MSG_BAD_CHANNEL);
                tr.Chan = int(c);
            } else if (c0 == 'p' && noteLike && fieldIs(f.Name, "pitch")) {
                const unsigned n = readPitch(f.Value);
                if (n > 127)
                    fail(MSG_PITCH_RANGE);
                pitch = n;
            } else if (c0 == 'v' && noteLike && fieldIs(f.Name, "vol")) {
                if (readUnsigned(f.Value, p, v))
                    vol = mod128(v);
            } else if (c0 == 'p' && (noteLike || type == EV_POLYPRESS) && fieldIs(f.Name, "press")) {
                if (readUnsigned(f.Value, p, v))
                    press = mod128(v);
            } else if (c0 == 'c' && type == EV_CONTROLLER && fieldIs(f.Name, "contr")) {
                const std::string_view c = trim(f.Value);
                if (c.empty())
                    continue;
                if (isDigit(c[0])) {
                    readUnsigned(c, p, v);
                    contr = mod128(v);
                } else {
                    const unsigned n = MidiGetCtlNum(c);
                    if (n > 127)
                        fail(MSG_CTL_NAME_UNKNOWN);
                    contr = uint8_t(n);
                }
            } else if (c0 == 'v' && type == EV_CONTROLLER && fieldIs(f.Name, "value")) {
                if (readUnsigned(f.Value, p, v))
                    value = mod128(v);
            } else if (c0 == 'p' && type == EV_PROGRAM && fieldIs(f.Name, "pgm #")) {
                pgm = trim(f.Value);
            } else if (c0 == 'b' && type == EV_PITCHWHEEL && fieldIs(f.Name, "bend")) {
                int64_t b = 0;
                if (!readSignedDecimal(f.Value, p, b) || b < -8192 || b > 8191)
                    fail(MSG_BAD_VALUE);
                bend = int(b);
            } else {
                warn(MSG_UNKNOWN_EVENT_FIELD);
            }
        }

        // The channel as written decides, not the override. The line's channel has been remembered
        // by now, but its pitch, controller and pressure have not, so later lines do not inherit
        // these from an excluded event.
        if ((tr.Excluded >> tr.Chan) & 1u)
            return;
        const int ch = (tr.ChanOverride ? tr.ChanOverride : tr.Chan) - 1;
        // Relies on the channel event types being numbered in the order of their status bytes.
        // EV_OFFNOTE0 lies outside that order and is written as a note-on with velocity 0.
        const uint8_t nibble = uint8_t(type == EV_OFFNOTE0 ? 0x9 : type - 2);
        const uint8_t status = uint8_t((nibble << 4) | ch);

        int note = 0;
        if (noteLike) {
            if (pitch)
                tr.Note = int(*pitch);
            note = tr.Note + tr.Transpose;
            if (note < 0 || note > 127)
                fail(MSG_TRANSPOSED_RANGE);
            // The map is looked up with the transposed note, so map files name notes as they are
            // after transposition.
            if (tr.Map[size_t(note)] == 255)
                return;
            note = tr.Map[size_t(note)];
        }
        auto put = [&](uint8_t st, EventBytes data) {
            evs.push_back(MidiOutEvent{time, st, 0, std::move(data)});
        };

        switch (type) {
        case EV_ONNOTE: {
            const uint8_t vel = velocity(vol, true);
            ++tr.OnCount[size_t(ch)][size_t(note)];
            put(status, {uint8_t(note), vel});
            break;
        }
        case EV_OFFNOTE:
        case EV_OFFNOTE0: {
            // An unpaired note-off leaves before velocity() is called and so does not change the
            // remembered velocity.
            if (!paired(ch, note))
                return;
            if (type == EV_OFFNOTE0 || (opts.Options & OPT_OFFTOON))
                put(uint8_t(0x90 | ch), {uint8_t(note), 0});
            else
                put(status, {uint8_t(note), velocity(vol, false)});
            break;
        }
        case EV_AFTERTOUCH:
            if (press)
                tr.Press = *press;
            put(status, {uint8_t(note), uint8_t(tr.Press)});
            break;
        case EV_CONTROLLER: {
            if (contr)
                tr.Contr = *contr;
            // Unlike the controller number, a missing value is not taken over from earlier lines
            // but becomes 0.
            const uint8_t val = value.value_or(0);
            // Bank 0x0105 results from value 1 for controller 0 and value 5 for controller 32. A
            // half not yet given keeps its byte of BANK_NONE.
            uint16_t &b = bank[size_t(ch)];
            if (tr.Contr == 0)
                b = uint16_t((b & 0x00FF) | (val << 8));
            else if (tr.Contr == 32)
                b = uint16_t((b & 0xFF00) | val);
            put(status, {uint8_t(tr.Contr), val});
            break;
        }
        case EV_PROGRAM: {
            unsigned program = 0;
            std::string givenName;
            if (pgm && !pgm->empty()) {
                if (isDigit((*pgm)[0])) {
                    size_t p = 0;
                    uint64_t n = 0;
                    readUnsigned(*pgm, p, n);
                    if (n < 1 || n > 128)
                        fail(MSG_BAD_VALUE);
                    // The text counts programs from 1 to 128, the file from 0 to 127. A line
                    // without a program gives program 0.
                    program = unsigned(n - 1);
                } else {
                    program = MidiGetPgmNum(*pgm, bank[size_t(ch)], instrument);
                    if (program > 127)
                        fail(MSG_PGM_NAME_UNKNOWN);
                    // Fallback for the name event when the lookup below finds no name for this
                    // program; a leading "*" is not part of it.
                    givenName = std::string(trim(pgm->substr(pgm->front() == '*' ? 1 : 0)));
                }
            }
            if (opts.Options & OPT_PGMNAME) {
                std::string name = MidiGetPgmName(program, bank[size_t(ch)], instrument);
                if (name.empty())
                    name = givenName;
                // The name goes out before the program change at the same time, so this line can
                // put two events into the queue.
                if (!name.empty())
                    metaEvent(evs, time, 0x08, std::vector<uint8_t>(name.begin(), name.end()));
            }
            put(status, {uint8_t(program)});
            break;
        }
        case EV_POLYPRESS:
            put(status, {press.value_or(0)});
            break;
        case EV_PITCHWHEEL: {
            const int b = bend.value_or(0);
            // The bend is stored as 14 bits around 8192, low seven bits first. As 8192 is a
            // multiple of 128, the low part needs no shift: -1 gives 127 and 8191 >> 7 = 63, and 0
            // gives 0 and 64.
            put(status, {uint8_t(b & 127), uint8_t(((b + 8192) >> 7) & 127)});
            break;
        }
        default:
            break;
        }
    }

    // The velocity rule of note-ons and note-offs.
    uint8_t velocity(std::optional<uint8_t> given, bool noteOn)
    {
        int v = tr.LastVel;
        if (given) {
            v = *given;
            // Only a velocity given on the line is scaled; the remembered one already was. At 50
            // percent, 100 gives 50, and a following note without a velocity gives 50 again, not
            // 25.
            if (tr.VolPercent >= 0)
                v = v * tr.VolPercent / 100;
        }
        // A note-on with velocity 0 would act as a note-off in MIDI.
        if (noteOn && v == 0)
            v = 1;
        if (v > 127) {
            v = 127;
            // With warnings off, clipping is still reported when it happens at the first velocity
            // of a track.
            if (!noWarnings || !tr.VelSet)
                warn(MSG_VOLUME_CLIPPED);
        }
        tr.LastVel = v;
        tr.VelSet = true;
        return uint8_t(v);
    }

    // A note-off must end a sounding note; otherwise it is left out.
    bool paired(int ch, int note)
    {
        // With note-ons filtered out of the track, its note-offs have nothing to pair with.
        if ((tr.Filter >> EV_ONNOTE) & 1u)
            return true;
        uint32_t &n = tr.OnCount[size_t(ch)][size_t(note)];
        if (n == 0) {
            if (!noWarnings)
                warn(MSG_EXTRA_NOTE_OFF);
            return false;
        }
        // Counts instead of a flag, so two overlapping note-ons of the same note accept two
        // note-offs.
        --n;
        return true;
    }

    // Reports notes still sounding at the end of the track and, with OPT_MUTESTUCK, ends them. The
    // summary is given once per track even with warnings off; the note lists are not.
    void stuckNotes(uint32_t time, std::vector<MidiOutEvent> &evs)
    {
        const bool mute = (opts.Options & OPT_MUTESTUCK) != 0;
        bool any = false;
        for (int ch = 0; ch < 16; ++ch) {
            std::vector<int> notes;
            for (int n = 0; n < 128; ++n)
                if (tr.OnCount[size_t(ch)][size_t(n)] > 0)
                    notes.push_back(n);
            if (notes.empty())
                continue;
            if (!any) {
                any = true;
                say(std::string(ConvMessageText(MSG_LINE)) + std::to_string(ln()) + ": " +
                    formatU(ConvMessageText(mute ? MSG_STUCK_MUTED : MSG_STUCK_NOTES), unsigned(tr.Number)));
            }
            if (!noWarnings) {
                say(formatU(ConvMessageText(MSG_STUCK_CHANNEL), unsigned(ch)));
                std::string row;
                int inRow = 0, perRow = 10;
                for (int n : notes) {
                    // The first row holds up to ten note names, later rows up to eleven; the
                    // remainder follows after the loop.
                    row += (inRow ? " " : "") + MidiNumToPitch(unsigned(n));
                    if (++inRow == perRow) {
                        say("\t\t" + row);
                        row.clear();
                        inRow = 0;
                        perRow = 11;
                    }
                }
                if (inRow)
                    say("\t\t" + row);
            }
            // One note-off per note, however many note-ons were left open, written as a note-on
            // with velocity 0 on the output channel.
            if (mute)
                for (int n : notes)
                    evs.push_back(MidiOutEvent{time, uint8_t(0x90 | ch), 0, {uint8_t(n), 0}});
        }
    }

    // ---- unknown chunks
    void readUnknownChunk()
    {
        MidiOutChunk c;
        c.Track = false;
        uint64_t len = 0;
        const size_t bar = line.find('|');
        if (bar != std::string::npos) {
            // The fields are views into this copy, so it must live through the loop.
            const std::string head(line);
            for (const Field &f : splitFields(std::string_view(head).substr(bar + 1))) {
                if (!f.HasEquals) {
                    if (!trim(f.Value).empty())
                        warn(MSG_UNKNOWN_CHUNK_FIELD);
                    continue;
                }
                size_t p = 0;
                if (fieldIs(f.Name, "ID")) {
                    std::string_view v = f.Value;
                    skipBlanks(v, p);
                    if (p < v.size() && v[p] == '<')
                        ++p;
                    // Fills exactly four characters: the ID ends early at ">" or at the end of the
                    // field, and blanks make up the rest, so "<AB>" gives "AB" and two blanks.
                    for (size_t i = 0; i < 4; ++i) {
                        const bool in = p < v.size() && v[p] != '>';
                        c.ID[i] = in ? v[p++] : ' ';
                    }
                } else if (fieldIs(f.Name, "len")) {
                    len = readFieldValue(f.Value, 0xFFFFFFFFull, ln());
                } else {
                    warn(MSG_UNKNOWN_CHUNK_FIELD);
                }
            }
        }
        // Raw bytes under a header or track ID would make the file unreadable.
        const std::string id(c.ID.begin(), c.ID.end());
        if (id == "MTrk" || id == "MThd")
            fail(MSG_CHUNK_ID);
        if (len == 0)
            warn(MSG_EMPTY_UNKNOWN_CHUNK);
        gatherText(len, c.Bytes);
        pending.push_back(std::move(c));
    }
};

// ---------------------------------------------------------------------------------------------
TextToMid::TextToMid(const ConvOptions &opts, MessageSink sink, std::string baseDir)
    : opts_(opts), sink_(std::move(sink)), baseDir_(std::move(baseDir))
{
}

// Reads from memory; the text is moved into the line source.
int TextToMid::Parse(std::string text, MidiOutFile &out)
{
    return parse(LineSource(std::move(text)), out);
}

int TextToMid::ParseFile(const std::string &path, MidiOutFile &out)
{
    out = MidiOutFile{};
    errorLine_ = 0;
    LineSource lines;
    if (!IsRegularFile(path) || !lines.open(path))
        return MSG_CANT_READ_TEXT;
    return parse(std::move(lines), out);
}

int TextToMid::parse(LineSource lines, MidiOutFile &out)
{
    // `out` starts empty. After a failure it keeps the header and the chunks finished before the
    // error, so callers must look at the result before using it.
    out = MidiOutFile{};
    errorLine_ = 0;
    // Taken before Impl is built, whose constructor already asks for instrument names, and held
    // until the reading is over.
    const NamesLock lock(-1);
    int rc = 0;
    try {
        Impl im(opts_, sink_, baseDir_, out, std::move(lines));
        im.run();
        // A failed read looks like the end of the text to the line loops, so a run that seems
        // complete must still be checked.
        if (im.src.readError()) {
            errorLine_ = im.src.lineNumber();
            rc = MSG_CANT_READ_TEXT;
        }
    } catch (const ReadError &e) {
        errorLine_ = e.Line;
        rc = e.Msg;
    } catch (const std::bad_alloc &) {
        rc = MSG_ALLOC_ERROR;
    }
    return rc;
}

namespace {

// Writes one chunk as ID and header, then the bytes if there are any, then the close. The first
// step that fails ends it, and its error is returned.
int writeUnknownChunk(MidiFile &mf, const MidiOutChunk &c)
{
    std::copy(c.ID.begin(), c.ID.end(), mf.ID);
    int rc = MidiWriteHeader(mf);
    if (!rc && !c.Bytes.empty())
        rc = MidiWriteBytes(mf, c.Bytes.data(), uint32_t(c.Bytes.size()));
    if (!rc)
        rc = MidiCloseChunk(mf);
    return rc;
}

void putHeader(MidiFile &mf, uint16_t format, uint16_t numTracks, uint16_t division)
{
    mf.Format = format;
    mf.NumTracks = numTracks;
    mf.Division = division;
    mf.Flags |= MIDI_FLAG_RUNSTATUS;
}

// Puts one event into the library's parameter block; its data stay with the event.
void putInBlock(MidiFile &mf, const MidiOutEvent &e)
{
    mf.Time = e.Time;
    mf.Status = e.Status;
    if (e.Status == 0xFF) {
        mf.Data[0] = e.Meta;
        if (e.Meta != 0x2F) {
            mf.Flags |= MIDI_FLAG_RAWMETA;
            mf.EventSize = uint32_t(e.Data.size());
            mf.DataPtr = e.Data.data();
        }
    } else if (e.Status == 0xF0 || e.Status == 0xF7) {
        mf.EventSize = uint32_t(e.Data.size());
        mf.DataPtr = e.Data.data();
    } else {
        for (size_t i = 0; i < e.Data.size() && i < 2; ++i)
            mf.Data[i] = e.Data[i];
    }
}

} // namespace

// Writes a collected file. The library asks for the parts through the callbacks, while `next`,
// `track` and `event` remember how far the chunks have been used; they are captured by reference
// and live until the write returns.
int TextToMid::Encode(const MidiOutFile &file, std::vector<uint8_t> &bytes)
{
    size_t next = 0;                    // next chunk to write
    const MidiOutChunk *track = nullptr;
    size_t event = 0;

    MidiCallbacks cb;
    cb.Header = [&](MidiFile &mf) {
        putHeader(mf, file.Format, file.NumTracks, file.Division);
        return 0;
    };
    cb.TrackStart = [&](MidiFile &mf) {
        // Unknown chunks standing before the track are written first, in their order. The library
        // asks for as many tracks as the header counts, so a file with fewer track chunks ends
        // with MIDIERR_NO_CHUNK.
        while (next < file.Chunks.size() && !file.Chunks[next].Track)
            if (int rc = writeUnknownChunk(mf, file.Chunks[next++]))
                return rc;
        if (next >= file.Chunks.size())
            return int(MIDIERR_NO_CHUNK);
        track = &file.Chunks[next++];
        event = 0;
        return 0;
    };
    cb.Standard = [&](MidiFile &mf) {
        // Reached when a track's events run out before an End of track event. The casts to int
        // give all returns of the lambda one type, which its deduced return type needs.
        if (!track || event >= track->Events.size())
            return int(MIDIERR_BAD_EVENT);
        putInBlock(mf, track->Events[event++]);
        return 0;
    };
    cb.UnknownChunk = [&](MidiFile &mf) {
        for (; next < file.Chunks.size(); ++next) {
            if (file.Chunks[next].Track)
                continue;   // more tracks than the header counts are not written
            if (int rc = writeUnknownChunk(mf, file.Chunks[next]))
                return rc;
        }
        return 0;
    };

    MidiFile mf;
    mf.Callbacks = &cb;
    mf.Flags = MIDI_FLAG_INIT;
    return MidiWriteMemory(mf, bytes);
}

// Converts without building a MidiOutFile. The callbacks call the same steps in the same order as
// run(). Callers should use `bytes` only when the result is 0.
int TextToMid::ConvertFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    errorLine_ = 0;
    bytes.clear();
    LineSource lines;
    if (!IsRegularFile(path) || !lines.open(path))
        return MSG_CANT_READ_TEXT;
    const NamesLock lock(-1);
    // Impl needs an output to refer to, but only run() fills it, and that is not called here.
    MidiOutFile unused;
    Impl im(opts_, sink_, baseDir_, unused, std::move(lines));

    // The text is read as the library asks for the file's parts, so only the MIDI file's
    // bytes are held; a reader error ends the write with its message number.
    auto guarded = [this](auto &&step) -> int {
        try {
            return step();
        } catch (const ReadError &e) {
            errorLine_ = e.Line;
            return e.Msg;
        }
    };
    auto writePending = [&im](MidiFile &mf) {
        // The list is cleared only after all chunks were written; an error returns early and ends
        // the whole conversion.
        for (const MidiOutChunk &c : im.pending)
            if (int rc = writeUnknownChunk(mf, c))
                return rc;
        im.pending.clear();
        return 0;
    };
    MidiCallbacks cb;
    cb.Header = [&](MidiFile &mf) {
        return guarded([&] {
            im.readHeader();
            putHeader(mf, im.hdr.Format, im.hdr.NumTracks, im.hdr.Division);
            return 0;
        });
    };
    cb.TrackStart = [&](MidiFile &mf) {
        return guarded([&] {
            // Reads past the unknown chunks to the track header. They are then written ahead of
            // the track's own chunk.
            im.beginTrack(mf.TrackNum);
            return writePending(mf);
        });
    };
    cb.Standard = [&](MidiFile &mf) {
        return guarded([&] {
            const MidiOutEvent *e = im.nextEvent();
            if (!e)
                return int(MIDIERR_BAD_EVENT);
            putInBlock(mf, *e);
            return 0;
        });
    };
    cb.UnknownChunk = [&](MidiFile &mf) {
        return guarded([&] {
            im.readRest();
            return writePending(mf);
        });
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    mf.Flags = MIDI_FLAG_INIT;
    int rc = 0;
    try {
        // A text file takes some ten times the room of its MIDI file: room for the MIDI file
        // is taken once (and only what is written is used).
        uint64_t textSize = 0;
        // A text of 6000000 bytes reserves 1004096. The result may still grow beyond that; the
        // reserve only saves copying.
        if (IsRegularFile(path, &textSize))
            bytes.reserve(size_t(std::min<uint64_t>(textSize / 6 + 4096, MAX_TEXT_FILE)));
        rc = MidiWriteMemory(mf, bytes);
    } catch (const std::bad_alloc &) {
        rc = MSG_ALLOC_ERROR;
    }
    // An error that already ended the write keeps its own number and line.
    if (!rc && im.src.readError()) {
        errorLine_ = im.src.lineNumber();
        rc = MSG_CANT_READ_TEXT;
    }
    return rc;
}

// ---------------------------------------------------------------------------------------------
std::string ConversionErrorText(int error, int line)
{
    std::string text = MidiGetErr(error);
    if (text.empty()) {
        text = MessageText(error);
        if (line > 0)
            text = std::string(ConvMessageText(MSG_LINE)) + std::to_string(line) + ": " + text;
    }
    return text;
}

int TextToMidi(const std::string &path, ConvOptions &opts, const MessageSink &sink, int *errorLine)
{
    if (errorLine)
        *errorLine = 0;
    // Only a regular file: a pipe or device would block the window for ever.
    uint64_t size = 0;
    // The temporary reader only tests that the file can be opened, so a path that cannot be read
    // is not remembered as the last text file.
    if (!IsRegularFile(path, &size) || size > MAX_TEXT_FILE || !FileReader().Open(path))
        return MSG_CANT_READ_TEXT;
    opts.LastTextFile = path;
    const std::string outPath = ChangeExtension(path, ".mid");
    // A text file that itself ends in ".mid" would otherwise be overwritten by its own result.
    if (SameFile(path, outPath))
        return MSG_SAME_FILE;

    // The folder of the text file, from which the names of map and filter files are resolved.
    const std::string baseDir = ParentFolder(AbsolutePath(path));
    TextToMid conv(opts, sink, baseDir);
    std::vector<uint8_t> bytes;
    // The whole conversion is done in memory before the output is opened, so a text with errors
    // leaves an existing MIDI file untouched.
    if (int rc = conv.ConvertFile(path, bytes)) {
        if (errorLine)
            *errorLine = conv.ErrorLine();
        return rc;
    }
    // The old file is replaced only by a complete new one.
    SaveFile f;
    if (!f.Open(outPath))
        return MIDIERR_CREATE;
    if (!f.Write(bytes.data(), bytes.size()) || !f.Commit())
        return MIDIERR_WRITE;
    return 0;
}

} // namespace scorvex
