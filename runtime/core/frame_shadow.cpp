// The frame inside a transparent margin, from where the client area sits in it.

#include "runtime/core/frame_shadow.h"

#include <algorithm>

namespace rt::detail {

// Subtracts the margin from the client area's inset on each side: insets of 38 left and 60 top
// with a margin of 32 give a frame of 6 and 28. On false, frame is left untouched.
bool frameInsideShadow(const Rect& inParent, int parentWidth, int parentHeight, const Margins& shadow, Margins& frame)
{
    const Margins inset { inParent.x, inParent.y, parentWidth - inParent.x - inParent.width,
        parentHeight - inParent.y - inParent.height };
    const int margin = shadow.left;
    if (margin < 0 || shadow.top != margin || shadow.right != margin || shadow.bottom != margin
        || std::min({ inset.left, inset.top, inset.right, inset.bottom }) < margin)
        return false;
    frame = { inset.left - margin, inset.top - margin, inset.right - margin, inset.bottom - margin };
    return true;
}

}
