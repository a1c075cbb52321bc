// A key held down: the window system repeats it. The program hears a held key's repeats as further
// presses only, never as a release before the key really comes up.
#pragma once

class QKeyEvent;

// On an X server, asks it to repeat a held key as presses alone, with no release between them
// (once per application; where the server offers it). True when the server does so.
bool repeatHeldKeysAsPresses();
// Asks for it or stops asking (the tests try the other way, that of a server without it).
// True when the server does what was asked.
bool setRepeatHeldKeysAsPresses(bool on);
// A release that the window system made for a key still held down (one of its repeats).
bool releaseOfHeldKey(const QKeyEvent *e);
