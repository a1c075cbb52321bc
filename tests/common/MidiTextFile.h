#pragma once
// A small MIDI text file as the converter writes it: one track in 4/4 at 192 ticks a beat,
// then the given note lines ("   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n").
#include <string>

inline std::string midiTextFile(const std::string &noteLines)
{
    return "MThd | Format=1 | # of Tracks=1 | Division=192\r\n\r\nTrack #0 ***\r\n    Time       Event\r\n"
           "   1: 1:  0 |Time Sig\t |  4/4      | MIDI-clocks\\click=24\r\n\t    |End of track| \r\n" +
           noteLines;
}
