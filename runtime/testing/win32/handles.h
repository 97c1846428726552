#pragma once

// The native windows behind forms and controls on Win32, and the text a window shows.

#include "runtime/forms.h"

#include <windows.h>

namespace rt::testing {

String textOf(HWND hwnd);
// Null when it has no native window.
HWND windowOf(Form& form);
HWND windowOf(Control& control);

}
