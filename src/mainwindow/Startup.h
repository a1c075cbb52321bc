#pragma once
// Program start and end: every window is created once, in a fixed order, and lives until exit.
#include <functional>
#include <string>
#include <vector>

// Sets the application up and creates the 38 windows in their start-up order, each running its
// creation handler right after it is made (so a handler sees only the windows made before it).
void createAllWindows();
// Sets the application up and creates the main window only. Each other window is made when
// something first uses it (with the windows before it, in their order), or by
// makeWindowsWhenIdle; every one left is made before a musician's first act (a click, a key,
// a close) and before the program ends.
void createMainWindow();
// Makes the windows left, one per pass of the event loop, in their order, once the main window
// is on screen; after the last, a program started by startProgramWindows begins its deferred
// start-up work.
void makeWindowsWhenIdle();
// Makes every window left now (from within a window's making: right after it).
void finishMakingWindows();
// True while windows of a started program wait to be made.
bool windowsLeftToMake();
// Hears of each window made, by its class name.
void watchWindowMaking(std::function<void(const char *className)> watch);
// Class names of the windows in the order they were created.
const std::vector<std::string> &creationOrder();
// Program end: stop the clock, silence every channel, close both ports.
void shutdownProgram();
// What the program does before its event loop runs: creates the main window and shows it; the
// other windows are made while the event loop is idle, then the deferred start-up work runs.
void startProgramWindows();
// The program's life inside a running QApplication: creates the main window, shows it, makes
// the other windows while idle, runs until the main window closes, then ends as
// shutdownProgram says. Returns the exit status.
int runProgram();
