#include "fretboard/Guitgraph.h"

TGuitarGraph *GuitarGraph = nullptr;

TGuitarGraph::TGuitarGraph()
{
    setCaption("GuitarGraph");
}

// PENDING(fretboard): the window's own defaults and controls.
void TGuitarGraph::FormCreate() {}
