#pragma once

// The fake back end's desktop: the screen and frame it pretends, the windows on it and the
// log of every call the fake gets.

#include "runtime/core/platform.h"

#include <string>
#include <utility>
#include <vector>

namespace fake {

using rt::Rect;
using rt::String;

struct Desktop {
    rt::detail::ScreenInfo screen { 1024, 768, 96, 120 };
    // The extra width and height the window manager puts round a dialog or a framed
    // window; none round the others.
    std::pair<int, int> frame { 0, 0 };
    // Whether the window manager tells the frame before the first map (as when it
    // answers a frame-extents request), or only once the window is mapped.
    bool frameToldBeforeMap = true;
    char16_t separator = u'.';
};

class Window;

// What the fake platform and its windows share.
class Display {
public:
    explicit Display(Desktop desktop)
        : desktop(desktop)
    {
    }

    void note(const std::string& entry) { log.push_back(entry); }

    Desktop desktop;
    std::vector<std::string> log; // "create Morvaline", "place Morvaline 352,236 312x266", "show Morvaline"...
    std::vector<Window*> windows;
};

std::string text(const Rect& rect); // "352,236 312x266"
// A text as the log shows it: what is not ASCII as '?'.
std::string ascii(const String& text);

}
