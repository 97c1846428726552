#pragma once

// Qt's X events that the back end reads itself: maps from outside, late frames, a box's input.

namespace rt::qt {

// Set on Qt's X connection while a platform runs; without X, nothing.
void installX11Filters();
void removeX11Filters();

// The message box's input guard: a box is up; the program is done with it, and nothing
// that the server made before reaches a window.
void boxOpened();
void boxClosed();

}
