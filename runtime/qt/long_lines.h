#pragma once

// A locked box's text with its long paragraphs cut into their screen lines, one block each.

#include "runtime/variant.h"

#include <QString>

class QPlainTextEdit;

namespace rt::qt {

// The user state of a text block that goes on from the block before: one screen line of
// a long paragraph, which the box shows in pieces.
constexpr int kContinuedLine = 1;

// The layer's line breaks (CR LF) as the box's.
QString withNewlines(const String& shown);
// Shows the text in the box; a paragraph of more than a couple of thousand units is cut
// into the lines that the box's font and width give it, each after the first marked
// kContinuedLine.
void showLines(QPlainTextEdit* area, const String& shown);

}
