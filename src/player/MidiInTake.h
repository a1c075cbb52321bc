#pragma once
// The input clock of a take stored from MIDI input, Player 1's or Player 2's (both count on
// Player 1's ctime): set at the take's start, carried to a whole step at its end.
class Tmidiplayer;

void midiintakestart(Tmidiplayer &p);
void midiintakeend(Tmidiplayer &p);
