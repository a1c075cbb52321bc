// Scorvex, the converter between standard MIDI files and MIDI text files. Without a display
// the conversion runs here on the C and C++ libraries alone; with one, the window program
// beside this one takes over.
#include "converter/ScorvexCli.h"

int main(int argc, char **argv)
{
    if (!scorvex::NoDisplay())
        scorvex::StartWindowProgram(argv);   // returns only when it could not be started
    return scorvex::RunWithoutWindow(argc, argv);
}
