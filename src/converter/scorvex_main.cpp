// Scorvex, the converter between standard MIDI files and MIDI text files.
#include "converter/ScorvexFrame.h"

int main(int argc, char **argv)
{
    return scorvex::ScorvexMain(argc, argv);
}
