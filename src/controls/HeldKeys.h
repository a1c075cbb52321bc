// A key held down: the window system repeats it. The program hears a held key's repeats as further
// presses only, never as a release before the key really comes up, and can tell such a press from
// a new one.
#pragma once

#include <functional>

class QKeyEvent;

// On an X server, asks it to repeat a held key as presses alone, with no release between them
// (once per application; where the server offers it). True when the server does so. Also starts
// following which keys are down (keyPressRepeats, onKeyboardFocusLeaves).
bool repeatHeldKeysAsPresses();
// Asks for it or stops asking (the tests try the other way, that of a server without it).
// True when the server does what was asked.
bool setRepeatHeldKeysAsPresses(bool on);
// A release that the window system made for a key still held down (one of its repeats).
bool releaseOfHeldKey(const QKeyEvent *e);
// The key press being handled is a repeat of a key held down: the key has not come up since its
// last press (or was already down when the keyboard focus came to the program). A command or a
// note a key gives runs at its press only, never again at its repeats.
bool keyPressRepeats();
// Runs `f` each time the keyboard focus leaves a window of the program, for another of its
// windows, a menu or another program: the release of a key held then goes there, so what the
// window sounded for the key must end now. One hook; a later call replaces it.
void onKeyboardFocusLeaves(std::function<void()> f);
