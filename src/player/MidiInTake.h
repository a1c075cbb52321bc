#pragma once
// The input clock of a take stored from MIDI input, Player 1's or Player 2's (both count on
// Player 1's ctime): set at the take's start, carried to a whole step at its end.
class Tmidiplayer;

void midiintakestart(Tmidiplayer &p);
void midiintakeend(Tmidiplayer &p);
// A clock message counted by the take (on the outside clock).
void midiintakeclock(Tmidiplayer &p);
// "Receive Midi Clock " was switched: a take in progress carries what it holds into the new count.
void midiintakeswitch(Tmidiplayer &p);
