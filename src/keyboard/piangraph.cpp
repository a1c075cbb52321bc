#include "keyboard/piangraph.h"

TPianoGraph *PianoGraph = nullptr;

TPianoGraph::TPianoGraph()
{
    setCaption("-");
}

// PENDING(keyboard): the window's own defaults and controls.
void TPianoGraph::FormCreate() {}
