#pragma once

// What the Qt back end asks of the X server before Qt opens it, and the watch on the
// connection that Qt opens.

#include <QByteArray>

namespace rt::qt {

struct DisplayProbe {
    bool opened = false;
    // The screen's default visual has true colours, not a palette.
    bool trueColour = false;
    // The root's RESOURCE_MANAGER (where Xft.dpi is), read only when the screen has true colours.
    QByteArray resources;
};

// Opens the display for a moment, on a connection of its own.
DisplayProbe probeDisplay(const QByteArray& display);

// Once Qt has opened the display: a lost connection ends the program with one line on
// standard error, whichever of Qt and Xlib notices first; what either would add
// afterwards is dropped.
void watchDisplay();

}
