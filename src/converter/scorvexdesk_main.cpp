// The window program of Scorvex ("Scorvexdesk"), started by the program scorvex when a
// display is there.
#include "converter/ScorvexFrame.h"

int main(int argc, char **argv)
{
    return scorvex::ScorvexMain(argc, argv);
}
