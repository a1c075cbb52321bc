#pragma once
// What both conversion directions share: the user's conversion settings, the event type
// names of the MIDI text format, the key-signature names and the converter's own messages.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scorvex {

// Option bits of ConvOptions::Options.
constexpr uint8_t OPT_SUMMARY = 1;     // "&Summary": counts per type instead of events
constexpr uint8_t OPT_OFFTOON = 2;     // "&Off -> (Off)": note-offs written as note-ons with velocity 0
constexpr uint8_t OPT_MUTESTUCK = 4;   // "M&ute Stuck": end stuck notes at the end of the track
constexpr uint8_t OPT_PGMNAME = 8;     // Add "Pgm Name": a program-name meta event before each program change
constexpr uint8_t OPT_NOWARNINGS = 128;// "No &Warnings"

constexpr uint16_t NO_END_MEASURE = 65535;
constexpr uint8_t NO_INSTRUMENT = 255;

// The settings that steer a conversion (and that an environment saves).
struct ConvOptions {
    uint32_t EventMask = 0xFFFFFFFFu;       // bit n: event type n is written to text
    uint8_t TabWidth = 8;                   // 0..16, 0 = no tabs
    uint8_t Options = 0;                    // OPT_* bits
    uint16_t BeginMeasure = 0;              // first measure written, stored as measure - 1
    uint16_t EndMeasure = NO_END_MEASURE;   // first measure no longer written; 65535 = no end
    uint8_t Instrument = NO_INSTRUMENT;     // names-library instrument; 255 = the first one
    std::string Editor;                     // program that opens text files
    std::string EnvName = "1";              // current environment
    std::string LastTextFile;               // text file written or read by the last conversion
};

// Event types of the MIDI text format. The index is the type number used by the event
// mask, the type filters, the Summary counts and the reader's name lookup.
enum EventType : uint8_t {
    EV_SPECIFIC = 0, EV_TEXT = 1, EV_COPYRIGHT = 2, EV_TRACKNAME = 3, EV_INSTRUMENT = 4,
    EV_LYRIC = 5, EV_MARKER = 6, EV_CUEPOINT = 7, EV_PGMNAME = 8, EV_DEVICENAME = 9,
    EV_OFFNOTE = 10, EV_ONNOTE = 11, EV_AFTERTOUCH = 12, EV_CONTROLLER = 13, EV_PROGRAM = 14,
    EV_POLYPRESS = 15, EV_PITCHWHEEL = 16, EV_OFFNOTE0 = 17, EV_SYSEX = 18, EV_ESCAPE = 19,
    EV_TIMESIG = 20, EV_TEMPO = 21, EV_SMPTE = 22, EV_KEYSIG = 23, EV_SEQNUM = 24,
    EV_PORT = 25, EV_CHANPREFIX = 26, EV_UNKNOWNMETA = 27, EV_ENDOFTRACK = 28,
    EV_PACKET = 29, EV_LASTPACKET = 30, EV_FIRSTPACKET = 31,
};
constexpr int EVENT_TYPES = 32;
constexpr int COUNTED_TYPES = 28;   // types with a Summary count and a type box / filter line
constexpr int SUMMARY_TYPES = 25;   // types 0..24 are listed in a Summary

inline constexpr std::array<std::string_view, EVENT_TYPES> EventTypeNames = {
    "Specific", "Text", "Copyright", "Track Name", "Instrument", "Lyric", "Marker",
    "Cue Point", "Pgm Name", "Device Name", "Off Note", "On Note", "Aftertouch",
    "Controller", "Program", "Poly Press", "Pitch Wheel", "(Off) Note", "Sysex", "Escape",
    "Time Sig", "Tempo", "SMPTE", "Key Sig", "Seq #", "Port #", "Chan #", "Unknown Meta",
    "End of track", "Packet", "Last Packet", "First Packet",
};

// Key-signature names: the pair at 2 x (sharps or flats + 7), flats negative. The pair
// names the major key for both modes.
inline constexpr std::string_view KeyNames = "CbGbDbAbEbBb F C G D A E BF#C#";

// Converter messages (numbers as in the help file). Library errors use numbers below 100.
enum ConvMessage : int {
    MSG_MAKING_TEXT = 102,
    MSG_MAKING_MIDI = 103,
    MSG_TEXT_OK = 105,
    MSG_MIDI_OK = 106,
    MSG_LINE = 107,
    MSG_CANT_CREATE_TEXT = 109,
    MSG_NO_MEMORY = 110,
    MSG_TOO_MANY_TIMESIGS = 111,
    MSG_ALLOC_ERROR = 112,
    MSG_TEXT_WRITE_ERROR = 113,
    MSG_FORMAT0_ONE_TRACK = 114,
    MSG_NO_MTHD = 115,
    MSG_CANT_OPEN_MAP = 116,
    MSG_MAP_NOTE_RANGE = 117,
    MSG_CANT_OPEN_FILTER = 118,
    MSG_BAD_FILTER_TYPE = 119,
    MSG_BAD_EXCLUDE = 120,
    MSG_LESS_TRACKS = 121,
    MSG_LESS_TEXT_DATA = 122,
    MSG_LESS_BYTES = 123,
    MSG_LESS_SYSEX_DATA = 124,
    MSG_SYSEX_OVER_127 = 125,
    MSG_UNDEFINED_TYPE = 126,
    MSG_MISSING_TYPE = 127,
    MSG_NO_END_OF_TRACK = 128,
    MSG_TIME_ORDER = 129,
    MSG_TIME_EXCEEDS_SIG = 130,
    MSG_TRANSPOSED_RANGE = 131,
    MSG_PITCH_RANGE = 132,
    MSG_PGM_NAME_UNKNOWN = 133,
    MSG_CTL_NAME_UNKNOWN = 134,
    MSG_BAD_TIMESIG = 135,
    MSG_BAD_KEYSIG = 136,
    MSG_CANT_READ_TEXT = 138,
    MSG_UNKNOWN_MTHD_FIELD = 142,
    MSG_UNKNOWN_TRACK_FIELD = 143,
    MSG_UNKNOWN_CHUNK_FIELD = 144,
    MSG_EMPTY_UNKNOWN_CHUNK = 145,
    MSG_UNWRITTEN_TRACK = 146,
    MSG_VOLUME_CLIPPED = 147,
    MSG_EXTRA_NOTE_OFF = 148,
    MSG_STUCK_NOTES = 149,
    MSG_STUCK_CHANNEL = 150,
    MSG_STUCK_MUTED = 151,
    MSG_UNKNOWN_EVENT_FIELD = 152,
    MSG_BAD_SAVE = 153,
    // Added: refusals that protect the user's files and the output's validity.
    MSG_SAME_FILE = 154,
    MSG_BAD_CHANNEL = 155,
    MSG_BAD_VALUE = 156,
};

// The text of a converter message; empty for a number that has none.
inline std::string_view ConvMessageText(int n)
{
    switch (n) {
    case 100: return "&About...";
    case 101: return "&Help";
    case MSG_MAKING_TEXT: return "Making the Text file...";
    case MSG_MAKING_MIDI: return "Making the MIDI file...";
    case MSG_TEXT_OK: return "Successfully created Text from MIDI.";
    case MSG_MIDI_OK: return "Successfully created MIDI from Text.";
    case MSG_LINE: return "Line ";
    case MSG_CANT_CREATE_TEXT: return "Can't create the Text file!";
    case MSG_NO_MEMORY: return "Can't get memory!";
    case MSG_TOO_MANY_TIMESIGS: return "Too many time signature events to process!";
    case MSG_ALLOC_ERROR: return "Memory allocation error! Close other programs and try again.";
    case MSG_TEXT_WRITE_ERROR: return "Had an error while writing to Text file!";
    case MSG_FORMAT0_ONE_TRACK: return "Format 0 can have only 1 Track!";
    case MSG_NO_MTHD: return "No MThd! Must not be a Text file of MIDI events.";
    case MSG_CANT_OPEN_MAP: return "Can't open Map file!";
    case MSG_MAP_NOTE_RANGE: return "Map file note is out of range!";
    case MSG_CANT_OPEN_FILTER: return "Can't open Filter file!";
    case MSG_BAD_FILTER_TYPE: return "Bad event type in Filter file!";
    case MSG_BAD_EXCLUDE: return "Bad channel for 'exclude'!";
    case MSG_LESS_TRACKS: return "There are less Tracks defined than the '# of Tracks' indicates!";
    case MSG_LESS_TEXT_DATA: return "Possibly less data values or text than len indicates!";
    case MSG_LESS_BYTES: return "Number of bytes supplied is less than specified length!";
    case MSG_LESS_SYSEX_DATA: return "Possibly less data values than len indicates!";
    case MSG_SYSEX_OVER_127: return "Sysex data byte has value > 127 (ie, 0x7F)!";
    case MSG_UNDEFINED_TYPE: return "Undefined Event Type!";
    case MSG_MISSING_TYPE: return "Missing Event Type!";
    case MSG_NO_END_OF_TRACK: return "No 'End of Track' event for Track!";
    case MSG_TIME_ORDER: return "Event time out of order!";
    case MSG_TIME_EXCEEDS_SIG: return "Event time exceeds current time signature!";
    case MSG_TRANSPOSED_RANGE: return "Note transposed out of range!";
    case MSG_PITCH_RANGE: return "Note (Pitch) is out of range!";
    case MSG_PGM_NAME_UNKNOWN: return "Can't locate program name in the current Instrument/Bank!";
    case MSG_CTL_NAME_UNKNOWN: return "Unknown controller name!";
    case MSG_BAD_TIMESIG: return "Time signature doesn't make sense!";
    case MSG_BAD_KEYSIG: return "Bad key signature!";
    case MSG_CANT_READ_TEXT: return "Can't read the Text file!";
    case MSG_UNKNOWN_MTHD_FIELD: return "Unknown field for MThd header line!";
    case MSG_UNKNOWN_TRACK_FIELD: return "Unknown field for Track header line!";
    case MSG_UNKNOWN_CHUNK_FIELD: return "Unknown field for Unknown Chunk!";
    case MSG_EMPTY_UNKNOWN_CHUNK: return "Found an empty Unknown Chunk!";
    case MSG_UNWRITTEN_TRACK: return "Unwritten Track header!";
    case MSG_VOLUME_CLIPPED: return "Volume clipped!";
    case MSG_EXTRA_NOTE_OFF: return "Deleted an extraneous Note Off!";
    case MSG_STUCK_NOTES: return "The following notes haven't been turned off for Track %u!";
    case MSG_STUCK_CHANNEL: return "\tMIDI Channel %u ================================";
    case MSG_STUCK_MUTED: return "The following notes were turned off for Track %u!";
    case MSG_UNKNOWN_EVENT_FIELD: return "Unknown field for event!";
    case MSG_BAD_SAVE: return "Bad save of settings!";
    case MSG_SAME_FILE: return "The output file would be the file being read! Nothing was written.";
    case MSG_BAD_CHANNEL: return "Bad MIDI channel (must be 1 to 16)!";
    case MSG_BAD_VALUE: return "Value out of range for this event!";
    default: return {};
    }
}

// The output name of a conversion: `path` with its extension (the text after the last "."
// that follows the last folder separator) replaced by `ext` (".txt", ".mid"); a name
// without an extension gets `ext` appended.
inline std::string ChangeExtension(const std::string &path, std::string_view ext)
{
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    std::string out = path;
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        out.erase(dot);
    out += ext;
    return out;
}

} // namespace scorvex
