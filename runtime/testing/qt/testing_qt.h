#pragma once

// For tests of what only the Qt back end does (window flags, the X11 path): the widgets
// behind forms and controls.

#include "runtime/forms.h"

class QWidget;

namespace rt::testing {

// Null when the form has no widget window (unloaded, or drawn on the X server).
QWidget* widget(Form& form);
QWidget* widget(Control& control);

}
