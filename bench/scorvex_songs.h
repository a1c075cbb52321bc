#pragma once
// Song-like MIDI files of a chosen size for the Scorvex benches.
#include "converter/SmfLib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace scorvex {

// A song-like format 1 file of about `target` bytes: a tempo track with time signature, key,
// tempo changes and markers, and 15 instrument tracks of notes with controllers, bends,
// program changes, lyrics and sysex now and then; running status as most files use.
inline std::vector<uint8_t> songFile(size_t target)
{
    constexpr int Tracks = 16;
    // About 3.3 bytes per event with running status.
    const uint32_t perTrack = uint32_t(std::max<size_t>(target / Tracks / 4, 8));
    MidiCallbacks cb;
    uint32_t step = 0;
    cb.Header = [](MidiFile &mf) {
        mf.Format = 1;
        mf.NumTracks = Tracks;
        mf.Division = 480;
        mf.Flags |= MIDI_FLAG_RUNSTATUS;
        return 0;
    };
    cb.TrackStart = [&](MidiFile &) {
        step = 0;
        return 0;
    };
    static const uint8_t name[] = "Generated track";
    static const uint8_t lyric[] = "la";
    static const uint8_t sysex[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    // Event n of an instrument track is one of the song's notes when nothing else takes its place.
    auto special = [](uint32_t n) { return n < 2 || n % 500 == 250 || n % 200 == 100; };
    cb.Standard = [&](MidiFile &mf) {
        const uint32_t n = step++;
        const uint8_t ch = uint8_t((mf.TrackNum + 15) & 15);
        mf.Time = uint64_t{n} * 40;
        if (n == 0) {
            mf.Status = 0xFF;
            mf.Data[0] = 0x03;
            mf.EventSize = sizeof name - 1;
            mf.DataPtr = name;
        } else if (n >= perTrack) {
            mf.Status = 0xFF;
            mf.Data[0] = 0x2F;
        } else if (mf.TrackNum == 0) {
            // The conductor track: a signature, a key, and tempo changes with markers.
            if (n == 1) {
                mf.Status = 0xFF;
                mf.Data[0] = 0x58;
                mf.Data[1] = 4;
                mf.Data[2] = 4;
                mf.Data[3] = 24;
                mf.Data[4] = 8;
            } else if (n == 2) {
                mf.Status = 0xFF;
                mf.Data[0] = 0x59;
                mf.Data[1] = 0xFE;
                mf.Data[2] = 0;
            } else if (n % 2) {
                mf.Status = 0xFF;
                mf.Data[0] = 0x51;
                mf.Tempo = 400000 + (n % 50) * 2000;
            } else {
                mf.Status = 0xFF;
                mf.Data[0] = 0x06;
                mf.EventSize = sizeof lyric - 1;
                mf.DataPtr = lyric;
            }
        } else if (n == 1) {
            mf.Status = 0xC0 | ch;
            mf.Data[0] = uint8_t(mf.TrackNum * 7);
        } else if (n % 500 == 250) {
            mf.Status = 0xF0;
            mf.EventSize = sizeof sysex;
            mf.DataPtr = sysex;
        } else if (n % 200 == 100) {
            mf.Status = 0xFF;
            mf.Data[0] = 0x05;
            mf.EventSize = sizeof lyric - 1;
            mf.DataPtr = lyric;
        } else {
            const uint32_t k = n % 6;
            const uint8_t note = uint8_t(36 + (n / 6) % 60);
            if (k == 0 || k == 1) {
                mf.Status = 0x90 | ch;
                mf.Data[0] = uint8_t(note + k * 4);
                mf.Data[1] = uint8_t(64 + n % 60);
            } else if (k == 2) {
                mf.Status = 0xB0 | ch;
                mf.Data[0] = (n / 6) % 3 ? 7 : 64;
                mf.Data[1] = uint8_t(n % 128);
            } else if (k == 3) {
                mf.Status = 0xE0 | ch;
                mf.Data[0] = uint8_t(n % 128);
                mf.Data[1] = uint8_t((n / 3) % 128);
            } else if (special(n - 4)) {
                mf.Status = 0xD0 | ch;   // its note was not played: channel pressure instead
                mf.Data[0] = uint8_t(n % 128);
            } else {
                mf.Status = (k == 4 ? 0x80 : 0x90) | ch;
                mf.Data[0] = uint8_t(note + (k - 4) * 4);
                mf.Data[1] = k == 4 ? 64 : 0;
            }
        }
        return 0;
    };
    MidiFile mf;
    mf.Callbacks = &cb;
    std::vector<uint8_t> out;
    if (MidiWriteMemory(mf, out) != 0)
        std::abort();
    return out;
}

} // namespace scorvex
