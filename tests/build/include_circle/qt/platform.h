#pragma once
// The back end's face, which the widgets use.
#include "qt/x11.h"
