#pragma once
// The note colours of the lists that mark a row's notes by the scale (the relation lists, the
// Scale List).
#include "controls/Types.h"

// A note colour as a list shows it on the ground of the skin in force: the pair that marks a
// note inside the scale or outside it (black and red on a light ground, white and aqua on a
// dark one) follows the ground; every other colour is the same on both.
TColor noteColourOn(TColor c, bool dark);
