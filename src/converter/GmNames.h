#pragma once
// General MIDI names: note names, controller names, instruments with their banks and
// program names, and the way back from each name to its number. Every name a lookup gives
// is read back by the matching reverse lookup to the same number.
//
// Note names: letter, '#' or a blank, octave, where note 60 is "C 3" (octave = note / 12 - 2,
// so notes 0..23 have octaves "-2" and "-1"): "C 3", "C#3", "A 2", "G 8", "C -2". The reader
// also takes lower-case letters, flats ("Db3"), no blank ("C3") or several blanks.
#include <cstdint>
#include <string>
#include <string_view>

namespace scorvex {

constexpr unsigned PITCH_OUT_OF_RANGE = 255;   // MidiPitchToNum: a note name outside 0..127
constexpr unsigned PITCH_NOT_A_NAME = 128;     // MidiPitchToNum: the text is no note name
constexpr unsigned CTL_UNKNOWN = 128;          // MidiGetCtlNum: no such controller name
constexpr unsigned INSTRUMENT_NONE = 255;      // instrument enumeration end / unknown name
constexpr unsigned PGM_UNKNOWN = 255;          // MidiGetPgmNum: no such program name
constexpr uint16_t BANK_NONE = 0x8080;         // no bank selected on the channel

// Takes the names database for a lookup (mode -2: instrument list and settings, -1: program
// names in conversions); 0 on success. MidiUnlock gives it back.
int MidiLock(int reserved, int mode);
void MidiUnlock();

// Holds the names database for a scope: MidiLock on entry, MidiUnlock on exit when it was taken.
class NamesLock {
public:
    explicit NamesLock(int mode) : held_(MidiLock(0, mode) == 0) {}
    ~NamesLock()
    {
        if (held_)
            MidiUnlock();
    }
    NamesLock(const NamesLock &) = delete;
    NamesLock &operator=(const NamesLock &) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};

// Note name of MIDI note 0..127 (begins with its letter). Empty for a number above 127.
std::string MidiNumToPitch(unsigned note);
// Reads a note name at the start of `text` (blanks before it skipped). Returns the note
// 0..127, PITCH_OUT_OF_RANGE, or PITCH_NOT_A_NAME; *end (when given) receives the position
// after the name.
unsigned MidiPitchToNum(std::string_view text, size_t *end = nullptr);

// Controller name, empty when the controller has none.
std::string MidiGetCtlStr(unsigned controller);
// Controller number for a name (case and blanks around it ignored); CTL_UNKNOWN when unknown.
unsigned MidiGetCtlNum(std::string_view name);

// Instruments. MidiNextInstrument enumerates: start with state 0; returns the next
// instrument number and its name in *name, INSTRUMENT_NONE after the last.
unsigned MidiNextInstrument(unsigned &state, std::string *name = nullptr);
unsigned MidiGetInstrumentNum(std::string_view name);   // INSTRUMENT_NONE when unknown
// Name of an instrument; empty when the number is unknown.
std::string MidiGetInstrumentName(unsigned instrument);
// Banks of an instrument: start with state 0; returns the next bank number (16 bits, high
// byte = controller 0, low byte = controller 32) or -1 when there is none.
int MidiNextBank(unsigned &state, unsigned instrument);
// First bank of an instrument, -1 when it has none.
int MidiFirstBank(unsigned instrument);

// Program name (program 0..127) in a bank of an instrument; empty when unknown. A bank whose
// low byte is 0x80 (no bank LSB sent) matches the first bank with that high byte; BANK_NONE
// matches the instrument's first bank.
std::string MidiGetPgmName(unsigned program, uint16_t bank, unsigned instrument);
// Program number 0..127 for a name in a bank (case and blanks around it ignored; a leading
// '*' is ignored too); PGM_UNKNOWN when unknown.
unsigned MidiGetPgmNum(std::string_view name, uint16_t bank, unsigned instrument);

// The 14-bit value of two data bytes: second x 128 + first.
inline unsigned MidiDataToNum(uint8_t first, uint8_t second) { return (second & 0x7Fu) * 128u + (first & 0x7Fu); }

uint8_t MidiGenVersion();

} // namespace scorvex
