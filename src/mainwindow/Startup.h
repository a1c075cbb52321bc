#pragma once
// Program start and end: every window is created once, in a fixed order, and lives until exit.
#include <string>
#include <vector>

// Sets the application up and creates the 38 windows in their start-up order, each running its
// creation handler right after it is made (so a handler sees only the windows made before it).
void createAllWindows();
// Class names of the windows in the order they were created.
const std::vector<std::string> &creationOrder();
// Program end: stop the clock, silence every channel, close both ports.
void shutdownProgram();
// The program's life inside a running QApplication: creates the windows, shows the main
// window, runs until the main window closes, then ends as shutdownProgram says. Returns the
// exit status.
int runProgram();
