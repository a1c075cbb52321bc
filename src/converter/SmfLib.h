#pragma once
// Standard MIDI File reader and writer, driven by callbacks.
//
// Reading: MidiReadFile walks the file (MThd, then every chunk in file order) and calls the
// caller back: Header once, TrackStart at every MTrk, one callback per event, EndOfTrack at
// the end of every track (also for a track whose chunk lacks one), UnknownChunk for every
// other chunk. Variable-length data (meta data, sysex, unknown chunks) is pulled by the
// callback with MidiReadBytes / MidiSeek; what it leaves unread is skipped.
//
// Writing: MidiWriteFile calls Header (the callback fills Format, NumTracks, Division), then
// for every track TrackStart and Standard ("next event") until the callback gives an end of
// track, and last UnknownChunk. After a meta event of variable length or a sysex event has
// been put, MetaText or SysEx is called to supply its EventSize data bytes through
// MidiWriteBytes (or the event carries them in DataPtr). Unknown chunks are written from
// inside TrackStart or UnknownChunk with MidiWriteHeader / MidiWriteBytes / MidiCloseChunk.
// The file is written to a temporary file and moved over the target only when complete.
//
// A meta event of a known type whose length or content has no standard meaning (a tempo of
// 0, a time signature beyond 1/128, a channel prefix above 15...) comes to MetaText as it
// stands, so that it can be written back unchanged.
//
// Every length taken from a file is checked against what remains; a bad file ends the read
// with an error number whose text MidiGetErr gives.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scorvex {

struct MidiFile;

// A callback returns 0 to go on; any other number ends the whole read or write and becomes
// its result.
using MidiCallback = std::function<int(MidiFile &)>;

struct MidiCallbacks {
    MidiCallback Header;        // read: format, track count, division are set. write: fill them
    MidiCallback TrackStart;    // TrackNum is set
    MidiCallback UnknownChunk;  // read: ID, ChunkSize (= EventSize) set. write: once after the last track
    MidiCallback MetaText;      // read: meta event not handled below (Data[0] = type, EventSize = length).
                                // write: supply EventSize bytes of the meta event just put
    MidiCallback SysEx;         // read: 0xF0 / 0xF7 event (EventSize = bytes after the status).
                                // write: supply its EventSize bytes
    MidiCallback Standard;      // read: channel event. write: fill the next event of the track
    MidiCallback SeqNum;        // read only: meta 0x00 with a 16-bit number in SeqNumber
                                // (without this callback it comes to MetaText as it stands)
    MidiCallback TimeSig;       // Data[1] numerator, Data[2] denominator as a note value (4 = quarter),
                                // Data[3] MIDI clocks per click, Data[4] 32nds per quarter
    MidiCallback KeySig;        // Data[1] sharps (+) or flats (-) as int8, Data[2] 1 = minor
    MidiCallback Tempo;         // Tempo = microseconds per quarter; EventSize = BPM (rounded)
    MidiCallback Smpte;         // Data[1..5] hour, minute, second, frame, subframe
    MidiCallback EndOfTrack;
    MidiCallback Port;          // Data[1] port number (meta 0x21)
    MidiCallback ChanPrefix;    // Data[1] channel 0..15 (meta 0x20)
};

// Flag word bits.
constexpr uint16_t MIDI_FLAG_INIT = 0x1000;        // set by the caller before each whole-file call
constexpr uint16_t MIDI_FLAG_WRITE = 0x8000;       // library: the call is a write
constexpr uint16_t MIDI_FLAG_SYSEX = 0x0001;       // read: the 0xF0/0xF7 event belongs to a system-
                                                   // exclusive message (an 0xF0, or a continuation packet)
constexpr uint16_t MIDI_FLAG_BPM = 0x0002;         // write: tempo given as BPM in EventSize
constexpr uint16_t MIDI_FLAG_RUNSTATUS = 0x0004;   // write: use running status for channel events
constexpr uint16_t MIDI_FLAG_RAWMETA = 0x0008;     // write: the meta event (any type, also 0x51, 0x58...)
                                                   // is written as type + EventSize data bytes

// Library error numbers (all below 100, so they never collide with the converter's).
enum MidiError : int {
    MIDIERR_OK = 0,
    MIDIERR_OPEN = 1,          // can't open the file to read
    MIDIERR_READ = 2,          // read failure / file too large
    MIDIERR_NOT_MIDI = 3,      // no MThd at the start
    MIDIERR_BAD_HEADER = 4,    // MThd shorter than 6 bytes
    MIDIERR_TRUNCATED = 5,     // a chunk runs past the end of the file
    MIDIERR_BAD_VLQ = 6,       // variable-length number longer than 4 bytes or cut off
    MIDIERR_NO_STATUS = 7,     // data byte with no running status
    MIDIERR_EVENT_PAST_END = 8,// event runs past the end of its track chunk
    MIDIERR_BAD_STATUS = 9,    // system common / real-time status in a track
    MIDIERR_CREATE = 10,       // can't create the file to write
    MIDIERR_WRITE = 11,        // write failure
    MIDIERR_TIME_ORDER = 12,   // write: event time before the previous event's
    MIDIERR_BAD_EVENT = 13,    // write: no valid status, or a data byte above 127
    MIDIERR_DATA_COUNT = 14,   // write: fewer or more data bytes supplied than EventSize
    MIDIERR_SEEK = 15,         // seek/read outside the current data
    MIDIERR_BAD_TEMPO = 16,    // write: tempo 0 or above 0xFFFFFF microseconds
    MIDIERR_BAD_TIMESIG = 17,  // write: denominator not a power of two 1..128 or numerator 0
    MIDIERR_NO_CHUNK = 18,     // write: MidiWriteBytes/MidiCloseChunk with no chunk open, or a
                               // chunk started inside a track
    MIDIERR_DELTA_RANGE = 19,  // write: delta time above 0x0FFFFFFF
    MIDIERR_NO_CALLBACK = 20,  // a required callback is missing
    MIDIERR_BAD_DATA = 21,     // read: data byte above 127 in a channel event
};

// The parameter block, owned by the caller and passed to every call.
struct MidiFile {
    const MidiCallbacks *Callbacks = nullptr;
    std::string FileName;

    char ID[4] = {'M', 'T', 'r', 'k'};  // chunk ID (unknown chunks; MidiWriteHeader)
    uint32_t ChunkSize = 0;

    uint16_t Format = 0;
    uint16_t NumTracks = 0;
    uint16_t Division = 0;              // ticks per quarter, or SMPTE: high byte negative frame rate
    uint16_t Flags = 0;

    uint32_t EventSize = 0;             // data bytes left of the current event (tempo: BPM)
    uint64_t Time = 0;                  // absolute time of the event in ticks
    uint16_t TrackNum = 0;              // counted from 0
    uint8_t Status = 0;                 // channel status, 0xF0, 0xF7, or 0xFF for meta
    uint8_t Data[8] = {};               // channel data bytes; meta: Data[0] = type, payload from Data[1]
    uint32_t Tempo = 0;                 // meta 0x51: microseconds per quarter
    uint16_t SeqNumber = 0;             // meta 0x00
    std::string SeqName;                // write: a name given with a Seq # event; written after it
                                        // as a Track Name event
    const uint8_t *DataPtr = nullptr;   // write: data of a meta/sysex event held by the caller
                                        // (EventSize bytes); when null the data callback is called

    // Library state (not for callers).
    struct Impl;
    Impl *impl = nullptr;
};

// Whole-file operations. Return 0 or an error number (a library MidiError or a callback's).
int MidiReadFile(MidiFile &mf);
int MidiReadMemory(MidiFile &mf, const uint8_t *data, size_t size);   // same, from bytes in memory
int MidiWriteFile(MidiFile &mf);
int MidiWriteMemory(MidiFile &mf, std::vector<uint8_t> &out);          // same, into memory

// Inside a read callback: the next n data bytes of the current event or chunk; returns the
// number of bytes given (less than n at the end of the data) and lowers EventSize.
uint32_t MidiReadBytes(MidiFile &mf, uint8_t *buffer, uint32_t n);
// Moves the read position in the current data by offset bytes (either sign); 0 or MIDIERR_SEEK.
int MidiSeek(MidiFile &mf, int64_t offset);

// Inside a write callback.
int MidiWriteBytes(MidiFile &mf, const uint8_t *buffer, uint32_t n);
int MidiWriteHeader(MidiFile &mf);   // start a chunk with mf.ID (between tracks / after the last)
int MidiCloseChunk(MidiFile &mf);    // finish it: its length is filled in
// Writes the block's event now, in the current track (e.g. an extra event from inside
// Standard, which then fills the block anew with its own event). Not for an end of track.
int MidiWriteEvt(MidiFile &mf);

// The library's text for one of its error numbers; empty when the number is not its own.
std::string MidiGetErr(int number);
uint8_t TrellonVersion();

} // namespace scorvex
