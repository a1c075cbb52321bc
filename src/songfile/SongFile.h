#pragma once
// The song file (*.sng) as a plain value, its writer and its reader. No windows here: the
// main window fills a SongFile from the screen and the players' slots and applies one back,
// so tests and fuzzing reach the whole format.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace songfile {

// One stored event line, in the widths the file carries.
struct SongEvent {
    uint16_t midii = 0, midij = 0, midik = 0;  // bar, beat, tick
    int16_t midinote = 0;                      // pitch class
    uint8_t midioct = 0;
    int32_t midinum = 0;                       // note number (kept whole, range-checked on use)
    int32_t miditime = 0;                      // ticks from the loop start, may be negative
    int32_t midichan = 0;                      // channel (kept whole, range-checked on use)
    bool midion = false;
    int32_t vol = 0;                           // velocity; absent in the older variant
    bool operator==(const SongEvent &) const = default;
};

// One stored slot: identifier = slot number - 1.
struct SongSection {
    int id = 0;
    uint16_t length = 0;
    std::vector<SongEvent> events;
    bool operator==(const SongSection &) const = default;
};

// The block of one of the two other arpeggiator windows.
struct ArpBlock {
    std::array<int32_t, 11> head{};  // arpspin .. Cycleonce, Cycleonce again
    std::array<bool, 30> rests{};
    int32_t cktag = 0;
    int64_t swshift = 0;
    int64_t cycnum = 0;
    bool operator==(const ArpBlock &) const = default;
};

constexpr int kPages = 4, kInputs = 16, kMarks = 72;
using Marks = std::array<bool, kMarks>;  // group 1 marks 1..6, then group 2 .. group 12

struct SongFile {
    bool current = true;  // has the "XXXX" format line
    bool letters = false, sharps = false;
    int16_t fileroot = 0;
    std::array<std::array<std::string, kInputs>, kPages> chords{}, names{};
    std::array<std::array<Marks, kInputs>, kPages> marks{};
    std::vector<SongSection> sections;
    // The trailer; a file may end without it.
    bool hasTrailer = true;
    std::array<int32_t, 11> settings{};  // sngfvar, sngdivsn, sngbpm, swtmp, swrstsv, swtm,
                                         // swdtm, interval, cycleback, Cycleonce, rst2Spin
    std::array<int32_t, 16> arin{};      // instrument per channel 1..16, -1 unset
    int32_t arp1cktag = 0;
    int64_t arp1swshift = 0, arp1cycnum = 0;
    int32_t arp1swnum = 0;
    ArpBlock arp2, arp3;
    bool operator==(const SongFile &) const = default;
};

// Longest line a song file may hold; chord texts longer than this are cut when written.
constexpr size_t kMaxLine = 65536;
// Largest file the reader takes.
constexpr size_t kMaxFile = 64u * 1024u * 1024u;
// The reader gives up the section loop after this many passes.
constexpr int kMaxPasses = 19999;

// Slot identifiers that name a store slot: 0..15, 17..32, 40..55, 57..72.
bool validSlotId(int id);

// The whole file, CR LF line ends.
std::string write(const SongFile &song);

struct ParseResult {
    bool ok = false;
    std::string message;  // why the file was refused, naming the line
    int line = 0;         // 1-based line of the fault
    SongFile song;
    int skippedSections = 0;  // sections whose identifier names no slot
};

// Reads a whole file. A damaged file is refused whole: ok false and a message.
ParseResult parse(std::string_view bytes);

// What the store function of a slot receives from one section.
struct TakeEvent {
    uint16_t midii = 0, midij = 0, midik = 0;
    uint8_t midioct = 0, midinote = 0, midichan = 0, midinum = 0, vol = 0;
    int32_t miditime = 0;
    bool midion = false;
    bool operator==(const TakeEvent &) const = default;
};

// The events of a section as a player stores them: channels outside 1..16 dropped, note
// numbers and velocities held to 0..127, a note-on's velocity from the file only for Player 1
// and a current-format file (97 otherwise), note-offs velocity 0, and a note-on repeating an
// earlier one of the section (channel, note, tick below 65536) dropped while that note still
// sounds (no note-off of its channel and note between them).
std::vector<TakeEvent> takeEvents(const SongSection &section, bool player1, bool currentFormat);

}  // namespace songfile
