/*
 * Turns a SongFile into CR LF text and back, and prepares stored sections for a player. The writer
 * and the reader walk the same fixed order: display flags, root, chord pages, marks, slot
 * sections, then the trailer, so a change to one side needs its twin on the other. Reading goes
 * through a Reader that hands out lines in order; a fault throws Refused, which parse turns into a
 * message, discarding whatever was read so far. takeEvents works later, on one section at a time,
 * and applies the range checks that parsing leaves out.
 */
#include "songfile/SongFile.h"

#include "songfile/TextLines.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace songfile {

// Identifiers are slot numbers less one, so 17 means slot 18. The gaps 16, 33..39 and 56 lie
// between the four runs of sixteen.
bool validSlotId(int id)
{
    return (id >= 0 && id <= 15) || (id >= 17 && id <= 32) || (id >= 40 && id <= 55) ||
           (id >= 57 && id <= 72);
}

// ---------------------------------------------------------------- writer

namespace {

void line(std::string &out, std::string_view s)
{
    out.append(s);
    out.append("\r\n");
}

// A chord text or name may hold no line end, or every later line would shift.
std::string oneLine(const std::string &s)
{
    // Line ends are dropped, not replaced, so "A", a line feed and "B" come out as "AB". The cut
    // at kMaxLine bytes keeps the result within what Reader::take accepts.
    std::string r;
    r.reserve(std::min(s.size(), kMaxLine));
    for (char c : s) {
        if (c == '\r' || c == '\n')
            continue;
        if (r.size() == kMaxLine)
            break;
        r.push_back(c);
    }
    return r;
}

// Values separated by one blank; `trailing` adds a blank before the line end.
template <class It>
void values(std::string &out, It first, It last, bool trailing)
{
    bool firstValue = true;
    for (It it = first; it != last; ++it) {
        if (!firstValue)
            out.push_back(' ');
        out.append(std::to_string(*it));
        firstValue = false;
    }
    if (trailing)
        out.push_back(' ');
    out.append("\r\n");
}

void block(std::string &out, const ArpBlock &b)
{
    // Head values are narrowed to 16 bits as readBlock does, so 40000 is written as -25536 and
    // reads back as the same number.
    std::array<int, 11> head{};
    for (size_t i = 0; i < head.size(); ++i)
        head[i] = static_cast<int16_t>(b.head[i]);
    values(out, head.begin(), head.end(), false);
    // Thirty boxes go out as three lines of ten: box 23 is the fourth value of the third line.
    // Only that last line carries the trailing blank.
    for (int row = 0; row < 3; ++row) {
        std::array<int, 10> r{};
        for (int i = 0; i < 10; ++i)
            r[i] = b.rests[row * 10 + i] ? 1 : 0;
        values(out, r.begin(), r.end(), row == 2);
    }
    line(out, std::to_string(b.cktag));
    line(out, std::to_string(b.swshift));
    line(out, std::to_string(b.cycnum));
}

}  // namespace

std::string write(const SongFile &song)
{
    std::string out;
    out.reserve(16384);
    // The reader tells the two variants apart by the X that starts this line; without it the file
    // must open with the T or F of the first flag.
    if (song.current)
        line(out, "XXXX");
    line(out, song.letters ? "TRUE" : "FALSE");
    line(out, song.sharps ? "TRUE" : "FALSE");
    line(out, std::to_string(song.fileroot));
    // Each input gives two lines, chord then name, so this part is 4 x 16 x 2 = 128 lines. Empty
    // texts still take their line, because the reader finds these by position.
    for (int p = 0; p < kPages; ++p)
        for (int i = 0; i < kInputs; ++i) {
            line(out, oneLine(song.chords[p][i]));
            line(out, oneLine(song.names[p][i]));
        }
    line(out, "");
    for (int p = 0; p < kPages; ++p)
        for (int i = 0; i < kInputs; ++i) {
            // One character per mark, 72 to a line, starting from all zeros so that only set marks
            // need a change.
            std::string m(kMarks, '0');
            for (int k = 0; k < kMarks; ++k)
                if (song.marks[p][i][k])
                    m[k] = '1';
            line(out, m);
        }
    for (const SongSection &s : song.sections) {
        line(out, std::to_string(s.id));
        line(out, std::to_string(s.length));
        for (const SongEvent &e : s.events) {
            // Velocity stands last so that the older variant can simply stop after nine values.
            std::array<int64_t, 10> v{e.midii,     e.midij,           e.midik,    e.midinote,
                                      e.midioct,   e.midinum,         e.miditime, e.midichan,
                                      e.midion ? 1 : 0, e.vol};
            values(out, v.begin(), v.begin() + (song.current ? 10 : 9), false);
        }
        // The end mark is a line with a single value. An event line has at least nine, so an event
        // whose bar is 1111 is not mistaken for it.
        line(out, "1111");
    }
    if (!song.hasTrailer)
        return out;
    // The trailer needs both marks: the reader takes the settings only when 3333 follows 2222.
    line(out, "2222");
    line(out, "3333");
    std::array<int, 11> settings{};
    for (size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<int16_t>(song.settings[i]);
    values(out, settings.begin(), settings.end(), false);
    std::array<int, 16> arin{};
    for (size_t i = 0; i < arin.size(); ++i)
        arin[i] = static_cast<int16_t>(song.arin[i]);
    values(out, arin.begin(), arin.end(), true);
    line(out, std::to_string(song.arp1cktag));
    line(out, std::to_string(song.arp1swshift));
    line(out, std::to_string(song.arp1cycnum));
    line(out, std::to_string(song.arp1swnum));
    block(out, song.arp2);
    block(out, song.arp3);
    return out;
}

// ---------------------------------------------------------------- reader

namespace {

// Thrown by Reader and the read functions, and caught in parse. The line is 1-based, ready for the
// message.
struct Refused {
    int line;
    std::string what;
};

// A forward-only cursor over the lines. pos_ counts the lines taken, which makes it both the index
// of the next line and the 1-based number of the last one. The lines are views that own nothing,
// so the text behind them must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : lines_(splitLines(bytes)) {}

    bool atEnd() const { return pos_ >= lines_.size(); }
    int lineNo() const { return static_cast<int>(pos_); }  // 1-based number of the last line taken

    // The next line, whatever it holds.
    std::string_view take(const char *what)
    {
        // No line was taken here, so the fault is put one past the last line.
        if (atEnd())
            throw Refused{static_cast<int>(pos_) + 1, std::string("the file ends before ") + what};
        std::string_view l = lines_[pos_++];
        if (l.size() > kMaxLine)
            throw Refused{lineNo(), "the line is too long"};
        return l;
    }

    // Skips lines holding only blanks; false at the end of the file.
    bool skipBlank()
    {
        // Stops in front of the first line with a value and leaves it untaken, so the caller's
        // next take returns it. A blank line still has to respect the length limit.
        while (!atEnd()) {
            if (!tokens(lines_[pos_]).empty())
                return true;
            if (lines_[pos_].size() > kMaxLine)
                throw Refused{static_cast<int>(pos_) + 1, "the line is too long"};
            ++pos_;
        }
        return false;
    }

    // The values of the next line that holds any, at least `need` of them.
    std::vector<int64_t> numbers(size_t need, const char *what)
    {
        if (!skipBlank())
            throw Refused{static_cast<int>(pos_) + 1, std::string("the file ends before ") + what};
        // skipBlank has just found a line, so take cannot meet the end of the file here; it can
        // still refuse an overlong line.
        std::string_view l = take(what);
        std::vector<std::string_view> toks = tokens(l);
        // Extra values are kept and returned. Callers may index only the first `need` without
        // looking at the size.
        if (toks.size() < need)
            throw Refused{lineNo(), std::string("too few values for ") + what};
        std::vector<int64_t> r;
        r.reserve(toks.size());
        for (std::string_view t : toks)
            r.push_back(number(t));
        return r;
    }

    static std::vector<std::string_view> tokens(std::string_view l)
    {
        // Every byte up to 32 separates, so tabs and doubled or trailing blanks make no empty
        // token. The unsigned cast keeps bytes from 0x80 up from looking negative and being taken
        // for blanks.
        std::vector<std::string_view> r;
        size_t i = 0;
        while (i < l.size()) {
            while (i < l.size() && static_cast<unsigned char>(l[i]) <= 32)
                ++i;
            size_t s = i;
            while (i < l.size() && static_cast<unsigned char>(l[i]) > 32)
                ++i;
            if (i > s)
                r.push_back(l.substr(s, i - s));
        }
        return r;
    }

    int64_t number(std::string_view t) const
    {
        std::string_view digits = t;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            digits.remove_prefix(1);
        // One optional sign followed by digits only; a lone "-" or "1.5" is refused.
        bool ok = t.size() <= 32 && !digits.empty() &&
                  std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        int64_t v = 0;
        if (ok) {
            // from_chars does not accept a plus sign, so it is cut off first. A number beyond 64
            // bits, such as 9223372036854775808, comes back with an error code and is refused, not
            // wrapped.
            std::string_view conv = t.front() == '+' ? t.substr(1) : t;
            auto res = std::from_chars(conv.data(), conv.data() + conv.size(), v);
            ok = res.ec == std::errc() && res.ptr == conv.data() + conv.size();
        }
        if (!ok)
            throw Refused{lineNo(), "a value is not a whole number"};
        return v;
    }

private:
    std::vector<std::string_view> lines_;
    size_t pos_ = 0;
};

bool validUtf8(std::string_view t)
{
    for (size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        // The number of continuation bytes the lead byte asks for, with 4 standing for a byte that
        // cannot lead. In "C\xB07" the byte 0xB0 gives 4, so that text is not UTF-8.
        const size_t more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2
                          : c >= 0xF0 && c <= 0xF4 ? 3 : 4;
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (more == 4 || (more > 0 && i + more >= t.size()))
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Three bytes are enough, as the highest code fileText passes is 0x2122. Code 0xB0 becomes C2 B0,
// and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Chord texts and names are kept as UTF-8. A line that is not UTF-8 comes from a system with a
// Western 8-bit code page (Windows-1252): its letters ("C\xB07", "\xF8") are taken as such
// instead of turning into replacement marks that the next save would write back.
std::string fileText(std::string_view t)
{
    // The choice is made for the whole line: one invalid byte sends all its bytes through the
    // conversion below.
    if (validUtf8(t))
        return std::string(t);
    static constexpr unsigned short k1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(t.size() * 2);
    for (char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F need the table, indexed from 0x80. Other bytes already equal their code
        // point.
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : c);
    }
    return out;
}

// Clamping keeps an absurd value out of range for the later checks. Cut to 32 bits, channel
// 4294967297 would turn into 1 and pass as valid; here it becomes 2147483647 and takeEvents drops
// it.
int32_t saturate32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

ArpBlock readBlock(Reader &r)
{
    // Takes the lines in the order block writes them: one of eleven values, three of ten, then
    // three single numbers.
    ArpBlock b;
    std::vector<int64_t> head = r.numbers(11, "an arpeggiator block");
    for (size_t i = 0; i < b.head.size(); ++i)
        b.head[i] = static_cast<int16_t>(head[i]);
    for (int row = 0; row < 3; ++row) {
        std::vector<int64_t> rests = r.numbers(10, "the rest boxes");
        for (int i = 0; i < 10; ++i)
            b.rests[row * 10 + i] = rests[i] == 1;
    }
    b.cktag = saturate32(r.numbers(1, "an arpeggiator block")[0]);
    b.swshift = r.numbers(1, "an arpeggiator block")[0];
    b.cycnum = r.numbers(1, "an arpeggiator block")[0];
    return b;
}

void readTrailer(Reader &r, SongFile &song)
{
    // Too few values refuse the file, so the loops below can index by the array sizes, 11 and 16.
    std::vector<int64_t> settings = r.numbers(11, "the settings line");
    for (size_t i = 0; i < song.settings.size(); ++i)
        song.settings[i] = static_cast<int16_t>(settings[i]);
    std::vector<int64_t> arin = r.numbers(16, "the instruments line");
    for (size_t i = 0; i < song.arin.size(); ++i)
        song.arin[i] = static_cast<int16_t>(arin[i]);
    song.arp1cktag = saturate32(r.numbers(1, "the arpeggiator lines")[0]);
    song.arp1swshift = r.numbers(1, "the arpeggiator lines")[0];
    song.arp1cycnum = r.numbers(1, "the arpeggiator lines")[0];
    song.arp1swnum = saturate32(r.numbers(1, "the arpeggiator lines")[0]);
    song.arp2 = readBlock(r);
    song.arp3 = readBlock(r);
    song.hasTrailer = true;
}

// Reads one section after its identifier line; false when the identifier names no slot.
SongSection readSection(Reader &r, int id, bool current)
{
    SongSection s;
    s.id = id;
    // Cut to 16 bits, so a length of 65537 is read as 1.
    s.length = static_cast<uint16_t>(r.numbers(1, "the loop length")[0]);
    for (;;) {
        // Checked ahead of numbers so that the message can name the missing end mark.
        if (!r.skipBlank())
            throw Refused{r.lineNo() + 1, "the file ends inside a slot section (no 1111)"};
        std::vector<int64_t> v = r.numbers(1, "an event");
        // Both tests are needed: the count tells the end mark from an event that merely starts
        // with 1111.
        if (v.size() == 1 && v[0] == 1111)
            return s;
        // The velocity is the tenth value and only a note-on of a current-format file has one
        // that is read; a note-off line ends after its on flag without harm.
        const bool needsVol = current && v.size() >= 9 && v[8] == 1;
        if (v.size() < (needsVol ? 10u : 9u))
            throw Refused{r.lineNo(), needsVol ? "an event needs ten values"
                                               : "an event needs nine values"};
        SongEvent e;
        e.midii = static_cast<uint16_t>(v[0]);
        e.midij = static_cast<uint16_t>(v[1]);
        e.midik = static_cast<uint16_t>(v[2]);
        e.midinote = static_cast<int16_t>(v[3]);
        e.midioct = static_cast<uint8_t>(v[4]);
        e.midinum = saturate32(v[5]);
        // Keeps the low 32 bits, so a time written unsigned as 4294967295 becomes -1. Note number
        // and channel are clamped instead.
        e.miditime = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v[6])));
        e.midichan = saturate32(v[7]);
        e.midion = v[8] == 1;
        // Velocity is 0 when the format has none or a note-off line ends early.
        e.vol = current && v.size() >= 10 ? saturate32(v[9]) : 0;
        s.events.push_back(e);
    }
}

}  // namespace

ParseResult parse(std::string_view bytes)
{
    ParseResult res;
    SongFile &song = res.song;
    // SongFile starts out with a trailer, which suits a song to be written; here it counts only
    // once readTrailer has finished. Without one the instruments stay at -1, unset.
    song.hasTrailer = false;
    song.arin.fill(-1);
    try {
        if (bytes.size() > kMaxFile)
            throw Refused{1, "the file is too large for a song file"};
        Reader r(bytes);
        std::string_view first = r.take("the first line");
        // Only the first character is looked at. When it is X the display flags start one line
        // later.
        song.current = !first.empty() && first[0] == 'X';
        if (song.current)
            first = r.take("the display flags");
        if (first.empty() || (first[0] != 'T' && first[0] != 'F'))
            throw Refused{r.lineNo(), "this is not a song file"};
        song.letters = first[0] == 'T';
        std::string_view sharps = r.take("the display flags");
        // Unlike the first flag, this one is not checked: anything but a leading T means false.
        song.sharps = !sharps.empty() && sharps[0] == 'T';
        song.fileroot = static_cast<int16_t>(r.numbers(1, "the root number")[0]);
        for (int p = 0; p < kPages; ++p)
            for (int i = 0; i < kInputs; ++i) {
                song.chords[p][i] = fileText(r.take("the chord pages"));
                song.names[p][i] = fileText(r.take("the chord pages"));
            }
        r.take("the voicing marks");  // the separator
        for (int p = 0; p < kPages; ++p)
            for (int i = 0; i < kInputs; ++i) {
                std::string_view m = r.take("the voicing marks");
                // A line shorter than 72 characters leaves the remaining marks off, and characters
                // beyond 72 are ignored.
                for (int k = 0; k < kMarks; ++k)
                    song.marks[p][i][k] = k < static_cast<int>(m.size()) && m[k] == '1';
            }
        // Each pass takes one section or one marker, and running out of lines here is the normal
        // end of a file.
        for (int pass = 1; pass <= kMaxPasses && r.skipBlank(); ++pass) {
            // The identifier is cut to 16 bits before the comparisons, so 66647 also acts as 1111.
            const int B = static_cast<int16_t>(r.numbers(1, "a slot section")[0]);
            if (B == 1111)
                continue;
            if (B == 2222) {
                // A file may stop right after 2222. If a value other than 3333 follows, its line
                // is used up and the loop goes on.
                if (!r.skipBlank())
                    break;
                if (r.numbers(1, "the trailer")[0] == 3333)
                    readTrailer(r, song);
                continue;
            }
            // The section is read before its identifier is judged, because its event lines must be
            // consumed either way to reach the next section.
            SongSection s = readSection(r, B, song.current);
            if (validSlotId(B))
                song.sections.push_back(std::move(s));
            else
                ++res.skippedSections;
        }
        res.ok = true;
    } catch (const Refused &f) {
        // Starts over from an empty result so that no half-read song reaches the caller.
        res = ParseResult{};
        res.line = f.line;
        res.message = "The song file is damaged at line " + std::to_string(f.line) + ": " + f.what + ".";
    }
    return res;
}

namespace {
// Channel and note share no bits: channel 2, note 60 gives 512 + 60 = 572.
uint32_t noteKey(const TakeEvent &t) { return uint32_t(t.midichan) << 8 | t.midinum; }
}  // namespace

std::vector<TakeEvent> takeEvents(const SongSection &section, bool player1, bool currentFormat)
{
    std::vector<TakeEvent> out;
    out.reserve(section.events.size());
    // Note-ons kept so far: channel, note and tick; only the first 2600 are remembered. A
    // note-off takes its note's entries out again: a note released and struck again at the same
    // tick is a strike of its own, only a note-on while the note still sounds repeats one.
    std::unordered_set<uint64_t> seen;
    // Lets a note-off find its own entries in `seen` without searching the whole set.
    std::unordered_map<uint32_t, std::vector<uint64_t>> sounding;  // channel and note: their entries
    size_t entered = 0;
    constexpr size_t kTable = 2600;
    for (const SongEvent &e : section.events) {
        // Must come before the channel is narrowed to 8 bits, where 257 would turn into 1.
        if (e.midichan < 1 || e.midichan > 16)
            continue;
        TakeEvent t;
        t.midii = e.midii;
        t.midij = e.midij;
        t.midik = e.midik;
        t.midinote = static_cast<uint8_t>(e.midinote);
        t.midioct = e.midioct;
        t.midinum = static_cast<uint8_t>(std::clamp<int32_t>(e.midinum, 0, 127));
        t.miditime = e.miditime;
        t.midichan = static_cast<uint8_t>(e.midichan);
        t.midion = e.midion;
        if (e.midion) {
            t.vol = player1 && currentFormat ? static_cast<uint8_t>(std::clamp<int32_t>(e.vol, 0, 127))
                                             : 97;
            // The table holds a tick in 16 bits, so only ticks 0..65535 can repeat one.
            const uint64_t key = (uint64_t(t.midichan) << 40) | (uint64_t(t.midinum) << 32) |
                                 uint64_t(uint16_t(e.miditime));
            // A dropped repeat leaves both tables as they were, so the first strike still counts
            // as sounding.
            if (e.miditime >= 0 && e.miditime <= 65535 && seen.count(key))
                continue;
            // The count never goes down, even when a note-off removes entries. After 2600 entries,
            // later note-ons are still compared with the remembered ones but no longer added.
            if (entered < kTable) {
                seen.insert(key);
                sounding[noteKey(t)].push_back(key);
                ++entered;
            }
        } else {
            t.vol = 0;
            // Forgets every tick remembered for this note. On, on at tick 100 keeps one strike;
            // on, off, on at tick 100 keeps both. The note-off itself is stored even if nothing
            // was sounding.
            if (auto it = sounding.find(noteKey(t)); it != sounding.end()) {
                for (uint64_t key : it->second)
                    seen.erase(key);
                sounding.erase(it);
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace songfile
