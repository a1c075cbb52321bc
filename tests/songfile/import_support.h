/*
 * Builds an imported note from plain int arguments, narrowing them to 8 or 16 bits, so tests can
 * compare whole note vectors.
 */
#pragma once
// An expected imported note, written out.
#include "songfile/MidiTextImport.h"

inline miditext::ImportNote note(int32_t t, bool on, int chan, int pc, int num, int vol)
{
    miditext::ImportNote n;
    n.miditime = t;
    n.midion = on;
    n.midichan = static_cast<uint8_t>(chan);
    n.midinote = static_cast<uint8_t>(pc);
    n.midinum = static_cast<int16_t>(num);
    n.vol = static_cast<int16_t>(vol);
    return n;
}
