/*
 * Turns MIDI note, controller, instrument and program numbers into names and back, searching small
 * tables from front to back. Forward and reverse lookups read the same tables, so a changed name
 * changes in both directions at once. Program lookups take an instrument by its index in the table
 * from Instruments(), let findBank choose one of its banks, then index or search that bank's
 * names. The two enumerators keep no position of their own: the caller holds it in `state`,
 * starting from 0.
 */
#include "converter/GmNames.h"

#include <array>
#include <cctype>
#include <vector>

namespace scorvex {

namespace {

// The General MIDI Level 1 sound set.
constexpr std::array<const char *, 128> GmPrograms = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// Drum sets selected by program change on the drum channel (programs counted from 0).
struct NamedProgram {
    // Used unchecked as an index into a bank's 128 names, so it must stay below 128.
    unsigned program;
    const char *name;
};
// The array size must equal the number of entries: a size too large leaves null names at the end,
// which cannot be made into strings.
constexpr std::array<NamedProgram, 9> DrumSets = {{
    {0, "Standard Set"}, {8, "Room Set"}, {16, "Power Set"}, {24, "Electronic Set"},
    {25, "TR-808 Set"}, {32, "Jazz Set"}, {40, "Brush Set"}, {48, "Orchestra Set"},
    {56, "SFX Set"},
}};

struct Bank {
    uint16_t number;
    // MidiGetPgmName and MidiGetPgmNum index up to 127 without looking at the size, so a shorter
    // list would be read past its end.
    std::vector<std::string> names;   // 128 entries, empty = no name
};
struct Instrument {
    std::string name;
    std::vector<Bank> banks;
};

// An instrument's number is its index here: General MIDI is 0 and the drum sets are 1. Putting a
// new one in front would renumber those after it.
const std::vector<Instrument> &Instruments()
{
    // Built on the first call and constant afterwards, so references into it stay valid between
    // calls.
    static const std::vector<Instrument> table = [] {
        std::vector<Instrument> t;
        Instrument gm{"General MIDI", {}};
        Bank b0{0x0000, std::vector<std::string>(128)};
        for (unsigned p = 0; p < 128; ++p)
            b0.names[p] = GmPrograms[p];
        gm.banks.push_back(std::move(b0));
        t.push_back(std::move(gm));

        Instrument drums{"GS Drum Sets", {}};
        // Programs without a drum set keep an empty name: 25 gives "TR-808 Set", 26 gives nothing.
        Bank d0{0x0000, std::vector<std::string>(128)};
        for (const auto &d : DrumSets)
            d0.names[d.program] = d.name;
        drums.banks.push_back(std::move(d0));
        t.push_back(std::move(drums));
        return t;
    }();
    return table;
}

// Controllers with a switch, selector or mode function are named; continuous controllers
// are written by number so their values line up in columns.
struct NamedCtl {
    unsigned number;
    const char *name;
};
// Controllers 0 and 32 must keep a name: the channelEvent method in MidToText.cpp updates the
// channel's bank only in its branch for named controllers.
constexpr std::array<NamedCtl, 22> Controllers = {{
    {0, "Bank MSB"}, {32, "Bank LSB"},
    {64, "Sustain"}, {65, "Portamento"}, {66, "Sostenuto"}, {67, "Soft Pedal"},
    {68, "Legato"}, {69, "Hold 2"},
    {96, "Data Inc"}, {97, "Data Dec"}, {98, "NRPN LSB"}, {99, "NRPN MSB"},
    {100, "RPN LSB"}, {101, "RPN MSB"},
    {120, "All Sound Off"}, {121, "Reset All Ctrls"}, {122, "Local Ctrl"}, {123, "All Notes Off"},
    {124, "Omni Off"}, {125, "Omni On"}, {126, "Mono On"}, {127, "Poly On"},
}};

// Sharp names of the 12 pitch classes from C.
constexpr std::array<const char *, 12> NoteLetters = {
    "C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B ",
};

// The result is a view into the caller's text, not a copy. Line ends are dropped only at the back.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Case of ASCII letters only: the names are ASCII, and no locale changes what they match.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool isDigitAscii(char c) { return c >= '0' && c <= '9'; }

bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// Tries an exact number before the half-known forms, and gives null when nothing fits.
const Bank *findBank(const Instrument &ins, uint16_t bank)
{
    if (ins.banks.empty())
        return nullptr;
    // Must come before the split below, which would take 0x8080 as high byte 0x80 with no low byte
    // and find no such bank.
    if (bank == BANK_NONE)
        return &ins.banks.front();
    for (const auto &b : ins.banks)
        if (b.number == bank)
            return &b;
    const unsigned hi = bank >> 8, lo = bank & 0xFF;
    // A channel that has received only controller 0 with value 0 holds 0x0080: hi is 0 and lo is
    // 0x80, so bank 0x0000 matches. With value 1 it holds 0x0180, and no bank here matches.
    if (lo == 0x80) {
        for (const auto &b : ins.banks)
            if ((b.number >> 8) == hi)
                return &b;
    } else if (hi == 0x80) {
        for (const auto &b : ins.banks)
            if ((b.number & 0xFF) == lo)
                return &b;
    }
    return nullptr;
}

int lockCount = 0;

} // namespace

// Ignores both arguments and always succeeds, so a NamesLock always holds.
int MidiLock(int, int)
{
    ++lockCount;
    return 0;
}

void MidiUnlock()
{
    // An unlock without a lock leaves the count at 0 instead of making it negative.
    if (lockCount > 0)
        --lockCount;
}

std::string MidiNumToPitch(unsigned note)
{
    if (note > 127)
        return {};
    std::string s = NoteLetters[note % 12];
    // The cast comes before the subtraction because unsigned arithmetic would wrap for notes below
    // 24. Note 13 gives 13 / 12 - 2 = -1, so "C#-1".
    s += std::to_string(static_cast<int>(note / 12) - 2);
    return s;
}

// *end is written once a whole name has been read, even if the note is out of range. It stays
// untouched when the text is no name.
unsigned MidiPitchToNum(std::string_view text, size_t *end)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= text.size())
        return PITCH_NOT_A_NAME;
    static constexpr int letterClass[7] = {9, 11, 0, 2, 4, 5, 7};   // A..G
    const char c = text[i];
    const char up = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (up < 'A' || up > 'G')
        return PITCH_NOT_A_NAME;
    int pc = letterClass[up - 'A'];
    ++i;
    if (i < text.size() && text[i] == '#') {
        ++pc;
        ++i;
    } else if (i < text.size() && text[i] == 'b') {
        // The pitch class may leave 0..11 here, and the sum below carries it over: "Cb3" gives 5 *
        // 12 - 1 = 59, the same as "B 2".
        --pc;
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < text.size() && text[i] == '-') {
        neg = true;
        ++i;
    }
    if (i >= text.size() || !isDigitAscii(text[i]))
        return PITCH_NOT_A_NAME;
    long oct = 0;
    while (i < text.size() && isDigitAscii(text[i])) {
        // Stops growing at 1000 or more, so a long run of digits cannot overflow; the rest is
        // still skipped so that *end lands behind it.
        if (oct < 1000)
            oct = oct * 10 + (text[i] - '0');
        ++i;
    }
    if (end)
        *end = i;
    if (neg)
        oct = -oct;
    // "G 8" gives 10 * 12 + 7 = 127, the highest note; "G#8" gives 128 and "Cb-2" gives -1, both
    // out of range.
    const long note = (oct + 2) * 12 + pc;
    if (note < 0 || note > 127)
        return PITCH_OUT_OF_RANGE;
    return static_cast<unsigned>(note);
}

std::string MidiGetCtlStr(unsigned controller)
{
    for (const auto &c : Controllers)
        if (c.number == controller)
            return c.name;
    return {};
}

unsigned MidiGetCtlNum(std::string_view name)
{
    name = trim(name);
    for (const auto &c : Controllers)
        if (sameNoCase(name, c.name))
            return c.number;
    return CTL_UNKNOWN;
}

// At the end neither `state` nor *name changes, so further calls keep returning INSTRUMENT_NONE.
unsigned MidiNextInstrument(unsigned &state, std::string *name)
{
    const auto &t = Instruments();
    if (state >= t.size())
        return INSTRUMENT_NONE;
    const unsigned n = state++;
    if (name)
        *name = t[n].name;
    return n;
}

unsigned MidiGetInstrumentNum(std::string_view name)
{
    name = trim(name);
    const auto &t = Instruments();
    for (unsigned i = 0; i < t.size(); ++i)
        if (sameNoCase(name, t[i].name))
            return i;
    return INSTRUMENT_NONE;
}

std::string MidiGetInstrumentName(unsigned instrument)
{
    const auto &t = Instruments();
    return instrument < t.size() ? t[instrument].name : std::string();
}

// Bank 0 is a real bank, so the end is marked by -1, which no 16-bit number can equal.
int MidiNextBank(unsigned &state, unsigned instrument)
{
    const auto &t = Instruments();
    if (instrument >= t.size() || state >= t[instrument].banks.size())
        return -1;
    return t[instrument].banks[state++].number;
}

int MidiFirstBank(unsigned instrument)
{
    unsigned st = 0;
    return MidiNextBank(st, instrument);
}

std::string MidiGetPgmName(unsigned program, uint16_t bank, unsigned instrument)
{
    const auto &t = Instruments();
    if (program > 127 || instrument >= t.size())
        return {};
    const Bank *b = findBank(t[instrument], bank);
    return b ? b->names[program] : std::string();
}

unsigned MidiGetPgmNum(std::string_view name, uint16_t bank, unsigned instrument)
{
    name = trim(name);
    // Trimmed again after the star, so "* Violin" is read as "Violin" and gives 40.
    if (!name.empty() && name.front() == '*')
        name = trim(name.substr(1));
    const auto &t = Instruments();
    if (name.empty() || instrument >= t.size())
        return PGM_UNKNOWN;
    const Bank *b = findBank(t[instrument], bank);
    if (!b)
        return PGM_UNKNOWN;
    // The lowest program wins, so a name used twice in one bank would not read back to the higher
    // number.
    for (unsigned p = 0; p < 128; ++p)
        if (!b->names[p].empty() && sameNoCase(name, b->names[p]))
            return p;
    return PGM_UNKNOWN;
}

uint8_t MidiGenVersion() { return 1; }

} // namespace scorvex
