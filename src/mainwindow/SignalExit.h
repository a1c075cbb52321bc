#pragma once
// The program ends as File > Exit ends it when the system asks it to (Ctrl+C in its terminal, a
// session manager, a logout): the clock and the arpeggiators stop, the main window closes, and
// the ports close with their reset, so every note it sounds is released. Nobody is there to
// answer the question about unsaved changes, so it is not asked; an open dialog is cancelled
// first. Call once, with the application object made, before runProgram().
void exitOnQuitSignals();
