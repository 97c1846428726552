// Includes the widgets' header while the widgets include this one: a circle.
#include "qt/platform.h"
#include "widgets.h"
