// Watching windows in the page: the face's script tells each show and hide as it makes it.

#include "runtime/testing/web/window_watcher.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/testing/web/page.h"
#include "runtime/web/control.h"
#include "runtime/web/window.h"

#include <emscripten.h>

#include <cstdlib>

namespace rt::testing {

using detail::Access;

namespace {

// The page's script calls the exported mvt_window_changed for a show or hide. That passes it to
// the current watcher, which finds the form by its window id, reads the title from the page and
// appends a record to the session's changes. The constructor sets this pointer and the destructor
// clears it, so a call that comes with no watcher is dropped.
WindowWatcher* g_current = nullptr;

}

int windowId(Form& form)
{
    auto* window = dynamic_cast<web::WebWindow*>(Access::impl(form).peer());
    return window ? window->id() : 0;
}

int controlId(Control& control)
{
    auto* peer = dynamic_cast<web::WebControl*>(Access::impl(control).peer());
    return peer ? peer->id() : 0;
}

WindowWatcher::WindowWatcher(SessionCore& session)
    : m_session(session)
{
    g_current = this;
}

WindowWatcher::~WindowWatcher()
{
    // A watcher constructed later has already taken the pointer over and must keep it when this
    // one goes.
    if (g_current == this)
        g_current = nullptr;
}

WindowWatcher* WindowWatcher::current()
{
    return g_current;
}

void WindowWatcher::start()
{
    mvt_start();
}

void WindowWatcher::changed(int window, bool shown, int x, int y)
{
    Form* form = m_session.loadedForm([window](Form& loaded) { return windowId(loaded) == window; });
    int length = 0;
    char16_t* title = mvt_shown_text(1, window, &length);
    m_session.changes.push_back({ form, String(title, size_t(length)), shown, x, y });
    std::free(title);
}

}

extern "C" EMSCRIPTEN_KEEPALIVE void mvt_window_changed(int window, int shown, double x, double y)
{
    // The casts cut off the page's fractions: 10.7 becomes 10.
    if (auto* watcher = rt::testing::WindowWatcher::current())
        watcher->changed(window, shown != 0, int(x), int(y));
}
