// The page's events going up: functions that page.js calls when the user acts on the
// page or its timer fires. Each finds its window or control afresh: the program may have
// closed it meanwhile.

#include "runtime/web/control.h"
#include "runtime/web/platform.h"
#include "runtime/web/window.h"

#include <emscripten.h>

using rt::web::WebPlatform;

namespace {

WebPlatform* platform()
{
    WebPlatform* platform = WebPlatform::current();
    return platform && !platform->quitting() ? platform : nullptr;
}

}

extern "C" {

EMSCRIPTEN_KEEPALIVE void mv_timer_fired()
{
    if (WebPlatform* p = platform())
        p->scheduler().fireDue();
}

EMSCRIPTEN_KEEPALIVE void mv_mouse_moved(int window, double x, double y, int entering)
{
    if (WebPlatform* p = platform())
        if (auto* w = p->registry().window(window))
            w->events().mouseMoved(x, y, entering != 0);
}

EMSCRIPTEN_KEEPALIVE void mv_close_requested(int window)
{
    if (WebPlatform* p = platform())
        if (auto* w = p->registry().window(window))
            w->events().closeRequested();
}

EMSCRIPTEN_KEEPALIVE void mv_activated(int window)
{
    if (WebPlatform* p = platform())
        if (auto* w = p->registry().window(window))
            w->events().activated();
}

// A key with the focus in a window (0 none); true when the page must not act on it.
EMSCRIPTEN_KEEPALIVE int mv_key(int window, int focused, int code, int shift, int press, double time)
{
    WebPlatform* p = platform();
    if (!p)
        return 1;
    if (p->drops({ rt::detail::UserInput::Device::Key, uint32_t(code), press != 0, uint32_t(time) }, time))
        return 1;
    auto* w = p->registry().window(window);
    return press && w && w->keyPressed(code, shift != 0, focused);
}

EMSCRIPTEN_KEEPALIVE int mv_button(int window, int press, int button, double time)
{
    (void)window;
    WebPlatform* p = platform();
    if (!p)
        return 1;
    return p->drops({ rt::detail::UserInput::Device::Button, uint32_t(button), press != 0, uint32_t(time) }, time);
}

EMSCRIPTEN_KEEPALIVE void mv_clicked(int control)
{
    if (WebPlatform* p = platform())
        if (auto* c = p->registry().control(control))
            c->events().clicked();
}

EMSCRIPTEN_KEEPALIVE void mv_edited(int control, const char16_t* text, int length)
{
    if (WebPlatform* p = platform())
        if (auto* c = p->registry().control(control))
            c->events().edited(rt::String(text, size_t(length)));
}

EMSCRIPTEN_KEEPALIVE void mv_double_clicked(int control)
{
    if (WebPlatform* p = platform())
        if (auto* c = p->registry().control(control))
            c->events().doubleClicked();
}
}
