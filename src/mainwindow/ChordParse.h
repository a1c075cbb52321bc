#pragma once
// Reading chord texts into pitch-class sets, and naming the sets with the library.
#include "shared/Shared.h"
#include <string>

// Error numbers of the chord-text reader.
inline constexpr int16_t PARSE_LETTER_ERROR = 1;   // a note not A..G, or a bad second character
inline constexpr int16_t PARSE_INTERVAL_ERROR = 3; // an accidental not followed by a digit 0..7
// Only this many columns of a field are read.
inline constexpr int FIELD_COLUMNS = 27;
// sindx values of the three filter fields.
inline constexpr int16_t KEY_FIELD_INDEX = 17, HAVE_FIELD_INDEX = 18, NOTHAVE_FIELD_INDEX = 19;

// One field read: its set, the notes read (duplicates counted) and an error number (0 = none).
struct FieldRead {
    pcset bits = 0;
    uint16_t count = 0;
    int16_t err = 0;
    bool sharps = false;  // an interval written with '#' was read
};
// Reads one chord or filter field: letters ('C  E  G') or intervals (' 1 b3 5').
FieldRead readField(const std::string &text, bool letters);

// What a parse leaves beside the globals: the generator's `sharps` flag (always reset), and
// the main window's `colorov`, `allhlform1`, `allinform1` (written only when every input parsed).
struct ParseSide {
    bool sharps = false;
    bool colorov = false;
    pcset allhlform1 = 0, allinform1 = 0;
};

// Parses the 16 chord texts and the key, having and not-having texts of `page`.
// Writes inputrecs (packed), inputnum, page.chordsets (by position), inscale, havenotes,
// havegiven, nothavenotes, nothavegiven. inerror gets 0 or the error number, sindx the
// field worked on last (non-empty inputs counted so far, or 17/18/19).
void valueofchord(llTchord &page, bool letters, bool flats, int16_t &inerror, int16_t &sindx,
                  ParseSide &side);
// The same over curpage with the shown mode (letmode) and spelling (useflats).
void valueofchord(int16_t &inerror, int16_t &sindx, ParseSide &side);

// Set of the 3-column note names (letters: every spelling the reader knows, "Cb " and "E# "
// too) or 2-character degree names (intervals) found anywhere in the text. The caller returns 0
// instead while a user library is edited.
pcset cvttoset(const std::string &text, bool letters);
inline pcset cvttoset(const std::string &text) { return cvttoset(text, letmode); }

// Library name of a set: root name, one blank and the row's name ('F#  m7 '); in interval
// display the root's Roman numeral instead of the letter. `fallback` when no row matches.
std::string nameOfSet(pcset s, const std::string &fallback, bool letters, bool flats);

// Names of inputs 1..16 after a parse: each parsed input is named at its own position from its
// packed record; other names are empty. Reads inputrecs, inputnum and the library.
Array1<std::string, 16> getnarfromsixar(const llTchord &page, bool letters, bool flats);

// The names a parse and getnarfromsixar give the inputs of a page, without touching the parse
// results of the page on screen: inputs read in order, each named at its position; an input
// that does not read ends the naming (it and the inputs after it get no name).
Array1<std::string, 16> pageNames(const llTchord &page, bool letters, bool flats);

// An input's name in the given spelling: a name the library gave the input's chord (read from
// its text) in the other spelling takes this spelling's root, keeping whatever follows the
// library name (a list suffix). Any other name (the chord text, a name of the user's, Roman
// numerals) is returned unchanged.
std::string respellName(const std::string &name, const std::string &text, bool letters, bool flats);

// Names one input (nameBox 17..32 is the name box of input nameBox - 16) and stores name, text
// and set into chordpages[pagenum], curpage and inputrecs, the root spelled in flats when
// `flats`; panum is the generator's pending suffix (1..3 appends "(n)") and is cleared.
// Returns the name to show in the box (empty for a nameBox out of range).
std::string updatenm(pcset set, int nameBox, const std::string &text, int pagenum, bool letters,
                     bool flats, int16_t &panum);
