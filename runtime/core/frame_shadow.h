#pragma once

// The frame of a window that a window manager frames inside a transparent margin.

#include "runtime/forms.h"

namespace rt::detail {

// The frame round a client area, pixels on each side.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// weston's X window manager tells no frame, and puts its frame's top-left, not the
// client area's, where the client area was asked to be. It frames the window in a window
// of its own (the client area at inParent in it, parentWidth x parentHeight) whose outer
// margin is transparent (a shadow). The frame is the client area's inset less that
// margin on each side. False unless the margin is as wide on every side and no wider
// than the inset.
bool frameInsideShadow(const Rect& inParent, int parentWidth, int parentHeight, const Margins& shadow, Margins& frame);

}
