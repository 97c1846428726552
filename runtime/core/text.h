#pragma once

// How the layer's texts reach the screen, the same on every back end: always plain.

#include "runtime/variant.h"

#include <string>
#include <string_view>

namespace rt::detail {

// A multi-line box breaks lines at CR LF only; a lone CR or LF (typed into a name, say)
// shows as its control picture, a Unicode line or paragraph separator as a symbol of its
// own, so it cannot fake a line of the message.
String shownLines(const String& text);

// A button caption is plain text: an ampersand is shown, not taken as a shortcut, on
// back ends where a single one marks the shortcut key.
String plainCaption(const String& text);

}

namespace rt::detail {

String fromUtf8(std::string_view text);
std::string toUtf8(const String& text);
// Runs of blanks and line breaks as one space, none at the ends: a report's one line.
String oneLine(const String& text);

}
