// The fake back end's desktop: how its log shows rectangles and texts.

#include "runtime/testing/fake/display.h"

namespace fake {

std::string text(const Rect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x"
        + std::to_string(rect.height);
}

std::string ascii(const String& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

}
