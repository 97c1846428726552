// Includes a unit of the circle, and is on no circle itself.
#include "qt/platform.h"
