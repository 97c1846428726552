#pragma once

// A locked box's text, its long paragraphs shown whole.

#include "runtime/variant.h"

#include <QString>

class QPlainTextEdit;

namespace rt::qt {

// The layer's line breaks (CR LF) as the box's.
QString withNewlines(const String& shown);
// Shows the text in the box as it is, so that what the user selects and copies is the
// text; a text with a run of more than a couple of hundred units with no blank wraps anywhere,
// not at words.
void showWhole(QPlainTextEdit* area, const String& shown);

}
