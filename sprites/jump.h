#pragma once

#include "runtime/forms.h"

// The jump that places a sprite window at random, wholly on the screen when it is no
// larger than the screen: two draws, the horizontal one first, each after the two reads
// it scales; computed in double precision and rounded to single once, on assignment.
void Jump(rt::Form& window);
