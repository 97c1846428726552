#include "x11.h"
